#pragma once

#include <glm/glm.hpp>

#include <cstddef>

struct GladGLContext;

namespace Core::Rendering
{

// The one vertex format: every mesh, batch buffer and vertex shader uses this layout, and it is
// also the buffer layout OpenGL reads (attribute locations 0, 1 and 2).
struct Vertex
{
    glm::vec3 Position{0.0f};
    glm::vec3 Normal{0.0f};
    glm::vec2 TexCoord{0.0f};

    // Declares the layout on the bound vertex array for the buffer bound to GL_ARRAY_BUFFER.
    static void GenerateVertexSpecification(const GladGLContext& gl);
};

static_assert(sizeof(Vertex) == 32, "the vertex buffer stride is 32 bytes");
static_assert(offsetof(Vertex, Position) == 0);
static_assert(offsetof(Vertex, Normal) == 12);
static_assert(offsetof(Vertex, TexCoord) == 24);

} // namespace Core::Rendering
