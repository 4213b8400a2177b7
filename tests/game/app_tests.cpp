// Start-up and the switching between the title and the game, on the real game: renderer, window,
// passes, OpenAL Soft.
#include "running_game.hpp"
#include "scripted_random.hpp"

#include "engine/core/async/thread_pool.hpp"
#include "engine/core/input/input_keyboard_controller.hpp"
#include "engine/core/input/input_mouse_controller.hpp"
#include "engine/core/shared_transform.hpp"
#include "engine/rendering/batch.hpp"
#include "engine/rendering/flying_camera.hpp"
#include "engine/rendering/lit_pass.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/rendering/shadow_pass.hpp"
#include "engine/rendering/skia_pass.hpp"
#include "game/fish_object.hpp"
#include "game/game_camera.hpp"
#include "game/render_passes/rp_fullscreen_fog.hpp"
#include "game/states/gs_fish_play.hpp"
#include "game/states/gs_intro.hpp"
#include "tests/support/held_input.hpp"
#include "tests/support/pool_stall.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using TestSupport::RunningGame;

namespace
{

// Pass kinds the renderer must hold, in order: the game adds shadow before lit and fog after it.
const std::vector<std::string> TitlePasses{"lit", "interface"};
const std::vector<std::string> GamePasses{"shadow", "lit", "fog", "interface"};

// Compares batches as a set of pointers, so their order in the renderer does not matter.
std::set<const Core::Rendering::Batch*> BatchSet(Core::Rendering::Renderer& renderer)
{
    std::set<const Core::Rendering::Batch*> batches;
    for (const auto& batch : renderer.Batches)
        batches.insert(batch.get());
    return batches;
}

// Every batch the game should hand the renderer: each fish's own and the scene's.
std::set<const Core::Rendering::Batch*> GameBatches(Game::Vendrask::GSFishPlay& state)
{
    std::set<const Core::Rendering::Batch*> batches;
    for (const auto& fish : state.Fish)
        batches.insert(fish->Batch.get());
    for (const auto& batch : state.SceneBatches)
        batches.insert(batch.get());
    return batches;
}

} // namespace

// Before any frame, every pass already has its debug group id, the fog pass included, although the
// title's list leaves it out.
TEST(GameStartUp, SetsUpThePassesInOrderAndShowsTheTitleOnceBothStatesHaveLoaded)
{
    RunningGame& game = RunningGame::Get();
    EXPECT_EQ(game.PassKinds(), TitlePasses);
    EXPECT_EQ(game.App->ShadowPass->DebugGroup.Id, 1u);
    EXPECT_EQ(game.Lit().DebugGroup.Id, 2u);
    EXPECT_EQ(game.App->GameplayState->FogPass->DebugGroup.Id, 4u);
    EXPECT_EQ(game.Lit().Camera, nullptr) << "no state is active while loading";
    EXPECT_TRUE(game.Renderer->Batches.empty());

    // Frames run until the title is active; the ASSERT stops the test if it never becomes active.
    ASSERT_TRUE(game.FramesUntil([&] { return game.TitleActive(); }));
    EXPECT_TRUE(game.StartUp.IsCompleted());
    Game::Vendrask::GameStates::GSIntro& title = *game.App->IntroState;
    EXPECT_EQ(title.SceneBatches.size(), 3u);
    EXPECT_EQ(BatchSet(*game.Renderer),
              std::set<const Core::Rendering::Batch*>(
                  {title.SceneBatches[0].get(), title.SceneBatches[1].get(), title.SceneBatches[2].get()}));
    EXPECT_EQ(game.PassKinds(), TitlePasses);
    EXPECT_EQ(game.App->GameplayState->Fish.size(), 32u);
    EXPECT_EQ(title.CallEnd.HandlerCount(), 1u);
    EXPECT_EQ(game.App->GameplayState->CallEnd.HandlerCount(), 1u);
    // 45 degrees until the window reports a new size.
    EXPECT_NEAR(title.Camera->Projection()[1][1], 1.0f / std::tan(glm::radians(22.5f)), 1e-5f);
    // The game camera's own projection for a game: 75 degrees, aspect 1, far 1000.
    const glm::mat4 expected = glm::perspectiveRH_ZO(glm::radians(75.0f), 1.0f, 0.1f, 1000.0f);
    // Exact equality with glm's right-handed perspective that maps depth to 0..1.
    EXPECT_EQ(game.App->GameplayState->Camera->Projection(), expected);
}

TEST(GameStartUp, SpaceBeforeLoadingHasFinishedDoesNothing)
{
    // File reads wait until the stall is released, so no state can finish loading meanwhile.
    auto stall = std::make_unique<TestSupport::PoolStall>();
    RunningGame& game = RunningGame::Get();
    for (int i = 0; i < 3; ++i)
    {
        RunningGame::PressSpace();
        game.Frame();
    }
    // A null camera on the lit pass means no state is active yet.
    ASSERT_EQ(game.Lit().Camera, nullptr) << "still loading";
    // Releasing the stall lets loading finish. The five further frames show the earlier presses
    // were not kept for later.
    stall.reset();

    ASSERT_TRUE(game.FramesUntil([&] { return game.TitleActive(); }));
    for (int i = 0; i < 5; ++i)
        game.Frame();
    EXPECT_TRUE(game.TitleActive());
    EXPECT_EQ(game.PassKinds(), TitlePasses);
}

