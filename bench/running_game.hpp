#pragma once

// The game started as its entry point starts it, but driven frame by frame by a benchmark.
#include "engine/core/async/task.hpp"
#include "engine/core/silk_window.hpp"
#include "game/app.hpp"

#include <optional>

namespace Bench
{

struct RunningGame
{
    Game::App& App;
    Core::SilkWindow& Window;
    // Its last steps run inside later frames.
    Core::Async::Task<> SetUp;
};

// Creates the renderer, sound device and application and runs the set-up up to its window;
// answers nothing, after saying so, when that set-up failed.
std::optional<RunningGame> StartGame();

// One turn of the window loop: events, then the frame.
void Frame(Core::SilkWindow& window);

} // namespace Bench
