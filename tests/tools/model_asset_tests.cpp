// The generated models, read back as the game reads them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "tests/tools/asset_readers.hpp"

namespace
{

using glm::vec2;
using glm::vec3;
using namespace Tests::Assets;

struct ModelCase
{
    const char* Model;
    const char* Texture;
    // Holds a backdrop the light does not reach (the title's sky), marked by zero normals.
    bool HasBackdrop = false;
};

const ModelCase Models[] = {
    {"Intro/m_intro_env.fbx", "Intro/t_enviroment.png", true},
    {"Intro/m_intro_spruce.fbx", "Intro/t_spruce.png"},
    {"Intro/m_intro_river.fbx", "Intro/t_river.png"},
    {"m_map.fbx", "Ground.png"},
    {"m_tarv.fbx", "t_tarv_1.png"},
};

void PrintTo(const ModelCase& model, std::ostream* out)
{
    *out << model.Model;
}

class EveryModel : public testing::TestWithParam<ModelCase>
{
};

TEST_P(EveryModel, ImportsWithTrianglesNormalsAndTextureCoordinatesInsideTheTexture)
{
    const auto meshes = ImportModel(RuntimeAssets / GetParam().Model);
    const DecodedImage texture = DecodeImage(RuntimeAssets / GetParam().Texture);
    ASSERT_FALSE(meshes.empty());
    std::size_t triangles = 0;
    for (const ImportedMesh& mesh : meshes)
    {
        ASSERT_FALSE(mesh.Positions.empty());
        EXPECT_TRUE(mesh.OnlyTriangles);
        ASSERT_EQ(mesh.Normals.size(), mesh.Positions.size());
        ASSERT_EQ(mesh.TexCoords.size(), mesh.Positions.size());
        for (const vec3& normal : mesh.Normals)
        {
            if (!GetParam().HasBackdrop || normal != vec3(0.0f))
            {
                ASSERT_NEAR(glm::length(normal), 1.0f, 1e-3f);
            }
        }
        // Clamped to a white border and sampled nearest: no coordinate may reach past the outer
        // texels' centres.
        const float insetU = 0.5f / static_cast<float>(texture.Width) - 1e-5f;
        const float insetV = 0.5f / static_cast<float>(texture.Height) - 1e-5f;
        for (const vec2& uv : mesh.TexCoords)
        {
            ASSERT_GE(uv.x, insetU);
            ASSERT_LE(uv.x, 1.0f - insetU);
            ASSERT_GE(uv.y, insetV);
            ASSERT_LE(uv.y, 1.0f - insetV);
        }
        triangles += mesh.Indices.size() / 3;
    }
    // A few thousand triangles at most per model.
    EXPECT_LE(triangles, 6000u);
}

// Back faces are culled: each triangle must wind counter-clockwise seen from the side its
// normals point to, or the surface disappears (or is lit from behind).
TEST_P(EveryModel, TrianglesFaceTheWayTheirNormalsPoint)
{
    for (const ImportedMesh& mesh : ImportModel(RuntimeAssets / GetParam().Model))
        for (std::size_t i = 0; i + 2 < mesh.Indices.size(); i += 3)
        {
            const auto a = mesh.Indices[i], b = mesh.Indices[i + 1], c = mesh.Indices[i + 2];
            const vec3 face =
                glm::cross(mesh.Positions[b] - mesh.Positions[a], mesh.Positions[c] - mesh.Positions[a]);
            if (glm::length(face) < 1e-9f)
                continue; // a degenerate sliver (the pole of a stone) shows nothing
            const vec3 normals = mesh.Normals[a] + mesh.Normals[b] + mesh.Normals[c];
            if (GetParam().HasBackdrop && normals == vec3(0.0f))
                continue; // a backdrop has no lit side
            ASSERT_GT(glm::dot(glm::normalize(face), normals), 0.0f) << "triangle " << i / 3;
        }
}

INSTANTIATE_TEST_SUITE_P(GeneratedModels, EveryModel, testing::ValuesIn(Models),
                         [](const auto& info)
                         {
                             std::string name = std::filesystem::path(info.param.Model).stem().string();
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

struct Bounds
{
    vec3 Min{std::numeric_limits<float>::max()};
    vec3 Max{std::numeric_limits<float>::lowest()};
    void Add(const vec3& p)
    {
        Min = glm::min(Min, p);
        Max = glm::max(Max, p);
    }
};

Bounds BoundsOf(const std::vector<ImportedMesh>& meshes)
{
    Bounds bounds;
    for (const ImportedMesh& mesh : meshes)
        for (const vec3& p : mesh.Positions)
            bounds.Add(p);
    return bounds;
}

// Distance along the ray to the nearest triangle it crosses, from either side.
std::optional<float> Cast(const std::vector<ImportedMesh>& meshes, vec3 origin, vec3 direction)
{
    std::optional<float> nearest;
    for (const ImportedMesh& mesh : meshes)
        for (std::size_t i = 0; i + 2 < mesh.Indices.size(); i += 3)
        {
            const vec3 a = mesh.Positions[mesh.Indices[i]];
            const vec3 e1 = mesh.Positions[mesh.Indices[i + 1]] - a,
                       e2 = mesh.Positions[mesh.Indices[i + 2]] - a;
            const vec3 p = glm::cross(direction, e2);
            const float det = glm::dot(e1, p);
            if (std::abs(det) < 1e-12f)
                continue;
            const vec3 s = origin - a;
            const float u = glm::dot(s, p) / det;
            const vec3 q = glm::cross(s, e1);
            const float v = glm::dot(direction, q) / det;
            const float t = glm::dot(e2, q) / det;
            if (u >= 0.0f && v >= 0.0f && u + v <= 1.0f && t > 0.0f && (!nearest || t < *nearest))
                nearest = t;
        }
    return nearest;
}

TEST(FishModel, IsAStreamlinedBodyAboutFourTenthsLongAlongYAndMirrorSymmetricInX)
{
    const auto meshes = ImportModel(RuntimeAssets / "m_tarv.fbx");
    ASSERT_FALSE(meshes.empty());
    // Every fish is drawn from the first mesh alone.
    const std::vector<ImportedMesh> fish{meshes.front()};
    const Bounds bounds = BoundsOf(fish);
    const vec3 size = bounds.Max - bounds.Min;
    EXPECT_NEAR(size.y, 0.4f, 0.02f);
    EXPECT_NEAR(bounds.Min.y + bounds.Max.y, 0.0f, 0.02f);
    EXPECT_LT(size.x, size.z);
    EXPECT_LT(size.z, size.y * 0.5f);
    for (const vec3& p : fish.front().Positions)
    {
        const auto mirrored =
            std::find_if(fish.front().Positions.begin(), fish.front().Positions.end(),
                         [&](const vec3& q) { return glm::distance(q, vec3(-p.x, p.y, p.z)) < 1e-5f; });
        ASSERT_NE(mirrored, fish.front().Positions.end()) << p.x << ' ' << p.y << ' ' << p.z;
    }
    // Closed from every side the camera may look from.
    for (const vec3 direction :
         {vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, -1, 0), vec3(0, 0, 1), vec3(0, 0, -1)})
    {
        EXPECT_TRUE(Cast(fish, vec3(0.0f, 0.02f, 0.003f) - direction, direction).has_value());
    }
}

TEST(MapModel, LiesBelowTheCameraCubeAndTheFishAndReachesPastThem)
{
    const auto meshes = ImportModel(RuntimeAssets / "m_map.fbx");
    const Bounds bounds = BoundsOf(meshes);
    EXPECT_LE(bounds.Min.x, -30.0f);
    EXPECT_GE(bounds.Max.x, 30.0f);
    EXPECT_LE(bounds.Min.y, -30.0f);
    EXPECT_GE(bounds.Max.y, 30.0f);
    // Fish swim from -25 to 25 at heights -1 to 1, the camera within -1..1: nothing of the map
    // may rise into that layer there.
    for (const ImportedMesh& mesh : meshes)
        for (const vec3& p : mesh.Positions)
            if (std::abs(p.x) <= 26.0f && std::abs(p.y) <= 26.0f)
            {
                ASSERT_LT(p.z, -1.2f) << p.x << ' ' << p.y;
            }
    // Looking down from anywhere in the cube, the riverbed is there.
    for (const float x : {-1.0f, 0.0f, 1.0f})
        for (const float y : {-1.0f, 0.0f, 1.0f})
        {
            const auto hit = Cast(meshes, vec3(x, y, -1.0f), vec3(0.0f, 0.0f, -1.0f));
            ASSERT_TRUE(hit.has_value());
            EXPECT_LT(*hit, 4.0f);
        }
}

// The title camera: at (0, -30, 1) looking along (0, 1, 0.2), aspect 800 / 600; 45 degrees and
// far 200 at first, 75 degrees and far 100 after any resize.
struct TitleView
{
    vec3 Eye{0.0f, -30.0f, 1.0f};
    vec3 Forward = glm::normalize(vec3(0.0f, 1.0f, 0.2f));
    vec3 Right{1.0f, 0.0f, 0.0f};
    vec3 Up = glm::cross(Right, Forward);

    vec3 Ray(float fieldOfViewDegrees, float x, float y) const // x, y in -1..1
    {
        const float tanHalf = std::tan(fieldOfViewDegrees * 3.14159265f / 360.0f);
        return glm::normalize(Forward + Right * (x * tanHalf * 800.0f / 600.0f) + Up * (y * tanHalf));
    }
    float Depth(const vec3& p) const { return glm::dot(p - Eye, Forward); }
};

TEST(TitleScene, FillsTheWholeTitleViewInsideTheFarPlane)
{
    const TitleView view;
    const auto environment = ImportModel(RuntimeAssets / "Intro/m_intro_env.fbx");
    // Nothing sets a clear colour: every pixel must be covered, or the sky shows black.
    for (const float fieldOfView : {45.0f, 75.0f})
        for (int j = 0; j <= 12; ++j)
            for (int i = 0; i <= 16; ++i)
            {
                const vec3 ray = view.Ray(fieldOfView, i / 8.0f - 1.0f, j / 6.0f - 1.0f);
                const auto hit = Cast(environment, view.Eye, ray);
                ASSERT_TRUE(hit.has_value()) << fieldOfView << " degrees, point " << i << ", " << j;
                EXPECT_LT(view.Depth(view.Eye + ray * *hit), 100.0f);
            }
    for (const char* model : {"Intro/m_intro_env.fbx", "Intro/m_intro_spruce.fbx", "Intro/m_intro_river.fbx"})
        for (const ImportedMesh& mesh : ImportModel(RuntimeAssets / model))
            for (const vec3& p : mesh.Positions)
                ASSERT_LT(glm::distance(p, view.Eye), 99.0f) << model;
}

TEST(TitleScene, RiverRunsFromNearTheCameraIntoTheDistanceBetweenSprucesOnBothBanks)
{
    const TitleView view;
    const auto river = ImportModel(RuntimeAssets / "Intro/m_intro_river.fbx");
    const Bounds riverBounds = BoundsOf(river);
    EXPECT_LT(view.Depth(vec3(0.0f, riverBounds.Min.y, 0.0f)), 3.0f);
    EXPECT_GT(view.Depth(vec3(0.0f, riverBounds.Max.y, 0.0f)), 60.0f);
    // The lower middle of the picture is water, at either field of view.
    for (const float fieldOfView : {45.0f, 75.0f})
    {
        EXPECT_TRUE(Cast(river, view.Eye, view.Ray(fieldOfView, 0.0f, -0.9f)).has_value()) << fieldOfView;
    }

    const auto spruces = ImportModel(RuntimeAssets / "Intro/m_intro_spruce.fbx");
    const Bounds spruceBounds = BoundsOf(spruces);
    EXPECT_LT(spruceBounds.Min.x, -5.0f);
    EXPECT_GT(spruceBounds.Max.x, 5.0f);
    EXPECT_GT(spruceBounds.Max.z - spruceBounds.Min.z, 5.0f);
    for (const ImportedMesh& mesh : spruces)
        for (const vec3& p : mesh.Positions)
            ASSERT_GT(view.Depth(p), 3.0f);
}

// The texture is upright on the model: the top of the sky dome samples sky, the ground in front
// of the camera samples grass and earth (on average: a flower or a cloud may differ).
TEST(TitleScene, EnvironmentTextureIsUprightOnItsModel)
{
    const auto meshes = ImportModel(RuntimeAssets / "Intro/m_intro_env.fbx");
    const DecodedImage texture = DecodeImage(RuntimeAssets / "Intro/t_enviroment.png");
    glm::dvec3 sky(0.0), ground(0.0);
    int skyVertices = 0, groundVertices = 0;
    for (const ImportedMesh& mesh : meshes)
        for (std::size_t v = 0; v < mesh.Positions.size(); ++v)
        {
            const vec3 p = mesh.Positions[v];
            const std::uint8_t* texel = texture.Sample(mesh.TexCoords[v]);
            const glm::dvec3 colour(texel[0], texel[1], texel[2]);
            if (p.z > 40.0f)
            {
                sky += colour;
                ++skyVertices;
            }
            else if (std::abs(p.x) < 10.0f && p.y > -28.0f && p.y < -10.0f)
            {
                ground += colour;
                ++groundVertices;
            }
        }
    ASSERT_GT(skyVertices, 10);
    ASSERT_GT(groundVertices, 10);
    sky /= skyVertices;
    ground /= groundVertices;
    EXPECT_GT(sky.b, sky.r + 40.0);
    EXPECT_GT(ground.g, ground.b + 40.0);
}

} // namespace
