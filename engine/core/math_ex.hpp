#pragma once

#include <glm/glm.hpp>

namespace Core::MathEx
{

// True when the vector has any length: its squared length, in single precision, exceeds the
// smallest positive float (so a square that underflows to zero counts as no movement).
bool op_True(const glm::vec2& v);

// Swaps the Y and Z components: the engine is Z-up, OpenGL and OpenAL are Y-up.
glm::mat4 OrientationOutEngine();

} // namespace Core::MathEx
