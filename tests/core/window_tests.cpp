/*
 * Tests SilkWindow on a real platform window. Covers the attributes and GL context it opens with,
 * and that loading starts input and captures the cursor. Also covers that no context is current
 * until its bound renderer binds, and the order of BeforeRender, drawing and AfterRender in a
 * frame. Resize notification and the run loop ending on close are checked as well. FrameCounter
 * stands in for the renderer, recording each target it is asked to draw. The input state checked
 * here (Settings, Modes, Positions) is static and shared by every window of the run, so each check
 * is measured against what earlier tests left.
 */
#include "engine/core/input/input_controller.hpp"
#include "engine/core/input/input_mouse_controller.hpp"
#include "engine/core/silk_window.hpp"
#include "tests/support/window_frames.hpp"
#include "tests/support/x_server.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Core::Input::InputMouseController;
using MouseMode = Core::Input::InputMouseController::MouseMode;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using TestSupport::PollUntil;
using TestSupport::RunFrame;

namespace
{

// Stands in for the renderer: counts the frames it is asked to draw.
class FrameCounter : public Core::IFrameRenderer
{
  public:
    // Records each target in call order, so a test can tell how many draws happened and into which
    // framebuffer.
    void DrawOnce(std::uint32_t target) override { Targets.push_back(target); }
    std::vector<std::uint32_t> Targets;
};

int CursorMode(Core::SilkWindow& window)
{
    // GLFW's cursor mode for the window's handle, GLFW_CURSOR_DISABLED once the load has captured
    // the cursor.
    return glfwGetInputMode(window.PlatformWindow().Handle(), GLFW_CURSOR);
}

// The window's one entry is the newest; windows of earlier tests may have left theirs below it.
bool OnlyTheWindowsMode(Core::SilkWindow& window)
{
    // True only when the newest entry is this window's and it holds exactly one entry, so a load
    // that pushed its mode twice fails.
    const auto& modes = InputMouseController::Modes;
    return !modes.empty() && modes.back().Owner == window.Id &&
           std::count_if(modes.begin(), modes.end(), [&](const auto& entry) { return entry.Owner == window.Id; }) == 1;
}

} // namespace

TEST(SilkWindow, OpensTheApplicationWindowWithItsContext)
{
    Core::SilkWindow window;
    GLFWwindow* handle = window.PlatformWindow().Handle();
    ASSERT_NE(handle, nullptr);

    EXPECT_EQ(window.Size(), glm::vec2(800.0f, 600.0f));
    EXPECT_EQ(TestSupport::XWindowTitle(window.PlatformWindow()), "Vadi Devizu");
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_RESIZABLE), GLFW_FALSE);
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_VISIBLE), GLFW_TRUE);
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_CONTEXT_VERSION_MAJOR), 4);
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_CONTEXT_VERSION_MINOR), 6);
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_OPENGL_PROFILE), GLFW_OPENGL_CORE_PROFILE);
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_OPENGL_DEBUG_CONTEXT), GLFW_TRUE);
}

TEST(SilkWindow, LoadStartsInputAndCapturesTheCursor)
{
    // Positions is a ring buffer whose Head moves one slot per sample and wraps at Capacity. It is
    // read before constructing so the check counts only this window's sample; at Capacity - 1 it
    // would wrap to 0.
    const std::int32_t samplesFound = InputMouseController::Positions.Head();
    Core::SilkWindow window;
    ASSERT_TRUE(Core::Input::InputController::Settings.has_value());
    EXPECT_EQ(Core::Input::InputController::Settings->Window, &window);
    EXPECT_EQ(Core::Input::InputController::Settings->Context, window.InputContext.get());
    ASSERT_NE(window.InputContext, nullptr);
    EXPECT_EQ(CursorMode(window), GLFW_CURSOR_DISABLED);
    // Raw motion can only be switched on where the platform offers it, so it is checked only
    // there.
    if (glfwRawMouseMotionSupported() == GLFW_TRUE)
    {
        EXPECT_EQ(glfwGetInputMode(window.PlatformWindow().Handle(), GLFW_RAW_MOUSE_MOTION), GLFW_TRUE);
    }
    EXPECT_TRUE(OnlyTheWindowsMode(window));
    EXPECT_EQ(InputMouseController::Modes.back().Mode, MouseMode::Hidden);
    // The load took the first cursor sample.
    EXPECT_EQ(InputMouseController::Positions.Head(), (samplesFound + 1) % InputMouseController::Positions.Capacity());
}

