#pragma once

#include "engine/core/engine_resource.hpp"
#include "engine/core/transform.hpp"
#include "i_shader.hpp"
#include "mesh.hpp"
#include "opengl_texture.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace Core::Rendering
{

class Renderer;

// Drawable geometry: meshes merged into one vertex array (one vertex buffer, one index buffer)
// drawn with one indexed call, with the shader, texture and placement the passes use. Filled on
// any thread, then pushed to one renderer, after which its geometry is fixed until Dispose.
class Batch final : public Core::EngineResource, public Core::ITransform
{
  public:
    // The lengths of one mesh's views when it was pushed.
    struct MeshHandler
    {
        std::int32_t VertexCount = 0;
        std::int32_t IndexCount = 0;
    };

    std::vector<std::shared_ptr<Mesh>> Meshes;
    std::shared_ptr<IShader> Shader;
    std::shared_ptr<OpenGlTexture> Texture;
    // Set by a push, cleared by Dispose.
    Renderer* Owner = nullptr;
    std::vector<MeshHandler> MeshHandlers;
    std::uint32_t VertexCount = 0;
    std::uint32_t IndexCount = 0;
    std::uint32_t Vao = 0;
    std::uint32_t Vbo = 0;
    std::uint32_t Ebo = 0;

    // The model matrix the passes draw the batch with.
    Core::Transform& Transform() override { return transform_; }

    // Appends the mesh, unless the batch holds a vertex array (then it warns and ignores it).
    // A null mesh is misuse and throws std::invalid_argument.
    Batch& WithMesh(std::shared_ptr<Mesh> mesh);

    // A new unpushed batch of one mesh over the shared full-screen quad, placed by identity.
    static std::shared_ptr<Batch> CreateFullscreenMesh();

    // Uploads every mesh for the renderer, positions moved by each mesh's matrix; refused with a
    // warning once the batch has an owner. Render thread only; leaves the arrays bound.
    Batch& PushToRenderer(Renderer& renderer);

    // Uploads "model", "u_view" and "projection" to the current shader and draws the bound vertex
    // array's triangles, then unbinds it. Nothing for a renderer other than the owner.
    void Draw(Renderer& renderer, const glm::mat4& model, const glm::mat4& view, const glm::mat4& projection);

  protected:
    // Deletes the buffers and the vertex array; the batch can then take meshes and be pushed again.
    void Disposing() override;

  private:
    Core::Transform transform_;
};

} // namespace Core::Rendering
