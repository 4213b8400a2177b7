/*
 * Starts the player's camera at (0.5, 0.5, 0.25) following the renderer, keeps its projection
 * matched to the window, and clamps every steered position into the cube.
 */
#include "game_camera.hpp"

namespace Game::Vendrask
{

namespace CameraMotion = Core::Rendering::CameraMotion;

GameCamera::GameCamera(Core::Rendering::Renderer& renderer) : FreeCamera(renderer, glm::vec3(0.5f, 0.5f, 0.25f))
{
    Follow();
}

void GameCamera::OnResize(glm::vec2 size)
{
    if (!CameraMotion::HasArea(size))
        return;
    Projection() =
        CameraMotion::Perspective(75.0f * CameraMotion::RadiansPerDegree, size.x / size.y, 0.1f, 100.0f);
}

void GameCamera::Update(double deltaSeconds)
{
    const CameraMotion::Basis basis = LoadPose();
    Steer(static_cast<float>(deltaSeconds), basis);
    // Clamped after steering and before storing, so the stored pose never leaves the cube.
    Position = glm::clamp(Position, glm::vec3(-1.0f), glm::vec3(1.0f));
    StorePose();
}

} // namespace Game::Vendrask
