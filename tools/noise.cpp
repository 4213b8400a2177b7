/*
 * Deterministic 2D noise built on one integer hash. Hash scrambles a lattice point and a seed into
 * [0, 1); Value blends the hashes of the four lattice points around a point; Fractal sums rotated
 * octaves of Value; Voronoi places and labels one point per cell with Hash.
 */
#include "tools/noise.hpp"

#include <cmath>

namespace Tools::Noise
{

float Hash(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^
                      static_cast<std::uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // The top 24 bits fit a float's mantissa exactly, and scaling by 2^-24 keeps the result below
    // 1.
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

namespace
{
float Fade(float t)
{
    return t * t * (3.0f - 2.0f * t);
}
} // namespace

float Value(glm::vec2 p, std::uint32_t seed)
{
    const float fx = std::floor(p.x), fy = std::floor(p.y);
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    // Fade has zero slope at 0 and 1, so the blend shows no creases at cell edges.
    const float tx = Fade(p.x - fx), ty = Fade(p.y - fy);
    const float a = Hash(x, y, seed), b = Hash(x + 1, y, seed);
    const float c = Hash(x, y + 1, seed), d = Hash(x + 1, y + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float Fractal(glm::vec2 p, int octaves, std::uint32_t seed)
{
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i)
    {
        // Each octave has its own seed, 101 apart, so the layers are not copies.
        sum += Value(p, seed + static_cast<std::uint32_t>(i) * 101u) * weight;
        total += weight;
        weight *= 0.5f;
        // A rotation between octaves hides the lattice.
        p = glm::vec2(p.x * 1.6f - p.y * 1.2f, p.x * 1.2f + p.y * 1.6f);
    }
    // Dividing by the summed weights keeps the result in [0, 1): 3 octaves weigh 1 + 0.5 + 0.25 =
    // 1.75.
    return sum / total;
}

Cell Voronoi(glm::vec2 p, std::uint32_t seed)
{
    const int cx = static_cast<int>(std::floor(p.x)), cy = static_cast<int>(std::floor(p.y));
    // The huge starting distance lets the first cell checked always win.
    Cell best{1e9f, 0.0f, {}};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const int x = cx + dx, y = cy + dy;
            const glm::vec2 centre(static_cast<float>(x) + Hash(x, y, seed),
                                   static_cast<float>(y) + Hash(x, y, seed + 7u));
            const float distance = std::hypot(p.x - centre.x, p.y - centre.y);
            if (distance < best.Distance)
                best = {distance, Hash(x, y, seed + 13u), centre};
        }
    return best;
}

} // namespace Tools::Noise
