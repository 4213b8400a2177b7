// The score as the game draws it: the interface canvas of the frame, compared with the expected
// line drawn alone through the same font.
#include "running_game.hpp"

#include "engine/rendering/skia_canvas.hpp"
#include "engine/rendering/skia_pass.hpp"
#include "game/states/gs_fish_play.hpp"
#include "game/states/interface_layout.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace Layout = Game::Vendrask::GameStates::InterfaceLayout;
using Core::Rendering::SkiaCanvas;
using TestSupport::RunningGame;

namespace
{

// The rows the score line can reach, from a little left of its start to the right edge. Nothing
// else of the game's interface is drawn there.
struct Band
{
    int Left;
    int Top;
    int Bottom;
};

Band ScoreBand(const SkiaCanvas& canvas)
{
    const glm::vec2 start = canvas.AnchoredPoint(Layout::ScoreLook.AnchorX, Layout::ScoreLook.AnchorY);
    const int size = Layout::ScoreLook.Size;
    return Band{static_cast<int>(start.x) - 8, static_cast<int>(start.y) - size,
                static_cast<int>(start.y) + size / 3};
}

// The score line for the score, drawn alone on a cleared canvas as the game draws it.
class ScoreLine
{
  public:
    explicit ScoreLine(int score)
    {
        canvas_.Clear(0x00FFFFFF);
        const Layout::TextLook& look = Layout::ScoreLook;
        canvas_.DrawText(Layout::ScoreWords(score), canvas_.AnchoredPoint(look.AnchorX, look.AnchorY),
                         *Core::Rendering::SkiaPass::GetOrCreateFont(Layout::Font, look.Size), look.Colour);
        canvas_.Flush();
    }
    const SkiaCanvas& Canvas() const { return canvas_; }

  private:
    SkiaCanvas canvas_;
};

std::uint32_t Pixel(const SkiaCanvas& canvas, int x, int y)
{
    const unsigned char* data = cairo_image_surface_get_data(canvas.Surface());
    const int stride = cairo_image_surface_get_stride(canvas.Surface());
    return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
}

int DifferingPixels(const SkiaCanvas& drawn, const ScoreLine& expected)
{
    const Band band = ScoreBand(drawn);
    int differing = 0;
    for (int y = band.Top; y < band.Bottom; ++y)
        for (int x = band.Left; x < SkiaCanvas::Width; ++x)
            differing += Pixel(drawn, x, y) != Pixel(expected.Canvas(), x, y) ? 1 : 0;
    return differing;
}

} // namespace

TEST(ScoreText, EachCatchRedrawsTheScoreWithItsNewValue)
{
    RunningGame& game = RunningGame::Get();
    Game::Vendrask::GSFishPlay& state = *game.App->GameplayState;
    game.StartGame();
    game.MoveFishAway();
    game.Frame();
    const SkiaCanvas& drawn = *game.Interface().Canvas;
    ASSERT_EQ(DifferingPixels(drawn, ScoreLine(3)), 0) << "the first frame shows the starting score";

    struct Case
    {
        std::uint8_t Mode;
        int Before;
        int After;
    };
    int fish = 0;
    for (const Case& c : {Case{0, 3, 2}, Case{1, 2, 4}, Case{1, 4, 6}, Case{0, 6, 5}})
    {
        SCOPED_TRACE(c.After);
        game.Catch(*state.Fish[fish++], c.Mode);
        ASSERT_TRUE(game.GameActive());
        EXPECT_EQ(DifferingPixels(drawn, ScoreLine(c.After)), 0);
        EXPECT_GT(DifferingPixels(drawn, ScoreLine(c.Before)), 20) << "the old score is gone";
    }
}
