#pragma once

#include <atomic>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace Core
{

class EngineTask;

// What `co_await engineTask` yields: the task and a completion flag that starts false. It never
// reports ready, so every await suspends and queues the rest of the coroutine on the task, even
// on the owner's thread inside a heartbeat; resuming yields nothing and raises nothing.
class EngineTaskAwaiter
{
  public:
    explicit EngineTaskAwaiter(EngineTask& task) noexcept : task_(&task) {}

    EngineTask& Task() const noexcept { return *task_; }
    bool IsCompleted() const noexcept { return isCompleted_; }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> continuation) const;
    void await_resume() const noexcept {}

  private:
    EngineTask* task_;
    bool isCompleted_ = false;
};

// A work queue owned by one thread: any thread queues continuations on it, and the owner runs them
// in queueing order when it calls Heartbeat. Awaiting it is how work moves onto the owner's thread.
// Entries still queued when the task goes are dropped unrun; owners keep their task for good.
class EngineTask
{
  public:
    EngineTask();
    EngineTask(const EngineTask&) = delete;
    EngineTask& operator=(const EngineTask&) = delete;

    EngineTaskAwaiter operator co_await() noexcept { return EngineTaskAwaiter(*this); }

    // From any thread. An empty continuation is queued too and skipped when its turn comes.
    void PushTask(EngineTaskAwaiter awaiter, std::function<void()> continuation);

    // Runs queued entries on the calling thread until the queue is found empty, including entries
    // queued meanwhile. An entry that throws ends the heartbeat; the rest stay queued.
    void Heartbeat();

    // The thread of the latest heartbeat, or -1 (logged as a critical fault) before the first one.
    std::int32_t ExpectedManagedThreadId() const;

    // Whether the calling thread ran the latest heartbeat.
    bool ValidateThread() const;

    // One last heartbeat on the calling thread.
    void Dispose();

  private:
    struct Entry
    {
        EngineTaskAwaiter Awaiter;
        std::function<void()> Continuation;
    };

    Entry Vacant() noexcept { return Entry{EngineTaskAwaiter(*this), nullptr}; }
    // Both under lock_.
    void Append(Entry entry);
    bool TryTakeHead(Entry& entry);

    std::mutex lock_;
    // A ring: count_ entries from head_ on, wrapping around.
    std::vector<Entry> entries_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::atomic<std::int32_t> expectedManagedThreadId_{-1};
};

} // namespace Core
