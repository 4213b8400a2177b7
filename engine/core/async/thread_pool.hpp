#pragma once

#include <condition_variable>
#include <coroutine>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Core::Async
{

// A fixed set of worker threads that run posted work in posting order, each item on whichever
// worker is free. Work must not throw: an escaping exception ends the process.
class ThreadPool
{
  public:
    explicit ThreadPool(std::size_t threadCount);
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;
    // Runs what is still queued, then joins the workers.
    ~ThreadPool();

    // The process-wide pool of four workers that file reads complete on. It is never destroyed:
    // work may still be running on it while the process exits, and joining there could hang the
    // exit. Its workers simply end with the process.
    static ThreadPool& Shared();

    void Post(std::function<void()> work);

  private:
    void RunWorker();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// `co_await ResumeOnPool();` continues the coroutine on a worker of the pool.
class ResumeOnPool
{
  public:
    explicit ResumeOnPool(ThreadPool& pool = ThreadPool::Shared()) noexcept : pool_(pool) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> continuation) const
    {
        pool_.Post([continuation] { continuation.resume(); });
    }
    void await_resume() const noexcept {}

  private:
    ThreadPool& pool_;
};

} // namespace Core::Async
