#pragma once

#include "engine/core/glfw_window.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace TestSupport
{

// Real key and button events made by the X server through the XTest extension, as a user's
// would be. Keys are X key symbols (XK_Escape, XK_w, ...); buttons are X buttons (1 = left).
class RealInput
{
  public:
    // Gives the window the keyboard focus first: Xvfb runs no window manager to do it.
    explicit RealInput(Core::GlfwWindow& window);

    void KeyDown(unsigned long keySymbol);
    void KeyUp(unsigned long keySymbol);
    void ButtonDown(unsigned int button);
    void ButtonUp(unsigned int button);

  private:
    void Key(unsigned long keySymbol, bool down);
    void Button(unsigned int button, bool down);

    Core::GlfwWindow& window_;
};

// The window's title as the X server holds it.
std::string XWindowTitle(Core::GlfwWindow& window);

// One pixel of what the X server shows in the window (what the last buffer swap presented), as
// red, green and blue.
std::array<std::uint8_t, 3> XWindowPixel(Core::GlfwWindow& window, int x, int y);

} // namespace TestSupport
