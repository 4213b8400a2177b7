/*
 * Draws the interface with cairo into one fixed-size ARGB32 image surface, one native 0xAARRGGBB
 * word per pixel. Every drawing call goes through a single context, so the source colour, font and
 * clip carry over between calls until ResetState replaces that context. After drawing, Flush
 * updates the surface memory, and CopyRowsBottomUp copies it out as packed RGBA rows, bottom row
 * first.
 */
#include "engine/rendering/skia_canvas.hpp"

#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace Core::Rendering
{
namespace
{
// Splits a 0xAARRGGBB word into cairo's 0 to 1 channels. For example, 0x80FF0000 gives red 1,
// green 0, blue 0 and alpha about 0.5.
void SetSource(cairo_t* context, std::uint32_t argb)
{
    const auto channel = [argb](int shift) { return ((argb >> shift) & 0xFFu) / 255.0; };
    cairo_set_source_rgba(context, channel(16), channel(8), channel(0), channel(24));
}

// The word whose bytes in memory are R, G, B, A for a native 0xAARRGGBB pixel: the byte order of
// an RGBA texture, which OpenGL then stores without converting each pixel.
std::uint32_t RgbaBytes(std::uint32_t argb)
{
    // For example, 0x80FF2010 becomes 0x801020FF, which a little-endian machine stores as the
    // bytes FF 20 10 80. On a big-endian machine the word is rotated left by 8 instead.
    if constexpr (std::endian::native == std::endian::little)
        return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
    else
        return (argb << 8) | (argb >> 24);
}

cairo_t* NewContext(cairo_surface_t* surface)
{
    cairo_t* context = cairo_create(surface);
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS)
    {
        const std::string reason = cairo_status_to_string(cairo_status(context));
        cairo_destroy(context);
        throw std::runtime_error("Cairo could not create a context: " + reason);
    }
    return context;
}
} // namespace

SkiaCanvas::SkiaCanvas()
{
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
    {
        const std::string reason = cairo_status_to_string(cairo_surface_status(surface_));
        cairo_surface_destroy(surface_);
        throw std::runtime_error("Cairo could not create the interface surface: " + reason);
    }
    // A constructor that throws runs no destructor, so the surface has to be released here.
    try
    {
        context_ = NewContext(surface_);
    }
    catch (...)
    {
        cairo_surface_destroy(surface_);
        throw;
    }
}

SkiaCanvas::~SkiaCanvas()
{
    cairo_destroy(context_);
    cairo_surface_destroy(surface_);
}

void SkiaCanvas::ResetState()
{
    // The fresh context is created before the old one is destroyed, so a failure leaves the old
    // context in place. On success, font, source and clip return to cairo's defaults.
    cairo_t* fresh = NewContext(surface_);
    cairo_destroy(context_);
    context_ = fresh;
}

void SkiaCanvas::ClipToDeviceBounds()
{
    // Intersects the current clip with the whole canvas; it never widens a clip.
    cairo_rectangle(context_, 0, 0, Width, Height);
    cairo_clip(context_);
}

void SkiaCanvas::Clear(std::uint32_t argb)
{
    // SOURCE replaces pixels, alpha included, instead of blending over them. Save and restore put
    // the previous operator and source back. The paint still obeys the current clip.
    cairo_save(context_);
    cairo_set_operator(context_, CAIRO_OPERATOR_SOURCE);
    SetSource(context_, argb);
    cairo_paint(context_);
    cairo_restore(context_);
}

void SkiaCanvas::FillRect(float left, float top, float right, float bottom, std::uint32_t argb)
{
    SetSource(context_, argb);
    cairo_rectangle(context_, left, top, right - left, bottom - top);
    cairo_fill(context_);
}

void SkiaCanvas::UseFont(const SkiaFont& font)
{
    cairo_set_font_face(context_, font.Typeface());
    cairo_set_font_size(context_, font.Size());
}

void SkiaCanvas::DrawText(const std::string& text, glm::vec2 point, const SkiaFont& font, std::uint32_t argb)
{
    UseFont(font);
    SetSource(context_, argb);
    cairo_move_to(context_, point.x, point.y);
    cairo_show_text(context_, text.c_str());
    // show_text leaves the current point after the text; this drops it.
    cairo_new_path(context_);
}

void SkiaCanvas::DrawImage(SkiaBitmap* image, glm::vec2 point)
{
    if (image == nullptr)
        return;
    // The image's top-left corner lands on point, and the source stays this image until another
    // one is set.
    cairo_set_source_surface(context_, image, point.x, point.y);
    // Pixel for pixel, also at a fractional point, rather than smoothed.
    cairo_pattern_set_filter(cairo_get_source(context_), CAIRO_FILTER_NEAREST);
    cairo_paint(context_);
}

SkiaCanvas::ClipBounds SkiaCanvas::LocalClipBounds() const
{
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(context_, &left, &top, &right, &bottom);
    return ClipBounds{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                      static_cast<float>(bottom)};
}

glm::vec2 SkiaCanvas::AnchoredPoint(const float& ax, const float& ay) const
{
    const ClipBounds bounds = LocalClipBounds();
    const float x = bounds.Left * ax - (1.0f - bounds.Right * ax);
    const float y = bounds.Top * ay - (1.0f - bounds.Bottom * ay);
    return {x, y};
}

void SkiaCanvas::Flush()
{
    cairo_surface_flush(surface_);
}

void SkiaCanvas::CopyRowsBottomUp(std::span<std::uint8_t> destination) const
{
    // A short destination throws before anything is read. Flush should run first, so that the
    // surface memory holds all the drawing.
    if (destination.size() < ByteSize)
        throw std::invalid_argument("The destination cannot hold the whole canvas");
    const unsigned char* pixels = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    constexpr std::size_t rowBytes = std::size_t{Width} * 4;
    // One row at a time through a buffer of its own, which nothing else can alias: the compiler
    // then turns the reordering into vector code.
    std::array<std::uint32_t, Width> words;
    // Source rows lie stride bytes apart, which can be more than rowBytes, but the destination is
    // tightly packed. Row 0 lands in the destination's last row, the bottom-up order OpenGL
    // uploads.
    for (int row = 0; row < Height; ++row)
    {
        std::memcpy(words.data(), pixels + std::size_t(row) * stride, rowBytes);
        for (std::uint32_t& word : words)
            word = RgbaBytes(word);
        std::memcpy(destination.data() + (Height - 1 - row) * rowBytes, words.data(), rowBytes);
    }
}

} // namespace Core::Rendering
