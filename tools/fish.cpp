/*
 * Generates the fish assets: a modelled mesh, skin textures in a common and a rare palette, and
 * small interface pictograms. One profile table, read through SectionAt, gives the body's height,
 * width and centre along its length. Both the mesh and the skin painter use that table, so the
 * belly, back, gills and eye in the texture line up with the geometry. Each mesh vertex takes its
 * texture coordinate from its side-view position, so one texture covers both flanks and every fin.
 * WriteFish paints the skins before it builds the mesh, because the mesh takes its UVs from the
 * common image's region.
 */
#include <array>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "tools/angles.hpp"
#include "tools/fbx_writer.hpp"
#include "tools/image.hpp"
#include "tools/mesh_builder.hpp"
#include "tools/noise.hpp"
#include "tools/scenes.hpp"

namespace Tools
{

namespace
{

using glm::mix;
using glm::vec2;
using glm::vec3;
using glm::vec4;

// The fish is 0.4 long: nose at y = 0.2, tail tip at y = -0.2; the body runs from the narrow
// stalk before the tail (u = 0) to the nose (u = 1). The fish is mirror-symmetric in X.
constexpr float StalkY = -0.125f, NoseY = 0.2f, TailY = -0.2f;
// Maps u to the position along the body: u = 0 gives -0.125 at the stalk, u = 1 gives 0.2 at the
// nose, and u = 0.5 gives 0.0375.
float BodyY(float u)
{
    return StalkY + (NoseY - StalkY) * u;
}

// A body cross-section at U: the ellipse's half-height and half-width, plus the vertical offset of
// its centre.
struct Section
{
    float U, HalfHeight, HalfWidth, Centre;
};
// The rows must rise in U from 0 to 1; the nose row has zero size, so the body closes to a point
// there.
constexpr std::array<Section, 9> Profile{{
    {0.00f, 0.013f, 0.006f, 0.000f},
    {0.12f, 0.019f, 0.009f, 0.001f},
    {0.30f, 0.035f, 0.017f, 0.003f},
    {0.50f, 0.046f, 0.023f, 0.004f},
    {0.68f, 0.045f, 0.024f, 0.004f},
    {0.82f, 0.038f, 0.022f, 0.002f},
    {0.92f, 0.027f, 0.017f, 0.000f},
    {0.97f, 0.016f, 0.011f, -0.002f},
    {1.00f, 0.000f, 0.000f, -0.004f},
}};

Section SectionAt(float u)
{
    for (std::size_t k = 1; k < Profile.size(); ++k)
        if (u <= Profile[k].U)
        {
            const Section& a = Profile[k - 1];
            const Section& b = Profile[k];
            const float f = SmoothStep(0.0f, 1.0f, (u - a.U) / (b.U - a.U));
            return {u, mix(a.HalfHeight, b.HalfHeight, f), mix(a.HalfWidth, b.HalfWidth, f),
                    mix(a.Centre, b.Centre, f)};
        }
    return Profile.back();
}

float Top(float u)
{
    return SectionAt(u).Centre + SectionAt(u).HalfHeight;
}
float Bottom(float u)
{
    return SectionAt(u).Centre - SectionAt(u).HalfHeight;
}

// Texture: the fish seen from its side, nose to the right; both flanks share it.
constexpr float ViewLow = -0.065f, ViewHigh = 0.1f;
// Gives texture coordinates from the length (0 at the tail tip, 1 at the nose) and the height
// within ViewLow..ViewHigh. Because x is ignored, mirrored points share the same texels.
vec2 SideView(const vec3& p)
{
    return {(p.y - TailY) / (NoseY - TailY), (p.z - ViewLow) / (ViewHigh - ViewLow)};
}
// A corner of the side view that no part covers holds the colour of the side fins.
constexpr vec2 SideFinPatch{0.05f, 0.93f};

// The UV of every vertex is its side-view position passed through region.Uv.
MeshData FishMesh(const Region& region)
{
    MeshData mesh{.Name = "Tarv"};
    auto uv = [&](const vec3& p)
    {
        const vec2 st = SideView(p);
        return region.Uv(st.x, st.y);
    };

    // Body: elliptic rings from the stalk to just before the nose, closed by a point at each end.
    constexpr int Around = 12, Rings = 14;
    // Raising to the power 1.3 bunches the rings toward the nose: j = 0 gives u = 0 and j = Rings
    // gives u = 0.97, which leaves the last stretch to the nose point.
    auto ringU = [](int j) { return 0.97f * (1.0f - std::pow(1.0f - static_cast<float>(j) / Rings, 1.3f)); };
    AddGrid(mesh, Around, Rings,
            [&](int i, int j)
            {
                const Section section = SectionAt(ringU(j));
                // The seam runs along the belly.
                const float angle = Pi + 2.0f * Pi * static_cast<float>(i) / Around;
                const vec3 p(section.HalfWidth * std::sin(angle), BodyY(section.U),
                             section.Centre + section.HalfHeight * std::cos(angle));
                return GridVertex{p, vec3(0.0f), uv(p)};
            });
    // Ring j starts at index j * stride. This holds because the grid is the first thing added to
    // the empty mesh, with Around + 1 vertices per ring.
    const auto stride = static_cast<std::uint32_t>(Around + 1);
    // The stalk point sits 0.006 behind the first ring, so the tail end closes to a short point.
    const vec3 nose(0.0f, NoseY, Profile.back().Centre), stalk(0.0f, StalkY - 0.006f, 0.0f);
    const auto noseIndex = mesh.AddVertex(nose, vec3(0.0f, 1.0f, 0.0f), uv(nose));
    const auto stalkIndex = mesh.AddVertex(stalk, vec3(0.0f, -1.0f, 0.0f), uv(stalk));
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(Around); ++i)
    {
        // Fans close the last ring onto the nose and the first ring onto the stalk. The two fans
        // list their vertices in opposite order, so each one faces outward.
        mesh.AddTriangle(Rings * stride + i, Rings * stride + i + 1, noseIndex);
        mesh.AddTriangle(i + 1, i, stalkIndex);
    }
    // Runs before any fin is added, so at this point only the body and its two end points are in
    // the mesh.
    SmoothNormals(mesh, 0, 0);

