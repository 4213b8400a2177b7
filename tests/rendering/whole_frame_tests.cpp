#include "engine/rendering/lit_pass.hpp"
#include "engine/rendering/skia_canvas.hpp"
#include "engine/rendering/skia_pass.hpp"
#include "pass_fixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using TestSupport::Box;
using TestSupport::Ground;
using TestSupport::Rgba;

namespace
{

// Shadow, lit and interface passes in one frame, as the game lists them, read back from the
// window's back buffer just before the swap.
class WholeFrame : public TestSupport::PassTest
{
  protected:
    void SetUp() override
    {
        PassTest::SetUp();
        Shadows = ConfiguredShadowPass();
        Lit = std::make_shared<Core::Rendering::LitPass>(Subject, nullptr, Shadows);
        Interface = std::make_shared<Core::Rendering::SkiaPass>(Subject, Lit->SceneFramebuffer);
        Subject.Passes = {Shadows, Lit, Interface};
        Subject.AfterRender.Add([this](double) { ReadBack(); });
        for (int frame = 0; frame < 500 && !Interface->Configured; ++frame)
        {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(Interface->Configured);
    }

    void TearDown() override
    {
        Core::Rendering::SkiaPass::SkiaDraw.Remove(drawing_);
        PassTest::TearDown();
    }

    void ReadBack()
    {
        Picture.assign(std::size_t{800} * 600 * 4, 0);
        Gl().BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        Gl().ReadBuffer(GL_BACK);
        Gl().ReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, Picture.data());
    }

    // The window pixel, counted from the bottom-left as OpenGL counts.
    Rgba WindowAt(glm::ivec2 pixel) const
    {
        const std::uint8_t* p = &Picture[(std::size_t(pixel.y) * 800 + pixel.x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    std::shared_ptr<Core::Rendering::ShadowPass> Shadows;
    std::shared_ptr<Core::Rendering::LitPass> Lit;
    std::shared_ptr<Core::Rendering::SkiaPass> Interface;
    std::vector<std::uint8_t> Picture;
    Core::EventSubscription drawing_ = 0;
};

} // namespace

TEST_F(WholeFrame, ShadowedSceneWithTheInterfaceOverItReachesTheWindow)
{
    const auto shader = LitShader();
    const auto white = Texture(1, 1, {Rgba{255, 255, 255, 255}});
    AddBatch({Ground({0, 0, -6}, 5)}, shader, white);
    AddBatch(Box({-1, -1, -4}, {1, 1, -3}), shader, white);
    const auto camera = CameraLookingDown({4, 0, 5});
    Lit->Camera = camera;
    const glm::ivec2 shaded = PixelOf(*camera, {0.5f, 0, -6}), open = PixelOf(*camera, {0.5f, 3, -6});

    // A red bar across the top tenth of the canvas; the canvas counts y from the top.
    drawing_ = Core::Rendering::SkiaPass::SkiaDraw.Add(
        [](Core::Rendering::SkiaPass& pass) { pass.Canvas->FillRect(0, 0, 800, 60, 0xFFFF0000); });
    Frame();

    // The interface, upright: red at the top of the window, none at the bottom.
    const Rgba top = WindowAt({400, 580}), bottom = WindowAt({400, 20});
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[1], 40);
    EXPECT_LT(top[2], 40);
    EXPECT_FALSE(bottom[0] > 200 && bottom[1] < 40 && bottom[2] < 40) << "the interface is upside down";

    // The lit scene shows through where the interface is transparent, with the shadow in it.
    ASSERT_LT(shaded.y, 540);
    ASSERT_LT(open.y, 540);
    const int shadedBrightness = Brightness(WindowAt(shaded)), openBrightness = Brightness(WindowAt(open));
    EXPECT_GT(openBrightness, 500) << "the lit ground reaches the window";
    EXPECT_GT(openBrightness, shadedBrightness + 250) << "the shadow reaches the window";
    EXPECT_GT(shadedBrightness, 0);
}
