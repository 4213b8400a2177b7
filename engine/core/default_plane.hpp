#pragma once

#include "engine/rendering/vertex.hpp"

#include <array>
#include <cstdint>

namespace Core
{

// The one full-screen quad: clip-space -1..1 at depth -0.99, texture coordinates 0..1 with (0, 0)
// at the bottom left, two counter-clockwise triangles. Full-screen meshes view these arrays
// themselves, so they are constant and never copied.
struct DefaultPlane
{
    static constexpr std::array<Rendering::Vertex, 4> Vertices{{
        {{-1.0f, -1.0f, -0.99f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}},
        {{-1.0f, 1.0f, -0.99f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f}},
        {{1.0f, 1.0f, -0.99f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f}},
        {{1.0f, -1.0f, -0.99f}, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f}},
    }};

    static constexpr std::array<std::uint32_t, 6> Indices{0, 2, 1, 0, 3, 2};
};

} // namespace Core
