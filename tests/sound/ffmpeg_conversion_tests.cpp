// Conversions through the real ffmpeg program, found on the search path.
#include "engine/core/async/thread_id.hpp"
#include "engine/core/file_loader.hpp"
#include "engine/sound/sound_formats_processor.hpp"
#include "tests/sound/ends_soon.hpp"
#include "tests/sound/held_fifo.hpp"
#include "tests/sound/sound_files.hpp"
#include "tests/sound/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using Core::Async::SyncWait;
using Core::Async::Task;
using Core::Sound::SoundFormatsProcessor::ProcessUnknownFile;
using SoundTests::EndsSoon;
using SoundTests::HeldFifo;
namespace fs = std::filesystem;

namespace
{

// Answers the thread the conversion's awaiter goes on on.
Core::Async::Task<std::int32_t> ThreadAfterConversion(std::string path)
{
    // The conversion's output path is thrown away; this coroutine exists only to learn which
    // thread resumes it after the await.
    Core::Async::Task<std::string> conversion = ProcessUnknownFile(std::move(path), true);
    const std::string output = co_await std::move(conversion);
    // This is the thread that resumed the coroutine once the conversion ended; the test compares
    // it with the thread that called SyncWait.
    co_return Core::Async::CurrentThreadId();
}

// Checks the header of a converted file: WAV format code 1 (integer PCM), 16 bits per sample,
// 44100 Hz, the given channel count, and a length within 0.05 s of one second.
void ExpectOneSecondPcm16(const std::string& path, int channels)
{
    const LoadedWav wav(path);
    EXPECT_EQ(wav.Info.Format.AudioFormat, 1);
    EXPECT_EQ(wav.Info.Format.NumChannels, channels);
    EXPECT_EQ(wav.Info.Format.BitsPerSample, 16);
    EXPECT_EQ(wav.Info.Format.SampleRate, 44100u);
    EXPECT_NEAR(wav.Seconds(), 1.0, 0.05);
}

} // namespace

using FfmpegConversion = InTempFolder;

TEST_F(FfmpegConversion, WritesMonoPcmBesideTheInputReplacingAnOlderFile)
{
    fs::create_directories("Assets/Sounds");
    MakeTone("Assets/Sounds/music.ogg", 2);
    // Text where a WAV header should be: the checks below parse the output as a WAV, so they pass
    // only if the conversion replaced this file.
    WriteText("Assets/Sounds/music.wav", "an older, broken conversion");

    // true asks for mono, so the two-channel tone must come out with one channel; the output keeps
    // the input's folder and swaps only the extension.
    EXPECT_EQ(Convert("Assets/Sounds/music.ogg", true), "Assets/Sounds/music.wav");

    ExpectOneSecondPcm16("Assets/Sounds/music.wav", 1);
    EXPECT_TRUE(fs::exists("Assets/Sounds/music.ogg"));
}

TEST_F(FfmpegConversion, StereoStaysStereoWithoutMono)
{
    MakeTone("stereo.mp3", 2);
    // With false, the input's channel count is kept: 2 in, 2 out.
    EXPECT_EQ(Convert("stereo.mp3", false), "stereo.wav");
    ExpectOneSecondPcm16("stereo.wav", 2);
}

TEST_F(FfmpegConversion, BareFileNameAndTwoDotsStayInTheCurrentFolder)
{
    MakeTone("a.b.ogg");
    // Only the last extension is replaced ("a.b.ogg" gives "a.b.wav"), and an input with no folder
    // gives an output with no folder.
    EXPECT_EQ(Convert("a.b.ogg", true), "a.b.wav");
    ExpectOneSecondPcm16("a.b.wav", 1);
}

TEST_F(FfmpegConversion, AbsolutePathsWork)
{
    const std::string input = (fs::current_path() / "tone.ogg").string();
    MakeTone(input);
    // An absolute input gives an absolute output in the same folder.
    EXPECT_EQ(Convert(input, true), (fs::current_path() / "tone.wav").string());
    ExpectOneSecondPcm16("tone.wav", 1);
}

