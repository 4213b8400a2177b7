/*
 * Starts the game: Initialize builds the light, render passes and window, and starts the renderer.
 * It then loads the intro and gameplay states together and begins the intro. The two CallEnd
 * handlers pass play back and forth, each ending the current state before beginning the other.
 */
#include "app.hpp"

#include "engine/core/async/when_all.hpp"
#include "engine/core/logging/logger.hpp"
#include "engine/core/silk_window.hpp"
#include "engine/rendering/directional_light.hpp"
#include "engine/rendering/lit_pass.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/rendering/shadow_pass.hpp"
#include "engine/rendering/skia_pass.hpp"
#include "game/entry.hpp"
#include "game/render_passes/rp_fullscreen_fog.hpp"
#include "game/states/gs_fish_play.hpp"
#include "game/states/gs_intro.hpp"

#include <exception>
#include <string>
#include <vector>

namespace Game
{

using Core::Async::Task;
using Vendrask::GSFishPlay;
using Vendrask::GameStates::GSIntro;
using Vendrask::GameStates::IGameState;

App::App() = default;
App::~App() = default;

Task<> App::Initialize()
{
    // The semaphore is taken before the window and passes are made, and it is given back only once
    // both state loads have been started.
    Entry::StartupSemaphore.acquire();
    Renderer->BeforeRender.Add([this](double deltaSeconds) { RenderLoop(deltaSeconds); });
    Window = Renderer->CreateWindow();

    auto light = std::make_shared<Core::Rendering::DirectionalLight>();
    light->Transform().Position = glm::vec3(0.0f);
    light->Transform().RecaulculateTransform();
    light->Transform().Direction = glm::normalize(glm::vec3(-0.4f, -0.1f, 1.0f));
    light->Transform().RecaulculateTransform();

    // Neither the shadow pass nor the fog pass joins Renderer->Passes here; they are handed to the
    // lit pass and the states instead.
    ShadowPass = std::make_shared<Core::Rendering::ShadowPass>(*Renderer, light);
    auto litPass = std::make_shared<Core::Rendering::LitPass>(*Renderer, nullptr, ShadowPass);
    auto interfacePass = std::make_shared<Core::Rendering::SkiaPass>(*Renderer, litPass->SceneFramebuffer);
    Core::Rendering::SkiaPass::LoadFont("Assets/Fonts/GrapeSoda.ttf", "GrapeSoda");
    auto fogPass =
        std::make_shared<Vendrask::RenderPasses::RPFullscreenFog>(*Renderer, litPass->SceneFramebuffer);
    Renderer->Passes.push_back(litPass);
    Renderer->Passes.push_back(interfacePass);
    // Started before the states are built, so both are constructed against a running renderer.
    Renderer->Start();

    IntroState = std::make_unique<GSIntro>(*Renderer, *SoundDevice, litPass);
    GameplayState = std::make_unique<GSFishPlay>(*Renderer, *SoundDevice, litPass, fogPass, ShadowPass);
    // Both loads are started here and run together; WhenAll completes when both have finished.
    std::vector<Task<>> loads;
    loads.push_back(IntroState->Initialize());
    loads.push_back(GameplayState->Initialize());
    Entry::StartupSemaphore.release();

    try
    {
        co_await Core::Async::WhenAll(std::move(loads));
    }
    catch (const std::exception& failure)
    {
        // The title never begins; without this line the window would stay empty for no visible reason.
        Core::Logging::Logger::Log<Core::Logging::Error>(
            std::string("Vadi Devizu could not load the game: ") + failure.what());
        // Rethrown after logging, so Initialize's task still ends with the failure.
        throw;
    }
    // The handlers are added only after both loads succeed, so a failed load leaves no switching
    // between the states.
    IntroState->CallEnd.Add([this](IGameState& sender) { OnGsIntroRequestEnd(sender); });
    GameplayState->CallEnd.Add([this](IGameState& sender) { OnGsGameplayRequstEnd(sender); });
    co_await IntroState->Begin();
}

void App::RenderLoop(double) {}

void App::OnGsIntroRequestEnd(IGameState&)
{
    IntroState->End();
    GameplayState->Begin();
}

void App::OnGsGameplayRequstEnd(IGameState&)
{
    GameplayState->End();
    IntroState->Begin();
}

} // namespace Game
