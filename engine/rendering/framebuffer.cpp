#include "framebuffer.hpp"

#include "engine/core/logging/logger.hpp"
#include "gl_names.hpp"
#include "pixel_size.hpp"
#include "renderer.hpp"

#include <glad/gl.h>

namespace Core::Rendering
{

namespace
{
void SetViewport(const GladGLContext& gl, const glm::vec2& size)
{
    gl.Viewport(0, 0, static_cast<GLsizei>(ToPixelCount(size.x)), static_cast<GLsizei>(ToPixelCount(size.y)));
}

// None when OpenGL made no storage for it: there would be nothing to draw into.
std::shared_ptr<OpenGlTexture> TextureWithoutData(Renderer& owner, const glm::vec2& size,
                                                  std::uint32_t pixelFormat, std::uint32_t internalFormat)
{
    try
    {
        return std::make_shared<OpenGlTexture>(owner, size, std::span<const std::byte>(), pixelFormat,
                                               internalFormat);
    }
    catch (const TextureStorageError&)
    {
        return nullptr;
    }
}
} // namespace

Framebuffer::Framebuffer(Renderer& renderer, const glm::vec2& size) : Owner(&renderer), Size(size)
{
    const GladGLContext& gl = *renderer.GlApi;
    gl.GenFramebuffers(1, &Fbo);
    if (Fbo == 0)
    {
        Logging::Logger::Log<Logging::Error>(*this, "Errors during creation Framebuffer");
        return;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, Fbo);
    gl.DrawBuffer(GL_NONE);
    gl.ReadBuffer(GL_NONE);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

Framebuffer& Framebuffer::WithTexture(std::uint32_t pixelFormat, std::uint32_t internalFormat,
                                      std::uint32_t attachment)
{
    auto texture = TextureWithoutData(*Owner, Size, pixelFormat, internalFormat);
    if (texture == nullptr || texture->TextureId == 0)
    {
        Logging::Logger::Log<Logging::Error>(*this,
                                             "Cant create FBO texture target " + AttachmentName(attachment));
        return *this;
    }

    const GladGLContext& gl = *Owner->GlApi;
    gl.BindFramebuffer(GL_FRAMEBUFFER, Fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture->TextureId, 0);
    const bool depth = attachment == GL_DEPTH_ATTACHMENT || attachment == GL_DEPTH_STENCIL_ATTACHMENT;
    std::shared_ptr<OpenGlTexture>& slot = depth ? DepthTexture : ColorTexture;
    // The texture this one replaces would never be released otherwise. Deleted while the
    // framebuffer is bound, it also leaves any attachment point it still held.
    if (slot)
        slot->Dispose();
    slot = std::move(texture);
    // Drawing and reading go where the colour texture now is: the one it replaced, wherever it was
    // attached, is gone.
    if (!depth)
    {
        gl.DrawBuffer(attachment);
        gl.ReadBuffer(attachment);
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return *this;
}

void Framebuffer::BindDraw(Renderer& renderer)
{
    const GladGLContext& gl = *renderer.GlApi;
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, Fbo);
    SetViewport(gl, Size);
}

void Framebuffer::BindRead(Renderer& renderer)
{
    const GladGLContext& gl = *renderer.GlApi;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, Fbo);
    SetViewport(gl, Size);
}

void Framebuffer::Disposing()
{
    if (ColorTexture)
        ColorTexture->Dispose();
    if (DepthTexture)
        DepthTexture->Dispose();
}

} // namespace Core::Rendering
