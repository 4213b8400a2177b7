#pragma once

#include "engine/core/async/completion_source.hpp"
#include "engine/core/engine_resource.hpp"
#include "engine/rendering/i_shader.hpp"

#include <vector>

namespace Core::Rendering::OpenGL
{

// A program linked per renderer from the stages in Stages. It refers to its stages but does not
// own them, and its programs live as long as the process.
class OpenGlShader final : public Core::EngineResource, public IShader
{
  public:
    OpenGlShader();

    // One program per renderer, found by the renderer's identity; render thread only.
    struct ProgramEntry
    {
        Core::Guid Target;
        ShaderData Data;
    };
    std::vector<ProgramEntry> Programs;
    // Appended to by the creator before linking.
    ShaderStageList Stages;
    // Completed with true by the first successful link.
    Async::CompletionSource<bool> Linked;

    // Links the stages compiled for the renderer; true when the program is now recorded. Linking
    // successfully a second time is misuse and throws.
    bool Link(const Renderer& renderer);

    const ShaderData* ProgramFor(const Renderer& renderer) const override;
    const Core::Guid& ResourceId() const override { return Id; }
    void Dispose() override { EngineResource::Dispose(); }
};

} // namespace Core::Rendering::OpenGL
