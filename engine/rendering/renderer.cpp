#include "renderer.hpp"

#include "engine/core/logging/logger.hpp"
#include "engine/core/silk_window.hpp"
#include "renderer_statistics.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <mutex>
#include <stdexcept>
#include <string>

namespace Core::Rendering
{

namespace
{

using Logging::Logger;

constexpr std::chrono::milliseconds ReaderLockPatience(16);

// OpenGL hands its debug messages to a plain function without a user parameter. Synchronous
// debug output delivers each message inside the call that caused it, on the thread where the
// context is current, so the current context tells whose message it is.
class DebugCallbackRegistry
{
  public:
    void Add(GLFWwindow* context, Renderer* renderer)
    {
        std::lock_guard lock(lock_);
        entries_.emplace_back(context, renderer);
    }

    void Remove(const Renderer* renderer)
    {
        std::lock_guard lock(lock_);
        std::erase_if(entries_, [renderer](const auto& entry) { return entry.second == renderer; });
    }

    Renderer* Find(GLFWwindow* context)
    {
        std::lock_guard lock(lock_);
        for (const auto& [entryContext, renderer] : entries_)
        {
            if (entryContext == context)
                return renderer;
        }
        return nullptr;
    }

  private:
    std::mutex lock_;
    std::vector<std::pair<GLFWwindow*, Renderer*>> entries_;
};

DebugCallbackRegistry& DebugCallbacks()
{
    // Never destroyed: a renderer with static storage may deregister after other statics are gone.
    static DebugCallbackRegistry* registry = new DebugCallbackRegistry();
    return *registry;
}

// Warnings for high and medium severity, Info for low; notifications are not logged.
bool IsLogged(GLenum severity)
{
    return severity == GL_DEBUG_SEVERITY_HIGH || severity == GL_DEBUG_SEVERITY_MEDIUM ||
           severity == GL_DEBUG_SEVERITY_LOW;
}

void GLAD_API_PTR OnDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                 const GLchar* message, const void* userParameter)
{
    // Every pass's debug group sends a notification on its push and on its pop, each frame: those
    // are dropped before the registry's lock and the context look-up.
    if (!IsLogged(severity))
        return;
    if (Renderer* renderer = DebugCallbacks().Find(glfwGetCurrentContext()))
        renderer->ErrorCallback(source, type, id, severity, length, message, userParameter);
}

const char* SourceName(GLenum source)
{
    switch (source)
    {
    case GL_DEBUG_SOURCE_API:
        return "DebugSourceApi";
    case GL_DEBUG_SOURCE_WINDOW_SYSTEM:
        return "DebugSourceWindowSystem";
    case GL_DEBUG_SOURCE_SHADER_COMPILER:
        return "DebugSourceShaderCompiler";
    case GL_DEBUG_SOURCE_THIRD_PARTY:
        return "DebugSourceThirdParty";
    case GL_DEBUG_SOURCE_APPLICATION:
        return "DebugSourceApplication";
    case GL_DEBUG_SOURCE_OTHER:
        return "DebugSourceOther";
    default:
        return "DebugSourceUnknown";
    }
}

std::string TypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);
    return name;
}

// The exception's type and message, as complete as C++ gives them.
std::string Describe(std::exception_ptr fault)
{
    try
    {
        std::rethrow_exception(fault);
    }
    catch (const std::exception& exception)
    {
        return TypeName(typeid(exception)) + ": " + exception.what();
    }
    catch (...)
    {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return (type != nullptr ? TypeName(*type) : std::string("unknown exception")) + " (no message)";
    }
}

template <typename Lock> void LockWithin(Lock& lock, const char* name)
{
    if (!lock.try_lock_for(ReaderLockPatience))
        throw std::runtime_error(std::string("The ") + name + " was not granted within 16 ms");
}

} // namespace

Renderer::Renderer()
{
    Batches.reserve(1000);
    Passes.reserve(8);
    Windows.reserve(1);
}

Renderer::~Renderer()
{
    DebugCallbacks().Remove(this);
    for (const WindowSubscription& entry : windowSubscriptions_)
        entry.Window->CalledDispose.Remove(entry.Subscription);
    for (const auto& window : Windows)
    {
        if (auto* silkWindow = dynamic_cast<SilkWindow*>(window.get());
            silkWindow && silkWindow->BoundRenderer == this)
            silkWindow->BoundRenderer = nullptr;
    }
    if (Current == this)
        Current = nullptr;
}

std::shared_ptr<SilkWindow> Renderer::CreateWindow()
{
    auto window = std::make_shared<SilkWindow>();
    const std::shared_ptr<IEngineWindow> earlier = std::exchange(Window, window);
    if (!WindowSource.TrySetResult(std::shared_ptr<IEngineWindow>(window)))
    {
        // The refused window's constructor left no context current: the renderer's own window
        // takes its context back.
        if (earlier)
            earlier->Bind(*this);
        throw std::logic_error("Operation is not valid: the renderer has created its window already");
    }

    window->BoundRenderer = this;
    window->Bind(*this);

    auto api = std::make_unique<GladGLContext>();
    if (gladLoadGLContext(api.get(), &Core::GlContext::GetProcAddress) == 0)
        throw WindowCreationError("The OpenGL entry points of the window's context could not be loaded");
    GlApi = std::move(api);
    GlContext = window->PlatformWindow().GLContext();

    DebugCallbacks().Add(window->PlatformWindow().Handle(), this);
    GlApi->Enable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    GlApi->DebugMessageCallback(&OnDebugMessage, nullptr);

    Windows.push_back(window);
    const EventSubscription subscription =
        window->CalledDispose.Add([this](EngineResource& disposed) { OnWindowDispose(disposed); });
    windowSubscriptions_.push_back(WindowSubscription{window.get(), subscription});
    return window;
}