TEST_F(FfmpegConversion, HostileNamesAreFilesNotCommandsOptionsOrProtocols)
{
    MakeTone("tone.ogg");
    // Spaces, quotes, command substitutions and a command separator: if any of these names reached
    // a shell unquoted, a file "pwned" would appear.
    const std::string folder = "we ird 'q' \"d\" $(touch pwned) `touch pwned` ; touch pwned";
    fs::create_directories(folder);
    // A name starting with a dash, ffmpeg's name for standard input, two protocol-style prefixes,
    // a dash-led name inside the odd folder, and a name that is only an extension.
    const std::string inputs[] = {
        "-y $(touch pwned) 'q' \"d\".ogg", // read as an option without care
        "-",                               // standard input
        "pipe:1.ogg",                      // a protocol
        "file:x.ogg",
        folder + "/-lead 'q' \"d\" $(touch pwned).ogg",
        folder + "/.ogg",
    };
    for (const std::string& input : inputs)
    {
        SCOPED_TRACE(input);
        fs::copy_file("tone.ogg", input);
        const std::string output = Convert(input, true);
        // The expected output comes from ConvertedFilePath itself, so names like "-" or
        // "folder/.ogg" are held to whatever that function computes rather than to a literal.
        EXPECT_EQ(output, Core::Sound::SoundFormatsProcessor::ConvertedFilePath(input));
        ExpectOneSecondPcm16(output, 1);
        EXPECT_TRUE(fs::exists(input));
    }
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(folder + "/pwned"));
}

TEST_F(FfmpegConversion, MissingInputGivesTheEmptyPathAndWritesNothing)
{
    // A missing input and a folder with a sound extension both end with the empty path, and no
    // exception is thrown.
    EXPECT_EQ(Convert("missing.ogg", true), "");
    fs::create_directory("folder.ogg");
    EXPECT_EQ(Convert("folder.ogg", true), "");
    EXPECT_FALSE(fs::exists("missing.wav"));
    EXPECT_FALSE(fs::exists("folder.wav"));
}

TEST_F(FfmpegConversion, NeverDeletesTheInputWhenItIsItsOwnOutput)
{
    MakeTone("tone.wav");
    // Also what a letter-case-blind file system makes of "tone.WAV", or a link of another name.
    fs::create_symlink("tone.wav", "link.ogg");
    EXPECT_THROW(Convert("tone.wav", true), std::runtime_error);
    // Now link.ogg's output, link.wav, also resolves to tone.wav, so input and output are one file
    // reached through two different names.
    fs::create_symlink("tone.wav", "link.wav");
    EXPECT_THROW(Convert("link.ogg", true), std::runtime_error);
    ExpectOneSecondPcm16("tone.wav", 1);
}

TEST_F(FfmpegConversion, TheCallerGoesOnOnTheThreadThatSawFfmpegExit)
{
    MakeTone("tone.ogg");
    // SyncWait blocks the test thread, so the resuming thread must be another one.
    const std::int32_t after = Core::Async::SyncWait(ThreadAfterConversion("tone.ogg"));
    EXPECT_NE(after, Core::Async::CurrentThreadId());
    ExpectOneSecondPcm16("tone.wav", 1);
}

TEST_F(FfmpegConversion, EndsWithoutLeavingTheCallersThreadWhenThereIsNothingToRun)
{
    // The input is missing, so the task is already complete when the call returns; no thread is
    // involved.
    Core::Async::Task<std::string> missing = ProcessUnknownFile("missing.ogg", true);
    EXPECT_TRUE(missing.IsCompleted());

    // A failure before the run ends the task; the call itself throws nothing.
    MakeTone("tone.wav");
    // An input that is its own output fails before ffmpeg runs: the task ends holding the error,
    // and SyncWait rethrows it.
    Core::Async::Task<std::string> failed = ProcessUnknownFile("tone.wav", true);
    EXPECT_TRUE(failed.IsCompleted());
    EXPECT_THROW(Core::Async::SyncWait(std::move(failed)), std::runtime_error);
}

TEST_F(FfmpegConversion, OverlappingCallsForOneFileShareOneRunAndItsWholeOutput)
{
    MakeTone("tone.ogg");
    // held.ogg is a pipe that stays empty until FeedAndClose, which keeps both calls in flight at
    // the same time.
    HeldFifo input("held.ogg");
    Task<std::string> first = ProcessUnknownFile("held.ogg", true);
    Task<std::string> second = ProcessUnknownFile("held.ogg", true);
    EXPECT_FALSE(first.IsCompleted());
    EXPECT_FALSE(second.IsCompleted());

    // A second ffmpeg reading the same pipe would take part of the input from the first.
    input.FeedAndClose("tone.ogg");
    EXPECT_EQ(SyncWait(std::move(first)), "held.wav");
    EXPECT_EQ(SyncWait(std::move(second)), "held.wav");
    ExpectOneSecondPcm16("held.wav", 1);
}

