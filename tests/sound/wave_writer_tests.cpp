#include "tests/sound/device_fixture.hpp"
#include "tests/sound/sound_thread.hpp"
#include "tests/sound/wave_capture.hpp"
#include "tests/sound/wave_output.hpp"

#include "engine/core/async/sync_wait.hpp"
#include "engine/core/shared_transform.hpp"
#include "engine/sound/openal_sound.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "engine/sound/openal_sound_source.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

using namespace Core::Sound;
using Core::Async::SyncWait;
using SoundTests::Placed;
using SoundTests::Tone;
using SoundTests::WaveCapture;

namespace
{

// Hears what the device plays through OpenAL Soft's wave writer, which writes in real time.
class Hearing : public SoundTests::DeviceTest
{
  protected:
    // Outlives the device, whose loop reads it.
    Placed camera;

    // Ends the output: once the device is disposed its mixer has stopped and the file is whole.
    WaveCapture Heard()
    {
        device.Dispose();
        return WaveCapture(SoundTests::WaveOutput());
    }

    // Waits until the mixer has written this much more sound. It keeps pace with the clock but
    // may fall behind on a busy machine, so waiting on the file rather than the clock keeps what
    // the file holds independent of the machine's load.
    static void WaitForOutput(double seconds)
    {
        // OpenAL Soft's default output: 44100 frames a second of two 16-bit samples.
        const auto wanted = static_cast<std::uintmax_t>(seconds * 44100 * 4);
        const std::uintmax_t start = OutputBytes();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (OutputBytes() < start + wanted && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

  private:
    static std::uintmax_t OutputBytes()
    {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(SoundTests::WaveOutput(), error);
        return error ? 0 : size;
    }
};

} // namespace

TEST_F(Hearing, APlayedToneSoundsAtItsPitchUntilStopped)
{
    // At half the output's rate, so the sample rate must reach OpenAL for the pitch to be right.
    const auto sound = LoadTone(Tone{.SampleRate = 22050, .Frequency = 440, .Seconds = 2});
    const auto source = NewSource();
    SyncWait(device.Play(source, sound));
    WaitForOutput(0.6);
    SyncWait(device.Stop(source));
    WaitForOutput(0.5);

    const WaveCapture heard = Heard();
    ASSERT_EQ(heard.Channels(), 2);
    ASSERT_EQ(heard.Rate(), 44100);
    const auto sounding = heard.Sounding();
    ASSERT_EQ(sounding.size(), 1u);
    const auto tone = sounding.front();
    const double seconds = heard.Seconds(tone.End - tone.Begin);
    EXPECT_GT(seconds, 0.5);
    EXPECT_LT(seconds, 1.2) << "Stop ended it before the sound's end";
    const std::size_t edge = heard.Rate() / 50;
    EXPECT_NEAR(heard.Frequency(tone.Begin + edge, tone.End - edge, 0), 440.0, 5.0);
    EXPECT_NEAR(heard.Frequency(tone.Begin + edge, tone.End - edge, 1), 440.0, 5.0);
    EXPECT_GT(heard.Seconds(heard.Frames() - tone.End), 0.3) << "silence after Stop";
    EXPECT_LT(heard.Rms(tone.End, heard.Frames(), 0), 20.0);
}

TEST_F(Hearing, EightBitSamplesPlayAsTheSameToneForTheirWholeLength)
{
    const auto sound =
        LoadTone(Tone{.SampleRate = 22050, .BitsPerSample = 8, .Frequency = 440, .Seconds = 0.5});
    const auto source = NewSource();
    SyncWait(device.Play(source, sound));
    WaitForOutput(0.9);

    const WaveCapture heard = Heard();
    const auto sounding = heard.Sounding();
    ASSERT_EQ(sounding.size(), 1u);
    const auto tone = sounding.front();
    EXPECT_NEAR(heard.Seconds(tone.End - tone.Begin), 0.5, 0.05);
    const std::size_t edge = heard.Rate() / 50;
    EXPECT_NEAR(heard.Frequency(tone.Begin + edge, tone.End - edge, 0), 440.0, 5.0);
}

TEST_F(Hearing, ASoundOnThePicturesRightIsHeardOnTheRight)
{
    // The camera looks along the world's +Y with Z up, so the picture shows +X on its right. A tone
    // plays on each side at once, each at a pitch of its own; hard to the side, each channel
    // carries its own side's tone alone.
    camera.Place({0, 0, 0}, {0, 1, 0});
    SyncWait(device.UseListener(&camera));
    const auto right = NewSource();
    const auto left = NewSource();
    Core::SharedTransform::Place(right->Transform(), {3, 0, 0}, {0, 1, 0});
    Core::SharedTransform::Place(left->Transform(), {-3, 0, 0}, {0, 1, 0});
    const auto high = LoadTone(Tone{.Frequency = 660, .Seconds = 2}, "high.wav");
    const auto low = LoadTone(Tone{.Frequency = 440, .Seconds = 2}, "low.wav");
    SyncWait(device.Play(right, low));
    SyncWait(device.Play(left, high));
    WaitForOutput(0.6);

    const WaveCapture heard = Heard();
    const auto sounding = heard.Sounding();
    ASSERT_FALSE(sounding.empty());
    const std::size_t edge = heard.Rate() / 10;
    const auto span = sounding.back();
    ASSERT_GT(span.End - span.Begin, 3 * edge);
    EXPECT_NEAR(heard.Frequency(span.Begin + edge, span.End - edge, 0), 660.0, 10.0) << "left: the -X tone";
    EXPECT_NEAR(heard.Frequency(span.Begin + edge, span.End - edge, 1), 440.0, 10.0) << "right: the +X tone";
}
