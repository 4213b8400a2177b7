#pragma once

#include "engine/core/async/task.hpp"
#include "engine/core/engine_resource.hpp"
#include "engine/core/transform.hpp"

#include <cstdint>
#include <memory>

namespace Core::Rendering
{
class Batch;
class Renderer;
} // namespace Core::Rendering

namespace Core::Sound
{
class ISound;
class ISoundSource;
class OpenALSoundDevice;
} // namespace Core::Sound

namespace Game::Vendrask
{

// One fish: its own batch of the shared fish mesh, wearing the texture of its kind, and a looping
// sound source that follows it. The fishing state places it; it swims along its heading by itself.
class FishObject final : public Core::EngineResource, public Core::ITransform
{
  public:
    // An empty, unpushed batch and kind 0; Create makes the rest.
    FishObject();

    // Builds a fish in three hops: waits for the shared assets, creates and sets up its source on
    // the sound thread, and uploads its batch on the render thread. The fish is neither in the
    // renderer's batch set nor playing. Fails when the shared assets hold no mesh.
    static Core::Async::Task<std::shared_ptr<FishObject>> Create(Core::Rendering::Renderer& renderer,
                                                                 Core::Sound::OpenALSoundDevice& device);

    // 0 common, 1 rare.
    std::uint8_t Mode() const { return mode_; }
    // Stores the kind; 0 and 1 also put on the matching shared texture, other values leave it.
    void Mode(std::uint8_t mode);

    const std::shared_ptr<Core::Rendering::Batch> Batch;
    std::shared_ptr<Core::Sound::ISound> Sound;
    std::shared_ptr<Core::Sound::ISoundSource> Source;

    // The batch's transform: where the fish is and, as a unit vector, where it heads. The sound
    // thread reads it while the fish's source plays: write it through Core::SharedTransform.
    Core::Transform& Transform() override;

    // Swims half a unit per second along the heading.
    void OnUpdate(double deltaSeconds);

  private:
    std::uint8_t mode_ = 0;
};

} // namespace Game::Vendrask
