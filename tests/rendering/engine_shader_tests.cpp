#include "engine/core/math_ex.hpp"
#include "engine/core/matrices.hpp"
#include "engine/core/transform.hpp"
#include "engine/rendering/batch.hpp"
#include "engine/rendering/opengl_texture.hpp"
#include "engine/rendering/shader_uniform_provider.hpp"
#include "gpu_fixture.hpp"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

using Core::Rendering::Batch;
using Core::Rendering::Framebuffer;
using Core::Rendering::IShader;
using Core::Rendering::Mesh;
using Core::Rendering::OpenGlTexture;
using Core::Rendering::ShaderUniformProvider;
using Core::Rendering::Vertex;
using TestSupport::Rgba;

namespace
{

struct Pairing
{
    const char* Vertex;
    const char* Fragment;
    std::set<std::string> Uniforms;
};

const Pairing Pairings[] = {
    {"EngineShaders/default.vert",
     "EngineShaders/default.frag",
     {"model", "u_view", "projection", "light", "shadowsEnabled", "shadowMap", "uv1"}},
    {"EngineShaders/default.vert", "EngineShaders/shadow_only_depth.frag", {"model", "u_view", "projection"}},
    {"EngineShaders/default.vert",
     "EngineShaders/skia_fast_blend.frag",
     {"model", "u_view", "projection", "fbo"}},
    {"EngineShaders/empty.vert",
     "Assets/Shaders/RPFullScreenFog.frag",
     {"model", "u_view", "projection", "sceneTex", "depthTex"}},
};

std::set<std::string> ActiveUniforms(const GladGLContext& gl, GLuint program)
{
    GLint count = 0;
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    std::set<std::string> names;
    for (GLint i = 0; i < count; ++i)
    {
        char name[64];
        GLint size = 0;
        GLenum type = 0;
        gl.GetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        names.insert(name);
    }
    return names;
}

int Brightness(const Rgba& pixel)
{
    return pixel[0] + pixel[1] + pixel[2];
}

// Meshes whose storage lives as long as the geometry.
struct Scene
{
    std::vector<std::vector<Vertex>> Vertices;
    std::vector<std::vector<std::uint32_t>> Indices;
    std::vector<std::shared_ptr<Mesh>> Meshes;

