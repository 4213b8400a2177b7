// Kept free of the rest of the engine: the fuzz target compiles this file on its own.
#include "engine/sound/wavefront_format.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Core::Sound::SoundFormatsProcessor
{

namespace
{

constexpr std::size_t FormatFieldsSize = sizeof(WavefrontFormat);
constexpr std::uint16_t PcmFormat = 1;
constexpr std::uint16_t ExtensibleFormat = 0xFFFE;
// An extensible format chunk's body: the 16 bytes of plain PCM, the extension size, valid bits and
// channel mask, then the sub-format identifier at 32 bytes from the chunk's start.
constexpr std::size_t ExtensibleBodySize = 40;
constexpr std::size_t SubFormatOffset = 32;
constexpr unsigned char PcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr double TicksPerSecond = 10'000'000.0;
constexpr double TicksLimit = 9223372036854775808.0; // 2^63

std::uint16_t ReadUInt16(const std::byte* at)
{
    const unsigned low = std::to_integer<unsigned>(at[0]);
    const unsigned high = std::to_integer<unsigned>(at[1]);
    return static_cast<std::uint16_t>(low | high << 8);
}

std::uint32_t ReadUInt32(const std::byte* at)
{
    return static_cast<std::uint32_t>(ReadUInt16(at)) | static_cast<std::uint32_t>(ReadUInt16(at + 2)) << 16;
}

// Upper-case letters differ from lower-case ones in bit 5 only.
bool IsIdentifierInEitherCase(const std::byte* at, const char (&lowerCase)[5])
{
    for (int k = 0; k < 4; ++k)
    {
        if ((std::to_integer<unsigned char>(at[k]) | 0x20) != static_cast<unsigned char>(lowerCase[k]))
            return false;
    }
    return true;
}

bool IsIdentifierExactly(const std::byte* at, const char (&identifier)[5])
{
    return std::memcmp(at, identifier, 4) == 0;
}

WavefrontFormat ReadFormat(const std::byte* at)
{
    WavefrontFormat format;
    format.ChunkSize = ReadUInt32(at);
    format.AudioFormat = ReadUInt16(at + 4);
    format.NumChannels = ReadUInt16(at + 6);
    format.SampleRate = ReadUInt32(at + 8);
    format.ByteRate = ReadUInt32(at + 12);
    format.BlockAlign = ReadUInt16(at + 16);
    format.BitsPerSample = ReadUInt16(at + 18);
    return format;
}

// ffmpeg writes its 16-bit PCM above 48 kHz with the extensible header; the samples are laid out as
// in a plain PCM file, so such a chunk is read as one. Other sub-formats and sample sizes stay
// extensible, and the loader refuses them.
bool IsExtensibleSixteenBitPcm(const WavefrontFormat& format, std::span<const std::byte> chunkToEnd)
{
    return format.AudioFormat == ExtensibleFormat && format.BitsPerSample == 16 &&
           format.ChunkSize >= ExtensibleBodySize &&
           chunkToEnd.size() >= SubFormatOffset + sizeof PcmSubFormat &&
           std::memcmp(chunkToEnd.data() + SubFormatOffset, PcmSubFormat, sizeof PcmSubFormat) == 0;
}

// Single precision on purpose: sounds keep the durations, rounding included, that this arithmetic gives.
std::int64_t DurationTicks(const WavefrontFormat& format, std::size_t dataLength)
{
    // 64 bits hold the largest product (8191 * 65535 * 2^32) exactly.
    const std::uint64_t bytesPerSecond =
        static_cast<std::uint64_t>(format.BitsPerSample / 8) * format.NumChannels * format.SampleRate;
    const float seconds = static_cast<float>(dataLength) / static_cast<float>(bytesPerSecond);
    if (std::isnan(seconds))
        throw std::domain_error("WAV duration is not a number: no sample data and no bytes per second");

    const double ticks = static_cast<double>(seconds) * TicksPerSecond;
    if (ticks > TicksLimit)
        throw std::overflow_error("WAV duration too long: sample data without bytes per second");
    if (ticks == TicksLimit)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(ticks);
}

} // namespace

WavefrontFileData ProcessWavefrontFile(std::span<const std::byte> file)
{
    WavefrontFileData result;
    const std::byte* const bytes = file.data();
    const std::size_t length = file.size();

    // Positions are std::size_t and every bound is checked as "end <= length" after widening the
    // 32-bit size, so a size field of 0xFFFFFFFF cannot wrap past the check.
    std::size_t i = 0;
    while (i + 4 < length)
    {
        const std::byte* const chunk = bytes + i;
        if (IsIdentifierInEitherCase(chunk, "riff"))
        {
            i += 12; // identifier, size, form type
        }
        else if (IsIdentifierExactly(chunk, "fmt "))
        {
            if (i + 4 + FormatFieldsSize > length)
                throw std::out_of_range("WAV format chunk runs past the end of the file");
            result.Format = ReadFormat(chunk + 4);
            if (IsExtensibleSixteenBitPcm(result.Format, file.subspan(i)))
                result.Format.AudioFormat = PcmFormat;
            i += 4 + FormatFieldsSize;
        }
        else if (IsIdentifierInEitherCase(chunk, "data"))
        {
            if (i + 8 > length)
                throw std::out_of_range("WAV data chunk size runs past the end of the file");
            const std::size_t size = ReadUInt32(chunk + 4);
            if (i + 8 + size > length)
                throw std::out_of_range("WAV data chunk runs past the end of the file");
            result.Data = file.subspan(i + 8, size);
            i += 8 + size;
        }
        else
        {
            ++i;
        }
    }

    result.Duration = DurationTicks(result.Format, result.Data.size());
    return result;
}

} // namespace Core::Sound::SoundFormatsProcessor
