/*
 * Produces PCM WAV files of a sine tone for the sound tests. Tone sets the layout and the wave,
 * ToneWav lays down the header and then the samples through WavBuilder, and WriteFile or WriteTone
 * put the bytes on disk.
 */
#pragma once

#include "tests/sound/wav_builder.hpp"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace SoundTests
{

struct Tone
{
    std::uint16_t Channels = 1;
    std::uint32_t SampleRate = 22050;
    std::uint16_t BitsPerSample = 16;
    double Frequency = 440.0;
    double Seconds = 0.5;
    double Amplitude = 0.5;
};

// A canonical PCM WAV file of a sine tone, the same in every channel; 8-bit samples unsigned, as the
// format has them.
inline WavBuilder ToneWav(const Tone& tone)
{
    // The frame count is rounded: the defaults give 0.5 × 22050 = 11025 frames, so dataBytes is
    // 11025 × 1 × 2 = 22050.
    const auto frames = static_cast<std::uint32_t>(std::lround(tone.Seconds * tone.SampleRate));
    const std::uint32_t dataBytes = frames * tone.Channels * (tone.BitsPerSample / 8);
    WavBuilder file;
    file.RiffHeader()
        .Format(tone.Channels, tone.SampleRate, tone.BitsPerSample)
        .Text("data")
        .UInt32(dataBytes);
    for (std::uint32_t frame = 0; frame < frames; ++frame)
    {
        const double value =
            tone.Amplitude * std::sin(2.0 * std::numbers::pi * tone.Frequency * frame / tone.SampleRate);
        for (std::uint16_t channel = 0; channel < tone.Channels; ++channel)
        {
            // 8-bit samples centre on 128, so amplitude 0.5 spans about 64 to 192; otherwise
            // samples pass through int16 so negative values keep their two's-complement bits.
            if (tone.BitsPerSample == 8)
                file.Filler(1, static_cast<std::uint8_t>(std::lround(128.0 + value * 127.0)));
            else
                file.UInt16(
                    static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value * 32767.0))));
        }
    }
    return file;
}

inline void WriteFile(const std::filesystem::path& path, const WavBuilder& file)
{
    // Truncates, so rewriting a path never leaves the tail of a longer earlier file behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.Bytes().data()), static_cast<std::streamsize>(file.Size()));
}

inline std::filesystem::path WriteTone(const std::filesystem::path& path, const Tone& tone)
{
    WriteFile(path, ToneWav(tone));
    return path;
}

} // namespace SoundTests
