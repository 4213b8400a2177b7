#pragma once

#include <glm/glm.hpp>

namespace Core::Sound::OpenAlSpace
{

// Engine space is Z-up, OpenAL's is Y-up. The engine's (x, y, z) reaches OpenAL as (x, z, -y): a
// turn about the X axis. The renderer's plain Y/Z swap would be a mirror here, and OpenAL, which
// takes right as at × up, would then play a sound that is right of the picture on the left.
glm::vec3 FromEngine(const glm::vec3& engine);

struct Orientation
{
    glm::vec3 At;
    glm::vec3 Up;
};

// The listener's orientation in OpenAL space for an engine direction. At is the direction itself,
// unnormalised. Up is the up axis a transform facing that direction has (Core::AxesFacing).
Orientation ListenerOrientation(const glm::vec3& direction);

} // namespace Core::Sound::OpenAlSpace
