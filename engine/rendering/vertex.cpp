/*
 * Tells OpenGL how to read the interleaved Vertex buffer: position, normal and texture coordinate
 * as three float attributes that share one 32-byte stride.
 */
#include "vertex.hpp"

#include <glad/gl.h>

namespace Core::Rendering
{

void Vertex::GenerateVertexSpecification(const GladGLContext& gl)
{
    constexpr GLsizei stride = sizeof(Vertex);
    // With a buffer bound, the pointer argument is a byte offset into each vertex, so the
    // attributes start at 0, 12 and 24 of every 32 bytes.
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(Vertex, Position)));
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(Vertex, Normal)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(Vertex, TexCoord)));
    gl.EnableVertexAttribArray(2);
}

} // namespace Core::Rendering
