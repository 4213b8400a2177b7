// What the buffer swaps present, read back from the X server. A window of a test running beside
// these would cover this one and spoil the read, so they run alone.
#include "renderer_fixture.hpp"

#include "engine/rendering/renderer_statistics.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using Core::Rendering::RendererStatistics;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using TestSupport::Blue;
using TestSupport::Green;
using TestSupport::Red;
using TestSupport::RendererWithWindow;
using TestSupport::Rgb;

// With no passes the frame still raises BeforeRender, then AfterRender, and swaps, so the colour
// BeforeRender cleared to is what the window shows.
TEST_F(RendererWithWindow, EmptyPassListStillRaisesBothEventsAndSwaps)
{
    std::vector<std::string> order;
    Subject.BeforeRender.Add(
        [&](double)
        {
            order.push_back("before");
            Clear(Red);
        });
    Subject.AfterRender.Add([&](double) { order.push_back("after"); });
    // FrameCount is static and shared by every renderer, so the test checks that it grew by one
    // rather than checking its value.
    const auto frames = RendererStatistics::FrameCount;

    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(RendererStatistics::FrameCount, frames + 1);
    EXPECT_EQ(Shown(), Red);
}

TEST_F(RendererWithWindow, ThrowingHandlerEndsTheFrameEarlyAndTheNextFrameRuns)
{
    auto pass = AddProbe();
    Rgb colour = Red;
    bool fail = false;
    int after = 0;
    Subject.BeforeRender.Add(
        [&](double)
        {
            Clear(colour);
            if (fail)
                throw std::runtime_error("handler broke");
        });
    Subject.AfterRender.Add([&](double) { ++after; });
    Frame();
    ASSERT_EQ(Shown(), Red);

    colour = Blue;
    fail = true;
    CaptureStdout();
    // The throw ends the frame before the passes, AfterRender and the swap, and prints exactly one
    // CRITICAL line with the renderer's id, the exception's type and its message.
    Frame();
    EXPECT_EQ(GetCapturedStdout(),
              "[CRITICAL] " + Subject.Id.ToString() + " std::runtime_error: handler broke\n");
    EXPECT_EQ(pass->Seconds.size(), 1u) << "no pass ran";
    EXPECT_EQ(after, 1) << "no AfterRender";
    // Blue was cleared but never swapped in, so the window still shows the red of the last whole
    // frame.
    EXPECT_EQ(Shown(), Red) << "no swap";

    colour = Green;
    fail = false;
    Frame();
    EXPECT_EQ(pass->Seconds.size(), 2u);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(Shown(), Green);
}

TEST_F(RendererWithWindow, DisposedWindowIsNoLongerSwapped)
{
    Rgb colour = Red;
    Subject.BeforeRender.Add([&](double) { Clear(colour); });
    Frame();
    ASSERT_EQ(Shown(), Red);

    // Dispose takes the window out of Windows, yet the renderer keeps it as Window and keeps its
    // GlApi, so the next frame still runs without a swap.
    Window->Dispose();
    EXPECT_TRUE(Subject.Windows.empty());
    EXPECT_EQ(Subject.Window, Window);
    EXPECT_NE(Subject.GlApi, nullptr);
    colour = Green;
    int after = 0;
    Subject.AfterRender.Add([&](double) { ++after; });
    Frame();
    EXPECT_EQ(after, 1) << "the frame still runs";
    EXPECT_EQ(Shown(), Red) << "but its buffers are not swapped";
}
