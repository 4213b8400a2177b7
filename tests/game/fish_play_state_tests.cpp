// The fishing state's rules, played on the real game: renderer, window, passes, OpenAL Soft.
#include "catch_distance.hpp"
#include "running_game.hpp"
#include "scripted_random.hpp"

#include "engine/core/async/sync_wait.hpp"
#include "engine/core/shared_transform.hpp"
#include "engine/rendering/batch.hpp"
#include "engine/rendering/flying_camera.hpp"
#include "engine/rendering/lit_pass.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "game/fish_loader.hpp"
#include "game/fish_object.hpp"
#include "game/game_camera.hpp"
#include "game/states/gs_fish_play.hpp"
#include "game/states/gs_intro.hpp"

#include <gtest/gtest.h>

#include <memory>

using Game::Vendrask::FishObject;
using Game::Vendrask::GSFishPlay;
using TestSupport::RunningGame;
using TestSupport::ScriptedRandom;

namespace
{

// Where the scripted placement puts a fish when the script has run out: far from the camera,
// x = y = 25, z = 1, heading inwards, common.
constexpr glm::vec3 FarPlace{25.0f, 25.0f, 1.0f};

class FishPlayState : public testing::Test
{
  protected:
    void SetUp() override
    {
        game.StartGame();
        state.Rng = std::unique_ptr<ScriptedRandom>(random = new ScriptedRandom());
        // Placed by Begin at random: move every fish out of reach, and keep the sound thread from
        // moving their sources, so that only the state's update places them.
        for (const std::shared_ptr<FishObject>& fish : state.Fish)
        {
            Core::Async::SyncWait(game.SoundDevice->Stop(fish->Source));
            Put(*fish, FarPlace, {0.0f, 0.0f, 1.0f}, 0);
        }
        Core::SharedTransform::Place(state.Camera->Transform(), glm::vec3(0.0f), {0.0f, 1.0f, 0.0f});
    }

    static void Put(FishObject& fish, glm::vec3 position, glm::vec3 heading, std::uint8_t mode)
    {
        Core::SharedTransform::Place(fish.Transform(), position, heading);
        fish.Mode(mode);
    }

    glm::vec3 SourcePosition(FishObject& fish)
    {
        return Core::SharedTransform::Read(fish.Source->Transform()).Position;
    }

    RunningGame& game = RunningGame::Get();
    GSFishPlay& state = *game.App->GameplayState;
    ScriptedRandom* random = nullptr;
};

} // namespace

TEST_F(FishPlayState, ThreeCommonCatchesFromThreeEndTheStateAtTheThirdAndStopTheUpdateThere)
{
    ASSERT_EQ(state.Score, 3);
    const glm::vec3 untouched{-20.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i)
        Put(*state.Fish[i], glm::vec3(0.01f * static_cast<float>(i)), {0.0f, 1.0f, 0.0f}, 0);
    Put(*state.Fish[3], untouched, {1.0f, 0.0f, 0.0f}, 0);

    game.Frame();

    EXPECT_EQ(state.Score, 0);
    // The third catch ended the game in this frame: the title is back and its passes with it.
    EXPECT_EQ(game.PassKinds(), (std::vector<std::string>{"lit", "interface"}));
    EXPECT_EQ(game.Lit().Camera.get(), game.App->IntroState->Camera.get());
    EXPECT_TRUE(state.Touched.empty()) << "End forgets the touches";
    // The first two were placed anew, their sources moved with them, and they swam on.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(SourcePosition(*state.Fish[i]), FarPlace) << i;
        EXPECT_NE(state.Fish[i]->Transform().Position, FarPlace) << i << " swam after its catch";
    }
    // The third was placed anew and the update ended with it: not moved, its source not followed.
    EXPECT_EQ(state.Fish[2]->Transform().Position, FarPlace);
    EXPECT_NE(SourcePosition(*state.Fish[2]), FarPlace);
    EXPECT_EQ(state.Fish[3]->Transform().Position, untouched) << "not visited after the end";
}

TEST_F(FishPlayState, ARareCatchGainsTwoAndACommonOneAtOneEndsTheGame)
{
    state.Score = 1;
    Put(*state.Fish[0], glm::vec3(0.0f), {0.0f, 1.0f, 0.0f}, 1);
    game.Frame();
    EXPECT_EQ(state.Score, 3);
    EXPECT_TRUE(game.GameActive());
    EXPECT_TRUE(state.Touched.contains(state.Fish[0].get()));

    state.Score = 1;
    Put(*state.Fish[1], glm::vec3(0.0f), {0.0f, 1.0f, 0.0f}, 0);
    game.Frame();
    EXPECT_EQ(state.Score, 0);
    EXPECT_TRUE(game.TitleActive());
}

