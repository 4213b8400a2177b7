/*
 * Creates a 2-D OpenGL texture on one renderer, checks that OpenGL really gave level 0 the
 * requested size, and sets nearest filtering with a white clamped border. Bind and Unbind act only
 * for the renderer that made the texture, selecting the unit and handing the unit number to the
 * current shader's sampler uniform through ShaderUniformProvider. Disposing deletes the name
 * through the owner's API.
 */
#include "opengl_texture.hpp"

#include "gl_names.hpp"
#include "pixel_size.hpp"
#include "renderer.hpp"
#include "shader_uniform_provider.hpp"

#include <glad/gl.h>

#include <string>

namespace Core::Rendering
{

namespace
{
// Of level 0 of the texture bound to GL_TEXTURE_2D: 0 x 0 while it has no storage.
glm::ivec2 LevelSize(const GladGLContext& gl)
{
    // Starts at zero, so a query that writes nothing reads as no storage.
    glm::ivec2 size(0);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size.x);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size.y);
    return size;
}
} // namespace

OpenGlTexture::OpenGlTexture(Renderer& renderer, glm::vec2 size, std::span<const std::byte> data,
                             std::uint32_t pixelFormat, std::uint32_t internalFormat)
    : Owner(&renderer)
{
    const GladGLContext& gl = *renderer.GlApi;
    // ToPixelCount truncates and clamps: a size of (800.7, -3) gives 800 by 0.
    const std::uint32_t width = ToPixelCount(size.x), height = ToPixelCount(size.y);
    const glm::ivec2 levelSize(static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    gl.GenTextures(1, &TextureId);
    gl.BindTexture(GL_TEXTURE_2D, TextureId);
    // Null data makes OpenGL allocate the level without copying any pixels.
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), levelSize.x, levelSize.y, 0,
                  pixelFormat, GL_UNSIGNED_BYTE, data.empty() ? nullptr : data.data());
    // A refused upload leaves the level without storage, and only the debug output would say so.
    // Its error is taken here, or the next check of an OpenGL error would take it for its own.
    if (LevelSize(gl) != levelSize)
    {
        // Taken before DeleteTextures, so the error reported is the one left by the upload.
        const GLenum error = gl.GetError();
        // Deleted before throwing, so a failed constructor leaves no texture name behind.
        gl.DeleteTextures(1, &TextureId);
        throw TextureStorageError("OpenGL made no storage for a texture of " + std::to_string(width) + " x " +
                                  std::to_string(height) + " pixels: " + ErrorName(error));
    }
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // With GL_CLAMP_TO_BORDER, samples outside 0 to 1 read this colour.
    const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
    gl.TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, white);
}

void OpenGlTexture::Bind(Renderer& renderer, std::uint32_t unit, const char* uniformName)
{
    // Another renderer's context does not know this name, so the call does nothing.
    if (&renderer != Owner)
        return;
    const GladGLContext& gl = *renderer.GlApi;
    gl.ActiveTexture(unit);
    gl.BindTexture(GL_TEXTURE_2D, TextureId);
    // The uniform receives the unit's number: GL_TEXTURE3 gives 3.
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
    // Units outside GL_TEXTURE1 to GL_TEXTURE16 give 0, the same value GL_TEXTURE0 itself maps to.
    if (unit >= GL_TEXTURE1 && unit <= GL_TEXTURE16)
        return static_cast<std::int32_t>(unit - GL_TEXTURE0);
    return 0;
}

void OpenGlTexture::Disposing()
{
    // Deleted through the owner's API, the context the name was made in.
    if (Owner != nullptr)
        Owner->GlApi->DeleteTextures(1, &TextureId);
}

} // namespace Core::Rendering
