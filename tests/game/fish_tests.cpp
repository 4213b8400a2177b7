// The fish and their shared assets, made by the real game's loading and by Create itself.
#include "running_game.hpp"

#include "engine/core/async/sync_wait.hpp"
#include "engine/core/async/task.hpp"
#include "engine/core/shared_transform.hpp"
#include "engine/rendering/batch.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "engine/sound/openal_sound_source.hpp"
#include "game/fish_loader.hpp"
#include "game/fish_object.hpp"
#include "game/states/gs_fish_play.hpp"

#include <gtest/gtest.h>

#include <memory>

using Game::Vendrask::FishLoader;
using Game::Vendrask::FishObject;
using TestSupport::RunningGame;

namespace
{

// Each test waits on the one shared running game until the title is active. It then works on the
// gameplay state's fish, which stay alive between tests.
class Fish : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(game.FramesUntil([&] { return game.TitleActive(); }));
    }

    RunningGame& game = RunningGame::Get();
    Game::Vendrask::GSFishPlay& state = *game.App->GameplayState;
};

} // namespace

TEST_F(Fish, ShareTheLoadedAssetsButHaveBatchesSourcesAndIdentitiesOfTheirOwn)
{
    // This is a snapshot of the shared fish assets. The comparisons below need all of them to be
    // loaded.
    const FishLoader::Assets assets = FishLoader::Current();
    ASSERT_TRUE(assets.AllPresent());
    FishObject& first = *state.Fish[0];
    FishObject& second = *state.Fish[1];
    EXPECT_NE(first.Id, second.Id);
    EXPECT_NE(first.Batch, second.Batch);
    // Every fish owns its batch and its sound source, but the sound itself is the one shared
    // asset.
    EXPECT_NE(first.Source, second.Source);
    EXPECT_EQ(first.Sound, assets.Sound);
    EXPECT_EQ(second.Sound, assets.Sound);
    for (FishObject* fish : {&first, &second})
    {
        ASSERT_EQ(fish->Batch->Meshes.size(), 1u);
        EXPECT_EQ(fish->Batch->Meshes[0], assets.Mesh);
        EXPECT_EQ(fish->Batch->Shader, assets.Shader);
        EXPECT_NE(fish->Batch->Vao, 0u) << "uploaded";
        // The fish's transform and its batch's transform are one object, so moving the fish moves
        // what is drawn.
        EXPECT_EQ(&fish->Transform(), &fish->Batch->Transform());

        // A reference dynamic_cast throws std::bad_cast if the source is not an OpenAL one. The
        // source follows the fish through Attached.
        auto& source = dynamic_cast<Core::Sound::OpenAlSoundSource&>(*fish->Source);
        EXPECT_EQ(source.Attached.load(), static_cast<Core::ITransform*>(fish));
        EXPECT_FLOAT_EQ(source.Settings.Gain, 0.01f);
        EXPECT_FLOAT_EQ(source.Settings.MaxDistance, 2.0f);
        EXPECT_FLOAT_EQ(source.Settings.ReferenceDistance, 0.0f);
        EXPECT_FLOAT_EQ(source.Settings.MaxGain, 0.1f);
        EXPECT_TRUE(source.Settings.Looping);
    }
    EXPECT_EQ(first.Mode(), 0);
    EXPECT_EQ(first.Batch->Texture, assets.Texture1);
}

TEST_F(Fish, TheKindPutsOnItsTextureAndOtherKindsLeaveTheTexture)
{
    FishObject& fish = *state.Fish[0];
    // Mode 1 puts on Texture2 and mode 0 puts on Texture1. Any other mode is stored but keeps
    // whichever texture was last set, as mode 2 after mode 1 shows.
    fish.Mode(1);
    EXPECT_EQ(fish.Batch->Texture, FishLoader::Texture2());
    fish.Mode(0);
    EXPECT_EQ(fish.Batch->Texture, FishLoader::Texture1());
    fish.Mode(7);
    EXPECT_EQ(fish.Mode(), 7);
    EXPECT_EQ(fish.Batch->Texture, FishLoader::Texture1());
    fish.Mode(1);
    fish.Mode(2);
    EXPECT_EQ(fish.Batch->Texture, FishLoader::Texture2());
}

TEST_F(Fish, SwimsHalfAUnitPerSecondAlongItsHeading)
{
    FishObject& fish = *state.Fish[0];
    Core::SharedTransform::Place(fish.Transform(), {1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f});
    // At half a unit per second, 0.1 s moves the fish 0.05 along +y, so y goes from 2 to 2.05.
    fish.OnUpdate(0.1);
    EXPECT_FLOAT_EQ(fish.Transform().Position.x, 1.0f);
    EXPECT_FLOAT_EQ(fish.Transform().Position.y, 2.05f);
    EXPECT_FLOAT_EQ(fish.Transform().Position.z, 3.0f);
    // A fresh transform given only the new position must yield the same matrix. OnUpdate therefore
    // rebuilds the matrix instead of keeping the old one.
    Core::Transform expected;
    expected.Position = fish.Transform().Position;
    expected.RecaulculateTransform();
    EXPECT_EQ(fish.Transform().Matrix, expected.Matrix) << "the matrix is rebuilt";
}

TEST_F(Fish, LoadingWhenEverythingIsPresentCompletesAtOnceAndCreateMakesANewFish)
{
    const FishLoader::Assets before = FishLoader::Current();
    // With every asset already present, Load completes synchronously and keeps the same mesh.
    Core::Async::Task<> load = FishLoader::Load(*game.Renderer, *game.SoundDevice);
    EXPECT_TRUE(load.IsCompleted());
    EXPECT_EQ(FishLoader::Current().Mesh, before.Mesh);

    Core::Async::Task<std::shared_ptr<FishObject>> creation =
        FishObject::Create(*game.Renderer, *game.SoundDevice);
    // Create needs frames to run. It is given up to 500 before the test fails.
    ASSERT_TRUE(game.FramesUntil([&] { return creation.IsCompleted(); }, 500));
    const std::shared_ptr<FishObject> fish = Core::Async::SyncWait(std::move(creation));
    EXPECT_EQ(fish->Batch->Meshes[0], before.Mesh);
    // Create leaves registering the batch with the renderer to its caller.
    EXPECT_FALSE(game.Renderer->Batches.contains(fish->Batch)) << "not drawn until the game adds it";
}
