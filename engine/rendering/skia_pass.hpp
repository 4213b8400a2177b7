#pragma once

#include "engine/core/event.hpp"
#include "engine/rendering/skia_canvas.hpp"
#include "engine/rendering/skia_objects.hpp"

#include <glm/vec2.hpp>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace Core::Rendering
{

// The two-dimensional interface pass. The interface is drawn with Cairo on the CPU in place of a
// GPU 2-D library:
// - surface and canvas: an 800 x 600 Cairo image surface in CAIRO_FORMAT_ARGB32 (premultiplied,
//   rows top-down) with its cairo_t (SkiaCanvas). The GPU-context steps of the set-up (interface
//   assembly and validation, context creation, cache limit, state resets, flush and submit) have
//   nothing to do on the CPU and are left out.
// - typefaces: FreeType faces wrapped with cairo_ft_font_face_create_for_ft_face, from a file, or
//   found by family name through fontconfig, whose answer counts only when one of its family
//   names is the one asked for; otherwise the default typeface (fontconfig's default match).
// - fonts: a typeface at a size (SkiaFont); text is drawn left-aligned from its baseline start.
// - bitmaps: decoded with stb_image and converted to premultiplied native ARGB image surfaces.
// - anchored points: the context's clip extents (cairo_clip_extents) as local clip bounds.
class SkiaPass
{
  public:
    using TypefaceCache =
        std::unordered_map<std::string, std::unique_ptr<SkiaTypeface, void (*)(SkiaTypeface*)>>;
    using FontCache = std::unordered_map<std::string, std::unordered_map<int, std::unique_ptr<SkiaFont>>>;
    using ImageCache = std::unordered_map<std::string, std::unique_ptr<SkiaBitmap, void (*)(SkiaBitmap*)>>;

    // Raised once per drawn frame with the pass; handlers draw on Canvas.
    static Event<SkiaPass&> SkiaDraw;

    // The canvas the SkiaDraw handlers draw on; none until the pass is configured.
    std::unique_ptr<SkiaCanvas> Canvas;

    // The typeface read from a font file, registered under the family name (by default the
    // file name without directory and extension); null on failure, which is logged.
    static SkiaTypeface* LoadFont(const std::string& path, const std::optional<std::string>& familyName = {});
    // Never null: a family that is neither registered nor installed gets the default typeface.
    static SkiaTypeface* GetOrCreateTypeface(const std::string& familyName);
    static SkiaFont* GetOrCreateFont(const std::string& familyName, int size);
    // Null when no file exists at the path. Throws when the file cannot be read whole or decoded.
    static SkiaBitmap* LoadImage(const std::string& path);
    glm::vec2 AnchoredPoint(const float& ax, const float& ay) const;

    // Shared by every pass and used on the main thread only; entries are never removed and the
    // caches live until the process ends.
    static TypefaceCache& Typefaces();
    static FontCache& Fonts();
    static ImageCache& Images();
};

} // namespace Core::Rendering
