#pragma once

#include <shared_mutex>

namespace Core::Sound
{

class OpenALSoundDevice;

// The way back to a device for work that goes on off the sound thread (a load after its conversion
// or read, a sound's unload) when the device may have stopped or been destroyed meanwhile. Whoever
// holds Lock shared and finds Device present may use the device until it lets go, and may queue
// work on its sound thread while Stopped is false. Both change only under Lock held exclusively:
// Stopped once the loop has ended, before the sound thread runs what is still queued, and Device
// as the device is destroyed.
struct DeviceLink
{
    explicit DeviceLink(OpenALSoundDevice* device) : Device(device) {}

    OpenALSoundDevice* Device;
    bool Stopped = false;
    std::shared_mutex Lock;
};

} // namespace Core::Sound
