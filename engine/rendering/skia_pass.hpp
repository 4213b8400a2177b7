#pragma once

#include "engine/core/async/task.hpp"
#include "engine/core/event.hpp"
#include "engine/rendering/batch_set.hpp"
#include "engine/rendering/render_pass.hpp"
#include "engine/rendering/renderer_debug_group.hpp"
#include "engine/rendering/skia_canvas.hpp"
#include "engine/rendering/skia_objects.hpp"

#include <glad/gl.h>
#include <glm/vec2.hpp>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Core::Rendering
{

class Batch;
class Framebuffer;
class IShader;
class Renderer;

// The two-dimensional interface pass: the last pass of a frame and the only one that draws to the
// window. It copies the lit scene to the window and lays the interface, drawn by the SkiaDraw
// handlers, over it.
//
// The interface is drawn with Cairo on the CPU in place of a GPU 2-D library:
// - surface and canvas: an 800 x 600 Cairo image surface in CAIRO_FORMAT_ARGB32 (premultiplied,
//   rows top-down) and its cairo_t, together a SkiaCanvas. The GPU-context steps of the set-up
//   (interface assembly and validation, context creation, cache limit, state resets, flush and
//   submit, making the context current again) have nothing to do on the CPU and are left out; the
//   pass still becomes configured only at the end of its set-up on the main thread.
// - each frame: a fresh cairo_t (matrix, clip, source and every other setting back to Cairo's
//   defaults), a clear to 0x00FFFFFF with operator SOURCE, SkiaDraw, cairo_surface_flush, and an
//   upload of the pixels into GuiFramebuffer's colour texture. That upload stands in for the two
//   blits that would move the interface into GuiFramebuffer. Cairo's rows run top-down while a
//   texture's row 0 is its bottom, so the rows are reversed once, on the way into the upload
//   buffer, and each native ARGB word is written there as R, G, B, A bytes: GL_RGBA with
//   GL_UNSIGNED_BYTE is the texture's own layout, which OpenGL copies without converting pixel by
//   pixel. Then the lit scene is blitted to the window and the interface composited over it.
// - composite state: what a GPU 2-D library leaves after its flush, Cairo leaves untouched, so it
//   is set here: no depth test (the window's depth buffer is never cleared), no scissor test, and
//   blending ONE, ONE_MINUS_SRC_ALPHA for the premultiplied interface.
// - typefaces: FreeType faces wrapped with cairo_ft_font_face_create_for_ft_face, from a file, or
//   found by family name through fontconfig, whose answer counts only when one of its family
//   names is the one asked for; otherwise the default typeface (fontconfig's default match).
// - fonts: a typeface at a size (SkiaFont); text is drawn left-aligned from its baseline start.
// - bitmaps: decoded with stb_image and converted to premultiplied native ARGB image surfaces
//   (colours multiplied by alpha, since Cairo composites premultiplied pixels only); drawn at
//   their own size with the top-left corner at the point. A missing one is skipped.
// - anchored points: the context's clip extents (cairo_clip_extents) as the local clip bounds.
class SkiaPass final : public IRenderPass
{
  public:
    using TypefaceCache =
        std::unordered_map<std::string, std::unique_ptr<SkiaTypeface, void (*)(SkiaTypeface*)>>;
    using FontCache = std::unordered_map<std::string, std::unordered_map<int, std::unique_ptr<SkiaFont>>>;
    using ImageCache = std::unordered_map<std::string, std::unique_ptr<SkiaBitmap, void (*)(SkiaBitmap*)>>;

    // Main thread, once the renderer's window exists. Starts the set-up, which ends in a later
    // renderer heartbeat; until then Draw draws nothing.
    SkiaPass(Rendering::Renderer& renderer, std::shared_ptr<Framebuffer> litFramebuffer);

    // Raised once per drawn frame with the pass; handlers draw on Canvas. Handlers may be added
    // and removed from any thread.
    static Event<SkiaPass&> SkiaDraw;

    Rendering::Renderer& Renderer;
    // The lit scene, 800 x 600; only read.
    const std::shared_ptr<Framebuffer> LitFramebuffer;
    RendererDebugGroup DebugGroup{"Skia Pass"};
    const std::shared_ptr<Batch> FullscreenBatch;
    // Loaded by the set-up; none until then.
    std::shared_ptr<IShader> BlendShader;
    // 800 x 600 with one GL_RGBA8 colour texture: each frame's interface, sampled by the composite.
    std::shared_ptr<Framebuffer> GuiFramebuffer;
    // The canvas the SkiaDraw handlers draw on; none until the set-up has made it.
    std::unique_ptr<SkiaCanvas> Canvas;
    // Set at the very end of the set-up; never cleared.
    bool Configured = false;

    // Always zero statistics. Does nothing until configured. A throwing SkiaDraw handler ends the
    // frame here, after the debug group is popped.
    RenderPassStatistics Draw(double deltaSeconds, const BatchSet& batches) override;

    // The typeface read from a font file, registered under the family name (by default the
    // file name without directory and extension); null on failure, which is logged.
    static SkiaTypeface* LoadFont(const std::string& path, const std::optional<std::string>& familyName = {});
    // Never null: a family that is neither registered nor installed gets the default typeface.
    static SkiaTypeface* GetOrCreateTypeface(const std::string& familyName);
    static SkiaFont* GetOrCreateFont(const std::string& familyName, int size);
    // Null when no file exists at the path, and when the file is no image or one too large for a
    // bitmap: that is logged once, and the file is not read again until it changes. Throws when the
    // file cannot be read whole.
    static SkiaBitmap* LoadImage(const std::string& path);
    glm::vec2 AnchoredPoint(const float& ax, const float& ay) const;

    // Shared by every pass and used on the main thread only; entries are never removed and the
    // caches live until the process ends.
    static TypefaceCache& Typefaces();
    static FontCache& Fonts();
    static ImageCache& Images();

  private:
    // Loads the blend shader, then finishes on the main thread in a renderer heartbeat. Started by
    // the constructor and awaited by nobody: a failing step leaves the pass unconfigured. The
    // renderer must outlive it; the pass need not.
    Async::Task<void> Configure();
    void UploadInterface(const GladGLContext& gl);
    void Composite(const GladGLContext& gl);
    static void RestoreEngineState(const GladGLContext& gl);

    // The canvas rows bottom-up and in RGBA byte order, as the texture takes them.
    std::vector<std::uint8_t> uploadRows_;
    // Gone with the pass, so that a set-up finishing after it touches nothing.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace Core::Rendering
