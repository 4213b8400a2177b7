#include "opengl_texture.hpp"

#include "pixel_size.hpp"
#include "renderer.hpp"
#include "shader_uniform_provider.hpp"

#include <glad/gl.h>

namespace Core::Rendering
{

OpenGlTexture::OpenGlTexture(Renderer& renderer, glm::vec2 size, std::span<const std::byte> data,
                             std::uint32_t pixelFormat, std::uint32_t internalFormat)
    : Owner(&renderer)
{
    const GladGLContext& gl = *renderer.GlApi;
    gl.GenTextures(1, &TextureId);
    gl.BindTexture(GL_TEXTURE_2D, TextureId);
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat),
                  static_cast<GLsizei>(ToPixelCount(size.x)), static_cast<GLsizei>(ToPixelCount(size.y)), 0,
                  pixelFormat, GL_UNSIGNED_BYTE, data.empty() ? nullptr : data.data());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
    gl.TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, white);
}

void OpenGlTexture::Bind(Renderer& renderer, std::uint32_t unit, const char* uniformName)
{
    if (&renderer != Owner)
        return;
    const GladGLContext& gl = *renderer.GlApi;
    gl.ActiveTexture(unit);
    gl.BindTexture(GL_TEXTURE_2D, TextureId);
    ShaderUniformProvider::TryPass(ReadEnum(unit), uniformName);
}

void OpenGlTexture::Unbind(Renderer& renderer, std::uint32_t unit)
{
    if (&renderer != Owner)
        return;
    const GladGLContext& gl = *renderer.GlApi;
    gl.ActiveTexture(unit);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

std::int32_t OpenGlTexture::ReadEnum(std::uint32_t unit)
{
    if (unit >= GL_TEXTURE1 && unit <= GL_TEXTURE16)
        return static_cast<std::int32_t>(unit - GL_TEXTURE0);
    return 0;
}

void OpenGlTexture::Disposing()
{
    if (Owner != nullptr)
        Owner->GlApi->DeleteTextures(1, &TextureId);
}

} // namespace Core::Rendering
