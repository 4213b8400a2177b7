// The ffmpeg runner's failures and probes, seen through fake ffmpeg programs that the tests place at
// ./x64/ffmpeg or ./ffmpeg. A fake answers the probes by handing them to the real program unless a
// case says otherwise. The probe records are process-wide: each case needs a process of its own,
// which CTest gives it (one GoogleTest case per process).
#include "engine/sound/ffmpeg_runner.hpp"
#include "engine/sound/file_not_found_error.hpp"
#include "engine/sound/sound_formats_processor.hpp"
#include "tests/sound/held_fifo.hpp"
#include "tests/sound/sound_files.hpp"
#include "tests/sound/temp_folder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using Core::Sound::FileNotFoundError;
using testing::ElementsAre;
namespace fs = std::filesystem;

namespace
{

// Splits PATH at colons and returns the first folder's regular file named ffmpeg; an unset PATH is
// read as empty, and finding nothing throws.
std::string RealFfmpeg()
{
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(path, folder, ':');)
    {
        const fs::path candidate = fs::path(folder) / "ffmpeg";
        if (fs::is_regular_file(candidate))
            return candidate.string();
    }
    throw std::runtime_error("ffmpeg is not on the search path");
}

// Answers "-codecs", "-encoders", "-decoders" and "-version" like the real program.
std::string ProbesLikeTheRealProgram()
{
    // The probe arguments exec the real program with the same arguments, which replaces the shell;
    // any other first argument falls through to the rest of the fake's script.
    return "case \"$1\" in -codecs|-encoders|-decoders|-version) exec '" + RealFfmpeg() + "' \"$@\";; esac\n";
}

// Everything the runner does, message by message, in exactly the form ffmpeg would see it.
std::string RealProgramLoggingEachRun()
{
    // One write a line, so that runs that overlap cannot mix their lines.
    return "line=$(printf '%s|' \"$@\")\necho \"$line\" >> runs.log\nexec '" + RealFfmpeg() + "' \"$@\"\n";
}

// Turns a conversion's outcome into one string (the exception's text, or "(no error)" on success)
// so each case can compare it with a single EXPECT_EQ.
std::string ConversionMessage(const std::string& input)
{
    try
    {
        Convert(input, true);
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return "(no error)";
}

} // namespace

class FakeFfmpeg : public InTempFolder
{
  protected:
    static void WriteFake(const fs::path& path, const std::string& body)
    {
        WriteText(path, "#!/bin/sh\n" + body);
        // Owner execute permission is needed for the fake to run as a program.
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }

    // Each line is one run's arguments, each followed by '|', as RealProgramLoggingEachRun writes
    // them.
    static std::vector<std::string> Runs()
    {
        std::vector<std::string> runs;
        std::istringstream log(ReadText("runs.log"));
        for (std::string line; std::getline(log, line);)
            runs.push_back(line);
        return runs;
    }
};

TEST_F(FakeFfmpeg, FailedConversionReportsTheExitCodeAndStandardErrorLines)
{
    MakeTone("tone.ogg");
    WriteFake("x64/ffmpeg", ProbesLikeTheRealProgram() + "echo A >&2\necho B >&2\nexit 1\n");

    // The message holds the exit code, then the fake's standard error lines joined by a newline.
    EXPECT_EQ(ConversionMessage("tone.ogg"), "ffmpeg exited with non-zero exit-code (1 - A\nB)");
}

TEST_F(FakeFfmpeg, ProbesOnceAndTheSecondConversionRunsOnlyItself)
{
    MakeTone("tone.ogg");
    WriteFake("ffmpeg", RealProgramLoggingEachRun());

    EXPECT_EQ(Convert("tone.ogg", true), "tone.wav");
    EXPECT_EQ(Convert("tone.ogg", false), "tone.wav");

    // Four probes, then the first conversion; the second call (false, so no "-ac 1") runs no
    // probes, because their results are kept for the rest of the process.
    EXPECT_THAT(Runs(), ElementsAre("-codecs|", "-encoders|", "-decoders|", "-version|",
                                    "-i|tone.ogg|-c:a|pcm_s16le|-ac|1|tone.wav|",
                                    "-i|tone.ogg|-c:a|pcm_s16le|tone.wav|"));
    const LoadedWav wav("tone.wav");
    EXPECT_EQ(wav.Info.Format.NumChannels, 1);
}

