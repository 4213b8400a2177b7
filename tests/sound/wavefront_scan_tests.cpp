/*
 * Checks the WAV scan on files composed byte by byte: the format it returns, the data view, the
 * duration in ticks, and which of three exceptions it throws. The cases show that the scan matches
 * chunk identifiers at each byte offset, not only at chunk boundaries. For each kind of chunk the
 * last match wins. The data view points into the given bytes rather than into a copy, so OffsetOf
 * can locate it.
 */
#include "engine/sound/wavefront_format.hpp"
#include "tests/sound/wav_builder.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

using Core::Sound::WavefrontFileData;
using Core::Sound::WavefrontFormat;
using Core::Sound::SoundFormatsProcessor::ProcessWavefrontFile;
using namespace std::string_view_literals;

namespace
{

// Gives the distance from the builder's first byte to the start of a returned view; this is
// meaningful only because that view aliases the bytes passed to the scan.
std::ptrdiff_t OffsetOf(std::span<const std::byte> data, const WavBuilder& file)
{
    return data.data() - file.Bytes().data();
}

} // namespace

TEST(WavefrontScan, CanonicalFileGivesTheFormatBytesAndTheDataView)
{
    WavBuilder file;
    // A 12-byte RIFF header and a 24-byte format chunk put the data header at 36 and the samples
    // at 44. 88200 bytes at 44100 two-byte frames a second last one second, which is ten million
    // ticks.
    file.RiffHeader().Format(1, 44100, 16).Data(88200);

    const WavefrontFileData result = ProcessWavefrontFile(file.View());

    WavefrontFormat expected;
    // The returned format begins at the format chunk's size field, offset 16, so its bytes should
    // equal the file's bytes from there on.
    std::memcpy(&expected, file.Bytes().data() + 16, sizeof expected);
    EXPECT_EQ(result.Format, expected);
    EXPECT_EQ(result.Format.ChunkSize, 16u);
    EXPECT_EQ(result.Format.AudioFormat, 1);
    EXPECT_EQ(result.Format.NumChannels, 1);
    EXPECT_EQ(result.Format.SampleRate, 44100u);
    EXPECT_EQ(result.Format.ByteRate, 88200u);
    EXPECT_EQ(result.Format.BlockAlign, 2);
    EXPECT_EQ(result.Format.BitsPerSample, 16);
    EXPECT_EQ(OffsetOf(result.Data, file), 44);
    EXPECT_EQ(result.Data.size(), 88200u);
    EXPECT_EQ(result.Duration, 10'000'000);
}

struct DurationCase
{
    const char* Name;
    std::uint16_t Channels;
    std::uint32_t SampleRate;
    std::uint16_t BitsPerSample;
    std::uint32_t DataBytes;
    // The expected duration is the data bytes over SampleRate × Channels × whole bytes per sample,
    // in ticks. For example, 1,764,000 / (44100 × 2 × 2) = 10 s = 100,000,000 ticks.
    std::int64_t Ticks;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DurationCase& c, std::ostream* out)
{
    *out << c.Name;
}

class WavefrontDuration : public testing::TestWithParam<DurationCase>
{
};

TEST_P(WavefrontDuration, FollowsTheFormatInSinglePrecision)
{
    const DurationCase& c = GetParam();
    WavBuilder file;
    file.RiffHeader().Format(c.Channels, c.SampleRate, c.BitsPerSample).Data(c.DataBytes);
    EXPECT_EQ(ProcessWavefrontFile(file.View()).Duration, c.Ticks);
}

// The lambda makes each case's Name the test's name. FormatWithoutSamples shows that an empty data
// chunk after a real format gives zero rather than an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavefrontDuration,
    testing::Values(DurationCase{"OneSecondMono16Bit", 1, 44100, 16, 88200, 10'000'000},
                    DurationCase{"TenSecondsStereo16Bit", 2, 44100, 16, 1'764'000, 100'000'000},
                    // One byte a sample, whatever the caller later does with the bytes.
                    DurationCase{"HalfASecondMono8Bit", 1, 22050, 8, 11025, 5'000'000},
                    // 12 bits count as one whole byte.
                    DurationCase{"TwelveBitsCountAsOneByte", 1, 1000, 12, 500, 5'000'000},
                    // 7 / 10 in single precision is 0.69999999; double precision would give 7,000,000.
                    DurationCase{"SinglePrecisionRoundsDown", 1, 10, 8, 7, 6'999'999},
                    DurationCase{"FormatWithoutSamples", 1, 44100, 16, 0, 0}),
    [](const testing::TestParamInfo<DurationCase>& info) { return std::string(info.param.Name); });

