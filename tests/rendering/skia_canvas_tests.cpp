/*
 * Checks the fixed 800 x 600 Cairo-backed canvas: where anchored points land, how clearing stores
 * colours, what ResetState drops, how pixels are copied out upside down as RGBA, and that a
 * missing image is skipped. Each test builds its own canvas, and the helpers read the surface's
 * memory directly, so the checks see the bytes Cairo wrote rather than anything the canvas
 * reports.
 */
#include "engine/rendering/skia_canvas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using Core::Rendering::SkiaCanvas;

namespace
{
// The 32-bit native ARGB word of the canvas pixel at (x, y), y counted from the top.
std::uint32_t PixelAt(const SkiaCanvas& canvas, int x, int y)
{
    // Pending drawing reaches the image memory only on flush, so reading the bytes without it
    // could show stale pixels.
    cairo_surface_flush(canvas.Surface());
    const unsigned char* data = cairo_image_surface_get_data(canvas.Surface());
    const int stride = cairo_image_surface_get_stride(canvas.Surface());
    // Rows are found by stride, which may be wider than Width * 4; x and y are not checked, so
    // callers keep them inside the surface.
    return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
}

// True only when every 32-bit word is zero, so alpha and all colour channels are zero.
bool AllTransparent(const SkiaCanvas& canvas)
{
    for (int y = 0; y < SkiaCanvas::Height; ++y)
        for (int x = 0; x < SkiaCanvas::Width; ++x)
            if (PixelAt(canvas, x, y) != 0)
                return false;
    return true;
}
} // namespace

TEST(SkiaCanvas, AnchoredPointKeepsItsExactFormula)
{
    SkiaCanvas canvas;
    struct Case
    {
        float Ax, Ay, X, Y;
    };
    for (const Case& c :
         {Case{0.5f, 0.5f, 399.0f, 299.0f}, Case{0.0f, 0.0f, -1.0f, -1.0f}, Case{1.0f, 1.0f, 799.0f, 599.0f},
          Case{0.35f, 0.2f, 800 * 0.35f - 1, 600 * 0.2f - 1}})
    {
        const glm::vec2 point = canvas.AnchoredPoint(c.Ax, c.Ay);
        EXPECT_EQ(point.x, c.X) << c.Ax;
        EXPECT_EQ(point.y, c.Y) << c.Ay;
    }
}

// With the clip spanning 100..300, x is 100 * 0.5 - (1 - 300 * 0.5) = 199, one less than the
// span's midpoint 200.
TEST(SkiaCanvas, AnchoredPointUsesTheLocalClipNotItsSpan)
{
    SkiaCanvas canvas;
    cairo_rectangle(canvas.Context(), 100, 50, 200, 200);
    cairo_clip(canvas.Context());
    const glm::vec2 point = canvas.AnchoredPoint(0.5f, 0.5f);
    // L ax - (1 - R ax), not L + (R - L) ax = (200, 150).
    EXPECT_EQ(point.x, 100 * 0.5f - (1 - 300 * 0.5f));
    EXPECT_EQ(point.y, 50 * 0.5f - (1 - 250 * 0.5f));

    // Translating by the clip's corner moves the clip to the user-space origin, so the local
    // bounds become 0..200 on both axes.
    cairo_translate(canvas.Context(), 100, 50);
    const SkiaCanvas::ClipBounds local = canvas.LocalClipBounds();
    EXPECT_EQ(local.Left, 0.0f);
    EXPECT_EQ(local.Top, 0.0f);
    EXPECT_EQ(local.Right, 200.0f);
    EXPECT_EQ(local.Bottom, 200.0f);
}

TEST(SkiaCanvas, ClearToTransparentWhiteLeavesOnlyZeroBytes)
{
    SkiaCanvas canvas;
    canvas.FillRect(0, 0, 256, 256, 0xFFFFFFFF);
    ASSERT_EQ(PixelAt(canvas, 10, 10), 0xFFFFFFFFu);
    // Pixels are stored premultiplied, so a colour with zero alpha leaves all bytes zero.
    canvas.Clear(0x00FFFFFF);
    EXPECT_TRUE(AllTransparent(canvas));

    canvas.Clear(0x80FF0000);
    // Red 0xFF scaled by alpha 0x80 / 0xFF gives 0x80.
    EXPECT_EQ(PixelAt(canvas, 799, 599), 0x80800000u) << "stored premultiplied";
}

