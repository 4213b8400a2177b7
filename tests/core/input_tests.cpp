/*
 * Drives the static keyboard and mouse controllers by calling their handlers directly, with a
 * fresh SilkWindow for each test. It checks the state the controllers keep: the per-frame Pressed
 * table, the HeldSince press moments, the KeyHeld event and its hold threshold, the per-frame
 * Deltas ring and the stack of mouse modes with their owners. These tables are static and outlive
 * each window, so the fixture releases leftover keys in TearDown, and the mode tests measure sizes
 * relative to what they found or give the stack back. Hold times are made exact by setting a press
 * moment back rather than by sleeping.
 */
#include "engine/core/input/input_context.hpp"
#include "engine/core/input/input_keyboard_controller.hpp"
#include "engine/core/input/input_mouse_controller.hpp"
#include "engine/core/silk_window.hpp"
#include "tests/support/window_frames.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

// Each test gets a new SilkWindow, whose InputContext supplies the Keyboard and Mouse handed to
// the controllers' handlers.
class InputOnWindow : public testing::Test
{
  protected:
    // The keyboard's tables outlive the window: keys a test left down are let go and the frame's
    // presses cleared, so that the next test finds no key touched.
    void TearDown() override
    {
        // Keys are copied out first, because releasing a key erases it from HeldSince, and erasing
        // during the loop over that map would break the iteration.
        std::vector<int> held;
        for (const auto& [key, since] : InputKeyboardController::HeldSince)
            held.push_back(key);
        for (const int key : held)
            InputKeyboardController::OnKeyReleased(Keyboard(), key, 0);
        InputKeyboardController::OnAfterUpdate();
    }

    Core::SilkWindow Window;

    Core::Input::Keyboard& Keyboard() { return Window.InputContext->Keyboard(); }
    Core::Input::Mouse& Mouse() { return Window.InputContext->Mouse(); }
    int CursorMode() { return glfwGetInputMode(Window.PlatformWindow().Handle(), GLFW_CURSOR); }

    // Presses the key, sets its press moment back by the given whole milliseconds and releases it;
    // answers the hold times that KeyHeld reported. The release reads the controller's clock a moment
    // after the set-back; only a try where that moment stayed below a millisecond counts, so the held
    // time the controller saw is known to the millisecond.
    std::vector<Ticks> HoldFor(int key, std::chrono::milliseconds held)
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            std::vector<Ticks> raised;
            // The subscription is added per attempt and removed before the next one, so reports
            // from a discarded attempt go away with its vector.
            const auto subscription = InputKeyboardController::KeyHeld.Add(
                [&](int heldKey, Ticks duration)
                {
                    EXPECT_EQ(heldKey, key);
                    raised.push_back(duration);
                });
            InputKeyboardController::OnKeyPressed(Keyboard(), key, 0);
            const Ticks setBack = InputKeyboardController::Now();
            // Overwriting the press moment makes the release measure a hold of the requested time
            // plus only the short gap between the two Now reads.
            InputKeyboardController::HeldSince.at(key) = setBack - held;
            InputKeyboardController::OnKeyReleased(Keyboard(), key, 0);
            const Ticks afterRelease = InputKeyboardController::Now();
            InputKeyboardController::KeyHeld.Remove(subscription);
            // For example, 101ms held with 0.3ms between the reads gives 101.3ms, which truncates
            // to 101ms. A gap of 1ms or more would leave the truncated value uncertain, so the
            // attempt is repeated.
            if (afterRelease - setBack < 1ms)
                return raised;
        }
        // After 100 attempts without a gap under a millisecond, the test fails rather than
        // checking an inexact hold.
        ADD_FAILURE() << "the release never read the clock within a millisecond of the set-back";
        return {};
    }
};

// An empty resource used only as a mode owner; its Id and CalledDispose come from EngineResource.
class ModeOwner : public Core::EngineResource
{
};

// The modes the mouse controller reports while this lives.
class ModeReports
{
  public:
    // The constructor subscribes and the destructor unsubscribes, so only modes reported while the
    // object lives are recorded. Copying is deleted so that the subscription is removed exactly
    // once.
    ModeReports()
        : subscription_(InputMouseController::ModeChanged.Add([this](MouseMode mode) { Reported.push_back(mode); }))
    {
    }
    ModeReports(const ModeReports&) = delete;
    ModeReports& operator=(const ModeReports&) = delete;
    ~ModeReports() { InputMouseController::ModeChanged.Remove(subscription_); }

