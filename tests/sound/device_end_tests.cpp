/*
 * Ends an OpenAL sound device, by Dispose or by destruction, while sound loads are still under
 * way. It checks that every pending load still ends, either with its sound or with the device-gone
 * failure. It also checks that sounds and sources left behind can still be disposed. The race test
 * shifts the moment of the end across a hundred rounds by spinning for a multiple of a measured
 * load time. The parameterised test holds back a conversion's input until after the end.
 */
#include "tests/sound/device_fixture.hpp"
#include "tests/sound/ends_soon.hpp"
#include "tests/sound/held_fifo.hpp"
#include "tests/sound/load_outcome.hpp"
#include "tests/sound/sound_files.hpp"
#include "tests/sound/tone_files.hpp"
#include "tests/support/temporary_directory.hpp"

#include "engine/core/async/sync_wait.hpp"
#include "engine/sound/openal_sound_device.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

using namespace Core::Sound;
using Core::Async::SyncWait;
using SoundTests::EndsSoon;
using SoundTests::LoadOutcome;
using SoundTests::Tone;
using SoundTests::WriteTone;

namespace
{

std::string DeviceGone(const std::string& path)
{
    // The exact text LoadOutcome gives for a load failed by the device's end, with the path as the
    // caller passed it.
    return "failed: The sound device was destroyed while loading " + path;
}

// Lets the moment of what follows drift across the loads' steps from round to round.
void SpinFor(std::chrono::steady_clock::duration span)
{
    const auto until = std::chrono::steady_clock::now() + span;
    // Busy-waits instead of sleeping, so even a span of a few microseconds is kept close.
    while (std::chrono::steady_clock::now() < until)
    {
    }
}

class DeviceEnd : public SoundTests::DeviceTest
{
};

// How the device ends while a load converts: disposed (the device itself stays), or destroyed.
struct EndCase
{
    const char* Name;
    bool Destroyed;
};

std::ostream& operator<<(std::ostream& out, const EndCase& c)
{
    return out << c.Name;
}

class DeviceEndDuringAConversion : public DeviceEnd, public testing::WithParamInterface<EndCase>
{
};

} // namespace

TEST(DeviceEndRace, EveryLoadUnderWayEndsWithItsSoundOrTheDevicesEnd)
{
    TestSupport::TemporaryDirectory folder;
    const std::string first = WriteTone(folder.PathOf("first.wav"), Tone{}).string();
    const std::string second = WriteTone(folder.PathOf("second.wav"), Tone{.Seconds = 0.25}).string();
    const std::string earlier = WriteTone(folder.PathOf("earlier.wav"), Tone{.Seconds = 0.1}).string();
    for (int round = 0; round < 100; ++round)
    {
        auto device = std::make_unique<OpenALSoundDevice>();
        const auto loadStart = std::chrono::steady_clock::now();
        // This load is awaited to the end. Its duration sets the step, and its sound is later
        // disposed while the device ends.
        std::shared_ptr<ISound> loaded = SyncWait(device->LoadSound(earlier));
        // From the loads' start to past their end, in steps of a load's own time.
        const auto step = (std::chrono::steady_clock::now() - loadStart) / 16;
        // The first path twice: a shared load ends for both callers.
        const std::array<std::string, 3> paths{first, first, second};
        std::array<Core::Async::Task<std::shared_ptr<ISound>>, 3> loads{
            device->LoadSound(paths[0]), device->LoadSound(paths[1]), device->LoadSound(paths[2])};
        // round % 20 sweeps the delay from 0 to 19 steps. With 16 steps making one measured load,
        // the later delays run past the length of that load.
        SpinFor(step * (round % 20));
        // A sound disposed while its device ends.
        std::thread disposer([&] { loaded->Dispose(); });
        // Odd rounds dispose the device before destroying it, and even rounds only destroy it, so
        // both ways of ending meet the same race.
        if (round % 2 == 1)
            device->Dispose();
        // Destroys the device while the disposer thread may still be disposing the earlier sound.
        device.reset();
        disposer.join();

        for (std::size_t i = 0; i < loads.size(); ++i)
        {
            // Checked before LoadOutcome, so a load that does not end fails this test here.
            ASSERT_TRUE(EndsSoon(loads[i])) << "round " << round << ": the load of " << paths[i] << " never ended";
            const std::string outcome = LoadOutcome(std::move(loads[i]));
            EXPECT_TRUE(outcome == "loaded" || outcome == DeviceGone(paths[i])) << "round " << round << ": " << outcome;
        }
    }
}

TEST_P(DeviceEndDuringAConversion, FailsTheLoadOnceTheConversionEnds)
{
    const std::string tone = folder.PathOf("tone.ogg");
    const std::string held = folder.PathOf("held.ogg");
    MakeTone(tone);
    SoundTests::HeldFifo input(held);
    Core::Async::Task<std::shared_ptr<ISound>> load = device.LoadSound(held);
    if (GetParam().Destroyed)
        device_.reset();
    else
        device.Dispose();
    // The input is fed only after the device has ended, so the conversion is still waiting for
    // data when the end comes.
    input.FeedAndClose(tone);

    // A disposed device still exists: nothing waits for its destruction.
    ASSERT_TRUE(EndsSoon(load));
    EXPECT_EQ(LoadOutcome(std::move(load)), DeviceGone(held));
}

INSTANTIATE_TEST_SUITE_P(Ends, DeviceEndDuringAConversion,
                         testing::Values(EndCase{"disposed", false}, EndCase{"destroyed", true}));

TEST_F(DeviceEnd, SoundsAndSourcesThatOutliveTheirDeviceAreDisposedWithoutIt)
{
    const std::shared_ptr<ISound> sound = LoadTone(Tone{});
    const std::shared_ptr<ISoundSource> source = NewSource();
    // These shared pointers keep the sound and the source alive past the device's destruction. The
    // test passes if the Dispose calls below return.
    device_.reset();

    sound->Dispose();
    source->Dispose();
}
