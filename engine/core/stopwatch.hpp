#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>

namespace Core
{

// Moments and durations in 100-nanosecond ticks, the resolution the engine's clocks report.
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// A high-resolution stopwatch: reads zero until started, then the time since the start.
// Never reset; one thread at a time.
class Stopwatch
{
  public:
    using Clock = std::chrono::steady_clock;

    void Start()
    {
        if (!running_)
        {
            startedAt_ = Clock::now();
            running_ = true;
        }
    }

    bool IsRunning() const { return running_; }

    // Truncated to whole ticks.
    Ticks Elapsed() const
    {
        if (!running_)
            return Ticks::zero();
        return std::chrono::duration_cast<Ticks>(Clock::now() - startedAt_);
    }

    static Stopwatch StartNew()
    {
        Stopwatch stopwatch;
        stopwatch.Start();
        return stopwatch;
    }

  private:
    Clock::time_point startedAt_{};
    bool running_ = false;
};

} // namespace Core
