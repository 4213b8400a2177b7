#include "engine/core/input/input_context.hpp"
#include "engine/core/input/input_keyboard_controller.hpp"
#include "engine/core/input/input_mouse_controller.hpp"
#include "engine/core/silk_window.hpp"
#include "tests/support/window_frames.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Core::Ticks;
using Core::Input::InputKeyboardController;
using Core::Input::InputMouseController;
using MouseMode = Core::Input::InputMouseController::MouseMode;
using TestSupport::RunFrame;

namespace
{

class InputOnWindow : public testing::Test
{
  protected:
    Core::SilkWindow Window;

    Core::Input::Keyboard& Keyboard() { return Window.InputContext->Keyboard(); }
    Core::Input::Mouse& Mouse() { return Window.InputContext->Mouse(); }
    int CursorMode() { return glfwGetInputMode(Window.PlatformWindow().Handle(), GLFW_CURSOR); }
};

class ModeOwner : public Core::EngineResource
{
};

} // namespace

TEST_F(InputOnWindow, EveryKeyReadsFalseBeforeAnyPressAndNonKeysAreRefused)
{
    for (int key = 0; key <= GLFW_KEY_LAST; ++key)
        EXPECT_FALSE(InputKeyboardController::Pressed[key]) << key;
    EXPECT_THROW(InputKeyboardController::Pressed[GLFW_KEY_UNKNOWN], std::out_of_range);
    EXPECT_THROW(InputKeyboardController::Pressed[GLFW_KEY_LAST + 1], std::out_of_range);
}

TEST_F(InputOnWindow, PressedIsClearedAfterTheFrameWhileHeldSinceKeepsHeldKeys)
{
    InputKeyboardController::OnKeyPressed(Keyboard(), GLFW_KEY_A, 0);
    InputKeyboardController::OnKeyPressed(Keyboard(), GLFW_KEY_SPACE, 0);
    EXPECT_TRUE(InputKeyboardController::Pressed[GLFW_KEY_A]);
    EXPECT_TRUE(InputKeyboardController::Pressed[GLFW_KEY_SPACE]);

    Window.AfterRender.Raise();
    EXPECT_FALSE(InputKeyboardController::Pressed[GLFW_KEY_A]);
    EXPECT_FALSE(InputKeyboardController::Pressed[GLFW_KEY_SPACE]);
    EXPECT_EQ(InputKeyboardController::HeldSince.size(), 2u);
}

TEST_F(InputOnWindow, SecondKeyDownKeepsTheFirstMoment)
{
    InputKeyboardController::OnKeyPressed(Keyboard(), GLFW_KEY_D, 0);
    const Ticks first = InputKeyboardController::HeldSince.at(GLFW_KEY_D);
    std::this_thread::sleep_for(2ms);
    InputKeyboardController::OnKeyPressed(Keyboard(), GLFW_KEY_D, 0);
    EXPECT_EQ(InputKeyboardController::HeldSince.at(GLFW_KEY_D), first);
    EXPECT_TRUE(InputKeyboardController::Pressed[GLFW_KEY_D]);
}

TEST_F(InputOnWindow, KeyHeldIsRaisedOnReleaseOnlyPastTheThreshold)
{
    struct Case
    {
        std::chrono::milliseconds Held;
        bool Raised;
    };
    // The release reads the clock a moment after the stored press moment was set back; the
    // 100 ms case is set back a little less so that moment cannot reach a whole 101 ms.
    const std::vector<Case> cases = {{1ms, false}, {99ms, false}, {150ms, true}, {1050ms, true}};
    for (const Case& c : cases)
    {
        std::vector<Ticks> held;
        const auto subscription = InputKeyboardController::KeyHeld.Add(
            [&](int key, Ticks duration)
            {
                EXPECT_EQ(key, GLFW_KEY_LEFT_CONTROL);
                held.push_back(duration);
            });
        InputKeyboardController::OnKeyPressed(Keyboard(), GLFW_KEY_LEFT_CONTROL, 0);
        InputKeyboardController::HeldSince.at(GLFW_KEY_LEFT_CONTROL) -= c.Held;
        InputKeyboardController::OnKeyReleased(Keyboard(), GLFW_KEY_LEFT_CONTROL, 0);
        InputKeyboardController::KeyHeld.Remove(subscription);

        ASSERT_EQ(held.size(), c.Raised ? 1u : 0u) << c.Held.count() << " ms";
        if (c.Raised)
        {
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(held[0]), c.Held);
        }
        EXPECT_FALSE(InputKeyboardController::HeldSince.contains(GLFW_KEY_LEFT_CONTROL));
        EXPECT_FALSE(InputKeyboardController::Pressed[GLFW_KEY_LEFT_CONTROL]);
    }
}

