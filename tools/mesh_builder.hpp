#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Tools
{

// One mesh of a model file: one material, triangles wound counter-clockwise seen from the
// side their normals face, texture coordinates with v up (the importer flips them for
// images whose first row is the top row).
struct MeshData
{
    std::string Name;
    std::vector<glm::vec3> Positions = {};
    std::vector<glm::vec3> Normals = {};
    std::vector<glm::vec2> TexCoords = {};
    std::vector<std::uint32_t> Indices = {};

    std::uint32_t AddVertex(glm::vec3 position, glm::vec3 normal, glm::vec2 texCoord);
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // a, b, c, d counter-clockwise.
    void AddQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
    // Appends another mesh's vertices and triangles.
    void Append(const MeshData& other);

    std::size_t TriangleCount() const { return Indices.size() / 3; }
};

// A grid of (columns + 1) x (rows + 1) vertices; quad (i, j) spans vertices i..i+1 of rows
// j..j+1. `at(i, j)` gives each vertex; the quads are wound so that a grid whose row index
// grows along +Y and column index along +X faces +Z.
template <typename VertexAt> void AddGrid(MeshData& mesh, int columns, int rows, VertexAt at)
{
    const auto first = static_cast<std::uint32_t>(mesh.Positions.size());
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i)
        {
            const auto [position, normal, texCoord] = at(i, j);
            mesh.AddVertex(position, normal, texCoord);
        }
    const auto stride = static_cast<std::uint32_t>(columns + 1);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
        {
            const std::uint32_t a =
                first + static_cast<std::uint32_t>(j) * stride + static_cast<std::uint32_t>(i);
            mesh.AddQuad(a, a + 1, a + 1 + stride, a + stride);
        }
}

// Replaces the normals of vertices [firstVertex, end) by the area-weighted average of the
// normals of the triangles [firstIndex, end) that use them, vertices at one place sharing one.
void SmoothNormals(MeshData& mesh, std::size_t firstVertex, std::size_t firstIndex);

// A flat, thin part (a fin, a leaf) seen from both sides: the convex polygon as a fan, once for
// each side, since back faces are culled. `uvOf` gives each corner's texture coordinate.
template <typename UvOf> void AddTwoSided(MeshData& mesh, const std::vector<glm::vec3>& corners, UvOf uvOf);

struct GridVertex
{
    glm::vec3 Position;
    glm::vec3 Normal;
    glm::vec2 TexCoord;
};

glm::vec3 PolygonNormal(const std::vector<glm::vec3>& corners);

// The normal of the ground z = height(x, y) at (x, y), from its slopes across a short step.
template <typename HeightAt> glm::vec3 HeightFieldNormal(HeightAt height, float x, float y)
{
    constexpr float Step = 0.05f;
    const float dx = height(x + Step, y) - height(x - Step, y);
    const float dy = height(x, y + Step) - height(x, y - Step);
    return glm::normalize(glm::vec3(-dx, -dy, 2.0f * Step));
}

template <typename UvOf> void AddTwoSided(MeshData& mesh, const std::vector<glm::vec3>& corners, UvOf uvOf)
{
    const glm::vec3 normal = PolygonNormal(corners);
    for (const float side : {1.0f, -1.0f})
    {
        const auto first = static_cast<std::uint32_t>(mesh.Positions.size());
        for (const glm::vec3& corner : corners)
            mesh.AddVertex(corner, normal * side, uvOf(corner));
        const auto count = static_cast<std::uint32_t>(corners.size());
        for (std::uint32_t k = 1; k + 1 < count; ++k)
        {
            if (side > 0.0f)
                mesh.AddTriangle(first, first + k, first + k + 1);
            else
                mesh.AddTriangle(first, first + k + 1, first + k);
        }
    }
}

} // namespace Tools
