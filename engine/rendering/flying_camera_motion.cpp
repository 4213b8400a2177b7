/*
 * Per-frame motion of a camera in the engine's Z-up world. Callers take a basis of the loaded
 * direction, steer position and direction with keys and mouse, then build the view from a fresh
 * basis of the turned direction and write the pose and view together under the shared-transform
 * lock.
 */
#include "flying_camera_motion.hpp"

#include "engine/core/input/input_keyboard_controller.hpp"
#include "engine/core/input/input_mouse_controller.hpp"
#include "engine/core/math_ex.hpp"
#include "engine/core/matrices.hpp"
#include "engine/core/shared_transform.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>
#include <mutex>

namespace Core::Rendering::CameraMotion
{

namespace
{

using Input::InputKeyboardController;

// Pi over four radians, so a held arrow key turns 45 degrees per second.
constexpr float QuarterTurnPerSecond = 0.7853982f;
constexpr glm::vec3 WorldUp{0.0f, 0.0f, 1.0f};

bool Held(int key)
{
    return InputKeyboardController::HeldSince.contains(key);
}

// A turn by the right-hand rule about a unit axis.
glm::vec3 Turned(const glm::vec3& direction, const glm::vec3& axis, float angle)
{
    return glm::angleAxis(angle, axis) * direction;
}

glm::mat4 RotationAboutWorldUp(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Rows for row vectors: the point (1,0,0) maps to (c, s, 0), so a positive angle turns X
    // toward Y about world Z.
    return Matrices::FromRows({c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
}

} // namespace

Basis BasisOf(const glm::vec3& forward)
{
    // The axes of a transform facing the same way, with back and right turned about: one rule for
    // both, which also gives a zero direction the axes of +Y instead of NaN.
    const FacingAxes axes = AxesFacing(forward);
    return Basis{-axes.Forward, -axes.Side, axes.Up};
}

float PitchLimit()
{
    return std::sin(1.6580628f);
}

void KeyMovement(glm::vec3& position, const glm::vec3& forward, const glm::vec3& speed, float deltaSeconds,
                 const glm::vec3& right)
{
    // Opposite keys held together cancel; with speed (2,2,2), t = 0.5 and a unit forward, W alone
    // moves the position by exactly that forward vector.
    const float t = deltaSeconds;
    if (Held(GLFW_KEY_A))
        position -= speed * right * t;
    if (Held(GLFW_KEY_D))
        position += speed * right * t;
    if (Held(GLFW_KEY_W))
        position += forward * t * speed;
    if (Held(GLFW_KEY_S))
        position -= forward * t * speed;
    if (Held(GLFW_KEY_SPACE))
        position += glm::vec3(0.0f, 0.0f, t) * speed;
    if (Held(GLFW_KEY_LEFT_CONTROL))
        position -= glm::vec3(0.0f, 0.0f, t) * speed;
}

void KeyRotation(glm::vec3& forward, float pitchLimit, float deltaSeconds, const glm::vec3& right,
                 const glm::vec3& up)
{
    const float step = deltaSeconds * QuarterTurnPerSecond;
    // The limit is tested before the step, so one step may carry the direction a little past it.
    if (Held(GLFW_KEY_UP) && glm::dot(forward, WorldUp) < pitchLimit)
        forward = Turned(forward, right, step);
    if (Held(GLFW_KEY_DOWN) && glm::dot(forward, -WorldUp) < pitchLimit)
        forward = Turned(forward, right, -step);
    if (Held(GLFW_KEY_LEFT))
        forward = Turned(forward, up, step);
    if (Held(GLFW_KEY_RIGHT))
        forward = Turned(forward, up, -step);
}

void MouseRotation(glm::vec3& forward, float pitchLimit, const glm::vec3& right)
{
    glm::vec2 delta = Input::InputMouseController::Deltas.Newest();
    if (!MathEx::op_True(delta))
        return;
    // At the upper limit a non-negative vertical delta is dropped, at the lower a non-positive
    // one; the other sign and the horizontal turn still apply.
    if ((glm::dot(forward, WorldUp) >= pitchLimit && delta.y >= 0.0f) ||
        (glm::dot(forward, -WorldUp) >= pitchLimit && delta.y <= 0.0f))
        delta.y = 0.0f;

    const glm::mat4 tilt = glm::mat4_cast(glm::angleAxis(delta.y, right));
    const glm::mat4 turn = Matrices::Chain(RotationAboutWorldUp(delta.x), tilt);
    forward = glm::vec3(Matrices::TransformPoint(turn, forward));
}

glm::mat4 ViewMatrix(const Basis& basis, const glm::vec3& position)
{
    const glm::vec3& r = basis.Right;
    const glm::vec3& b = basis.Back;
    const glm::vec3& u = basis.Up;
    // The basis vectors are the columns of the upper 3×3 and the last row holds minus the
    // position's projection on each: with right (1,0,0) and position (3,0,0), the point (5,0,0)
    // gets x = 5 − 3 = 2.
    return Matrices::FromRows({r.x, b.x, u.x, 0.0f}, {r.y, b.y, u.y, 0.0f}, {r.z, b.z, u.z, 0.0f},
                              {-glm::dot(position, r), -glm::dot(position, b), -glm::dot(position, u), 1.0f});
}

bool HasArea(glm::vec2 size)
{
    // A side of zero or negative zero fails, so a later size.x / size.y never divides by zero;
    // negative sides pass through abs.
    constexpr float smallest = std::numeric_limits<float>::denorm_min();
    return std::abs(size.x) > smallest && std::abs(size.y) > smallest;
}

glm::mat4 Perspective(float fieldOfViewRadians, float aspect, float nearPlane, float farPlane)
{
    // The cotangent of half the field of view: 1 for 90 degrees.
    const float s = 1.0f / std::tan(fieldOfViewRadians * 0.5f);
    glm::mat4 projection(0.0f);
    projection[0][0] = s / aspect;
    projection[1][1] = s;
    projection[2][3] = -1.0f;
    // The limits of the finite terms as far grows: far/(near − far) tends to −1, near·far/(near −
    // far) to −near.
    if (farPlane == std::numeric_limits<float>::infinity())
    {
        projection[2][2] = -1.0f;
        projection[3][2] = -nearPlane;
    }
    else
    {
        // Depth −near maps to 0 and −far to 1 once divided by w = −z.
        projection[2][2] = farPlane / (nearPlane - farPlane);
        projection[3][2] = nearPlane * farPlane / (nearPlane - farPlane);
    }
    return projection;
}

void WritePose(Core::Transform& transform, const glm::vec3& position, const glm::vec3& forward,
               const glm::mat4& view)
{
    std::lock_guard guard(SharedTransform::Lock());
    // The rebuild that placing a transform calls for is left out: the view replaces its result.
    transform.Position = position;
    transform.Direction = AxesFacing(forward).Forward;
    transform.Matrix = view;
}

} // namespace Core::Rendering::CameraMotion
