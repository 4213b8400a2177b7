/*
 * Builds the fog pass around a full-screen mesh and the lit pass's framebuffer. The constructor
 * starts Configure, which loads the shader, pushes the quad's batch and sets Configured. Draw does
 * nothing until then. Each Draw samples the lit colour and depth and writes back into that same
 * framebuffer.
 */
#include "rp_fullscreen_fog.hpp"

#include "engine/rendering/batch.hpp"
#include "engine/rendering/framebuffer.hpp"
#include "engine/rendering/i_shader.hpp"
#include "engine/rendering/opengl_texture.hpp"
#include "engine/rendering/renderer.hpp"

#include <glm/glm.hpp>

#include <utility>

namespace Game::Vendrask::RenderPasses
{

using namespace Core::Rendering;

RPFullscreenFog::RPFullscreenFog(Core::Rendering::Renderer& renderer,
                                 std::shared_ptr<Framebuffer> litFramebuffer)
    : FullscreenBatch(Batch::CreateFullscreenMesh()), Renderer(renderer),
      LitFramebuffer(std::move(litFramebuffer))
{
    // The returned task is not kept: Configure runs by itself and resumes on the render thread
    // once the shader has loaded.
    Configure();
}

Core::Async::Task<> RPFullscreenFog::Configure()
{
    // A weak copy taken before the wait: if the pass is destroyed while the shader loads, alive_
    // goes with it and the check below stops Configure before it touches the pass's members.
    const std::weak_ptr<const bool> alive = alive_;
    std::shared_ptr<IShader> shader =
        co_await Renderer.LoadShaders("EngineShaders/empty.vert", "Assets/Shaders/RPFullScreenFog.frag");
    // On the render thread, inside the heartbeat.
    if (alive.expired())
        co_return;
    FogShader = std::move(shader);
    FullscreenBatch->PushToRenderer(Renderer);
    Configured = true;
}

RenderPassStatistics RPFullscreenFog::Draw(double, const BatchSet&)
{
    if (!Configured)
        return {};
    static const glm::mat4 identity(1.0f);
    const GladGLContext& gl = *Renderer.GlApi;
    DebugGroupScope group(DebugGroup, gl);

    // Depth test and depth writes are turned off so the quad covers every pixel and leaves the
    // scene's depth untouched; both are turned back on after the draw.
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    Renderer.Shader(FogShader);
    LitFramebuffer->ColorTexture->Bind(Renderer, GL_TEXTURE0, "sceneTex");
    LitFramebuffer->DepthTexture->Bind(Renderer, GL_TEXTURE1, "depthTex");
    LitFramebuffer->BindDraw(Renderer);
    // The quad draws into the colour texture it samples, each fragment reading only its own texel:
    // the barrier makes the lit pass's writes visible to those reads.
    gl.TextureBarrier();
    gl.BindVertexArray(FullscreenBatch->Vao);
    FullscreenBatch->Draw(Renderer, identity, identity, identity);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthMask(GL_TRUE);
    return {};
}

} // namespace Game::Vendrask::RenderPasses
