#pragma once

#include "engine/core/event.hpp"
#include "engine/core/stopwatch.hpp"
#include "input_controller.hpp"

#include <array>
#include <chrono>
#include <unordered_map>

namespace Core::Input
{

class Keyboard;

// A flag for every GLFW key code, from 0 up to the last one; a value outside that range is not a key.
class KeyTable
{
  public:
    static constexpr int KeyCount = 349;

    bool& operator[](int key) { return values_.at(Index(key)); }
    bool operator[](int key) const { return values_.at(Index(key)); }
    void ClearAll() { values_.fill(false); }

  private:
    static std::size_t Index(int key);

    std::array<bool, KeyCount> values_{};
};

// Keyboard state polled during a frame: the keys that went down in this frame and the keys held
// now with the moment each went down. Keys are GLFW key codes. Main thread only; no locks.
class InputKeyboardController
{
  public:
    InputKeyboardController() = delete;

    // True when the key went down in this frame's event poll and has not been released since.
    static inline KeyTable Pressed;
    // Exactly the keys that are down now, with the moment on this controller's clock they went down.
    static inline std::unordered_map<int, Ticks> HeldSince = []
    {
        std::unordered_map<int, Ticks> table;
        table.reserve(32);
        return table;
    }();
    static constexpr Ticks HoldThreshold = std::chrono::milliseconds(100);

    static inline Event<int> KeyPressed;
    static inline Event<int> KeyReleased;
    // Raised on release for a key held longer than the threshold, with how long it was held.
    static inline Event<int, Ticks> KeyHeld;

    static void UseInput(const InputSettings& settings);
    static void OnKeyPressed(Keyboard& keyboard, int key, int scancode);
    static void OnKeyReleased(Keyboard& keyboard, int key, int scancode);
    // The last step of every frame.
    static void OnAfterUpdate();

    // The controller's clock, started when the controller was created.
    static Ticks Now() { return clock_.Elapsed(); }

  private:
    static inline Stopwatch clock_ = Stopwatch::StartNew();
};

} // namespace Core::Input
