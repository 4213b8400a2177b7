#include "engine/sound/openal_space.hpp"

namespace Core::Sound::OpenAlSpace
{

glm::vec3 FromEngine(const glm::vec3& engine)
{
    return {engine.x, engine.z, -engine.y};
}

Orientation ListenerOrientation(const glm::vec3& direction)
{
    const glm::vec3 forward = glm::normalize(direction);
    glm::vec3 side;
    if (forward.z > 0.999f)
        side = {1.0f, 0.0f, 0.0f};
    else if (forward.z < -0.999f)
        side = {-1.0f, 0.0f, 0.0f};
    else
        side = glm::normalize(glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), forward));
    const glm::vec3 up = glm::cross(forward, side);
    return Orientation{FromEngine(direction), FromEngine(up)};
}

} // namespace Core::Sound::OpenAlSpace
