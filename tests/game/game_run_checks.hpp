#pragma once

// Steps of a game run that the end-to-end tests share, checked as they go.

#include "game_run.hpp"
#include "screen_checks.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace TestSupport
{

// Generous: the sanitizer builds load the game many times more slowly.
inline constexpr std::chrono::seconds WindowPatience{60};
inline constexpr std::chrono::seconds LoadPatience{240};
inline constexpr std::chrono::seconds FramePatience{60};
inline constexpr std::chrono::seconds ClosePatience{15};

// The game started on its folder shows its title; an empty picture when it never does.
inline Screenshot TitleOf(GameRun& game)
{
    EXPECT_TRUE(game.WaitForWindow(WindowPatience)) << game.Process.Output();
    const std::optional<Screenshot> title = game.WaitForScreen(ShowsTitle, LoadPatience);
    EXPECT_TRUE(title.has_value()) << Saved(game.X.Capture(game.Window), "no_title") << "\n"
                                   << game.Process.Output();
    return title.value_or(Screenshot{});
}

// Space on the title starts the game, which shows its interface; an empty picture when it never does.
inline Screenshot HudOf(GameRun& game)
{
    game.Focus();
    game.Hold("space");
    const std::optional<Screenshot> hud = game.WaitForScreen(ShowsScore, FramePatience);
    EXPECT_TRUE(hud.has_value()) << Saved(game.X.Capture(game.Window), "no_hud") << "\n"
                                 << game.Process.Output();
    return hud.value_or(Screenshot{});
}

// Asked to close as a window manager would, the game ends in time with status 0.
inline void CloseCleanly(GameRun& game)
{
    const std::optional<int> status = game.Close(ClosePatience);
    ASSERT_TRUE(status.has_value()) << "still running after the close";
    EXPECT_EQ(*status, 0) << game.Process.Output();
}

} // namespace TestSupport
