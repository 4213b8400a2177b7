#pragma once

#include "task.hpp"

#include <exception>
#include <optional>
#include <semaphore>
#include <type_traits>
#include <utility>
#include <variant>

namespace Core::Async
{

namespace Detail
{

template <typename T> struct SyncWaitOutcome
{
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> Value;
    std::exception_ptr Fault;
    std::binary_semaphore Done{0};
};

// Started and dropped. After the release the waiting thread owns the outcome again, so nothing of
// it is touched afterwards.
template <typename T> Task<void> AwaitThenRelease(Task<T> task, SyncWaitOutcome<T>& outcome)
{
    {
        // The awaited task's frame (and its copy of a fault) goes before the release, so the waiting
        // thread never shares the fault with a frame still being torn down here.
        Task<T> awaited = std::move(task);
        try
        {
            if constexpr (std::is_void_v<T>)
            {
                co_await std::move(awaited);
            }
            else
            {
                T value = co_await std::move(awaited);
                outcome.Value.emplace(std::move(value));
            }
        }
        catch (...)
        {
            outcome.Fault = std::current_exception();
        }
    }
    outcome.Done.release();
}

} // namespace Detail

// Blocks the calling thread until the task ends, then returns its value or rethrows its fault. For
// plain code only (tests, the entry point): on a thread whose work the task is waiting for, it
// never returns.
template <typename T> T SyncWait(Task<T> task)
{
    Detail::SyncWaitOutcome<T> outcome;
    Detail::AwaitThenRelease(std::move(task), outcome);
    outcome.Done.acquire();
    if (outcome.Fault)
        std::rethrow_exception(outcome.Fault);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.Value);
}

} // namespace Core::Async
