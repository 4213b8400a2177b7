/*
 * Samples the cursor once per frame, keeps positions and window-relative movement in ring buffers,
 * tracks held buttons and keeps a stack of owned mouse modes. UseInput installs the handlers,
 * captures the cursor, takes a first sample and hooks OnUpdate before each render. PushMode
 * changes the cursor at once; PopMode and ClearMouseMode only report through ModeChanged.
 */
#include "input_mouse_controller.hpp"

#include "engine/core/engine_resource.hpp"
#include "engine/core/math_ex.hpp"
#include "engine/core/silk_window.hpp"
#include "input_context.hpp"

#include <cmath>
#include <stdexcept>

namespace Core::Input
{

namespace
{

// The smallest positive float: a movement component at or below it counts as none.
constexpr float SmallestMovement = 1.401298e-45f;

Mouse* FirstMouse()
{
    if (!InputMouseController::Settings || InputMouseController::Settings->Context == nullptr)
        return nullptr;
    return &InputMouseController::Settings->Context->Mouse();
}

} // namespace

void InputMouseController::UseInput(const InputSettings& settings)
{
    Settings = settings;
    Mouse& mouse = settings.Context->Mouse();
    mouse.MouseDown = &InputMouseController::OnMousePressed;
    mouse.MouseUp = &InputMouseController::OnMouseReleased;
    mouse.SetCursorMode(CursorMode::Captured);
    // With Positions empty, this first sample is measured against (0, 0): a cursor at (400, 300)
    // gives a delta of (-400, -300).
    OnMouseMove(mouse, mouse.Position());
    settings.Window->BeforeRender.Add(&InputMouseController::OnUpdate);
}

void InputMouseController::OnUpdate()
{
    if (Mouse* mouse = FirstMouse())
        OnMouseMove(*mouse, mouse->Position());
}

void InputMouseController::OnMouseMove(Mouse&, glm::vec2 position)
{
    const glm::vec2 previous = Positions.Count() == 0 ? glm::vec2(0.0f) : Positions.Newest();
    const glm::vec2 delta = previous - position;
    Positions.Push(position);
    // When MathEx::op_True returns false, a (0, 0) is pushed so Deltas keeps one entry per sample,
    // and no event is raised.
    if (!MathEx::op_True(delta))
    {
        Deltas.Push(glm::vec2(0.0f));
        return;
    }
    RawMoved.Raise(delta);

    // Read through InputController::Settings, not this class's copy; value throws
    // std::bad_optional_access when that one is empty.
    const glm::vec2 size = InputController::Settings.value().Window->Size();
    glm::vec2 scaled(0.0f);
    // Example: in an 800 × 600 window, a move of 10 pixels to the right gives a delta of (-10, 0)
    // and a scaled value of (-0.0125, 0).
    if (std::fabs(delta.x) > SmallestMovement)
        scaled.x = delta.x / size.x;
    if (std::fabs(delta.y) > SmallestMovement)
        scaled.y = delta.y / size.y;
    Deltas.Push(scaled);
    Moved.Raise(scaled);
}

void InputMouseController::OnMousePressed(Mouse&, int button)
{
    Buttons.insert(button);
    ButtonPressed.Raise(button);
}

void InputMouseController::OnMouseReleased(Mouse&, int button)
{
    Buttons.erase(button);
    ButtonReleased.Raise(button);
}

void InputMouseController::PushMode(EngineResource* owner, MouseMode mode)
{
    if (mode != MouseMode::Default && mode != MouseMode::Hidden)
        throw std::invalid_argument("Unknown mouse mode " + std::to_string(static_cast<int>(mode)));
    if (Mouse* mouse = FirstMouse())
        mouse->SetCursorMode(mode == MouseMode::Hidden ? CursorMode::Captured : CursorMode::Normal);

    std::optional<Guid> ownerId;
    if (owner != nullptr)
    {
        const EventSubscription subscription =
            owner->CalledDispose.Add(&InputMouseController::ClearMouseMode);
        disposeSubscriptions_.emplace_back(owner->Id, subscription);
        ownerId = owner->Id;
    }
    Modes.push_back(ModeEntry{ownerId, mode});
}

void InputMouseController::PopMode(const EngineResource* owner)
{
    if (Modes.empty())
        throw std::logic_error("There is no mouse mode to pop");
    if (owner == nullptr)
    {
        Modes.pop_back();
    }
    else
    {
        for (auto entry = Modes.rbegin(); entry != Modes.rend(); ++entry)
        {
            if (entry->Owner == owner->Id)
            {
                // base() of a reverse iterator points one past its element, so
                // std::next(entry).base() is the element itself.
                Modes.erase(std::next(entry).base());
                break;
            }
        }
    }
    // Raised even when no entry of that owner was found; a stack left empty reports nothing.
    if (!Modes.empty())
        ModeChanged.Raise(Modes.back().Mode);
}

void InputMouseController::ClearMouseMode(EngineResource& owner)
{
    for (auto subscription = disposeSubscriptions_.begin(); subscription != disposeSubscriptions_.end();
         ++subscription)
    {
        if (subscription->first == owner.Id)
        {
            owner.CalledDispose.Remove(subscription->second);
            // The iterator is invalid after erase, so the loop stops at the first match.
            disposeSubscriptions_.erase(subscription);
            break;
        }
    }
    // Collected first: a handler of ModeChanged may change the stack.
    std::vector<MouseMode> ownerModes;
    for (const ModeEntry& entry : Modes)
    {
        if (entry.Owner == owner.Id)
            ownerModes.push_back(entry.Mode);
    }
    for (const MouseMode mode : ownerModes)
        ModeChanged.Raise(mode);
}

} // namespace Core::Input
