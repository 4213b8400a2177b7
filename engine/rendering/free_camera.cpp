/*
 * Shared free-camera lifetime and update steps: the constructor only stores settings, Follow
 * subscribes to the frame and starts a coroutine that waits for the window, and the destructor and
 * Disposing unsubscribe. An update reloads the working pose from the transform, steers it through
 * the CameraMotion functions and writes it back with the view of its new basis.
 */
#include "free_camera.hpp"

#include "engine/core/shared_transform.hpp"
#include "renderer.hpp"

namespace Core::Rendering
{

FreeCamera::FreeCamera(Renderer& renderer, const glm::vec3& speed)
    : PitchLimit(CameraMotion::PitchLimit()), Speed(speed), renderer_(renderer)
{
}

FreeCamera::~FreeCamera()
{
    // Expired first, so a window wait resuming after this returns without touching the destroyed
    // camera.
    alive_.reset();
    if (frameSubscription_)
        renderer_.BeforeRender.Remove(*frameSubscription_);
    if (Window && resizeSubscription_)
        Window->Resized.Remove(*resizeSubscription_);
}

void FreeCamera::Follow()
{
    frameSubscription_ = renderer_.BeforeRender.Add([this](double deltaSeconds) { Update(deltaSeconds); });
    FinishConfigure();
}

Async::Task<> FreeCamera::FinishConfigure()
{
    // Captured before the first suspension, since the camera itself may be gone when the wait
    // resumes.
    const std::weak_ptr<const bool> alive = alive_;
    auto parentWindow = renderer_.WaitParentWindow();
    std::shared_ptr<IEngineWindow> window = co_await std::move(parentWindow);
    if (alive.expired())
        co_return;
    Window = std::move(window);
    if (!Window)
        co_return;
    resizeSubscription_ = Window->Resized.Add([this](glm::vec2 size) { OnResize(size); });
    // Applies the current size at once, as no Resized event will report it.
    OnResize(Window->Size());
}

void FreeCamera::Disposing()
{
    if (Window && resizeSubscription_)
        Window->Resized.Remove(*resizeSubscription_);
    resizeSubscription_.reset();
}

CameraMotion::Basis FreeCamera::LoadPose()
{
    const SharedTransform::Pose pose = SharedTransform::Read(transform_);
    Position = pose.Position;
    Forward = pose.Direction;
    return CameraMotion::BasisOf(Forward);
}

void FreeCamera::Steer(float deltaSeconds, const CameraMotion::Basis& basis)
{
    KeyMovement(deltaSeconds, basis.Right);
    KeyRotation(deltaSeconds, basis.Right, basis.Up);
    MouseRotation(deltaSeconds, basis.Right, basis.Up);
}

void FreeCamera::StorePose()
{
    // A fresh basis, since Steer may have turned Forward after LoadPose computed one.
    const CameraMotion::Basis turned = CameraMotion::BasisOf(Forward);
    CameraMotion::WritePose(transform_, Position, Forward, CameraMotion::ViewMatrix(turned, Position));
}

void FreeCamera::KeyMovement(float deltaSeconds, const glm::vec3& right)
{
    CameraMotion::KeyMovement(Position, Forward, Speed, deltaSeconds, right);
}

void FreeCamera::KeyRotation(float deltaSeconds, const glm::vec3& right, const glm::vec3& up)
{
    CameraMotion::KeyRotation(Forward, PitchLimit, deltaSeconds, right, up);
}

void FreeCamera::MouseRotation(float, const glm::vec3& right, const glm::vec3&)
{
    CameraMotion::MouseRotation(Forward, PitchLimit, right);
}

} // namespace Core::Rendering
