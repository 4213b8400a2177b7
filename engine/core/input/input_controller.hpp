#pragma once

#include <optional>

namespace Core
{
class SilkWindow;
}

namespace Core::Input
{

class InputContext;

// The window whose input is read, with its input context.
struct InputSettings
{
    SilkWindow* Window = nullptr;
    InputContext* Context = nullptr;
};

// Starts keyboard and mouse input for the window when it loads. Input is global: its state
// exists once per process. Main thread only.
class InputController
{
  public:
    InputController() = delete;

    // Empty until input starts.
    static inline std::optional<InputSettings> Settings;

    // Creates the window's input context when it has none, then starts the keyboard and the mouse.
    static void UseSilkWindow(SilkWindow* window);
};

} // namespace Core::Input
