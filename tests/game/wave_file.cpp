/*
 * Reads 16-bit PCM WAV files into mono float samples and finds where a short clip sounds inside a
 * longer recording. ReadMonoWav walks the RIFF chunks, takes the channel count and rate from the
 * fmt chunk and averages each frame's channels into one sample in [-1, 1). FindClip shrinks both
 * sounds by averaging blocks of 32 samples, slides the clip along the recording and keeps the
 * offset with the highest normalised cross-correlation.
 */
#include "wave_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace TestSupport
{

namespace
{

std::uint32_t Read32(const std::vector<char>& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

std::uint16_t Read16(const std::vector<char>& bytes, std::size_t at)
{
    std::uint16_t value = 0;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

constexpr int Reduction = 32;

std::vector<float> Reduced(const std::vector<float>& samples)
{
    // Samples that do not fill a last block are dropped: 100 samples give 3 values. At 44100 Hz
    // one value stands for about 0.73 ms.
    std::vector<float> reduced(samples.size() / Reduction);
    for (std::size_t i = 0; i < reduced.size(); ++i)
    {
        float sum = 0.0f;
        for (int k = 0; k < Reduction; ++k)
            sum += samples[i * Reduction + k];
        reduced[i] = sum / Reduction;
    }
    return reduced;
}

} // namespace

MonoSound ReadMonoWav(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error("not a RIFF/WAVE file: " + path.string());

    int channels = 0;
    MonoSound sound;
    // Chunks start after the 12-byte RIFF header of id, size and form type.
    std::size_t at = 12;
    while (at + 8 <= bytes.size())
    {
        const std::string id(bytes.data() + at, 4);
        std::size_t size = Read32(bytes, at + 4);
        const std::size_t body = at + 8;
        // In the fmt chunk the channel count sits at offset 2, the rate at 4 and the bits per
        // sample at 14.
        if (id == "fmt " && body + 16 <= bytes.size())
        {
            channels = Read16(bytes, body + 2);
            sound.SampleRate = static_cast<int>(Read32(bytes, body + 4));
            if (Read16(bytes, body + 14) != 16)
                throw std::runtime_error("not 16-bit PCM: " + path.string());
        }
        else if (id == "data")
        {
            if (channels == 0)
                throw std::runtime_error("data before fmt: " + path.string());
            // An unfinished header says 0 or runs past the end: take what the file holds.
            if (size == 0 || body + size > bytes.size())
                size = bytes.size() - body;
            // Each frame holds 2 bytes per channel: 1000 stereo bytes give 250 frames, and
            // leftover bytes that do not fill a frame are ignored.
            const std::size_t frames = size / (2u * channels);
            sound.Samples.resize(frames);
            for (std::size_t frame = 0; frame < frames; ++frame)
            {
                float sum = 0.0f;
                for (int channel = 0; channel < channels; ++channel)
                    sum += static_cast<std::int16_t>(Read16(bytes, body + (frame * channels + channel) * 2));
                // Dividing by 32768 times the channel count averages the channels and maps -32768
                // to -1.0.
                sound.Samples[frame] = sum / (32768.0f * channels);
            }
            return sound;
        }
        // Chunk bodies are padded to an even length, so a 5-byte chunk moves the position on by 8
        // + 5 + 1 = 14.
        at = body + size + (size & 1u);
    }
    throw std::runtime_error("no data chunk: " + path.string());
}

MonoSound Clip(const MonoSound& sound, double from, double seconds)
{
    MonoSound clip;
    clip.SampleRate = sound.SampleRate;
    // At 8000 Hz, a start of 1.5 gives sample 12000; a start or length past the end is cut to the
    // sound's length.
    const auto begin = std::min(sound.Samples.size(), static_cast<std::size_t>(from * sound.SampleRate));
    const auto end =
        std::min(sound.Samples.size(), begin + static_cast<std::size_t>(seconds * sound.SampleRate));
    clip.Samples.assign(sound.Samples.begin() + static_cast<std::ptrdiff_t>(begin),
                        sound.Samples.begin() + static_cast<std::ptrdiff_t>(end));
    return clip;
}

float Peak(const MonoSound& sound)
{
    float peak = 0.0f;
    for (float sample : sound.Samples)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

Match FindClip(const MonoSound& recording, const MonoSound& clip)
{
    if (recording.SampleRate != clip.SampleRate)
        throw std::invalid_argument("the recording and the clip differ in sample rate");
    const std::vector<float> haystack = Reduced(recording.Samples);
    const std::vector<float> needle = Reduced(clip.Samples);
    Match best;
    // A clip of fewer than 32 samples, or one longer than the recording, returns the zero Match.
    if (needle.empty() || haystack.size() < needle.size())
        return best;

    double needleEnergy = 0.0;
    for (float value : needle)
        needleEnergy += static_cast<double>(value) * value;
    // The energy of the haystack window, kept as the window slides.
    double windowEnergy = 0.0;
    for (std::size_t i = 0; i < needle.size(); ++i)
        windowEnergy += static_cast<double>(haystack[i]) * haystack[i];

    for (std::size_t lag = 0; lag + needle.size() <= haystack.size(); ++lag)
    {
        if (lag > 0)
        {
            const double leaving = haystack[lag - 1];
            const double entering = haystack[lag + needle.size() - 1];
            // Adjusting the energy by the value that leaves and the one that enters keeps each
            // step constant time instead of summing the window again.
            windowEnergy += entering * entering - leaving * leaving;
        }
        // Near-silent windows are skipped to avoid dividing by almost zero, so an all-silent
        // recording returns the zero Match.
        if (windowEnergy <= 1e-9)
            continue;
        double product = 0.0;
        for (std::size_t i = 0; i < needle.size(); ++i)
            product += static_cast<double>(haystack[lag + i]) * needle[i];
        // A silent clip has zero energy, which makes this 0/0; NaN never compares greater, so such
        // a clip also returns the zero Match.
        const double correlation = product / std::sqrt(windowEnergy * needleEnergy);
        if (correlation > best.Correlation)
            best = Match{correlation, static_cast<double>(lag * Reduction) / recording.SampleRate};
    }
    return best;
}

} // namespace TestSupport
