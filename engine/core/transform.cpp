/*
 * Derives the facing axes for a direction and rebuilds a Transform's matrix from its rotation,
 * translation and scale.
 */
#include "transform.hpp"

#include "matrices.hpp"

#include <cmath>

namespace Core
{

FacingAxes AxesFacing(const glm::vec3& direction)
{
    const float length = glm::length(direction);
    const glm::vec3 forward =
        (length > 0.0f && std::isfinite(length)) ? direction / length : glm::vec3(0.0f, 1.0f, 0.0f);

    // Forward is unit length, so its z is the cosine of its angle to +Z; near straight up or down
    // the horizontal part (-y, x) shrinks toward zero, so a fixed axis replaces it.
    const float cosineToUp = forward.z;
    glm::vec3 side;
    if (cosineToUp > 0.999f)
        side = glm::vec3(1.0f, 0.0f, 0.0f);
    else if (cosineToUp < -0.999f)
        side = glm::vec3(-1.0f, 0.0f, 0.0f);
    else
        side = glm::normalize(glm::vec3(-forward.y, forward.x, 0.0f));
    // Example: forward (0, 1, 0) gives side (-1, 0, 0) and up = (0, 1, 0) × (-1, 0, 0) = (0, 0,
    // 1).
    return FacingAxes{side, forward, glm::cross(forward, side)};
}

void Transform::RecaulculateTransform()
{
    const auto [side, forward, up] = AxesFacing(Direction);
    const glm::mat4 rotation =
        Matrices::FromRows({side.x, forward.x, up.x, 0.0f}, {side.y, forward.y, up.y, 0.0f},
                           {side.z, forward.z, up.z, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
    // Chain applies rotation, then translation, then scale, so the scale also multiplies the
    // translated position.
    Matrix = Matrices::Chain(rotation, Matrices::Translation(Position), Matrices::Scaling(Scale));
}

} // namespace Core