    // A square of side 2 × half centred on `centre`, facing `normal`, counter-clockwise seen from
    // there. Its vertices are stored as they are before `placement` (a mesh's placement and the
    // model matrix together) moves them, with the normal a loader would give them there.
    void AddSquare(glm::vec3 centre, glm::vec3 normal, float half,
                   const glm::mat4& placement = glm::mat4(1.0f))
    {
        normal = glm::normalize(normal);
        const glm::vec3 across = std::abs(normal.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        const glm::vec3 u = glm::normalize(glm::cross(across, normal));
        const glm::vec3 v = glm::cross(normal, u);
        const glm::mat4 undo = glm::inverse(placement);
        const glm::vec3 storedNormal = glm::normalize(glm::mat3(glm::transpose(placement)) * normal);
        std::vector<Vertex> vertices;
        for (const glm::vec2 corner :
             {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
        {
            const glm::vec3 world = centre + half * (corner.x * u + corner.y * v);
            vertices.push_back(
                {glm::vec3(undo * glm::vec4(world, 1.0f)), storedNormal, (corner + 1.0f) * 0.5f});
        }
        Vertices.push_back(std::move(vertices));
        Indices.push_back({0, 1, 2, 0, 2, 3});
        Meshes.push_back(std::make_shared<Mesh>(Vertices.back(), Indices.back()));
    }

    // A square as above that shows one texel of the texture, at `texCoord`. A backdrop carries no
    // normal, as a painted sky the light does not reach.
    void AddPainted(glm::vec3 centre, glm::vec3 normal, float half, glm::vec2 texCoord, bool backdrop)
    {
        AddSquare(centre, normal, half);
        for (Vertex& vertex : Vertices.back())
        {
            vertex.TexCoord = texCoord;
            if (backdrop)
                vertex.Normal = glm::vec3(0.0f);
        }
    }

    std::shared_ptr<Batch> Batched(Core::Rendering::Renderer& renderer, const glm::mat4& meshPlacement)
    {
        auto batch = std::make_shared<Batch>();
        for (const auto& mesh : Meshes)
        {
            mesh->Transform().Matrix = meshPlacement;
            batch->WithMesh(mesh);
        }
        batch->PushToRenderer(renderer);
        return batch;
    }
};

// The light's view-projection as the lit pass builds it: its transform, the axis swap and an
// orthographic projection of 20 by 20 from 0.01 to 100.
glm::mat4 LightMatrix(glm::vec3 towardLight)
{
    Core::Transform light;
    light.Direction = glm::normalize(towardLight);
    light.RecaulculateTransform();
    return Core::Matrices::Chain(light.Matrix, Core::MathEx::OrientationOutEngine(),
                                 glm::orthoRH_ZO(-10.0f, 10.0f, -10.0f, 10.0f, 0.01f, 100.0f));
}

glm::mat4 LightView(glm::vec3 towardLight)
{
    Core::Transform light;
    light.Direction = glm::normalize(towardLight);
    light.RecaulculateTransform();
    return Core::Matrices::Chain(light.Matrix, Core::MathEx::OrientationOutEngine());
}

// The share of sunlight that the lit shader's filter gives a point at `uv` of a square shadow map
// holding depth 0 (an occluder) or 1 (open sky), computed as the sixteen single fetches its four
// gathers stand for: nine bilinear taps one texel apart weigh the 4 x 4 block around the point by
// (1 - f, 1, 1, f) along each axis. The block must lie inside the map.
float FilteredSunlight(const std::vector<std::uint8_t>& depths, int mapSize, glm::vec2 uv)
{
    const glm::vec2 texel = uv * static_cast<float>(mapSize) - 0.5f;
    const glm::vec2 cell = glm::floor(texel), f = texel - cell;
    const float across[] = {1.0f - f.x, 1.0f, 1.0f, f.x}, up[] = {1.0f - f.y, 1.0f, 1.0f, f.y};
    float lit = 0.0f;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const int x = static_cast<int>(cell.x) + column - 1, y = static_cast<int>(cell.y) + row - 1;
            if (depths[static_cast<std::size_t>(y * mapSize + x)] != 0)
                lit += across[column] * up[row];
        }
    return lit / 9.0f;
}

class EngineShaderTest : public TestSupport::GpuTest
{
  protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        const std::array<std::uint8_t, 4> white{255, 255, 255, 255};
        WhiteTexture = std::make_shared<OpenGlTexture>(Subject, glm::vec2(1, 1),
                                                       std::as_bytes(std::span(white)), GL_RGBA, GL_RGBA8);
    }

    // Draws the batch lit, as the lit pass does, into a fresh 64 × 64 target seen from `eye`
    // looking at the origin.
    std::shared_ptr<Framebuffer> DrawLit(const std::shared_ptr<IShader>& shader, Batch& batch,
                                         const glm::mat4& model, glm::vec3 eye, const glm::mat4* light,
                                         bool shadows, OpenGlTexture* shadowMap = nullptr)
    {
        const glm::mat4 view = glm::lookAtRH(eye, glm::vec3(0.0f), glm::vec3(0, 1, 0));
        const glm::mat4 projection = glm::perspectiveRH_ZO(glm::radians(60.0f), 1.0f, 0.1f, 100.0f);
        return DrawLitThrough(shader, batch, model, view, projection, {64, 64}, light, shadows, shadowMap);
    }

    // Draws the batch lit, as the lit pass does, into a fresh target of the size through the view
    // and projection (GLM matrices, as the shaders receive them).
    std::shared_ptr<Framebuffer> DrawLitThrough(const std::shared_ptr<IShader>& shader, Batch& batch,
                                                const glm::mat4& model, const glm::mat4& view,
                                                const glm::mat4& projection, glm::ivec2 size,
                                                const glm::mat4* light, bool shadows,
                                                OpenGlTexture* shadowMap = nullptr,
                                                OpenGlTexture* texture = nullptr)
    {
        auto target = ColourTarget(size.x, size.y, true);
        Clear(*target);
        Gl().Enable(GL_DEPTH_TEST);
        Gl().DepthFunc(GL_LESS);
        if (shadowMap != nullptr)
        {
            Gl().ActiveTexture(GL_TEXTURE0);
            Gl().BindTexture(GL_TEXTURE_2D, shadowMap->TextureId);
        }
        Gl().BindVertexArray(batch.Vao);
        Subject.Shader(shader);
        (texture != nullptr ? *texture : *WhiteTexture).Bind(Subject, GL_TEXTURE1, "uv1");
        ShaderUniformProvider::TryPass(shadows, "shadowsEnabled");
        if (light != nullptr)
            ShaderUniformProvider::TryPass(*light, "light");
        batch.Draw(Subject, model, view, projection);
        Gl().Disable(GL_DEPTH_TEST);
        return target;
    }

    std::shared_ptr<OpenGlTexture> WhiteTexture;
};

} // namespace

TEST_F(EngineShaderTest, EveryShaderFileBuildsWithTheUniformsThePassesSet)
{
    for (const Pairing& pairing : Pairings)
    {
        auto shader = ShaderFromFiles(pairing.Vertex, pairing.Fragment);
        const auto* program = shader->ProgramFor(Subject);
        ASSERT_NE(program, nullptr) << pairing.Fragment;
        // Only the lit shader may declare the shadow map: the lit pass sets it through whichever
        // shader was recorded last, while program 0 is bound.
        EXPECT_EQ(ActiveUniforms(Gl(), program->Id), pairing.Uniforms) << pairing.Fragment;
    }
}

TEST_F(EngineShaderTest, FaceTurnedToTheLightIsBrighterWhateverMirrorsPlacedIt)
{
    auto shader = ShaderFromFiles("EngineShaders/default.vert", "EngineShaders/default.frag");
    // Direction-built placements are mirror images.
    const glm::mat4 mirror = Core::Transform().Matrix;
    ASSERT_LT(glm::determinant(mirror), 0.0f);
    const glm::mat4 identity(1.0f);
    const glm::mat4 fromRight = LightMatrix({1.0f, 0.0f, 1.0f});
    const struct
    {
        const char* Name;
        glm::mat4 MeshPlacement;
        glm::mat4 Model;
    } placements[] = {{"none", identity, identity},
                      {"mesh mirrored", mirror, identity},
                      {"model mirrored", identity, mirror},
                      {"both mirrored", mirror, mirror}};

    for (const auto& p : placements)
    {
        SCOPED_TRACE(p.Name);
        Scene scene;
        const glm::mat4 placement = p.Model * p.MeshPlacement;
        scene.AddSquare({0, -1.5f, 0}, {0, 0, 1}, 0.5f, placement);         // up
        scene.AddSquare({0, 0, 0}, {0.87f, 0, 0.48f}, 0.5f, placement);     // tilted to +x
        scene.AddSquare({0, 1.5f, 0}, {-0.87f, 0, 0.48f}, 0.5f, placement); // tilted to -x
        auto batch = scene.Batched(Subject, p.MeshPlacement);
        const glm::vec3 eye(0, 0, 8);

        // Light toward +x and up: the face tilted to +x is lit best, the one tilted away not at all.
        auto target = DrawLit(shader, *batch, p.Model, eye, &fromRight, false);
        const Rgba up = PixelAt(*target, 32, 21), toward = PixelAt(*target, 32, 32),
                   away = PixelAt(*target, 32, 43);
        EXPECT_GT(Brightness(toward), Brightness(up) + 30);
        EXPECT_GT(Brightness(up), Brightness(away) + 100);
        EXPECT_GT(Brightness(away), 0) << "faces in shade keep some ambient light";

        // Without a light matrix the game's light, (-0.4, -0.1, 1), is assumed: mostly overhead.
        const glm::mat4 none(0.0f);
        target = DrawLit(shader, *batch, p.Model, eye, &none, false);
        EXPECT_GT(Brightness(PixelAt(*target, 32, 21)), Brightness(PixelAt(*target, 32, 32)) + 100);
    }
}

// Each face of a gently uneven ground seen at a slant has its normal near the view plane, so a
// rule that looks only at the view axis turns some faces away from the light. Lit from straight
// above, every face must show almost the same brightness, whatever the view, the projection or a
// mirror in the placement; an orthographic view whose origin lies far below the ground tells the
// eye's side from the view axis, not from the view origin.
TEST_F(EngineShaderTest, UnevenGroundSeenAtASlantIsLitEvenlyFromAbove)
{
    auto shader = ShaderFromFiles("EngineShaders/default.vert", "EngineShaders/default.frag");
    const glm::mat4 mirror = Core::Transform().Matrix;
    ASSERT_LT(glm::determinant(mirror), 0.0f);
    const glm::mat4 identity(1.0f);
    const glm::vec3 up(0, 0, 1);

    // A level view axis 1.2 above the ground: the ground fills the lower half of the picture, and
    // even its far edge is seen from 5 degrees above, more than any face is tilted.
    const glm::mat4 lowView = glm::lookAtRH(glm::vec3(0, -7, 1.2f), glm::vec3(0, 3, 1.2f), up);
    const glm::mat4 perspective = glm::perspectiveRH_ZO(glm::radians(60.0f), 4.0f / 3.0f, 0.1f, 100.0f);
    // 15 degrees down, the visible box 30 above the view's origin along its up axis.
    const glm::vec3 axis(0, std::cos(glm::radians(15.0f)), -std::sin(glm::radians(15.0f)));
    const glm::vec3 viewUp = glm::cross(glm::cross(axis, up), axis);
    const glm::vec3 orthoEye = -20.0f * axis - 30.0f * glm::normalize(viewUp);
    const glm::mat4 orthoView = glm::lookAtRH(orthoEye, orthoEye + axis, up);
    const glm::mat4 offsetOrtho = glm::orthoRH_ZO(-7.0f, 7.0f, 27.0f, 33.0f, 0.1f, 100.0f);
    const glm::mat4 flipX = glm::scale(identity, glm::vec3(-1, 1, 1));

    const struct
    {
        const char* Name;
        glm::mat4 MeshPlacement;
        glm::mat4 Model;
        glm::mat4 View;
        glm::mat4 Projection;
    } cases[] = {
        {"perspective", identity, identity, lowView, perspective},
        {"perspective, model mirrored", identity, mirror, lowView, perspective},
        {"perspective, mesh mirrored", mirror, identity, lowView, perspective},
        {"perspective, mirrored view", identity, identity, flipX * lowView, perspective},
        {"orthographic, origin far below", identity, identity, orthoView, offsetOrtho},
        {"orthographic, model mirrored", identity, mirror, orthoView, offsetOrtho},
    };
    const glm::mat4 fromAbove = LightMatrix(up);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // 24 × 24 squares, each tilted by up to 4 degrees in its own direction.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> tilt(0.0f, glm::radians(4.0f));
        std::uniform_real_distribution<float> turn(0.0f, glm::two_pi<float>());
        Scene scene;
        for (int row = 0; row < 24; ++row)
            for (int column = 0; column < 24; ++column)
            {
                const float angle = tilt(random), heading = turn(random);
                const glm::vec3 normal(std::sin(angle) * std::cos(heading),
                                       std::sin(angle) * std::sin(heading), std::cos(angle));
                scene.AddSquare({-5.75f + 0.5f * column, -5.75f + 0.5f * row, 0}, normal, 0.25f,
                                c.Model * c.MeshPlacement);
            }
        auto batch = scene.Batched(Subject, c.MeshPlacement);
        auto target =
            DrawLitThrough(shader, *batch, c.Model, c.View, c.Projection, {160, 120}, &fromAbove, false);

        std::vector<int> ground;
        for (const Rgba& pixel : ReadColour(*target))
            if (pixel[3] != 0)
                ground.push_back(Brightness(pixel));
        ASSERT_GT(ground.size(), 160u * 120u / 5) << "the ground fills a good part of the picture";
        std::vector<int> sorted = ground;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const int median = sorted[sorted.size() / 2];
        EXPECT_GT(median, 600) << "white ground in full light from above";
        const auto darkest = std::min_element(ground.begin(), ground.end());
        const auto brightest = std::max_element(ground.begin(), ground.end());
        EXPECT_GE(*darkest, median - 20) << "pixel " << darkest - ground.begin();
        EXPECT_LE(*brightest, median + 20) << "pixel " << brightest - ground.begin();
    }
}

