/*
 * Builds the title scene's meshes from the TitleLayout functions and writes them with their
 * textures. It produces a valley grid and a sky dome that share one environment image, a river
 * strip with its own image, and spruces built from trunks and stacked cones on a spruce atlas.
 * Every vertex takes its UV from a Region of the image it is drawn with, so each image is painted
 * before the mesh that maps into it is built. WriteTitleScene writes a PNG, then the FBX that uses
 * it, for each of the three groups.
 */
#include <cmath>

#include <glm/geometric.hpp>

#include "tools/angles.hpp"
#include "tools/fbx_writer.hpp"
#include "tools/mesh_builder.hpp"
#include "tools/scenes.hpp"
#include "tools/title_layout.hpp"
#include "tools/title_textures.hpp"

namespace Tools
{

namespace
{

using glm::vec2;
using glm::vec3;
using namespace TitleLayout;
using namespace TitleTextures;

// The normal comes from the same Ground heights as the vertices, so the shading follows the shape
// exactly.
vec3 GroundNormal(float x, float y)
{
    return HeightFieldNormal([](float atX, float atY) { return Ground(atX, atY).Height; }, x, y);
}

MeshData GroundMesh(const Region& region)
{
    MeshData mesh{.Name = "Valley"};
    // The column count taken at d = 0 fits every row, because GroundColumns returns 33 offsets at
    // any distance, which gives 32 cells.
    const int columns = static_cast<int>(GroundColumns(0.0f).size()) - 1;
    AddGrid(mesh, columns, Rows,
            [&](int i, int j)
            {
                const float d = RowDistance(static_cast<float>(j));
                // Each row takes its offsets from its own distance, and the UVs stay linear in i
                // and j, which is the mapping PaintEnvironment follows when it paints the ground.
                const float x = RiverCentre(d) + GroundColumns(d)[static_cast<std::size_t>(i)];
                const float y = Camera.y + d;
                return GridVertex{vec3(x, y, Ground(x, y).Height), GroundNormal(x, y),
                                  region.Uv(static_cast<float>(i) / static_cast<float>(columns),
                                            static_cast<float>(j) / static_cast<float>(Rows))};
            });
    return mesh;
}

// A dome around the camera: the sky has to fill every part of the picture above the hills.
MeshData SkyMesh(const Region& region)
{
    MeshData mesh{.Name = "Sky"};
    // The dome has 24 columns and 12 bands.
    constexpr int Columns = 24, Bands = 12;
    AddGrid(mesh, Columns, Bands,
            [&](int i, int j)
            {
                const float s = static_cast<float>(i) / Columns, t = static_cast<float>(j) / Bands;
                // The azimuth spans ±SkyAzimuth degrees and the elevation runs from SkyLowest to
                // SkyHighest degrees, the same mapping PaintEnvironment uses for the sky.
                const float azimuth = (s * 2.0f - 1.0f) * SkyAzimuth * Degree;
                const float elevation = (SkyLowest + t * (SkyHighest - SkyLowest)) * Degree;
                // Azimuth 0 points along +Y, the camera's view, and positive azimuths turn toward
                // +X; radius 92 keeps the dome inside the far plane.
                const vec3 direction(std::cos(elevation) * std::sin(azimuth),
                                     std::cos(elevation) * std::cos(azimuth), std::sin(elevation));
                // No normal: the light does not reach the sky, which keeps its painted colours.
                return GridVertex{Camera + direction * SkyRadius, vec3(0.0f), region.Uv(s, t)};
            });
    return mesh;
}

MeshData RiverMesh(const Region& region)
{
    MeshData mesh{.Name = "River"};
    // Four columns span the water from edge to edge.
    constexpr int Columns = 4;
    AddGrid(mesh, Columns, Rows,
            [&](int i, int j)
            {
                const float d = RowDistance(static_cast<float>(j));
                const float across = static_cast<float>(i) / Columns;
                // The strip reaches 0.25 past the water's half width on each side; Water in the
                // textures inverts this same formula.
                const float x = RiverCentre(d) + (across * 2.0f - 1.0f) * (RiverHalfWidth(d) + 0.25f);
                return GridVertex{vec3(x, Camera.y + d, WaterLevel(d)), vec3(0.0f, 0.0f, 1.0f),
                                  region.Uv(across, static_cast<float>(j) / Rows)};
            });
    return mesh;
}

// A cone around the vertical axis through `base`: sides from `bottom` up to the apex at `top`,
// and, when `underside` is given, a shallow cone of shade beneath.
void AddCone(MeshData& mesh, vec3 base, float bottom, float top, float radius, float turn, int sides,
             const Region& surface, const Region* underside)
{
    const float height = top - bottom;
    for (int k = 0; k < sides; ++k)
    {
        // Each facet gets its own three vertices.
        const float a0 = turn + 2.0f * Pi * static_cast<float>(k) / static_cast<float>(sides);
        const float a1 = turn + 2.0f * Pi * static_cast<float>(k + 1) / static_cast<float>(sides);
        const float am = (a0 + a1) * 0.5f;
        auto rim = [&](float a) { return base + vec3(std::cos(a) * radius, std::sin(a) * radius, bottom); };
        // For a cone of this height and radius, (cos a · height, sin a · height, radius) points
        // straight out of the slope.
        auto normal = [&](float a)
        { return glm::normalize(vec3(std::cos(a) * height, std::sin(a) * height, radius)); };
        const float s0 = static_cast<float>(k) / static_cast<float>(sides);
        const float s1 = static_cast<float>(k + 1) / static_cast<float>(sides);
        const auto v0 = mesh.AddVertex(rim(a0), normal(a0), surface.Uv(s0, 0.0f));
        const auto v1 = mesh.AddVertex(rim(a1), normal(a1), surface.Uv(s1, 0.0f));
        // The apex takes the facet's middle angle and the middle of its texture span, with t = 1
        // at the tip and 0 at the rim.
        const auto apex =
            mesh.AddVertex(base + vec3(0.0f, 0.0f, top), normal(am), surface.Uv((s0 + s1) * 0.5f, 1.0f));
        mesh.AddTriangle(v0, v1, apex);
        if (underside != nullptr)
        {
            const vec3 down(0.0f, 0.0f, -1.0f);
            const auto u0 = mesh.AddVertex(rim(a0), down, underside->Uv(s0, 0.0f));
            const auto u1 = mesh.AddVertex(rim(a1), down, underside->Uv(s1, 0.0f));
            // The shade cone's centre sits a quarter of the way up the tier, so it forms a shallow
            // hollow under the branches.
            const auto centre = mesh.AddVertex(base + vec3(0.0f, 0.0f, bottom + height * 0.25f), down,
                                               underside->Uv((s0 + s1) * 0.5f, 1.0f));
            // Its winding is the reverse of the side triangle's, with its normals pointing down.
            mesh.AddTriangle(u1, u0, centre);
        }
    }
}

void AddTrunk(MeshData& mesh, vec3 base, float top, float radius, const Region& bark)
{
    constexpr int Sides = 6;
    for (int k = 0; k < Sides; ++k)
    {
        const float a0 = 2.0f * Pi * static_cast<float>(k) / Sides,
                    a1 = 2.0f * Pi * static_cast<float>(k + 1) / Sides;
        const vec3 n0(std::cos(a0), std::sin(a0), 0.0f), n1(std::cos(a1), std::sin(a1), 0.0f);
        const float s0 = static_cast<float>(k) / Sides, s1 = static_cast<float>(k + 1) / Sides;
        // The trunk starts 0.4 below the base so it still meets the ground on a slope, and its top
        // narrows to 70% of the radius.
        const auto b0 = mesh.AddVertex(base + n0 * radius + vec3(0, 0, -0.4f), n0, bark.Uv(s0, 0.0f));
        const auto b1 = mesh.AddVertex(base + n1 * radius + vec3(0, 0, -0.4f), n1, bark.Uv(s1, 0.0f));
        const auto t1 = mesh.AddVertex(base + n1 * radius * 0.7f + vec3(0, 0, top), n1, bark.Uv(s1, 1.0f));
        const auto t0 = mesh.AddVertex(base + n0 * radius * 0.7f + vec3(0, 0, top), n0, bark.Uv(s0, 1.0f));
        mesh.AddQuad(b0, b1, t1, t0);
    }
}

MeshData SpruceMesh(const Image& texture)
{
    MeshData mesh{.Name = "Spruces"};
    const Region bark = BarkRegion(texture);
    const Region underside = UndersideRegion(texture);
    for (const Spruce& spruce : Spruces())
    {
        const float h = spruce.Height;
        // Trees under 4.5 get three tiers of needles and taller ones four.
        const int tiers = h < 4.5f ? 3 : 4;
        const float crownBottom = 0.16f * h;
        // The trunk runs 0.4 of the height above the crown's bottom, inside the cones.
        AddTrunk(mesh, spruce.Base, crownBottom + 0.4f * h, 0.045f * h, bark);
        const Region needles = NeedleRegion(texture, spruce.Variant);
        for (int k = 0; k < tiers; ++k)
        {
            const float f = static_cast<float>(k) / static_cast<float>(tiers);
            // The tiers' bottoms spread over 78% of the crown and each is 0.42 of the crown tall,
            // so they overlap. For h = 6 with four tiers, the second tier runs from about 1.94 to
            // 4.06 with a radius near 1.17, and the last one reaches the tip.
            const float bottom = crownBottom + (h - crownBottom) * f * 0.78f;
            const float top = k == tiers - 1 ? h : bottom + (h - crownBottom) * 0.42f;
            const float radius = 0.23f * h * (1.0f - 0.62f * f);
            // Adding k turns each tier by one more radian, so the facets of neighbouring tiers do
            // not line up.
            AddCone(mesh, spruce.Base, bottom, top, radius, spruce.Turn + static_cast<float>(k), 8, needles,
                    &underside);
        }
    }
    return mesh;
}

} // namespace

void WriteTitleScene(const std::filesystem::path& assets)
{
    // The ground and sky meshes take their UVs from regions of this image, so it is painted first.
    const Image environment = PaintEnvironment();
    environment.WritePng(assets / "Intro/t_enviroment.png", true);
    WriteFbx(assets / "Intro/m_intro_env.fbx",
             {GroundMesh(GroundRegion(environment)), SkyMesh(SkyRegion(environment))});

    const Image spruce = PaintSpruce();
    spruce.WritePng(assets / "Intro/t_spruce.png", false);
    WriteFbx(assets / "Intro/m_intro_spruce.fbx", {SpruceMesh(spruce)});

    const Image river = PaintRiver();
    river.WritePng(assets / "Intro/t_river.png", true);
    WriteFbx(assets / "Intro/m_intro_river.fbx", {RiverMesh(river.Whole())});
}

} // namespace Tools
