#pragma once

#include "engine/core/engine_resource.hpp"
#include "engine/core/transform.hpp"
#include "engine/sound/sound_source.hpp"
#include "engine/sound/sound_source_settings.hpp"

#include <atomic>
#include <cstdint>

namespace Core::Sound
{

class OpenALSoundDevice;

// One OpenAL source. The game writes Settings (copied by the next Play), Attached and the transform
// directly. Disposing it releases nothing: the OpenAL source lives until the process ends.
class OpenAlSoundSource final : public Core::EngineResource, public ISoundSource
{
  public:
    OpenAlSoundSource(OpenALSoundDevice& device, std::uint32_t sourceId);

    OpenALSoundDevice& Device;
    // The object the source follows while it plays, or none. Written by the game and read by the
    // sound thread, so it is swapped whole; the object must outlive its use here.
    std::atomic<Core::ITransform*> Attached{nullptr};
    const std::uint32_t SourceId;
    SoundSourceSettings Settings;

    // Shared with the sound thread: write and read it through Core::SharedTransform.
    Core::Transform& Transform() override { return ownTransform_; }

    void Dispose() override { EngineResource::Dispose(); }

  private:
    Core::Transform ownTransform_;
};

} // namespace Core::Sound
