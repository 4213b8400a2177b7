#include "engine/sound/openal_sound.hpp"

#include "engine/sound/openal_sound_device.hpp"

namespace Core::Sound
{

void OpenAlSound::Disposing()
{
    // Started and dropped: it completes on the sound thread whenever that comes to it.
    static_cast<ISoundDevice&>(Device).Unload(*this);
}

} // namespace Core::Sound
