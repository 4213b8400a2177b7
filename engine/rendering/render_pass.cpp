/*
 * Gives every render pass a destructor that drops its statistics history.
 */
#include "render_pass.hpp"

#include "renderer_statistics.hpp"

namespace Core::Rendering
{

IRenderPass::~IRenderPass()
{
    RendererStatistics::Forget(*this);
}

} // namespace Core::Rendering
