#pragma once

#include "shared_result.hpp"
#include "task.hpp"

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace Core::Async
{

// The result of one task, awaitable by any number of coroutines at once. Copies are handles to the
// same result. When the task completes, every waiting coroutine resumes synchronously on the thread
// that completed it; each awaiter gets its own copy of the value, or the task's fault.
template <typename T = void> class SharedTask
{
    using Result = Detail::SharedResult<T>;

  public:
    // An empty handle, to be assigned; it must not be awaited.
    SharedTask() = default;

    SharedTask(Task<T> task) : result_(std::make_shared<Result>())
    {
        // Started and dropped: the forwarding coroutine frees itself when the task ends.
        Forward(std::move(task), result_);
    }

    bool IsCompleted() const noexcept { return result_->IsCompleted(); }

    typename Result::Awaiter operator co_await() const noexcept { return typename Result::Awaiter{*result_}; }

  private:
    // Holds its own reference: the result must outlive every waiter it resumes.
    static Task<void> Forward(Task<T> task, std::shared_ptr<Result> result)
    {
        try
        {
            if constexpr (std::is_void_v<T>)
            {
                co_await std::move(task);
                result->TrySetValue();
            }
            else
            {
                T value = co_await std::move(task);
                result->TrySetValue(std::move(value));
            }
        }
        catch (...)
        {
            result->TrySetFault(std::current_exception());
        }
    }

    std::shared_ptr<Result> result_;
};

} // namespace Core::Async
