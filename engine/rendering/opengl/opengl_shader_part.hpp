#pragma once

#include "engine/rendering/default_shader_stage.hpp"

#include <cstdint>
#include <string>

namespace Core::Rendering::OpenGL
{

// A shader stage as an OpenGL shader object per renderer.
class OpenGlShaderPart final : public DefaultShaderStage
{
  public:
    explicit OpenGlShaderPart(std::int32_t type);

    // Compiles the source for the renderer on its render thread. False, after logging why, off that
    // thread, for an empty source, when no shader object can be made or when compiling fails.
    bool Compile(Renderer& renderer, const std::string& source);

  protected:
    // Deletes the shader object of every renderer; render thread only.
    void Disposing() override;
};

} // namespace Core::Rendering::OpenGL
