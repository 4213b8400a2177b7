/*
 * Runs posted work on a fixed set of threads sharing one locked deque: Post appends and wakes one
 * worker, each worker takes the front item and runs it outside the lock, and the destructor sets
 * the stop flag, wakes every worker and joins them.
 */
#include "thread_pool.hpp"

#include <utility>

namespace Core::Async
{

ThreadPool::ThreadPool(std::size_t threadCount)
{
    workers_.reserve(threadCount);
    for (std::size_t i = 0; i < threadCount; ++i)
        workers_.emplace_back([this] { RunWorker(); });
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

ThreadPool& ThreadPool::Shared()
{
    // Reachable through this pointer for the whole run, so leak checkers do not report it.
    static ThreadPool* const shared = new ThreadPool(4);
    return *shared;
}

void ThreadPool::Post(std::function<void()> work)
{
    {
        std::lock_guard guard(lock_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void ThreadPool::RunWorker()
{
    while (true)
    {
        std::function<void()> work;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            // Empty here means stopping, so workers leave only after the queue is drained.
            if (queue_.empty())
                return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }
}

} // namespace Core::Async
