#pragma once

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace Core::Async
{

template <typename T = void> class Task;

namespace Detail
{

// The state word of a task: one of these, or the address of the one coroutine awaiting it.
// Frame addresses are aligned, so they never collide with the small values.
inline constexpr std::uintptr_t TaskRunning = 0;
inline constexpr std::uintptr_t TaskCompleted = 1;
inline constexpr std::uintptr_t TaskAbandoned = 2;

class TaskPromiseBase
{
  public:
    // Hot start: the body runs on the caller's thread until it first really suspends.
    std::suspend_never initial_suspend() const noexcept { return {}; }

    auto final_suspend() noexcept { return FinalAwaiter{}; }

    // A fault stays with the task; it never escapes to whoever resumed the body.
    void unhandled_exception() noexcept { fault_ = std::current_exception(); }

    bool IsCompleted() const noexcept { return state_.load(std::memory_order_acquire) == TaskCompleted; }

    // Registers the one awaiting coroutine. False when the task completed meanwhile: go on at once.
    bool TryAwait(std::coroutine_handle<> awaiting)
    {
        std::uintptr_t expected = TaskRunning;
        const auto address = reinterpret_cast<std::uintptr_t>(awaiting.address());
        if (state_.compare_exchange_strong(expected, address, std::memory_order_acq_rel,
                                           std::memory_order_acquire))
            return true;
        if (expected == TaskCompleted)
            return false;
        // A second awaiter would be resumed before the result exists; shared results have their own type.
        throw std::logic_error("A task can be awaited by only one coroutine at a time");
    }

    // The owner lets go. Answers whether the frame has finished and must be destroyed now;
    // otherwise it destroys itself when it reaches its final suspension.
    bool Abandon() noexcept
    {
        const std::uintptr_t previous = state_.exchange(TaskAbandoned, std::memory_order_acq_rel);
        if (previous != TaskRunning && previous != TaskCompleted)
            DroppedWhileAwaited();
        return previous == TaskCompleted;
    }

  protected:
    void RethrowFault() const
    {
        if (fault_)
            std::rethrow_exception(fault_);
    }

  private:
    // The awaiting coroutine borrows the task and would never be resumed, nor its frame freed.
    // Going on silently would hang whatever waits for it, so the process ends naming the cause.
    [[noreturn]] static void DroppedWhileAwaited() noexcept
    {
        std::fputs("A task was destroyed while a coroutine awaits it: that coroutine could never resume\n",
                   stderr);
        std::terminate();
    }

    struct FinalAwaiter
    {
        bool await_ready() const noexcept { return false; }

        template <typename Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> self) noexcept
        {
            TaskPromiseBase& promise = self.promise();
            const std::uintptr_t previous = promise.state_.exchange(TaskCompleted, std::memory_order_acq_rel);
            if (previous == TaskRunning)
                return std::noop_coroutine();
            if (previous == TaskAbandoned)
            {
                self.destroy();
                return std::noop_coroutine();
            }
            return std::coroutine_handle<>::from_address(reinterpret_cast<void*>(previous));
        }

        void await_resume() const noexcept {}
    };

    std::atomic<std::uintptr_t> state_{TaskRunning};
    std::exception_ptr fault_;
};

template <typename T> class TaskPromise final : public TaskPromiseBase
{
  public:
    Task<T> get_return_object() noexcept;

    template <typename Value = T>
        requires std::is_constructible_v<T, Value&&>
    void return_value(Value&& value)
    {
        value_.emplace(std::forward<Value>(value));
    }

    T& Result()
    {
        RethrowFault();
        return *value_;
    }

  private:
    std::optional<T> value_;
};

template <> class TaskPromise<void> final : public TaskPromiseBase
{
  public:
    Task<void> get_return_object() noexcept;

    void return_void() const noexcept {}

    void Result() const { RethrowFault(); }
};

} // namespace Detail

// An eager coroutine task with one owner and at most one awaiter. The body starts at once on the
// caller's thread; after its first real suspension it continues on whichever thread completes what
// it awaited, and it resumes its awaiter on the thread where it completes. Dropping a task that is
// still running does not stop it: it runs to its end and frees itself, and a fault it ends with is
// observed by nobody. Destroying a task while a coroutine awaits it is a fault that ends the process.
// g++ 12 has miscompiled a co_await inside a larger expression that also holds a capturing lambda:
// keep what is awaited in a named local there. Chains of tasks resuming each other are not
// guaranteed tail calls without optimisation, so the stack grows with the length of a chain.
template <typename T> class Task
{
  public:
    using promise_type = Detail::TaskPromise<T>;

    Task() noexcept = default;
    Task(Task&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other)
        {
            Abandon();
            frame_ = std::exchange(other.frame_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Abandon(); }

    bool IsCompleted() const noexcept { return frame_ && frame_.promise().IsCompleted(); }

    // `co_await task` leaves the result in the task (a reference to it, for a value);
    // `co_await std::move(task)` moves the value out. Both rethrow the task's fault.
    auto operator co_await() & noexcept { return LvalueAwaiter{frame_}; }
    auto operator co_await() && noexcept { return RvalueAwaiter{frame_}; }

  private:
    friend promise_type;
    explicit Task(std::coroutine_handle<promise_type> frame) noexcept : frame_(frame) {}

    void Abandon() noexcept
    {
        if (frame_ && frame_.promise().Abandon())
            frame_.destroy();
        frame_ = {};
    }

    // The awaiters only borrow the frame: the task being awaited lives at least as long as the await.
    struct AwaiterBase
    {
        std::coroutine_handle<promise_type> Frame;

        bool await_ready() const noexcept { return Frame.promise().IsCompleted(); }
        bool await_suspend(std::coroutine_handle<> awaiting) const
        {
            return Frame.promise().TryAwait(awaiting);
        }
    };

    struct LvalueAwaiter : AwaiterBase
    {
        decltype(auto) await_resume() const { return this->Frame.promise().Result(); }
    };

    struct RvalueAwaiter : AwaiterBase
    {
        T await_resume() const
        {
            if constexpr (std::is_void_v<T>)
                this->Frame.promise().Result();
            else
                return std::move(this->Frame.promise().Result());
        }
    };

    std::coroutine_handle<promise_type> frame_;
};

template <typename T> Task<T> Detail::TaskPromise<T>::get_return_object() noexcept
{
    return Task<T>{std::coroutine_handle<TaskPromise<T>>::from_promise(*this)};
}

inline Task<void> Detail::TaskPromise<void>::get_return_object() noexcept
{
    return Task<void>{std::coroutine_handle<TaskPromise<void>>::from_promise(*this)};
}

} // namespace Core::Async
