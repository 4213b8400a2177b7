#pragma once

#include <shared_mutex>

namespace Core::Sound
{

class OpenALSoundDevice;

// The way back to a device for a load that goes on off the sound thread after a conversion or a
// read, when the device may have been destroyed meanwhile. Whoever holds Lock shared and finds
// Device present may use the device until it lets go; the device clears Device, exclusively, as
// it goes.
struct DeviceLink
{
    explicit DeviceLink(OpenALSoundDevice* device) : Device(device) {}

    OpenALSoundDevice* Device;
    std::shared_mutex Lock;
};

} // namespace Core::Sound
