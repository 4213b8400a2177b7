#pragma once

#include "engine/core/async/task.hpp"
#include "engine/core/engine_resource.hpp"
#include "engine/core/engine_window.hpp"
#include "engine/core/event.hpp"
#include "engine/core/transform.hpp"
#include "i_camera.hpp"

#include <glm/glm.hpp>

#include <memory>
#include <optional>

namespace Core::Rendering
{

class Renderer;

// The engine's free-flying camera. Every frame it reloads its pose from its transform, moves with
// the held keys and turns with the arrow keys and the mouse (unless its input is locked), and
// writes the pose and its view matrix back into the transform. Its perspective follows the
// window's aspect ratio. Main thread only; the sound thread may read the transform's pose.
class FlyingCamera final : public EngineResource, public ICamera
{
  public:
    // Follows the renderer's frame from now on and the window's size once there is a window: at
    // once when it exists already. The camera must not outlive the renderer.
    explicit FlyingCamera(Renderer& renderer);
    ~FlyingCamera() override;

    // The window's width over its height; 0 until known.
    float Aspect = 0.0f;
    const float PitchLimit;
    // The renderer's window once known.
    std::shared_ptr<IEngineWindow> Window;
    // While set, the frame's update ignores keyboard and mouse.
    bool InputLocked = false;
    // Working copies of the pose, reloaded from the transform at the start of every update: code
    // places the camera by writing the transform's position and direction.
    glm::vec3 Position{0.0f, 0.0f, 0.0f};
    glm::vec3 Forward{0.0f, 1.0f, 0.0f};
    // Units per second along each world axis.
    glm::vec3 Speed{2.0f, 2.0f, 2.0f};

    // After every update its matrix is the view matrix.
    Core::Transform& Transform() override { return transform_; }
    // All zeros until the first perspective is set.
    glm::mat4& Projection() override { return projection_; }

    // A right-handed perspective with depth mapped to [0, 1] at the current aspect (4/3 while it is
    // unknown); far may be infinite. Throws std::out_of_range naming "fieldOfView",
    // "nearPlaneDistance" or "farPlaneDistance" unless 0 < field of view < 180 degrees and
    // 0 < near < far; the projection is then unchanged.
    FlyingCamera& WithPerspective(float fieldOfViewDegrees, float nearPlane, float farPlane);

    // The window's Resized handler: a new aspect and the 75-degree projection; a zero size, as a
    // minimised window reports, changes nothing.
    void OnResize(glm::vec2 size);
    // The renderer's BeforeRender handler.
    void Update(double deltaSeconds);
    void KeyMovement(float deltaSeconds, const glm::vec3& right);
    void KeyRotation(float deltaSeconds, const glm::vec3& right, const glm::vec3& up);
    // Uses neither the time nor up: a mouse movement turns the camera by its own extent.
    void MouseRotation(float deltaSeconds, const glm::vec3& right, const glm::vec3& up);

  protected:
    // Stops following the window's size; the frame handler stays.
    void Disposing() override;

  private:
    Async::Task<> FinishConfigure(Renderer& renderer);

    Renderer& renderer_;
    Core::Transform transform_;
    glm::mat4 projection_{0.0f};
    EventSubscription frameSubscription_ = 0;
    std::optional<EventSubscription> resizeSubscription_;
    // Gone with the camera, so that a window arriving later finds no camera to configure.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace Core::Rendering
