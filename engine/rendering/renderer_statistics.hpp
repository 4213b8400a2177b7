#pragma once

#include "engine/core/circular_buffer.hpp"
#include "render_pass.hpp"

#include <cstdint>
#include <unordered_map>

namespace Core::Rendering
{

// What the renderer records about its frames: their number and, per pass, the latest statistics.
// Render thread only.
class RendererStatistics
{
  public:
    RendererStatistics() = delete;

    static constexpr std::int32_t HistoryLength = 1000;

    static inline std::uint64_t FrameCount = 0;
    // Keyed by the pass itself (identity); a removed pass keeps its history, a destroyed one takes
    // it along, so that a new pass at its address starts afresh.
    static inline std::unordered_map<const IRenderPass*, CircularBuffer<RenderPassStatistics>> PassHistory =
        []
    {
        std::unordered_map<const IRenderPass*, CircularBuffer<RenderPassStatistics>> history;
        history.reserve(16);
        return history;
    }();

    static void PushData(const IRenderPass& pass, const RenderPassStatistics& statistics);

  private:
    friend class IRenderPass;
    static void Forget(const IRenderPass& pass) { PassHistory.erase(&pass); }
};

} // namespace Core::Rendering
