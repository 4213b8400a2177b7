#pragma once

#include "engine/core/async/task.hpp"

#include <utility>

namespace Game::Vendrask
{

// Awaits the task and leaves its value in the slot, so that running tasks of different result
// types can be waited for together with WhenAll. The slot must outlive the returned task.
template <typename T> Core::Async::Task<> StoreResult(Core::Async::Task<T> task, T& slot)
{
    T value = co_await std::move(task);
    slot = std::move(value);
}

} // namespace Game::Vendrask
