#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Composes WAV files byte by byte, so each test states exactly the layout it scans.
class WavBuilder
{
  public:
    WavBuilder& Text(std::string_view text)
    {
        for (char c : text)
            bytes_.push_back(static_cast<std::byte>(c));
        return *this;
    }

    WavBuilder& UInt16(std::uint16_t value)
    {
        bytes_.push_back(static_cast<std::byte>(value & 0xFF));
        bytes_.push_back(static_cast<std::byte>(value >> 8));
        return *this;
    }

    WavBuilder& UInt32(std::uint32_t value)
    {
        UInt16(static_cast<std::uint16_t>(value & 0xFFFF));
        return UInt16(static_cast<std::uint16_t>(value >> 16));
    }

    WavBuilder& Filler(std::size_t count, std::uint8_t value = 0)
    {
        bytes_.insert(bytes_.end(), count, static_cast<std::byte>(value));
        return *this;
    }

    // "RIFF", a size that the scan ignores, and the form type.
    WavBuilder& RiffHeader(std::string_view identifier = "RIFF")
    {
        return Text(identifier).UInt32(0).Text("WAVE");
    }

    // A PCM format chunk; extraBody bytes (an extension-size field and more) follow the 16-byte body.
    WavBuilder& Format(std::uint16_t channels, std::uint32_t sampleRate, std::uint16_t bitsPerSample,
                       std::uint16_t extraBody = 0, std::string_view identifier = "fmt ")
    {
        const std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * (bitsPerSample / 8));
        Text(identifier).UInt32(16u + extraBody).UInt16(1).UInt16(channels).UInt32(sampleRate);
        UInt32(sampleRate * blockAlign).UInt16(blockAlign).UInt16(bitsPerSample);
        return Filler(extraBody);
    }

    // An extensible format chunk; the sub-format is the identifier of the given format tag (1 = PCM,
    // 3 = IEEE float). bodySize below 40 declares the chunk cut short.
    WavBuilder& ExtensibleFormat(std::uint16_t channels, std::uint32_t sampleRate,
                                 std::uint16_t bitsPerSample, std::uint16_t subFormatTag,
                                 std::uint32_t bodySize = 40)
    {
        const std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * (bitsPerSample / 8));
        Text("fmt ").UInt32(bodySize).UInt16(0xFFFE).UInt16(channels).UInt32(sampleRate);
        UInt32(sampleRate * blockAlign).UInt16(blockAlign).UInt16(bitsPerSample);
        UInt16(22).UInt16(bitsPerSample).UInt32(channels == 1 ? 0x4 : 0x3);
        return UInt32(subFormatTag).UInt16(0x0000).UInt16(0x0010).UInt32(0xAA000080).UInt32(0x719B3800);
    }

    WavBuilder& Data(std::uint32_t size, std::uint8_t value = 0x11, std::string_view identifier = "data")
    {
        return Text(identifier).UInt32(size).Filler(size, value);
    }

    WavBuilder& Chunk(std::string_view identifier, std::string_view body)
    {
        return Text(identifier).UInt32(static_cast<std::uint32_t>(body.size())).Text(body);
    }

    std::span<const std::byte> View() const { return bytes_; }
    const std::vector<std::byte>& Bytes() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

  private:
    std::vector<std::byte> bytes_;
};
