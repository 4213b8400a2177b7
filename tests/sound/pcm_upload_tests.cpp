/*
 * Checks how PcmUpload turns a scanned WAV description into what OpenAL is given: a format
 * constant, the sample rate and a byte span holding only whole 16-bit frames. Scanned builds each
 * input. The parameterized suite covers trimming partial frames and widening 8-bit data. The
 * single tests cover in-place 16-bit data, the widening formula, refused layouts and data too
 * short for one frame.
 */
#include "engine/sound/not_supported_error.hpp"
#include "engine/sound/pcm_upload.hpp"
#include "tests/support/bytes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using Core::Sound::NotSupportedError;
using Core::Sound::PcmUpload;
using Core::Sound::WavefrontFileData;
using TestSupport::Bytes;

namespace
{

// Sets the four format fields and the data. The rate defaults to 22050, which the frame suite
// expects back unchanged.
WavefrontFileData Scanned(std::uint16_t audioFormat, std::uint16_t channels, std::uint16_t bits,
                          const std::vector<std::byte>& data, std::uint32_t sampleRate = 22050)
{
    WavefrontFileData wav;
    wav.Format.AudioFormat = audioFormat;
    wav.Format.NumChannels = channels;
    wav.Format.SampleRate = sampleRate;
    wav.Format.BitsPerSample = bits;
    wav.Data = data;
    return wav;
}

// Reads the bytes as native-endian 16-bit samples and drops an odd trailing byte, so 5 bytes give
// 2 samples.
std::vector<std::int16_t> Samples(std::span<const std::byte> bytes)
{
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

struct FrameCase
{
    const char* Name;
    std::uint16_t Channels;
    std::uint16_t Bits;
    std::size_t DataBytes;
    ALenum Format;
    // Bytes handed to OpenAL: whole frames of 16-bit samples.
    std::size_t UploadBytes;
};

std::ostream& operator<<(std::ostream& out, const FrameCase& c)
{
    return out << c.Name;
}

class PcmUploadFrames : public testing::TestWithParam<FrameCase>
{
};

} // namespace

// Every byte is 0x40, so the length alone decides the outcome.
TEST_P(PcmUploadFrames, AreWholeSixteenBitFrames)
{
    const FrameCase& c = GetParam();
    const std::vector<std::byte> data(c.DataBytes, std::byte{0x40});
    const PcmUpload upload(Scanned(1, c.Channels, c.Bits, data));
    EXPECT_EQ(upload.Format(), c.Format);
    EXPECT_EQ(upload.SampleRate(), 22050u);
    EXPECT_EQ(upload.Bytes().size(), c.UploadBytes);
}

// Stereo 16-bit frames are 4 bytes, so 103 bytes keep 25 frames, which is 100 bytes. 8-bit data
// goes out in 16-bit formats: 51 mono bytes become 102, while 51 stereo bytes keep 25 two-byte
// frames that widen to 100.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PcmUploadFrames,
    testing::Values(
        FrameCase{"mono 16-bit", 1, 16, 100, AL_FORMAT_MONO16, 100},
        FrameCase{"stereo 16-bit", 2, 16, 100, AL_FORMAT_STEREO16, 100},
        FrameCase{"mono 16-bit with half a sample over", 1, 16, 101, AL_FORMAT_MONO16, 100},
        FrameCase{"stereo 16-bit with one sample of a frame over", 2, 16, 102, AL_FORMAT_STEREO16, 100},
        FrameCase{"stereo 16-bit with three bytes over", 2, 16, 103, AL_FORMAT_STEREO16, 100},
        FrameCase{"mono 8-bit doubles", 1, 8, 51, AL_FORMAT_MONO16, 102},
        FrameCase{"stereo 8-bit with one sample of a frame over", 2, 8, 51, AL_FORMAT_STEREO16, 100}));

// The upload is expected to point at the caller's own bytes rather than a copy, so data must
// outlive upload.
TEST(PcmUpload, SixteenBitSamplesAreUsedInPlace)
{
    const std::vector<std::byte> data = Bytes({1, 2, 3, 4});
    const WavefrontFileData wav = Scanned(1, 1, 16, data);
    const PcmUpload upload(wav);
    EXPECT_EQ(upload.Bytes().data(), data.data());
}

TEST(PcmUpload, EightBitSamplesAreWidenedAroundTheirMiddle)
{
    // Unsigned 8-bit: 0 is the lowest level, 128 silence, 255 the highest.
    const std::vector<std::byte> data = Bytes({0, 64, 128, 129, 255});
    // Each byte b becomes (b - 128) * 256, so 0 gives -32768, 129 gives 256 and 255 gives 32512.
    const PcmUpload upload(Scanned(1, 1, 8, data));
    EXPECT_EQ(Samples(upload.Bytes()), (std::vector<std::int16_t>{-32768, -16384, 0, 256, 32512}));
}

TEST(PcmUpload, RefusesWhatOpenAlCannotPlay)
{
    const std::vector<std::byte> data(64, std::byte{0});
    // Returns the refusal message, or "accepted" when construction succeeds; any other exception
    // escapes and fails the test.
    const auto refusal = [&](std::uint16_t audioFormat, std::uint16_t channels,
                             std::uint16_t bits) -> std::string
    {
        try
        {
            PcmUpload upload(Scanned(audioFormat, channels, bits, data));
        }
        catch (const NotSupportedError& error)
        {
            return error.what();
        }
        return "accepted";
    };
    EXPECT_EQ(refusal(1, 3, 16), "Only PCM 1/2 channels allowed");
    EXPECT_EQ(refusal(1, 0, 16), "Only PCM 1/2 channels allowed");
    // A non-PCM format with 32 bits gets the channel message, not the bit message, so the format
    // and channel check runs before the bit check.
    EXPECT_EQ(refusal(3, 1, 32), "Only PCM 1/2 channels allowed") << "floating point";
    EXPECT_EQ(refusal(0xFFFE, 2, 16), "Only PCM 1/2 channels allowed") << "extensible";
    EXPECT_EQ(refusal(1, 1, 24), "Only 8/16-bit PCM allowed");
    EXPECT_EQ(refusal(1, 2, 32), "Only 8/16-bit PCM allowed");
    EXPECT_EQ(refusal(1, 1, 12), "Only 8/16-bit PCM allowed");
}

TEST(PcmUpload, WithoutOneWholeFrameThereIsNothingToPlay)
{
    // One 16-bit mono frame needs 2 bytes and a stereo one needs 4, so 0, 1 and 3 bytes leave no
    // frame and throw out_of_range.
    EXPECT_THROW(PcmUpload(Scanned(1, 1, 16, {})), std::out_of_range);
    const std::vector<std::byte> oneByte = Bytes({7});
    EXPECT_THROW(PcmUpload(Scanned(1, 1, 16, oneByte)), std::out_of_range);
    const std::vector<std::byte> threeBytes = Bytes({7, 7, 7});
    EXPECT_THROW(PcmUpload(Scanned(1, 2, 16, threeBytes)), std::out_of_range);
}
