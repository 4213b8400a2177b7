#pragma once

#include "batch_set.hpp"
#include "engine/core/stopwatch.hpp"

#include <cstdint>

namespace Core::Rendering
{

struct RenderPassStatistics
{
    // Passes return zero; the renderer puts its own measurement of the pass here.
    Ticks PassTime{0};
    std::int32_t BatchesDrawn = 0;
};

// One step of a frame. A pass brackets its OpenGL work in its own debug group, sets the OpenGL
// state it relies on and draws nothing until its own set-up has finished.
class IRenderPass
{
  public:
    // Takes the pass's statistics history with it.
    virtual ~IRenderPass();

    // Called once per frame by the renderer, on the render thread, with the renderer's target
    // framebuffer bound to GL_FRAMEBUFFER.
    virtual RenderPassStatistics Draw(double deltaSeconds, const BatchSet& batches) = 0;
};

} // namespace Core::Rendering
