#pragma once

#include "engine/rendering/free_camera.hpp"

#include <glm/glm.hpp>

namespace Core::Rendering
{
class Renderer;
}

namespace Game::Vendrask
{

// The player's camera: it flies and turns like the engine's flying camera, every frame and never
// locked, but slower (slow across the ground, slower still up and down) and held inside the cube
// from -1 to 1 on each axis.
class GameCamera final : public Core::Rendering::FreeCamera
{
  public:
    // Follows the renderer's frame from now on and the window's size once there is a window: at
    // once when it exists already. The camera must not outlive the renderer.
    explicit GameCamera(Core::Rendering::Renderer& renderer);

    // 75 degrees at the window's aspect, near 0.1, far 100; a size without area changes nothing.
    void OnResize(glm::vec2 size) override;
    void Update(double deltaSeconds) override;
};

} // namespace Game::Vendrask