TEST_F(FfmpegConversion, OtherSpellingsOfTheInputShareTheRunningConversion)
{
    MakeTone("tone.ogg");
    fs::create_directory("sub");
    const std::string absolute = (fs::current_path() / "held.ogg").string();
    HeldFifo input("held.ogg");
    Task<std::string> first = ProcessUnknownFile("held.ogg", true);
    // Both spellings resolve to the same file as held.ogg, so they must join the running
    // conversion rather than start one of their own.
    Task<std::string> dotted = ProcessUnknownFile("./sub/../held.ogg", true);
    Task<std::string> whole = ProcessUnknownFile(absolute, true);

    input.FeedAndClose("tone.ogg");
    EXPECT_EQ(SyncWait(std::move(first)), "held.wav");
    // A call that shares the run ends with it; a run of its own would wait for a pipe nobody writes.
    ASSERT_TRUE(dotted.IsCompleted());
    ASSERT_TRUE(whole.IsCompleted());
    EXPECT_EQ(SyncWait(std::move(dotted)), "./sub/../held.wav") << "each caller gets the output as it named it";
    EXPECT_EQ(SyncWait(std::move(whole)), (fs::current_path() / "held.wav").string());
    ExpectOneSecondPcm16("held.wav", 1);
}

TEST_F(FfmpegConversion, AnotherInputIntoTheSameFileWaitsForTheRunningOneAndConvertsAnew)
{
    MakeTone("tone.ogg");
    MakeTone("x.mp3", 2);
    HeldFifo input("x.ogg");
    Task<std::string> ogg = ProcessUnknownFile("x.ogg", true);
    // x.mp3 also converts into x.wav, so it must wait until the x.ogg run, which writes that file,
    // has ended.
    Task<std::string> mp3 = ProcessUnknownFile("x.mp3", false);
    // Deleting x.wav now would pull the file from under the running conversion.
    EXPECT_FALSE(mp3.IsCompleted());

    input.FeedAndClose("tone.ogg");
    EXPECT_EQ(SyncWait(std::move(ogg)), "x.wav");
    EXPECT_EQ(SyncWait(std::move(mp3)), "x.wav");
    // Two channels show that the stereo mp3 conversion, run without mono, wrote x.wav last, after
    // the mono one.
    ExpectOneSecondPcm16("x.wav", 2);
}

TEST_F(FfmpegConversion, FileReadsGoOnWhileConversionsWaitForTheirInput)
{
    // One conversion for each worker of the shared pool.
    constexpr int Conversions = 4;
    MakeTone("tone.ogg");
    std::vector<std::unique_ptr<HeldFifo>> inputs;
    std::vector<Task<std::string>> conversions;
    // Each conversion blocks on its own empty pipe; if every blocked conversion held a pool
    // worker, the file read below would find no free worker.
    for (int k = 0; k < Conversions; ++k)
    {
        const std::string input = "held" + std::to_string(k) + ".ogg";
        inputs.push_back(std::make_unique<HeldFifo>(input));
        conversions.push_back(ProcessUnknownFile(input, true));
    }

    WriteText("read.txt", "read");
    Core::FileLoader loader;
    loader.Path = "read.txt";
    Task<std::pair<bool, Core::FileLoader::Block>> read = loader.Load();
    // EndsSoon gives up only after 30 seconds, so a false result here means the read was stuck
    // rather than slow.
    EXPECT_TRUE(EndsSoon(read)) << "the read waited behind the conversions";

    for (const std::unique_ptr<HeldFifo>& input : inputs)
        input->FeedAndClose("tone.ogg");
    for (int k = 0; k < Conversions; ++k)
    {
        const std::string output = SyncWait(std::move(conversions[k]));
        EXPECT_EQ(output, "held" + std::to_string(k) + ".wav");
        ExpectOneSecondPcm16(output, 1);
    }
    const auto [loaded, memory] = SyncWait(std::move(read));
    ASSERT_TRUE(loaded);
    // "read" is four bytes.
    EXPECT_EQ(memory->Count(), 4u);
}
