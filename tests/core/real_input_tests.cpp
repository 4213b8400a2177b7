// Input made by the X server itself, as a user's would be. These tests need the keyboard focus,
// so they run with no other test beside them.
#include "engine/core/input/input_keyboard_controller.hpp"
#include "engine/core/input/input_mouse_controller.hpp"
#include "engine/core/silk_window.hpp"
#include "tests/support/window_frames.hpp"
#include "tests/support/x_server.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Core::Ticks;
using Core::Input::InputKeyboardController;
using Core::Input::InputMouseController;
using TestSupport::PollUntil;
using TestSupport::RunFrame;

namespace
{

class RealInputOnWindow : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Settles the capture's own cursor placement before a test moves anything.
        RunFrame(Window);
    }

    Core::SilkWindow Window;
    TestSupport::RealInput Input{Window.PlatformWindow()};

    int CursorMode() { return glfwGetInputMode(Window.PlatformWindow().Handle(), GLFW_CURSOR); }

    // The window's one entry is the newest; windows of earlier tests may have left theirs below it.
    bool OnlyTheWindowsMode()
    {
        const auto& modes = InputMouseController::Modes;
        return !modes.empty() && modes.back().Owner == Window.Id &&
               std::count_if(modes.begin(), modes.end(),
                             [&](const auto& entry) { return entry.Owner == Window.Id; }) == 1;
    }

    void PressUntilSeen(unsigned long keySymbol, int key)
    {
        Input.KeyDown(keySymbol);
        ASSERT_TRUE(PollUntil([key] { return InputKeyboardController::HeldSince.contains(key); }));
    }

    void ReleaseUntilSeen(unsigned long keySymbol, int key)
    {
        Input.KeyUp(keySymbol);
        ASSERT_TRUE(PollUntil([key] { return !InputKeyboardController::HeldSince.contains(key); }));
    }
};

} // namespace

