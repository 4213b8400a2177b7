/*
 * Numbers each debug group through a registry when it is constructed and removes it when it is
 * destroyed. Bind pushes the group on a context and remembers that context, so Dispose pops from
 * the same one.
 */
#include "renderer_debug_group.hpp"

#include <glad/gl.h>

namespace Core::Rendering
{

RendererDebugGroup::RendererDebugGroup(std::string name) : Name(std::move(name))
{
    Id = RenderDebugGroupController::Add(*this);
}

RendererDebugGroup::~RendererDebugGroup()
{
    RenderDebugGroupController::Forget(*this);
}

RendererDebugGroup& RendererDebugGroup::Bind(const GladGLContext& gl)
{
    Gl = &gl;
    gl.PushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, Id, static_cast<GLsizei>(Name.size()), Name.c_str());
    return *this;
}

void RendererDebugGroup::Dispose()
{
    if (Gl != nullptr)
        Gl->PopDebugGroup();
}

std::uint32_t RenderDebugGroupController::Add(const RendererDebugGroup& group)
{
    // A second insert of the same address leaves LastId unchanged and uses up no id.
    if (!Groups.insert(&group).second)
        return 0;
    return ++LastId;
}

} // namespace Core::Rendering
