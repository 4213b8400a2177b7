/*
 * Keeps a state's scenery list and the renderer's drawn batches in step: Configure prepares,
 * uploads and records each loaded piece once, while Show and Hide add and remove the whole list.
 */
#include "scenery.hpp"

#include "engine/rendering/batch.hpp"
#include "engine/rendering/renderer.hpp"

namespace Game::Vendrask::GameStates::Scenery
{

void Configure(Core::Rendering::Renderer& renderer, List& scene,
               const std::shared_ptr<Core::Rendering::Batch>& batch,
               const std::shared_ptr<Core::Rendering::OpenGlTexture>& texture,
               const std::shared_ptr<Core::Rendering::IShader>& shader)
{
    // Nothing is uploaded or recorded, so the list built here holds no empty entry.
    if (!batch || !texture)
        return;
    batch->Shader = shader;
    batch->Texture = texture;
    batch->PushToRenderer(renderer);
    scene.push_back(batch);
}

void Show(Core::Rendering::BatchSet& drawn, const List& scene)
{
    drawn.insert(scene.begin(), scene.end());
}

void Hide(Core::Rendering::BatchSet& drawn, const List& scene)
{
    for (const std::shared_ptr<Core::Rendering::Batch>& batch : scene)
        drawn.erase(batch);
}

} // namespace Game::Vendrask::GameStates::Scenery
