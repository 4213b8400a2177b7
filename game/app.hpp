#pragma once

#include "engine/core/async/task.hpp"

#include <memory>

namespace Core
{
class SilkWindow;
}

namespace Core::Rendering
{
class Renderer;
class ShadowPass;
} // namespace Core::Rendering

namespace Core::Sound
{
class OpenALSoundDevice;
}

namespace Game
{

namespace Vendrask
{
class GSFishPlay;
namespace GameStates
{
class GSIntro;
class IGameState;
} // namespace GameStates
} // namespace Vendrask

// Puts the game together: the window, the light, the passes and both states; waits until both have
// loaded, begins the title and from then on switches between the title and the game whenever the
// active one asks to end.
class App
{
  public:
    // Filled by the entry point before Initialize.
    Core::Rendering::Renderer* Renderer = nullptr;
    Core::Sound::OpenALSoundDevice* SoundDevice = nullptr;

    std::shared_ptr<Core::SilkWindow> Window;
    std::shared_ptr<Core::Rendering::ShadowPass> ShadowPass;
    std::unique_ptr<Vendrask::GameStates::GSIntro> IntroState;
    std::unique_ptr<Vendrask::GSFishPlay> GameplayState;

    App();
    ~App();

    // The whole start-up. Runs on the calling thread until both states are loading, taking the
    // start-up semaphore and releasing it once set-up is done; a set-up failure ends it before the
    // release. Then waits for both loads (a failed load ends it there: the title never shows),
    // hooks the switches and begins the title.
    Core::Async::Task<> Initialize();

    // The first handler of every frame; it does nothing.
    void RenderLoop(double deltaSeconds);
    // The switches: end the asking state and begin the other, without waiting for either.
    void OnGsIntroRequestEnd(Vendrask::GameStates::IGameState& sender);
    void OnGsGameplayRequstEnd(Vendrask::GameStates::IGameState& sender);
};

} // namespace Game