TEST_F(FakeFfmpeg, OverlappingFirstConversionsProbeOnlyOnce)
{
    constexpr int Conversions = 4;
    MakeTone("tone.ogg");
    for (int k = 0; k < Conversions; ++k)
        fs::copy_file("tone.ogg", "tone" + std::to_string(k) + ".ogg");
    WriteFake("ffmpeg", RealProgramLoggingEachRun());

    std::vector<std::string> outputs(Conversions);
    std::vector<std::thread> threads;
    // Four threads start their first conversion at the same time; each probe must still run only
    // once, giving 4 probe runs plus 4 conversion runs, 8 lines in all.
    for (int k = 0; k < Conversions; ++k)
        threads.emplace_back([&outputs, k]
                             { outputs[k] = Convert("tone" + std::to_string(k) + ".ogg", true); });
    for (std::thread& thread : threads)
        thread.join();

    const std::vector<std::string> runs = Runs();
    for (const char* probe : {"-codecs|", "-encoders|", "-decoders|", "-version|"})
        EXPECT_EQ(std::count(runs.begin(), runs.end(), probe), 1) << probe;
    EXPECT_EQ(runs.size(), 4u + Conversions);
    for (int k = 0; k < Conversions; ++k)
    {
        EXPECT_EQ(outputs[k], "tone" + std::to_string(k) + ".wav");
        const LoadedWav wav(outputs[k]);
        EXPECT_EQ(wav.Info.Format.NumChannels, 1);
    }
}

TEST_F(FakeFfmpeg, OverlappingCallsShareOneFailedRunAndALaterCallRunsAgain)
{
    // The conversion reads its whole input, then fails.
    WriteFake("ffmpeg", ProbesLikeTheRealProgram() + "echo \"$2\" >> runs.log\ncat \"$2\" > /dev/null\n"
                                                     "echo A >&2\nexit 1\n");
    SoundTests::HeldFifo input("held.ogg");
    Core::Async::Task<std::string> first =
        Core::Sound::SoundFormatsProcessor::ProcessUnknownFile("held.ogg", true);
    Core::Async::Task<std::string> second =
        Core::Sound::SoundFormatsProcessor::ProcessUnknownFile("held.ogg", true);
    WriteText("noise.ogg", "not a sound");
    input.FeedAndClose("noise.ogg");

    for (Core::Async::Task<std::string>* conversion : {&first, &second})
    {
        try
        {
            Core::Async::SyncWait(std::move(*conversion));
            ADD_FAILURE() << "a failed run was reported as a conversion";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()), "ffmpeg exited with non-zero exit-code (1 - A)");
        }
    }
    // One line: both calls were served by a single run and both received its error.
    EXPECT_THAT(Runs(), ElementsAre("held.ogg"));

    // The failure is not remembered: the next call runs ffmpeg again.
    fs::remove("held.ogg");
    // A regular file in place of the pipe, so the next run has input without waiting for a writer.
    fs::copy_file("noise.ogg", "held.ogg");
    EXPECT_EQ(ConversionMessage("held.ogg"), "ffmpeg exited with non-zero exit-code (1 - A)");
    EXPECT_THAT(Runs(), ElementsAre("held.ogg", "held.ogg"));
}