void Renderer::Start()
{
    FrameClock.Start();
    PassClock.Start();
    Current = this;
}

void Renderer::DrawOnce(std::uint32_t target)
{
    const Ticks now = FrameClock.Elapsed();
    const Ticks delta = now - LastFrameTime;
    LastFrameTime = now;
    const double seconds = static_cast<double>(delta.count()) / 10'000'000.0;

    try
    {
        RenderTask.Heartbeat();
        if (!GlApi)
            return;
        GlApi->BindVertexArray(0);
        GlApi->UseProgram(0);
        ++RendererStatistics::FrameCount;
        BeforeRender.Raise(seconds);
        DrawPasses(target, seconds);
        AfterRender.Raise(seconds);
        SwapWindowBuffers();
    }
    catch (...)
    {
        Logger::Log<Logging::Critical>(*this, Describe(std::current_exception()));
    }
}

void Renderer::DrawPasses(std::uint32_t target, double deltaSeconds)
{
    // Released in the opposite order on every way out, the pass lock first.
    std::shared_lock batchLock(BatchLock, std::defer_lock);
    LockWithin(batchLock, "batch lock");
    std::shared_lock passLock(PassLock, std::defer_lock);
    LockWithin(passLock, "pass lock");

    for (std::size_t index = 0; index < Passes.size(); ++index)
    {
        // Kept alive for its own draw even if it leaves the list meanwhile.
        const std::shared_ptr<IRenderPass> pass = Passes[index];
        const Ticks before = PassClock.Elapsed();
        GlApi->BindFramebuffer(GL_FRAMEBUFFER, target);
        RenderPassStatistics statistics = pass->Draw(deltaSeconds, Batches);
        statistics.PassTime = PassClock.Elapsed() - before;
        RendererStatistics::PushData(*pass, statistics);
        // The list must not change while it is walked; that is a fault of the frame, never a
        // walk over a changed list.
        if (index >= Passes.size() || Passes[index] != pass)
            throw std::logic_error("The pass list was changed during the pass loop");
    }
}

void Renderer::SwapWindowBuffers()
{
    for (const auto& window : Windows)
    {
        if (!window)
            continue;
        if (Core::GlContext* context = window->PlatformWindow().GLContext())
            context->SwapBuffers();
    }
}

Async::Task<std::shared_ptr<IEngineWindow>> Renderer::WaitParentWindow()
{
    // The source completes right after Window is written: its completion publishes Window to
    // waiters on other threads.
    if (!WindowSource.IsCompleted())
    {
        auto source = WindowSource;
        co_await source;
    }
    co_return Window;
}

void Renderer::ErrorCallback(GLenum source, GLenum, GLuint, GLenum severity, GLsizei length,
                             const GLchar* message, const void*)
{
    if (!IsLogged(severity))
        return;
    const bool warning = severity == GL_DEBUG_SEVERITY_HIGH || severity == GL_DEBUG_SEVERITY_MEDIUM;

    std::string text = "GL error: ";
    text += SourceName(source);
    text += ", message: ";
    if (message != nullptr)
        text.append(message, length >= 0 ? static_cast<std::size_t>(length) : std::strlen(message));
    if (warning)
        Logger::Log<Logging::Warning>(*this, text);
    else
        Logger::Log<Logging::Info>(*this, text);
}

void Renderer::OnWindowDispose(EngineResource& disposed)
{
    for (auto window = Windows.begin(); window != Windows.end(); ++window)
    {
        auto* resource = dynamic_cast<EngineResource*>(window->get());
        if (resource == nullptr || !resource->Equals(&disposed))
            continue;
        Windows.erase(window);
        for (auto entry = windowSubscriptions_.begin(); entry != windowSubscriptions_.end(); ++entry)
        {
            if (entry->Window == resource)
            {
                resource->CalledDispose.Remove(entry->Subscription);
                windowSubscriptions_.erase(entry);
                break;
            }
        }
        return;
    }
}

void Renderer::RemovePass(const std::shared_ptr<IRenderPass>& pass)
{
    const auto found = std::find(Passes.begin(), Passes.end(), pass);
    if (found != Passes.end())
        Passes.erase(found);
}

void Renderer::Disposing()
{
    GlApi.reset();
}

Async::Task<> Renderer::InsertPass(std::shared_ptr<IRenderPass> pass, std::type_index anchor,
                                   std::size_t offset)
{
    co_await RenderTask;
    const auto found = std::find_if(Passes.begin(), Passes.end(),
                                    [&anchor](const auto& listed)
                                    { return listed && std::type_index(typeid(*listed)) == anchor; });
    if (found != Passes.end())
        Passes.insert(found + static_cast<std::ptrdiff_t>(offset), std::move(pass));
}

} // namespace Core::Rendering
