#pragma once

#include <cairo.h>

namespace Core::Rendering
{

// The interface layer's drawing objects, as Cairo provides them.
// A typeface is a Cairo font face over a FreeType face; a bitmap is an ARGB32 image surface
// (premultiplied, native-endian). Both are owned by the interface pass's caches: callers must
// not release them.
using SkiaTypeface = cairo_font_face_t;
using SkiaBitmap = cairo_surface_t;

// A typeface at a size. It holds its own reference on the typeface, so a font made before a
// family's typeface is replaced keeps drawing with the typeface it was made on.
class SkiaFont
{
  public:
    SkiaFont(SkiaTypeface* typeface, float size) : typeface_(cairo_font_face_reference(typeface)), size_(size)
    {
    }
    ~SkiaFont() { cairo_font_face_destroy(typeface_); }
    SkiaFont(const SkiaFont&) = delete;
    SkiaFont& operator=(const SkiaFont&) = delete;

    SkiaTypeface* Typeface() const { return typeface_; }
    float Size() const { return size_; }

  private:
    SkiaTypeface* typeface_;
    float size_;
};

} // namespace Core::Rendering
