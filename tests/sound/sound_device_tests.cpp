/*
 * Exercises OpenALSoundDevice itself. It checks how each loop pass sends the listener's transform
 * to OpenAL, how errors are checked and logged, what a new source starts with, and how the device
 * behaves from start-up through Dispose. Queries run on the sound thread through OnSoundThread,
 * and Eventually or AwaitWholePass wait for a pass before checking. Listener orientation is read
 * as six floats, the at vector then the up vector, in OpenAL space.
 */
#include "tests/sound/device_fixture.hpp"
#include "tests/sound/sound_thread.hpp"

#include "engine/core/async/sync_wait.hpp"
#include "engine/core/async/thread_id.hpp"
#include "engine/core/engine_task.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "engine/sound/openal_sound_source.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Core::Sound;
using Core::Async::SyncWait;
using SoundTests::AwaitWholePass;
using SoundTests::Eventually;
using SoundTests::ExpectNear;
using SoundTests::OnSoundThread;
using SoundTests::Placed;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace
{

class SoundDevice : public SoundTests::DeviceTest
{
  protected:
    // Outlives the device, whose loop reads it.
    Placed camera;

    // Polls until all six floats are within 1e-5 of expected, giving up after ten seconds. Returns
    // the last read, so ExpectOrientation can report any mismatch.
    std::array<float, 6> ListenerOrientationOnceItIs(const std::array<float, 6>& expected)
    {
        return Eventually(
            device, [&] { return al.ListenerOrientation(); },
            [&](const std::array<float, 6>& value)
            {
                for (int i = 0; i < 6; ++i)
                {
                    if (std::abs(value[i] - expected[i]) > 1e-5f)
                        return false;
                }
                return true;
            });
    }
};

void ExpectOrientation(const std::array<float, 6>& actual, const std::array<float, 6>& expected)
{
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "value " << i;
}

} // namespace

TEST_F(SoundDevice, ListenerFollowsItsTransformInOpenAlSpace)
{
    camera.Place({1, 2, 3}, {0, 1, 0});
    // UseListener completes before any pass has sent the camera, so the checks below poll.
    SyncWait(device.UseListener(&camera));
    // Facing engine +Y gives at (0, 0, -1) and up (0, 1, 0).
    ExpectOrientation(ListenerOrientationOnceItIs({0, 0, -1, 0, 1, 0}), {0, 0, -1, 0, 1, 0});
    ExpectNear(OnSoundThread(device, [&] { return al.ListenerVector(AL_POSITION); }), {1, 3, -2});
    ExpectNear(OnSoundThread(device, [&] { return al.ListenerVector(AL_VELOCITY); }), {0, 0, 0});

    // Looking straight up: the fixed side axis.
    camera.Place({-4, 0, 0.5f}, {0, 0, 1});
    // Engine +Z becomes the at vector (0, 1, 0), and the up vector becomes (0, 0, -1).
    ExpectOrientation(ListenerOrientationOnceItIs({0, 1, 0, 0, 0, -1}), {0, 1, 0, 0, 0, -1});
    ExpectNear(OnSoundThread(device, [&] { return al.ListenerVector(AL_POSITION); }), {-4, 0.5f, 0});
}

TEST_F(SoundDevice, WithoutListenerEveryPassSendsOnlyTheOriginAsPosition)
{
    // The orientation marks are a unit-length at vector and the usual up vector, unlike anything
    // the test has placed. A pass that rewrote them would show.
    const std::array<float, 6> marked = {0.6f, 0.0f, 0.8f, 0.0f, 1.0f, 0.0f};
    OnSoundThread(device,
                  [&]
                  {
                      al.SetListenerOrientation(marked);
                      al.SetListenerVector(AL_VELOCITY, {3, 4, 5});
                  });
    // After a whole pass with no listener, only the position has been reset; the orientation and
    // velocity keep their marks.
    AwaitWholePass(device, al);
    ExpectNear(OnSoundThread(device, [&] { return al.ListenerVector(AL_POSITION); }), {0, 0, 0});
    ExpectOrientation(OnSoundThread(device, [&] { return al.ListenerOrientation(); }), marked);
    ExpectNear(OnSoundThread(device, [&] { return al.ListenerVector(AL_VELOCITY); }), {3, 4, 5});
}

TEST_F(SoundDevice, ListenerSetToNoneGoesToTheOriginAndKeepsItsLastOrientation)
{
    camera.Place({5, 5, 5}, {1, 0, 0});
    SyncWait(device.UseListener(&camera));
    // Waits until the camera's orientation has been sent, so the value kept after removal is
    // known.
    ListenerOrientationOnceItIs({1, 0, 0, 0, 1, 0});

    SyncWait(device.UseListener(nullptr));
    AwaitWholePass(device, al);
    ExpectNear(OnSoundThread(device, [&] { return al.ListenerVector(AL_POSITION); }), {0, 0, 0});
    // Facing +X gave (1, 0, 0, 0, 1, 0), and it survives both the removal and a whole pass.
    ExpectOrientation(OnSoundThread(device, [&] { return al.ListenerOrientation(); }), {1, 0, 0, 0, 1, 0});
}

TEST_F(SoundDevice, CheckErrorLogsAPendingErrorOnceAndClearsIt)
{
    CaptureStdout();
    // Setting a property on a name that is no source raises AL_INVALID_NAME. Both checks run in
    // the same work item as the bad call.
    const auto [first, second] = OnSoundThread(device,
                                               [&]
                                               {
                                                   // No such source.
                                                   al.SetSourceInt(987654, AL_LOOPING, AL_TRUE);
                                                   // CheckError returns false when an error was pending
                                                   // and true when there was none.
                                                   const bool first = device.CheckError();
                                                   return std::pair{first, device.CheckError()};
                                               });
    const std::string output = GetCapturedStdout();
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    const std::string line = "#[ERROR] [OpenAL] Error InvalidName and context NoError#\n";
    // rfind at position 0 matches only a prefix, so the output must begin with this line. The next
    // check finds no second OpenAL entry after it.
    EXPECT_EQ(output.rfind(line, 0), 0u) << output;
    EXPECT_EQ(output.find("[OpenAL]", line.size()), std::string::npos) << "the second check logs nothing";
}

