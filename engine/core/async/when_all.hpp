#pragma once

#include "task.hpp"

#include <atomic>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Core::Async
{

namespace Detail
{

// Counts the children still running, plus one for the waiter itself, so that whichever of them
// ends last (the waiter when every child finished first) goes on with the rest of the when-all.
class WhenAllLatch
{
  public:
    explicit WhenAllLatch(std::size_t children) noexcept : remaining_(children + 1) {}
    WhenAllLatch(const WhenAllLatch&) = delete;
    WhenAllLatch& operator=(const WhenAllLatch&) = delete;

    // Once per child, as it ends.
    void Arrive() noexcept
    {
        if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            waiter_.resume();
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiter) noexcept
    {
        waiter_ = waiter;
        return remaining_.fetch_sub(1, std::memory_order_acq_rel) > 1;
    }
    void await_resume() const noexcept {}

  private:
    std::atomic<std::size_t> remaining_;
    std::coroutine_handle<> waiter_;
};

template <typename T> struct WhenAllSlot
{
    // Unused for void tasks.
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> Value;
    std::exception_ptr Fault;
};

// Started and dropped: frees itself after it arrived. Touches neither slot nor latch after arriving,
// since the when-all may already be gone then.
template <typename T> Task<void> AwaitChild(Task<T> child, WhenAllSlot<T>& slot, WhenAllLatch& latch)
{
    try
    {
        if constexpr (std::is_void_v<T>)
        {
            co_await std::move(child);
        }
        else
        {
            T value = co_await std::move(child);
            slot.Value.emplace(std::move(value));
        }
    }
    catch (...)
    {
        slot.Fault = std::current_exception();
    }
    latch.Arrive();
}

template <typename T>
void AwaitChildren(std::vector<Task<T>>& tasks, std::vector<WhenAllSlot<T>>& slots, WhenAllLatch& latch)
{
    for (std::size_t i = 0; i < tasks.size(); ++i)
        AwaitChild(std::move(tasks[i]), slots[i], latch);
}

template <typename T> void RethrowFirstFault(const std::vector<WhenAllSlot<T>>& slots)
{
    for (const WhenAllSlot<T>& slot : slots)
    {
        if (slot.Fault)
            std::rethrow_exception(slot.Fault);
    }
}

} // namespace Detail

// Completes when every task has ended, on the thread that ended last, with the values in the order
// of the tasks. If any failed, it fails only then, with the fault of the earliest failed task in
// the list.
template <typename T>
    requires(!std::is_void_v<T>)
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks)
{
    std::vector<Detail::WhenAllSlot<T>> slots(tasks.size());
    Detail::WhenAllLatch latch{tasks.size()};
    Detail::AwaitChildren(tasks, slots, latch);
    co_await latch;
    Detail::RethrowFirstFault(slots);
    std::vector<T> values;
    values.reserve(slots.size());
    for (Detail::WhenAllSlot<T>& slot : slots)
        values.push_back(std::move(*slot.Value));
    co_return values;
}

Task<void> WhenAll(std::vector<Task<void>> tasks);

} // namespace Core::Async