// The title's sky is a dome around the eye in the same batch and texture as the ground. Its faces
// carry no normals: it shows its painted colours whatever the light, while the ground next to it is
// lit as any ground.
TEST_F(EngineShaderTest, PaintedSkyAroundTheEyeKeepsItsColoursWhileTheGroundBesideItIsLit)
{
    auto shader = ShaderFromFiles("EngineShaders/default.vert", "EngineShaders/default.frag");
    const Rgba skyBlue{70, 130, 220, 255}, grass{90, 170, 60, 255};
    const std::array<Rgba, 2> texels{skyBlue, grass};
    OpenGlTexture texture(Subject, glm::vec2(2, 1), std::as_bytes(std::span(texels)), GL_RGBA, GL_RGBA8);
    const glm::vec2 sky(0.25f, 0.5f), ground(0.75f, 0.5f);

    // The eye 1 above the ground, in a box of sky 20 away on every side and above.
    const glm::vec3 eye(0, 0, 1);
    Scene scene;
    for (const glm::vec3 outward : {glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), glm::vec3(1, 0, 0),
                                    glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1)})
        scene.AddPainted(eye + 20.0f * outward, -outward, 20.0f, sky, true);
    scene.AddPainted({0, 0, 0}, {0, 0, 1}, 20.0f, ground, false);
    auto batch = scene.Batched(Subject, glm::mat4(1.0f));

    // Looking ahead and a little up, as the title camera does: sky above, ground below.
    const glm::mat4 view = glm::lookAtRH(eye, eye + glm::vec3(0, 1, 0.2f), glm::vec3(0, 0, 1));
    const glm::mat4 projection = glm::perspectiveRH_ZO(glm::radians(60.0f), 1.0f, 0.1f, 100.0f);
    const glm::mat4 overhead = LightMatrix({-0.4f, -0.1f, 1.0f}), low = LightMatrix({1.0f, 0.0f, 0.15f});
    Rgba groundUnder[2];
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i == 0 ? "light overhead" : "light low");
        auto target = DrawLitThrough(shader, *batch, glm::mat4(1.0f), view, projection, {64, 64},
                                     i == 0 ? &overhead : &low, false, nullptr, &texture);
        const Rgba skyPixel = PixelAt(*target, 32, 56);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(skyPixel[channel], skyBlue[channel], 2) << channel;
        groundUnder[i] = PixelAt(*target, 32, 6);
    }
    // In sunlight from above the ground shows nearly its own colour; in low light far less.
    for (int channel = 0; channel < 3; ++channel)
    {
        EXPECT_GT(groundUnder[0][channel], grass[channel] * 0.85) << channel;
        EXPECT_LT(groundUnder[1][channel], grass[channel] * 0.6) << channel;
    }
}

