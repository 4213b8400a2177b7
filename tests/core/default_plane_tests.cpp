/*
 * Pins down DefaultPlane's constant mesh: four corners spanning x and y from -1 to 1 at depth
 * -0.99, with zero normals and texture coordinates that follow the corners. A second test checks
 * that both index triangles wind counter-clockwise in x and y.
 */
#include "engine/core/default_plane.hpp"

#include <gtest/gtest.h>

TEST(DefaultPlane, QuadCoversClipSpaceAtNearDepth)
{
    using Core::DefaultPlane;
    const std::array<glm::vec3, 4> positions{glm::vec3(-1, -1, -0.99f), glm::vec3(-1, 1, -0.99f),
                                             glm::vec3(1, 1, -0.99f), glm::vec3(1, -1, -0.99f)};
    const std::array<glm::vec2, 4> texCoords{glm::vec2(0, 0), glm::vec2(0, 1), glm::vec2(1, 1),
                                             glm::vec2(1, 0)};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(DefaultPlane::Vertices[i].Position, positions[i]) << i;
        EXPECT_EQ(DefaultPlane::Vertices[i].Normal, glm::vec3(0)) << i;
        EXPECT_EQ(DefaultPlane::Vertices[i].TexCoord, texCoords[i]) << i;
    }
    // Indices 0, 2, 1 and 0, 3, 2 split the quad along the diagonal from corner 0 to corner 2.
    EXPECT_EQ(DefaultPlane::Indices, (std::array<std::uint32_t, 6>{0, 2, 1, 0, 3, 2}));
}

TEST(DefaultPlane, TrianglesAreCounterClockwise)
{
    const auto& v = Core::DefaultPlane::Vertices;
    const auto& index = Core::DefaultPlane::Indices;
    for (std::size_t t = 0; t < 6; t += 3)
    {
        const glm::vec3 a = v[index[t]].Position, b = v[index[t + 1]].Position, c = v[index[t + 2]].Position;
        // The z of the cross product of b - a and c - a; for triangle 0, 2, 1 it is 2 * 2 - 2 * 0
        // = 4, positive for counter-clockwise.
        const float signedArea = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_GT(signedArea, 0.0f) << "triangle " << t / 3;
    }
}
