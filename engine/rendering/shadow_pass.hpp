#pragma once

#include "directional_light.hpp"
#include "engine/core/async/task.hpp"
#include "framebuffer.hpp"
#include "opengl/opengl_shader.hpp"
#include "render_pass.hpp"
#include "renderer_debug_group.hpp"

#include <glm/glm.hpp>

#include <memory>

namespace Core::Rendering
{

class Renderer;

// Renders the depth of every batch, seen from the directional light, into a 1024 by 1024
// depth-only target: the shadow map the lit pass samples. It draws nothing until its shader,
// set up from the constructor, has linked. Main thread only.
class ShadowPass final : public IRenderPass
{
  public:
    // Needs the renderer's OpenGL context. The renderer must outlive the shader set-up it starts.
    ShadowPass(Renderer& renderer, std::shared_ptr<DirectionalLight> light);

    // The light's orthographic projection: 20 by 20, near 0.01, far 100, depth mapped to [0, 1].
    const glm::mat4 Projection;
    RendererDebugGroup DebugGroup{"Shadow Pass"};
    const std::shared_ptr<DirectionalLight> Light;
    // Its depth texture is the shadow map.
    const std::shared_ptr<Framebuffer> ShadowFramebuffer;
    // Every batch is drawn with it; empty until the set-up links it.
    const std::shared_ptr<OpenGL::OpenGlShader> Shader;

    RenderPassStatistics Draw(double deltaSeconds, const BatchSet& batches) override;

    // The light's view: its transform's matrix, then the swap into OpenGL's axes.
    glm::mat4 LightView() const;

  private:
    // Loads, compiles and links the pass's shader. It holds what it fills, not the pass, so a pass
    // dropped meanwhile leaves nothing dangling.
    static Async::Task<> ConfigureShaders(Renderer& renderer, std::shared_ptr<OpenGL::OpenGlShader> shader);

    Renderer& renderer_;
};

} // namespace Core::Rendering
