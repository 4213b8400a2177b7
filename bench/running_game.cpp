/*
 * Starts the game the way its entry point does, then lets a benchmark drive it one frame at a
 * time. StartGame fills the entry's renderer, sound device and app, starts set-up, and checks the
 * start-up semaphore without waiting. Frame runs events, then render.
 */
#include "bench/running_game.hpp"

#include "engine/core/glfw_window.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "game/entry.hpp"

#include <cstdio>
#include <cstdlib>

namespace Bench
{

std::optional<RunningGame> StartGame()
{
    // OpenAL Soft's silent output unless another is chosen; the sound thread runs as in the game.
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    Game::Entry::Renderer = std::make_unique<Core::Rendering::Renderer>();
    Game::Entry::SoundDevice = std::make_unique<Core::Sound::OpenALSoundDevice>();
    Game::Entry::App = std::make_unique<Game::App>();
    Game::App& app = *Game::Entry::App;
    // The app only borrows these; the Entry pointers own them.
    app.Renderer = Game::Entry::Renderer.get();
    app.SoundDevice = Game::Entry::SoundDevice.get();
    Core::Async::Task<> setUp = app.Initialize();
    // Not a wait: set-up must have released the semaphore before Initialize first suspended.
    if (!Game::Entry::StartupSemaphore.try_acquire())
    {
        std::puts("The game's set-up failed.");
        return std::nullopt;
    }
    return RunningGame{app, *app.Window, std::move(setUp)};
}

void Frame(Core::SilkWindow& window)
{
    window.PlatformWindow().DoEvents();
    window.PlatformWindow().DoRender();
}

} // namespace Bench
