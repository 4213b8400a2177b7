/*
 * Builds and moves a single fish. Create hops from the shared asset load to the sound thread,
 * where it sets up the fish's source, and then to the render thread, where it fills and pushes the
 * fish's batch. Mode swaps the batch's texture by kind. OnUpdate advances the batch's transform,
 * which the playing source reads, so it writes through SharedTransform.
 */
#include "fish_object.hpp"

#include "engine/core/shared_transform.hpp"
#include "engine/rendering/batch.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "engine/sound/openal_sound_source.hpp"
#include "game/fish_loader.hpp"

#include <stdexcept>

namespace Game::Vendrask
{

namespace
{

// Quiet, heard only close by, and looping for as long as a game runs.
Core::Sound::SoundSourceSettings FishSourceSettings()
{
    Core::Sound::SoundSourceSettings settings;
    settings.Gain = 0.01f;
    settings.Pitch = 1.0f;
    settings.MaxDistance = 2.0f;
    settings.ReferenceDistance = 0.0f;
    settings.MinGain = 0.0f;
    settings.MaxGain = 0.1f;
    // Looping lets the single Play in the game state's Begin keep the fish sounding until End
    // stops it.
    settings.Looping = true;
    return settings;
}

} // namespace

FishObject::FishObject() : Batch(std::make_shared<Core::Rendering::Batch>()) {}

Core::Async::Task<std::shared_ptr<FishObject>> FishObject::Create(Core::Rendering::Renderer& renderer,
                                                                  Core::Sound::OpenALSoundDevice& device)
{
    auto fish = std::make_shared<FishObject>();
    co_await FishLoader::Load(renderer, device);

    std::shared_ptr<Core::Sound::ISoundSource> source = co_await device.CreateSource();
    // On the sound thread: the source is set up before anything can play it.
    auto& openAlSource = dynamic_cast<Core::Sound::OpenAlSoundSource&>(*source);
    openAlSource.Settings = FishSourceSettings();
    // The source reads the fish's transform through this pointer; the release store comes after
    // the settings, so a sound thread that acquires the pointer also sees those settings.
    openAlSource.Attached.store(fish.get(), std::memory_order_release);
    fish->Source = std::move(source);

    co_await renderer.RenderTask;
    // On the render thread, inside the heartbeat.
    const FishLoader::Assets assets = FishLoader::Current();
    // Checked after both hops, so a model without a mesh fails this creation instead of pushing a
    // batch with no mesh.
    if (!assets.Mesh)
        throw std::runtime_error("The fish model \"Assets/m_tarv.fbx\" gave no mesh: no fish can be made");
    fish->Batch->WithMesh(assets.Mesh);
    fish->Batch->Shader = assets.Shader;
    fish->Batch->Texture = assets.Texture1;
    fish->Batch->PushToRenderer(renderer);
    fish->Sound = assets.Sound;
    co_return fish;
}

void FishObject::Mode(std::uint8_t mode)
{
    mode_ = mode;
    // Example: Mode(2) stores 2 and keeps the texture already on the batch; CatchChange(2) then
    // gives 0.
    if (mode == 0)
        Batch->Texture = FishLoader::Texture1();
    else if (mode == 1)
        Batch->Texture = FishLoader::Texture2();
}

Core::Transform& FishObject::Transform()
{
    return Batch->Transform();
}

void FishObject::OnUpdate(double deltaSeconds)
{
    const auto seconds = static_cast<float>(deltaSeconds);
    // Example: heading (0.6, 0.8, 0) over a 0.1 s frame moves the fish by 0.05 times the heading,
    // that is (0.03, 0.04, 0).
    Core::SharedTransform::Write(
        Transform(), [&](Core::Transform& transform)
        { transform.Position = transform.Position + transform.Direction * seconds * 0.5f; });
}

} // namespace Game::Vendrask
