#pragma once

#include "shared_result.hpp"

#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace Core::Async
{

// A result completed once from plain code and awaited by any number of coroutines at once. Copies
// are handles to one shared state. Completing resumes every waiting coroutine synchronously on the
// completing thread, before the completing call returns; each awaiter gets its own copy of the value.
template <typename T = void> class CompletionSource
{
    using Result = Detail::SharedResult<T>;

  public:
    CompletionSource() : result_(std::make_shared<Result>()) {}

    // False when the source had already completed; the first result stays.
    bool TrySetResult()
        requires std::is_void_v<T>
    {
        return Keep(result_)->TrySetValue();
    }
    template <typename Value>
        requires(!std::is_void_v<T> && std::is_constructible_v<T, Value&&>)
    bool TrySetResult(Value&& value)
    {
        return Keep(result_)->TrySetValue(std::forward<Value>(value));
    }
    bool TrySetException(std::exception_ptr fault) noexcept
    {
        return Keep(result_)->TrySetFault(std::move(fault));
    }

    // A second completion is a misuse: these throw std::logic_error then.
    void SetResult()
        requires std::is_void_v<T>
    {
        ThrowIfLate(TrySetResult());
    }
    template <typename Value>
        requires(!std::is_void_v<T> && std::is_constructible_v<T, Value&&>)
    void SetResult(Value&& value)
    {
        ThrowIfLate(TrySetResult(std::forward<Value>(value)));
    }
    void SetException(std::exception_ptr fault) { ThrowIfLate(TrySetException(std::move(fault))); }

    bool IsCompleted() const noexcept { return result_->IsCompleted(); }

    typename Result::Awaiter operator co_await() const noexcept { return typename Result::Awaiter{*result_}; }

  private:
    // A resumed waiter may destroy the very handle the completion was called on.
    static std::shared_ptr<Result> Keep(const std::shared_ptr<Result>& result) { return result; }

    static void ThrowIfLate(bool completed)
    {
        if (!completed)
            throw std::logic_error("The operation is not valid: the result was already set");
    }

    std::shared_ptr<Result> result_;
};

} // namespace Core::Async
