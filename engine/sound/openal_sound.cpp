#include "engine/sound/openal_sound.hpp"

#include "engine/sound/openal_sound_device.hpp"

namespace Core::Sound
{

OpenAlSound::OpenAlSound(OpenALSoundDevice& device, std::uint32_t buffer, std::int64_t duration)
    : Device(device), Buffer(buffer), Duration(duration), link_(device.link_)
{
}

void OpenAlSound::Disposing()
{
    // Started and dropped: it completes on the sound thread whenever that comes to it, or at once
    // when the device has stopped or gone.
    OpenALSoundDevice::Unload(link_, Buffer, Id);
}

} // namespace Core::Sound
