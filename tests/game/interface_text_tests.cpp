// The interface texts of both states in the font the game ships, measured the way the interface
// pass draws them: registered from the runtime folder, at their anchors and sizes.
#include "text_extents.hpp"

#include "engine/rendering/skia_canvas.hpp"
#include "engine/rendering/skia_pass.hpp"
#include "game/states/interface_layout.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Layout = Game::Vendrask::GameStates::InterfaceLayout;
using Core::Rendering::SkiaCanvas;
using Core::Rendering::SkiaPass;
using TestSupport::MeasureText;
using TestSupport::TextExtents;

namespace
{

// Gathers every fixed text of the title and the game, plus score lines, each with the look it is
// drawn with.
std::vector<Layout::Text> EveryText()
{
    std::vector<Layout::Text> texts(Layout::TitleTexts.begin(), Layout::TitleTexts.end());
    texts.insert(texts.end(), Layout::GameTexts.begin(), Layout::GameTexts.end());
    // The score as a game starts, and with the extra digits that rare catches bring.
    for (int score : {3, 1000})
        texts.push_back({Layout::ScoreWords(score), Layout::ScoreLook});
    return texts;
}

} // namespace

TEST(InterfaceTexts, EveryTextOfBothStatesIsWholeInsideTheCanvas)
{
    // Registers the shipped font under the layout's font name, which GetOrCreateFont below looks
    // up at each size.
    ASSERT_NE(SkiaPass::LoadFont("Assets/Fonts/GrapeSoda.ttf", Layout::Font), nullptr);
    SkiaCanvas canvas;
    for (const Layout::Text& text : EveryText())
    {
        SCOPED_TRACE(text.Words);
        const Layout::TextLook& look = text.Look;
        // Each text starts from its anchor on the canvas, as the interface pass places it.
        const glm::vec2 point = canvas.AnchoredPoint(look.AnchorX, look.AnchorY);
        const TextExtents extents =
            MeasureText(canvas, text.Words, point, *SkiaPass::GetOrCreateFont(Layout::Font, look.Size));
        // A text with no ink would pass every bound below, so it is rejected first.
        EXPECT_GT(extents.InkRight, extents.InkLeft) << "nothing to see";
        EXPECT_GE(extents.InkLeft, 0.0f);
        EXPECT_GE(extents.InkTop, 0.0f);
        // The message gives the text's width from its start point, showing how much it overflows
        // by.
        EXPECT_LE(extents.InkRight, SkiaCanvas::Width)
            << "width " << extents.InkRight - point.x << " px from " << point.x;
        // The pen's end after the last glyph must also fit, not only the ink.
        EXPECT_LE(extents.PenEndX, SkiaCanvas::Width);
        EXPECT_LE(extents.InkBottom, SkiaCanvas::Height);
    }
}

// Checks MeasureText against real pixels, so the bounds test above rests on measurements that
// match the drawing.
TEST(InterfaceTexts, MeasuredInkIsWhereTheTextIsDrawn)
{
    ASSERT_NE(SkiaPass::LoadFont("Assets/Fonts/GrapeSoda.ttf", Layout::Font), nullptr);
    SkiaCanvas canvas;
    canvas.Clear(0x00FFFFFF);
    const glm::vec2 point{300.0f, 200.0f};
    const Core::Rendering::SkiaFont& font = *SkiaPass::GetOrCreateFont(Layout::Font, 52);
    const TextExtents extents = MeasureText(canvas, "[SPACE]", point, font);
    canvas.DrawText("[SPACE]", point, font, 0xFFFF0000);
    canvas.Flush();

    const unsigned char* data = cairo_image_surface_get_data(canvas.Surface());
    const int stride = cairo_image_surface_get_stride(canvas.Surface());
    // The starting values lie outside the canvas, so any inked pixel narrows them; right and
    // bottom are exclusive, one past the last inked pixel.
    int left = SkiaCanvas::Width, right = -1, top = SkiaCanvas::Height, bottom = -1;
    for (int y = 0; y < SkiaCanvas::Height; ++y)
    {
        for (int x = 0; x < SkiaCanvas::Width; ++x)
        {
            // Any pixel that is not all zero counts as ink.
            if (reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] == 0)
                continue;
            left = std::min(left, x), right = std::max(right, x + 1);
            top = std::min(top, y), bottom = std::max(bottom, y + 1);
        }
    }
    // Anti-aliasing may touch a pixel beyond the outline's box, never more.
    EXPECT_NEAR(left, extents.InkLeft, 1.0f);
    EXPECT_NEAR(right, extents.InkRight, 1.0f);
    EXPECT_NEAR(top, extents.InkTop, 1.0f);
    EXPECT_NEAR(bottom, extents.InkBottom, 1.0f);
    // The pen ends no earlier than the ink's right edge, allowing the same one-pixel slack.
    EXPECT_GE(extents.PenEndX, extents.InkRight - 1.0f);
}
