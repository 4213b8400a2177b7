#pragma once

#include "engine/core/async/task.hpp"
#include "game/app.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Core::Rendering
{
class LitPass;
class Renderer;
class SkiaPass;
} // namespace Core::Rendering

namespace Core::Sound
{
class OpenALSoundDevice;
}

namespace Game::Vendrask
{
class FishObject;
}

namespace TestSupport
{

// The game set up as the entry point sets it up, on the test's thread, without the window loop:
// the test runs the frames. One per process, made on first use and kept to the end (which comes
// through Core::Sound::EndProcess): the game's caches and its sound thread are process-wide.
class RunningGame
{
  public:
    // Sets up in the current working directory; the set-up must not fail.
    static RunningGame& Get();

    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    std::unique_ptr<Core::Rendering::Renderer> Renderer;
    std::unique_ptr<Core::Sound::OpenALSoundDevice> SoundDevice;
    std::unique_ptr<Game::App> App;
    // The application's start-up, still running while the states load.
    Core::Async::Task<> StartUp;

    Core::Rendering::LitPass& Lit();
    Core::Rendering::SkiaPass& Interface();

    // One iteration of the window loop: events, then the frame.
    void Frame();
    // Frames until the condition holds after one; false when it did not within the frames.
    bool FramesUntil(const std::function<bool()>& condition, int frames = 2000);

    bool TitleActive();
    bool GameActive();
    // The pass list by kind: "shadow", "lit", "fog", "interface".
    std::vector<std::string> PassKinds();
    // The game's first frame: the title shows, Space was pressed, and the game's passes arrived.
    void StartGame();
    // Puts the fish, made common (0) or rare (1), on the game camera and runs the frame that
    // catches it.
    void Catch(Game::Vendrask::FishObject& fish, std::uint8_t mode);
    // Ends the game in the next frame: a common fish caught with the score at 1.
    void EndGame();
    // Every fish far outside the cube, heading straight up: none comes near the camera by itself.
    void MoveFishAway();
    // Presses Space for the next frame only, as the window's key event would.
    static void PressSpace();

  private:
    RunningGame();
};

} // namespace TestSupport
