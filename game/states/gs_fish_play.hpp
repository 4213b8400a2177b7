#pragma once

#include "engine/core/event.hpp"
#include "game/random_source.hpp"
#include "game/states/frame_handlers.hpp"
#include "game/states/game_state.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace Core::Rendering
{
class Batch;
class LitPass;
class Renderer;
class ShadowPass;
class SkiaPass;
} // namespace Core::Rendering

namespace Core::Sound
{
class ISound;
class ISoundSource;
class OpenALSoundDevice;
} // namespace Core::Sound

namespace Game::Vendrask
{

class FishObject;
class GameCamera;

namespace RenderPasses
{
class RPFullscreenFog;
}

// The game proper: 32 fish swim around the player's camera; touching one changes the score, plays
// a catch sound and places the fish anew; the interface shows the score, a legend and the controls.
// Asks to end when the score falls to 0 or below. While active the frame's passes are shadow,
// lit, fog and interface.
class GSFishPlay final : public GameStates::IGameState
{
  public:
    // Loads nothing. The camera follows the renderer's frame and the window's size from now on.
    GSFishPlay(Core::Rendering::Renderer& renderer, Core::Sound::OpenALSoundDevice& soundDevice,
               std::shared_ptr<Core::Rendering::LitPass> litPass,
               std::shared_ptr<RenderPasses::RPFullscreenFog> fogPass,
               std::shared_ptr<Core::Rendering::ShadowPass> shadowPass);

    Core::Rendering::Renderer& Renderer;
    Core::Sound::OpenALSoundDevice& SoundDevice;
    const std::shared_ptr<Core::Rendering::LitPass> LitPass;
    const std::shared_ptr<RenderPasses::RPFullscreenFog> FogPass;
    const std::shared_ptr<Core::Rendering::ShadowPass> ShadowPass;
    const std::shared_ptr<GameCamera> Camera;
    // Where placements come from; unseeded. Tests may replace it.
    std::unique_ptr<IRandomSource> Rng;
    // In the order their creation was started.
    std::vector<std::shared_ptr<FishObject>> Fish;
    // The map, when it loaded.
    std::vector<std::shared_ptr<Core::Rendering::Batch>> SceneBatches;
    std::shared_ptr<Core::Sound::ISound> DefaultCatchSound;
    std::shared_ptr<Core::Sound::ISound> EliteCatchSound;
    std::shared_ptr<Core::Sound::ISound> ThemeSound;
    std::shared_ptr<Core::Sound::ISoundSource> ThemeSource;
    std::shared_ptr<Core::Sound::ISoundSource> EffectSource;
    // The fish counted as touching the camera: caught once, they count again only after leaving.
    std::unordered_set<const FishObject*> Touched;
    std::int32_t Score = 0;
    const glm::vec3 BoxMin;
    const glm::vec3 BoxMax;
    const glm::vec3 SideVector;

    Core::Async::Task<> Initialize() override;
    Core::Async::Task<> Begin() override;
    Core::Async::Task<> End() override;

    // A new place, heading and kind for the fish.
    void RefreshFish(FishObject& fish);

  private:
    // The per-frame rules, on Renderer.BeforeRender while active.
    void OnUpdate(double deltaSeconds);
    // The interface layer, on SkiaPass.SkiaDraw while active.
    void OnGuiDraw(Core::Rendering::SkiaPass& pass);

    GameStates::FrameHandlers handlers_;
};

} // namespace Game::Vendrask