// A float step 10^6 away from the origin is 1/16, more than the ground moves from one pixel to the
// next here: neighbouring pixels often share a position and the ground has no derivative there.
// Those pixels must be lit like the others, not left without a normal.
TEST_F(EngineShaderTest, GroundFarFromTheOriginIsLitEvenWhereNeighbouringPixelsShareAPosition)
{
    auto shader = ShaderFromFiles("EngineShaders/default.vert", "EngineShaders/default.frag");
    const glm::vec3 far(1.0e6f, 1.0e6f, 0.0f), up(0, 0, 1);
    Scene scene;
    scene.AddSquare(far, up, 4.0f);
    auto batch = scene.Batched(Subject, glm::mat4(1.0f));
    const glm::mat4 view = glm::lookAtRH(far + 10.0f * up, far, glm::vec3(0, 1, 0));
    const glm::mat4 projection = glm::orthoRH_ZO(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 100.0f);
    const glm::mat4 fromAbove = LightMatrix(up);

    auto target =
        DrawLitThrough(shader, *batch, glm::mat4(1.0f), view, projection, {64, 64}, &fromAbove, false);
    std::vector<int> brightness;
    for (const Rgba& pixel : ReadColour(*target))
        brightness.push_back(Brightness(pixel));
    const auto [darkest, brightest] = std::minmax_element(brightness.begin(), brightness.end());
    EXPECT_GT(*darkest, 600) << "white ground in full light from above, pixel " << darkest - brightness.begin();
    EXPECT_LE(*brightest - *darkest, 6);
}

