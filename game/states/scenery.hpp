#pragma once

#include "engine/rendering/batch_set.hpp"

#include <memory>
#include <vector>

namespace Core::Rendering
{
class Batch;
class IShader;
class OpenGlTexture;
class Renderer;
} // namespace Core::Rendering

// The fixed scenery of a state: loaded and uploaded once, shown while the state is active.
namespace Game::Vendrask::GameStates::Scenery
{

using List = std::vector<std::shared_ptr<Core::Rendering::Batch>>;

// Gives a loaded piece its shader and texture, uploads it and appends it to the list; a piece
// without its model or its texture is left out. On the render thread.
void Configure(Core::Rendering::Renderer& renderer, List& scene,
               const std::shared_ptr<Core::Rendering::Batch>& batch,
               const std::shared_ptr<Core::Rendering::OpenGlTexture>& texture,
               const std::shared_ptr<Core::Rendering::IShader>& shader);

void Show(Core::Rendering::BatchSet& drawn, const List& scene);
void Hide(Core::Rendering::BatchSet& drawn, const List& scene);

} // namespace Game::Vendrask::GameStates::Scenery
