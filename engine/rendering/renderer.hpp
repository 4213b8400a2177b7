#pragma once

#include "batch_set.hpp"
#include "engine/core/async/completion_source.hpp"
#include "engine/core/async/task.hpp"
#include "engine/core/engine_resource.hpp"
#include "engine/core/engine_task.hpp"
#include "engine/core/engine_window.hpp"
#include "engine/core/event.hpp"
#include "engine/core/glfw_window.hpp"
#include "engine/core/stopwatch.hpp"
#include "i_shader.hpp"
#include "render_pass.hpp"

#include <glad/gl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Core
{
class SilkWindow;
}

namespace Core::Rendering
{

namespace OpenGL
{
class OpenGlShaderPart;
}

// A vertex and a fragment stage, compiled for one renderer or not.
struct CompiledShaderStages
{
    std::shared_ptr<OpenGL::OpenGlShaderPart> Vertex;
    std::shared_ptr<OpenGL::OpenGlShaderPart> Fragment;
};

// Owns the OpenGL context of the application window and everything a frame needs: the ordered
// pass list, the batch set, the render-thread engine task and the per-frame events. Everything
// but queueing on RenderTask and the pass insertions runs on the main thread, which owns the
// context.
class Renderer final : public EngineResource, public IFrameRenderer
{
  public:
    // Handlers of both per-frame events take the frame time in seconds.
    using EventDeltaTime = std::function<void(double deltaSeconds)>;

    Renderer();
    ~Renderer() override;

    // Raised once per frame before the passes, and after them.
    Event<double> BeforeRender;
    Event<double> AfterRender;
    // Runs its queued continuations at the start of every frame.
    EngineTask RenderTask;
    // The OpenGL entry points of the window's context; none until CreateWindow.
    std::unique_ptr<GladGLContext> GlApi;
    // The window's OpenGL context, for looking entry points up by name; none until CreateWindow.
    Core::GlContext* GlContext = nullptr;
    // Taken as a reader around the pass loop, for at most 16 ms each.
    std::shared_timed_mutex BatchLock;
    BatchSet Batches;
    std::shared_timed_mutex PassLock;
    // Drawn in list order every frame. Changed on the main thread outside the pass loop only.
    std::vector<std::shared_ptr<IRenderPass>> Passes;
    // Windows whose buffers are swapped at the end of a frame.
    std::vector<std::shared_ptr<IEngineWindow>> Windows;
    std::shared_ptr<IEngineWindow> Window;
    // Completed once, by CreateWindow.
    Async::CompletionSource<std::shared_ptr<IEngineWindow>> WindowSource;
    Stopwatch FrameClock;
    Stopwatch PassClock;
    Ticks LastFrameTime{0};

    // The renderer that Start made current; uniform uploads use it.
    static inline Renderer* Current = nullptr;

    // Creates the application window, binds it and loads the OpenGL entry points of its context.
    // Throws WindowCreationError when there is no window or context to be had, and
    // std::logic_error on a second call (after the second window was made).
    std::shared_ptr<SilkWindow> CreateWindow();
    // Starts the clocks (a running one is not restarted) and makes this renderer current.
    void Start();
    // One frame into the given framebuffer. An exception anywhere in it is logged at Critical and
    // ends that frame early, without a buffer swap; the next frame runs as usual.
    void DrawOnce(std::uint32_t target) override;
    // Completes with the window, at once when there is one, else inside CreateWindow.
    Async::Task<std::shared_ptr<IEngineWindow>> WaitParentWindow();
    // Logs an OpenGL debug message about this renderer by its severity.
    void ErrorCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                       const GLchar* message, const void* userParameter);
    // Stops swapping the buffers of a disposed window.
    void OnWindowDispose(EngineResource& disposed);

    // Insert the pass before or after the first pass whose type is exactly T, in the renderer's
    // next heartbeat; with no such pass nothing is inserted. From any thread.
    template <typename T> Async::Task<> PushPassBefore(std::shared_ptr<IRenderPass> pass)
    {
        return InsertPass(std::move(pass), typeid(T), 0);
    }
    template <typename T> Async::Task<> PushPassAfter(std::shared_ptr<IRenderPass> pass)
    {
        return InsertPass(std::move(pass), typeid(T), 1);
    }
    // Removes the first occurrence of the pass, at once. Main thread, outside the pass loop.
    void RemovePass(const std::shared_ptr<IRenderPass>& pass);

    // The recorded current shader, none at first; uniform uploads address its program.
    const std::shared_ptr<IShader>& Shader() const { return shader_; }
    // Makes the shader's program for this renderer current and records the shader. None, or a
    // shader without a valid program here (after a warning), binds program 0 and keeps the record.
    // Render thread only.
    void Shader(const std::shared_ptr<IShader>& shader);
    // Reads both sources at once, then on the render thread compiles and links them. Completes with
    // the shader, linked or not; read errors fail it. From any thread.
    Async::Task<std::shared_ptr<IShader>> LoadShaders(std::string vertexPath, std::string fragmentPath);
    // The first half of LoadShaders, for a program that links its stages in an order of its own:
    // reads both sources at once, then compiles both stages on the render thread and completes
    // there. Read errors fail it. From any thread.
    Async::Task<CompiledShaderStages> LoadShaderStages(std::string vertexPath, std::string fragmentPath);

  protected:
    void Disposing() override;

  private:
    Async::Task<> InsertPass(std::shared_ptr<IRenderPass> pass, std::type_index anchor, std::size_t offset);
    void DrawPasses(std::uint32_t target, double deltaSeconds);
    void SwapWindowBuffers();

    // The disposal subscription of each window in Windows.
    struct WindowSubscription
    {
        EngineResource* Window;
        EventSubscription Subscription;
    };
    std::vector<WindowSubscription> windowSubscriptions_;
    std::shared_ptr<IShader> shader_;
};

} // namespace Core::Rendering
