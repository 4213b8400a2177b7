#pragma once

#include <glm/glm.hpp>

namespace Core
{

// The axes of a thing facing a direction in the Z-up world: forward is the unit direction (+Y for
// a zero or non-finite one, instead of NaN), side is square to forward and to Z (a fixed X axis
// when forward is within about 2.5 degrees of straight up or down), up = forward × side.
struct FacingAxes
{
    glm::vec3 Side;
    glm::vec3 Forward;
    glm::vec3 Up;
};

FacingAxes AxesFacing(const glm::vec3& direction);

// Places a positioned thing. The world's up axis is Z; Matrix is rebuilt only by
// RecaulculateTransform, so code that changes the fields calls it afterwards.
struct Transform
{
    glm::mat4 Matrix{1.0f};
    glm::vec3 Position{0.0f, 0.0f, 0.0f};
    glm::vec3 Scale{1.0f, 1.0f, 1.0f};
    glm::vec3 Direction{0.0f, 1.0f, 0.0f};

    Transform() { RecaulculateTransform(); }

    // Matrix = R · T · S, with R's columns the side, forward and up axes of Direction.
    void RecaulculateTransform();
};

// Objects that expose their transform in place.
class ITransform
{
  public:
    virtual ~ITransform() = default;
    virtual Core::Transform& Transform() = 0;
};

} // namespace Core
