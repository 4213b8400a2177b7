/*
 * Runs the fishing game. Initialize loads the map, ground, shared fish assets, two sources and
 * three sounds side by side, then configures the scenery on the render thread and creates
 * FishCount fish. Begin resets the score, starts the theme, puts the shadow and fog passes around
 * the lit pass and sends every fish into play. OnUpdate, called every frame, catches, releases,
 * moves and respawns fish, and raises CallEnd once the score reaches zero or below. End undoes
 * Begin.
 */
#include "gs_fish_play.hpp"

#include "engine/core/async/when_all.hpp"
#include "engine/core/shared_transform.hpp"
#include "engine/rendering/batch.hpp"
#include "engine/rendering/i_shader.hpp"
#include "engine/rendering/lit_pass.hpp"
#include "engine/rendering/mesh_loader.hpp"
#include "engine/rendering/opengl_texture.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/rendering/shadow_pass.hpp"
#include "engine/rendering/skia_pass.hpp"
#include "engine/rendering/texture_loader.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "engine/sound/openal_sound_source.hpp"
#include "game/fish_loader.hpp"
#include "game/fish_object.hpp"
#include "game/game_camera.hpp"
#include "game/render_passes/rp_fullscreen_fog.hpp"
#include "game/states/fish_play_rules.hpp"
#include "game/states/frame_handlers.hpp"
#include "game/states/interface_layout.hpp"
#include "game/states/scenery.hpp"
#include "game/store_result.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <string>
#include <utility>

