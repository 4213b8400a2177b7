/*
 * Holds a test for whether a 2D vector has any length, and the matrix that swaps the engine's Y
 * and Z axes.
 */
#include "math_ex.hpp"

#include "matrices.hpp"

namespace Core::MathEx
{

bool op_True(const glm::vec2& v)
{
    const float squared = v.x * v.x + v.y * v.y;
    return squared > 1.401298e-45f;
}

glm::mat4 OrientationOutEngine()
{
    return Matrices::FromRows({1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1});
}

} // namespace Core::MathEx
