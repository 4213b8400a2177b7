#pragma once

#include "engine/core/engine_resource.hpp"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace Core::Rendering
{

class Renderer;

// OpenGL made no storage for a texture: it refused the size or ran out of memory.
class TextureStorageError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// A 2-D texture made for one renderer: nearest sampling, no mipmaps, clamped to a white border
// (a depth texture reads depth 1 outside). Render thread only.
class OpenGlTexture final : public Core::EngineResource
{
  public:
    // Pixels of 8-bit unsigned components in the pixel format; empty data makes storage only.
    // Leaves the texture bound on the active unit. Throws TextureStorageError, keeping no name,
    // when OpenGL made no storage of that size.
    OpenGlTexture(Renderer& renderer, glm::vec2 size, std::span<const std::byte> data,
                  std::uint32_t pixelFormat, std::uint32_t internalFormat);

    std::uint32_t TextureId = 0;
    Renderer* const Owner;

    // For the owner only: binds the texture on the unit (GL_TEXTURE0 ...) and points the current
    // shader's sampler uniform of that name at the unit.
    void Bind(Renderer& renderer, std::uint32_t unit, const char* uniformName);
    // For the owner only: binds no texture on the unit.
    void Unbind(Renderer& renderer, std::uint32_t unit);

    // GL_TEXTURE1 … GL_TEXTURE16 give 1 … 16; anything else 0.
    static std::int32_t ReadEnum(std::uint32_t unit);

  protected:
    void Disposing() override;
};

} // namespace Core::Rendering
