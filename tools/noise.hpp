#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

namespace Tools::Noise
{

// Hash of a lattice point into [0, 1).
float Hash(int x, int y, std::uint32_t seed);

// Smooth value noise in [0, 1) with features of about one unit.
float Value(glm::vec2 p, std::uint32_t seed);

// Sum of `octaves` layers of value noise, each twice as fine and half as strong; in [0, 1).
float Fractal(glm::vec2 p, int octaves, std::uint32_t seed);

// Distance to the nearest of one jittered point per unit cell, and that point's hash.
struct Cell
{
    float Distance;
    float Id;
    glm::vec2 Centre;
};
Cell Voronoi(glm::vec2 p, std::uint32_t seed);

} // namespace Tools::Noise
