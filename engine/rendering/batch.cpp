/*
 * Merges a batch's meshes into one vertex buffer and one index buffer under a single vertex array
 * and draws them with one indexed call. WithMesh collects meshes, PushToRenderer uploads them once
 * and records the renderer as Owner, Draw renders them, and Disposing frees the OpenGL objects and
 * returns the batch to its unpushed state. Positions are moved by each mesh's own matrix at push
 * time, and indices are shifted to address the merged buffer.
 */
#include "batch.hpp"

#include "engine/core/default_plane.hpp"
#include "engine/core/logging/logger.hpp"
#include "engine/core/matrices.hpp"
#include "gl_names.hpp"
#include "renderer.hpp"
#include "shader_uniform_provider.hpp"

#include <glad/gl.h>

#include <stdexcept>

namespace Core::Rendering
{

namespace
{

using Core::Logging::Logger;

// The mesh's vertices with positions moved by its placement; normals stay as they are.
std::vector<Vertex> PlacedVertices(Mesh& mesh)
{
    // A copy, so the mesh's own vertices keep their unmoved positions.
    std::vector<Vertex> placed(mesh.Vertices.begin(), mesh.Vertices.end());
    const glm::mat4& matrix = mesh.Transform().Matrix;
    for (Vertex& vertex : placed)
        vertex.Position = glm::vec3(Core::Matrices::TransformPoint(matrix, vertex.Position));
    return placed;
}

} // namespace

// Returns *this whenever it does not throw, so calls chain as batch.WithMesh(a).WithMesh(b).
Batch& Batch::WithMesh(std::shared_ptr<Mesh> mesh)
{
    if (mesh == nullptr)
        throw std::invalid_argument("Batch.WithMesh needs a mesh, not null");
    // A nonzero Vao marks uploaded buffers; a mesh added now would never reach them.
    if (Vao != 0)
    {
        Logger::Log<Logging::Warning>(
            *this,
            "Batch probably pushed to renderer - to change its contests, Dispose first and push it again");
        return *this;
    }
    Meshes.push_back(std::move(mesh));
    return *this;
}

std::shared_ptr<Batch> Batch::CreateFullscreenMesh()
{
    auto mesh = std::make_shared<Mesh>(Core::DefaultPlane::Vertices, Core::DefaultPlane::Indices);
    // An identity placement leaves the quad's vertices where the shared plane data puts them when
    // they are pushed.
    mesh->Transform().Matrix = glm::mat4(1.0f);
    auto batch = std::make_shared<Batch>();
    batch->WithMesh(std::move(mesh));
    return batch;
}

Batch& Batch::PushToRenderer(Renderer& renderer)
{
    if (Owner != nullptr)
    {
        Logger::Log<Logging::Warning>(*this,
                                      "Batch probably pushed to renderer - Dispose first and push it again");
        return *this;
    }
    Owner = &renderer;

    const GladGLContext& gl = *renderer.GlApi;
    // Unbinding first means that a failed creation below returns with no vertex array bound
    // instead of an earlier one.
    gl.BindVertexArray(0);
    GLuint vao = 0;
    gl.GenVertexArrays(1, &vao);
    // A zero name means creation failed; the OpenGL error is logged by name and nothing else is
    // built.
    if (vao == 0)
    {
        Logger::Log<Logging::Error>(*this, ErrorName(gl.GetError()));
        return *this;
    }
    // Bound before the element buffer, because that binding is stored in the vertex array bound at
    // the time.
    gl.BindVertexArray(vao);
    // Rebuilt with one entry per mesh, indexed or not, in Meshes order, which the index loop below
    // relies on.
    MeshHandlers.clear();
    MeshHandlers.reserve(Meshes.size());

    GLuint vbo = 0;
    gl.GenBuffers(1, &vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    std::uint32_t vertexCount = 0;
    for (const auto& mesh : Meshes)
        vertexCount += static_cast<std::uint32_t>(mesh->Vertices.size());
    // Sized for every mesh's vertices with no data yet, then filled from offset 0. Example: meshes
    // of 4 and 3 vertices reserve 7 × sizeof(Vertex) bytes.
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * sizeof(Vertex), nullptr,
                  GL_DYNAMIC_DRAW);

    // A mesh without indices is never drawn, so its vertices are not uploaded either.
    GLintptr vertexOffset = 0;
    for (const auto& mesh : Meshes)
    {
        if (!mesh->Indices.empty())
        {
            const std::vector<Vertex> placed = PlacedVertices(*mesh);
            const auto size = static_cast<GLsizeiptr>(placed.size() * sizeof(Vertex));
            // Indexed meshes are packed back to back in Meshes order, each just past the one
            // before.
            gl.BufferSubData(GL_ARRAY_BUFFER, vertexOffset, size, placed.data());
            vertexOffset += size;
        }
        // Recorded for unindexed meshes too, so MeshHandlers[i] matches Meshes[i].
        MeshHandlers.push_back({static_cast<std::int32_t>(mesh->Vertices.size()),
                                static_cast<std::int32_t>(mesh->Indices.size())});
    }

    GLuint ebo = 0;
    gl.GenBuffers(1, &ebo);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    std::uint32_t indexCount = 0;
    for (const auto& mesh : Meshes)
        indexCount += static_cast<std::uint32_t>(mesh->Indices.size());
    // Indices are stored as 32-bit values, matching GL_UNSIGNED_INT in Draw.
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount) * sizeof(std::uint32_t),
                  nullptr, GL_DYNAMIC_DRAW);

    // Each mesh's indices point past the vertices uploaded before it.
    GLintptr indexOffset = 0;
    std::uint32_t baseVertex = 0;
    for (std::size_t i = 0; i < Meshes.size(); ++i)
    {
        const Mesh& mesh = *Meshes[i];
        if (mesh.Indices.empty())
            continue;
        std::vector<std::uint32_t> shifted(mesh.Indices.begin(), mesh.Indices.end());
        for (std::uint32_t& index : shifted)
            index += baseVertex;
        const auto size = static_cast<GLsizeiptr>(shifted.size() * sizeof(std::uint32_t));
        gl.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, indexOffset, size, shifted.data());
        indexOffset += size;
        // Advances only for indexed meshes, since only their vertices were uploaded, so each base
        // vertex follows the packed order.
        baseVertex += static_cast<std::uint32_t>(MeshHandlers[i].VertexCount);
    }

    // Runs while this vertex array and vertex buffer are still bound, so any attribute setup it
    // makes applies to them.
    Vertex::GenerateVertexSpecification(gl);

    // Stored last, so a push that returned early leaves IndexCount at zero and Draw skips the draw
    // call.
    VertexCount = vertexCount;
    IndexCount = indexCount;
    Vao = vao;
    Vbo = vbo;
    Ebo = ebo;
    return *this;
}

