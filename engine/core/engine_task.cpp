#include "engine_task.hpp"

#include "async/thread_id.hpp"
#include "logging/logger.hpp"

#include <utility>

namespace Core
{

namespace
{
constexpr std::size_t InitialRoom = 128;
}

void EngineTaskAwaiter::await_suspend(std::coroutine_handle<> continuation) const
{
    // Once queued, the coroutine may resume on the owner's thread at any moment and end this
    // awaiter's life: nothing of it is touched after the push.
    task_->PushTask(*this, [continuation] { continuation.resume(); });
}

EngineTask::EngineTask() : entries_(InitialRoom, Vacant()) {}

void EngineTask::PushTask(EngineTaskAwaiter awaiter, std::function<void()> continuation)
{
    std::lock_guard guard(lock_);
    Append(Entry{awaiter, std::move(continuation)});
}

void EngineTask::Heartbeat()
{
    expectedManagedThreadId_.store(Async::CurrentThreadId(), std::memory_order_release);
    while (true)
    {
        Entry entry = Vacant();
        {
            std::lock_guard guard(lock_);
            if (!TryTakeHead(entry))
                return;
        }
        // Run, and let go of the entry, without the lock: the continuation may queue here again, or
        // on another owner's task whose heartbeat is queueing here at this moment.
        if (entry.Continuation)
            entry.Continuation();
    }
}

std::int32_t EngineTask::ExpectedManagedThreadId() const
{
    const std::int32_t id = expectedManagedThreadId_.load(std::memory_order_acquire);
    if (id < 0)
        Logging::Logger::Log<Logging::Critical>("There is none known thread for EngineTask!");
    return id;
}

bool EngineTask::ValidateThread() const
{
    return Async::CurrentThreadId() == ExpectedManagedThreadId();
}

void EngineTask::Dispose()
{
    Heartbeat();
}

void EngineTask::Append(Entry entry)
{
    if (count_ == entries_.size())
    {
        // Full: unwrap into a ring twice the size.
        std::vector<Entry> larger;
        larger.reserve(entries_.size() * 2);
        for (std::size_t i = 0; i < count_; ++i)
            larger.push_back(std::move(entries_[(head_ + i) % entries_.size()]));
        larger.resize(entries_.size() * 2, Vacant());
        entries_ = std::move(larger);
        head_ = 0;
    }
    entries_[(head_ + count_) % entries_.size()] = std::move(entry);
    ++count_;
}

bool EngineTask::TryTakeHead(Entry& entry)
{
    if (count_ == 0)
        return false;
    // Swapped out, so the slot surely holds nothing that would be destroyed under the lock later.
    entry.Awaiter = entries_[head_].Awaiter;
    entry.Continuation.swap(entries_[head_].Continuation);
    head_ = (head_ + 1) % entries_.size();
    --count_;
    return true;
}

} // namespace Core
