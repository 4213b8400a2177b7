#pragma once

#include "engine/core/async/task.hpp"
#include "engine/core/engine_resource.hpp"
#include "engine/core/engine_window.hpp"
#include "engine/core/event.hpp"
#include "engine/core/transform.hpp"
#include "flying_camera_motion.hpp"
#include "i_camera.hpp"

#include <glm/glm.hpp>

#include <memory>
#include <optional>

namespace Core::Rendering
{

class Renderer;

// What every free-flying camera shares: it follows the renderer's frame for its whole life and the
// window's size once there is a window, reloads its pose from its transform every frame, moves and
// turns with the keys and the mouse, and writes the pose and its view matrix back. The cameras
// differ in their speeds, their limits and their projections. Main thread only; the sound thread
// may read the transform's pose while the camera is the listener.
class FreeCamera : public EngineResource, public ICamera
{
  public:
    ~FreeCamera() override;

    const float PitchLimit;
    // The renderer's window once known.
    std::shared_ptr<IEngineWindow> Window;
    // Working copies of the pose, reloaded from the transform at the start of every update: code
    // places the camera by writing the transform's position and direction.
    glm::vec3 Position{0.0f, 0.0f, 0.0f};
    glm::vec3 Forward{0.0f, 1.0f, 0.0f};
    // Units per second along each world axis.
    glm::vec3 Speed;

    // After every update its matrix is the view matrix.
    Core::Transform& Transform() override { return transform_; }
    // All zeros until the first projection is set.
    glm::mat4& Projection() override { return projection_; }

    // The window's Resized handler.
    virtual void OnResize(glm::vec2 size) = 0;
    // The renderer's BeforeRender handler.
    virtual void Update(double deltaSeconds) = 0;
    void KeyMovement(float deltaSeconds, const glm::vec3& right);
    void KeyRotation(float deltaSeconds, const glm::vec3& right, const glm::vec3& up);
    // Uses neither the time nor up: a mouse movement turns the camera by its own extent.
    void MouseRotation(float deltaSeconds, const glm::vec3& right, const glm::vec3& up);

  protected:
    FreeCamera(Renderer& renderer, const glm::vec3& speed);

    // The last step of a camera's construction: from here on the renderer's frame and the window
    // call the camera's handlers, the window's size at once when the window exists already.
    void Follow();
    // Stops following the window's size; the frame handler stays.
    void Disposing() override;

    // The steps of an update: reload the pose and give its basis; move and turn with the input;
    // write the pose and its view back.
    CameraMotion::Basis LoadPose();
    void Steer(float deltaSeconds, const CameraMotion::Basis& basis);
    void StorePose();

  private:
    Async::Task<> FinishConfigure();

    Renderer& renderer_;
    Core::Transform transform_;
    glm::mat4 projection_{0.0f};
    std::optional<EventSubscription> frameSubscription_;
    std::optional<EventSubscription> resizeSubscription_;
    // Gone with the camera, so that a window arriving later finds no camera to configure.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace Core::Rendering