    std::vector<MouseMode> Reported;

  private:
    const Core::EventSubscription subscription_;
};

} // namespace

TEST_F(InputOnWindow, EveryKeyReadsFalseBeforeAnyPressAndNonKeysAreRefused)
{
    // Valid keys run from 0 to GLFW_KEY_LAST inclusive. GLFW_KEY_UNKNOWN (-1) and GLFW_KEY_LAST +
    // 1 lie just outside this range and must throw std::out_of_range.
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

    // Raising AfterRender alone clears Pressed. HeldSince keeps both keys because neither was
    // released.
    Window.AfterRender.Raise();
    EXPECT_FALSE(InputKeyboardController::Pressed[GLFW_KEY_A]);
    EXPECT_FALSE(InputKeyboardController::Pressed[GLFW_KEY_SPACE]);
    std::vector<int> held;
    for (const auto& [key, since] : InputKeyboardController::HeldSince)
        held.push_back(key);
    std::ranges::sort(held);
    // After sorting, GLFW_KEY_SPACE (32) comes before GLFW_KEY_A (65).
    EXPECT_EQ(held, (std::vector<int>{GLFW_KEY_SPACE, GLFW_KEY_A}));
}

TEST_F(InputOnWindow, SecondKeyDownKeepsTheFirstMoment)
{
    InputKeyboardController::OnKeyPressed(Keyboard(), GLFW_KEY_D, 0);
    const Ticks first = InputKeyboardController::HeldSince.at(GLFW_KEY_D);
    // The 2ms sleep ensures a replaced moment would differ from the first, so equality shows that
    // the repeated press kept the original moment.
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
    // Two holds fall below the threshold and two above it, one of them over a second.
    const std::vector<Case> cases = {{1ms, false}, {99ms, false}, {150ms, true}, {1050ms, true}};
    for (const Case& c : cases)
    {
        const std::vector<Ticks> raised = HoldFor(GLFW_KEY_LEFT_CONTROL, c.Held);
        ASSERT_EQ(raised.size(), c.Raised ? 1u : 0u) << c.Held.count() << " ms";
        if (c.Raised)
        {
            // The reported hold truncated to milliseconds equals the set-back, which is reliable
            // because HoldFor keeps only attempts with under a millisecond between its clock
            // reads.
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(raised[0]), c.Held);
        }
        EXPECT_FALSE(InputKeyboardController::HeldSince.contains(GLFW_KEY_LEFT_CONTROL));
        EXPECT_FALSE(InputKeyboardController::Pressed[GLFW_KEY_LEFT_CONTROL]);
    }
}

TEST_F(InputOnWindow, HeldExactlyTheThresholdIsNoHoldAndAMillisecondMoreIs)
{
    // The first hold is 100ms plus under a millisecond and raises nothing, while 101ms raises one
    // event, which places the threshold between the two.
    EXPECT_TRUE(HoldFor(GLFW_KEY_S, 100ms).empty());
    const std::vector<Ticks> raised = HoldFor(GLFW_KEY_S, 101ms);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(raised[0]), 101ms);
}

TEST_F(InputOnWindow, StillCursorGivesNoMovementEveryFrame)
{
    const auto& deltas = InputMouseController::Deltas;
    const std::int32_t found = deltas.Head();
    for (int frame = 0; frame < 3; ++frame)
    {
        RunFrame(Window);
        // The cursor is never moved, so each frame's newest delta is the zero vector.
        EXPECT_EQ(deltas.Newest(), glm::vec2(0.0f)) << frame;
    }
    // Head must move by 3 modulo Capacity, one step per frame; for example, from 62 in a ring of
    // 64 it ends at 1.
    EXPECT_EQ(deltas.Head(), (found + 3) % deltas.Capacity()) << "one sample per frame";
}