TEST(SilkWindow, ReturnsWithNoContextCurrentUntilTheBoundRendererBinds)
{
    Core::SilkWindow window;
    EXPECT_EQ(glfwGetCurrentContext(), nullptr);

    FrameCounter stranger;
    CaptureStdout();
    // With no BoundRenderer set, any Bind is refused with the logged error and leaves no context
    // current.
    window.Bind(stranger);
    const std::string refused = GetCapturedStdout();
    EXPECT_EQ(refused.rfind("#[ERROR] " + window.Id.ToString() +
                                " Cant bind window to unknown/wrong/not initialized context#\n",
                            0),
              0u)
        << refused;
    EXPECT_EQ(glfwGetCurrentContext(), nullptr);

    FrameCounter renderer;
    window.BoundRenderer = &renderer;
    CaptureStdout();
    // A renderer other than BoundRenderer is refused too; only the text's presence is checked
    // here.
    window.Bind(stranger);
    EXPECT_NE(GetCapturedStdout(), "");
    EXPECT_EQ(glfwGetCurrentContext(), nullptr);

    // Only the bound renderer makes the window's context current.
    window.Bind(renderer);
    EXPECT_EQ(glfwGetCurrentContext(), window.PlatformWindow().Handle());
}

TEST(SilkWindow, FrameRaisesBeforeRenderThenDrawsThenRaisesAfterRender)
{
    Core::SilkWindow window;
    std::vector<std::string> order;
    window.BeforeRender.Add([&] { order.push_back("before"); });
    window.AfterRender.Add([&] { order.push_back("after"); });

    RunFrame(window);
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after"})) << "without a renderer no frame is drawn";

    FrameCounter renderer;
    window.BoundRenderer = &renderer;
    order.clear();
    // These handlers run after the earlier ones and see the draw count. Before sees none and after
    // sees one, so the draw falls between the two events.
    window.BeforeRender.Add([&] { EXPECT_TRUE(renderer.Targets.empty()); });
    window.AfterRender.Add([&] { EXPECT_EQ(renderer.Targets.size(), 1u); });
    RunFrame(window);
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(renderer.Targets, std::vector<std::uint32_t>{0u}) << "the window's own framebuffer";
}

TEST(SilkWindow, ResizeRaisesResizedOnceWithTheNewSize)
{
    Core::SilkWindow window;
    std::vector<glm::vec2> sizes;
    window.Resized.Add([&](glm::vec2 size) { sizes.push_back(size); });

    glfwSetWindowSize(window.PlatformWindow().Handle(), 1024, 768);
    // PollUntil pumps events until the first Resized arrives. The extra 0.1 s wait gives a second
    // one time to come, so the single-entry check catches duplicates.
    ASSERT_TRUE(PollUntil([&] { return !sizes.empty(); }));
    glfwWaitEventsTimeout(0.1);
    EXPECT_EQ(sizes, std::vector<glm::vec2>{glm::vec2(1024.0f, 768.0f)});
    EXPECT_EQ(window.Size(), glm::vec2(1024.0f, 768.0f));
}

TEST(SilkWindow, LoopRendersUntilCloseThenDestroysThePlatformWindow)
{
    Core::SilkWindow window;
    GLFWwindow* handle = window.PlatformWindow().Handle();
    int frames = 0;
    window.AfterRender.Add(
        [&]
        {
            if (++frames == 3)
                glfwSetWindowShouldClose(handle, GLFW_TRUE);
        });

    // Run returns once close is requested in the third AfterRender; afterwards the handle is null
    // and Size reads zero.
    window.PlatformWindow().Run();
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(window.PlatformWindow().Handle(), nullptr);
    EXPECT_EQ(window.Size(), glm::vec2(0.0f, 0.0f));
}
