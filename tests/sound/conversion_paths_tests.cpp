/*
 * Checks the pure path and argument helpers behind sound conversion. FileExtension takes
 * everything from the last dot of the file name, ConvertedFilePath replaces that part with .wav,
 * and ConversionArguments builds the converter's argument list with one element per argument. Each
 * PathCase row runs through both path helpers, and PrintTo makes gtest label the row by its path.
 */
#include "engine/sound/ffmpeg_runner.hpp"
#include "engine/sound/sound_formats_processor.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

using Core::Sound::FfmpegRunner::ConversionArguments;
using Core::Sound::SoundFormatsProcessor::ConvertedFilePath;
using Core::Sound::SoundFormatsProcessor::FileExtension;
using testing::ElementsAre;

// One row of the parameterised test: the input path, the extension expected from it, and the path
// expected after conversion.
struct PathCase
{
    const char* Path;
    const char* Extension;
    const char* Converted;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << c.Path;
}

class ConversionPaths : public testing::TestWithParam<PathCase>
{
};

TEST_P(ConversionPaths, ReplaceTheFileNamesLastDotOn)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(FileExtension(c.Path), c.Extension);
    EXPECT_EQ(ConvertedFilePath(c.Path), c.Converted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionPaths,
    testing::Values(PathCase{"Assets/Sounds/music.mp3", ".mp3", "Assets/Sounds/music.wav"},
                    PathCase{"a.b.ogg", ".ogg", "a.b.wav"}, PathCase{"music.ogg", ".ogg", "music.wav"},
                    PathCase{"/abs/x.flac", ".flac", "/abs/x.wav"}, PathCase{"x.WAV", ".WAV", "x.wav"},
                    PathCase{"x.wav", ".wav", "x.wav"},
                    // A leading dot starts the extension, unlike path::extension().
                    PathCase{".ogg", ".ogg", ".wav"}, PathCase{"Sounds/.ogg", ".ogg", "Sounds/.wav"},
                    PathCase{"file.", ".", "file.wav"},
                    // A dot in a folder name is no extension.
                    PathCase{"dir.d/noext", "", "dir.d/noext.wav"}));

TEST(ConversionArguments, AreOneElementEachInTheFixedOrder)
{
    // The true flag adds "-ac 1" (one audio channel) just before the output. A path with a space
    // stays a single element because nothing is joined into a command line.
    EXPECT_THAT(ConversionArguments("in put.ogg", "in put.wav", "pcm_s16le", true),
                ElementsAre("-i", "in put.ogg", "-c:a", "pcm_s16le", "-ac", "1", "in put.wav"));
    EXPECT_THAT(ConversionArguments("Assets/x.ogg", "Assets/x.wav", "pcm_s16le", false),
                ElementsAre("-i", "Assets/x.ogg", "-c:a", "pcm_s16le", "Assets/x.wav"));
}

TEST(ConversionArguments, KeepRelativePathsFromReadingAsOptionsOrProtocols)
{
    // A relative path that starts with a dash, or that begins with a protocol prefix such as
    // pipe:, gets "./" in front so the converter reads it as a file.
    EXPECT_THAT(ConversionArguments("-x $(y).ogg", "-x $(y).wav", "pcm_s16le", false),
                ElementsAre("-i", "./-x $(y).ogg", "-c:a", "pcm_s16le", "./-x $(y).wav"));
    EXPECT_THAT(ConversionArguments("pipe:x.ogg", "pipe:x.wav", "pcm_s16le", false),
                ElementsAre("-i", "./pipe:x.ogg", "-c:a", "pcm_s16le", "./pipe:x.wav"));
    // Absolute paths and a dash inside a path are already unambiguous.
    EXPECT_THAT(ConversionArguments("/tmp/a:b.ogg", "dir/-x.wav", "pcm_s16le", false),
                ElementsAre("-i", "/tmp/a:b.ogg", "-c:a", "pcm_s16le", "dir/-x.wav"));
}
