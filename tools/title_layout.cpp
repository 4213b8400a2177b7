/*
 * Lays out the title valley as functions of forward distance from the camera. It defines a winding
 * river that narrows and rises as it recedes, and a height field with a river bed, banks, a noisy
 * meadow and a ring of hills. It also places a seeded set of spruces. The ground and river mesh
 * builders and the texture painters call these same functions.
 */
#include "tools/title_layout.hpp"

#include <algorithm>
#include <cmath>

#include "tools/angles.hpp"
#include "tools/image.hpp"
#include "tools/noise.hpp"
#include "tools/random.hpp"

namespace Tools::TitleLayout
{

// Row 0 lies 0.4 ahead and row 48 about 88.3, just inside GroundRadius; the power of 1.8 brings
// row 24 in to only about 25.6.
float RowDistance(float row)
{
    // Dense rows near the camera, where the ground fills most of the picture.
    return 0.4f + (GroundRadius - 0.6f) * std::pow(row / static_cast<float>(Rows), 1.8f);
}

// Two sines of different wavelengths make the river wander, and at d = 0 its middle sits near x =
// -0.35.
float RiverCentre(float d)
{
    return 1.4f * std::sin(0.09f * d - 0.2f) + 4.5f * std::sin(0.035f * d - 0.15f) + 0.6f;
}

// The half width narrows from 2.8 at the camera to about 1.74 at the last row.
float RiverHalfWidth(float d)
{
    return 2.8f - 0.012f * d;
}

// The water climbs 0.006 per unit, from -0.35 to about 0.18 at the last row.
float WaterLevel(float d)
{
    return -0.35f + 0.006f * d;
}

// The shoreline lies 0.3 inside the water's edge, and the river mesh reaches 0.25 beyond that
// edge.
float ShoreOffset(float d)
{
    return RiverHalfWidth(d) - 0.3f;
}

// Every distance yields 33 offsets, which keeps the ground a regular grid. There are seven fine
// inner steps and ten outer ones spaced by a power of 1.3 out to where the GroundRadius circle
// crosses the row, at least 12 past the shore. The set is then mirrored with zero used once.
std::vector<float> GroundColumns(float d)
{
    const float shore = ShoreOffset(d);
    const std::vector<float> inner{0.0f,         shore * 0.5f, shore,       shore + 0.5f,
                                   shore + 1.5f, shore + 3.0f, shore + 5.5f};
    const float edge =
        std::max(shore + 12.0f, std::sqrt(std::max(0.0f, GroundRadius * GroundRadius - d * d)));
    constexpr int Outer = 10;
    std::vector<float> right = inner;
    for (int k = 1; k <= Outer; ++k)
        right.push_back(inner.back() + (edge - inner.back()) *
                                           std::pow(static_cast<float>(k) / static_cast<float>(Outer), 1.3f));
    std::vector<float> columns;
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        columns.push_back(-*it);
    columns.insert(columns.end(), right.begin() + 1, right.end());
    return columns;
}

GroundPoint Ground(float x, float y)
{
    const float d = y - Camera.y;
    const float lateral = x - RiverCentre(d);
    const float range = std::hypot(x - Camera.x, d);
    const float shore = ShoreOffset(d);
    const float water = WaterLevel(d);
    const float beyond = std::abs(lateral) - shore;

    float height;
    if (beyond < 0.0f)
    {
        // Under water the bed is a parabola, lying at water - 0.05 at the shoreline and water -
        // 0.75 in the middle.
        const float across = lateral / shore;
        height = water - 0.05f - 0.7f * (1.0f - across * across);
    }
    else
    {
        // The bank rises 0.5 over a width that grows with range, and the meadow's noise fades in
        // between 2 and 9 past the shore.
        const float bank = 0.5f * SmoothStep(0.0f, 1.6f + 0.03f * range, beyond);
        const float meadow = 0.02f * beyond + 0.9f *
                                                  (Noise::Fractal(glm::vec2(x, y) / 11.0f, 3, 11u) - 0.5f) *
                                                  SmoothStep(2.0f, 9.0f, beyond);
        height = water + bank + meadow;
    }

    // Wooded hills close the valley; they part where the river comes through.
    const float azimuth = std::atan2(x - Camera.x, d);
    const float ridge = 10.0f + 9.0f * Noise::Fractal(glm::vec2(azimuth * 2.2f, 0.5f), 3, 23u) +
                        4.0f * Noise::Fractal(glm::vec2(x, y) / 13.0f, 2, 29u);
    // On the river's line the hills fall to a quarter of their height; `rise` grows between ranges
    // 46 and 84 and is applied to the power 1.5.
    const float gap = 1.0f - 0.75f * std::exp(-(lateral / 16.0f) * (lateral / 16.0f));
    const float rise = SmoothStep(46.0f, 84.0f, range);
    height += ridge * gap * rise * std::sqrt(rise);

    return {height, beyond, range};
}

std::vector<Spruce> Spruces()
{
    // A fixed seed gives the same forest each run, and the attempt cap ends the loop even if fewer
    // than 40 trees fit.
    Random random(0x5B4CEu);
    std::vector<Spruce> spruces;
    int attempts = 0;
    while (spruces.size() < 40 && attempts++ < 10000)
    {
        const float d = random.Range(8.0f, 66.0f);
        const float side = (spruces.size() % 2 == 0) ? -1.0f : 1.0f;
        const float shore = ShoreOffset(d);
        // Near the camera the trees keep to the sides, out of the view along the river.
        const float nearest = shore + (d < 18.0f ? 4.5f : 1.6f);
        const float offset = random.Range(nearest, shore + 15.0f);
        const float x = RiverCentre(d) + side * offset;
        const float y = Camera.y + d;
        const GroundPoint ground = Ground(x, y);
        // A tree is rejected if it lies beyond range 68 or within 2.2 of a tree already placed.
        if (ground.Range > 68.0f)
            continue;
        const bool crowded = std::any_of(spruces.begin(), spruces.end(),
                                         [&](const Spruce& other)
                                         { return std::hypot(other.Base.x - x, other.Base.y - y) < 2.2f; });
        if (crowded)
            continue;
        const float height = random.Range(3.2f, 8.5f) * (d < 14.0f ? 0.8f : 1.0f);
        // The base sinks 0.15 below the ground height.
        spruces.push_back(
            {glm::vec3(x, y, ground.Height - 0.15f), height, random.Below(4), random.Range(0.0f, TwoPi)});
    }
    return spruces;
}

} // namespace Tools::TitleLayout
