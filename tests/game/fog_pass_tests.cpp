// The fog pass on a real context, over a target made as the lit pass makes its own.
#include "game/render_passes/rp_fullscreen_fog.hpp"

#include "engine/rendering/batch.hpp"
#include "engine/rendering/framebuffer.hpp"
#include "tests/rendering/gpu_fixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using Core::Rendering::BatchSet;
using Core::Rendering::Framebuffer;
using Game::Vendrask::RenderPasses::RPFullscreenFog;
using TestSupport::Rgba;

namespace
{

// Lit is an 800x600 target with an RGBA16 colour texture and a 16-bit depth texture, the input the
// fog pass reads and writes.
class FogPass : public TestSupport::GpuTest
{
  protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        Lit = std::make_shared<Framebuffer>(Subject, glm::vec2(800.0f, 600.0f));
        Lit->WithTexture(GL_RGBA, GL_RGBA16, GL_COLOR_ATTACHMENT0);
        Lit->WithTexture(GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16, GL_DEPTH_ATTACHMENT);
    }

    // White, nearest depth on the left half and nothing drawn (far) on the right.
    void PaintLitPicture()
    {
        Lit->BindDraw(Subject);
        Gl().ClearColor(1, 1, 1, 1);
        Gl().ClearDepth(0.5);
        Gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The whole target is first cleared to white at depth 0.5. The scissored clear then resets
        // only the right half's depth to 1.0 (far), leaving its colour white.
        Gl().Enable(GL_SCISSOR_TEST);
        Gl().Scissor(400, 0, 400, 600);
        Gl().ClearDepth(1.0);
        Gl().Clear(GL_DEPTH_BUFFER_BIT);
        Gl().Disable(GL_SCISSOR_TEST);
        // The state the lit pass leaves behind.
        Gl().Enable(GL_BLEND);
        Gl().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        Gl().BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    }

    std::vector<float> LitDepth()
    {
        // ReadPixels returns rows from the bottom up, 800 floats per row.
        std::vector<float> depth(800 * 600);
        Lit->BindRead(Subject);
        Gl().ReadPixels(0, 0, 800, 600, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        return depth;
    }

    GLint Integer(GLenum name)
    {
        // Starting at -1 makes a failed query visible.
        GLint value = -1;
        Gl().GetIntegerv(name, &value);
        return value;
    }

    std::shared_ptr<Framebuffer> Lit;
    BatchSet Batches{Core::Rendering::Batch::CreateFullscreenMesh()};
};

} // namespace

TEST_F(FogPass, DrawsNothingAndTouchesNoStateBeforeItsShaderHasLoaded)
{
    auto fog = std::make_unique<RPFullscreenFog>(Subject, Lit);
    EXPECT_NE(fog->DebugGroup.Id, 0u);
    EXPECT_EQ(fog->DebugGroup.Name, "Game_FullscreenFog");
    // This state is set before Draw so that the checks below can see that a pass without its
    // shader leaves it untouched.
    Gl().Disable(GL_DEPTH_TEST);
    Lit->BindDraw(Subject);

    const Core::Rendering::RenderPassStatistics statistics = fog->Draw(0.016, Batches);
    EXPECT_FALSE(fog->Configured);
    EXPECT_EQ(statistics.PassTime.count(), 0);
    EXPECT_EQ(statistics.BatchesDrawn, 0);
    EXPECT_EQ(Integer(GL_DEPTH_TEST), GL_FALSE);
    EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(Lit->Fbo));
    EXPECT_EQ(fog->FullscreenBatch->Vao, 0u) << "pushed only once the shader is there";

    // A pass that goes before its shader arrives is left alone when the shader comes.
    fog.reset();
    // Loads of the same files started later: once they are done, the pass's own load is too.
    const auto shader = ShaderFromFiles("EngineShaders/empty.vert", "Assets/Shaders/RPFullScreenFog.frag");
    // The heartbeats run the render task so the loads complete. The destroyed pass's own load
    // finishes in that time without a pass to configure.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until)
        Subject.RenderTask.Heartbeat();
    EXPECT_NE(shader, nullptr);
}

TEST_F(FogPass, FogsTheLitColourByItsDepthLeavesTheDepthAndRestoresTheDepthState)
{
    RPFullscreenFog fog(Subject, Lit);
    // The pass configures itself on render-task heartbeats once its shader has loaded.
    TestSupport::HeartbeatsUntil(
        Subject, [&] { return fog.Configured; }, "the fog pass's set-up");
    ASSERT_NE(fog.FogShader, nullptr);
    EXPECT_NE(fog.FullscreenBatch->Vao, 0u);

    PaintLitPicture();
    const std::vector<float> depthBefore = LitDepth();
    // Both are switched off first so that the checks after Draw show the pass restoring them.
    Gl().Disable(GL_DEPTH_TEST);
    Gl().DepthMask(GL_FALSE);
    Lit->BindDraw(Subject);

    const Core::Rendering::RenderPassStatistics statistics = fog.Draw(0.016, Batches);
    EXPECT_EQ(statistics.BatchesDrawn, 0) << "the renderer's batches are not the fog's";
    EXPECT_EQ(statistics.PassTime.count(), 0);
    // After drawing, the pass re-enables depth testing and depth writes and unbinds to the default
    // framebuffer 0.
    EXPECT_EQ(Integer(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(Integer(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);

    const std::vector<Rgba> colour = ReadColour(*Lit);
    // Indices are row * 800 + column. Column 100 of row 300 lies in the depth-0.5 half and column
    // 700 in the far half.
    const Rgba near = colour[300 * 800 + 100];
    const Rgba far = colour[300 * 800 + 700];
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_GE(near[channel], 245) << "close by, the picture stays";
    // Far pixels turn dark and bluish: red drops below 60 and stays below blue.
    EXPECT_LT(far[0], 60) << "far away, the haze";
    EXPECT_LT(far[0], far[2]);
    // Pixels 0 and 399 share the same depth, 0.5, in the left half, so they receive the same fog.
    EXPECT_EQ(colour[0], colour[399]) << "the same fog over the near half";
    // The pass must only read the depth, never write it.
    EXPECT_EQ(LitDepth(), depthBefore);
}
