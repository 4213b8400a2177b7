/*
 * Tests the renderer's frame and window handling. Without a window, a frame only resumes tasks
 * that are waiting on the render task. With a window, the tests check the bound 4.6 debug context
 * and frame timing before and after Start. They check that a throwing pass, a pass lock held too
 * long or a change to the pass list during the loop is logged and aborts the frame with both locks
 * released. They also cover the per-pass statistics ring of a thousand entries, the target
 * framebuffer bound before every pass, and the order in which window creation completes waiters
 * and refuses a second window.
 */
#include "renderer_fixture.hpp"

#include "engine/core/async/sync_wait.hpp"
#include "engine/rendering/renderer_statistics.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Core::Ticks;
using Core::Rendering::BatchSet;
using Core::Rendering::IRenderPass;
using Core::Rendering::Renderer;
using Core::Rendering::RendererStatistics;
using Core::Rendering::RenderPassStatistics;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using TestSupport::ProbePass;
using TestSupport::RendererWithWindow;

TEST(RendererWithoutWindow, FrameRunsTheHeartbeatOnly)
{
    Renderer renderer;
    int events = 0;
    renderer.BeforeRender.Add([&](double) { ++events; });
    renderer.AfterRender.Add([&](double) { ++events; });
    bool continued = false;
    // The coroutine suspends at co_await RenderTask and resumes only when a frame runs the render
    // task's heartbeat.
    auto queued = [](Renderer& renderer, bool& continued) -> Core::Async::Task<>
    {
        co_await renderer.RenderTask;
        continued = true;
    }(renderer, continued);
    // FrameCount is static and shared by every test, so the check compares against a snapshot
    // rather than zero.
    const auto frames = RendererStatistics::FrameCount;

    // With no window, DrawOnce resumes the waiting task but raises neither render event and counts
    // no frame.
    renderer.DrawOnce(0);
    EXPECT_TRUE(continued);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(RendererStatistics::FrameCount, frames);
    // The thread that ran DrawOnce is now recorded as the render thread.
    EXPECT_TRUE(renderer.RenderTask.ValidateThread());
}

TEST_F(RendererWithWindow, CreateWindowBindsTheContextAndLoadsTheEntryPoints)
{
    EXPECT_EQ(glfwGetCurrentContext(), Window->PlatformWindow().Handle());
    EXPECT_EQ(Window->BoundRenderer, &Subject);
    ASSERT_NE(Subject.GlApi, nullptr);
    EXPECT_EQ(Subject.GlContext, Window->PlatformWindow().GLContext());
    EXPECT_EQ(Subject.Window, Window);
    EXPECT_EQ(Subject.Windows, std::vector<std::shared_ptr<Core::IEngineWindow>>{Window});
    // The window source has completed, so anything waiting for the parent window can resume.
    EXPECT_TRUE(Subject.WindowSource.IsCompleted());
    GLint major = 0, minor = 0, flags = 0;
    Subject.GlApi->GetIntegerv(GL_MAJOR_VERSION, &major);
    Subject.GlApi->GetIntegerv(GL_MINOR_VERSION, &minor);
    Subject.GlApi->GetIntegerv(GL_CONTEXT_FLAGS, &flags);
    // Major and minor versions are folded into one number, so a 4.6 context gives 46.
    EXPECT_EQ(major * 10 + minor, 46);
    EXPECT_NE(flags & GL_CONTEXT_FLAG_DEBUG_BIT, 0);
    // Synchronous debug output makes GL errors report during the call that caused them.
    EXPECT_TRUE(Subject.GlApi->IsEnabled(GL_DEBUG_OUTPUT_SYNCHRONOUS));
}

