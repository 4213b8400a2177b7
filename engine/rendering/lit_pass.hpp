#pragma once

#include "framebuffer.hpp"
#include "i_camera.hpp"
#include "render_pass.hpp"
#include "renderer_debug_group.hpp"
#include "shadow_pass.hpp"

#include <memory>

namespace Core::Rendering
{

class Renderer;

// Draws every batch lit and textured, and shadowed while a shadow pass is in the pass list, into
// an 800 by 600 off-screen target; it draws nothing to the window. Each batch is drawn with its
// own shader and texture, through the camera the game chooses. Main thread only.
class LitPass final : public IRenderPass
{
  public:
    // Needs the renderer's OpenGL context. The shadow pass is required: its light, projection and
    // shadow map are read every frame. Throws std::invalid_argument without one.
    LitPass(Renderer& renderer, std::shared_ptr<ICamera> camera, std::shared_ptr<ShadowPass> shadows);

    RendererDebugGroup DebugGroup{"Lit Pass"};
    // None: the view and the projection are both MathEx::OrientationOutEngine.
    std::shared_ptr<ICamera> Camera;
    const std::shared_ptr<ShadowPass> Shadows;
    // Colour RGBA16 and depth DEPTH_COMPONENT16, 800 by 600; the fog and interface passes read it.
    const std::shared_ptr<Framebuffer> SceneFramebuffer;

    RenderPassStatistics Draw(double deltaSeconds, const BatchSet& batches) override;

  private:
    Renderer& renderer_;
};

} // namespace Core::Rendering
