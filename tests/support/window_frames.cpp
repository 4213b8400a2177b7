/*
 * Test helpers for stepping the window loop: one event poll and render, or event waits in 10 ms
 * slices until a condition holds or the time runs out.
 */
#include "window_frames.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <thread>

namespace TestSupport
{

void RunFrame(Core::SilkWindow& window)
{
    window.PlatformWindow().DoEvents();
    window.PlatformWindow().DoRender();
}

bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        glfwWaitEventsTimeout(0.01);
    }
    return true;
}

} // namespace TestSupport
