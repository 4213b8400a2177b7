#include "engine/rendering/shadow_pass.hpp"

#include "engine/core/matrices.hpp"
#include "engine/rendering/default_shader_stage.hpp"
#include "pass_fixture.hpp"
#include "tests/support/glm_near.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Core::Matrices::Translation;
using Core::Rendering::ShadowPass;
using TestSupport::Box;
using TestSupport::Near;

namespace
{

constexpr int MapSize = 1024;

class ShadowPassTest : public TestSupport::PassTest
{
  protected:
    std::vector<float> ReadShadowMap(const ShadowPass& pass)
    {
        std::vector<float> depths(MapSize * MapSize);
        Gl().GetTextureImage(pass.ShadowFramebuffer->DepthTexture->TextureId, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                             static_cast<GLsizei>(depths.size() * sizeof(float)), depths.data());
        return depths;
    }

    // The texel under a world point, for the light straight up at the origin: its 20 by 20 box
    // spans the whole map.
    static std::size_t TexelOf(float x, float y)
    {
        const auto column = static_cast<int>((x / 10.0f * 0.5f + 0.5f) * MapSize);
        const auto row = static_cast<int>((y / 10.0f * 0.5f + 0.5f) * MapSize);
        return static_cast<std::size_t>(row * MapSize + column);
    }

    // The depth stored for a view-space distance d in front of the light: the projection maps
    // 0.01 to 100 onto [0, 1], the default depth range then onto [0.5, 1].
    static float StoredDepth(float distance) { return 0.5f * (distance - 0.01f) / (100.0f - 0.01f) + 0.5f; }
};

} // namespace

TEST_F(ShadowPassTest, HasTheLightsOrthographicProjectionAndADepthOnlyTarget)
{
    auto pass = ConfiguredShadowPass();
    EXPECT_TRUE(Near(pass->Projection,
                     Core::Matrices::FromRows({0.1f, 0, 0, 0}, {0, 0.1f, 0, 0}, {0, 0, -0.010001f, 0},
                                              {0, 0, -0.00010001f, 1}),
                     1e-8f));
    EXPECT_EQ(pass->Light, Light);
    EXPECT_EQ(pass->DebugGroup.Name, "Shadow Pass");
    EXPECT_EQ(pass->ShadowFramebuffer->Size, glm::vec2(1024, 1024));
    EXPECT_EQ(pass->ShadowFramebuffer->ColorTexture, nullptr);
    ASSERT_NE(pass->ShadowFramebuffer->DepthTexture, nullptr);
    GLint width = 0;
    Gl().GetTextureLevelParameteriv(pass->ShadowFramebuffer->DepthTexture->TextureId, 0, GL_TEXTURE_WIDTH,
                                    &width);
    EXPECT_EQ(width, MapSize);
    // Fragment stage first, as the set-up appends them.
    ASSERT_EQ(pass->Shader->Stages.size(), 2u);
    const auto* first =
        dynamic_cast<const Core::Rendering::DefaultShaderStage*>(pass->Shader->Stages[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Type, GL_FRAGMENT_SHADER);
    EXPECT_NE(pass->Shader->ProgramFor(Subject), nullptr);
}

TEST_F(ShadowPassTest, MakesNoOpenGlCallUntilItsShaderHasLinked)
{
    AddBatch(Box({-1, -1, -4}, {1, 1, -3}));
    auto pass = std::make_shared<ShadowPass>(Subject, Light);
    Gl().Disable(GL_CULL_FACE);
    Gl().Disable(GL_DEPTH_TEST);

    EXPECT_EQ(pass->Draw(0.0, Subject.Batches).BatchesDrawn, 0);
    EXPECT_EQ(Integer(GL_CULL_FACE), GL_FALSE);
    EXPECT_EQ(Integer(GL_DEPTH_TEST), GL_FALSE);
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);

    FinishSetUp(*pass);
    EXPECT_EQ(pass->Draw(0.0, Subject.Batches).BatchesDrawn, 1);
    // What it leaves behind.
    EXPECT_EQ(Integer(GL_CULL_FACE), GL_TRUE);
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_EQ(Integer(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
}

TEST_F(ShadowPassTest, StoresTheDepthOfFacesTurnedAwayFromTheLight)
{
    const auto box = Box({-1, -1, -4}, {1, 1, -3});
    AddBatch(box);
    // The same solid placed elsewhere by its model matrix only.
    AddBatch(box)->Transform().Matrix = Translation({5, 5, 0});
    // Beyond the far plane, and beside the light's 20 by 20 box: neither leaves a trace.
    AddBatch(box)->Transform().Matrix = Translation({-5, -5, -150});
    AddBatch(box)->Transform().Matrix = Translation({12, 0, 0});
    auto pass = ConfiguredShadowPass();

    EXPECT_EQ(pass->Draw(0.0, Subject.Batches).BatchesDrawn, 4);
    const std::vector<float> depths = ReadShadowMap(*pass);
    // The box's underside, 4 below the light: its top, turned to the light, is culled.
    EXPECT_NEAR(depths[TexelOf(0, 0)], StoredDepth(4), 1e-4f);
    EXPECT_NEAR(depths[TexelOf(0.9f, -0.9f)], StoredDepth(4), 1e-4f);
    EXPECT_NEAR(depths[TexelOf(5, 5)], StoredDepth(4), 1e-4f);

    int written = 0, strays = 0;
    for (int row = 0; row < MapSize; ++row)
    {
        for (int column = 0; column < MapSize; ++column)
        {
            const float x = ((column + 0.5f) / MapSize * 2 - 1) * 10,
                        y = ((row + 0.5f) / MapSize * 2 - 1) * 10;
            const bool underABox = (std::abs(x) < 1.02f && std::abs(y) < 1.02f) ||
                                   (std::abs(x - 5) < 1.02f && std::abs(y - 5) < 1.02f);
            const float depth = depths[static_cast<std::size_t>(row * MapSize + column)];
            if (depth < 1.0f)
                ++written;
            if (depth < 1.0f && !underABox)
                ++strays;
        }
    }
    EXPECT_EQ(strays, 0);
    // Two footprints of 2 by 2 units, 51.2 texels to the unit.
    EXPECT_NEAR(written, 2 * 102.4 * 102.4, 2 * 4 * 104);

    // An empty batch set still clears the map.
    Subject.Batches.clear();
    EXPECT_EQ(pass->Draw(0.0, Subject.Batches).BatchesDrawn, 0);
    for (const float depth : ReadShadowMap(*pass))
        ASSERT_EQ(depth, 1.0f);
}

TEST_F(ShadowPassTest, SeesFromWhereverTheLightIsTurned)
{
    AddBatch(Box({-8, -1, -1}, {-6, 1, 1}));
    auto pass = ConfiguredShadowPass();
    // Turned toward +X, the light looks along -X: the map's axes are the world's Y and Z, and the
    // face 8 away is the one turned from it.
    Core::SharedTransform::Place(Light->Transform(), {0, 0, 0}, {1, 0, 0});
    pass->Draw(0.0, Subject.Batches);
    EXPECT_NEAR(ReadShadowMap(*pass)[TexelOf(0, 0)], StoredDepth(8), 1e-4f);
}