TEST_F(EngineShaderTest, OccluderShadowsTheGroundOnlyWhenShadowsAreOn)
{
    auto lit = ShaderFromFiles("EngineShaders/default.vert", "EngineShaders/default.frag");
    auto depthOnly = ShaderFromFiles("EngineShaders/default.vert", "EngineShaders/shadow_only_depth.frag");
    const glm::vec3 towardLight(-0.4f, -0.1f, 1.0f);
    Scene scene;
    scene.AddSquare({0, 0, -6}, {0, 0, 1}, 5.0f); // ground
    scene.AddSquare({0, 0, -3}, {0, 0, 1}, 1.0f); // occluder, 3 above it
    auto batch = scene.Batched(Subject, glm::mat4(1.0f));

    // The shadow map, drawn as the shadow pass draws it.
    Framebuffer shadow(Subject, glm::vec2(1024, 1024));
    shadow.WithTexture(GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_DEPTH_ATTACHMENT);
    shadow.BindDraw(Subject);
    Gl().Clear(GL_DEPTH_BUFFER_BIT);
    Gl().Enable(GL_DEPTH_TEST);
    Gl().BindVertexArray(batch->Vao);
    Subject.Shader(depthOnly);
    batch->Draw(Subject, glm::mat4(1.0f), LightView(towardLight),
                glm::orthoRH_ZO(-10.0f, 10.0f, -10.0f, 10.0f, 0.01f, 100.0f));
    Gl().Disable(GL_DEPTH_TEST);

    // The occluder's shadow falls 1.2 toward +x and 0.3 toward +y; seen from 3 above the occluder,
    // the ground from x = 1.5 to 2.2 shows it. Pixel (43, 34) lies there; (43, 16) is open ground.
    const glm::mat4 light = LightMatrix(towardLight);
    const glm::vec3 eye(0, 0, 3);
    auto shadowed = DrawLit(lit, *batch, glm::mat4(1.0f), eye, &light, true, shadow.DepthTexture.get());
    const Rgba inShadow = PixelAt(*shadowed, 43, 34), open = PixelAt(*shadowed, 43, 16);
    EXPECT_GT(Brightness(open), Brightness(inShadow) + 150);

    auto unshadowed = DrawLit(lit, *batch, glm::mat4(1.0f), eye, &light, false, shadow.DepthTexture.get());
    EXPECT_NEAR(Brightness(PixelAt(*unshadowed, 43, 34)), Brightness(PixelAt(*unshadowed, 43, 16)), 3);
    EXPECT_NEAR(Brightness(PixelAt(*unshadowed, 43, 16)), Brightness(open), 3) << "open ground has no acne";
}

