#pragma once

#include "engine/core/input/input_keyboard_controller.hpp"
#include "engine/core/input/input_mouse_controller.hpp"

#include <glm/glm.hpp>

#include <initializer_list>
#include <utility>
#include <vector>

namespace TestSupport
{

// Keys held down in the keyboard controller's table for the life of the object, as the window's
// key events would leave them; released again on the way out.
class HeldKeys
{
  public:
    HeldKeys(std::initializer_list<int> keys) : HeldKeys(std::vector<int>(keys)) {}
    explicit HeldKeys(std::vector<int> keys) : keys_(std::move(keys))
    {
        for (int key : keys_)
            Core::Input::InputKeyboardController::HeldSince.emplace(
                key, Core::Input::InputKeyboardController::Now());
    }
    ~HeldKeys()
    {
        for (int key : keys_)
            Core::Input::InputKeyboardController::HeldSince.erase(key);
    }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

  private:
    std::vector<int> keys_;
};

// Makes the movement the mouse controller's newest sample, as a frame's sampling would; a still
// mouse is sampled again on the way out.
class MouseMovement
{
  public:
    explicit MouseMovement(glm::vec2 scaledDelta)
    {
        Core::Input::InputMouseController::Deltas.Push(scaledDelta);
    }
    ~MouseMovement() { Core::Input::InputMouseController::Deltas.Push(glm::vec2(0.0f)); }
    MouseMovement(const MouseMovement&) = delete;
    MouseMovement& operator=(const MouseMovement&) = delete;
};

} // namespace TestSupport
