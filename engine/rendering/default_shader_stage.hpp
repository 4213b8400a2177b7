#pragma once

#include "engine/core/async/task.hpp"
#include "engine/core/engine_resource.hpp"
#include "i_shader_stage.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace Core::Rendering
{

// A stage's source loading and its per-renderer compiled objects. Source texts are read through a
// process-wide cache shared by every stage, so each path is read at most once while its text is
// not empty, and loads that overlap share one read.
class DefaultShaderStage : public Core::EngineResource, public IShaderStage
{
  public:
    // GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, ...
    const std::int32_t Type;

    // Completes with the source text, or the empty string when the file is missing or yields no
    // text (both logged). Any thread. A read that fails with an I/O error fails this load and every
    // load waiting on the same read. The stage only names itself in a log line, so it must outlive
    // the load.
    Async::Task<std::string> LoadFromFile(std::string path);

    ShaderStageData GetData(const Renderer& renderer) override;
    const Core::Guid& ResourceId() const override { return Id; }
    void Dispose() override { EngineResource::Dispose(); }

  protected:
    explicit DefaultShaderStage(std::int32_t type);

    // One entry per renderer, found by the renderer's identity; render thread only.
    struct CompiledEntry
    {
        Core::Guid Target;
        const Renderer* Owner;
        ShaderStageData Data;
    };
    std::vector<CompiledEntry> CompiledData;

    CompiledEntry* FindCompiled(const Renderer& renderer);
};

} // namespace Core::Rendering