TEST_F(RendererWithWindow, FrameTimeIsZeroBeforeStartThenTheTimeSinceStart)
{
    std::vector<double> seconds;
    Subject.BeforeRender.Add([&](double delta) { seconds.push_back(delta); });
    auto pass = AddProbe();
    // Before Start there is no clock, so both frames pass a delta of 0 to the events and to each
    // pass.
    Frame();
    Frame();
    EXPECT_EQ(seconds, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(pass->Seconds, seconds);

    // Start makes this renderer the current one and starts the frame clock.
    Subject.Start();
    EXPECT_EQ(Renderer::Current, &Subject);
    std::this_thread::sleep_for(20ms);
    Frame();
    ASSERT_EQ(seconds.size(), 3u);
    EXPECT_GE(seconds[2], 0.020);
    // LastFrameTime counts 100-nanosecond ticks, so dividing by 1e7 gives seconds; for the first
    // frame after Start the delta equals it exactly.
    EXPECT_EQ(Subject.LastFrameTime.count() / 1e7, seconds[2]);
    Frame();
    // Deltas are the time between frames, while LastFrameTime is measured from Start, so the two
    // deltas add up to it: for example 0.021 s plus 0.001 s gives a LastFrameTime of 0.022 s.
    EXPECT_NEAR(seconds[2] + seconds[3], Subject.LastFrameTime.count() / 1e7, 1e-9);
}

TEST_F(RendererWithWindow, ThrowingPassReleasesBothLocks)
{
    auto pass = AddProbe();
    auto second = AddProbe();
    // The exception is caught by the frame and printed with its type and message; the rest of the
    // frame is skipped, so the second pass never runs.
    pass->Work = [] { throw std::logic_error("pass broke"); };
    CaptureStdout();
    Frame();
    EXPECT_NE(GetCapturedStdout().find(" std::logic_error: pass broke\n"), std::string::npos);
    EXPECT_TRUE(second->Seconds.empty());

    // Being able to take each lock shows that the frame released both of them while unwinding from
    // the throw.
    ASSERT_TRUE(Subject.BatchLock.try_lock());
    Subject.BatchLock.unlock();
    ASSERT_TRUE(Subject.PassLock.try_lock());
    Subject.PassLock.unlock();
}

TEST_F(RendererWithWindow, HeldLockIsAFrameErrorAfter16Milliseconds)
{
    auto pass = AddProbe();
    std::thread writer;
    std::atomic<bool> locked = false, release = false;
    // The writer thread holds PassLock until release is set, standing in for a pass-list change
    // that takes too long.
    writer = std::thread(
        [&]
        {
            std::unique_lock lock(Subject.PassLock);
            locked = true;
            while (!release)
                std::this_thread::sleep_for(1ms);
        });
    // The frame must not start until the lock is really held.
    while (!locked)
        std::this_thread::sleep_for(1ms);

    CaptureStdout();
    // The frame waits on the pass lock for up to 16 milliseconds, then logs a critical
    // runtime_error carrying the renderer's id and skips its passes.
    Frame();
    const std::string output = GetCapturedStdout();
    // The writer is released only after the output is read, so the whole frame saw the lock as
    // held.
    release = true;
    writer.join();
    EXPECT_NE(
        output.find("[CRITICAL] " + Subject.Id.ToString() + " std::runtime_error: The pass lock was not"),
        std::string::npos)
        << output;
    EXPECT_TRUE(pass->Seconds.empty());
    ASSERT_TRUE(Subject.BatchLock.try_lock()) << "the batch lock was released on the way out";
    Subject.BatchLock.unlock();

    // Once the lock is free, the next frame runs the pass normally.
    Frame();
    EXPECT_EQ(pass->Seconds.size(), 1u);
}

TEST_F(RendererWithWindow, PassStatisticsCarryTheRenderersMeasuredTime)
{
    Subject.Start();
    auto pass = AddProbe();
    // The pass reports an hour, but the history keeps the time the renderer measured around the
    // pass; only the batch count is taken from the pass.
    pass->Returns = RenderPassStatistics{std::chrono::hours(1), 7};
    pass->Work = [] { std::this_thread::sleep_for(5ms); };
    Frame();

    const auto& history = RendererStatistics::PassHistory.at(pass.get());
    EXPECT_EQ(history.Count(), 1);
    EXPECT_EQ(history.Capacity(), 1000);
    EXPECT_GE(history.Newest().PassTime, 5ms);
    EXPECT_LT(history.Newest().PassTime, std::chrono::hours(1));
    EXPECT_EQ(history.Newest().BatchesDrawn, 7);
}

TEST(RendererStatistics, HistoryKeepsTheLatestThousandOfEachPass)
{
    Renderer renderer;
    ProbePass first(renderer), second(renderer);
    // The first pass gets 1005 entries and the second gets 3, so the two histories must stay
    // separate.
    for (std::int32_t frame = 1; frame <= 1005; ++frame)
    {
        RendererStatistics::PushData(first, RenderPassStatistics{Ticks(frame), frame});
        if (frame <= 3)
            RendererStatistics::PushData(second, RenderPassStatistics{Ticks(0), -frame});
    }
    const auto& history = RendererStatistics::PassHistory.at(&first);
    EXPECT_EQ(history.Count(), 1000);
    EXPECT_EQ(history.Newest().BatchesDrawn, 1005);
    // The oldest sits just after the start mark.
    EXPECT_EQ(history.At((history.Start() + 1) % history.Capacity()).BatchesDrawn, 6);
    EXPECT_EQ(RendererStatistics::PassHistory.at(&second).Newest().BatchesDrawn, -3);
}

TEST(RendererStatistics, ANewPassWhereAFreedOneLivedStartsWithoutHistory)
{
    Renderer renderer;
    std::optional<ProbePass> slot;
    slot.emplace(renderer);
    // The address is kept as the table key so the entry can be looked up after the pass is gone.
    const IRenderPass* const address = &*slot;
    for (std::int32_t frame = 1; frame <= 3; ++frame)
        RendererStatistics::PushData(*slot, RenderPassStatistics{Ticks(0), frame});
    slot.reset();
    EXPECT_FALSE(RendererStatistics::PassHistory.contains(address)) << "a destroyed pass leaves the table";

    // The optional reuses the same storage, so the new pass gets the old address; it must start
    // with one entry, not inherit the three old ones.
    slot.emplace(renderer);
    ASSERT_EQ(&*slot, address) << "the new pass must sit where the old one did";
    RendererStatistics::PushData(*slot, RenderPassStatistics{Ticks(0), 9});
    const auto& history = RendererStatistics::PassHistory.at(address);
    EXPECT_EQ(history.Count(), 1);
    EXPECT_EQ(history.Newest().BatchesDrawn, 9);
}

TEST_F(RendererWithWindow, TargetFramebufferIsBoundBeforeEveryPass)
{
    GLuint framebuffer = 0;
    Subject.GlApi->GenFramebuffers(1, &framebuffer);
    // A framebuffer bound before the frame must not leak into the passes, because the frame binds
    // its own target.
    Subject.GlApi->BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    auto first = AddProbe();
    auto second = AddProbe();
    // The first pass leaves its own target bound; the second still starts on the frame's target.
    first->Work = [&] { Subject.GlApi->BindFramebuffer(GL_FRAMEBUFFER, framebuffer); };

    Frame();
    // Each probe records the framebuffer bound when its pass starts; Frame targets 0, the default
    // framebuffer.
    EXPECT_EQ(first->Framebuffers, std::vector<GLint>{0});
    EXPECT_EQ(second->Framebuffers, std::vector<GLint>{0});

    // Given a framebuffer id, DrawOnce binds that id before each pass instead.
    Subject.DrawOnce(framebuffer);
    EXPECT_EQ(first->Framebuffers.back(), static_cast<GLint>(framebuffer));
    EXPECT_EQ(second->Framebuffers.back(), static_cast<GLint>(framebuffer));
    Subject.GlApi->DeleteFramebuffers(1, &framebuffer);
}

TEST_F(RendererWithWindow, ChangingThePassListDuringThePassLoopIsAFrameError)
{
    auto first = AddProbe();
    auto second = AddProbe();
    // Removing a pass while the pass loop runs throws a logic_error, which is logged as critical
    // and ends the frame before the second pass.
    first->Work = [&] { Subject.RemovePass(first); };
    CaptureStdout();
    Frame();
    EXPECT_NE(GetCapturedStdout().find("[CRITICAL] " + Subject.Id.ToString() + " std::logic_error: "),
              std::string::npos);
    EXPECT_TRUE(second->Seconds.empty());
}

TEST(RendererWindow, WaitParentWindowCompletesInsideCreateWindowBeforeTheBind)
{
    Renderer renderer;
    // A non-null placeholder, so a null value afterwards shows the coroutine overwrote it when it
    // resumed.
    GLFWwindow* currentAtCompletion = reinterpret_cast<GLFWwindow*>(1);
    std::shared_ptr<Core::IEngineWindow> waited;
    auto waiting = [](Renderer& renderer, GLFWwindow*& current,
                      std::shared_ptr<Core::IEngineWindow>& waited) -> Core::Async::Task<>
    {
        auto task = renderer.WaitParentWindow();
        waited = co_await std::move(task);
        // Records which context was current at the moment the wait was resumed.
        current = glfwGetCurrentContext();
    }(renderer, currentAtCompletion, waited);
    // No window exists yet, so the wait stays suspended.
    EXPECT_FALSE(waiting.IsCompleted());

    auto window = renderer.CreateWindow();
    EXPECT_TRUE(waiting.IsCompleted());
    EXPECT_EQ(waited, window);
    EXPECT_EQ(currentAtCompletion, nullptr) << "completed before the window was bound";

    // Once the window exists, a new wait is already complete and yields the same window.
    auto again = renderer.WaitParentWindow();
    ASSERT_TRUE(again.IsCompleted());
    EXPECT_EQ(Core::Async::SyncWait(std::move(again)), window);
}

TEST(RendererWindow, SecondCreateWindowFailsAfterMakingTheWindow)
{
    Renderer renderer;
    auto first = renderer.CreateWindow();
    // The second window is built and stored in Window before CreateWindow refuses it, but it is
    // never bound or added to Windows.
    EXPECT_THROW(renderer.CreateWindow(), std::logic_error);
    EXPECT_NE(renderer.Window, first);
    ASSERT_NE(renderer.Window, nullptr);
    auto* second = dynamic_cast<Core::SilkWindow*>(renderer.Window.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->BoundRenderer, nullptr);
    // The refused window gains no dispose handler from the renderer.
    EXPECT_EQ(second->CalledDispose.HandlerCount(), 1u) << "only the mouse mode's own subscription";
    EXPECT_EQ(renderer.Windows.size(), 1u);
    EXPECT_EQ(renderer.Windows[0], first);
}

// The renderer goes on drawing with its window after refusing a second one, whose construction
// left no context current.
TEST(RendererWindow, RefusedSecondWindowLeavesTheFirstWindowsContextCurrent)
{
    Renderer renderer;
    auto first = renderer.CreateWindow();
    EXPECT_THROW(renderer.CreateWindow(), std::logic_error);

    // After the refusal, the first window's context is current again.
    EXPECT_EQ(glfwGetCurrentContext(), first->PlatformWindow().Handle());
    const GladGLContext& gl = *renderer.GlApi;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // Clearing to green and reading one pixel back shows that drawing still reaches the first
    // window's default framebuffer.
    gl.ClearColor(0, 1, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    std::array<std::uint8_t, 4> pixel{};
    gl.ReadPixels(400, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel, (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
}