TEST(WavefrontScan, WalksOverAListChunkBetweenFormatAndData)
{
    WavBuilder file;
    // Nothing in the LIST body matches an identifier the scan acts on, so the data still starts
    // 16000 bytes before the end; 16000 / (8000 × 2) is one second.
    file.RiffHeader().Format(1, 8000, 16).Chunk("LIST", "INFOISFT\x0e\0\0\0Lavf59.27.100\0"sv).Data(16000);

    const WavefrontFileData result = ProcessWavefrontFile(file.View());

    EXPECT_EQ(result.Format.SampleRate, 8000u);
    EXPECT_EQ(OffsetOf(result.Data, file), static_cast<std::ptrdiff_t>(file.Size() - 16000));
    EXPECT_EQ(result.Duration, 10'000'000);
}

TEST(WavefrontScan, AcceptsUpperCaseDataAndLowerCaseRiff)
{
    WavBuilder file;
    // A lower-case riff and an upper-case DATA are both accepted. The layout matches the canonical
    // file, so the data sits at 44, and 8000 / (8000 × 2) is half a second.
    file.RiffHeader("riff").Format(1, 8000, 16).Data(8000, 0x11, "DATA");

    const WavefrontFileData result = ProcessWavefrontFile(file.View());

    EXPECT_EQ(OffsetOf(result.Data, file), 44);
    EXPECT_EQ(result.Duration, 5'000'000);
}

TEST(WavefrontScan, UpperCaseFmtIsNoFormatSoSamplesOverflowTheDuration)
{
    WavBuilder file;
    // fmt is matched in lower case only. No format is taken, and as with no format chunk at all,
    // 100 data bytes throw overflow_error.
    file.RiffHeader().Format(1, 8000, 16, 0, "FMT ").Data(100);
    EXPECT_THROW(ProcessWavefrontFile(file.View()), std::overflow_error);
}

TEST(WavefrontScan, TheLastDataChunkWins)
{
    WavBuilder file;
    // The first data chunk takes 8 + 100 = 108 bytes from offset 36, so the second chunk's body
    // starts at 36 + 108 + 8. Its 300 bytes at 1000 one-byte frames a second are 0.3 s.
    file.RiffHeader().Format(1, 1000, 8).Data(100, 0x11).Data(300, 0x22);

    const WavefrontFileData result = ProcessWavefrontFile(file.View());

    EXPECT_EQ(OffsetOf(result.Data, file), 36 + 108 + 8);
    EXPECT_EQ(result.Data.size(), 300u);
    EXPECT_EQ(result.Duration, 3'000'000);
}

TEST(WavefrontScan, TheLastFormatChunkWins)
{
    WavBuilder file;
    // Only the second format, 1000 mono 8-bit frames a second, counts: 1000 bytes / 1000 is one
    // second.
    file.RiffHeader().Format(2, 44100, 16).Format(1, 1000, 8).Data(1000);

    const WavefrontFileData result = ProcessWavefrontFile(file.View());

    EXPECT_EQ(result.Format.NumChannels, 1);
    EXPECT_EQ(result.Duration, 10'000'000);
}

TEST(WavefrontScan, EighteenByteFormatChunkStillLeadsToTheData)
{
    WavBuilder file;
    // extraBody 2 makes an 18-byte format body, so the data header sits at 12 + 8 + 18 = 38 and
    // its body at 46. 192000 / (48000 × 2 × 2) is one second.
    file.RiffHeader().Format(2, 48000, 16, 2).Data(192000);

    const WavefrontFileData result = ProcessWavefrontFile(file.View());

    EXPECT_EQ(result.Format.ChunkSize, 18u);
    EXPECT_EQ(result.Format.NumChannels, 2);
    EXPECT_EQ(OffsetOf(result.Data, file), 46);
    EXPECT_EQ(result.Duration, 10'000'000);
}

struct ExtensibleCase
{
    const char* Name;
    // Held by value, so each parameter owns the bytes its view points into for the whole test.
    WavBuilder File;
    // The expected AudioFormat is 1 when the extensible chunk is read as plain PCM, and otherwise
    // the 0xFFFE the file holds.
    std::uint16_t AudioFormat;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ExtensibleCase& c, std::ostream* out)
{
    *out << c.Name;
}

class WavefrontExtensible : public testing::TestWithParam<ExtensibleCase>
{
};

