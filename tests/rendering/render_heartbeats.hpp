#pragma once

#include "engine/core/async/sync_wait.hpp"
#include "engine/core/async/task.hpp"
#include "engine/rendering/renderer.hpp"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace TestSupport
{

// Runs the renderer's heartbeats on this thread, its render thread, until done() holds. Throws
// "<what> did not finish" once the patience has run out: a guard against a hang, not a speed goal.
template <typename Done>
void HeartbeatsUntil(Core::Rendering::Renderer& renderer, Done done, const std::string& what,
                     std::chrono::seconds patience = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error(what + " did not finish");
        renderer.RenderTask.Heartbeat();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Runs the heartbeats until the task has ended, then gives its result.
template <typename T>
T FinishWithHeartbeats(Core::Rendering::Renderer& renderer, Core::Async::Task<T> task,
                       const std::string& what = "the task",
                       std::chrono::seconds patience = std::chrono::seconds(20))
{
    HeartbeatsUntil(
        renderer, [&] { return task.IsCompleted(); }, what, patience);
    return Core::Async::SyncWait(std::move(task));
}

} // namespace TestSupport
