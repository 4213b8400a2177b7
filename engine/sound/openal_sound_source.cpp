#include "engine/sound/openal_sound_source.hpp"

namespace Core::Sound
{

OpenAlSoundSource::OpenAlSoundSource(OpenALSoundDevice& device, std::uint32_t sourceId)
    : Device(device), SourceId(sourceId)
{
    // A new source is all zeros, not the transform's usual defaults: until the game places it,
    // Play sends position (0, 0, 0) and direction (0, 0, 0).
    ownTransform_.Matrix = glm::mat4(0.0f);
    ownTransform_.Position = glm::vec3(0.0f);
    ownTransform_.Scale = glm::vec3(0.0f);
    ownTransform_.Direction = glm::vec3(0.0f);
}

} // namespace Core::Sound