// The filter reads its 4 x 4 block as four gathered quarters, and each weight must fall on its own
// texel: across shadow edges between texel rows and between texel columns, met at fractional
// positions, every pixel gets the share of sunlight of the sixteen single fetches.
TEST_F(EngineShaderTest, ShadowEdgesBetweenTexelsAreFilteredWithEachTexelsOwnWeight)
{
    auto shader = ShaderFromFiles("EngineShaders/default.vert", "EngineShaders/default.frag");
    // Ground 5 below the light, lit and seen from straight above: 10 by 10 units in 80 by 80 pixels.
    Scene scene;
    scene.AddSquare({0, 0, -5}, {0, 0, 1}, 6.0f);
    auto batch = scene.Batched(Subject, glm::mat4(1.0f));
    const glm::mat4 light = LightMatrix({0, 0, 1});
    const glm::mat4 view = glm::lookAtRH(glm::vec3(0, 0, 5), glm::vec3(0, 0, -5), glm::vec3(0, 1, 0));
    const glm::mat4 projection = glm::orthoRH_ZO(-5.0f, 5.0f, -5.0f, 5.0f, 0.1f, 100.0f);
    constexpr int Pixels = 80;

    // A 16 x 16 map over the light's 20 by 20 units, one quarter of it occluded: the edges between
    // texel rows 7 and 8 and between columns 7 and 8 cross in the middle of the picture, which sees
    // texels 3.5 to 11.5 along each axis, from full shade to full light, a tenth of a texel a pixel.
    constexpr int MapSize = 16;
    std::vector<std::uint8_t> quarterShaded(MapSize * MapSize, 255);
    for (int row = 0; row < MapSize / 2; ++row)
        for (int column = 0; column < MapSize / 2; ++column)
            quarterShaded[static_cast<std::size_t>(row * MapSize + column)] = 0;
    const auto brightnessUnder = [&](const std::vector<std::uint8_t>& depths)
    {
        OpenGlTexture map(Subject, glm::vec2(MapSize), std::as_bytes(std::span(depths)), GL_DEPTH_COMPONENT,
                          GL_DEPTH_COMPONENT);
        auto target = DrawLitThrough(shader, *batch, glm::mat4(1.0f), view, projection, {Pixels, Pixels},
                                     &light, true, &map);
        std::vector<int> brightness;
        for (const Rgba& pixel : ReadColour(*target))
            brightness.push_back(Brightness(pixel));
        return brightness;
    };
    // Each pixel's brightness in full light and in full shade turn its brightness into a share.
    const std::vector<int> open = brightnessUnder(std::vector<std::uint8_t>(MapSize * MapSize, 255)),
                           shade = brightnessUnder(std::vector<std::uint8_t>(MapSize * MapSize, 0)),
                           edges = brightnessUnder(quarterShaded);

    float worstError = 0.0f;
    std::string worst;
    for (int y = 0; y < Pixels; ++y)
        for (int x = 0; x < Pixels; ++x)
        {
            const auto i = static_cast<std::size_t>(y * Pixels + x);
            ASSERT_GT(open[i] - shade[i], 300) << "pixel (" << x << ", " << y << ")";
            const glm::vec3 ground(-5.0f + 10.0f * (x + 0.5f) / Pixels, -5.0f + 10.0f * (y + 0.5f) / Pixels,
                                   -5.0f);
            const glm::vec4 clip = light * glm::vec4(ground, 1.0f);
            const glm::vec2 uv = glm::vec2(clip) / clip.w * 0.5f + 0.5f;
            const float expected = FilteredSunlight(quarterShaded, MapSize, uv);
            const float shown =
                static_cast<float>(edges[i] - shade[i]) / static_cast<float>(open[i] - shade[i]);
            if (std::abs(shown - expected) > worstError)
            {
                worstError = std::abs(shown - expected);
                const glm::vec2 texel = uv * static_cast<float>(MapSize) - 0.5f;
                worst = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") at texel (" +
                        std::to_string(texel.x) + ", " + std::to_string(texel.y) + ") shows " +
                        std::to_string(shown) + " of the sunlight instead of " + std::to_string(expected);
            }
        }
    EXPECT_LT(worstError, 0.03f) << worst;
}

