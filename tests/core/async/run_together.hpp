#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace AsyncTests
{

// Runs `here` on the calling thread and `there` on a new thread, both released at the same moment,
// so that the two race as closely as the scheduler allows.
inline void RunTogether(const std::function<void()>& here, const std::function<void()>& there)
{
    std::atomic<int> ready{0};
    std::thread other([&] {
        ready.fetch_add(1);
        while (ready.load() < 2)
        {
        }
        there();
    });
    ready.fetch_add(1);
    while (ready.load() < 2)
    {
    }
    here();
    other.join();
}

} // namespace AsyncTests
