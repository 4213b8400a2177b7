/*
 * Grows a MeshData and computes normals for it. Every vertex is pushed to Positions, Normals and
 * TexCoords together, so the three arrays keep one length and a single index is valid in all of
 * them; AddQuad and Append build on that. SmoothNormals and PolygonNormal work only from positions
 * already placed.
 */
#include "tools/mesh_builder.hpp"

#include <map>
#include <tuple>

#include <glm/geometric.hpp>

namespace Tools
{

std::uint32_t MeshData::AddVertex(glm::vec3 position, glm::vec3 normal, glm::vec2 texCoord)
{
    Positions.push_back(position);
    Normals.push_back(normal);
    TexCoords.push_back(texCoord);
    // The index returned is the new vertex's slot, narrowed to 32 bits like Indices.
    return static_cast<std::uint32_t>(Positions.size() - 1);
}

void MeshData::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    Indices.insert(Indices.end(), {a, b, c});
}

void MeshData::AddQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    AddTriangle(a, b, c);
    // Both triangles share the diagonal a to c, so the quad keeps one winding.
    AddTriangle(a, c, d);
}

void MeshData::Append(const MeshData& other)
{
    // The other mesh's indices are shifted past the vertices already here: with 10 vertices
    // present, its index 0 becomes 10.
    const auto offset = static_cast<std::uint32_t>(Positions.size());
    Positions.insert(Positions.end(), other.Positions.begin(), other.Positions.end());
    Normals.insert(Normals.end(), other.Normals.begin(), other.Normals.end());
    TexCoords.insert(TexCoords.end(), other.TexCoords.begin(), other.TexCoords.end());
    for (const std::uint32_t index : other.Indices)
        Indices.push_back(index + offset);
}

void SmoothNormals(MeshData& mesh, std::size_t firstVertex, std::size_t firstIndex)
{
    // Vertices are grouped by exact position, so copies of one point along a texture seam share a
    // normal; points that differ by any rounding stay apart.
    auto key = [](const glm::vec3& p) { return std::make_tuple(p.x, p.y, p.z); };
    std::map<std::tuple<float, float, float>, glm::vec3> sums;
    for (std::size_t i = firstIndex; i + 2 < mesh.Indices.size(); i += 3)
    {
        const glm::vec3 a = mesh.Positions[mesh.Indices[i]], b = mesh.Positions[mesh.Indices[i + 1]],
                        c = mesh.Positions[mesh.Indices[i + 2]];
        // The cross product's length is twice the area: larger faces count more.
        const glm::vec3 face = glm::cross(b - a, c - a);
        for (std::size_t k = 0; k < 3; ++k)
            sums[key(mesh.Positions[mesh.Indices[i + k]])] += face;
    }
    for (std::size_t v = firstVertex; v < mesh.Positions.size(); ++v)
    {
        const glm::vec3 sum = sums[key(mesh.Positions[v])];
        // A vertex used by no triangle in the range, or only by degenerate ones, keeps its old
        // normal.
        if (glm::length(sum) > 0.0f)
            mesh.Normals[v] = glm::normalize(sum);
    }
}

glm::vec3 PolygonNormal(const std::vector<glm::vec3>& corners)
{
    // Newell's method: robust for any planar polygon.
    glm::vec3 normal(0.0f);
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
        const glm::vec3& a = corners[i];
        const glm::vec3& b = corners[(i + 1) % corners.size()];
        normal += glm::vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    return glm::normalize(normal);
}

} // namespace Tools
