/*
 * Loads the five shared fish assets side by side into a local set and publishes them with one
 * store under the static mutex, so Current never sees a half-filled set. A call that finds all
 * five present returns at once. A call that finds any missing loads all five again, even if
 * another call is already loading them.
 */
#include "fish_loader.hpp"

#include "engine/core/async/when_all.hpp"
#include "engine/rendering/batch.hpp"
#include "engine/rendering/i_shader.hpp"
#include "engine/rendering/mesh.hpp"
#include "engine/rendering/mesh_loader.hpp"
#include "engine/rendering/opengl_texture.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/rendering/texture_loader.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "game/store_result.hpp"

#include <vector>

namespace Game::Vendrask
{

using Core::Async::Task;

Task<> FishLoader::Load(Core::Rendering::Renderer& renderer, Core::Sound::OpenALSoundDevice& device)
{
    {
        // The lock covers only the presence test and is released before any wait, so concurrent
        // loads never block one another here.
        std::lock_guard guard(lock_);
        if (assets_.AllPresent())
            co_return;
    }

    Core::Rendering::MeshLoader model;
    model.Path = "Assets/m_tarv.fbx";
    Core::Rendering::TextureLoader common("Assets/t_tarv_1.png");
    Core::Rendering::TextureLoader rare("Assets/t_tarv_2.png");

    std::shared_ptr<Core::Rendering::Batch> batch;
    Assets loaded;
    std::vector<Task<>> loads;
    // The batch stays local: only its first mesh is kept, and only after every load has completed.
    loads.push_back(StoreResult(model.Load(), batch));
    loads.push_back(StoreResult(
        renderer.LoadShaders("EngineShaders/default.vert", "EngineShaders/default.frag"), loaded.Shader));
    loads.push_back(StoreResult(common.Load(renderer), loaded.Texture1));
    loads.push_back(StoreResult(rare.Load(renderer), loaded.Texture2));
    loads.push_back(StoreResult(device.LoadSound("Assets/Sounds/Fish.wav"), loaded.Sound));
    co_await Core::Async::WhenAll(std::move(loads));

    // The model's other meshes and the batch itself are dropped.
    if (batch && !batch->Meshes.empty())
        loaded.Mesh = batch->Meshes.front();
    // One move under the lock, so a reader through Current gets either the earlier five or these
    // five, never a mix.
    std::lock_guard guard(lock_);
    assets_ = std::move(loaded);
}

FishLoader::Assets FishLoader::Current()
{
    std::lock_guard guard(lock_);
    return assets_;
}

} // namespace Game::Vendrask