TEST_F(RealInputOnWindow, KeyPressReachesPressedAndHeldSinceOnce)
{
    std::vector<int> pressed;
    InputKeyboardController::KeyPressed.Add([&](int key) { pressed.push_back(key); });

    const Ticks before = InputKeyboardController::Now();
    PressUntilSeen(XK_w, GLFW_KEY_W);
    const Ticks since = InputKeyboardController::HeldSince.at(GLFW_KEY_W);
    EXPECT_GE(since, before);

    bool pressedDuringFrame = false;
    Window.BeforeRender.Add([&] { pressedDuringFrame = InputKeyboardController::Pressed[GLFW_KEY_W]; });
    RunFrame(Window);
    EXPECT_TRUE(pressedDuringFrame);
    EXPECT_FALSE(InputKeyboardController::Pressed[GLFW_KEY_W]) << "cleared after AfterRender";
    EXPECT_TRUE(InputKeyboardController::HeldSince.contains(GLFW_KEY_W)) << "still held";

    // Held past the X server's auto-repeat delay: repeats arrive and are dropped.
    const auto heldUntil = std::chrono::steady_clock::now() + 900ms;
    while (std::chrono::steady_clock::now() < heldUntil)
    {
        RunFrame(Window);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(pressed, std::vector<int>{GLFW_KEY_W});
    EXPECT_EQ(InputKeyboardController::HeldSince.at(GLFW_KEY_W), since);
    EXPECT_FALSE(InputKeyboardController::Pressed[GLFW_KEY_W]);

    ReleaseUntilSeen(XK_w, GLFW_KEY_W);
    EXPECT_FALSE(InputKeyboardController::Pressed[GLFW_KEY_W]);
}

TEST_F(RealInputOnWindow, EscapePressesLeaveTheCursorCapturedReleasedCaptured)
{
    ASSERT_EQ(CursorMode(), GLFW_CURSOR_DISABLED);
    const std::vector<int> afterEachPress = {GLFW_CURSOR_DISABLED, GLFW_CURSOR_NORMAL, GLFW_CURSOR_DISABLED,
                                             GLFW_CURSOR_NORMAL};
    for (std::size_t press = 0; press < afterEachPress.size(); ++press)
    {
        PressUntilSeen(XK_Escape, GLFW_KEY_ESCAPE);
        RunFrame(Window);
        EXPECT_EQ(CursorMode(), afterEachPress[press]) << "press " << press + 1;
        EXPECT_TRUE(OnlyTheWindowsMode()) << "press " << press + 1;

        // Held down over more frames it toggles no more.
        RunFrame(Window);
        RunFrame(Window);
        EXPECT_EQ(CursorMode(), afterEachPress[press]) << "press " << press + 1;

        ReleaseUntilSeen(XK_Escape, GLFW_KEY_ESCAPE);
        RunFrame(Window);
    }
}

TEST_F(RealInputOnWindow, EscapePressedAndReleasedWithinOneFrameDoesNothing)
{
    int released = 0;
    InputKeyboardController::KeyReleased.Add([&](int key) { released += key == GLFW_KEY_ESCAPE; });

    Input.KeyDown(XK_Escape);
    Input.KeyUp(XK_Escape);
    ASSERT_TRUE(PollUntil([&] { return released == 1; }));
    RunFrame(Window);
    EXPECT_EQ(CursorMode(), GLFW_CURSOR_DISABLED);

    // The toggle did not move: the next press is still the first, which keeps the capture, and
    // only the one after it releases the cursor.
    PressUntilSeen(XK_Escape, GLFW_KEY_ESCAPE);
    RunFrame(Window);
    EXPECT_EQ(CursorMode(), GLFW_CURSOR_DISABLED);
    ReleaseUntilSeen(XK_Escape, GLFW_KEY_ESCAPE);
    PressUntilSeen(XK_Escape, GLFW_KEY_ESCAPE);
    RunFrame(Window);
    EXPECT_EQ(CursorMode(), GLFW_CURSOR_NORMAL);
    ReleaseUntilSeen(XK_Escape, GLFW_KEY_ESCAPE);
}

TEST_F(RealInputOnWindow, ButtonsAreTrackedWhileDown)
{
    std::vector<int> pressed, released;
    InputMouseController::ButtonPressed.Add([&](int button) { pressed.push_back(button); });
    InputMouseController::ButtonReleased.Add([&](int button) { released.push_back(button); });

    Input.ButtonDown(1);
    ASSERT_TRUE(PollUntil([] { return InputMouseController::Buttons.contains(GLFW_MOUSE_BUTTON_LEFT); }));
    Input.ButtonUp(1);
    ASSERT_TRUE(PollUntil([] { return InputMouseController::Buttons.empty(); }));
    EXPECT_EQ(pressed, std::vector<int>{GLFW_MOUSE_BUTTON_LEFT});
    EXPECT_EQ(released, std::vector<int>{GLFW_MOUSE_BUTTON_LEFT});
}

TEST_F(RealInputOnWindow, MovementIsScaledToTheWindowSize)
{
    std::vector<glm::vec2> raw;
    InputMouseController::RawMoved.Add([&](glm::vec2 delta) { raw.push_back(delta); });
    GLFWwindow* handle = Window.PlatformWindow().Handle();
    glfwSetCursorPos(handle, 400.0, 300.0);
    RunFrame(Window);
    raw.clear();

    // 8 pixels to the left and 6 up.
    glfwSetCursorPos(handle, 392.0, 294.0);
    glm::vec2 seenInFrame(-1.0f);
    Window.BeforeRender.Add([&] { seenInFrame = InputMouseController::Deltas.Newest(); });
    RunFrame(Window);
    EXPECT_FLOAT_EQ(seenInFrame.x, 0.01f);
    EXPECT_FLOAT_EQ(seenInFrame.y, 0.01f);
    EXPECT_EQ(InputMouseController::Positions.Newest(), glm::vec2(392.0f, 294.0f));
    EXPECT_EQ(raw, std::vector<glm::vec2>{glm::vec2(8.0f, 6.0f)});

    // Across the whole width to the right reads -1; a vertical-only move keeps x at exactly 0.
    glfwSetCursorPos(handle, 1192.0, 294.0);
    RunFrame(Window);
    EXPECT_EQ(InputMouseController::Deltas.Newest(), glm::vec2(-1.0f, 0.0f));
    glfwSetCursorPos(handle, 1192.0, 594.0);
    RunFrame(Window);
    EXPECT_EQ(InputMouseController::Deltas.Newest(), glm::vec2(0.0f, -0.5f));
}
