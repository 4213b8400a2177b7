#include "game_camera.hpp"

#include "engine/core/shared_transform.hpp"
#include "engine/rendering/flying_camera_motion.hpp"
#include "engine/rendering/renderer.hpp"

#include <cmath>
#include <limits>

namespace Game::Vendrask
{

namespace CameraMotion = Core::Rendering::CameraMotion;

GameCamera::GameCamera(Core::Rendering::Renderer& renderer)
    : PitchLimit(CameraMotion::PitchLimit()), renderer_(renderer)
{
    frameSubscription_ = renderer.BeforeRender.Add([this](double deltaSeconds) { Update(deltaSeconds); });
    FinishConfigure(renderer);
}

GameCamera::~GameCamera()
{
    alive_.reset();
    renderer_.BeforeRender.Remove(frameSubscription_);
    if (Window && resizeSubscription_)
        Window->Resized.Remove(*resizeSubscription_);
}

Core::Async::Task<> GameCamera::FinishConfigure(Core::Rendering::Renderer& renderer)
{
    const std::weak_ptr<const bool> alive = alive_;
    auto parentWindow = renderer.WaitParentWindow();
    std::shared_ptr<Core::IEngineWindow> window = co_await std::move(parentWindow);
    if (alive.expired())
        co_return;
    Window = std::move(window);
    if (!Window)
        co_return;
    resizeSubscription_ = Window->Resized.Add([this](glm::vec2 size) { OnResize(size); });
    OnResize(Window->Size());
}

void GameCamera::OnResize(glm::vec2 size)
{
    constexpr float smallest = std::numeric_limits<float>::denorm_min();
    if (std::abs(size.x) <= smallest || std::abs(size.y) <= smallest)
        return;
    projection_ =
        CameraMotion::Perspective(75.0f * CameraMotion::RadiansPerDegree, size.x / size.y, 0.1f, 100.0f);
}

void GameCamera::Update(double deltaSeconds)
{
    const Core::SharedTransform::Pose pose = Core::SharedTransform::Read(transform_);
    Position = pose.Position;
    Forward = pose.Direction;
    const CameraMotion::Basis basis = CameraMotion::BasisOf(Forward);
    const float t = static_cast<float>(deltaSeconds);
    KeyMovement(t, basis.Right);
    KeyRotation(t, basis.Right, basis.Up);
    MouseRotation(t, basis.Right, basis.Up);
    const CameraMotion::Basis turned = CameraMotion::BasisOf(Forward);
    Position = glm::clamp(Position, glm::vec3(-1.0f), glm::vec3(1.0f));
    CameraMotion::WritePose(transform_, Position, Forward, CameraMotion::ViewMatrix(turned, Position));
}

void GameCamera::KeyMovement(float deltaSeconds, const glm::vec3& right)
{
    CameraMotion::KeyMovement(Position, Forward, Speed, deltaSeconds, right);
}

void GameCamera::KeyRotation(float deltaSeconds, const glm::vec3& right, const glm::vec3& up)
{
    CameraMotion::KeyRotation(Forward, PitchLimit, deltaSeconds, right, up);
}

void GameCamera::MouseRotation(float, const glm::vec3& right, const glm::vec3&)
{
    CameraMotion::MouseRotation(Forward, PitchLimit, right);
}

void GameCamera::Disposing()
{
    if (Window && resizeSubscription_)
        Window->Resized.Remove(*resizeSubscription_);
    resizeSubscription_.reset();
}

} // namespace Game::Vendrask
