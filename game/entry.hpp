#pragma once

#include "engine/rendering/renderer.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "game/app.hpp"

#include <memory>
#include <semaphore>

// The program's entry: what it holds for the whole run, and Main.
namespace Game::Entry
{

inline std::unique_ptr<Core::Rendering::Renderer> Renderer;
inline std::unique_ptr<Core::Sound::OpenALSoundDevice> SoundDevice;
inline std::unique_ptr<Game::App> App;
// Orders the window loop after the application's set-up, which holds it until the set-up is done.
inline std::counting_semaphore<2147483647> StartupSemaphore{1};

// Sets the game up and runs the window loop until the window is closed; answers the process's exit
// status: 0 after a close, non-zero with a logged reason when the set-up failed (no window or no
// OpenGL 4.6 core context). The caller ends the process with it (Core::Sound::EndProcess): the
// sound thread may still be inside OpenAL.
int Main();

} // namespace Game::Entry
