#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Core::Sound
{

// The fields of a WAVE "fmt " chunk from its size field on, as they lie in the file.
struct WavefrontFormat
{
    std::uint32_t ChunkSize = 0;
    std::uint16_t AudioFormat = 0; // 1 = PCM
    std::uint16_t NumChannels = 0;
    std::uint32_t SampleRate = 0;
    std::uint32_t ByteRate = 0;
    std::uint16_t BlockAlign = 0;
    std::uint16_t BitsPerSample = 0;

    bool operator==(const WavefrontFormat&) const = default;
};
static_assert(sizeof(WavefrontFormat) == 20);

struct WavefrontFileData
{
    // The last format chunk of the file; all zeros when it has none. An extensible chunk whose
    // sub-format is 16-bit PCM reads as plain PCM (AudioFormat 1).
    WavefrontFormat Format;
    // Length of the sample data in 100-nanosecond ticks.
    std::int64_t Duration = 0;
    // The last data chunk's sample bytes, inside the scanned memory: valid only while that lives.
    std::span<const std::byte> Data;
};

namespace SoundFormatsProcessor
{

// Scans a whole RIFF/WAVE file held in memory. Lenient: "RIFF", "fmt " and "data" chunks are
// recognised and every other byte is stepped over one at a time, so unknown chunks are harmless.
// Throws std::out_of_range for a format or data chunk that runs past the end of the view,
// std::domain_error when the duration is 0 / 0 (no sample rate and no samples), and
// std::overflow_error when it is too long for the tick count (samples without a usable format).
// Reads nothing outside the view and allocates nothing unless it throws.
WavefrontFileData ProcessWavefrontFile(std::span<const std::byte> file);

} // namespace SoundFormatsProcessor

} // namespace Core::Sound
