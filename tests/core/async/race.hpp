#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace AsyncTests
{

// Holds every runner until all have arrived, then lets them go at the same moment, so that what
// they do next races as closely as the scheduler allows. Waiting yields: the machine may be busy.
class StartLine
{
  public:
    explicit StartLine(int runners) : runners_(runners) {}

    void ArriveAndWait()
    {
        arrived_.fetch_add(1);
        while (arrived_.load() < runners_)
            std::this_thread::yield();
    }

  private:
    const int runners_;
    std::atomic<int> arrived_{0};
};

// Runs `here` on the calling thread and `each(index)` on that many new threads, all let go at the
// same moment, racing; returns once every thread has ended.
inline void RunTogether(const std::function<void()>& here, int threads, const std::function<void(int)>& each)
{
    StartLine start(threads + 1);
    std::vector<std::thread> others;
    for (int index = 0; index < threads; ++index)
        others.emplace_back([&, index] {
            start.ArriveAndWait();
            each(index);
        });
    start.ArriveAndWait();
    here();
    for (std::thread& other : others)
        other.join();
}

// Runs `here` on the calling thread and `there` on a new thread, racing.
inline void RunTogether(const std::function<void()>& here, const std::function<void()>& there)
{
    RunTogether(here, 1, [&](int) { there(); });
}

} // namespace AsyncTests
