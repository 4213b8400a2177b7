/*
 * Drives OpenALSoundDevice's play path and checks what reaches each OpenAL source: the settings
 * and placement taken at the call, and the remaining play time kept in the device's table. It also
 * checks how a followed object is tracked on later passes until its time runs out or Stop removes
 * the entry. The Playing fixture makes every device and OpenAL query inside a heartbeat of the
 * device loop, through OnSoundThread and Eventually. Engine positions reach OpenAL as (x, z, -y),
 * so {1, 2, 3} arrives as {1, 3, -2}.
 */
#include "tests/sound/device_fixture.hpp"
#include "tests/sound/sound_thread.hpp"

#include "engine/core/async/sync_wait.hpp"
#include "engine/core/async/task.hpp"
#include "engine/core/shared_transform.hpp"
#include "engine/sound/openal_sound.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "engine/sound/openal_sound_source.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

using namespace Core::Sound;
using Core::Async::SyncWait;
using Core::Async::Task;
using SoundTests::AwaitWholePass;
using SoundTests::Eventually;
using SoundTests::ExpectNear;
using SoundTests::OnSoundThread;
using SoundTests::Placed;

namespace
{

// The remaining play time the looping tests expect the device to report for a looping source.
constexpr std::int64_t Forever = std::numeric_limits<std::int64_t>::max();

class Playing : public SoundTests::DeviceTest
{
  protected:
    // Objects that sources follow outlive the device, whose loop reads them.
    Placed fish;

    // Reads the source's table entry on the sound thread; nullopt means the device no longer
    // tracks the source.
    std::optional<std::int64_t> Remaining(const OpenAlSoundSource& source)
    {
        return OnSoundThread(device, [&] { return device.RemainingPlayTime(source); });
    }

    glm::vec3 SourcePosition(const OpenAlSoundSource& source)
    {
        return OnSoundThread(device, [&] { return al.SourceVector(source.SourceId, AL_POSITION); });
    }

    // Polls until every axis is within 1e-5 of expected, for at most ten seconds. Returns the last
    // position read, so a caller can still check it.
    glm::vec3 SourcePositionOnceItIs(const OpenAlSoundSource& source, const glm::vec3& expected)
    {
        return Eventually(
            device, [&] { return al.SourceVector(source.SourceId, AL_POSITION); },
            [&](const glm::vec3& position)
            { return glm::all(glm::lessThan(glm::abs(position - expected), glm::vec3(1e-5f))); });
    }

    // Plays from the sound thread and reads the play time in the same heartbeat, before any walk.
    std::optional<std::int64_t> PlayAndReadPlayTime(std::shared_ptr<OpenAlSoundSource> source,
                                                    std::shared_ptr<OpenAlSound> sound)
    {
        return SyncWait(PlayThere(std::move(source), std::move(sound)));
    }

  private:
    // Awaiting SoundTask first moves the coroutine onto the sound thread. Play and the read that
    // follows it then run there without going back to the test thread in between.
    Task<std::optional<std::int64_t>> PlayThere(std::shared_ptr<OpenAlSoundSource> source,
                                                std::shared_ptr<OpenAlSound> sound)
    {
        co_await device.SoundTask;
        Task<void> play = device.Play(source, sound);
        co_await std::move(play);
        co_return device.RemainingPlayTime(*source);
    }
};

} // namespace

TEST_F(Playing, SendsTheSettingsAndPlacementAsTheyWereAtTheCall)
{
    const auto sound = LoadTone({.Seconds = 0.5});
    const auto source = NewSource();
    source->Settings = SoundSourceSettings{.Gain = 2.0f,
                                           .Pitch = 1.5f,
                                           .MaxDistance = 30.0f,
                                           .ReferenceDistance = 3.0f,
                                           .MinGain = 0.1f,
                                           .MaxGain = 0.5f,
                                           .Looping = true};
    // Facing +Y reaches OpenAL as the direction {0, 0, -1}.
    Core::SharedTransform::Place(source->Transform(), {1, 2, 3}, {0, 1, 0});

    // Play takes the settings and the placement when it is called, not when its task is awaited.
    Task<void> play = device.Play(source, sound);
    // Too late for this play.
    source->Settings.Gain = 0.25f;
    source->Settings.Looping = false;
    SyncWait(std::move(play));

    OnSoundThread(device,
                  [&]
                  {
                      const ALuint id = source->SourceId;
                      // A gain above the maximum gain goes to OpenAL as it is.
                      EXPECT_FLOAT_EQ(al.SourceFloat(id, AL_GAIN), 2.0f);
                      EXPECT_FLOAT_EQ(al.SourceFloat(id, AL_PITCH), 1.5f);
                      EXPECT_FLOAT_EQ(al.SourceFloat(id, AL_MAX_DISTANCE), 30.0f);
                      EXPECT_FLOAT_EQ(al.SourceFloat(id, AL_REFERENCE_DISTANCE), 3.0f);
                      EXPECT_FLOAT_EQ(al.SourceFloat(id, AL_MIN_GAIN), 0.1f);
                      EXPECT_FLOAT_EQ(al.SourceFloat(id, AL_MAX_GAIN), 0.5f);
                      EXPECT_EQ(al.SourceInt(id, AL_LOOPING), AL_TRUE);
                      EXPECT_EQ(al.SourceInt(id, AL_BUFFER), static_cast<ALint>(sound->Buffer));
                      EXPECT_EQ(al.SourceInt(id, AL_SOURCE_STATE), AL_PLAYING);
                      ExpectNear(al.SourceVector(id, AL_POSITION), {1, 3, -2});
                      ExpectNear(al.SourceVector(id, AL_DIRECTION), {0, 0, -1});
                  });
}

