#pragma once

// The steps a free-flying camera takes every frame, shared by the engine's flying camera and the
// game's own camera, which differ only in their speeds, their limits and their projections.

#include "engine/core/transform.hpp"

#include <glm/glm.hpp>

namespace Core::Rendering::CameraMotion
{

// pi / 180 in single precision.
inline constexpr float RadiansPerDegree = 0.017453292f;

// The camera's axes for a viewing direction: back is the unit opposite of it, up is world Z
// turned to be square to back. A zero direction counts as +Y, as it does for a transform.
struct Basis
{
    glm::vec3 Back;
    glm::vec3 Right;
    glm::vec3 Up;
};

Basis BasisOf(const glm::vec3& forward);

// The bound on the vertical part of the viewing direction for pitching: sin 95 degrees, about
// 85 degrees above or below the horizon.
float PitchLimit();

// Moves the position with the held keys W, A, S, D, Space and Left Control, at speed units per
// second along each world axis.
void KeyMovement(glm::vec3& position, const glm::vec3& forward, const glm::vec3& speed, float deltaSeconds,
                 const glm::vec3& right);

// Turns the direction with the held arrow keys at 45 degrees per second; Up and Down only while
// the direction is within the pitch limit.
void KeyRotation(glm::vec3& forward, float pitchLimit, float deltaSeconds, const glm::vec3& right,
                 const glm::vec3& up);

// Turns the direction by the newest mouse movement: one window width turns it 1 radian about
// world Z, one window height tilts it 1 radian, never further past the pitch limit.
void MouseRotation(glm::vec3& forward, float pitchLimit, const glm::vec3& right);

// Maps a world point v to ((v - p)·right, (v - p)·back, (v - p)·up).
glm::mat4 ViewMatrix(const Basis& basis, const glm::vec3& position);

// False for a size with no area, as a minimised window reports: no aspect can be made of it.
bool HasArea(glm::vec2 size);

// Right-handed, depth mapped to [0, 1]; an infinite far plane is allowed. Checks nothing.
glm::mat4 Perspective(float fieldOfViewRadians, float aspect, float nearPlane, float farPlane);

// Places the transform at the pose, its direction normalised (+Y for a zero one, so that the next
// update starts from a real direction), and makes its matrix the view of that pose, as one step
// under the shared-transform lock: the sound thread reads this transform while the camera is
// the listener.
void WritePose(Core::Transform& transform, const glm::vec3& position, const glm::vec3& forward,
               const glm::mat4& view);

} // namespace Core::Rendering::CameraMotion