namespace Game::Vendrask
{

using Core::Async::Task;
namespace Rules = FishPlayRules;

namespace
{

// A failed reference dynamic_cast throws std::bad_cast, so any source passed here has to be an
// OpenAL source.
Core::Sound::OpenAlSoundSource& OpenAl(Core::Sound::ISoundSource& source)
{
    return dynamic_cast<Core::Sound::OpenAlSoundSource&>(source);
}

} // namespace

GSFishPlay::GSFishPlay(Core::Rendering::Renderer& renderer, Core::Sound::OpenALSoundDevice& soundDevice,
                       std::shared_ptr<Core::Rendering::LitPass> litPass,
                       std::shared_ptr<RenderPasses::RPFullscreenFog> fogPass,
                       std::shared_ptr<Core::Rendering::ShadowPass> shadowPass)
    : Renderer(renderer), SoundDevice(soundDevice), LitPass(std::move(litPass)), FogPass(std::move(fogPass)),
      ShadowPass(std::move(shadowPass)), Camera(std::make_shared<GameCamera>(renderer)),
      Rng(std::make_unique<SystemRandomSource>()), BoxMin(Rules::BoxMin), BoxMax(Rules::BoxMax),
      SideVector(Rules::SideVector)
{
}

Task<> GSFishPlay::Initialize()
{
    // A square aspect with far 1000; GameCamera::OnResize replaces it with the window's aspect and
    // far 100 whenever it runs.
    Camera->Projection() = glm::perspectiveRH_ZO(glm::radians(75.0f), 1.0f, 0.1f, 1000.0f);

    Core::Rendering::MeshLoader map;
    map.Path = "Assets/m_map.fbx";
    Core::Rendering::TextureLoader ground("Assets/Ground.png");
    std::shared_ptr<Core::Rendering::Batch> mapBatch;
    std::shared_ptr<Core::Rendering::OpenGlTexture> groundTexture;
    std::vector<Task<>> loads;
    loads.push_back(StoreResult(map.Load(), mapBatch));
    loads.push_back(StoreResult(ground.Load(Renderer), groundTexture));
    // Overlaps with the later call and with each fish's own call; a call made after all five are
    // present returns at once.
    loads.push_back(FishLoader::Load(Renderer, SoundDevice));
    loads.push_back(StoreResult(SoundDevice.CreateSource(), ThemeSource));
    loads.push_back(StoreResult(SoundDevice.CreateSource(), EffectSource));
    loads.push_back(StoreResult(SoundDevice.LoadSound("Assets/Sounds/game_theme.wav"), ThemeSound));
    loads.push_back(StoreResult(SoundDevice.LoadSound("Assets/Sounds/s_elite.wav"), EliteCatchSound));
    loads.push_back(StoreResult(SoundDevice.LoadSound("Assets/Sounds/s_default.wav"), DefaultCatchSound));
    co_await Core::Async::WhenAll(std::move(loads));

    Core::Sound::SoundSourceSettings theme;
    theme.Looping = true;
    // Default settings apart from looping, so the theme keeps repeating until End stops it.
    OpenAl(*ThemeSource).Settings = theme;
    // Catch sounds play where the camera is.
    OpenAl(*EffectSource).Attached.store(Camera.get(), std::memory_order_release);

    std::shared_ptr<Core::Rendering::IShader> shader =
        co_await Renderer.LoadShaders("EngineShaders/default.vert", "EngineShaders/default.frag");
    // On the render thread from here on.
    GameStates::Scenery::Configure(Renderer, SceneBatches, mapBatch, groundTexture, shader);

    // Called again so the fish below find all five assets: it returns at once after a complete
    // load and loads again if any asset is missing.
    co_await FishLoader::Load(Renderer, SoundDevice);
    std::vector<Task<std::shared_ptr<FishObject>>> creations;
    creations.reserve(Rules::FishCount);
    for (int i = 0; i < Rules::FishCount; ++i)
        creations.push_back(FishObject::Create(Renderer, SoundDevice));
    // The fish are created concurrently and appended only once WhenAll hands back the whole
    // vector.
    std::vector<std::shared_ptr<FishObject>> fish = co_await Core::Async::WhenAll(std::move(creations));
    Fish.insert(Fish.end(), fish.begin(), fish.end());
}

Task<> GSFishPlay::Begin()
{
    Score = Rules::StartScore;
    // The camera becomes the listener, so the fish sources, each attached to its fish, and the
    // effect source, attached to the camera, are heard relative to it.
    SoundDevice.UseListener(Camera.get());
    SoundDevice.Play(ThemeSource, ThemeSound);
    LitPass->Camera = Camera;

    // Shadow before and fog after the lit pass, so the fog reads the picture the lit pass has just
    // drawn.
    co_await Renderer.PushPassBefore<Core::Rendering::LitPass>(ShadowPass);
    co_await Renderer.PushPassAfter<Core::Rendering::LitPass>(FogPass);
    // In the next frame's heartbeat, on the render thread.
    for (const std::shared_ptr<FishObject>& fish : Fish)
    {
        // Raised from the 0.01 that FishSourceSettings gave each source at creation.
        OpenAl(*fish->Source).Settings.Gain = Rules::FishSourceGain;
        SoundDevice.Play(fish->Source, fish->Sound);
        // Each fish gets a fresh place, heading and kind at every Begin, so a new game never
        // continues the last one's positions.
        RefreshFish(*fish);
        Renderer.Batches.insert(fish->Batch);
    }
    GameStates::Scenery::Show(Renderer.Batches, SceneBatches);
    // Hung on last, after every fish is placed and shown, so the first OnUpdate sees the whole
    // scene.
    handlers_.Add(
        Renderer, [this](double deltaSeconds) { OnUpdate(deltaSeconds); },
        [this](Core::Rendering::SkiaPass& pass) { OnGuiDraw(pass); });
}

Task<> GSFishPlay::End()
{
    Touched.clear();
    handlers_.Remove(Renderer);
    // Passes, batches and fish sounds are removed without waiting; only the theme's stop is
    // awaited.
    Renderer.RemovePass(ShadowPass);
    Renderer.RemovePass(FogPass);
    for (const std::shared_ptr<FishObject>& fish : Fish)
    {
        Renderer.Batches.erase(fish->Batch);
        SoundDevice.Stop(fish->Source);
    }
    GameStates::Scenery::Hide(Renderer.Batches, SceneBatches);
    co_await SoundDevice.Stop(ThemeSource);
}

void GSFishPlay::OnUpdate(double deltaSeconds)
{
    // Read once per frame; a fish's step at the end of its loop body is tested only in the next
    // frame.
    const glm::vec3 camera = Camera->Transform().Position;
    for (const std::shared_ptr<FishObject>& fish : Fish)
    {
        Core::Transform& transform = fish->Transform();
        const float squaredDistance = Rules::SquaredDistance(transform.Position, camera);
        const bool touched = Touched.contains(fish.get());
        // A fish in reach counts once and must move past the catch distance before it can count
        // again. Example: catching a common fish at score 1 gives 1 - 1 = 0, which raises CallEnd.
        if (!touched && Rules::IsCatch(squaredDistance))
        {
            Touched.insert(fish.get());
            const std::uint8_t mode = fish->Mode();
            if (mode == Rules::CommonMode)
                SoundDevice.Play(EffectSource, DefaultCatchSound);
            else if (mode == Rules::RareMode)
                SoundDevice.Play(EffectSource, EliteCatchSound);
            Score += Rules::CatchChange(mode);
            // Respawned at least 3 units off the axes in x and y, so on a later frame the release
            // test finds it out of reach and erases its Touched entry.
            RefreshFish(*fish);
            if (Score <= 0)
            {
                CallEnd.Raise(*this);
                // Returning ends this frame's loop: the remaining fish are neither tested nor
                // moved.
                return;
            }
        }
        else if (touched && Rules::IsRelease(squaredDistance))
        {
            Touched.erase(fish.get());
        }

        const glm::vec3 position = transform.Position;
        // The source is set to the fish's position before this frame's step, through
        // SharedTransform because the sound thread reads it.
        Core::SharedTransform::Write(fish->Source->Transform(),
                                     [&](Core::Transform& source) { source.Position = position; });
        // A fish outside the box on the far side of SideVector is respawned before it takes this
        // frame's step.
        if (Rules::HasLeft(transform.Position, transform.Direction, SideVector, BoxMin, BoxMax))
            RefreshFish(*fish);
        fish->OnUpdate(deltaSeconds);
    }
}

void GSFishPlay::RefreshFish(FishObject& fish)
{
    const Rules::Placement placement = Rules::DrawPlacement(*Rng);
    Core::SharedTransform::Place(fish.Transform(), placement.Position, placement.Direction);
    fish.Mode(placement.Mode);
}

void GSFishPlay::OnGuiDraw(Core::Rendering::SkiaPass& pass)
{
    namespace Layout = GameStates::InterfaceLayout;
    Core::Rendering::SkiaCanvas& canvas = *pass.Canvas;
    const auto text = [&](const std::string& words, const Layout::TextLook& look)
    {
        canvas.DrawText(words, pass.AnchoredPoint(look.AnchorX, look.AnchorY),
                        *pass.GetOrCreateFont(Layout::Font, look.Size), look.Colour);
    };
    const auto image = [&](const Layout::Image& picture)
    { canvas.DrawImage(pass.LoadImage(picture.Path), pass.AnchoredPoint(picture.AnchorX, picture.AnchorY)); };
    // Binds the six entries of GameTexts by position, so their order in that table decides what
    // each name holds.
    const auto& [impact, commonChange, rareChange, controls, turnKeys, moveKeys] = Layout::GameTexts;

    // Drawn from the current score every frame, so a catch shows in the next drawn frame.
    text(Layout::ScoreWords(Score), Layout::ScoreLook);
    text(impact.Words, impact.Look);
    image(Layout::CommonIcon);
    text(commonChange.Words, commonChange.Look);
    image(Layout::RareIcon);
    text(rareChange.Words, rareChange.Look);
    text(controls.Words, controls.Look);
    text(turnKeys.Words, turnKeys.Look);
    text(moveKeys.Words, moveKeys.Look);
}

} // namespace Game::Vendrask
