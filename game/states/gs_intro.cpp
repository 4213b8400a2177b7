/*
 * Runs the title screen as a game state. Initialize places the camera at fixed constants with
 * input locked, loads the three models one after another, then loads the textures, the music and a
 * sound source together, and configures each piece that arrived. Begin points the lit pass at this
 * camera, hooks the frame handlers, shows the scenery, makes the camera the listener and starts
 * the music; End unhooks, hides and stops. Begin and End act only on what Initialize left in
 * SceneBatches, IntroSound and IntroSource.
 */
#include "gs_intro.hpp"

#include "engine/core/async/when_all.hpp"
#include "engine/core/input/input_keyboard_controller.hpp"
#include "engine/core/shared_transform.hpp"
#include "engine/rendering/batch.hpp"
#include "engine/rendering/flying_camera.hpp"
#include "engine/rendering/i_shader.hpp"
#include "engine/rendering/lit_pass.hpp"
#include "engine/rendering/mesh_loader.hpp"
#include "engine/rendering/opengl_texture.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/rendering/skia_pass.hpp"
#include "engine/rendering/texture_loader.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "engine/sound/openal_sound_source.hpp"
#include "game/states/frame_handlers.hpp"
#include "game/states/interface_layout.hpp"
#include "game/states/scenery.hpp"
#include "game/store_result.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <string>
#include <utility>