TEST_P(WavefrontExtensible, ReadsAsPcmOnlyForSixteenBitPcmSamples)
{
    const ExtensibleCase& c = GetParam();
    const WavefrontFileData result = ProcessWavefrontFile(c.File.View());
    EXPECT_EQ(result.Format.AudioFormat, c.AudioFormat);
    // The data is found by its identifier's bytes, wherever the format chunk declares that it
    // ends.
    EXPECT_EQ(result.Data.size(), 400u) << "the data chunk after the extension is still found";
}

// Of these cases, only 16-bit samples with the PCM sub-format and a declared 40-byte body come out
// as format 1. The 24-bit, 8-bit, float and short-declared cases keep 0xFFFE.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavefrontExtensible,
    testing::Values(
        ExtensibleCase{"Pcm16BitMono", WavBuilder().RiffHeader().ExtensibleFormat(1, 96000, 16, 1).Data(400),
                       1},
        ExtensibleCase{"Pcm16BitStereo",
                       WavBuilder().RiffHeader().ExtensibleFormat(2, 96000, 16, 1).Data(400), 1},
        ExtensibleCase{"Pcm24Bit", WavBuilder().RiffHeader().ExtensibleFormat(2, 96000, 24, 1).Data(400),
                       0xFFFE},
        ExtensibleCase{"Pcm8Bit", WavBuilder().RiffHeader().ExtensibleFormat(1, 96000, 8, 1).Data(400),
                       0xFFFE},
        ExtensibleCase{"Float32Bit", WavBuilder().RiffHeader().ExtensibleFormat(1, 96000, 32, 3).Data(400),
                       0xFFFE},
        ExtensibleCase{"FloatSubFormatSixteenBits",
                       WavBuilder().RiffHeader().ExtensibleFormat(1, 96000, 16, 3).Data(400), 0xFFFE},
        // The chunk declares no room for the sub-format, although the bytes are there.
        ExtensibleCase{"ChunkTooShortForTheSubFormat",
                       WavBuilder().RiffHeader().ExtensibleFormat(1, 96000, 16, 1, 22).Data(400), 0xFFFE}),
    [](const testing::TestParamInfo<ExtensibleCase>& info) { return std::string(info.param.Name); });

TEST(WavefrontScan, AnExtensibleHeaderCutOffBeforeItsSubFormatStaysExtensible)
{
    WavBuilder file;
    file.RiffHeader().ExtensibleFormat(1, 96000, 16, 1);
    // The view ends one byte short of the sub-format, whose bytes the vector still holds.
    const WavefrontFileData result = ProcessWavefrontFile(file.View().first(file.Size() - 1));
    // With no data chunk in the view, the scan still returns a result instead of throwing.
    EXPECT_EQ(result.Format.AudioFormat, 0xFFFE);
}

TEST(WavefrontScan, BytesInsideUnknownChunksAreScannedAsIdentifiers)
{
    // The "data" inside the fact chunk's body is taken for a chunk of its own.
    WavBuilder inner;
    inner.Data(4, 0x33);
    const std::string body(reinterpret_cast<const char*>(inner.Bytes().data()), inner.Size());
    WavBuilder file;
    file.RiffHeader().Format(1, 1000, 8).Chunk("fact", body);

    const WavefrontFileData result = ProcessWavefrontFile(file.View());

    // The fact chunk's header is at 36, the embedded data header is 8 bytes later at 44, and its
    // body starts at 52.
    EXPECT_EQ(OffsetOf(result.Data, file), 36 + 8 + 8);
    EXPECT_EQ(result.Data.size(), 4u);
}

TEST(WavefrontScan, AnIdentifierInTheLastFourBytesIsNeverExamined)
{
    WavBuilder file;
    // The trailing data fills the file's last four bytes and is not examined, so the earlier
    // 10-byte chunk at 44 stands. Compare DataInTheLastFiveBytes, which is examined and throws.
    file.RiffHeader().Format(1, 1000, 8).Data(10).Text("data");

    const WavefrontFileData result = ProcessWavefrontFile(file.View());

    EXPECT_EQ(OffsetOf(result.Data, file), 44);
    EXPECT_EQ(result.Data.size(), 10u);
}

TEST(WavefrontScan, FormatWithoutDataSucceedsEmpty)
{
    WavBuilder file;
    file.RiffHeader().Format(1, 44100, 16);

    const WavefrontFileData result = ProcessWavefrontFile(file.View());

    EXPECT_EQ(result.Format.SampleRate, 44100u);
    EXPECT_TRUE(result.Data.empty());
    EXPECT_EQ(result.Duration, 0);
}

