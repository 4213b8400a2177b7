/*
 * Flying camera built on the shared free-camera steps: resizes feed the aspect into a fixed
 * 75-degree projection built by WithPerspective, which checks every argument before replacing the
 * projection, and each frame reloads, steers and stores the pose.
 */
#include "flying_camera.hpp"

#include <numbers>
#include <stdexcept>
#include <string>

namespace Core::Rendering
{

namespace
{

[[noreturn]] void ThrowOutOfRange(const std::string& parameter, const std::string& rule)
{
    throw std::out_of_range(parameter + " is out of range: " + rule);
}

} // namespace

// Two units per second on every axis; Follow is called here, not in the base constructor, so the
// handlers it registers reach this class's OnResize and Update.
FlyingCamera::FlyingCamera(Renderer& renderer) : FreeCamera(renderer, glm::vec3(2.0f))
{
    Follow();
}

FlyingCamera& FlyingCamera::WithPerspective(float fieldOfViewDegrees, float nearPlane, float farPlane)
{
    // The 4/3 fallback is kept in Aspect, not just used for this call.
    if (Aspect == 0.0f)
        Aspect = 4.0f / 3.0f;
    const float fieldOfView = fieldOfViewDegrees * CameraMotion::RadiansPerDegree;
    // Written so that NaN fails each test too.
    if (!(fieldOfView > 0.0f && fieldOfView < std::numbers::pi_v<float>))
        ThrowOutOfRange("fieldOfView", "it must lie between 0 and 180 degrees");
    if (!(nearPlane > 0.0f))
        ThrowOutOfRange("nearPlaneDistance", "it must be positive");
    if (!(farPlane > 0.0f))
        ThrowOutOfRange("farPlaneDistance", "it must be positive");
    if (!(nearPlane < farPlane))
        ThrowOutOfRange("nearPlaneDistance", "it must be nearer than the far plane");
    Projection() = CameraMotion::Perspective(fieldOfView, Aspect, nearPlane, farPlane);
    return *this;
}

void FlyingCamera::OnResize(glm::vec2 size)
{
    if (!CameraMotion::HasArea(size))
        return;
    Aspect = size.x / size.y;
    WithPerspective(75.0f, 0.1f, 100.0f);
}

void FlyingCamera::Update(double deltaSeconds)
{
    const CameraMotion::Basis basis = LoadPose();
    // The pose is still stored while input is locked, so a pose written to the transform from
    // outside still gets its view matrix.
    if (!InputLocked)
        Steer(static_cast<float>(deltaSeconds), basis);
    StorePose();
}

} // namespace Core::Rendering
