#pragma once

#include "engine/rendering/skia_canvas.hpp"
#include "engine/rendering/skia_objects.hpp"

#include <cairo.h>
#include <glm/vec2.hpp>

#include <string>

namespace TestSupport
{

// Where a text drawn from a point lands: the box its ink covers and where the pen ends, in
// canvas coordinates.
struct TextExtents
{
    float InkLeft;
    float InkTop;
    float InkRight;
    float InkBottom;
    float PenEndX;
};

// Measures the text as the canvas's DrawText would draw it from the point, in the same font on the
// same context, without drawing.
inline TextExtents MeasureText(Core::Rendering::SkiaCanvas& canvas, const std::string& text, glm::vec2 point,
                               const Core::Rendering::SkiaFont& font)
{
    cairo_t* const context = canvas.Context();
    cairo_set_font_face(context, font.Typeface());
    cairo_set_font_size(context, font.Size());
    cairo_text_extents_t extents{};
    cairo_text_extents(context, text.c_str(), &extents);
    const auto left = static_cast<float>(point.x + extents.x_bearing);
    const auto top = static_cast<float>(point.y + extents.y_bearing);
    return TextExtents{left, top, left + static_cast<float>(extents.width),
                       top + static_cast<float>(extents.height),
                       point.x + static_cast<float>(extents.x_advance)};
}

} // namespace TestSupport