struct RejectedCase
{
    const char* Name;
    WavBuilder File;
    // Names the exception a case expects. OutOfRange is for bytes a chunk claims but the view
    // lacks. Overflow is for data bytes over a zero divisor. NotANumber is for zero data bytes
    // over a zero divisor.
    enum
    {
        OutOfRange,
        NotANumber,
        Overflow
    } Error;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RejectedCase& c, std::ostream* out)
{
    *out << c.Name;
}

class WavefrontRejects : public testing::TestWithParam<RejectedCase>
{
};

TEST_P(WavefrontRejects, WithTheMatchingError)
{
    const RejectedCase& c = GetParam();
    // The switch turns the case's tag into EXPECT_THROW, whose exception type must be known at
    // compile time.
    switch (c.Error)
    {
    case RejectedCase::OutOfRange:
        EXPECT_THROW(ProcessWavefrontFile(c.File.View()), std::out_of_range);
        break;
    case RejectedCase::NotANumber:
        EXPECT_THROW(ProcessWavefrontFile(c.File.View()), std::domain_error);
        break;
    case RejectedCase::Overflow:
        EXPECT_THROW(ProcessWavefrontFile(c.File.View()), std::overflow_error);
        break;
    }
}

// FourBitSamplesWithData overflows because 4 / 8 is zero whole bytes a sample.
// DataInTheLastFiveBytes leaves one byte where the four-byte size should be.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavefrontRejects,
    testing::Values(
        // A format chunk that starts within the last 23 bytes.
        RejectedCase{"FormatChunkCutShort", WavBuilder().RiffHeader().Text("fmt ").UInt32(16).Filler(15),
                     RejectedCase::OutOfRange},
        RejectedCase{"DataSizeFieldCutShort",
                     WavBuilder().RiffHeader().Format(1, 8000, 16).Text("data").Filler(3),
                     RejectedCase::OutOfRange},
        RejectedCase{"DataBodyCutShort",
                     WavBuilder().RiffHeader().Format(1, 8000, 16).Text("data").UInt32(100).Filler(99),
                     RejectedCase::OutOfRange},
        // A streaming header: the size has all 32 bits set.
        RejectedCase{"DataSizeAllBitsSet",
                     WavBuilder().RiffHeader().Format(1, 8000, 16).Text("data").UInt32(0xFFFFFFFF).Filler(64),
                     RejectedCase::OutOfRange},
        RejectedCase{"DataInTheLastFiveBytes",
                     WavBuilder().RiffHeader().Format(1, 8000, 16).Text("data").Filler(1),
                     RejectedCase::OutOfRange},
        RejectedCase{"NoFormatWithData", WavBuilder().RiffHeader().Data(100), RejectedCase::Overflow},
        RejectedCase{"ZeroSampleRateWithData", WavBuilder().RiffHeader().Format(1, 0, 16).Data(100),
                     RejectedCase::Overflow},
        RejectedCase{"ZeroChannelsWithData", WavBuilder().RiffHeader().Format(0, 8000, 16).Data(100),
                     RejectedCase::Overflow},
        RejectedCase{"FourBitSamplesWithData", WavBuilder().RiffHeader().Format(1, 8000, 4).Data(100),
                     RejectedCase::Overflow},
        RejectedCase{"NoFormatNoData", WavBuilder().RiffHeader().Chunk("LIST", "INFO"),
                     RejectedCase::NotANumber},
        RejectedCase{"NoFormatEmptyData", WavBuilder().RiffHeader().Data(0), RejectedCase::NotANumber},
        RejectedCase{"EmptyView", WavBuilder(), RejectedCase::NotANumber},
        RejectedCase{"FourBytes", WavBuilder().Text("RIFF"), RejectedCase::NotANumber}),
    [](const testing::TestParamInfo<RejectedCase>& info) { return std::string(info.param.Name); });

TEST(WavefrontScan, ReadsNothingBeyondTheViewItIsGiven)
{
    // The view ends inside a data chunk whose bytes the vector still holds: the scan must not see them.
    WavBuilder file;
    // The cut view holds 99 of the chunk's 100 bytes, so the chunk claims one byte past the view's
    // end.
    file.RiffHeader().Format(1, 8000, 16).Data(100);
    const std::span<const std::byte> cut = file.View().first(file.Size() - 1);
    EXPECT_THROW(ProcessWavefrontFile(cut), std::out_of_range);
}
