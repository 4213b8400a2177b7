#pragma once

#include "engine_resource.hpp"
#include "engine_window.hpp"
#include "event.hpp"
#include "glfw_window.hpp"
#include "input/input_context.hpp"

#include <glm/glm.hpp>

#include <memory>

namespace Core
{

// The application window: 800 by 600, fixed border, titled "Vadi Devizu", with an OpenGL 4.6
// core debug context. Turns the platform's load, resize and render callbacks into the engine's
// frame. Main thread only.
class SilkWindow final : public EngineResource, public IEngineWindow
{
    // First: the input context below routes its callbacks and must go before it.
    GlfwWindow platformWindow_;

  public:
    // Creates the platform window and its context (input starts and the cursor is captured on
    // the way) and returns with no context current. Throws WindowCreationError when that fails.
    SilkWindow();

    // Raised before the renderer draws a frame, and after it.
    Event<> BeforeRender;
    Event<> AfterRender;

    // Absent until input starts on load.
    std::unique_ptr<Input::InputContext> InputContext;
    // Set by the renderer that creates the window.
    IFrameRenderer* BoundRenderer = nullptr;

    void Bind(IFrameRenderer& renderer) override;
    glm::vec2 Size() const override;
    GlfwWindow& PlatformWindow() override { return platformWindow_; }
    void Dispose() override { EngineResource::Dispose(); }

    void OnLoad();
    void OnResize(int width, int height);
    // One frame: the Escape capture toggle, BeforeRender, the bound renderer's frame, AfterRender.
    void Render(double delta);

  protected:
    // The platform window is destroyed when the window loop ends, not here.
    void Disposing() override {}

  private:
    bool captureToggle_ = false;
};

} // namespace Core
