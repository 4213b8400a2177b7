#pragma once

#include <atomic>
#include <functional>
#include <thread>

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

// Runs `here` on the calling thread and `there` on a new thread, racing.
inline void RunTogether(const std::function<void()>& here, const std::function<void()>& there)
{
    StartLine start(2);
    std::thread other([&] {
        start.ArriveAndWait();
        there();
    });
    start.ArriveAndWait();
    here();
    other.join();
}

} // namespace AsyncTests
