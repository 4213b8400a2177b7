#pragma once

#include "engine/core/async/task.hpp"
#include "engine/core/engine_resource.hpp"
#include "engine/core/engine_window.hpp"
#include "engine/core/event.hpp"
#include "engine/core/transform.hpp"
#include "engine/rendering/i_camera.hpp"

#include <glm/glm.hpp>

#include <memory>
#include <optional>

namespace Core::Rendering
{
class Renderer;
}

namespace Game::Vendrask
{

// The player's camera: it flies and turns like the engine's flying camera, every frame and never
// locked, but slower and held inside the cube from -1 to 1 on each axis. Main thread only; the
// sound thread reads the transform's pose while the camera is the listener.
class GameCamera final : public Core::EngineResource, public Core::Rendering::ICamera
{
  public:
    // Follows the renderer's frame from now on and the window's size once there is a window: at
    // once when it exists already. The camera must not outlive the renderer.
    explicit GameCamera(Core::Rendering::Renderer& renderer);
    ~GameCamera() override;

    const float PitchLimit;
    // The renderer's window once known.
    std::shared_ptr<Core::IEngineWindow> Window;
    // Working copies of the pose, reloaded from the transform at the start of every update.
    glm::vec3 Position{0.0f, 0.0f, 0.0f};
    glm::vec3 Forward{0.0f, 1.0f, 0.0f};
    // Units per second along each world axis: slow across the ground, slower still up and down.
    glm::vec3 Speed{0.5f, 0.5f, 0.25f};

    // After every update its matrix is the view matrix.
    Core::Transform& Transform() override { return transform_; }
    glm::mat4& Projection() override { return projection_; }

    // The window's Resized handler: 75 degrees at the window's aspect, near 0.1, far 100; a zero
    // size changes nothing.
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
    Core::Async::Task<> FinishConfigure(Core::Rendering::Renderer& renderer);

    Core::Rendering::Renderer& renderer_;
    Core::Transform transform_;
    glm::mat4 projection_{0.0f};
    Core::EventSubscription frameSubscription_ = 0;
    std::optional<Core::EventSubscription> resizeSubscription_;
    // Gone with the camera, so that a window arriving later finds no camera to configure.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace Game::Vendrask
