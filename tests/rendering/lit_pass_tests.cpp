/*
 * Tests a lit pass that draws batches into its own 800 by 600 scene framebuffer, with the pass
 * fixture's renderer, window, light and batch builders. Set-up makes a shadow pass whose shader is
 * ready and a lit pass bound to it. Each test then adds batches, may set a camera, lists passes on
 * the renderer and draws, either through the pass directly or through a whole frame. Results are
 * read back from the GPU: uniforms of each shader's program, texture formats and sizes, GL state
 * after a draw, and pixels of the scene target.
 */
#include "engine/rendering/lit_pass.hpp"

#include "engine/core/math_ex.hpp"
#include "engine/core/matrices.hpp"
#include "pass_fixture.hpp"
#include "tests/support/glm_near.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using Core::MathEx::OrientationOutEngine;
using Core::Rendering::IShader;
using Core::Rendering::LitPass;
using Core::Rendering::ShadowPass;
using TestSupport::Box;
using TestSupport::Ground;
using TestSupport::Near;
using TestSupport::Rgba;

namespace
{

// Full-intensity 8-bit colours, used both as texels and as expected pixels.
const Rgba Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255}, White{255, 255, 255, 255};

class LitPassTest : public TestSupport::PassTest
{
  protected:
    void SetUp() override
    {
        PassTest::SetUp();
        // Made first: the lit pass constructor throws on a null shadow pass, and its debug group
        // id must follow this one.
        Shadows = ConfiguredShadowPass();
        Lit = std::make_shared<LitPass>(Subject, nullptr, Shadows);
    }

    // The program the shader links for this renderer; uniforms live per program, so two shaders
    // show separate values.
    GLuint ProgramOf(const std::shared_ptr<IShader>& shader) { return shader->ProgramFor(Subject)->Id; }

    GLint IntegerUniform(const std::shared_ptr<IShader>& shader, const char* name)
    {
        // Starts at -1 so a read that fails cannot pass for the 0 or 1 the tests expect.
        GLint value = -1;
        const GLuint program = ProgramOf(shader);
        Gl().GetUniformiv(program, Gl().GetUniformLocation(program, name), &value);
        return value;
    }

    glm::mat4 MatrixUniform(const std::shared_ptr<IShader>& shader, const char* name)
    {
        // GLM stores columns contiguously, as GL returns them, so the first element's address
        // takes all sixteen floats.
        glm::mat4 value(0.0f);
        const GLuint program = ProgramOf(shader);
        Gl().GetUniformfv(program, Gl().GetUniformLocation(program, name), &value[0][0]);
        return value;
    }

    GLint InternalFormat(const Core::Rendering::OpenGlTexture& texture)
    {
        GLint format = 0;
        // Level 0 is the only level the checks read; the format is what GL actually allocated.
        Gl().GetTextureLevelParameteriv(texture.TextureId, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        return format;
    }

    glm::ivec2 LevelSize(const Core::Rendering::OpenGlTexture& texture)
    {
        glm::ivec2 size;
        Gl().GetTextureLevelParameteriv(texture.TextureId, 0, GL_TEXTURE_WIDTH, &size.x);
        Gl().GetTextureLevelParameteriv(texture.TextureId, 0, GL_TEXTURE_HEIGHT, &size.y);
        return size;
    }

    // Reads the pass's own target rather than the window, so coordinates stay in the 800 by 600
    // picture whatever the window size.
    Rgba SceneAt(glm::ivec2 pixel) { return PixelAt(*Lit->SceneFramebuffer, pixel.x, pixel.y); }

    std::shared_ptr<ShadowPass> Shadows;
    std::shared_ptr<LitPass> Lit;
};

// Within a few steps of the colour, as lighting scales it a little.
testing::AssertionResult Shows(const Rgba& pixel, const Rgba& colour)
{
    for (int channel = 0; channel < 3; ++channel)
    {
        // Alpha is ignored, and each colour channel may be off by 20. For example, lit white at
        // (240, 240, 240) shows White, while a red pixel fails Green by 255 on channel 0.
        if (std::abs(pixel[channel] - colour[channel]) > 20)
            return testing::AssertionFailure()
                   << "(" << int(pixel[0]) << ", " << int(pixel[1]) << ", " << int(pixel[2]) << ") is not ("
                   << int(colour[0]) << ", " << int(colour[1]) << ", " << int(colour[2]) << ")";
    }
    return testing::AssertionSuccess();
}

} // namespace

