/*
 * Attaches keyboard and mouse input to a SilkWindow, creating its input context on first use.
 */
#include "input_controller.hpp"

#include "engine/core/silk_window.hpp"
#include "input_context.hpp"
#include "input_keyboard_controller.hpp"
#include "input_mouse_controller.hpp"

namespace Core::Input
{

void InputController::UseSilkWindow(SilkWindow* window)
{
    if (window == nullptr)
        return;
    if (!window->InputContext)
        window->InputContext = std::make_unique<Input::InputContext>(window->PlatformWindow());
    // Set before the controllers start, because the mouse controller reads the window size through
    // it.
    Settings = InputSettings{window, window->InputContext.get()};
    InputKeyboardController::UseInput(*Settings);
    InputMouseController::UseInput(*Settings);
}

} // namespace Core::Input
