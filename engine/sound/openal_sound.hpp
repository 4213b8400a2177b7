#pragma once

#include "engine/core/engine_resource.hpp"
#include "engine/sound/device_link.hpp"
#include "engine/sound/sound.hpp"

#include <cstdint>
#include <memory>

namespace Core::Sound
{

class OpenALSoundDevice;

// A sound in one OpenAL buffer. Buffer 0 marks an empty sound, which plays nothing.
class OpenAlSound final : public Core::EngineResource, public ISound
{
  public:
    OpenAlSound(OpenALSoundDevice& device, std::uint32_t buffer, std::int64_t duration);

    // An empty sound of the device.
    explicit OpenAlSound(OpenALSoundDevice& device) : OpenAlSound(device, 0, 0) {}

    // The device that made it, valid while that lives: a sound may outlive it, and its disposal
    // then leaves the device alone.
    OpenALSoundDevice& Device;
    const std::uint32_t Buffer;
    // Length of the sample data in 100-nanosecond ticks.
    const std::int64_t Duration;

    void Dispose() override { EngineResource::Dispose(); }

  protected:
    // Unloads through the device, if it still runs, without waiting for it.
    void Disposing() override;

  private:
    const std::shared_ptr<DeviceLink> link_;
};

} // namespace Core::Sound
