#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

struct GLFWwindow;

namespace Core
{

// What the window is created with.
struct WindowOptions
{
    std::string Title;
    glm::ivec2 Size{0, 0};
    bool Resizable = false;
    int GlMajorVersion = 4;
    int GlMinorVersion = 6;
    bool CoreProfile = true;
    bool DebugContext = true;
    int SwapInterval = 0;
};

// Window creation failed: no display, no context of the asked version, and so on.
class WindowCreationError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// The OpenGL context of one GLFW window.
class GlContext
{
  public:
    explicit GlContext(GLFWwindow* window) : window_(window) {}

    void MakeCurrent() const;
    bool IsCurrent() const;
    static void ClearCurrent();
    void SwapBuffers() const;

    using Procedure = void (*)();
    // Needs a current context; answers null for names the driver does not know.
    static Procedure GetProcAddress(const char* name);

  private:
    GLFWwindow* window_;
};

// The thin layer over GLFW: creates the window with its context and turns GLFW's callbacks
// into load, resize and render. Main thread only, as GLFW requires.
class GlfwWindow
{
  public:
    explicit GlfwWindow(WindowOptions options);
    GlfwWindow(const GlfwWindow&) = delete;
    GlfwWindow& operator=(const GlfwWindow&) = delete;
    ~GlfwWindow();

    // Once, right after the window and its context were created and the context made current.
    std::function<void()> Load;
    std::function<void(int width, int height)> Resize;
    // Once per loop iteration, after its event poll, with the seconds since the previous render.
    std::function<void(double delta)> Render;
    // Raw GLFW key and button callbacks, for the input context.
    std::function<void(int key, int scancode, int action, int mods)> Key;
    std::function<void(int button, int action, int mods)> MouseButton;

    // Creates the GLFW window and its context, makes the context current and runs Load.
    // Throws WindowCreationError with GLFW's reason when that fails.
    void Initialize();

    // Polls events and renders until the window is asked to close; then destroys the window.
    void Run();
    void DoEvents();
    void DoRender();
    bool IsClosing() const;
    void Destroy();

    // Null before Initialize and after Destroy.
    GLFWwindow* Handle() const { return window_; }
    GlContext* GLContext() { return context_ ? &*context_ : nullptr; }
    // Client-area size; zero when there is no window. Kept from GLFW's size reports, which the
    // event poll delivers, rather than asked of the window system on every call: that question is
    // a round trip to the display server, and the lit pass asks it every frame.
    glm::ivec2 Size() const;

  private:
    static void OnSize(GLFWwindow* window, int width, int height);
    static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void OnMouseButton(GLFWwindow* window, int button, int action, int mods);

    WindowOptions options_;
    GLFWwindow* window_ = nullptr;
    std::optional<GlContext> context_;
    double lastRenderTime_ = 0.0;
    glm::ivec2 size_{0, 0};
};

} // namespace Core