TEST_F(Playing, AnUnplacedSourceThatFollowsNothingIsSentZeros)
{
    const auto sound = LoadTone({.Seconds = 0.5});
    const auto source = NewSource();
    OnSoundThread(device,
                  [&]
                  {
                      // Junk is written first, so the check shows the play overwrote it with the
                      // all-zero transform of a new source.
                      al.SetSourceVector(source->SourceId, AL_POSITION, {7, 8, 9});
                      al.SetSourceVector(source->SourceId, AL_DIRECTION, {1, 0, 0});
                  });
    SyncWait(device.Play(source, sound));
    ExpectNear(SourcePosition(*source), {0, 0, 0});
    // The zero direction is sent as it is, unlike the forward direction a followed object facing
    // nowhere gives its source.
    ExpectNear(OnSoundThread(device, [&] { return al.SourceVector(source->SourceId, AL_DIRECTION); }),
               {0, 0, 0});
}

TEST_F(Playing, NothingToPlayCompletesAtOnce)
{
    const auto source = NewSource();
    const auto empty = SyncWait(device.LoadSound(""));
    const auto sound = LoadTone({.Seconds = 0.5});
    // A null source, a null sound and the sound loaded from an empty path each finish the play
    // task synchronously. None of them puts the source in the table.
    for (auto [playing, played] :
         {std::pair<std::shared_ptr<ISoundSource>, std::shared_ptr<ISound>>{nullptr, sound},
          {source, nullptr},
          {source, empty}})
    {
        Task<void> play = device.Play(playing, played);
        EXPECT_TRUE(play.IsCompleted());
    }
    EXPECT_EQ(Remaining(*source), std::nullopt);
}

TEST_F(Playing, OneShotSourceIsFollowedUntilItsTimeIsUsedUpAndThenLeftAlone)
{
    // Long enough for the test to move the fish while it plays, on a busy machine too.
    const auto sound = LoadTone({.Seconds = 1.0});
    const auto source = NewSource();
    source->Attached = &fish;
    // The direction {0, 3, 0} has length 3 and is expected back as {0, 1, 0}.
    fish.Place({1, 1, 1}, {0, 3, 0});

    // A one-shot play starts with the sound's whole duration as its remaining time.
    EXPECT_EQ(PlayAndReadPlayTime(source, sound), sound->Duration);
    // Taken from the followed object when played: its position and its direction made unit length.
    const Core::SharedTransform::Pose placed = Core::SharedTransform::Read(source->Transform());
    ExpectNear(placed.Position, {1, 1, 1});
    ExpectNear(placed.Direction, {0, 1, 0});

    fish.Place({2, 4, 6}, {1, 0, 0});
    // {2, 4, 6} maps to {2, 6, -4}; a later pass of the loop sends it, not the play.
    SourcePositionOnceItIs(*source, {2, 6, -4});
    ExpectNear(OnSoundThread(device, [&] { return al.SourceVector(source->SourceId, AL_DIRECTION); }),
               {1, 0, 0});

    // Gone from the table once a pass finds no time left, without another OpenAL call.
    const auto remaining = Eventually(
        device, [&] { return device.RemainingPlayTime(*source); },
        [](const std::optional<std::int64_t>& left) { return !left.has_value(); });
    EXPECT_EQ(remaining, std::nullopt);
    // Were the source still followed, this move would reach OpenAL as {-5, -5, 5}. The old
    // position staying shows the entry is gone.
    fish.Place({-5, -5, -5}, {0, 1, 0});
    AwaitWholePass(device, al);
    ExpectNear(SourcePosition(*source), {2, 6, -4});
}

