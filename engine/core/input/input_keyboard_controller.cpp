/*
 * Keeps per-frame keyboard state from the Keyboard handlers. A press marks Pressed and records the
 * press time. A release measures how long the key was held and raises events. The after-render
 * step clears Pressed.
 */
#include "input_keyboard_controller.hpp"

#include "engine/core/logging/logger.hpp"
#include "engine/core/silk_window.hpp"
#include "input_context.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <stdexcept>
#include <string>

namespace Core::Input
{

static_assert(KeyTable::KeyCount == GLFW_KEY_LAST + 1, "the table holds every GLFW key code");

std::size_t KeyTable::Index(int key)
{
    // For example, -1 or 349 throws std::out_of_range with that number in the message.
    if (key < 0 || key >= KeyCount)
        throw std::out_of_range("Not a key: " + std::to_string(key));
    return static_cast<std::size_t>(key);
}

void InputKeyboardController::UseInput(const InputSettings& settings)
{
    Keyboard& keyboard = settings.Context->Keyboard();
    keyboard.KeyDown = &InputKeyboardController::OnKeyPressed;
    keyboard.KeyUp = &InputKeyboardController::OnKeyReleased;
    settings.Window->AfterRender.Add(&InputKeyboardController::OnAfterUpdate);
}

void InputKeyboardController::OnKeyPressed(Keyboard&, int key, int)
{
    const Ticks now = Now();
    // try_emplace keeps the first press time if a second press arrives before a release.
    HeldSince.try_emplace(key, now);
    Pressed[key] = true;
    KeyPressed.Raise(key);
}

void InputKeyboardController::OnKeyReleased(Keyboard&, int key, int)
{
    const auto held = HeldSince.find(key);
    if (held != HeldSince.end())
    {
        const Ticks duration = Now() - held->second;
        const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
        const auto threshold = std::chrono::duration_cast<std::chrono::milliseconds>(HoldThreshold).count();
        // Compared in whole milliseconds after truncation: a 100.9 ms hold becomes 100 and raises
        // nothing, while 101 ms raises KeyHeld.
        if (milliseconds > threshold)
        {
            KeyHeld.Raise(key, duration);
            Logging::Logger::Log<Logging::Info>("Holded key " + std::to_string(key) + " for " +
                                                std::to_string(milliseconds) + "ms");
        }
    }
    // Erasing an absent key does nothing, so a release without a recorded press still clears
    // Pressed and raises KeyReleased.
    HeldSince.erase(key);
    Pressed[key] = false;
    KeyReleased.Raise(key);
}

void InputKeyboardController::OnAfterUpdate()
{
    Pressed.ClearAll();
}

} // namespace Core::Input
