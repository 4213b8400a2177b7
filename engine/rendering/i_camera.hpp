#pragma once

#include "engine/core/transform.hpp"

#include <glm/glm.hpp>

namespace Core::Rendering
{

// What the lit pass draws the scene through: the view is the matrix of the camera's transform,
// the projection a matrix of its own, both in the engine's row-vector convention.
class ICamera : public ITransform
{
  public:
    virtual glm::mat4& Projection() = 0;
};

} // namespace Core::Rendering
