/*
 * Keeps the two subscriptions a state hangs on the frame so that Remove drops exactly those.
 * Remove empties each slot as it goes, so calling it twice, or before any Add, does nothing.
 */
#include "frame_handlers.hpp"

#include "engine/rendering/renderer.hpp"
#include "engine/rendering/skia_pass.hpp"

#include <utility>

namespace Game::Vendrask::GameStates
{

void FrameHandlers::Add(Core::Rendering::Renderer& renderer, std::function<void(double)> update,
                        std::function<void(Core::Rendering::SkiaPass&)> draw)
{
    update_ = renderer.BeforeRender.Add(std::move(update));
    draw_ = Core::Rendering::SkiaPass::SkiaDraw.Add(std::move(draw));
}

void FrameHandlers::Remove(Core::Rendering::Renderer& renderer)
{
    if (update_)
        renderer.BeforeRender.Remove(*std::exchange(update_, std::nullopt));
    if (draw_)
        Core::Rendering::SkiaPass::SkiaDraw.Remove(*std::exchange(draw_, std::nullopt));
}

} // namespace Game::Vendrask::GameStates
