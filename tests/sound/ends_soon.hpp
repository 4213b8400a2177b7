#pragma once

#include "engine/core/async/task.hpp"

#include <chrono>
#include <thread>

namespace SoundTests
{

// Waits for the task to end, giving up after thirty seconds: a guard against a hang, not a speed goal.
template <typename T> bool EndsSoon(const Core::Async::Task<T>& task)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!task.IsCompleted() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    return task.IsCompleted();
}

} // namespace SoundTests
