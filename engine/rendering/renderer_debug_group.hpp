#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

struct GladGLContext;

namespace Core::Rendering
{

// The named OpenGL debug group that brackets one pass's work, so that debuggers show each pass
// apart. Made in the pass's constructor; pushed and popped again every frame.
class RendererDebugGroup
{
  public:
    // Registers the group, which gives it its id.
    explicit RendererDebugGroup(std::string name);
    ~RendererDebugGroup();
    RendererDebugGroup(const RendererDebugGroup&) = delete;
    RendererDebugGroup& operator=(const RendererDebugGroup&) = delete;

    const std::string Name;
    // Recorded by Bind; none before.
    const GladGLContext* Gl = nullptr;
    std::uint32_t Id = 0;

    // Pushes the group through gl.
    RendererDebugGroup& Bind(const GladGLContext& gl);
    // Pops it, when it was ever bound.
    void Dispose();
};

// Pushes a group for the life of a scope and pops it on the way out, also when the scope throws.
class DebugGroupScope
{
  public:
    DebugGroupScope(RendererDebugGroup& group, const GladGLContext& gl) : group_(group.Bind(gl)) {}
    ~DebugGroupScope() { group_.Dispose(); }
    DebugGroupScope(const DebugGroupScope&) = delete;
    DebugGroupScope& operator=(const DebugGroupScope&) = delete;

  private:
    RendererDebugGroup& group_;
};

// The registry of debug groups, which numbers them 1, 2, 3, ... in registration order.
// Render thread only.
class RenderDebugGroupController
{
  public:
    RenderDebugGroupController() = delete;

    static inline std::unordered_set<const RendererDebugGroup*> Groups;
    static inline std::uint32_t LastId = 0;

    // The new id; 0 for a group that is registered already.
    static std::uint32_t Add(const RendererDebugGroup& group);

  private:
    friend class RendererDebugGroup;
    // A destroyed group leaves the registry, so that a new group at its address counts as new.
    static void Forget(const RendererDebugGroup& group) { Groups.erase(&group); }
};

} // namespace Core::Rendering