void Batch::Draw(Renderer& renderer, const glm::mat4& model, const glm::mat4& view,
                 const glm::mat4& projection)
{
    // Only a different owner returns early; an unowned batch still passes its matrices and
    // unbinds.
    if (Owner != nullptr && !Owner->Equals(&renderer))
        return;
    ShaderUniformProvider::TryPass(model, "model");
    ShaderUniformProvider::TryPass(view, "u_view");
    ShaderUniformProvider::TryPass(projection, "projection");
    const GladGLContext& gl = *renderer.GlApi;
    // With no indices (never pushed, or a failed push) there is nothing to draw; the call would
    // only raise an OpenGL error, as no vertex array is bound then.
    if (IndexCount != 0)
        gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(IndexCount), GL_UNSIGNED_INT, nullptr);
    // Leaves no vertex array bound after each call, whether or not anything was drawn.
    gl.BindVertexArray(0);
}

void Batch::Disposing()
{
    // A batch that was never pushed, or has no vertex array, has no OpenGL objects to delete.
    if (Vao == 0 || Owner == nullptr)
        return;
    // Deleted through the owner's context, the one that created these names.
    const GladGLContext& gl = *Owner->GlApi;
    const GLuint buffers[] = {Vbo, Ebo};
    gl.DeleteBuffers(2, buffers);
    gl.DeleteVertexArrays(1, &Vao);
    Owner = nullptr;
    Vao = 0;
    Vbo = 0;
    Ebo = 0;
    VertexCount = 0;
    // With Owner and Vao reset, WithMesh and PushToRenderer accept the batch again; Meshes are
    // kept, and MeshHandlers is rebuilt on the next push.
    IndexCount = 0;
}

} // namespace Core::Rendering
