/*
 * Builds the application window from fixed options, routes the platform window's resize, load and
 * render callbacks to its own methods, and runs each frame. Initialize fires the load callback,
 * which starts input and hides the cursor; the context is then released so the renderer can claim
 * it through Bind. A frame first checks Escape for the mouse mode, then raises BeforeRender, draws
 * through the bound renderer and raises AfterRender.
 */
#include "silk_window.hpp"

#include "input/input_controller.hpp"
#include "input/input_keyboard_controller.hpp"
#include "input/input_mouse_controller.hpp"
#include "logging/logger.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace Core
{

namespace
{

WindowOptions ApplicationWindowOptions()
{
    WindowOptions options;
    options.Title = "Vadi Devizu";
    options.Size = {800, 600};
    options.Resizable = false;
    options.GlMajorVersion = 4;
    options.GlMinorVersion = 6;
    options.CoreProfile = true;
    options.DebugContext = true;
    options.SwapInterval = 0;
    return options;
}

} // namespace

SilkWindow::SilkWindow() : platformWindow_(ApplicationWindowOptions())
{
    platformWindow_.Resize = [this](int width, int height) { OnResize(width, height); };
    platformWindow_.Load = [this] { OnLoad(); };
    platformWindow_.Render = [this](double delta) { Render(delta); };
    platformWindow_.Initialize();

    // Leave no context current: Bind makes it current for the renderer.
    if (GlContext* context = platformWindow_.GLContext())
    {
        // Made current first and cleared only if that took effect, so the constructor returns with
        // no context current on this thread.
        context->MakeCurrent();
        if (context->IsCurrent())
            GlContext::ClearCurrent();
    }
}

void SilkWindow::OnLoad()
{
    Input::InputController::UseSilkWindow(this);
    Input::InputMouseController::PushMode(this, Input::InputMouseController::MouseMode::Hidden);
}

void SilkWindow::OnResize(int width, int height)
{
    Resized.Raise(glm::vec2(static_cast<float>(width), static_cast<float>(height)));
}

void SilkWindow::Render(double)
{
    using Input::InputMouseController;
    if (Input::InputKeyboardController::Pressed[GLFW_KEY_ESCAPE])
    {
        InputMouseController::PopMode(this);
        // The top mode is replaced, not stacked: which mode is pushed is chosen by captureToggle_
        // before it flips, so the choice alternates with each press.
        InputMouseController::PushMode(this, captureToggle_ ? InputMouseController::MouseMode::Default
                                                            : InputMouseController::MouseMode::Hidden);
        captureToggle_ = !captureToggle_;
    }
    BeforeRender.Raise();
    // With no renderer bound, the frame still raises both events.
    if (BoundRenderer != nullptr)
        BoundRenderer->DrawOnce(0);
    AfterRender.Raise();
}

void SilkWindow::Bind(IFrameRenderer& renderer)
{
    // Only the renderer already recorded in BoundRenderer may bind; any other, or any at all while
    // none is recorded, is logged and refused.
    if (&renderer != BoundRenderer)
    {
        Logging::Logger::Log<Logging::Error>(*this,
                                             "Cant bind window to unknown/wrong/not initialized context");
        return;
    }
    if (GlContext* context = platformWindow_.GLContext())
        context->MakeCurrent();
}

glm::vec2 SilkWindow::Size() const
{
    const glm::ivec2 size = platformWindow_.Size();
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

} // namespace Core
