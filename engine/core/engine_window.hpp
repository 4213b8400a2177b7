#pragma once

#include "event.hpp"
#include "glfw_window.hpp"

#include <glm/glm.hpp>

#include <cstdint>

namespace Core
{

// What a window needs of the renderer it belongs to. The renderer lives in a library above the
// core, so the window reaches it through this contract.
class IFrameRenderer
{
  public:
    virtual ~IFrameRenderer() = default;
    // Draws one frame into the given framebuffer (0: the window's own).
    virtual void DrawOnce(std::uint32_t target) = 0;
};

// The engine's window contract: binding to a renderer, size and resizing, and the platform
// window behind it (for the OpenGL context and the buffer swap).
class IEngineWindow
{
  public:
    virtual ~IEngineWindow() = default;

    // Raised with the new client-area size (width, height).
    Event<glm::vec2> Resized;

    // Makes the window's context current on the calling thread, for the bound renderer only.
    virtual void Bind(IFrameRenderer& renderer) = 0;
    virtual glm::vec2 Size() const = 0;
    virtual GlfwWindow& PlatformWindow() = 0;
    virtual void Dispose() = 0;
};

} // namespace Core
