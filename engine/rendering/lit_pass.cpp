#include "lit_pass.hpp"

#include "batch.hpp"
#include "engine/core/math_ex.hpp"
#include "engine/core/matrices.hpp"
#include "pixel_size.hpp"
#include "renderer.hpp"
#include "shader_uniform_provider.hpp"

#include <glad/gl.h>

#include <algorithm>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace Core::Rendering
{

namespace
{

const glm::vec2 SceneSize{800.0f, 600.0f};

std::shared_ptr<ShadowPass> Required(std::shared_ptr<ShadowPass> shadows)
{
    if (!shadows)
        throw std::invalid_argument("The lit pass needs a shadow pass");
    return shadows;
}

} // namespace

LitPass::LitPass(Renderer& renderer, std::shared_ptr<ICamera> camera, std::shared_ptr<ShadowPass> shadows)
    : Camera(std::move(camera)), Shadows(Required(std::move(shadows))),
      SceneFramebuffer(std::make_shared<Framebuffer>(renderer, SceneSize)), renderer_(renderer)
{
    SceneFramebuffer->WithTexture(GL_RGBA, GL_RGBA16, GL_COLOR_ATTACHMENT0);
    SceneFramebuffer->WithTexture(GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16, GL_DEPTH_ATTACHMENT);
}

RenderPassStatistics LitPass::Draw(double, const BatchSet& batches)
{
    const glm::vec2 viewport = renderer_.Window ? renderer_.Window->Size() : SceneSize;
    const GladGLContext& gl = *renderer_.GlApi;
    DebugGroupScope group(DebugGroup, gl);

    SceneFramebuffer->BindDraw(renderer_);
    // The target keeps its size; only the part drawn follows the window.
    gl.Viewport(0, 0, static_cast<GLsizei>(ToPixelCount(viewport.x)),
                static_cast<GLsizei>(ToPixelCount(viewport.y)));
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const bool shadowsOn =
        std::any_of(renderer_.Passes.begin(), renderer_.Passes.end(),
                    [](const auto& pass) { return pass && typeid(*pass) == typeid(ShadowPass); });
    const std::shared_ptr<OpenGlTexture>& shadowMap = Shadows->ShadowFramebuffer->DepthTexture;
    // Program 0 is in use here, so the sampler value never reaches the batches' programs: the lit
    // shader reads the shadow map from unit 0 by its own binding.
    if (shadowsOn && shadowMap)
        shadowMap->Bind(renderer_, GL_TEXTURE0, "shadowMap");

    gl.Enable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    gl.DepthMask(GL_TRUE);
    gl.CullFace(GL_BACK);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    // The view the shadow pass renders with, then its projection: places a world position in the
    // shadow map.
    const glm::mat4 light = Matrices::Chain(Shadows->LightView(), Shadows->Projection);
    // The camera's view is in the engine's Z-up axes; OpenGL's are Y-up.
    const glm::mat4 view = Camera
                               ? Matrices::Chain(Camera->Transform().Matrix, MathEx::OrientationOutEngine())
                               : MathEx::OrientationOutEngine();
    const glm::mat4 projection = Camera ? Camera->Projection() : MathEx::OrientationOutEngine();
    RenderPassStatistics statistics;
    for (const auto& batch : batches)
    {
        gl.BindVertexArray(batch->Vao);
        renderer_.Shader(batch->Shader);
        if (batch->Texture)
        {
            batch->Texture->Bind(renderer_, GL_TEXTURE1, "uv1");
        }
        else
        {
            gl.ActiveTexture(GL_TEXTURE1);
            gl.BindTexture(GL_TEXTURE_2D, 0);
        }
        ShaderUniformProvider::TryPass(shadowsOn, "shadowsEnabled");
        ShaderUniformProvider::TryPass(light, "light");
        batch->Draw(renderer_, batch->Transform().Matrix, view, projection);
        ++statistics.BatchesDrawn;
    }

    renderer_.Shader(nullptr);
    gl.Disable(GL_SCISSOR_TEST);
    if (shadowMap)
        shadowMap->Unbind(renderer_, GL_TEXTURE0);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    return statistics;
}

} // namespace Core::Rendering
