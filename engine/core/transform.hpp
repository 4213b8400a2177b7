#pragma once

#include <glm/glm.hpp>

namespace Core
{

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
