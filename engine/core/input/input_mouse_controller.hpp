#pragma once

#include "engine/core/circular_buffer.hpp"
#include "engine/core/event.hpp"
#include "engine/core/guid.hpp"
#include "input_controller.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Core
{
class EngineResource;
}

namespace Core::Input
{

class Mouse;

// Mouse state polled during a frame: one cursor sample per frame, the movement scaled to the
// window size, the buttons that are down, and the stack of mouse modes. Main thread only; no locks.
class InputMouseController
{
  public:
    InputMouseController() = delete;

    enum class MouseMode : std::uint8_t
    {
        // The normal cursor.
        Default = 0,
        // The captured cursor with raw motion.
        Hidden = 1,
    };

    struct ModeEntry
    {
        // The owner's identity; none for an entry pushed without an owner.
        std::optional<Guid> Owner;
        MouseMode Mode;
    };

    // Cursor positions in window coordinates (pixels, x right, y down), one per sample.
    static inline CircularBuffer<glm::vec2> Positions{100};
    // One movement per sample as a fraction of the window size, or (0, 0) when the cursor stood
    // still. Moving right gives a negative x, moving down a negative y.
    static inline CircularBuffer<glm::vec2> Deltas{100};
    // Newest last.
    static inline std::vector<ModeEntry> Modes = []
    {
        std::vector<ModeEntry> modes;
        modes.reserve(8);
        return modes;
    }();
    // GLFW button numbers.
    static inline std::unordered_set<int> Buttons = []
    {
        std::unordered_set<int> buttons;
        buttons.reserve(32);
        return buttons;
    }();
    static inline std::optional<InputSettings> Settings;

    static inline Event<int> ButtonPressed;
    static inline Event<int> ButtonReleased;
    static inline Event<glm::vec2> RawMoved;
    static inline Event<glm::vec2> Moved;
    static inline Event<MouseMode> ModeChanged;

    static void UseInput(const InputSettings& settings);
    // Samples the cursor once per frame, before the renderer draws.
    static void OnUpdate();
    static void OnMouseMove(Mouse& mouse, glm::vec2 position);
    static void OnMousePressed(Mouse& mouse, int button);
    static void OnMouseReleased(Mouse& mouse, int button);

    // Applies the mode to the cursor and records it for the owner. Throws std::invalid_argument
    // for a value that is not a mode, before anything changes.
    static void PushMode(EngineResource* owner, MouseMode mode);
    // Removes the owner's newest entry (without an owner: the newest entry); the cursor keeps
    // its mode. Throws std::logic_error on an empty stack.
    static void PopMode(const EngineResource* owner);
    // Handler of an owner's disposal: reports each of its modes; the entries stay.
    static void ClearMouseMode(EngineResource& owner);

  private:
    // One subscription to the owner's disposal per push.
    static inline std::vector<std::pair<Guid, EventSubscription>> disposeSubscriptions_;
};

} // namespace Core::Input