TEST_F(EngineShaderTest, InterfaceIsCompositedOverTheSceneByItsPremultipliedAlpha)
{
    auto shader = ShaderFromFiles("EngineShaders/default.vert", "EngineShaders/skia_fast_blend.frag");
    // Half-covering red, premultiplied, and nothing.
    const std::array<std::uint8_t, 8> interface {
        128, 0, 0, 128, 0, 0, 0, 0
    };
    OpenGlTexture texture(Subject, glm::vec2(2, 1), std::as_bytes(std::span(interface)), GL_RGBA, GL_RGBA8);
    auto quad = Batch::CreateFullscreenMesh();
    quad->PushToRenderer(Subject);
    auto target = ColourTarget(8, 8);
    target->BindDraw(Subject);
    Gl().ClearColor(0, 0, 1, 1);
    Gl().Clear(GL_COLOR_BUFFER_BIT);

    Gl().Enable(GL_BLEND);
    Gl().BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Gl().BindVertexArray(quad->Vao);
    Subject.Shader(shader);
    texture.Bind(Subject, GL_TEXTURE0, "fbo");
    quad->Draw(Subject, glm::mat4(1.0f), glm::mat4(1.0f), glm::mat4(1.0f));
    Gl().Disable(GL_BLEND);

    const Rgba left = PixelAt(*target, 1, 4), right = PixelAt(*target, 6, 4);
    EXPECT_NEAR(left[0], 128, 1);
    EXPECT_EQ(left[1], 0);
    EXPECT_NEAR(left[2], 127, 1);
    EXPECT_EQ(right, (Rgba{0, 0, 255, 255}));
}

