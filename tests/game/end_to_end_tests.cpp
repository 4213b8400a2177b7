// The game's executable started as a new user starts it, from a copy of its folder, looked at and
// played through the X server, heard through OpenAL Soft's wave writer.
#include "game_run.hpp"
#include "game_run_checks.hpp"
#include "screen_checks.hpp"
#include "wave_file.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using namespace TestSupport;

namespace
{

// The loudest piece of the first seconds of a sound file, to look for in a recording.
MonoSound LoudPieceOf(const std::filesystem::path& file, double within, double length)
{
    const MonoSound sound = ReadMonoWav(file);
    MonoSound best;
    float bestPeak = -1.0f;
    for (double from = 0.0; from + length <= within; from += 0.25)
    {
        MonoSound piece = Clip(sound, from, length);
        const float peak = Peak(piece);
        if (peak > bestPeak)
        {
            bestPeak = peak;
            best = std::move(piece);
        }
    }
    return best;
}

} // namespace

TEST(GameEndToEnd, TitleWithMusicThenSpaceStartsAGameThatMovesAndTheWindowClosesCleanly)
{
    RuntimeCopy folder;
    GameRun game(folder);
    const Screenshot title = TitleOf(game);
    ASSERT_GT(title.Width, 0);
    EXPECT_LT(LargestColourShare(title, TitleScene), 0.5)
        << "a river scene under the texts; " << Saved(title, "title_scene");
    const auto sky = MeanColour(title, TitleSky);
    EXPECT_GT(sky[2], 180.0) << "a painted daylight sky above the hills; " << Saved(title, "title_sky");
    EXPECT_GT(sky[2], sky[0] + 40.0) << Saved(title, "title_sky");
    // Let the title music play for a while.
    std::this_thread::sleep_for(3s);

    const Screenshot hud = HudOf(game);
    ASSERT_GT(hud.Width, 0);
    EXPECT_GT(IconMatch(hud, folder / "Assets/UI/t_r_tarv_1.png", IconLeft, CommonIconTop), 0.9)
        << Saved(hud, "hud_icons");
    EXPECT_GT(IconMatch(hud, folder / "Assets/UI/t_r_tarv_2.png", IconLeft, RareIconTop), 0.9)
        << Saved(hud, "hud_icons");
    EXPECT_LT(LargestColourShare(hud, GameScene), 0.5) << Saved(hud, "game_scene");

    // Swimming fish change a little of the picture; moving or turning the camera changes much of it.
    const Screenshot still = game.X.Capture(game.Window);
    std::this_thread::sleep_for(1s);
    const Screenshot later = game.X.Capture(game.Window);
    const double drift = ChangedShare(still, later, GameScene);
    game.Press("w");
    std::this_thread::sleep_for(1500ms);
    game.Release("w");
    const Screenshot moved = game.X.Capture(game.Window);
    EXPECT_GT(ChangedShare(later, moved, GameScene), std::max(0.05, 3.0 * drift))
        << Saved(later, "before_w") << ", " << Saved(moved, "after_w");
    game.MoveMouseBy(160, 0);
    std::this_thread::sleep_for(1s);
    const Screenshot turned = game.X.Capture(game.Window);
    EXPECT_GT(ChangedShare(moved, turned, GameScene), std::max(0.05, 3.0 * drift))
        << Saved(moved, "before_mouse") << ", " << Saved(turned, "after_mouse");
    EXPECT_TRUE(ShowsScore(turned)) << "still in the game";

    // Let the theme play for a while.
    std::this_thread::sleep_for(2s);
    const auto closing = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(CloseCleanly(game));
    EXPECT_LT(std::chrono::steady_clock::now() - closing, ClosePatience);

    const MonoSound played = ReadMonoWav(game.SoundFile);
    const Match music = FindClip(played, LoudPieceOf(folder / "Assets/Sounds/intro.wav", 2.5, 0.5));
    const Match theme = FindClip(played, LoudPieceOf(folder / "Assets/Sounds/game_theme.wav", 2.0, 0.5));
    EXPECT_GT(music.Correlation, 0.8) << "the title music in the recording";
    EXPECT_GT(theme.Correlation, 0.8) << "the theme in the recording";
    EXPECT_GT(theme.At, music.At) << "the theme after the title music";
}
