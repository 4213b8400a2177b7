#pragma once

#include "engine/core/event.hpp"

#include <functional>
#include <optional>

namespace Core::Rendering
{
class Renderer;
class SkiaPass;
} // namespace Core::Rendering

namespace Game::Vendrask::GameStates
{

// The two handlers a state hangs on the frame while it is active: its per-frame update on the
// renderer's BeforeRender and its interface drawing on SkiaPass.SkiaDraw.
class FrameHandlers
{
  public:
    void Add(Core::Rendering::Renderer& renderer, std::function<void(double)> update,
             std::function<void(Core::Rendering::SkiaPass&)> draw);
    // Removes what Add hung on; nothing when nothing is on.
    void Remove(Core::Rendering::Renderer& renderer);

  private:
    std::optional<Core::EventSubscription> update_;
    std::optional<Core::EventSubscription> draw_;
};

} // namespace Game::Vendrask::GameStates