TEST_F(LitPassTest, MakesAnEightHundredBySixHundredSceneTargetAndNeedsAShadowPass)
{
    EXPECT_EQ(Lit->Camera, nullptr);
    EXPECT_EQ(Lit->Shadows, Shadows);
    EXPECT_EQ(Lit->DebugGroup.Name, "Lit Pass");
    // Debug group ids count up in construction order, and SetUp builds the shadow pass first.
    EXPECT_EQ(Lit->DebugGroup.Id, Shadows->DebugGroup.Id + 1) << "registered after the shadow pass";
    const auto& target = *Lit->SceneFramebuffer;
    EXPECT_EQ(target.Size, glm::vec2(800, 600));
    ASSERT_NE(target.ColorTexture, nullptr);
    ASSERT_NE(target.DepthTexture, nullptr);
    EXPECT_EQ(InternalFormat(*target.ColorTexture), GL_RGBA16);
    EXPECT_EQ(InternalFormat(*target.DepthTexture), GL_DEPTH_COMPONENT16);
    EXPECT_EQ(LevelSize(*target.ColorTexture), glm::ivec2(800, 600));

    EXPECT_THROW(LitPass(Subject, nullptr, nullptr), std::invalid_argument);
}

TEST_F(LitPassTest, EveryBatchGetsShadowsEnabledOnlyWhileAShadowPassIsListedAndTheSameLight)
{
    // Aimed as the game aims it, so that the light matrix is no plain one.
    Core::SharedTransform::Place(Light->Transform(), {0, 0, 0}, {-0.4f, -0.1f, 1.0f});
    // Two shader objects with different programs show that the pass sets uniforms on every batch's
    // program, not on one shared one.
    const std::vector<std::shared_ptr<IShader>> shaders{LitShader(), LitShader()};
    ASSERT_NE(ProgramOf(shaders[0]), ProgramOf(shaders[1]));
    const auto white = Texture(1, 1, {White});
    for (const auto& shader : shaders)
        AddBatch({Ground({0, 0, 0}, 1)}, shader, white);
    // The expected light matrix: the shadow pass's light view followed by its projection.
    const glm::mat4 light = Core::Matrices::Chain(Shadows->LightView(), Shadows->Projection);

    // The second false round shows that shadowsEnabled is set back to 0, not left at 1 from the
    // listed round.
    for (const bool listed : {false, true, false})
    {
        SCOPED_TRACE(listed ? "shadow pass listed" : "no shadow pass");
        Subject.Passes.clear();
        if (listed)
            Subject.Passes.push_back(Shadows);
        Subject.Passes.push_back(Lit);

        // As a frame would: the shadow map first.
        if (listed)
            Shadows->Draw(0.0, Subject.Batches);
        EXPECT_EQ(Lit->Draw(0.0, Subject.Batches).BatchesDrawn, 2);
        for (const auto& shader : shaders)
        {
            EXPECT_EQ(IntegerUniform(shader, "shadowsEnabled"), listed ? 1 : 0);
            EXPECT_EQ(MatrixUniform(shader, "light"), light);
            // No camera yet: both are the axis swap.
            EXPECT_EQ(MatrixUniform(shader, "u_view"), OrientationOutEngine());
            EXPECT_EQ(MatrixUniform(shader, "projection"), OrientationOutEngine());
        }
    }
}

TEST_F(LitPassTest, DrawsThroughTheCameraTheGameChose)
{
    const auto shader = LitShader();
    AddBatch({Ground({0, 0, 0}, 1)}, shader, Texture(1, 1, {White}));
    const auto camera = CameraLookingDown({1, 2, 5});
    Lit->Camera = camera;
    Lit->Draw(0.0, Subject.Batches);
    // With a camera, the view is the camera's matrix followed by the axis swap, and the projection
    // is the camera's own.
    EXPECT_EQ(MatrixUniform(shader, "u_view"),
              Core::Matrices::Chain(camera->Transform().Matrix, OrientationOutEngine()));
    EXPECT_EQ(MatrixUniform(shader, "projection"), camera->Projection());
}

TEST_F(LitPassTest, AnEmptyBatchSetClearsTheTargetWithTheContextsColourAndLeavesItsState)
{
    // The target is filled with red first, so a blue result afterwards proves that the pass
    // cleared it.
    Lit->SceneFramebuffer->BindDraw(Subject);
    Gl().ClearColor(1, 0, 0, 1);
    Gl().Clear(GL_COLOR_BUFFER_BIT);
    // The pass sets no clear colour of its own.
    Gl().ClearColor(0, 0, 1, 1);
    // Something on unit 0, and the scissor test (over everything), that the pass must not leave
    // behind.
    Gl().ActiveTexture(GL_TEXTURE0);
    // A leftover binding on unit 0; the pass must leave unit 0 active with nothing bound.
    Gl().BindTexture(GL_TEXTURE_2D, Shadows->ShadowFramebuffer->DepthTexture->TextureId);
    Gl().Enable(GL_SCISSOR_TEST);
    Gl().Scissor(0, 0, 800, 600);
    // Unbound, so the pass has to bind its scene target itself.
    Gl().BindFramebuffer(GL_FRAMEBUFFER, 0);

    EXPECT_EQ(Lit->Draw(0.0, Subject.Batches).BatchesDrawn, 0);

    // After the draw the scissor test is off, no program or framebuffer is bound, and culling,
    // blending and depth testing are in their listed modes.
    EXPECT_EQ(Integer(GL_SCISSOR_TEST), GL_FALSE);
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(Integer(GL_CULL_FACE), GL_TRUE);
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(Integer(GL_BLEND), GL_TRUE);
    EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(Integer(GL_DEPTH_WRITEMASK), GL_TRUE);
    // Both the centre and the far corner are blue, so the whole target took the context's clear
    // colour.
    EXPECT_EQ(PixelAt(*Lit->SceneFramebuffer, 400, 300), Blue);
    EXPECT_EQ(PixelAt(*Lit->SceneFramebuffer, 799, 599), Blue);
}

