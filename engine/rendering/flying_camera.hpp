#pragma once

#include "free_camera.hpp"

#include <glm/glm.hpp>

namespace Core::Rendering
{

class Renderer;

// The engine's free-flying camera: it moves with the held keys and turns with the arrow keys and
// the mouse unless its input is locked, and its perspective follows the window's aspect ratio.
class FlyingCamera final : public FreeCamera
{
  public:
    // Follows the renderer's frame from now on and the window's size once there is a window: at
    // once when it exists already. The camera must not outlive the renderer.
    explicit FlyingCamera(Renderer& renderer);

    // The window's width over its height; 0 until known.
    float Aspect = 0.0f;
    // While set, the frame's update ignores keyboard and mouse.
    bool InputLocked = false;

    // A right-handed perspective with depth mapped to [0, 1] at the current aspect (4/3 while it is
    // unknown); far may be infinite. Throws std::out_of_range naming "fieldOfView",
    // "nearPlaneDistance" or "farPlaneDistance" unless 0 < field of view < 180 degrees and
    // 0 < near < far; the projection is then unchanged.
    FlyingCamera& WithPerspective(float fieldOfViewDegrees, float nearPlane, float farPlane);

    // A new aspect and the 75-degree projection; a size without area changes nothing.
    void OnResize(glm::vec2 size) override;
    void Update(double deltaSeconds) override;
};

} // namespace Core::Rendering
