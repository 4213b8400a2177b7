#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace TestSupport
{

// 16-bit PCM samples of a WAV file, channels mixed down to one.
struct MonoSound
{
    int SampleRate = 0;
    std::vector<float> Samples;

    double Seconds() const
    {
        return SampleRate == 0 ? 0.0 : static_cast<double>(Samples.size()) / SampleRate;
    }
};

// Reads a 16-bit PCM WAV file, also one whose writer never went back to fill in the chunk sizes
// (the data then runs to the end of the file). Throws when it is no such file.
MonoSound ReadMonoWav(const std::filesystem::path& path);

// A piece of the sound: from the second, for the seconds.
MonoSound Clip(const MonoSound& sound, double from, double seconds);

// The largest absolute sample.
float Peak(const MonoSound& sound);

struct Match
{
    // Normalised cross-correlation at the best place, from -1 to 1.
    double Correlation = 0.0;
    // Where the clip starts in the recording, in seconds.
    double At = 0.0;
};

// Where the clip sounds in the recording (both at the same sample rate), compared at a 32nd of the
// rate: that keeps the bass and the tune, leaves out the fish's bubbling (above 500 Hz) and makes
// the search quick.
Match FindClip(const MonoSound& recording, const MonoSound& clip);

} // namespace TestSupport
