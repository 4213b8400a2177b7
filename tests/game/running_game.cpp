/*
 * Sets up one game in the test process as the entry point does and runs its frames on demand. The
 * renderer and sound device are owned here and lent to the app as raw pointers before Initialize.
 * Which state is active is read from the renderer: the lit pass's camera and the pass list. The
 * helpers for starting, catching and ending move fish and inject Space, then run frames so the
 * game reacts as it would to real input.
 */
#include "running_game.hpp"

#include "engine/core/input/input_keyboard_controller.hpp"
#include "engine/core/shared_transform.hpp"
#include "engine/core/silk_window.hpp"
#include "engine/rendering/flying_camera.hpp"
#include "engine/rendering/lit_pass.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/rendering/shadow_pass.hpp"
#include "engine/rendering/skia_pass.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "game/entry.hpp"
#include "game/fish_object.hpp"
#include "game/game_camera.hpp"
#include "game/render_passes/rp_fullscreen_fog.hpp"
#include "game/states/gs_fish_play.hpp"
#include "game/states/gs_intro.hpp"
#include "tests/support/window_frames.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <stdexcept>

namespace TestSupport
{

RunningGame::RunningGame()
    : Renderer(std::make_unique<Core::Rendering::Renderer>()),
      SoundDevice(std::make_unique<Core::Sound::OpenALSoundDevice>()), App(std::make_unique<Game::App>())
{
    // Must be set before Initialize, which sets the game up on these.
    App->Renderer = Renderer.get();
    App->SoundDevice = SoundDevice.get();
    // Kept, because the start-up task still runs after the game is set up.
    StartUp = App->Initialize();
    // try_acquire does not wait: if set-up did not release the semaphore by the time Initialize
    // returns, construction fails.
    if (!Game::Entry::StartupSemaphore.try_acquire())
        throw std::runtime_error("the game's set-up failed");
}

RunningGame& RunningGame::Get()
{
    // Made with new and never deleted, so no destructor runs at exit; the process ends through
    // EndProcess with the sound thread still alive.
    static RunningGame* const game = new RunningGame();
    return *game;
}

Core::Rendering::LitPass& RunningGame::Lit()
{
    // The title state's lit pass; TitleActive and GameActive both tell the states apart by which
    // camera this pass holds.
    return *App->IntroState->LitPass;
}

void RunningGame::Frame()
{
    RunFrame(*App->Window);
}

Core::Rendering::SkiaPass& RunningGame::Interface()
{
    // Returns the first pass that is a SkiaPass.
    for (const auto& pass : Renderer->Passes)
    {
        if (auto* skia = dynamic_cast<Core::Rendering::SkiaPass*>(pass.get()))
            return *skia;
    }
    throw std::runtime_error("the interface pass is not in the pass list");
}

bool RunningGame::FramesUntil(const std::function<bool()>& condition, int frames)
{
    // At least one frame runs before the first check; zero frames returns false without running
    // any.
    for (int i = 0; i < frames; ++i)
    {
        Frame();
        if (condition())
            return true;
    }
    return false;
}

bool RunningGame::TitleActive()
{
    // Title: the lit pass looks through the intro camera and there is something to draw.
    return Lit().Camera.get() == App->IntroState->Camera.get() && !Renderer->Batches.empty();
}

bool RunningGame::GameActive()
{
    // Game: the four passes (shadow, lit, fog, interface) are present and the lit pass looks
    // through the gameplay camera.
    return PassKinds().size() == 4 && Lit().Camera.get() == App->GameplayState->Camera.get();
}

std::vector<std::string> RunningGame::PassKinds()
{
    std::vector<std::string> kinds;
    for (const auto& pass : Renderer->Passes)
    {
        if (dynamic_cast<Core::Rendering::ShadowPass*>(pass.get()))
            kinds.push_back("shadow");
        else if (dynamic_cast<Core::Rendering::LitPass*>(pass.get()))
            kinds.push_back("lit");
        else if (dynamic_cast<Game::Vendrask::RenderPasses::RPFullscreenFog*>(pass.get()))
            kinds.push_back("fog");
        else if (dynamic_cast<Core::Rendering::SkiaPass*>(pass.get()))
            kinds.push_back("interface");
        else
            kinds.push_back("other");
    }
    return kinds;
}

void RunningGame::StartGame()
{
    // Up to 2000 frames for the title, which may still be loading.
    if (!FramesUntil([&] { return TitleActive(); }))
        throw std::runtime_error("the title never showed");
    PressSpace();
    // Space holds for one frame only, so the game's passes must appear within a few frames.
    if (!FramesUntil([&] { return GameActive(); }, 5))
        throw std::runtime_error("the game did not begin");
}

void RunningGame::Catch(Game::Vendrask::FishObject& fish, std::uint8_t mode)
{
    const glm::vec3 camera = App->GameplayState->Camera->Transform().Position;
    // Putting the fish on the camera's own position ensures the next frame counts it as caught.
    Core::SharedTransform::Place(fish.Transform(), camera, {0.0f, 1.0f, 0.0f});
    fish.Mode(mode);
    Frame();
}

void RunningGame::EndGame()
{
    Game::Vendrask::GSFishPlay& state = *App->GameplayState;
    // Score 1 with a common catch ends the game in the frame Catch runs.
    state.Score = 1;
    Catch(*state.Fish[0], 0);
}

void RunningGame::MoveFishAway()
{
    for (const auto& fish : App->GameplayState->Fish)
        Core::SharedTransform::Place(fish->Transform(), {25.0f, 25.0f, 1.0f}, {0.0f, 0.0f, 1.0f});
}

void RunningGame::PressSpace()
{
    // Cleared again at the end of the next frame.
    Core::Input::InputKeyboardController::Pressed[GLFW_KEY_SPACE] = true;
}

} // namespace TestSupport