TEST(GameSwitching, SpaceStartsTheGameWhosePassesAndBatchesArriveOneFrameLater)
{
    RunningGame& game = RunningGame::Get();
    ASSERT_TRUE(game.FramesUntil([&] { return game.TitleActive(); }));
    Game::Vendrask::GSFishPlay& state = *game.App->GameplayState;
    // Zeroed so the 3 read after the switch can only come from starting the game.
    state.Score = 0;

    RunningGame::PressSpace();
    // One frame after Space the title's batches are gone and the game's camera is in. The passes
    // follow a frame later.
    game.Frame();
    // The title has gone at once; the game's camera and score are there, its passes not yet.
    EXPECT_TRUE(game.Renderer->Batches.empty());
    EXPECT_EQ(game.Lit().Camera.get(), state.Camera.get());
    EXPECT_EQ(state.Score, 3);
    EXPECT_EQ(game.PassKinds(), TitlePasses);

    game.Frame();
    EXPECT_EQ(game.PassKinds(), GamePasses);
    EXPECT_EQ(BatchSet(*game.Renderer), GameBatches(state));
    // The set is as large as 32 fish plus the scene batches, so no two of them share a batch.
    EXPECT_EQ(BatchSet(*game.Renderer).size(), 32u + state.SceneBatches.size());

    // Space means nothing to the game.
    RunningGame::PressSpace();
    game.Frame();
    EXPECT_TRUE(game.GameActive());
}

TEST(GameSwitching, EveryGameStartsAfreshAndManySwitchesLeaveOneHandlerEachAndNoPassTwice)
{
    RunningGame& game = RunningGame::Get();
    Game::Vendrask::GSFishPlay& state = *game.App->GameplayState;
    Game::Vendrask::GameStates::GSIntro& title = *game.App->IntroState;
    // Every placement lands at (25, 25, 1) heading for (1, 1, 1): fish that keep another heading
    // were not placed anew.
    state.Rng = std::make_unique<TestSupport::ScriptedRandom>();
    // normalize((1, 1, 1) - (25, 25, 1)) = normalize(-24, -24, 0), about (-0.7071, -0.7071, 0).
    const glm::vec3 placedHeading = glm::normalize(glm::vec3(1.0f) - glm::vec3(25.0f, 25.0f, 1.0f));
    for (int round = 0; round < 6; ++round)
    {
        // Every fish is turned to +Z before each start, so a fish still facing +Z afterwards was
        // not placed by StartGame.
        for (const auto& fish : state.Fish)
            Core::SharedTransform::Place(fish->Transform(), fish->Transform().Position, {0.0f, 0.0f, 1.0f});
        // Six full rounds make handlers or passes added on each switch pile up, where the counts
        // of one would catch them.
        game.StartGame();
        EXPECT_EQ(state.Score, 3) << round;
        EXPECT_EQ(game.PassKinds(), GamePasses) << round;
        EXPECT_EQ(BatchSet(*game.Renderer), GameBatches(state)) << round;
        for (const auto& fish : state.Fish)
            EXPECT_EQ(fish->Transform().Direction, placedHeading) << "placed anew";

        game.EndGame();
        EXPECT_EQ(game.PassKinds(), TitlePasses) << round;
        EXPECT_EQ(BatchSet(*game.Renderer).size(), title.SceneBatches.size()) << round;
        EXPECT_TRUE(game.TitleActive()) << round;
        EXPECT_EQ(title.CallEnd.HandlerCount(), 1u);
        EXPECT_EQ(state.CallEnd.HandlerCount(), 1u);
    }
}

TEST(GameSwitching, TheTitleCameraIgnoresKeysAndMouse)
{
    RunningGame& game = RunningGame::Get();
    ASSERT_TRUE(game.FramesUntil([&] { return game.TitleActive(); }));
    Core::Rendering::FlyingCamera& camera = *game.App->IntroState->Camera;
    // A copy taken before the input, to compare position, direction and matrix against.
    const Core::Transform before = camera.Transform();
    {
        TestSupport::HeldKeys keys{GLFW_KEY_W,  GLFW_KEY_A,   GLFW_KEY_SPACE, GLFW_KEY_LEFT_CONTROL,
                                   GLFW_KEY_UP, GLFW_KEY_LEFT};
        TestSupport::MouseMovement mouse({0.25f, 0.1f});
        // The renderer's frame only: the window's own sampling would replace the mouse movement.
        for (int i = 0; i < 3; ++i)
            game.Renderer->DrawOnce(0);
    }
    EXPECT_EQ(camera.Transform().Position, before.Position);
    EXPECT_EQ(camera.Transform().Direction, before.Direction);
    EXPECT_EQ(camera.Transform().Matrix, before.Matrix);
}
