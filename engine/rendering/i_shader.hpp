#pragma once

#include "engine/core/disposable.hpp"
#include "engine/core/guid.hpp"
#include "shader_data.hpp"

namespace Core::Rendering
{

class Renderer;

// A shader program, linked per renderer.
class IShader : public Core::IDisposable
{
  public:
    // The program linked for the renderer, or nullptr when there is none.
    virtual const ShaderData* ProgramFor(const Renderer& renderer) const = 0;
    virtual const Core::Guid& ResourceId() const = 0;
};

} // namespace Core::Rendering
