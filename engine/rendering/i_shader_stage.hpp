#pragma once

#include "engine/core/disposable.hpp"
#include "engine/core/guid.hpp"
#include "shader_stage_data.hpp"

namespace Core::Rendering
{

class Renderer;

// One shader stage as programs see it.
class IShaderStage : public Core::IDisposable
{
  public:
    // The stage compiled for the renderer, or the empty record after logging that there is none.
    virtual ShaderStageData GetData(const Renderer& renderer) = 0;
    virtual const Core::Guid& ResourceId() const = 0;
};

} // namespace Core::Rendering
