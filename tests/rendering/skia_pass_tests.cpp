#include "skia_pass_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

using Core::Rendering::SkiaPass;
using SkiaPassTesting::InterfaceFrames;
using SkiaPassTesting::Rgb;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace
{
constexpr Rgb SceneBlue{0, 0, 255};
constexpr Rgb Red{255, 0, 0};
const std::string Eurofurence = "/usr/share/fonts/truetype/eurofurence/eurof55.ttf";

GLint DebugGroupDepth(const GladGLContext& gl)
{
    GLint depth = 0;
    gl.GetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &depth);
    return depth;
}

bool IsRed(const Rgb& pixel)
{
    return pixel[0] > 200 && pixel[1] < 60 && pixel[2] < 60;
}
} // namespace

TEST_F(InterfaceFrames, DrawsNothingBeforeItsSetUpEnds)
{
    // No heartbeat has run since the pass was made, so its set-up cannot have ended.
    ASSERT_FALSE(Pass->Configured);
    int raised = 0;
    OnDraw([&](SkiaPass&) { ++raised; });
    const GladGLContext& gl = *Renderer.GlApi;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.ClearColor(0, 1, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Disable(GL_DEPTH_TEST);

    const auto statistics = Pass->Draw(0.016, Renderer.Batches);
    EXPECT_EQ(statistics.PassTime, Core::Ticks{0});
    EXPECT_EQ(statistics.BatchesDrawn, 0);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(DebugGroupDepth(gl), 1);
    EXPECT_FALSE(gl.IsEnabled(GL_DEPTH_TEST)) << "the engine state is restored only after drawing";
    ReadBack();
    EXPECT_EQ(At(400, 300), (Rgb{0, 255, 0}));
}

// Its set-up ends in a heartbeat after the pass may have gone; it must then leave the pass alone
// (the sanitizers see it otherwise) while the pass that stays draws on.
TEST_F(InterfaceFrames, PassGoneBeforeItsSetUpEndsIsLeftAloneByIt)
{
    // Once the sources have been read, a new pass's set-up waits only for the next heartbeat.
    ASSERT_TRUE(WaitConfigured());
    auto gone = std::make_unique<SkiaPass>(Renderer, SceneFramebuffer);
    EXPECT_FALSE(gone->Configured);
    gone.reset();

    Frame();
    Frame();
    EXPECT_EQ(At(400, 300), SceneBlue);
}

TEST_F(InterfaceFrames, FirstDrawnFrameShowsTheSceneWithoutTheSetUpSquare)
{
    ASSERT_TRUE(WaitConfigured());
    // The frame that ended the set-up drew already; the white square the set-up drew is gone.
    EXPECT_EQ(At(10, 10), SceneBlue);
    EXPECT_EQ(At(255, 255), SceneBlue);
    EXPECT_EQ(At(400, 300), SceneBlue);

    const auto statistics = Pass->Draw(0.016, Renderer.Batches);
    EXPECT_EQ(statistics.PassTime, Core::Ticks{0});
    EXPECT_EQ(statistics.BatchesDrawn, 0);
}

TEST_F(InterfaceFrames, RedTextLandsAtItsAnchorUprightOverTheScene)
{
    ASSERT_NE(SkiaPass::LoadFont(Eurofurence, std::string("GrapeSoda")), nullptr);
    OnDraw(
        [](SkiaPass& pass)
        {
            pass.Canvas->DrawText("TARV", pass.AnchoredPoint(0.35f, 0.2f),
                                  *pass.GetOrCreateFont("GrapeSoda", 56), 0xFFFF0000);
            pass.Canvas->FillRect(600, 400, 700, 500, 0x80FFFFFF);
        });
    ASSERT_TRUE(WaitConfigured());

    const auto countRed = [this](int left, int top, int right, int bottom)
    {
        int count = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, 600); ++y)
            for (int x = std::max(left, 0); x < std::min(right, 800); ++x)
                count += IsRed(At(x, y)) ? 1 : 0;
        return count;
    };
    // The interface must survive the lit pass's state in every frame, not only the first.
    for (int frame = 1; frame <= 3; ++frame)
    {
        SCOPED_TRACE(frame);
        if (frame > 1)
            Frame();
        // The anchor is (279, 119): the text rises from that baseline and runs to the right.
        const int nearAnchor = countRed(275, 119 - 60, 279 + 300, 119 + 8);
        EXPECT_GT(nearAnchor, 200);
        EXPECT_EQ(countRed(0, 0, 800, 600), nearAnchor) << "no red anywhere else, mirrored rows included";
        EXPECT_EQ(At(400, 300), SceneBlue) << "the scene shows through the transparent interface";
        // Half-transparent white over blue: premultiplied over gives (128, 128, 255).
        const Rgb blended = At(650, 450);
        EXPECT_NEAR(blended[0], 128, 2);
        EXPECT_NEAR(blended[1], 128, 2);
        EXPECT_EQ(blended[2], 255);
    }
}

TEST_F(InterfaceFrames, ThrowingHandlerLeavesTheDebugGroupsBalancedAndTheNextFrameDraws)
{
    ASSERT_TRUE(WaitConfigured());
    bool fail = true;
    OnDrawRedSquareFailingWhile(fail);
    int after = 0;
    Renderer.AfterRender.Add([&](double) { ++after; });

    CaptureStdout();
    Frame();
    const std::string output = GetCapturedStdout();
    EXPECT_NE(output.find("[CRITICAL] " + Renderer.Id.ToString()), std::string::npos) << output;
    EXPECT_NE(output.find("handler broke"), std::string::npos) << output;
    EXPECT_EQ(after, 0) << "the frame ended before AfterRender and its swap";
    EXPECT_EQ(DebugGroupDepth(*Renderer.GlApi), 1);

    fail = false;
    Frame();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(At(50, 50), Red);
    EXPECT_EQ(At(400, 300), SceneBlue);
}