TEST_F(FishPlayState, AtExactlyTheCatchDistanceAFishIsNeitherCaughtNorReleased)
{
    FishObject& fish = *state.Fish[0];
    const glm::vec3 edge = TestSupport::OffsetAtCatchDistance();
    Put(fish, edge, {0.0f, 1.0f, 0.0f}, 0);
    game.Frame();
    EXPECT_EQ(state.Score, 3);
    EXPECT_FALSE(state.Touched.contains(&fish));

    // Counted as touching: it stays counted at the edge, and is released just beyond it.
    state.Touched.insert(&fish);
    Put(fish, edge, {0.0f, 1.0f, 0.0f}, 0);
    game.Frame();
    EXPECT_TRUE(state.Touched.contains(&fish));
    Put(fish, edge * 1.001f, {0.0f, 1.0f, 0.0f}, 0);
    game.Frame();
    EXPECT_FALSE(state.Touched.contains(&fish));
    EXPECT_EQ(state.Score, 3);
}

TEST_F(FishPlayState, ATouchingFishIsNotCaughtAgainUntilReleased)
{
    FishObject& fish = *state.Fish[0];
    state.Touched.insert(&fish);
    Put(fish, glm::vec3(0.0f), {0.0f, 1.0f, 0.0f}, 0);
    game.Frame();
    EXPECT_EQ(state.Score, 3);
    EXPECT_NE(fish.Transform().Position, FarPlace) << "not placed anew";
}

TEST_F(FishPlayState, TheCamerasMoveBeforeCatchesAreMeasured)
{
    // Outside the cube: the game camera's own update pulls it back to (0, 1, 0) first in the frame.
    Core::SharedTransform::Place(state.Camera->Transform(), {0.0f, 5.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    Put(*state.Fish[0], {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0);
    game.Frame();
    EXPECT_EQ(state.Score, 2);
}

TEST_F(FishPlayState, PlacementPushesDrawsOfZeroAndAHalfOutToThree)
{
    FishObject& fish = *state.Fish[0];
    // t = 0.5 draws 0 and t = 0.49 draws about 0.5 from (-25, 25]; z from 0.25 is 0.5, m is -0.5.
    random->Doubles = {0.5, 0.49, 0.25, 0.75};
    random->Integers = {0};
    state.RefreshFish(fish);
    EXPECT_EQ(fish.Transform().Position, glm::vec3(-3.0f, 3.0f, 0.5f));
    EXPECT_EQ(fish.Transform().Direction, glm::normalize(glm::vec3(-0.5f) - glm::vec3(-3.0f, 3.0f, 0.5f)));
    EXPECT_EQ(fish.Mode(), 1);
    EXPECT_EQ(fish.Batch->Texture, Game::Vendrask::FishLoader::Texture2());
    EXPECT_EQ(random->BoundAsked, 11);
}

TEST_F(FishPlayState, AFishOutsideTheBoxOnTheFarSideIsPlacedAnewBeforeItMoves)
{
    FishObject& leaving = *state.Fish[0];
    FishObject& outward = *state.Fish[1];
    FishObject& inside = *state.Fish[2];
    Put(leaving, {-9.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0);
    Put(outward, {9.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0);
    Put(inside, {-7.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0);
    game.Frame();

    // Placed at the far place, heading inwards, then swum along that heading (how far depends on the
    // frame time).
    const glm::vec3 heading = glm::normalize(glm::vec3(1.0f) - FarPlace);
    EXPECT_EQ(leaving.Transform().Direction, heading);
    EXPECT_GT(glm::dot(glm::normalize(leaving.Transform().Position - FarPlace), heading), 0.999f);
    EXPECT_GT(outward.Transform().Position.x, 9.0f);
    EXPECT_EQ(outward.Transform().Position.y, 0.0f);
    EXPECT_EQ(outward.Transform().Direction, glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_GT(inside.Transform().Position.x, -7.0f);
    EXPECT_EQ(inside.Transform().Position.y, 0.0f);
    EXPECT_EQ(inside.Transform().Direction, glm::vec3(1.0f, 0.0f, 0.0f));
}