TEST_F(InputOnWindow, PoppingKeepsTheCursorModeOfThePush)
{
    const std::size_t found = InputMouseController::Modes.size();
    ModeOwner owner;
    // A Default push gives GLFW_CURSOR_NORMAL and a Hidden push gives GLFW_CURSOR_DISABLED.
    InputMouseController::PushMode(&owner, MouseMode::Default);
    EXPECT_EQ(CursorMode(), GLFW_CURSOR_NORMAL);
    InputMouseController::PushMode(&owner, MouseMode::Hidden);
    EXPECT_EQ(CursorMode(), GLFW_CURSOR_DISABLED);
    ModeReports reports;

    // The pop removes the owner's newest entry and reports the mode of the new top through
    // ModeChanged, while the cursor keeps the mode set by the Hidden push.
    InputMouseController::PopMode(&owner);
    EXPECT_EQ(CursorMode(), GLFW_CURSOR_DISABLED) << "the new top's mode is not applied";
    EXPECT_EQ(reports.Reported, std::vector<MouseMode>{MouseMode::Default});
    ASSERT_EQ(InputMouseController::Modes.size(), found + 1);
    EXPECT_EQ(InputMouseController::Modes.back().Owner, owner.Id);
    EXPECT_EQ(InputMouseController::Modes.back().Mode, MouseMode::Default);
}

TEST_F(InputOnWindow, PoppingForAnOwnerWithoutEntriesRemovesNothingButReports)
{
    const std::size_t found = InputMouseController::Modes.size();
    ModeOwner stranger;
    ModeReports reports;
    // No entry belongs to stranger, so nothing is removed. ModeChanged still fires, carrying
    // Hidden, the mode on top of the stack as the test found it.
    InputMouseController::PopMode(&stranger);
    EXPECT_EQ(InputMouseController::Modes.size(), found);
    EXPECT_EQ(reports.Reported, std::vector<MouseMode>{MouseMode::Hidden});
}

TEST_F(InputOnWindow, PoppingWithoutAnOwnerRemovesTheNewestEntry)
{
    const std::size_t found = InputMouseController::Modes.size();
    ModeOwner owner;
    InputMouseController::PushMode(&owner, MouseMode::Default);
    // An entry with a null owner is pushed last, and a pop with a null owner removes that newest
    // entry while leaving the owner's entry below it.
    InputMouseController::PushMode(nullptr, MouseMode::Default);
    InputMouseController::PopMode(nullptr);
    ASSERT_EQ(InputMouseController::Modes.size(), found + 1);
    EXPECT_EQ(InputMouseController::Modes.back().Owner, owner.Id);
}

TEST_F(InputOnWindow, MisuseOfTheModeStackIsRefused)
{
    const auto found = InputMouseController::Modes;
    // 2 names no mode the controller accepts, so the push throws std::invalid_argument and changes
    // neither the stack nor the cursor.
    EXPECT_THROW(InputMouseController::PushMode(&Window, static_cast<MouseMode>(2)), std::invalid_argument);
    EXPECT_EQ(InputMouseController::Modes.size(), found.size());
    EXPECT_EQ(CursorMode(), GLFW_CURSOR_DISABLED);

    // Only an empty stack refuses a pop; the stack is given back as it was found.
    for (std::size_t entry = 0; entry < found.size(); ++entry)
        InputMouseController::PopMode(nullptr);
    EXPECT_THROW(InputMouseController::PopMode(nullptr), std::logic_error);
    // Assigning the saved copy restores every entry the pops removed, so later tests find the
    // stack as before.
    InputMouseController::Modes = found;
}

TEST_F(InputOnWindow, DisposingAModeOwnerReportsEachOfItsModesAndKeepsThem)
{
    const std::size_t found = InputMouseController::Modes.size();
    ModeOwner owner;
    InputMouseController::PushMode(&owner, MouseMode::Default);
    InputMouseController::PushMode(&owner, MouseMode::Hidden);
    // Each push subscribes to the owner's CalledDispose, so two pushes leave two handlers.
    EXPECT_EQ(owner.CalledDispose.HandlerCount(), 2u) << "one subscription per push";
    ModeReports reports;

    owner.Dispose();
    // Both handlers were present when the disposal was raised; each reports both entries.
    EXPECT_EQ(reports.Reported, (std::vector<MouseMode>{MouseMode::Default, MouseMode::Hidden, MouseMode::Default,
                                                MouseMode::Hidden}));
    EXPECT_EQ(owner.CalledDispose.HandlerCount(), 0u);
    // Disposal reports the modes but removes none of the entries, so both pushes remain on the
    // stack.
    EXPECT_EQ(InputMouseController::Modes.size(), found + 2);
}