namespace Game::Vendrask::GameStates
{

using Core::Async::Task;

namespace
{

// Where the title camera stands and looks: along +Y, tilted slightly up.
constexpr glm::vec3 CameraPosition{0.0f, -30.0f, 1.0f};
// Not unit length (about 1.02), so Initialize normalizes it before placing the camera.
constexpr glm::vec3 CameraLook{0.0f, 1.0f, 0.2f};

// The loader is a local of this coroutine, so it stays alive until its Load has finished.
Task<std::shared_ptr<Core::Rendering::Batch>> LoadModel(const char* path)
{
    Core::Rendering::MeshLoader loader;
    loader.Path = path;
    std::shared_ptr<Core::Rendering::Batch> batch = co_await loader.Load();
    co_return batch;
}

} // namespace

GSIntro::GSIntro(Core::Rendering::Renderer& renderer, Core::Sound::OpenALSoundDevice& soundDevice,
                 std::shared_ptr<Core::Rendering::LitPass> litPass)
    : Renderer(renderer), SoundDevice(soundDevice), LitPass(std::move(litPass)),
      Camera(std::make_shared<Core::Rendering::FlyingCamera>(renderer))
{
    // One slot per scenery piece; the three Configure calls append at most three.
    SceneBatches.reserve(3);
}

Task<> GSIntro::Initialize()
{
    // The camera is the listener while the title shows: its pose is shared with the sound thread.
    Core::SharedTransform::Place(Camera->Transform(), CameraPosition, glm::normalize(CameraLook));
    Camera->InputLocked = true;
    Camera->WithPerspective(45.0f, 0.1f, 200.0f);

    // Awaited one after another; a model that comes back empty is later left out by
    // Scenery::Configure.
    std::shared_ptr<Core::Rendering::Batch> environment = co_await LoadModel("Assets/Intro/m_intro_env.fbx");
    std::shared_ptr<Core::Rendering::Batch> spruce = co_await LoadModel("Assets/Intro/m_intro_spruce.fbx");
    std::shared_ptr<Core::Rendering::Batch> river = co_await LoadModel("Assets/Intro/m_intro_river.fbx");

    Core::Rendering::TextureLoader environmentImage("Assets/Intro/t_enviroment.png");
    Core::Rendering::TextureLoader spruceImage("Assets/Intro/t_spruce.png");
    Core::Rendering::TextureLoader riverImage("Assets/Intro/t_river.png");
    std::shared_ptr<Core::Rendering::OpenGlTexture> environmentTexture, spruceTexture, riverTexture;
    std::shared_ptr<Core::Sound::ISound> sound;
    std::shared_ptr<Core::Sound::ISoundSource> source;
    // StoreResult lets tasks of different result types share one WhenAll. Each writes into a local
    // of this coroutine frame, which lives past the await as StoreResult requires.
    std::vector<Task<>> loads;
    loads.push_back(StoreResult(environmentImage.Load(Renderer), environmentTexture));
    loads.push_back(StoreResult(spruceImage.Load(Renderer), spruceTexture));
    loads.push_back(StoreResult(riverImage.Load(Renderer), riverTexture));
    loads.push_back(StoreResult(SoundDevice.LoadSound("Assets/Sounds/intro.wav"), sound));
    loads.push_back(StoreResult(SoundDevice.CreateSource(), source));
    co_await Core::Async::WhenAll(std::move(loads));

    IntroSource = std::move(source);
    // With no source there are no settings, and Begin and End skip playing and stopping.
    if (IntroSource)
    {
        // A reference cast throws std::bad_cast if the device handed back another kind of source.
        auto& openAlSource = dynamic_cast<Core::Sound::OpenAlSoundSource&>(*IntroSource);
        Core::Sound::SoundSourceSettings settings;
        settings.Gain = 2.0f;
        settings.Looping = false;
        openAlSource.Settings = settings;
        // It follows nothing: the music plays from where the camera stands. The constant, not the
        // camera's transform, which the main thread may be rewriting while this runs elsewhere.
        Core::SharedTransform::Write(openAlSource.Transform(),
                                     [](Core::Transform& transform) { transform.Position = CameraPosition; });
    }
    // May be empty; Begin plays only when both sound and source exist.
    IntroSound = std::move(sound);

    std::shared_ptr<Core::Rendering::IShader> shader =
        co_await Renderer.LoadShaders("EngineShaders/default.vert", "EngineShaders/default.frag");
    // On the render thread from here on.
    Scenery::Configure(Renderer, SceneBatches, environment, environmentTexture, shader);
    // The order of these calls is the order of SceneBatches: environment, spruces, river.
    Scenery::Configure(Renderer, SceneBatches, spruce, spruceTexture, shader);
    Scenery::Configure(Renderer, SceneBatches, river, riverTexture, shader);
}

Task<> GSIntro::Begin()
{
    // End does not reset this, so the lit pass keeps this camera until another assignment replaces
    // it.
    LitPass->Camera = Camera;
    handlers_.Add(
        Renderer, [this](double deltaSeconds) { OnUpdate(deltaSeconds); },
        [this](Core::Rendering::SkiaPass& pass) { OnGuiDraw(pass); });
    // Hide in End erases these same pointers from the renderer's drawn batches.
    Scenery::Show(Renderer.Batches, SceneBatches);

    // The listener is set before Play, so the music is heard from the camera's pose.
    co_await SoundDevice.UseListener(Camera.get());
    // On the sound thread.
    if (IntroSound && IntroSource)
        co_await SoundDevice.Play(IntroSource, IntroSound);
}

Task<> GSIntro::End()
{
    // Unhooked first, so no later frame can run OnUpdate or draw the title texts.
    handlers_.Remove(Renderer);
    Scenery::Hide(Renderer.Batches, SceneBatches);
    if (IntroSource)
        co_await SoundDevice.Stop(IntroSource);
}

void GSIntro::OnUpdate(double)
{
    if (Core::Input::InputKeyboardController::Pressed[GLFW_KEY_SPACE])
        CallEnd.Raise(*this);
}

void GSIntro::OnGuiDraw(Core::Rendering::SkiaPass& pass)
{
    Core::Rendering::SkiaCanvas& canvas = *pass.Canvas;
    // Each line starts at its anchor fractions of the canvas; "TARV" at 0.35 and 0.2 on a 1920 by
    // 1080 canvas starts at 672, 216.
    for (const InterfaceLayout::Text& text : InterfaceLayout::TitleTexts)
        canvas.DrawText(text.Words, pass.AnchoredPoint(text.Look.AnchorX, text.Look.AnchorY),
                        *pass.GetOrCreateFont(InterfaceLayout::Font, text.Look.Size), text.Look.Colour);
}

} // namespace Game::Vendrask::GameStates