TEST(SkiaCanvas, ResetStateDropsMatrixClipSourceAndErrors)
{
    SkiaCanvas canvas;
    cairo_t* context = canvas.Context();
    cairo_translate(context, 50, 50);
    cairo_rectangle(context, 0, 0, 10, 10);
    cairo_clip(context);
    cairo_set_source_rgb(context, 0, 1, 0);
    cairo_restore(context); // unbalanced: the context is now in a sticky error state
    ASSERT_NE(cairo_status(context), CAIRO_STATUS_SUCCESS);

    // The test fetches the context again afterwards instead of reusing the old pointer.
    canvas.ResetState();
    context = canvas.Context();
    EXPECT_EQ(cairo_status(context), CAIRO_STATUS_SUCCESS);
    const SkiaCanvas::ClipBounds bounds = canvas.LocalClipBounds();
    EXPECT_EQ(bounds.Left, 0.0f);
    EXPECT_EQ(bounds.Right, 800.0f);
    EXPECT_EQ(bounds.Bottom, 600.0f);
    cairo_rectangle(context, 0, 0, 1, 1);
    cairo_fill(context);
    // Opaque black at (0, 0) shows that the default source is back and the earlier translation by
    // 50 is gone.
    EXPECT_EQ(PixelAt(canvas, 0, 0), 0xFF000000u) << "default source, no translation";
}

// Picture row y becomes texture row 599 - y, and each pixel is written as R, G, B, A bytes.
TEST(SkiaCanvas, RowsAreCopiedBottomFirstAsRgbaBytes)
{
    SkiaCanvas canvas;
    canvas.Clear(0x00FFFFFF);
    canvas.FillRect(0, 0, 800, 1, 0xFFFF0000);     // top row red
    canvas.FillRect(0, 599, 800, 600, 0xFF0000FF); // bottom row blue
    canvas.FillRect(0, 300, 1, 301, 0xFF102030);   // three different channels
    canvas.Flush();

    std::vector<std::uint8_t> texture(SkiaCanvas::ByteSize);
    canvas.CopyRowsBottomUp(texture);
    const auto texel = [&](int x, int row)
    {
        const std::uint8_t* p = &texture[(std::size_t(row) * 800 + x) * 4];
        return std::vector<std::uint8_t>{p[0], p[1], p[2], p[3]};
    };
    // Texture row 0 is the picture's bottom.
    EXPECT_EQ(texel(0, 0), (std::vector<std::uint8_t>{0x00, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(texel(400, 599), (std::vector<std::uint8_t>{0xFF, 0x00, 0x00, 0xFF}));
    // The pixel at picture row 300 lands in texture row 299, with its channels in order.
    EXPECT_EQ(texel(0, 299), (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0xFF}));
    EXPECT_EQ(texel(400, 300), (std::vector<std::uint8_t>{0, 0, 0, 0}));

    std::vector<std::uint8_t> tooSmall(SkiaCanvas::ByteSize - 1);
    // A buffer one byte short of ByteSize is rejected instead of being written.
    EXPECT_THROW(canvas.CopyRowsBottomUp(tooSmall), std::invalid_argument);
}

TEST(SkiaCanvas, MissingImageIsSkipped)
{
    SkiaCanvas canvas;
    canvas.Clear(0x00FFFFFF);
    // A null image draws nothing and leaves the context without an error.
    canvas.DrawImage(nullptr, {10, 10});
    canvas.FillRect(0, 0, 1, 1, 0xFFFFFFFF);
    EXPECT_EQ(cairo_status(canvas.Context()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(PixelAt(canvas, 0, 0), 0xFFFFFFFFu) << "drawing goes on after the missing image";
}
