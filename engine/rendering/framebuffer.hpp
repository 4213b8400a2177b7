#pragma once

#include "engine/core/engine_resource.hpp"
#include "opengl_texture.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

namespace Core::Rendering
{

class Renderer;

// An off-screen target of a fixed size with at most one colour and one depth texture. Render
// thread only. Disposing releases the textures; the framebuffer object stays for the process.
class Framebuffer final : public Core::EngineResource
{
  public:
    // With draw and read buffer GL_NONE, so that a depth texture alone makes it complete.
    Framebuffer(Renderer& renderer, const glm::vec2& size);

    std::uint32_t Fbo = 0;
    std::shared_ptr<OpenGlTexture> ColorTexture;
    std::shared_ptr<OpenGlTexture> DepthTexture;
    Renderer* const Owner;
    const glm::vec2 Size;

    // Creates a texture of Size and attaches it: at a depth attachment it becomes DepthTexture,
    // anywhere else ColorTexture, and drawing and reading then go through that attachment. The
    // texture it replaces there is disposed. A texture that gets no name or no storage is logged
    // as an Error and leaves the framebuffer as it was.
    Framebuffer& WithTexture(std::uint32_t pixelFormat, std::uint32_t internalFormat,
                             std::uint32_t attachment);

    // Binds for drawing, or for reading, and sets the viewport to Size either way.
    void BindDraw(Renderer& renderer);
    void BindRead(Renderer& renderer);

  protected:
    void Disposing() override;
};

} // namespace Core::Rendering
