#pragma once

#include "engine/core/async/task.hpp"
#include "engine/rendering/render_pass.hpp"
#include "engine/rendering/renderer_debug_group.hpp"

#include <memory>

namespace Core::Rendering
{
class Batch;
class Framebuffer;
class IShader;
class Renderer;
} // namespace Core::Rendering

namespace Game::Vendrask::RenderPasses
{

// Draws one full-screen quad with the fog shader over the picture the lit pass has just drawn into
// its framebuffer, reading that picture's colour and depth. In the pass list only during a game,
// right after the lit pass.
class RPFullscreenFog final : public Core::Rendering::IRenderPass
{
  public:
    // Starts loading the fog shader; the pass draws nothing until it is there.
    RPFullscreenFog(Core::Rendering::Renderer& renderer,
                    std::shared_ptr<Core::Rendering::Framebuffer> litFramebuffer);

    std::shared_ptr<Core::Rendering::Batch> FullscreenBatch;
    // None until Configure has loaded it.
    std::shared_ptr<Core::Rendering::IShader> FogShader;
    Core::Rendering::Renderer& Renderer;
    Core::Rendering::RendererDebugGroup DebugGroup{"Game_FullscreenFog"};
    std::shared_ptr<Core::Rendering::Framebuffer> LitFramebuffer;
    // Main thread only.
    bool Configured = false;

    // Ignores both arguments: the pass draws only its own quad. Leaves the depth test on, depth
    // writes on and the window's framebuffer bound for drawing.
    Core::Rendering::RenderPassStatistics Draw(double deltaSeconds,
                                               const Core::Rendering::BatchSet& batches) override;

  private:
    Core::Async::Task<> Configure();

    // Gone with the pass, so that a shader arriving after it finds nothing to configure.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace Game::Vendrask::RenderPasses
