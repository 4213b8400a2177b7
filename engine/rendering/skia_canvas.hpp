#pragma once

#include "engine/rendering/skia_objects.hpp"

#include <cairo.h>
#include <glm/vec2.hpp>

#include <cstdint>
#include <span>
#include <string>

namespace Core::Rendering
{

// The interface pass's canvas: an 800 x 600 Cairo image surface (ARGB32, premultiplied alpha,
// rows top-down) and the Cairo context that draws on it. Colours are 0xAARRGGBB values.
class SkiaCanvas
{
  public:
    static constexpr int Width = 800;
    static constexpr int Height = 600;
    static constexpr std::size_t ByteSize = std::size_t{Width} * Height * 4;

    struct ClipBounds
    {
        float Left;
        float Top;
        float Right;
        float Bottom;
    };

    // Throws std::runtime_error when Cairo cannot make the surface or its context.
    SkiaCanvas();
    ~SkiaCanvas();
    SkiaCanvas(const SkiaCanvas&) = delete;
    SkiaCanvas& operator=(const SkiaCanvas&) = delete;

    // The context is replaced by ResetState: fetch it anew each frame, never keep it.
    cairo_t* Context() const { return context_; }
    cairo_surface_t* Surface() const { return surface_; }

    // A fresh context: identity matrix, no clip, default source and operator, empty path. A
    // context is replaced rather than reset because Cairo errors are sticky: one bad call would
    // otherwise silence every later frame.
    void ResetState();

    void ClipToDeviceBounds();
    // Replaces every pixel, alpha included.
    void Clear(std::uint32_t argb);
    void FillRect(float left, float top, float right, float bottom, std::uint32_t argb);
    // Left-aligned, the start of the baseline at the point.
    void DrawText(const std::string& text, glm::vec2 point, const SkiaFont& font, std::uint32_t argb);
    // At the image's own size, its top-left corner at the point. A missing image is skipped, so
    // one missing file leaves the rest of the interface standing.
    void DrawImage(SkiaBitmap* image, glm::vec2 point);

    // The clip in the context's current coordinates.
    ClipBounds LocalClipBounds() const;
    // The canvas point for fractions of the clip; the formula is kept exactly as the game's
    // layouts were made with it: (800 ax - 1, 600 ay - 1) on the whole canvas.
    glm::vec2 AnchoredPoint(const float& ax, const float& ay) const;

    // Finishes pending drawing so the pixels can be read.
    void Flush();
    // Copies the pixels with the bottom row first, as OpenGL textures store rows, and each pixel
    // as its R, G, B, A bytes (premultiplied, as drawn); destination must hold ByteSize bytes.
    void CopyRowsBottomUp(std::span<std::uint8_t> destination) const;

  private:
    void UseFont(const SkiaFont& font);

    cairo_surface_t* surface_ = nullptr;
    cairo_t* context_ = nullptr;
};

} // namespace Core::Rendering
