/*
 * Wraps one GLFW window and its OpenGL context, and passes GLFW callbacks on to the owner's
 * std::function hooks. Initialize creates the window and records its size. It stores this object
 * as the window's user pointer so the static callbacks can find it, then makes the context current
 * and calls Load. Run alternates DoEvents and DoRender until a close is requested, then Destroy
 * releases the context and the window; the destructor calls Destroy as well.
 */
#include "glfw_window.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace Core
{

namespace
{

std::string LastGlfwError()
{
    const char* description = nullptr;
    // glfwGetError returns and clears the last error of this thread, so the text describes the
    // call that just failed; with no error or no description, a fixed text is returned.
    const int code = glfwGetError(&description);
    if (code == GLFW_NO_ERROR || description == nullptr)
        return "GLFW gave no reason";
    return description;
}

GlfwWindow& Owner(GLFWwindow* window)
{
    // Only valid for windows made by Initialize, which sets the user pointer before it registers
    // any callback.
    return *static_cast<GlfwWindow*>(glfwGetWindowUserPointer(window));
}

} // namespace

void GlContext::MakeCurrent() const
{
    glfwMakeContextCurrent(window_);
}

bool GlContext::IsCurrent() const
{
    return glfwGetCurrentContext() == window_;
}

void GlContext::ClearCurrent()
{
    glfwMakeContextCurrent(nullptr);
}

void GlContext::SwapBuffers() const
{
    glfwSwapBuffers(window_);
}

GlContext::Procedure GlContext::GetProcAddress(const char* name)
{
    return glfwGetProcAddress(name);
}

GlfwWindow::GlfwWindow(WindowOptions options) : options_(std::move(options)) {}

GlfwWindow::~GlfwWindow()
{
    Destroy();
}

void GlfwWindow::Initialize()
{
    if (window_ != nullptr)
        throw std::logic_error("The platform window is already initialised");
    if (glfwInit() != GLFW_TRUE)
        throw WindowCreationError("GLFW could not start: " + LastGlfwError());

    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RESIZABLE, options_.Resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, options_.GlMajorVersion);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, options_.GlMinorVersion);
    glfwWindowHint(GLFW_OPENGL_PROFILE,
                   options_.CoreProfile ? GLFW_OPENGL_CORE_PROFILE : GLFW_OPENGL_ANY_PROFILE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, options_.DebugContext ? GLFW_TRUE : GLFW_FALSE);

    window_ = glfwCreateWindow(options_.Size.x, options_.Size.y, options_.Title.c_str(), nullptr, nullptr);
    if (window_ == nullptr)
        throw WindowCreationError("The window could not be created: " + LastGlfwError());

    // Seeds size_ with the size the window actually got, which can differ from the one asked for;
    // later changes arrive only through OnSize.
    glfwGetWindowSize(window_, &size_.x, &size_.y);
    glfwSetWindowUserPointer(window_, this);
    glfwSetWindowSizeCallback(window_, &GlfwWindow::OnSize);
    glfwSetKeyCallback(window_, &GlfwWindow::OnKey);
    glfwSetMouseButtonCallback(window_, &GlfwWindow::OnMouseButton);

    context_.emplace(window_);
    // glfwSwapInterval acts on the current context, so the context must be current before it.
    context_->MakeCurrent();
    glfwSwapInterval(options_.SwapInterval);
    // Starting the clock here makes the first render's delta count from initialisation rather than
    // from GLFW's start.
    lastRenderTime_ = glfwGetTime();
    if (Load)
        Load();
}

void GlfwWindow::Run()
{
    while (window_ != nullptr && !IsClosing())
    {
        DoEvents();
        DoRender();
    }
    Destroy();
}

void GlfwWindow::DoEvents()
{
    glfwPollEvents();
}

void GlfwWindow::DoRender()
{
    const double now = glfwGetTime();
    // For example, renders at 1.000 s and then 1.016 s pass a delta of 0.016 s.
    const double delta = now - lastRenderTime_;
    lastRenderTime_ = now;
    if (Render)
        Render(delta);
}

bool GlfwWindow::IsClosing() const
{
    return window_ == nullptr || glfwWindowShouldClose(window_) == GLFW_TRUE;
}

void GlfwWindow::Destroy()
{
    if (window_ == nullptr)
        return;
    // The context holds the raw handle, so it is released before the window; a second Destroy
    // returns early.
    context_.reset();
    glfwDestroyWindow(window_);
    window_ = nullptr;
}

glm::ivec2 GlfwWindow::Size() const
{
    if (window_ == nullptr)
        return {0, 0};
    return size_;
}

void GlfwWindow::OnSize(GLFWwindow* window, int width, int height)
{
    GlfwWindow& owner = Owner(window);
    owner.size_ = {width, height};
    if (owner.Resize)
        owner.Resize(width, height);
}

void GlfwWindow::OnKey(GLFWwindow* window, int key, int scancode, int action, int mods)
{
    GlfwWindow& owner = Owner(window);
    if (owner.Key)
        owner.Key(key, scancode, action, mods);
}

void GlfwWindow::OnMouseButton(GLFWwindow* window, int button, int action, int mods)
{
    GlfwWindow& owner = Owner(window);
    if (owner.MouseButton)
        owner.MouseButton(button, action, mods);
}

} // namespace Core
