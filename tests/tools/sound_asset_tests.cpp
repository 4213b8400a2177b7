// The generated sounds: plain 16-bit PCM WAV that the sound device's reader accepts.
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/tools/asset_readers.hpp"

namespace
{

using namespace Tests::Assets;

// One row of expected properties per generated sound; each row of Sounds runs through every
// EverySound test as its own case.
struct SoundCase
{
    const char* Path;
    // Inclusive bounds on the duration, in seconds, that Seconds() reports.
    double MinSeconds, MaxSeconds;
    bool MustBeMono; // played from a place in the scene: OpenAL places only mono sources
    // Picks the ending check: a looping sound must meet its own start smoothly, and any other
    // sound must end near silence.
    bool Loops;
};

const SoundCase Sounds[] = {
    {"Sounds/intro.wav", 18.0, 22.0, false, false},  {"Sounds/game_theme.wav", 15.0, 17.0, false, true},
    {"Sounds/s_default.wav", 0.1, 1.0, true, false}, {"Sounds/s_elite.wav", 0.3, 2.5, true, false},
    {"Sounds/Fish.wav", 1.0, 8.0, true, true},
};

// gtest calls this to print a parameter, so a failure names the asset path instead of dumping the
// struct's bytes.
void PrintTo(const SoundCase& sound, std::ostream* out)
{
    *out << sound.Path;
}

class EverySound : public testing::TestWithParam<SoundCase>
{
};

TEST_P(EverySound, IsPlain16BitPcmWithWholeFrames)
{
    const WavFile wav = ReadWav(RuntimeAssets / GetParam().Path);
    EXPECT_EQ(wav.FmtSize, 16u);
    EXPECT_EQ(wav.Format, 1);
    EXPECT_EQ(wav.BitsPerSample, 16);
    // ASSERT stops the test here, because the frame-size checks below only make sense for one or
    // two channels.
    ASSERT_TRUE(wav.Channels == 1 || wav.Channels == 2);
    if (GetParam().MustBeMono)
    {
        EXPECT_EQ(wav.Channels, 1);
    }
    // Each 16-bit sample takes 2 bytes, so a stereo frame is 4 bytes, and the data must hold whole
    // frames only.
    EXPECT_EQ(wav.BlockAlign, wav.Channels * 2);
    EXPECT_EQ(wav.DataBytes % wav.BlockAlign, 0u);
    EXPECT_GE(wav.Seconds(), GetParam().MinSeconds);
    EXPECT_LE(wav.Seconds(), GetParam().MaxSeconds);
}

TEST_P(EverySound, IsAudibleWithoutClipping)
{
    const WavFile wav = ReadWav(RuntimeAssets / GetParam().Path);
    int peak = 0;
    for (const std::int16_t sample : wav.Samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    // The peak covers every channel; reaching 3000 keeps the sound audible, and staying below
    // 32767 means no sample hit full scale.
    EXPECT_GT(peak, 3000);
    EXPECT_LT(peak, 32767);
}

// A looping sound must not jump where its end meets its start: the step there is no larger than
// the steps the sound takes anyway.
TEST_P(EverySound, LoopsWithoutAClickOrEndsInSilence)
{
    const WavFile wav = ReadWav(RuntimeAssets / GetParam().Path);
    // Samples are interleaved, so frame f of channel c sits at index f * channels + c.
    const std::size_t channels = wav.Channels, frames = wav.Samples.size() / channels;
    for (std::size_t c = 0; c < channels; ++c)
    {
        const int first = wav.Samples[c], last = wav.Samples[(frames - 1) * channels + c];
        if (!GetParam().Loops)
        {
            // A sound that stops must stop within 200 of zero on every channel.
            EXPECT_LT(std::abs(last), 200) << "channel " << c;
            continue;
        }
        std::vector<int> steps;
        for (std::size_t f = 1; f < frames; ++f)
            steps.push_back(std::abs(wav.Samples[f * channels + c] - wav.Samples[(f - 1) * channels + c]));
        // nth_element places the 99th-percentile step at that index without a full sort; for
        // Fish.wav, 4 s at 22050 Hz gives 88200 frames, 88199 steps and index 87317.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        // The step across the seam may exceed the 99th-percentile step by at most 1, so the
        // rarest, largest steps such as bubble onsets are left out of the bound.
        EXPECT_LE(std::abs(first - last), steps[steps.size() * 99 / 100] + 1) << "channel " << c;
    }
}

// Each case is named after its file's stem, such as "Fish"; the stems must be distinct and use
// only letters, digits and underscores, as gtest requires of names.
INSTANTIATE_TEST_SUITE_P(GeneratedSounds, EverySound, testing::ValuesIn(Sounds),
                         [](const auto& info)
                         { return std::filesystem::path(info.param.Path).stem().string(); });

} // namespace
