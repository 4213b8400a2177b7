#include "flying_camera.hpp"

#include "engine/core/shared_transform.hpp"
#include "flying_camera_motion.hpp"
#include "renderer.hpp"

#include <cmath>
#include <limits>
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

FlyingCamera::FlyingCamera(Renderer& renderer) : PitchLimit(CameraMotion::PitchLimit()), renderer_(renderer)
{
    frameSubscription_ = renderer.BeforeRender.Add([this](double deltaSeconds) { Update(deltaSeconds); });
    FinishConfigure(renderer);
}

FlyingCamera::~FlyingCamera()
{
    alive_.reset();
    renderer_.BeforeRender.Remove(frameSubscription_);
    if (Window && resizeSubscription_)
        Window->Resized.Remove(*resizeSubscription_);
}

Async::Task<> FlyingCamera::FinishConfigure(Renderer& renderer)
{
    const std::weak_ptr<const bool> alive = alive_;
    auto parentWindow = renderer.WaitParentWindow();
    std::shared_ptr<IEngineWindow> window = co_await std::move(parentWindow);
    if (alive.expired())
        co_return;
    Window = std::move(window);
    if (!Window)
        co_return;
    resizeSubscription_ = Window->Resized.Add([this](glm::vec2 size) { OnResize(size); });
    OnResize(Window->Size());
}

FlyingCamera& FlyingCamera::WithPerspective(float fieldOfViewDegrees, float nearPlane, float farPlane)
{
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
    projection_ = CameraMotion::Perspective(fieldOfView, Aspect, nearPlane, farPlane);
    return *this;
}

void FlyingCamera::OnResize(glm::vec2 size)
{
    constexpr float smallest = std::numeric_limits<float>::denorm_min();
    if (std::abs(size.x) <= smallest || std::abs(size.y) <= smallest)
        return;
    Aspect = size.x / size.y;
    WithPerspective(75.0f, 0.1f, 100.0f);
}

void FlyingCamera::Update(double deltaSeconds)
{
    const SharedTransform::Pose pose = SharedTransform::Read(transform_);
    Position = pose.Position;
    Forward = pose.Direction;
    const CameraMotion::Basis basis = CameraMotion::BasisOf(Forward);
    if (!InputLocked)
    {
        const float t = static_cast<float>(deltaSeconds);
        KeyMovement(t, basis.Right);
        KeyRotation(t, basis.Right, basis.Up);
        MouseRotation(t, basis.Right, basis.Up);
    }
    const CameraMotion::Basis turned = CameraMotion::BasisOf(Forward);
    CameraMotion::WritePose(transform_, Position, Forward, CameraMotion::ViewMatrix(turned, Position));
}

void FlyingCamera::KeyMovement(float deltaSeconds, const glm::vec3& right)
{
    CameraMotion::KeyMovement(Position, Forward, Speed, deltaSeconds, right);
}

void FlyingCamera::KeyRotation(float deltaSeconds, const glm::vec3& right, const glm::vec3& up)
{
    CameraMotion::KeyRotation(Forward, PitchLimit, deltaSeconds, right, up);
}

void FlyingCamera::MouseRotation(float, const glm::vec3& right, const glm::vec3&)
{
    CameraMotion::MouseRotation(Forward, PitchLimit, right);
}

void FlyingCamera::Disposing()
{
    if (Window && resizeSubscription_)
        Window->Resized.Remove(*resizeSubscription_);
    resizeSubscription_.reset();
}

} // namespace Core::Rendering
