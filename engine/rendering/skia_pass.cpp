#include "engine/rendering/skia_pass.hpp"

#include "engine/rendering/batch.hpp"
#include "engine/rendering/framebuffer.hpp"
#include "engine/rendering/i_shader.hpp"
#include "engine/rendering/renderer.hpp"

#include <glm/mat4x4.hpp>

namespace Core::Rendering
{
namespace
{
constexpr std::uint32_t TransparentWhite = 0x00FFFFFF;
constexpr std::uint32_t OpaqueWhite = 0xFFFFFFFF;
constexpr GLint Width = SkiaCanvas::Width;
constexpr GLint Height = SkiaCanvas::Height;
} // namespace

Event<SkiaPass&> SkiaPass::SkiaDraw;

SkiaPass::SkiaPass(Rendering::Renderer& renderer, std::shared_ptr<Framebuffer> litFramebuffer)
    : Renderer(renderer), LitFramebuffer(std::move(litFramebuffer)),
      FullscreenBatch(Batch::CreateFullscreenMesh())
{
    Configure();
}

Async::Task<void> SkiaPass::Configure()
{
    const std::weak_ptr<const bool> alive = alive_;
    auto loading = Renderer.LoadShaders("EngineShaders/default.vert", "EngineShaders/skia_fast_blend.frag");
    std::shared_ptr<IShader> shader = co_await std::move(loading);
    // On the render thread, inside the heartbeat. A pass gone meanwhile has nothing to set up.
    if (alive.expired())
        co_return;

    const GladGLContext& gl = *Renderer.GlApi;
    BlendShader = std::move(shader);
    FullscreenBatch->PushToRenderer(Renderer);

    GuiFramebuffer = std::make_shared<Framebuffer>(Renderer, glm::vec2(Width, Height));
    GuiFramebuffer->WithTexture(GL_RGBA, GL_RGBA8, GL_COLOR_ATTACHMENT0);

    Canvas = std::make_unique<SkiaCanvas>();
    Canvas->ClipToDeviceBounds();
    Canvas->Clear(TransparentWhite);
    Canvas->FillRect(0, 0, 256, 256, OpaqueWhite);
    Canvas->Flush();
    uploadRows_.resize(SkiaCanvas::ByteSize);
    gl.Finish();

    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.Viewport(0, 0, Width, Height);
    Configured = true;
}

RenderPassStatistics SkiaPass::Draw(double, const BatchSet&)
{
    if (!Configured)
        return {};
    const GladGLContext& gl = *Renderer.GlApi;
    DebugGroupScope group(DebugGroup, gl);

    Canvas->ResetState();
    Canvas->Clear(TransparentWhite);
    SkiaDraw.Raise(*this);
    Canvas->Flush();
    UploadInterface(gl);

    // The lit scene replaces whatever the window held.
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    LitFramebuffer->BindRead(Renderer);
    gl.BlitFramebuffer(0, 0, Width, Height, 0, 0, Width, Height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);

    Composite(gl);
    RestoreEngineState(gl);
    return {};
}

void SkiaPass::UploadInterface(const GladGLContext& gl)
{
    const std::shared_ptr<OpenGlTexture>& texture = GuiFramebuffer->ColorTexture;
    if (!texture)
        return;
    Canvas->CopyRowsBottomUp(uploadRows_);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture->TextureId);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, uploadRows_.data());
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

void SkiaPass::Composite(const GladGLContext& gl)
{
    // The quad's triangles are counter-clockwise and pass the back-face culling the lit pass set.
    gl.FrontFace(GL_CCW);
    gl.Enable(GL_CULL_FACE);
    // Cairo leaves no GPU state behind, so the state a GPU 2-D library would leave after its flush
    // is set here. Depth testing against the window's depth buffer, which nothing clears, would
    // hide the quad from the second frame on.
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    gl.BindVertexArray(FullscreenBatch->Vao);
    Renderer.Shader(BlendShader);
    const std::shared_ptr<OpenGlTexture>& texture = GuiFramebuffer->ColorTexture;
    if (texture)
        texture->Bind(Renderer, GL_TEXTURE0, "fbo");
    const glm::mat4 identity(1.0f);
    FullscreenBatch->Draw(Renderer, identity, identity, identity);
    if (texture)
        texture->Unbind(Renderer, GL_TEXTURE0);
}

void SkiaPass::RestoreEngineState(const GladGLContext& gl)
{
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
    gl.BindVertexArray(0);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Directly: the renderer's record of the current shader keeps naming the blend shader.
    gl.UseProgram(0);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.DrawBuffer(GL_BACK);
    gl.Enable(GL_DITHER);
    gl.Enable(GL_MULTISAMPLE);
    gl.Disable(GL_SCISSOR_TEST);
}

glm::vec2 SkiaPass::AnchoredPoint(const float& ax, const float& ay) const
{
    return Canvas->AnchoredPoint(ax, ay);
}

} // namespace Core::Rendering
