#pragma once

#include <glm/glm.hpp>

#include <functional>

namespace Core
{
class GlfwWindow;
}

namespace Core::Input
{

class Keyboard
{
  public:
    using KeyHandler = std::function<void(Keyboard& keyboard, int key, int scancode)>;

    // One call per physical press and per release: key repeats and unknown keys never arrive.
    KeyHandler KeyDown;
    KeyHandler KeyUp;
};

enum class CursorMode
{
    // The normal cursor; raw motion off.
    Normal,
    // Hidden and locked to the window, reporting unbounded virtual positions; raw motion where
    // the system supports it.
    Captured,
};

class Mouse
{
  public:
    explicit Mouse(GlfwWindow& window) : window_(window) {}

    using ButtonHandler = std::function<void(Mouse& mouse, int button)>;
    ButtonHandler MouseDown;
    ButtonHandler MouseUp;

    // In window coordinates: pixels, x to the right, y downwards.
    glm::vec2 Position() const;
    void SetCursorMode(CursorMode mode);

  private:
    GlfwWindow& window_;
};

// The input devices of one window. GLFW merges every physical device into one keyboard and one
// mouse per window.
class InputContext
{
  public:
    explicit InputContext(GlfwWindow& window);
    ~InputContext();
    InputContext(const InputContext&) = delete;
    InputContext& operator=(const InputContext&) = delete;

    Input::Keyboard& Keyboard() { return keyboard_; }
    Input::Mouse& Mouse() { return mouse_; }

  private:
    void OnKey(int key, int scancode, int action);
    void OnMouseButton(int button, int action);

    GlfwWindow& window_;
    Input::Keyboard keyboard_;
    Input::Mouse mouse_;
};

} // namespace Core::Input
