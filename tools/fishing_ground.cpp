#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "tools/angles.hpp"
#include "tools/fbx_writer.hpp"
#include "tools/image.hpp"
#include "tools/mesh_builder.hpp"
#include "tools/noise.hpp"
#include "tools/random.hpp"
#include "tools/scenes.hpp"

namespace Tools
{

namespace
{

using glm::mix;
using glm::vec2;
using glm::vec3;
using glm::vec4;

// The player's camera stays inside -1..1 on every axis and the fish swim within about 25 units
// of it; the riverbed lies well below both and reaches past them into the fog.
constexpr float Extent = 44.0f;
// Spacing of the bed's grid: fine under the camera, coarse far away (x = Extent sinh(a u) / sinh a).
constexpr float Crowding = 4.0f;
constexpr int GridSteps = 32;

float FromGrid(float u)
{
    return Extent * std::sinh(Crowding * u) / std::sinh(Crowding);
}

float BedHeight(vec2 p)
{
    const float relief = 0.9f * (Noise::Fractal(p / 12.0f, 3, 201u) - 0.5f) +
                         0.25f * (Noise::Fractal(p / 3.5f, 2, 203u) - 0.5f);
    // The river runs along Y; its banks rise beyond the fish's reach.
    const float banks = 5.5f * SmoothStep(26.0f, 42.0f, std::abs(p.x));
    return -3.3f + relief + banks;
}

vec3 BedNormal(vec2 p)
{
    return HeightFieldNormal([](float x, float y) { return BedHeight(vec2(x, y)); }, p.x, p.y);
}

vec3 BedColour(vec2 p)
{
    const float patches = Noise::Fractal(p / 6.0f, 4, 211u);
    vec3 colour = mix(Rgb(0xA89A7C), Rgb(0xCBBB96), SmoothStep(0.3f, 0.7f, patches));
    // Sand ripples across the current.
    const float ripple = std::sin(p.y * 4.0f + 3.0f * Noise::Fractal(p / 2.0f, 2, 213u));
    colour *= 0.94f + 0.06f * ripple;
    // Silt in the hollows, a film of algae here and there.
    colour = mix(colour, Rgb(0x7E7461), 0.5f * SmoothStep(0.55f, 0.8f, Noise::Fractal(p / 9.0f, 3, 217u)));
    colour = mix(colour, Rgb(0x6F8149),
                 0.45f * SmoothStep(0.6f, 0.85f, Noise::Fractal(p / 5.0f + vec2(7.0f), 3, 219u)));
    colour *= 0.9f + 0.2f * Noise::Value(p * 9.0f, 221u);

    // Pebbles gather in drifts.
    const float drift = SmoothStep(0.35f, 0.65f, Noise::Fractal(p / 4.0f, 3, 223u));
    const Noise::Cell pebble = Noise::Voronoi(p * 2.6f, 227u);
    const float size = 0.18f + 0.14f * Noise::Hash(static_cast<int>(pebble.Id * 1e6f), 0, 229u);
    if (pebble.Id < drift * 0.9f && pebble.Distance < size)
    {
        static const vec3 stones[] = {Rgb(0x8C8C86), Rgb(0x7D6650), Rgb(0xA88E5E),
                                      Rgb(0x55554F), Rgb(0x8E5E4A), Rgb(0xB5B2A6)};
        const vec3 stone = stones[static_cast<int>(pebble.Id * 60.0f) % 6];
        const float rounded = 1.0f - pebble.Distance / size;
        colour = stone * (0.6f + 0.5f * std::sqrt(rounded));
    }
    return colour;
}

vec3 StoneColour(int variant, float s, float t)
{
    static const vec3 bases[] = {Rgb(0x7E7C76), Rgb(0x6E6356), Rgb(0x8A8578), Rgb(0x5C6066)};
    const vec2 p(s * 12.0f, t * 6.0f);
    vec3 colour =
        bases[variant] * (0.8f + 0.4f * Noise::Fractal(p, 4, 231u + static_cast<unsigned>(variant)));
    // Speckled grain.
    if (Noise::Hash(static_cast<int>(s * 120.0f), static_cast<int>(t * 220.0f), 233u) < 0.08f)
        colour *= 1.25f;
    // Green growth on the lit top, darker where the stone meets the sand.
    colour = mix(colour, Rgb(0x4F6B34),
                 0.7f * SmoothStep(0.6f, 0.9f, t + 0.2f * Noise::Fractal(p * 0.7f, 2, 235u)));
    return colour * (0.65f + 0.35f * SmoothStep(0.0f, 0.35f, t));
}

vec3 BladeColour(int variant, float s, float t)
{
    const vec3 base = variant == 0 ? Rgb(0x2F5A22) : Rgb(0x5A5A22);
    const vec3 tip = variant == 0 ? Rgb(0x8DB54A) : Rgb(0xB59A4A);
    vec3 colour = mix(base, tip, SmoothStep(0.0f, 1.0f, t));
    const float vein = 1.0f - std::abs(s - 0.5f) * 2.0f;
    colour *= 0.8f + 0.25f * vein + 0.1f * Noise::Value(vec2(s * 8.0f, t * 60.0f), 239u);
    return colour;
}

struct Atlas
{
    Region Bed, Stones[4], Blades[2];
};

Atlas Layout(const Image& image)
{
    return {image.Sub(0, 0, 1024, 768),
            {image.Sub(0, 768, 128, 256), image.Sub(128, 768, 128, 256), image.Sub(256, 768, 128, 256),
             image.Sub(384, 768, 128, 256)},
            {image.Sub(512, 768, 256, 256), image.Sub(768, 768, 256, 256)}};
}

Image PaintGround(const Atlas& atlas)
{
    Image image(1024, 1024);
    image.Fill(atlas.Bed, [](float s, float t)
               { return vec4(BedColour(vec2(FromGrid(s * 2.0f - 1.0f), FromGrid(t * 2.0f - 1.0f))), 1.0f); });
    for (int variant = 0; variant < 4; ++variant)
        image.Fill(atlas.Stones[variant],
                   [variant](float s, float t) { return vec4(StoneColour(variant, s, t), 1.0f); });
    for (int variant = 0; variant < 2; ++variant)
        image.Fill(atlas.Blades[variant],
                   [variant](float s, float t) { return vec4(BladeColour(variant, s, t), 1.0f); });
    return image;
}

MeshData BedMesh(const Region& region)
{
    MeshData mesh{.Name = "Riverbed"};
    AddGrid(mesh, GridSteps, GridSteps,
            [&](int i, int j)
            {
                const float s = static_cast<float>(i) / GridSteps, t = static_cast<float>(j) / GridSteps;
                const vec2 p(FromGrid(s * 2.0f - 1.0f), FromGrid(t * 2.0f - 1.0f));
                return GridVertex{vec3(p, BedHeight(p)), BedNormal(p), region.Uv(s, t)};
            });
    return mesh;
}

// A rounded, flattened boulder half sunk into the sand.
void AddStone(MeshData& mesh, vec2 at, float radius, float flatness, int variant, const Region& region)
{
    constexpr int Around = 8, Up = 5;
    const vec3 centre(at, BedHeight(at) + radius * flatness * 0.1f);
    const auto seed = static_cast<std::uint32_t>(variant * 17 + static_cast<int>(at.x * 13.0f + at.y * 7.0f));
    AddGrid(mesh, Around, Up,
            [&](int i, int j)
            {
                const float azimuth = 2.0f * Pi * static_cast<float>(i % Around) / Around;
                // From a little below the equator (hidden in the sand) up to the top.
                const float elevation = -0.35f + (Pi / 2.0f + 0.35f) * static_cast<float>(j) / Up;
                const vec3 direction(std::cos(elevation) * std::cos(azimuth),
                                     std::cos(elevation) * std::sin(azimuth), std::sin(elevation));
                const float lump = j == Up ? 1.0f : 0.8f + 0.4f * Noise::Hash(i % Around, j, seed);
                const vec3 scale(radius * lump, radius * lump * 0.85f, radius * flatness * lump);
                const vec3 normal = glm::normalize(direction / scale);
                return GridVertex{centre + direction * scale, normal,
                                  region.Uv(static_cast<float>(i) / Around, static_cast<float>(j) / Up)};
            });
}

// Ribbon-leaved water plants; each leaf has a front and a back, since back faces are culled.
void AddPlant(MeshData& mesh, vec2 at, float height, Random& random, const Region& region)
{
    const int leaves = 5 + random.Below(3);
    for (int leaf = 0; leaf < leaves; ++leaf)
    {
        const float facing = random.Range(0.0f, Pi);
        const vec3 across(std::cos(facing), std::sin(facing), 0.0f);
        const vec3 face(-across.y, across.x, 0.0f);
        const vec2 foot = at + vec2(random.Range(-0.25f, 0.25f), random.Range(-0.25f, 0.25f));
        const float tall = height * random.Range(0.6f, 1.0f);
        const float lean = random.Range(0.2f, 0.6f);
        const float width = random.Range(0.07f, 0.12f);
        constexpr int Segments = 3;
        for (const float side : {1.0f, -1.0f})
        {
            // Lit from above: the leaves' normals lean up.
            const vec3 normal = glm::normalize(face * side + vec3(0.0f, 0.0f, 0.7f));
            const auto first = static_cast<std::uint32_t>(mesh.Positions.size());
            for (int k = 0; k <= Segments; ++k)
            {
                const float f = static_cast<float>(k) / Segments;
                // The current bends the leaves downstream (+Y).
                const vec3 spine(foot.x, foot.y + lean * f * f * tall, BedHeight(foot) - 0.1f + tall * f);
                const float w = width * (1.0f - 0.6f * f);
                mesh.AddVertex(spine - across * w, normal, region.Uv(0.0f, f));
                mesh.AddVertex(spine + across * w, normal, region.Uv(1.0f, f));
            }
            for (std::uint32_t k = 0; k < Segments; ++k)
            {
                const std::uint32_t a = first + k * 2;
                if (side > 0.0f)
                    mesh.AddQuad(a + 1, a, a + 2, a + 3);
                else
                    mesh.AddQuad(a, a + 1, a + 3, a + 2);
            }
        }
    }
}

} // namespace

void WriteFishingGround(const std::filesystem::path& assets)
{
    Image probe(1024, 1024);
    const Atlas atlas = Layout(probe);
    PaintGround(atlas).WritePng(assets / "Ground.png", false);

    MeshData map = BedMesh(atlas.Bed);
    Random random(0x6A0Du);
    for (int i = 0; i < 14; ++i)
    {
        const vec2 at(random.Range(-22.0f, 22.0f), random.Range(-22.0f, 22.0f));
        AddStone(map, at, random.Range(0.35f, 1.3f), random.Range(0.45f, 0.7f), i % 4, atlas.Stones[i % 4]);
    }
    for (int i = 0; i < 9; ++i)
    {
        vec2 at(random.Range(-20.0f, 20.0f), random.Range(-20.0f, 20.0f));
        // Out from under the camera, where a plant would fill the whole view.
        if (std::abs(at.x) < 3.0f && std::abs(at.y) < 3.0f)
            at += vec2(4.0f, 0.0f);
        // The tallest leaves stay clear of the camera's cube and the fish's layer.
        const float height = std::min(random.Range(1.0f, 1.8f), -1.4f - BedHeight(at));
        AddPlant(map, at, height, random, atlas.Blades[i % 2]);
    }
    WriteFbx(assets / "m_map.fbx", {map});
}

} // namespace Tools
