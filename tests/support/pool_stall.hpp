#pragma once

#include "engine/core/async/thread_pool.hpp"

#include <condition_variable>
#include <mutex>

namespace TestSupport
{

// Occupies the shared pool's workers until released, so that work posted after it waits.
class PoolStall
{
  public:
    explicit PoolStall(int jobs = 16) : jobs_(jobs)
    {
        for (int i = 0; i < jobs; ++i)
            Core::Async::ThreadPool::Shared().Post(
                [this]
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [this] { return open_; });
                    ++finished_;
                    changed_.notify_all();
                });
    }
    // Waits until every job has left, since each one refers to this object.
    ~PoolStall()
    {
        Release();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return finished_ == jobs_; });
    }

    void Release()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    const int jobs_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int finished_ = 0;
};

} // namespace TestSupport