TEST_F(EngineShaderTest, FogFadesTheLitPictureByDepthIntoBlueHaze)
{
    auto shader = ShaderFromFiles("EngineShaders/empty.vert", "Assets/Shaders/RPFullScreenFog.frag");
    // The lit pass's target: white, with depth bands at the near plane, 20 units and nothing drawn.
    Framebuffer lit(Subject, glm::vec2(60, 8));
    lit.WithTexture(GL_RGBA, GL_RGBA16, GL_COLOR_ATTACHMENT0);
    lit.WithTexture(GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16, GL_DEPTH_ATTACHMENT);
    const glm::vec4 clip =
        glm::perspectiveRH_ZO(glm::radians(75.0f), 1.0f, 0.1f, 1000.0f) * glm::vec4(0, 0, -20, 1);
    const float twentyAway = 0.5f * clip.z / clip.w + 0.5f;
    lit.BindDraw(Subject);
    Gl().ClearColor(1, 1, 1, 1);
    Gl().Clear(GL_COLOR_BUFFER_BIT);
    Gl().Enable(GL_SCISSOR_TEST);
    const float depths[] = {0.5f, twentyAway, 1.0f};
    for (int band = 0; band < 3; ++band)
    {
        Gl().Scissor(band * 20, 0, 20, 8);
        Gl().ClearDepth(depths[band]);
        Gl().Clear(GL_DEPTH_BUFFER_BIT);
    }
    Gl().Disable(GL_SCISSOR_TEST);
    Gl().ClearDepth(1.0);
    std::vector<float> depthBefore(60 * 8), depthAfter(60 * 8);
    lit.BindRead(Subject);
    Gl().ReadPixels(0, 0, 60, 8, GL_DEPTH_COMPONENT, GL_FLOAT, depthBefore.data());

    // Drawn as the fog pass draws, over the lit pass's blending.
    auto quad = Batch::CreateFullscreenMesh();
    quad->PushToRenderer(Subject);
    Gl().Enable(GL_BLEND);
    Gl().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Gl().DepthMask(GL_FALSE);
    Subject.Shader(shader);
    lit.ColorTexture->Bind(Subject, GL_TEXTURE0, "sceneTex");
    lit.DepthTexture->Bind(Subject, GL_TEXTURE1, "depthTex");
    lit.BindDraw(Subject);
    Gl().TextureBarrier();
    Gl().BindVertexArray(quad->Vao);
    quad->Draw(Subject, glm::mat4(1.0f), glm::mat4(1.0f), glm::mat4(1.0f));
    Gl().DepthMask(GL_TRUE);
    Gl().Disable(GL_BLEND);

    const auto pixels = ReadColour(lit);
    const Rgba near = pixels[4 * 60 + 10], middle = pixels[4 * 60 + 30], far = pixels[4 * 60 + 50];
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_GE(near[channel], 250) << channel;
    EXPECT_NEAR(far[0], 13, 2);
    EXPECT_NEAR(far[1], 48, 2);
    EXPECT_NEAR(far[2], 74, 2);
    // Twenty units away: red is swallowed first, and the picture is well into the haze.
    EXPECT_LT(middle[0], middle[1]);
    EXPECT_LT(middle[1], middle[2]);
    EXPECT_LT(middle[2], 200);
    EXPECT_GT(middle[2], far[2]);
    lit.BindRead(Subject);
    Gl().ReadPixels(0, 0, 60, 8, GL_DEPTH_COMPONENT, GL_FLOAT, depthAfter.data());
    EXPECT_EQ(depthAfter, depthBefore);
}