TEST_F(SoundDevice, NewSourceHasDefaultSettingsAnAllZeroTransformAndFollowsNothing)
{
    // A second source shows that each source gets its own OpenAL name and that Equals tells them
    // apart.
    const std::shared_ptr<OpenAlSoundSource> source = NewSource();
    const std::shared_ptr<OpenAlSoundSource> other = NewSource();
    ASSERT_NE(source, nullptr);

    const SoundSourceSettings& settings = source->Settings;
    EXPECT_EQ(settings.Gain, 1.0f);
    EXPECT_EQ(settings.Pitch, 1.0f);
    EXPECT_EQ(settings.MaxDistance, 10.0f);
    EXPECT_EQ(settings.ReferenceDistance, 10.0f);
    EXPECT_EQ(settings.MinGain, 0.0f);
    EXPECT_EQ(settings.MaxGain, 1.0f);
    EXPECT_FALSE(settings.Looping);

    const Core::Transform& transform = source->Transform();
    // The whole transform is zeros, direction included, which is why an unplaced source that
    // follows nothing is sent zeros.
    EXPECT_EQ(transform.Matrix, glm::mat4(0.0f));
    EXPECT_EQ(transform.Position, glm::vec3(0.0f));
    EXPECT_EQ(transform.Scale, glm::vec3(0.0f));
    EXPECT_EQ(transform.Direction, glm::vec3(0.0f));
    EXPECT_EQ(source->Attached.load(), nullptr);
    EXPECT_EQ(&source->Device, &device);

    EXPECT_TRUE(OnSoundThread(device, [&] { return al.IsSource(source->SourceId); }));
    EXPECT_NE(source->SourceId, other->SourceId);
    EXPECT_FALSE(source->Equals(other.get()));
}

TEST(SoundDeviceStart, WorkQueuedBeforeOpenAlOpensRunsAtTheFirstPass)
{
    // The sound thread opens OpenAL after the constructor has returned; the work below is queued at
    // once. Should the thread ever win that race, another device tries again.
    bool queuedFirst = false;
    // Tries up to five devices and stops at the first attempt where the work was queued before the
    // thread took over.
    for (int attempt = 0; attempt < 5 && !queuedFirst; ++attempt)
    {
        Placed camera;
        OpenALSoundDevice device;
        camera.Place({0, 0, 0}, {1, 0, 0});
        Core::Async::Task<void> listen = device.UseListener(&camera);
        Core::Async::Task<std::shared_ptr<ISoundSource>> create = device.CreateSource();
        // Anything printed while the id is read is captured and thrown away.
        CaptureStdout();
        // Read only after both operations are queued. The test takes a negative id to mean the
        // sound thread had not yet reached its loop.
        queuedFirst = device.SoundTask.ExpectedManagedThreadId() < 0;
        GetCapturedStdout();

        SyncWait(std::move(listen));
        const auto source = std::dynamic_pointer_cast<OpenAlSoundSource>(SyncWait(std::move(create)));
        ASSERT_NE(source, nullptr);
        EXPECT_NE(source->SourceId, 0u);
        // The queued work ran on the sound thread, not on the test thread.
        EXPECT_NE(device.SoundTask.ExpectedManagedThreadId(), Core::Async::CurrentThreadId());
    }
    EXPECT_TRUE(queuedFirst);
}

TEST_F(SoundDevice, WorkThatThrowsOnTheSoundThreadIsLoggedAndTheLoopGoesOn)
{
    CaptureStdout();
    // Pushed straight onto the queue rather than through a device operation, so the exception
    // comes from a bare work item.
    device.SoundTask.PushTask(Core::EngineTaskAwaiter(device.SoundTask),
                              [] { throw std::runtime_error("no such buffer"); });
    // A later operation completing shows the loop survived the throw.
    const auto source = SyncWait(device.CreateSource());
    const std::string output = GetCapturedStdout();
    EXPECT_NE(source, nullptr);
    EXPECT_NE(
        output.find("[CRITICAL] " + device.Id.ToString() + " Sound thread work failed: no such buffer\n"),
        std::string::npos)
        << output;
}

TEST(SoundDeviceDispose, StopsTheLoopAndWorkQueuedAfterwardsNeverRuns)
{
    auto device = std::make_unique<OpenALSoundDevice>();
    SyncWait(device->CreateSource());
    // Operations queued after Dispose stay pending, and a second Dispose is expected to return as
    // well.
    device->Dispose();
    Core::Async::Task<std::shared_ptr<ISoundSource>> late = device->CreateSource();
    Core::Async::Task<void> listen = device->UseListener(nullptr);
    EXPECT_FALSE(late.IsCompleted());
    EXPECT_FALSE(listen.IsCompleted());
    device->Dispose();
    // The waiting operations live in the device's queue for good.
    SoundTests::KeepForever(std::move(device));
}

TEST(SoundDeviceDispose, OnTheSoundThreadItselfReturnsAndTheLoopEndsAfterThatPass)
{
    auto device = std::make_unique<OpenALSoundDevice>();
    // Disposing inside a heartbeat must return rather than wait on its own thread. The reset below
    // then waits for that thread to finish.
    OnSoundThread(*device, [&] { device->Dispose(); });
    // Waits for the thread to release OpenAL and leave.
    device.reset();
}