TEST_F(Playing, LoopingSourceStaysInTheTableUntilStopped)
{
    const auto sound = LoadTone({.Seconds = 0.05});
    const auto source = NewSource();
    source->Settings.Looping = true;
    source->Attached = &fish;
    fish.Place({0, 0, 0}, {0, 1, 0});

    // A looping play reports Forever instead of the sound's duration.
    EXPECT_EQ(PlayAndReadPlayTime(source, sound), Forever);
    // Many times the sound's length later, it still plays and is still followed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(Remaining(*source).has_value());
    fish.Place({3, 0, 0}, {0, 1, 0});
    SourcePositionOnceItIs(*source, {3, 0, 0});
    EXPECT_EQ(OnSoundThread(device, [&] { return al.SourceInt(source->SourceId, AL_SOURCE_STATE); }),
              AL_PLAYING);

    // Stop removes the entry and stops the OpenAL source, so the later move is not sent.
    SyncWait(device.Stop(source));
    EXPECT_EQ(Remaining(*source), std::nullopt);
    EXPECT_EQ(OnSoundThread(device, [&] { return al.SourceInt(source->SourceId, AL_SOURCE_STATE); }),
              AL_STOPPED);
    fish.Place({-3, 0, 0}, {0, 1, 0});
    AwaitWholePass(device, al);
    ExpectNear(SourcePosition(*source), {3, 0, 0});
}

TEST_F(Playing, PlayingAgainRestartsAndReplacesThePlayTime)
{
    const auto sound = LoadTone({.Seconds = 0.5});
    const auto source = NewSource();
    // Each play replaces the entry and reads Looping anew, giving the duration, then Forever, then
    // the duration again.
    EXPECT_EQ(PlayAndReadPlayTime(source, sound), sound->Duration);
    source->Settings.Looping = true;
    EXPECT_EQ(PlayAndReadPlayTime(source, sound), Forever);
    source->Settings.Looping = false;
    EXPECT_EQ(PlayAndReadPlayTime(source, sound), sound->Duration);
}

TEST_F(Playing, ASourceThatFollowsNothingKeepsWhereItWasPlayed)
{
    const auto sound = LoadTone({.Seconds = 0.5});
    const auto source = NewSource();
    source->Settings.Looping = true;
    // With nothing to follow, the source's own transform is read once, at the play. Moving it
    // afterwards changes nothing that is sent, while the looping entry remains.
    Core::SharedTransform::Place(source->Transform(), {4, 0, 0}, {0, 1, 0});
    SyncWait(device.Play(source, sound));

    Core::SharedTransform::Place(source->Transform(), {-4, 0, 0}, {0, 1, 0});
    AwaitWholePass(device, al);
    ExpectNear(SourcePosition(*source), {4, 0, 0});
    EXPECT_TRUE(Remaining(*source).has_value());
}

TEST_F(Playing, StoppingASourceThatDoesNotPlayChangesNothingElse)
{
    const auto sound = LoadTone({.Seconds = 0.5});
    const auto idle = NewSource();
    const auto other = NewSource();
    other->Settings.Looping = true;
    SyncWait(device.Play(other, sound));

    // Stopping a source without an entry still completes and leaves the other source's entry and
    // playing state alone.
    SyncWait(device.Stop(idle));
    EXPECT_EQ(Remaining(*idle), std::nullopt);
    EXPECT_TRUE(Remaining(*other).has_value());
    EXPECT_EQ(OnSoundThread(device, [&] { return al.SourceInt(other->SourceId, AL_SOURCE_STATE); }),
              AL_PLAYING);
}

// A followed object facing nowhere gives its source the forward direction a transform takes for
// it, +Y, which reaches OpenAL as (0, 0, -1): at the play and at every later pass.
TEST_F(Playing, AFollowedObjectWithoutDirectionGivesItsSourceTheTransformsForward)
{
    const auto sound = LoadTone({.Seconds = 0.5});
    const glm::vec3 sideways(1, 0, 0);
    const glm::vec3 forward(0, 0, -1);
    // The length of the second underflows to zero.
    for (const glm::vec3 nowhere : {glm::vec3(0, 0, 0), glm::vec3(1e-30f, 0, 0)})
    {
        const auto source = NewSource();
        source->Settings.Looping = true;
        source->Attached = &fish;
        // Either direction leaves the followed object facing nowhere.
        fish.Place({1, 2, 3}, nowhere);
        const auto sentDirection = [&] { return al.SourceVector(source->SourceId, AL_DIRECTION); };
        const auto markSideways = [&] { al.SetSourceVector(source->SourceId, AL_DIRECTION, sideways); };
        const auto isForward = [&](const glm::vec3& sent)
        { return glm::all(glm::lessThan(glm::abs(sent - forward), glm::vec3(1e-5f))); };

        // Sideways is written before the play, so a forward value read afterwards must have come
        // from the play.
        OnSoundThread(device, markSideways);
        SyncWait(device.Play(source, sound));
        ExpectNear(Core::SharedTransform::Read(source->Transform()).Direction, {0, 1, 0});
        ExpectNear(OnSoundThread(device, sentDirection), forward);

        // Marking sideways again shows that later passes also restore forward, not only the play.
        OnSoundThread(device, markSideways);
        // Sent again by the loop's next pass.
        ExpectNear(Eventually(device, sentDirection, isForward), forward);
        ExpectNear(SourcePosition(*source), {1, 3, -2});
        // Ends the looping entry, so this source no longer follows fish once the next iteration
        // places it again.
        SyncWait(device.Stop(source));
    }
}
