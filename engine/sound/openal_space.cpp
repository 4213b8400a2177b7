/*
 * Converts engine vectors into OpenAL's Y-up space by the X-axis turn, and builds the listener's
 * orientation from a direction and the up axis of a transform facing it.
 */
#include "engine/sound/openal_space.hpp"

#include "engine/core/transform.hpp"

namespace Core::Sound::OpenAlSpace
{

glm::vec3 FromEngine(const glm::vec3& engine)
{
    return {engine.x, engine.z, -engine.y};
}

Orientation ListenerOrientation(const glm::vec3& direction)
{
    return Orientation{FromEngine(direction), FromEngine(AxesFacing(direction).Up)};
}

} // namespace Core::Sound::OpenAlSpace
