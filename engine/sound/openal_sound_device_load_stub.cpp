#include "engine/sound/openal_sound_device.hpp"

#include <stdexcept>

namespace Core::Sound
{

// Until the whole-file loader is in: only the empty path loads.
Async::Task<std::shared_ptr<ISound>> OpenALSoundDevice::LoadSound(std::string path)
{
    if (path.empty())
        co_return std::make_shared<OpenAlSound>(*this);
    throw std::logic_error("Loading sound files comes with the file loader");
}

} // namespace Core::Sound
