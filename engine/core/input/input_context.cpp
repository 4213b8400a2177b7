/*
 * Connects a GlfwWindow's raw key and button callbacks to one Keyboard and one Mouse, and reads or
 * sets the cursor through the window's handle. InputContext installs its handlers when it is built
 * and clears them when it is destroyed, so the window must outlive it.
 */
#include "input_context.hpp"

#include "engine/core/glfw_window.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace Core::Input
{

glm::vec2 Mouse::Position() const
{
    double x = 0.0;
    double y = 0.0;
    // Without a window the position stays (0, 0).
    if (window_.Handle() != nullptr)
        glfwGetCursorPos(window_.Handle(), &x, &y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

void Mouse::SetCursorMode(CursorMode mode)
{
    GLFWwindow* window = window_.Handle();
    if (window == nullptr)
        return;
    const bool captured = mode == CursorMode::Captured;
    glfwSetInputMode(window, GLFW_CURSOR, captured ? GLFW_CURSOR_DISABLED : GLFW_CURSOR_NORMAL);
    // Raw motion is only requested where GLFW reports support for it; elsewhere only the disabled
    // cursor applies.
    if (glfwRawMouseMotionSupported() == GLFW_TRUE)
        glfwSetInputMode(window, GLFW_RAW_MOUSE_MOTION, captured ? GLFW_TRUE : GLFW_FALSE);
}

InputContext::InputContext(GlfwWindow& window) : window_(window), mouse_(window)
{
    window.Key = [this](int key, int scancode, int action, int) { OnKey(key, scancode, action); };
    window.MouseButton = [this](int button, int action, int) { OnMouseButton(button, action); };
}

InputContext::~InputContext()
{
    window_.Key = nullptr;
    window_.MouseButton = nullptr;
}

void InputContext::OnKey(int key, int scancode, int action)
{
    if (key == GLFW_KEY_UNKNOWN)
        return;
    // GLFW_REPEAT matches neither branch, so a held key produces no further KeyDown calls.
    if (action == GLFW_PRESS && keyboard_.KeyDown)
        keyboard_.KeyDown(keyboard_, key, scancode);
    else if (action == GLFW_RELEASE && keyboard_.KeyUp)
        keyboard_.KeyUp(keyboard_, key, scancode);
}

void InputContext::OnMouseButton(int button, int action)
{
    if (action == GLFW_PRESS && mouse_.MouseDown)
        mouse_.MouseDown(mouse_, button);
    else if (action == GLFW_RELEASE && mouse_.MouseUp)
        mouse_.MouseUp(mouse_, button);
}

} // namespace Core::Input
