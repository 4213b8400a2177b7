/*
 * Paints the title scene's textures procedurally. The environment image holds the sky in its top
 * rows and the valley ground below. The spruce atlas holds needle strips, bark and an underside,
 * and the river has its own strip. Each texel's UV is turned back into a scene position with the
 * same TitleLayout functions and UV mappings the meshes use. That lets mud, meadow, forest and
 * water colours follow the real heights and shoreline. The Region functions define the atlas
 * layout, and the mesh builders call them as well.
 */
#include "tools/title_textures.hpp"

#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "tools/angles.hpp"
#include "tools/noise.hpp"
#include "tools/title_layout.hpp"

namespace Tools::TitleTextures
{

namespace
{

using glm::mix;
using glm::vec2;
using glm::vec3;
using glm::vec4;
using namespace TitleLayout;

// The distant ground blends toward this colour.
const vec3 Haze = Rgb(0x9DB4C4);

// Far mountains beyond the hills, painted on the sky: their outline in degrees above the horizon.
float MountainTop(float azimuthDegrees)
{
    // The outline starts 4 degrees above the horizon, and noise over azimuth lifts it further.
    return 4.0f + 12.0f * Noise::Fractal(vec2(azimuthDegrees / 22.0f, 3.0f), 4, 131u);
}

vec3 Sky(float azimuthDegrees, float elevationDegrees)
{
    const float e = elevationDegrees;
    const vec3 horizon = Rgb(0xF2E2C4), low = Rgb(0xC4DAEC), high = Rgb(0x7FAEDD), zenith = Rgb(0x5F93D0);
    // Three bands blend by elevation: toward the horizon colour at or below about -2 degrees,
    // through the lower blues, up to the zenith colour above about 75.
    vec3 colour = e < 8.0f    ? mix(horizon, low, SmoothStep(-2.0f, 8.0f, e))
                  : e < 30.0f ? mix(low, high, SmoothStep(8.0f, 30.0f, e))
                              : mix(high, zenith, SmoothStep(30.0f, 75.0f, e));
    // The light comes from the upper left, behind the camera: the left of the sky glows warmer.
    const float glow =
        std::exp(-std::pow((azimuthDegrees + 75.0f) / 45.0f, 2.0f)) * std::exp(-std::max(e, 0.0f) / 14.0f);
    // The glow peaks at azimuth -75 degrees, fades over about 45 degrees to either side, and
    // weakens with elevation.
    colour = mix(colour, Rgb(0xF6C996), 0.55f * glow);

    // Fair-weather clouds on a plane high above, thinning toward the horizon.
    if (e > 1.0f)
    {
        const float a = azimuthDegrees * Degree, el = e * Degree;
        // Projecting the view direction onto a plane spaces clouds by the cotangent, so at 5
        // degrees they lie about 25 away and at 45 degrees about 2.2 away, crowding toward the
        // horizon.
        const vec2 onPlane = vec2(std::sin(a), std::cos(a)) * (std::cos(el) / std::sin(el)) * 2.2f;
        const vec2 drift(onPlane.x * 0.8f, onPlane.y * 1.6f);
        // The noise is stretched more in y than in x.
        const float shape = Noise::Fractal(drift, 5, 71u);
        // Thin where the title's texts stand, so that they read clearly.
        const float textBand = SmoothStep(12.0f, 18.0f, e) * (1.0f - SmoothStep(34.0f, 42.0f, e));
        // Between about 18 and 34 degrees the cover drops to 15%.
        const float cover =
            SmoothStep(0.5f, 0.72f, shape) * SmoothStep(2.0f, 9.0f, e) * (1.0f - 0.85f * textBand);
        // Where the shape sample exceeds this one, sampled at a small offset, the cloud turns grey
        // with shade.
        const float lit = Noise::Fractal(drift + vec2(-0.08f, 0.05f), 4, 71u);
        const vec3 sunny = mix(Rgb(0xFFF6EA), Rgb(0xFFE4C4), glow);
        const vec3 cloud = mix(sunny, Rgb(0xB9BFD0), SmoothStep(0.0f, 0.12f, shape - lit) * 0.8f);
        colour = mix(colour, cloud, 0.85f * cover);
    }
    const float top = MountainTop(azimuthDegrees);
    if (e < top)
    {
        // Blue with distance, lighter toward their feet in the valley mist.
        const float ridges = Noise::Fractal(vec2(azimuthDegrees / 4.0f, e / 1.5f), 3, 137u);
        vec3 mountain = mix(Rgb(0x7F98B2), Rgb(0x6C86A3), ridges);
        // The foot of the mountains is lightened toward the mist colour by up to 70%.
        mountain = mix(mountain, Rgb(0xC8D6E0), 0.3f + 0.4f * SmoothStep(top - 1.0f, -1.0f, e));
        // The colour crosses over one degree around the outline, which gives a soft edge.
        colour = mix(mountain, colour, SmoothStep(top - 0.6f, top + 0.4f, e));
    }
    return colour;
}

vec3 Forest(vec2 p, float height)
{
    // Each Voronoi cell acts as one crown, with `stand` varying the green between groups of trees.
    const Noise::Cell crown = Noise::Voronoi(p / 1.1f, 83u);
    const float stand = Noise::Fractal(p / 10.0f, 3, 89u);
    const vec3 dark = Rgb(0x1C3420), light = mix(Rgb(0x2F5A2C), Rgb(0x45683A), stand);
    // Colours darken toward the cells' edges, which reads as gaps between the crowns.
    vec3 colour = mix(light, dark, 0.7f * SmoothStep(0.25f, 0.8f, crown.Distance));
    // Birches and larches among the spruces.
    if (crown.Id > 0.9f)
        colour = mix(colour, Rgb(0x7E8E40), 0.5f);
    // Higher ground is up to 10% brighter, capped at a height of 10.
    return colour * (0.9f + 0.02f * std::min(height, 10.0f));
}

vec3 Meadow(vec2 p, float range)
{
    const float patches = Noise::Fractal(p / 5.0f, 4, 41u);
    const float dry = SmoothStep(0.55f, 0.78f, Noise::Fractal(p / 13.0f, 3, 53u));
    vec3 colour = mix(Rgb(0x5A8A32), Rgb(0x86AC47), SmoothStep(0.3f, 0.7f, patches));
    colour = mix(colour, Rgb(0xB0B458), dry * 0.7f);
    // Blades and tufts: fine detail only where it can be seen.
    const float detail = range < 30.0f ? Noise::Value(p * 5.0f, 47u) : Noise::Value(p * 1.2f, 47u);
    colour *= 0.88f + 0.24f * detail;
    if (range > 4.0f && range < 20.0f)
    {
        // One hash per 1/12-unit cell gives about 1.2% of cells a flower, split evenly among three
        // colours.
        const float flower = Noise::Hash(static_cast<int>(std::floor(p.x * 12.0f)),
                                         static_cast<int>(std::floor(p.y * 12.0f)), 61u);
        if (flower < 0.012f)
            colour = flower < 0.004f ? Rgb(0xF4F1E4) : flower < 0.008f ? Rgb(0xF2D34B) : Rgb(0xB58AD6);
    }
    return colour;
}

vec3 GroundColour(vec2 p)
{
    const GroundPoint ground = Ground(p.x, p.y);
    const float d = p.y - Camera.y;
    // The submerged bed shades from silt to darker stone up to 1.5 past the shoreline.
    if (ground.Shore < 0.0f && ground.Height < WaterLevel(d))
        return mix(Rgb(0x6B6248), Rgb(0x4A4A3A), SmoothStep(0.0f, -1.5f, ground.Shore));

    vec3 colour = Meadow(p, ground.Range);
    // Wet mud and pebbles at the waterline, bare earth on the steep bank above.
    const Noise::Cell pebble = Noise::Voronoi(p * 3.0f, 67u);
    const vec3 mud =
        mix(Rgb(0x6E5A43), Rgb(0x9A8C78), pebble.Distance < 0.3f ? 0.5f + 0.5f * pebble.Id : 0.0f);
    // Only the bank just above the water is bare; the slopes of the hills are not.
    const float aboveWater = ground.Height - WaterLevel(d);
    // Bare earth and mud appear only within about 1.2 of the water's height.
    const float nearWater = 1.0f - SmoothStep(0.6f, 1.2f, aboveWater);
    // Noise shifts the edge of the bare earth along the shore.
    const float earth = 1.0f - SmoothStep(0.6f, 1.8f, ground.Shore + 0.6f * Noise::Value(p * 1.5f, 73u));
    colour = mix(colour, Rgb(0x86704F), earth * 0.8f * nearWater);
    colour = mix(colour, mud, (1.0f - SmoothStep(0.15f, 0.7f, ground.Shore)) * nearWater);

    // The forest edge starts around range 44 to 56, and noise makes it ragged.
    const float wooded = SmoothStep(44.0f, 56.0f, ground.Range + 8.0f * Noise::Fractal(p / 9.0f, 2, 79u));
    colour = mix(colour, Forest(p, ground.Height - WaterLevel(d)), wooded);
    // Haze reaches 45% at range 95.
    return mix(colour, Haze, 0.45f * SmoothStep(22.0f, 95.0f, ground.Range));
}

vec3 Needles(int variant, float s, float t)
{
    static const vec3 darks[SpruceVariants] = {Rgb(0x183D27), Rgb(0x1E4430), Rgb(0x253F1F), Rgb(0x173830)};
    static const vec3 lights[SpruceVariants] = {Rgb(0x3F7338), Rgb(0x4F7F45), Rgb(0x5E7F33), Rgb(0x3C6A52)};
    const float v = static_cast<float>(variant);
    // `s` runs around the cone and makes eleven lobes per turn, which wobble with `t`.
    const float phase = s * 11.0f + 0.12f * std::sin(t * 7.0f + v);
    const float lobe = 0.5f + 0.5f * std::cos(TwoPi * phase);
    // Branch tips catch the light toward the rim; the inside toward the trunk is shaded.
    float light = 0.25f + 0.55f * lobe * std::pow(1.0f - t, 0.6f);
    const float needle =
        Noise::Value(vec2(s * 140.0f + t * 30.0f, t * 70.0f), 91u + static_cast<unsigned>(variant));
    light *= 0.75f + 0.5f * needle;
    // An extra highlight lights the outermost tenth at the rim.
    if (t < 0.1f)
        light += 0.25f * lobe * (1.0f - t / 0.1f);
    // Clamping keeps the highlight from overshooting the light colour.
    return mix(darks[variant], lights[variant], glm::clamp(light, 0.0f, 1.0f));
}

vec3 Water(float s, float t)
{
    // This inverts RiverMesh's mapping, turning each texel back into the water point it covers.
    const float d = RowDistance(t * static_cast<float>(Rows));
    const float across = (s - 0.5f) * 2.0f;
    const float x = RiverCentre(d) + across * (RiverHalfWidth(d) + 0.25f);
    const vec2 p(x, d);

    const float edge = std::abs(across);
    // The water lightens toward the banks.
    vec3 colour = mix(Rgb(0x255A69), Rgb(0x4A8276), SmoothStep(0.35f, 0.95f, edge));
    // Far away the water mirrors the bright sky.
    colour = mix(colour, Rgb(0xC9DCEA), 0.6f * SmoothStep(6.0f, 70.0f, d));
    // Ripples lie across the current: short in the direction of flow, long across it.
    const float ripple = Noise::Fractal(vec2(p.x * 0.7f, p.y * 4.5f), 3, 97u);
    // The ripple noise is scaled 4.5 in y against 0.7 in x, which packs it along the current.
    colour *= 0.9f + 0.2f * SmoothStep(0.2f, 0.5f, ripple);
    // Glints grow stronger with distance.
    const float glint = SmoothStep(0.66f, 0.74f, ripple) * (0.4f + 0.6f * SmoothStep(0.0f, 30.0f, d));
    colour = mix(colour, Rgb(0xFBEBCB), 0.75f * glint);
    // Foam lines where the current runs along the banks.
    const float foam = SmoothStep(0.7f, 0.85f, Noise::Value(vec2(across * 6.0f, d * 0.5f), 101u)) *
                       SmoothStep(0.75f, 0.95f, edge);
    return mix(colour, Rgb(0xE4EEE8), 0.6f * foam);
}

} // namespace

Region SkyRegion(const Image& image)
{
    // The sky takes the top SkyRows rows and the ground the rest.
    return image.Sub(0, 0, EnvironmentSize, SkyRows);
}
Region GroundRegion(const Image& image)
{
    return image.Sub(0, SkyRows, EnvironmentSize, EnvironmentSize - SkyRows);
}

Image PaintEnvironment()
{
    Image image(EnvironmentSize, EnvironmentSize);
    image.Fill(SkyRegion(image),
               [](float s, float t) {
                   return vec4(Sky((s * 2.0f - 1.0f) * SkyAzimuth, SkyLowest + t * (SkyHighest - SkyLowest)),
                               1.0f);
               });
    image.Fill(GroundRegion(image),
               [](float s, float t)
               {
                   // The ground mesh's columns and rows, continued between the vertices.
                   const float d = RowDistance(t * static_cast<float>(Rows));
                   const std::vector<float> columns = GroundColumns(d);
                   // The lateral position is interpolated between the row's column offsets, as the
                   // mesh does between its vertices.
                   const float at = s * static_cast<float>(columns.size() - 1);
                   // Clamping the index to the last segment means s = 1 lands on the final column
                   // with a fraction of 1.
                   const auto index = std::min(static_cast<std::size_t>(at), columns.size() - 2);
                   const float lateral =
                       mix(columns[index], columns[index + 1], at - static_cast<float>(index));
                   return vec4(GroundColour(vec2(RiverCentre(d) + lateral, Camera.y + d)), 1.0f);
               });
    return image;
}

Region NeedleRegion(const Image& image, int variant)
{
    // The needle strips are 128 wide and 384 tall and sit side by side from x = 0.
    return image.Sub(variant * 128, 0, 128, 384);
}
Region BarkRegion(const Image& image)
{
    // Below the needles, bark fills the left 256 by 128 and the underside fills the right 256 by
    // 128.
    return image.Sub(0, 384, 256, 128);
}
Region UndersideRegion(const Image& image)
{
    return image.Sub(256, 384, 256, 128);
}

Image PaintSpruce()
{
    Image image(512, 512);
    for (int variant = 0; variant < SpruceVariants; ++variant)
        image.Fill(NeedleRegion(image, variant),
                   [variant](float s, float t) { return vec4(Needles(variant, s, t), 1.0f); });
    image.Fill(BarkRegion(image),
               [](float s, float t)
               {
                   // Grain is fine across s and long along t, so its streaks run along the trunk.
                   const float grain = Noise::Value(vec2(s * 48.0f, t * 3.0f), 107u);
                   // Cracks cover the darkest streaks.
                   const float crack = SmoothStep(0.78f, 0.9f, Noise::Value(vec2(s * 24.0f, t * 6.0f), 109u));
                   return vec4(mix(mix(Rgb(0x4A3222), Rgb(0x7A5A3E), grain), Rgb(0x2A1C14), crack), 1.0f);
               });
    image.Fill(UndersideRegion(image),
               [](float s, float t)
               {
                   const float twigs = Noise::Value(vec2(s * 40.0f, t * 20.0f), 113u);
                   return vec4(mix(Rgb(0x132619), Rgb(0x2B3B22), twigs), 1.0f);
               });
    return image;
}

Image PaintRiver()
{
    // The river texture is one strip: s runs across the water and t along the rows.
    Image image(256, 1024);
    image.Fill(image.Whole(), [](float s, float t) { return vec4(Water(s, t), 1.0f); });
    return image;
}

} // namespace Tools::TitleTextures