TEST_F(LitPassTest, ALitTexturedQuadShowsItsTexture)
{
    // Bottom row first: red, green; then blue, white.
    const auto texture = Texture(2, 2, {Red, Green, Blue, White});
    // A half-size of 2 spans -2 to 2, so each texel of the 2 by 2 texture covers one quadrant. The
    // points at (±1, ±1) are the quadrant centres.
    AddBatch({Ground({0, 0, 0}, 2)}, LitShader(), texture);
    const auto camera = CameraLookingDown({0, 0, 5});
    Lit->Camera = camera;
    Subject.Passes.push_back(Lit);
    Frame();

    EXPECT_TRUE(Shows(SceneAt(PixelOf(*camera, {-1, -1, 0})), Red));
    EXPECT_TRUE(Shows(SceneAt(PixelOf(*camera, {1, -1, 0})), Green));
    EXPECT_TRUE(Shows(SceneAt(PixelOf(*camera, {-1, 1, 0})), Blue));
    EXPECT_TRUE(Shows(SceneAt(PixelOf(*camera, {1, 1, 0})), White));
    // x = 3 lies past the quad's edge at 2, so that pixel holds only the all-zero clear.
    EXPECT_EQ(SceneAt(PixelOf(*camera, {3, 0, 0})), (Rgba{0, 0, 0, 0}))
        << "beside the quad: the clear colour";
}

TEST_F(LitPassTest, GroundUnderAnOccluderIsDarkerWhereTheShadowFalls)
{
    const auto shader = LitShader();
    const auto white = Texture(1, 1, {White});
    // The ground lies at z = -6 with half-size 5, and the box spans z from -4 to -3, leaving a gap
    // of 2 below it.
    AddBatch({Ground({0, 0, -6}, 5)}, shader, white);
    // A closed box 2 above the ground, lit straight from above; the camera looks down beside it.
    AddBatch(Box({-1, -1, -4}, {1, 1, -3}), shader, white);
    const auto camera = CameraLookingDown({4, 0, 5});
    Lit->Camera = camera;
    // (0.5, 0) lies inside the box's footprint of -1 to 1 on x and y. (0.5, 3) lies outside it,
    // since 3 > 1.
    const glm::ivec2 underTheBox = PixelOf(*camera, {0.5f, 0, -6}), open = PixelOf(*camera, {0.5f, 3, -6});

    Subject.Passes = {Shadows, Lit};
    Frame();
    const int shaded = Brightness(SceneAt(underTheBox)), lit = Brightness(SceneAt(open));
    // Brightness is the sum of three channels, at most 765, so the shadow must take away more than
    // 300 of it.
    EXPECT_GT(lit, shaded + 300);
    EXPECT_GT(shaded, 0) << "shade keeps the ambient light";

    // Without the shadow pass in the list the same ground is lit like the rest.
    Subject.RemovePass(Shadows);
    Frame();
    // Without the shadow pass, the ground under the box comes within 6 of the open ground's
    // brightness.
    EXPECT_NEAR(Brightness(SceneAt(underTheBox)), lit, 6);
}

TEST_F(LitPassTest, AWindowOfAnotherSizeChangesOnlyTheViewport)
{
    glfwSetWindowSize(Window->PlatformWindow().Handle(), 400, 300);
    // The resize arrives through window events, so the test polls until the window reports the new
    // size.
    ASSERT_TRUE(TestSupport::PollUntil([&] { return Window->Size() == glm::vec2(400, 300); }));
    // Seen from close above, the ground fills the view.
    AddBatch({Ground({0, 0, 0}, 5)}, LitShader(), Texture(1, 1, {White}));
    // One unit above ground with a half-size of 5, the view sees only ground.
    Lit->Camera = CameraLookingDown({0, 0, 1});
    Subject.Passes.push_back(Lit);
    Frame();

    // A 400 by 300 viewport covers the target's lower-left quarter. (10, 10) and (390, 290) lie
    // inside it, while (410, 150) and (200, 310) lie just outside and keep the zero clear.
    EXPECT_TRUE(Shows(SceneAt({10, 10}), White));
    EXPECT_TRUE(Shows(SceneAt({390, 290}), White));
    EXPECT_EQ(SceneAt({410, 150}), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(SceneAt({200, 310}), (Rgba{0, 0, 0, 0}));
    // The target itself keeps its 800 by 600 size.
    EXPECT_EQ(Lit->SceneFramebuffer->Size, glm::vec2(800, 600));
    EXPECT_EQ(LevelSize(*Lit->SceneFramebuffer->ColorTexture), glm::ivec2(800, 600));
}
