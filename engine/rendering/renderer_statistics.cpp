/*
 * Appends a pass's statistics to its history, creating a buffer of HistoryLength entries on the
 * pass's first record.
 */
#include "renderer_statistics.hpp"

namespace Core::Rendering
{

void RendererStatistics::PushData(const IRenderPass& pass, const RenderPassStatistics& statistics)
{
    auto history = PassHistory.try_emplace(&pass, HistoryLength).first;
    history->second.Push(statistics);
}

} // namespace Core::Rendering
