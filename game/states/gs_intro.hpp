#pragma once

#include "engine/core/event.hpp"
#include "game/states/frame_handlers.hpp"
#include "game/states/game_state.hpp"

#include <memory>
#include <vector>

namespace Core::Rendering
{
class Batch;
class FlyingCamera;
class LitPass;
class Renderer;
class SkiaPass;
} // namespace Core::Rendering

namespace Core::Sound
{
class ISound;
class ISoundSource;
class OpenALSoundDevice;
} // namespace Core::Sound

namespace Game::Vendrask::GameStates
{

// The title screen: a river scene of three models seen through a camera that ignores input, five
// lines of text over it and the title music, played once each time the screen begins. Space asks
// to end it.
class GSIntro final : public IGameState
{
  public:
    // Loads nothing. The camera follows the renderer's frame and the window's size from now on.
    GSIntro(Core::Rendering::Renderer& renderer, Core::Sound::OpenALSoundDevice& soundDevice,
            std::shared_ptr<Core::Rendering::LitPass> litPass);

    Core::Rendering::Renderer& Renderer;
    Core::Sound::OpenALSoundDevice& SoundDevice;
    const std::shared_ptr<Core::Rendering::LitPass> LitPass;
    const std::shared_ptr<Core::Rendering::FlyingCamera> Camera;
    // Environment, spruces and river, as far as each loaded with its texture.
    std::vector<std::shared_ptr<Core::Rendering::Batch>> SceneBatches;
    // None until Initialize has loaded them.
    std::shared_ptr<Core::Sound::ISound> IntroSound;
    std::shared_ptr<Core::Sound::ISoundSource> IntroSource;

    Core::Async::Task<> Initialize() override;
    Core::Async::Task<> Begin() override;
    Core::Async::Task<> End() override;

  private:
    // Raises CallEnd when Space went down since the last frame.
    void OnUpdate(double deltaSeconds);
    void OnGuiDraw(Core::Rendering::SkiaPass& pass);

    FrameHandlers handlers_;
};

} // namespace Game::Vendrask::GameStates