    // Tail: forked, in the middle plane.
    const float stalkTop = Top(0.0f), stalkBottom = Bottom(0.0f);
    // Fins are flat outlines in the plane x = 0. The tail's two fork tips lie at TailY, and the
    // notch point at -0.171 sits between them.
    AddTwoSided(mesh,
                {{0.0f, StalkY + 0.007f, 0.0f},
                 {0.0f, StalkY + 0.007f, stalkTop - 0.002f},
                 {0.0f, TailY, 0.058f},
                 {0.0f, -0.171f, 0.002f},
                 {0.0f, TailY, -0.052f},
                 {0.0f, StalkY + 0.007f, stalkBottom + 0.002f}},
                uv);
    // Dorsal fin on the back, raked backwards.
    AddTwoSided(mesh,
                {{0.0f, BodyY(0.62f), Top(0.62f) - 0.005f},
                 {0.0f, BodyY(0.46f), Top(0.5f) + 0.036f},
                 {0.0f, BodyY(0.37f), Top(0.38f) + 0.007f},
                 {0.0f, BodyY(0.39f), Top(0.39f) - 0.005f}},
                uv);
    // A small fin under the tail half.
    AddTwoSided(mesh,
                {{0.0f, BodyY(0.12f), Bottom(0.12f) + 0.003f},
                 {0.0f, BodyY(0.27f), Bottom(0.27f) + 0.004f},
                 {0.0f, BodyY(0.17f), Bottom(0.2f) - 0.02f},
                 {0.0f, BodyY(0.08f), Bottom(0.1f) - 0.006f}},
                uv);
    // Side fins behind the gills, one on each flank.
    const Section chest = SectionAt(0.78f);
    // One pass for each flank: side flips x and the direction the fin leans outward.
    for (const float side : {1.0f, -1.0f})
    {
        const float x = side * chest.HalfWidth * 0.8f;
        const float z = chest.Centre - chest.HalfHeight * 0.55f;
        AddTwoSided(mesh,
                    {{x, BodyY(0.8f), z},
                     {x + side * 0.02f, BodyY(0.6f), z - 0.014f},
                     {x + side * 0.004f, BodyY(0.7f), z + 0.006f}},
                    [&](const vec3&) { return region.Uv(SideFinPatch.x, SideFinPatch.y); });
    }
    return mesh;
}

struct Palette
{
    vec3 Belly, Flank, FlankHigh, Back, Band, Spot, Fin, FinEdge;
    bool Spotted;
};

// Only Common has Spotted set, so only the common fish gets spots on its skin and fins.
const Palette Common{Rgb(0xE6ECE3), Rgb(0xA8BFA2), Rgb(0x7E9C76), Rgb(0x2E4A33), Rgb(0xC7B2AE),
                     Rgb(0x1F2E1C), Rgb(0x6C7C60), Rgb(0x9AA88C), true};
const Palette Rare{Rgb(0xFFF0B0), Rgb(0xF7C936), Rgb(0xEBA21C), Rgb(0xB2570E), Rgb(0xFFE98A),
                   Rgb(0x9A4A0A), Rgb(0xE8602A), Rgb(0xFFB060), false};

// fromBody is the distance past the body's outline. The colour turns from Fin to FinEdge between
// 0.01 and 0.04, and the rays vary the brightness by up to 15%.
vec3 FinColour(const Palette& palette, vec2 p, float fromBody)
{
    // Rays fan out from the body.
    const float rays = 0.85f + 0.15f * std::sin(p.y * 900.0f + p.x * 500.0f);
    vec3 colour = mix(palette.Fin, palette.FinEdge, SmoothStep(0.01f, 0.04f, fromBody)) * rays;
    if (palette.Spotted && Noise::Voronoi(p * 110.0f, 307u).Distance < 0.18f)
        colour = mix(colour, palette.Spot, 0.7f);
    return colour;
}

// Turns s and t back into a side-view position p. The side-fin patch, points before the stalk or
// past the nose, and points above or below the outline all get fin colour; everything else gets
// skin. For example, s = 0.5 gives p.x = 0 and u ≈ 0.385.
vec3 SkinColour(const Palette& palette, float s, float t)
{
    const vec2 p(TailY + s * (NoseY - TailY), ViewLow + t * (ViewHigh - ViewLow));
    if (glm::distance(vec2(s, t), SideFinPatch) < 0.06f)
        return FinColour(palette, p, 0.02f);
    const float u = (p.x - StalkY) / (NoseY - StalkY);
    if (u < 0.0f || u > 1.0f)
        return FinColour(palette, p, StalkY - p.x);
    const Section section = SectionAt(u);
    // v is 0 at the belly and 1 at the back; the 1e-6 keeps the division finite at the nose, where
    // the half-height is 0.
    const float v = (p.y - (section.Centre - section.HalfHeight)) / (2.0f * section.HalfHeight + 1e-6f);
    if (v < 0.0f || v > 1.0f)
        return FinColour(palette, p,
                         v < 0.0f ? -v * section.HalfHeight * 2.0f : (v - 1.0f) * section.HalfHeight * 2.0f);

    // Pale belly, bright flank, dark back.
    vec3 colour = mix(palette.Belly, palette.Flank, SmoothStep(0.18f, 0.4f, v));
    colour = mix(colour, palette.FlankHigh, SmoothStep(0.5f, 0.66f, v));
    // The sine along u makes the edge of the dark back wavy.
    colour = mix(colour, palette.Back, SmoothStep(0.66f, 0.86f, v + 0.04f * std::sin(u * 30.0f)));
    // A pale band peaks at v = 0.47 and is gone 0.07 away on either side.
    colour = mix(colour, palette.Band, 0.45f * (1.0f - SmoothStep(0.0f, 0.07f, std::abs(v - 0.47f))));
    // Scales: a fine lattice of glints.
    const vec2 scale(p.x * 420.0f, p.y * 420.0f + 0.5f * std::floor(p.x * 420.0f));
    const vec2 cell = scale - glm::floor(scale);
    colour *= 0.94f + 0.1f * SmoothStep(0.2f, 0.0f, glm::distance(cell, vec2(0.5f, 0.7f)));
    if (palette.Spotted && v > 0.45f &&
        Noise::Voronoi(p * 120.0f, 311u).Distance < 0.16f + 0.1f * (v - 0.45f))
        colour = mix(colour, palette.Spot, 0.8f);

    // Gill cover, mouth and eye.
    const float gill = 0.84f - 0.05f * (v - 0.5f) * (v - 0.5f) * 4.0f;
    if (std::abs(u - gill) < 0.008f && v > 0.15f && v < 0.85f)
        colour *= 0.7f;
    if (u > 0.955f && std::abs(v - 0.4f) < 0.05f)
        colour *= 0.5f;
    // A black pupil within 0.0042 of the eye's centre, a gold iris out to 0.0068, and a white
    // glint just up and forward of the centre.
    const vec2 eye(BodyY(0.925f), SectionAt(0.925f).Centre + 0.3f * SectionAt(0.925f).HalfHeight);
    const float fromEye = glm::distance(p, eye);
    if (fromEye < 0.0068f)
        colour = fromEye < 0.0042f ? Rgb(0x0C0C10) : mix(Rgb(0xE2CF86), Rgb(0xB7A25A), fromEye / 0.0068f);
    if (glm::distance(p, eye + vec2(0.0012f, 0.0014f)) < 0.0012f)
        colour = vec3(1.0f);
    return colour;
}

Image PaintSkin(const Palette& palette)
{
    // The image is 256 by 128 and every texel is opaque.
    Image image(256, 128);
    image.Fill(image.Whole(), [&](float s, float t) { return vec4(SkinColour(palette, s, t), 1.0f); });
    return image;
}

// The interface legend's pictogram: a fish facing right with a dark outline, on transparency.
bool InsideIcon(vec2 p)
{
    // The body is an ellipse centred at (27, 12.5) with radii 16 and 7.2, in the icon's pixel
    // units. A point is inside when the squared scaled offset is at most 1.
    const vec2 body = (p - vec2(27.0f, 12.5f)) / vec2(16.0f, 7.2f);
    if (glm::dot(body, body) <= 1.0f)
        return true;
    // Forked tail, as three half-planes plus the notch.
    const bool tail = p.x >= 3.0f && p.x <= 14.0f && std::abs(p.y - 12.5f) <= 1.5f + (14.0f - p.x) * 0.85f &&
                      !(p.x < 7.5f && std::abs(p.y - 12.5f) < (7.5f - p.x) * 0.9f);
    // The dorsal fin is a sloping band from y = 3 to y = 7 over the top of the body.
    const bool dorsal = p.y >= 3.0f && p.y <= 7.0f && p.x >= 20.0f + (7.0f - p.y) * 0.9f && p.x <= 28.0f;
    return tail || dorsal;
}

vec4 IconSample(const Palette& palette, vec2 p)
{
    if (!InsideIcon(p))
    {
        // A point outside the shape but within 1.4 of it, tested in 8 directions, is drawn as the
        // dark outline.
        for (int k = 0; k < 8; ++k)
        {
            const float a = 2.0f * Pi * static_cast<float>(k) / 8.0f;
            if (InsideIcon(p + 1.4f * vec2(std::cos(a), std::sin(a))))
                return vec4(palette.Back * 0.35f, 1.0f);
        }
        return vec4(0.0f);
    }
    // Here p.y = 5 gives v = 1 and p.y = 20 gives v = 0.
    const float v = 1.0f - (p.y - 5.0f) / 15.0f; // 1 at the back, 0 at the belly
    vec3 colour = mix(palette.Belly, palette.Flank, SmoothStep(0.15f, 0.45f, v));
    colour = mix(colour, palette.Back, SmoothStep(0.6f, 0.85f, v));
    // Points behind x = 13 (the tail) or above y = 6 (the dorsal fin) take the fin colour.
    if (p.x < 13.0f || p.y < 6.0f)
        colour = palette.Fin;
    const float eye = glm::distance(p, vec2(37.5f, 11.0f));
    if (eye < 2.4f)
        colour = eye < 1.3f ? Rgb(0x101014) : vec3(0.97f);
    return vec4(colour, 1.0f);
}

Image PaintIcon(const Palette& palette)
{
    Image image(48, 24);
    // Each pixel averages a 4 by 4 grid of samples taken at the centres of its sub-cells.
    constexpr int Samples = 4;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
        {
            // Averaged in premultiplied form, so that the edges blend without dark fringes.
            vec4 sum(0.0f);
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx)
                {
                    const vec2 p(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / Samples,
                                 static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / Samples);
                    const vec4 sample = IconSample(palette, p);
                    sum += vec4(vec3(sample) * sample.a, sample.a);
                }
            sum /= static_cast<float>(Samples * Samples);
            // Dividing by the alpha undoes the premultiplication: for example, 6 opaque samples
            // out of 16 give an alpha of 0.375 and the average of their colours. Fully transparent
            // pixels are set to zero, which avoids dividing by zero.
            image.At(x, y) = sum.a > 0.0f ? vec4(vec3(sum) / sum.a, sum.a) : vec4(0.0f);
        }
    return image;
}

} // namespace

// The rare skin has the same layout as the common one, so a single mesh, mapped to the common
// image's region, serves both textures.
void WriteFish(const std::filesystem::path& assets)
{
    const Image common = PaintSkin(Common);
    common.WritePng(assets / "t_tarv_1.png", false);
    PaintSkin(Rare).WritePng(assets / "t_tarv_2.png", false);
    WriteFbx(assets / "m_tarv.fbx", {FishMesh(common.Whole())});
    PaintIcon(Common).WritePng(assets / "UI/t_r_tarv_1.png", false);
    PaintIcon(Rare).WritePng(assets / "UI/t_r_tarv_2.png", false);
}

} // namespace Tools