TEST_F(InputOnWindow, HeldExactlyTheThresholdIsNoHold)
{
    int raised = 0;
    InputKeyboardController::KeyHeld.Add([&](int, Ticks) { ++raised; });
    InputKeyboardController::OnKeyPressed(Keyboard(), GLFW_KEY_S, 0);
    // 100 ms minus a margin for the release's own clock reading; whole milliseconds stay at 100 or less.
    InputKeyboardController::HeldSince.at(GLFW_KEY_S) -= InputKeyboardController::HoldThreshold - 500us;
    InputKeyboardController::OnKeyReleased(Keyboard(), GLFW_KEY_S, 0);
    EXPECT_EQ(raised, 0);
}

TEST_F(InputOnWindow, StillCursorGivesNoMovementEveryFrame)
{
    for (int frame = 0; frame < 3; ++frame)
    {
        RunFrame(Window);
        EXPECT_EQ(InputMouseController::Deltas.Newest(), glm::vec2(0.0f)) << frame;
    }
    EXPECT_EQ(InputMouseController::Deltas.Count(), 4) << "the load's sample and one per frame";
}

TEST_F(InputOnWindow, PoppingKeepsTheCursorModeOfThePush)
{
    ModeOwner owner;
    InputMouseController::PushMode(&owner, MouseMode::Default);
    EXPECT_EQ(CursorMode(), GLFW_CURSOR_NORMAL);
    InputMouseController::PushMode(&owner, MouseMode::Hidden);
    EXPECT_EQ(CursorMode(), GLFW_CURSOR_DISABLED);
    std::vector<MouseMode> reported;
    InputMouseController::ModeChanged.Add([&](MouseMode mode) { reported.push_back(mode); });

    InputMouseController::PopMode(&owner);
    EXPECT_EQ(CursorMode(), GLFW_CURSOR_DISABLED) << "the new top's mode is not applied";
    EXPECT_EQ(reported, std::vector<MouseMode>{MouseMode::Default});
    ASSERT_EQ(InputMouseController::Modes.size(), 2u);
    EXPECT_EQ(InputMouseController::Modes[1].Owner, owner.Id);
    EXPECT_EQ(InputMouseController::Modes[1].Mode, MouseMode::Default);
}

TEST_F(InputOnWindow, PoppingForAnOwnerWithoutEntriesRemovesNothingButReports)
{
    ModeOwner stranger;
    std::vector<MouseMode> reported;
    InputMouseController::ModeChanged.Add([&](MouseMode mode) { reported.push_back(mode); });
    InputMouseController::PopMode(&stranger);
    EXPECT_EQ(InputMouseController::Modes.size(), 1u);
    EXPECT_EQ(reported, std::vector<MouseMode>{MouseMode::Hidden});
}

TEST_F(InputOnWindow, PoppingWithoutAnOwnerRemovesTheNewestEntry)
{
    ModeOwner owner;
    InputMouseController::PushMode(&owner, MouseMode::Default);
    InputMouseController::PushMode(nullptr, MouseMode::Default);
    InputMouseController::PopMode(nullptr);
    ASSERT_EQ(InputMouseController::Modes.size(), 2u);
    EXPECT_EQ(InputMouseController::Modes.back().Owner, owner.Id);
}

TEST_F(InputOnWindow, MisuseOfTheModeStackIsRefused)
{
    const auto before = InputMouseController::Modes.size();
    EXPECT_THROW(InputMouseController::PushMode(&Window, static_cast<MouseMode>(2)), std::invalid_argument);
    EXPECT_EQ(InputMouseController::Modes.size(), before);
    EXPECT_EQ(CursorMode(), GLFW_CURSOR_DISABLED);

    InputMouseController::PopMode(nullptr);
    EXPECT_THROW(InputMouseController::PopMode(nullptr), std::logic_error);
}

TEST_F(InputOnWindow, DisposingAModeOwnerReportsEachOfItsModesAndKeepsThem)
{
    ModeOwner owner;
    InputMouseController::PushMode(&owner, MouseMode::Default);
    InputMouseController::PushMode(&owner, MouseMode::Hidden);
    EXPECT_EQ(owner.CalledDispose.HandlerCount(), 2u) << "one subscription per push";
    std::vector<MouseMode> reported;
    InputMouseController::ModeChanged.Add([&](MouseMode mode) { reported.push_back(mode); });

    owner.Dispose();
    // Both handlers were present when the disposal was raised; each reports both entries.
    EXPECT_EQ(reported, (std::vector<MouseMode>{MouseMode::Default, MouseMode::Hidden, MouseMode::Default,
                                                MouseMode::Hidden}));
    EXPECT_EQ(owner.CalledDispose.HandlerCount(), 0u);
    EXPECT_EQ(InputMouseController::Modes.size(), 3u);
}
