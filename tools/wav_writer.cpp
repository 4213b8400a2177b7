/*
 * Writes interleaved float samples as a 16-bit PCM WAV file: WriteWav checks the channel layout,
 * writes the RIFF header with sizes taken from the sample count, then writes each sample as a
 * signed short. Put16 and Put32 write little-endian integers.
 */
#include "tools/wav_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace Tools
{

namespace
{

void Put16(std::ofstream& file, std::uint16_t value)
{
    // Low byte first, so 0x1234 is written as 0x34 then 0x12.
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    file.write(bytes, 2);
}

void Put32(std::ofstream& file, std::uint32_t value)
{
    Put16(file, static_cast<std::uint16_t>(value & 0xFFFF));
    Put16(file, static_cast<std::uint16_t>(value >> 16));
}

} // namespace

void WriteWav(const std::filesystem::path& path, int channels, int sampleRate,
              const std::vector<float>& samples)
{
    if (channels < 1 || channels > 2 || samples.size() % static_cast<std::size_t>(channels) != 0)
        throw std::runtime_error("bad channel layout for " + path.string());
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto blockAlign = static_cast<std::uint16_t>(channels * 2);

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write("RIFF", 4);
    // The RIFF size counts everything after this field: "WAVE", the fmt chunk header and its
    // 16-byte body, and the data chunk header plus its bytes.
    Put32(file, 4 + (8 + 16) + (8 + dataBytes));
    file.write("WAVE", 4);
    file.write("fmt ", 4);
    Put32(file, 16);
    Put16(file, 1); // PCM
    Put16(file, static_cast<std::uint16_t>(channels));
    Put32(file, static_cast<std::uint32_t>(sampleRate));
    // Byte rate: for stereo at 44100 Hz, 44100 * 4 = 176400.
    Put32(file, static_cast<std::uint32_t>(sampleRate) * blockAlign);
    Put16(file, blockAlign);
    Put16(file, 16);
    file.write("data", 4);
    Put32(file, dataBytes);
    for (const float sample : samples)
    {
        const float scaled = std::round(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
        // Going through int16 keeps the two's-complement bits, so -1.0 becomes -32767, stored as
        // 0x8001.
        Put16(file, static_cast<std::uint16_t>(static_cast<std::int16_t>(scaled)));
    }
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace Tools
