/*
 * Draws the shadow map. The constructor builds the light's projection, a square depth-only
 * framebuffer and an empty shader, then starts the shader set-up, which finishes on the render
 * thread. Each frame, Draw renders every batch's depth from the light's view and afterwards puts
 * the program and the draw framebuffer back to 0.
 */
#include "shadow_pass.hpp"

#include "batch.hpp"
#include "engine/core/math_ex.hpp"
#include "engine/core/matrices.hpp"
#include "opengl/opengl_shader_part.hpp"
#include "renderer.hpp"

#include <glad/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <utility>

namespace Core::Rendering
{

namespace
{

constexpr float MapSize = 1024.0f;
constexpr float BoxWidth = 20.0f;
constexpr float BoxHeight = 20.0f;
constexpr float NearPlane = 0.01f;
constexpr float FarPlane = 100.0f;

} // namespace

ShadowPass::ShadowPass(Renderer& renderer, std::shared_ptr<DirectionalLight> light)
    : Projection(
          glm::orthoRH_ZO(-BoxWidth / 2, BoxWidth / 2, -BoxHeight / 2, BoxHeight / 2, NearPlane, FarPlane)),
      Light(std::move(light)),
      ShadowFramebuffer(std::make_shared<Framebuffer>(renderer, glm::vec2(MapSize, MapSize))),
      Shader(std::make_shared<OpenGL::OpenGlShader>()), renderer_(renderer)
{
    // The framebuffer has only a depth attachment, so Draw clears depth alone.
    ShadowFramebuffer->WithTexture(GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_DEPTH_ATTACHMENT);
    // The returned task is not awaited. Draw checks for a linked program on every frame instead.
    ConfigureShaders(renderer, Shader);
}

Async::Task<> ShadowPass::ConfigureShaders(Renderer& renderer, std::shared_ptr<OpenGL::OpenGlShader> shader)
{
    auto loading =
        renderer.LoadShaderStages("EngineShaders/default.vert", "EngineShaders/shadow_only_depth.frag");
    const CompiledShaderStages stages = co_await std::move(loading);
    // On the render thread. The fragment stage goes first.
    shader->Stages.push_back(stages.Fragment);
    shader->Stages.push_back(stages.Vertex);
    shader->Link(renderer);
}

glm::mat4 ShadowPass::LightView() const
{
    return Matrices::Chain(Light->Transform().Matrix, MathEx::OrientationOutEngine());
}

RenderPassStatistics ShadowPass::Draw(double, const BatchSet& batches)
{
    // Also holds while the set-up is still running or after its link failed; Draw then touches no
    // OpenGL state.
    if (const ShaderData* program = Shader->ProgramFor(renderer_); program == nullptr || !program->IsValid())
        return {};

    const GladGLContext& gl = *renderer_.GlApi;
    // Pops the group whenever Draw leaves, including through an exception from a batch.
    DebugGroupScope group(DebugGroup, gl);
    ShadowFramebuffer->BindDraw(renderer_);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    // Depth function and writes stay as the other passes leave them: less, on.
    gl.Enable(GL_CULL_FACE);
    gl.Enable(GL_DEPTH_TEST);
    // With front faces culled, the map holds the depths of back faces.
    gl.CullFace(GL_FRONT);
    // Forces filled polygons whatever mode is current, so every covered texel gets a depth.
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    renderer_.Shader(Shader);

    const glm::mat4 view = LightView();
    RenderPassStatistics statistics;
    for (const auto& batch : batches)
    {
        gl.BindVertexArray(batch->Vao);
        batch->Draw(renderer_, batch->Transform().Matrix, view, Projection);
        ++statistics.BatchesDrawn;
    }

    // Resets to program 0 and the default draw framebuffer, so the next pass neither uses this
    // shader nor draws into the shadow map.
    renderer_.Shader(nullptr);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    return statistics;
}

} // namespace Core::Rendering