TEST_F(FakeFfmpeg, LooksInX64ThenTheFolderItselfThenTheSearchPath)
{
    MakeTone("tone.ogg");
    WriteFake("x64/ffmpeg", "echo x64 >> found.log\n" + RealProgramLoggingEachRun());
    WriteFake("ffmpeg", "echo folder >> found.log\n" + RealProgramLoggingEachRun());

    Convert("tone.ogg", true);
    fs::remove("x64/ffmpeg");
    Convert("tone.ogg", true);
    fs::remove("ffmpeg");
    Convert("tone.ogg", true); // the real program, which logs nothing

    std::istringstream found(ReadText("found.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(found, line);)
        lines.push_back(line);
    // The x64 fake handles the first call's four probes and its conversion (five lines); the
    // second call needs no probes, so the folder fake runs only the conversion (one line); the
    // third runs the real program, which writes nothing here.
    EXPECT_THAT(lines, ElementsAre("x64", "x64", "x64", "x64", "x64", "folder"));
}

TEST_F(FakeFfmpeg, NoProgramAnywhereIsFileNotFound)
{
    MakeTone("tone.ogg");
    const std::string savedPath = std::getenv("PATH");
    fs::create_directory("empty");
    // PATH now names only an empty folder, and neither ./x64/ffmpeg nor ./ffmpeg exists, so there
    // is no program anywhere to find; the old PATH is restored afterwards.
    setenv("PATH", (fs::current_path() / "empty").c_str(), 1);

    try
    {
        Convert("tone.ogg", true);
        ADD_FAILURE() << "converted without ffmpeg";
    }
    catch (const FileNotFoundError& error)
    {
        EXPECT_EQ(std::string(error.what()), "File not found: ffmpeg");
    }
    setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(FakeFfmpeg, FailedCodecProbeGivesItsOutputAndIsRunAgainNextTime)
{
    MakeTone("tone.ogg");
    // The first probe fails with exit code 2: the message is its standard output lines joined by
    // "\r\n", without standard error, and because the failure is not kept, the second call probes
    // again.
    WriteFake("ffmpeg", "echo \"$1\" >> runs.log\nprintf 'first\\nsecond\\n'\necho ignored >&2\nexit 2\n");

    EXPECT_EQ(ConversionMessage("tone.ogg"), "first\r\nsecond");
    EXPECT_EQ(ConversionMessage("tone.ogg"), "first\r\nsecond");
    EXPECT_THAT(Runs(), ElementsAre("-codecs", "-codecs"));
}

TEST_F(FakeFfmpeg, FailedLaterListingKeepsNoTable)
{
    MakeTone("tone.ogg");
    // -codecs and -encoders succeed and -decoders fails; the second call reruns all three, so the
    // two successful listings were not kept after the failure, and -version is never reached.
    WriteFake("ffmpeg", "echo \"$1\" >> runs.log\n[ \"$1\" = -decoders ] && { echo no decoders; exit 1; }\n" +
                            ProbesLikeTheRealProgram());

    EXPECT_EQ(ConversionMessage("tone.ogg"), "no decoders");
    EXPECT_EQ(ConversionMessage("tone.ogg"), "no decoders");
    EXPECT_THAT(Runs(),
                ElementsAre("-codecs", "-encoders", "-decoders", "-codecs", "-encoders", "-decoders"));
}

TEST_F(FakeFfmpeg, FailedVersionProbeSaysFfmpegWasNotFound)
{
    MakeTone("tone.ogg");
    // The three listings succeed and only -version fails; that failure is reported as ffmpeg being
    // absent.
    WriteFake("ffmpeg", "[ \"$1\" = -version ] && exit 1\n" + ProbesLikeTheRealProgram());

    EXPECT_EQ(ConversionMessage("tone.ogg"), "ffmpeg was not found on your system");
}

// Name labels the test and its printout, CodecsEntry is the single line the fake's -codecs listing
// adds after the legend, and Message is the expected ConversionMessage.
struct ListingCase
{
    const char* Name;
    const char* CodecsEntry;
    const char* Message;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ListingCase& c, std::ostream* out)
{
    *out << c.Name;
}

class FakeFfmpegListing : public FakeFfmpeg, public testing::WithParamInterface<ListingCase>
{
};

TEST_P(FakeFfmpegListing, DecidesWhetherTheCodecServes)
{
    MakeTone("tone.ogg");
    const std::string legend = " D..... = Decoding supported\n ..A... = Audio codec\n -------\n";
    // -codecs prints a header, the legend and the case's entry; both encoder and decoder listings
    // show only mp3; any other run, including the conversion itself, exits 0 without doing
    // anything.
    WriteFake("ffmpeg", std::string("case \"$1\" in\n") + "-codecs) printf 'Codecs:\\n" + legend +
                            "%s\\n' '" + GetParam().CodecsEntry + "';;\n" +
                            "-encoders|-decoders) printf 'Encoders:\\n ------\\n A....D mp3  MP3\\n';;\n"
                            "-version) echo ffmpeg version 9;;\n"
                            "*) exit 0;;\nesac\n");

    EXPECT_EQ(ConversionMessage("tone.ogg"), GetParam().Message);
}

// Missing has no pcm_s16le line at all; Video lists it with V in the legend's third column (audio
// shows A there); Audio lists it with decoding and A, so the conversion goes ahead.
INSTANTIATE_TEST_SUITE_P(
    Cases, FakeFfmpegListing,
    testing::Values(
        ListingCase{"Missing", " DEA.L. mp3                  MP3", "Codec \"pcm_s16le\" not supported"},
        ListingCase{"Video", " DEVI.S pcm_s16le            Not audio at all",
                    "Codec \"pcm_s16le\" is not an audio codec"},
        ListingCase{"Audio", " DEAI.S pcm_s16le            PCM signed 16-bit little-endian", "(no error)"}),
    [](const testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.Name); });

TEST_F(FakeFfmpeg, InputRemovedDuringTheProbesIsFileNotFound)
{
    MakeTone("tone.ogg");
    // The input disappears during the last probe, after the first existence check, so it must be
    // checked again before the conversion runs.
    WriteFake("ffmpeg", "[ \"$1\" = -version ] && rm tone.ogg\n" + ProbesLikeTheRealProgram());

    try
    {
        Convert("tone.ogg", true);
        ADD_FAILURE() << "converted a vanished input";
    }
    catch (const FileNotFoundError& error)
    {
        EXPECT_EQ(std::string(error.what()), "Input file not found");
        EXPECT_EQ(error.FileName(), "tone.ogg");
    }
}

TEST_F(FakeFfmpeg, OutputRecreatedDuringTheProbesIsNotOverwritten)
{
    MakeTone("tone.ogg");
    // tone.wav appears during the last probe, after the output was found absent; the conversion
    // must refuse to overwrite it, and the fake's "keep" line must survive.
    WriteFake("ffmpeg", "[ \"$1\" = -version ] && echo keep > tone.wav\n" + ProbesLikeTheRealProgram());

    EXPECT_EQ(ConversionMessage("tone.ogg"), "Output file already exists and overwrite is disabled");
    EXPECT_EQ(ReadText("tone.wav"), "keep\n");
}

TEST_F(FakeFfmpeg, HostileRelativeNamesArriveAsPlainFileArguments)
{
    const std::string input = "-y $(touch pwned) 'q' \"d\" ; x.ogg";
    MakeTone("tone.ogg");
    fs::copy_file("tone.ogg", input);
    WriteFake("ffmpeg", RealProgramLoggingEachRun());

    EXPECT_EQ(Convert(input, true), "-y $(touch pwned) 'q' \"d\" ; x.wav");
    // A relative input and output arrive prefixed with "./", so a name starting with '-' cannot be
    // read as an option, and each name arrives as one whole argument.
    EXPECT_EQ(Runs().back(),
              "-i|./" + input + "|-c:a|pcm_s16le|-ac|1|./-y $(touch pwned) 'q' \"d\" ; x.wav|");
    EXPECT_FALSE(fs::exists("pwned"));
}
