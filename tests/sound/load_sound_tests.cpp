/*
 * Tests how the OpenAL device loads sounds by path. It covers the cache that answers a repeated
 * path at once, the empty sounds given for empty or missing paths, and WAV layouts uploaded as one
 * 16-bit buffer. It also covers refusals that leave no buffer, conversion of other inputs through
 * SoundFormatsProcessor, and overlapping loads that share one conversion, one upload and one
 * outcome. Overlap is made certain without sleeps: a HeldSoundThread parks work on the sound
 * thread, and a HeldFifo keeps ffmpeg reading until the test feeds it. Outcomes are compared as
 * LoadOutcome strings, and leftovers are found by probing OpenAL buffer names.
 */
#include "tests/sound/device_fixture.hpp"
#include "tests/sound/ends_soon.hpp"
#include "tests/sound/failing_allocation.hpp"
#include "tests/sound/held_fifo.hpp"
#include "tests/sound/load_outcome.hpp"
#include "tests/sound/sound_files.hpp"
#include "tests/sound/sound_thread.hpp"
#include "tests/sound/tone_files.hpp"
#include "tests/sound/wav_builder.hpp"

#include "engine/core/async/sync_wait.hpp"
#include "engine/core/async/thread_id.hpp"
#include "engine/sound/openal_sound.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "engine/sound/sound_formats_processor.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Core::Sound;
using Core::Async::SyncWait;
using SoundTests::EndsSoon;
using SoundTests::OnSoundThread;
using SoundTests::Tone;
using SoundTests::ToneWav;
using SoundTests::WriteFile;
using SoundTests::WriteTone;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
namespace fs = std::filesystem;

namespace
{

// Fixture helpers for counting live OpenAL buffers and for turning a load into its outcome text.
class LoadingSounds : public SoundTests::DeviceTest
{
  protected:
    // Buffer names OpenAL has in use; a fresh device hands out small ones.
    std::vector<std::uint32_t> BuffersInUse()
    {
        // OpenAL is queried on the device's sound thread, and the names found there are handed
        // back to the test thread.
        return OnSoundThread(device,
                             [&]
                             {
                                 std::vector<std::uint32_t> names;
                                 // Only names 1 to 64 are probed, so a buffer named above 64 would
                                 // go unseen. The tests rely on a fresh device handing out small
                                 // names. An empty result means no buffer is alive.
                                 for (std::uint32_t name = 1; name <= 64; ++name)
                                 {
                                     if (al.IsBuffer(name))
                                         names.push_back(name);
                                 }
                                 return names;
                             });
    }

    // Starts a load of the path and waits for it. The text is "loaded" on success, so comparing it
    // with a failure text checks both that the load failed and how.
    std::string FailureOf(const std::string& path) { return FailureOf(device.LoadSound(path)); }
    std::string FailureOf(Core::Async::Task<std::shared_ptr<ISound>> load)
    {
        // SyncWait blocks the test thread until the load has ended, one way or the other.
        return SoundTests::LoadOutcome(std::move(load));
    }

    // Starts a load of a conversion that ffmpeg reads from a held pipe, feeds it the input and
    // returns once the conversion is over, with the sound thread held throughout: the load is then
    // parked before its upload. Another conversion call that shares the running one shows its end.
    Core::Async::Task<std::shared_ptr<ISound>> LoadParkedAfterConversion(const std::string& held,
                                                                          const std::string& input)
    {
        // The fifo must exist before LoadSound, so the conversion the load starts finds a pipe at
        // this path. ffmpeg then blocks reading it. The caller must already hold the sound thread,
        // or the load would go on to its upload.
        SoundTests::HeldFifo pipe(held);
        Core::Async::Task<std::shared_ptr<ISound>> load = device.LoadSound(held);
        // Same path as the load, so this call joins the conversion already running instead of
        // starting one, and its end marks the load's conversion end.
        Core::Async::Task<std::string> conversion = SoundFormatsProcessor::ProcessUnknownFile(held, true);
        EXPECT_FALSE(conversion.IsCompleted()) << "the conversion ran on its own";
        // Returns only after ffmpeg has read every byte and the pipe is closed, so ffmpeg sees the
        // end of its input and can finish.
        pipe.FeedAndClose(input);
        // Once the shared conversion has produced the converted path, the load can go no further
        // than the held sound thread. The fifo is closed again when the pipe goes out of scope,
        // which does nothing because it is already closed.
        EXPECT_EQ(SyncWait(std::move(conversion)), SoundFormatsProcessor::ConvertedFilePath(held));
        return load;
    }
};

// The loaded sound and the thread its caller goes on on.
Core::Async::Task<std::pair<std::shared_ptr<OpenAlSound>, std::int32_t>>
WithThreadAfter(Core::Async::Task<std::shared_ptr<ISound>> load)
{
    // After the await, the code runs on whatever thread resumed it. The id taken next therefore
    // shows where the caller went on. dynamic_pointer_cast gives null if the sound is not an
    // OpenAlSound.
    const std::shared_ptr<ISound> sound = co_await std::move(load);
    co_return std::pair{std::dynamic_pointer_cast<OpenAlSound>(sound), Core::Async::CurrentThreadId()};
}

// One WAV file and what OpenAL must report for its buffer, plus the duration the loaded sound must
// carry.
struct LayoutCase
{
    const char* Name;
    WavBuilder File;
    // The sample rate AL_FREQUENCY must report, equal to the file's rate.
    ALint Frequency;
    ALint Channels;
    // Bytes OpenAL holds: whole frames of 16-bit samples.
    ALint Size;
    // In 100-nanosecond ticks, 10,000,000 per second: half a second is 5,000,000.
    std::int64_t Duration;
};

// Gives each parameterised case a readable name in gtest's failure messages.
std::ostream& operator<<(std::ostream& out, const LayoutCase& c)
{
    return out << c.Name;
}

// Runs the layout test once for each LayoutCase.
class LoadedLayouts : public LoadingSounds, public testing::WithParamInterface<LayoutCase>
{
};

} // namespace

// The first load goes through the fixture's Load. The 0.5 s tone must give 5,000,000 ticks and a
// sound tied to this device.
TEST_F(LoadingSounds, SamePathTwiceGivesTheCachedSoundAtOnce)
{
    const std::string path = WriteTone(folder.PathOf("tone.wav"), Tone{.Seconds = 0.5}).string();
    const std::shared_ptr<OpenAlSound> first = Load(path);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->Buffer, 0u);
    EXPECT_EQ(first->Duration, 5'000'000);
    EXPECT_EQ(&first->Device, &device);

    // Started right after the first load ended, so only the cache can make it complete before
    // being awaited.
    Core::Async::Task<std::shared_ptr<ISound>> again = device.LoadSound(path);
    ASSERT_TRUE(again.IsCompleted()) << "a cached path needs no other thread";
    EXPECT_EQ(SyncWait(std::move(again)), first);
}

// Each path here completes without another thread and gets a fresh sound with no buffer and zero
// duration.
TEST_F(LoadingSounds, EmptyPathAndMissingFilesGiveNewEmptySoundsAtOnce)
{
    const std::string missing = folder.PathOf("missing.wav");
    std::vector<std::shared_ptr<OpenAlSound>> sounds;
    // Index 0 is the empty path, indices 1 and 2 are the same missing WAV, and index 3 is a
    // missing file in another format.
    for (const std::string& path : {std::string(), missing, missing, folder.PathOf("missing.ogg")})
    {
        Core::Async::Task<std::shared_ptr<ISound>> load = device.LoadSound(path);
        ASSERT_TRUE(load.IsCompleted()) << "'" << path << "'";
        sounds.push_back(std::dynamic_pointer_cast<OpenAlSound>(SyncWait(std::move(load))));
        ASSERT_NE(sounds.back(), nullptr);
        EXPECT_EQ(sounds.back()->Buffer, 0u);
        EXPECT_EQ(sounds.back()->Duration, 0);
        EXPECT_EQ(&sounds.back()->Device, &device);
    }
    // The same missing path asked twice gives two distinct objects, and Equals does not treat them
    // as one either.
    EXPECT_NE(sounds[1], sounds[2]) << "empty sounds are never cached";
    EXPECT_FALSE(sounds[1]->Equals(sounds[2].get()));
    // A conversion of missing.ogg would have written missing.wav beside it, so its absence shows
    // the missing input was not handed to ffmpeg.
    EXPECT_FALSE(fs::exists(folder.PathOf("missing.wav"))) << "nothing was converted";
}

// Loads one layout and compares OpenAL's view of the uploaded buffer with the case.
TEST_P(LoadedLayouts, FillOneBufferWithWholeSixteenBitFrames)
{
    const LayoutCase& c = GetParam();
    const std::string path = folder.PathOf("layout.wav");
    WriteFile(path, c.File);

    // Stdout is captured so that any line tagged "[OpenAL]" printed during the load fails the
    // test.
    CaptureStdout();
    const std::shared_ptr<OpenAlSound> sound = Load(path);
    const std::string output = GetCapturedStdout();
    EXPECT_EQ(output.find("[OpenAL]"), std::string::npos) << output;

    ASSERT_NE(sound->Buffer, 0u);
    EXPECT_EQ(sound->Duration, c.Duration);
    // The buffer's properties are read on the sound thread, where the device's OpenAL calls are
    // made.
    const auto [frequency, channels, bits, size] = OnSoundThread(
        device,
        [&]
        {
            return std::tuple{al.BufferInt(sound->Buffer, AL_FREQUENCY),
                              al.BufferInt(sound->Buffer, AL_CHANNELS), al.BufferInt(sound->Buffer, AL_BITS),
                              al.BufferInt(sound->Buffer, AL_SIZE)};
        });
    EXPECT_EQ(frequency, c.Frequency);
    EXPECT_EQ(channels, c.Channels);
    // Every case expects 16 bits, the 8-bit ones included, so 8-bit samples must have been widened
    // before upload.
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(size, c.Size);
}

// Worked sizes, frames times channels times 2 bytes: 22050 Hz for 0.5 s is 11025 mono frames, so
// 22050 bytes. 44100 Hz stereo for 0.25 s is 11025 frames, so 44100 bytes. 11025 Hz for 0.4 s is
// 4410 frames, so 8820 bytes. 8000 Hz stereo for 1 s is 32000 bytes. With 4003 stereo bytes at
// 1000 Hz, 1000 whole 4-byte frames give 4000 bytes. The duration still counts all 4003 bytes:
// 1.00075 s, just under 10,007,500 ticks in single precision. With 2001 mono bytes, 1.0005 s gives
// 10,004,999.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadedLayouts,
    testing::Values(
        LayoutCase{"mono 16-bit", ToneWav(Tone{.SampleRate = 22050, .Seconds = 0.5}), 22050, 1, 22050,
                   5'000'000},
        LayoutCase{"stereo 16-bit", ToneWav(Tone{.Channels = 2, .SampleRate = 44100, .Seconds = 0.25}), 44100,
                   2, 44100, 2'500'000},
        // Widened: twice the bytes, the same frames and duration.
        LayoutCase{"mono 8-bit", ToneWav(Tone{.SampleRate = 11025, .BitsPerSample = 8, .Seconds = 0.4}),
                   11025, 1, 8820, 4'000'000},
        LayoutCase{"stereo 8-bit",
                   ToneWav(Tone{.Channels = 2, .SampleRate = 8000, .BitsPerSample = 8, .Seconds = 1}), 8000,
                   2, 32000, 10'000'000},
        // A partial frame at the end is left out; the duration is the reader's, in single precision.
        LayoutCase{"stereo 16-bit with three bytes over",
                   WavBuilder().RiffHeader().Format(2, 1000, 16).Data(4003), 1000, 2, 4000, 10'007'499},
        LayoutCase{"mono 16-bit with one byte over", WavBuilder().RiffHeader().Format(1, 1000, 16).Data(2001),
                   1000, 1, 2000, 10'004'999}));

// Every refused file must fail with its own outcome text and leave no buffer and no cache entry
// behind.
TEST_F(LoadingSounds, RefusedFilesFailTheLoadAndLeaveNothingBehind)
{
    const std::string path = folder.PathOf("refused.wav");
    struct Refusal
    {
        WavBuilder File;
        std::string Failure;
    };
    // Format here takes channels, rate and bits. The first case asks for three channels. The
    // second is hand-built with format code 3 and one channel, and both must get the same refusal.
    // Data(3) with stereo 16-bit is less than one 4-byte frame. NotSupportedError outcomes carry
    // their message, while the other exceptions are named by type only.
    const std::vector<Refusal> refusals = {
        {WavBuilder().RiffHeader().Format(3, 22050, 16).Data(60),
         "not supported: Only PCM 1/2 channels allowed"},
        {WavBuilder()
             .RiffHeader()
             .Text("fmt ")
             .UInt32(16)
             .UInt16(3) // IEEE float
             .UInt16(1)
             .UInt32(22050)
             .UInt32(88200)
             .UInt16(4)
             .UInt16(32)
             .Data(64),
         "not supported: Only PCM 1/2 channels allowed"},
        {WavBuilder().RiffHeader().Format(1, 22050, 24).Data(60), "not supported: Only 8/16-bit PCM allowed"},
        // No data chunk.
        {WavBuilder().RiffHeader().Format(1, 22050, 16), "out of range"},
        // Not one whole frame.
        {WavBuilder().RiffHeader().Format(2, 22050, 16).Data(3), "out of range"},
        // The reader's own refusals: a data chunk past the end, samples without a format.
        {WavBuilder().RiffHeader().Format(1, 22050, 16).Text("data").UInt32(1000).Filler(10), "out of range"},
        {WavBuilder().RiffHeader().Data(64), "overflow"},
    };
    // The same path is rewritten each round. An outcome cached from an earlier round would show up
    // as a wrong text in a later one.
    for (const Refusal& refusal : refusals)
    {
        WriteFile(path, refusal.File);
        EXPECT_EQ(FailureOf(path), refusal.Failure);
    }
    // None of the refused files got as far as keeping an OpenAL buffer.
    EXPECT_TRUE(BuffersInUse().empty());

    // Nothing was cached under the path either: the file as it is now loads.
    WriteTone(path, Tone{});
    const std::shared_ptr<OpenAlSound> sound = Load(path);
    EXPECT_NE(sound->Buffer, 0u);
    // Exactly one buffer is alive, the new sound's, so nothing from the refusals lingers.
    EXPECT_EQ(BuffersInUse(), std::vector<std::uint32_t>{sound->Buffer});
}

TEST_F(LoadingSounds, SamplesOpenAlRefusesFailTheLoadNamingTheFile)
{
    // Everything valid but a rate no buffer can have.
    const std::string path = folder.PathOf("unplayable.wav");
    WriteFile(path, WavBuilder().RiffHeader().Format(1, 0xFFFFFFFFu, 16).Data(64));

    // Whatever the device prints about the refused upload is captured and dropped. Only the
    // failure text is checked.
    CaptureStdout();
    const std::string failure = FailureOf(path);
    GetCapturedStdout();
    // The message names the file, the channel layout and the rate OpenAL refused.
    EXPECT_EQ(failure, "failed: OpenAL refused the samples of " + path + ": mono at 4294967295 Hz");
    EXPECT_TRUE(BuffersInUse().empty());

    // Nothing was cached: the path loads once it holds a playable file.
    WriteTone(path, Tone{});
    EXPECT_NE(Load(path)->Buffer, 0u);
}

// Two loads of one path that both start before either ends must end in one sound and one upload.
TEST_F(LoadingSounds, OverlappingLoadsOfOnePathShareOneSoundAndOneBuffer)
{
    const std::string path = WriteTone(folder.PathOf("twice.wav"), Tone{}).string();

    // Both loads miss the cache while the sound thread is held.
    SoundTests::HeldSoundThread held(device);
    Core::Async::Task<std::shared_ptr<ISound>> first = device.LoadSound(path);
    Core::Async::Task<std::shared_ptr<ISound>> second = device.LoadSound(path);
    // Released only after both calls have started, so neither could have found a finished sound in
    // the cache.
    held.Release();

    const auto firstSound = std::dynamic_pointer_cast<OpenAlSound>(SyncWait(std::move(first)));
    const auto secondSound = std::dynamic_pointer_cast<OpenAlSound>(SyncWait(std::move(second)));
    EXPECT_EQ(firstSound, secondSound);
    // One buffer alive shows the second load waited on the first instead of uploading again.
    EXPECT_EQ(BuffersInUse(), std::vector<std::uint32_t>{firstSound->Buffer})
        << "one upload";
    EXPECT_EQ(Load(path), firstSound);
}

// Disposing a sound must delete its buffer and drop its path from the cache, so the next load
// starts over.
TEST_F(LoadingSounds, UnloadDeletesTheBufferAndForgetsThePath)
{
    const std::string path = WriteTone(folder.PathOf("unloaded.wav"), Tone{}).string();
    const std::shared_ptr<OpenAlSound> first = Load(path);
    const std::uint32_t firstBuffer = first->Buffer;

    // The unload is queued on the sound thread. BuffersInUse runs there after it, so it sees the
    // deletion.
    first->Dispose();
    // The unload was queued before this look.
    EXPECT_TRUE(BuffersInUse().empty());

    const std::shared_ptr<OpenAlSound> second = Load(path);
    // A new object shows the path was forgotten rather than answered from the cache. The buffer
    // name may be reused, so it is not compared with the old one.
    EXPECT_NE(second, first);
    EXPECT_NE(second->Buffer, 0u);
    EXPECT_EQ(BuffersInUse(), std::vector<std::uint32_t>{second->Buffer});
    // Checked so the empty list earlier could not come from a first sound that never had a buffer.
    EXPECT_NE(firstBuffer, 0u);
}

// The ogg input is converted to x.wav beside it, uploaded as mono, and cached under the ogg path.
TEST_F(LoadingSounds, OtherFormatsAreConvertedOnceAndCachedUnderTheGivenPath)
{
    const std::string ogg = folder.PathOf("x.ogg");
    const std::string wav = folder.PathOf("x.wav");
    MakeTone(ogg, 2);

    const std::shared_ptr<OpenAlSound> converted = Load(ogg);
    ASSERT_TRUE(fs::exists(wav));
    ASSERT_NE(converted->Buffer, 0u);
    EXPECT_NEAR(static_cast<double>(converted->Duration) / 1e7, 1.0, 0.05);
    // Asks the buffer's channel count, which must be 1 however many channels the input had.
    EXPECT_EQ(OnSoundThread(device, [&] { return al.BufferInt(converted->Buffer, AL_CHANNELS); }), 1)
        << "converted to mono";

    // Cached: no second conversion, which would have replaced the file.
    const fs::file_time_type written = fs::last_write_time(wav);
    // A cache hit completes at once. An unchanged write time on x.wav shows no second conversion
    // ran.
    Core::Async::Task<std::shared_ptr<ISound>> again = device.LoadSound(ogg);
    ASSERT_TRUE(again.IsCompleted());
    EXPECT_EQ(SyncWait(std::move(again)), converted);
    EXPECT_EQ(fs::last_write_time(wav), written);

    // The converted file is a sound of its own under its own path.
    const std::shared_ptr<OpenAlSound> direct = Load(wav);
    // Loading the WAV path directly is a separate cache entry and a separate upload.
    EXPECT_NE(direct, converted);
    EXPECT_NE(direct->Buffer, converted->Buffer);
}

TEST_F(LoadingSounds, AConversionAbove48kHzLoads)
{
    // ffmpeg writes 16-bit PCM at such rates with the extensible WAV header.
    const std::string ogg = folder.PathOf("shutter.ogg");
    // A 96 kHz input, so the converted WAV takes the header the comment above describes.
    MakeTone(ogg, 2, 96000);

    const std::shared_ptr<OpenAlSound> sound = Load(ogg);

    ASSERT_NE(sound->Buffer, 0u);
    EXPECT_NEAR(static_cast<double>(sound->Duration) / 1e7, 1.0, 0.05);
    // The rate is uploaded unchanged, not resampled.
    EXPECT_EQ(OnSoundThread(device, [&] { return al.BufferInt(sound->Buffer, AL_FREQUENCY); }), 96000);
}

// Two loads of one fifo input must share one conversion, one upload and one sound.
TEST_F(LoadingSounds, OverlappingLoadsOfOneConvertedFileShareOneConversionAndOneSound)
{
    const std::string tone = folder.PathOf("tone.ogg");
    const std::string held = folder.PathOf("held.ogg");
    MakeTone(tone);
    // ffmpeg reads the pipe until the test closes it, so the second load certainly overlaps.
    SoundTests::HeldFifo input(held);
    Core::Async::Task<std::shared_ptr<ISound>> first = device.LoadSound(held);
    Core::Async::Task<std::shared_ptr<ISound>> second = device.LoadSound(held);
    // Neither can complete while ffmpeg is still blocked reading the pipe.
    EXPECT_FALSE(first.IsCompleted());
    EXPECT_FALSE(second.IsCompleted());
    input.FeedAndClose(tone);

    const auto firstSound = std::dynamic_pointer_cast<OpenAlSound>(SyncWait(std::move(first)));
    const auto secondSound = std::dynamic_pointer_cast<OpenAlSound>(SyncWait(std::move(second)));
    EXPECT_EQ(firstSound, secondSound);
    ASSERT_NE(firstSound->Buffer, 0u);
    EXPECT_NEAR(static_cast<double>(firstSound->Duration) / 1e7, 1.0, 0.05);
    EXPECT_EQ(BuffersInUse(), std::vector<std::uint32_t>{firstSound->Buffer});
    // The converted file itself must be mono and about one second long.
    const LoadedWav wav(folder.PathOf("held.wav"));
    EXPECT_EQ(wav.Info.Format.NumChannels, 1);
    EXPECT_NEAR(wav.Seconds(), 1.0, 0.05) << "the converted file is whole";
}

// The extension match is case-sensitive: ".WAV" is treated as another format and converted to
// mono.
TEST_F(LoadingSounds, UpperCaseWavExtensionGoesThroughTheConversion)
{
    const std::string upper = folder.PathOf("loud.WAV");
    WriteTone(upper, Tone{.Channels = 2, .Seconds = 0.5});
    const std::shared_ptr<OpenAlSound> sound = Load(upper);
    EXPECT_TRUE(fs::exists(folder.PathOf("loud.wav"))) << "ffmpeg wrote the lower-case file beside it";
    EXPECT_EQ(OnSoundThread(device, [&] { return al.BufferInt(sound->Buffer, AL_CHANNELS); }), 1);
}

// A load that arrives after the first load's conversion has ended, but before its upload, must
// join that load rather than convert again.
TEST_F(LoadingSounds, ALoadAfterTheConversionEndedSharesTheLoadStillUnderWay)
{
    const std::string held = folder.PathOf("held.ogg");
    const std::string output = folder.PathOf("held.wav");
    const std::string tone = folder.PathOf("tone.ogg");
    MakeTone(tone);

    // Held before the conversion runs, so the first load parks at its upload.
    SoundTests::HeldSoundThread soundThread(device);
    auto first = WithThreadAfter(LoadParkedAfterConversion(held, tone));
    // Snapshot of the first conversion's output, to compare with the output after both loads end.
    const LoadedWav converted(output);
    // The path now names a shorter file: converting it again would show in the output.
    fs::rename(WriteTone(folder.PathOf("other.ogg"), Tone{.Seconds = 0.5}), held);
    auto second = WithThreadAfter(device.LoadSound(held));
    // Not answered from the cache, because the first load has not yet stored its sound.
    EXPECT_FALSE(second.IsCompleted());
    soundThread.Release();

    const auto [firstSound, firstThread] = SyncWait(std::move(first));
    const auto [secondSound, secondThread] = SyncWait(std::move(second));
    EXPECT_EQ(secondSound, firstSound);
    // Both callers resume on the sound task's managed thread, where the shared load finished.
    EXPECT_EQ(firstThread, device.SoundTask.ExpectedManagedThreadId());
    EXPECT_EQ(secondThread, firstThread) << "both callers go on where the load ended";
    ASSERT_NE(firstSound->Buffer, 0u);
    EXPECT_NEAR(static_cast<double>(firstSound->Duration) / 1e7, 1.0, 0.05);
    EXPECT_EQ(BuffersInUse(), std::vector<std::uint32_t>{firstSound->Buffer});
    EXPECT_TRUE(LoadedWav(output).Bytes == converted.Bytes) << "the output was converted once and kept";

    Core::Async::Task<std::shared_ptr<ISound>> later = device.LoadSound(held);
    ASSERT_TRUE(later.IsCompleted()) << "the shared load left its sound in the cache";
    EXPECT_EQ(SyncWait(std::move(later)), firstSound);
}

// A failure of the shared load reaches the caller that joined it, even though that caller's file
// would load. The failure is not cached.
TEST_F(LoadingSounds, ALoadAfterTheConversionEndedSharesItsFailureAndALaterLoadTriesAgain)
{
    const std::string held = folder.PathOf("held.ogg");
    // ffmpeg converts a WAV file without samples into another one, which the upload refuses.
    const std::string silence = folder.PathOf("silence.wav");
    // A WAV with a format but zero data bytes.
    WriteFile(silence, WavBuilder().RiffHeader().Format(1, 22050, 16).Data(0));

    SoundTests::HeldSoundThread soundThread(device);
    Core::Async::Task<std::shared_ptr<ISound>> first = LoadParkedAfterConversion(held, silence);
    // A load of its own would convert this file and succeed.
    fs::rename(WriteTone(folder.PathOf("other.ogg"), Tone{}), held);
    Core::Async::Task<std::shared_ptr<ISound>> second = device.LoadSound(held);
    soundThread.Release();

    // Both get the upload's refusal of a data chunk with no whole frame.
    EXPECT_EQ(FailureOf(std::move(first)), "out of range");
    EXPECT_EQ(FailureOf(std::move(second)), "out of range");
    EXPECT_TRUE(BuffersInUse().empty());

    // The failure is not kept: the next load converts and uploads the file the path names now.
    const std::shared_ptr<OpenAlSound> retried = Load(held);
    ASSERT_NE(retried->Buffer, 0u);
    // The retried load converts the 0.5 s tone now at the path: 5,000,000 ticks.
    EXPECT_EQ(retried->Duration, 5'000'000);
    EXPECT_EQ(BuffersInUse(), std::vector<std::uint32_t>{retried->Buffer});
}

// A path with a "." segment names the same file, so it must join the running load and be cached
// under both spellings.
TEST_F(LoadingSounds, TwoSpellingsOfOneFileAreOneLoadCachedUnderBoth)
{
    const std::string tone = folder.PathOf("tone.ogg");
    const std::string held = folder.PathOf("held.ogg");
    const std::string dotted = (folder.Path() / "." / "held.ogg").string();
    MakeTone(tone);
    SoundTests::HeldFifo input(held);
    Core::Async::Task<std::shared_ptr<ISound>> first = device.LoadSound(held);
    Core::Async::Task<std::shared_ptr<ISound>> second = device.LoadSound(dotted);
    input.FeedAndClose(tone);

    const auto sound = std::dynamic_pointer_cast<OpenAlSound>(SyncWait(std::move(first)));
    // A second conversion writing the same held.wav could remove it before the first load read it,
    // leaving no buffer.
    ASSERT_NE(sound->Buffer, 0u) << "another conversion removed the file before the load read it";
    // A load of its own would wait for a pipe that nobody writes any more.
    ASSERT_TRUE(second.IsCompleted()) << "the other spelling did not share the load";
    EXPECT_EQ(SyncWait(std::move(second)), sound);
    EXPECT_EQ(BuffersInUse(), std::vector<std::uint32_t>{sound->Buffer});
    for (const std::string& path : {held, dotted})
    {
        Core::Async::Task<std::shared_ptr<ISound>> again = device.LoadSound(path);
        ASSERT_TRUE(again.IsCompleted()) << path;
        EXPECT_EQ(SyncWait(std::move(again)), sound);
    }
}

// Paths are resolved through symlinks, not cleaned by spelling. top/link/.. leads into real, so
// linked names real/x.ogg, a different 0.5 s file.
TEST_F(LoadingSounds, APathThroughALinkedFolderNamesTheFileTheLinkLeadsTo)
{
    // top/link/../x.ogg is real/x.ogg, not top/x.ogg, whatever the spelling suggests.
    const fs::path top = folder.Path() / "top";
    const fs::path real = folder.Path() / "real";
    fs::create_directories(top);
    fs::create_directories(real / "sub");
    fs::create_directory_symlink(real / "sub", top / "link");
    const std::string tone = folder.PathOf("tone.ogg");
    MakeTone(tone);
    fs::rename(WriteTone(folder.PathOf("short.ogg"), Tone{.Seconds = 0.5}), real / "x.ogg");
    const std::string plain = (top / "x.ogg").string();
    const std::string linked = (top / "link" / ".." / "x.ogg").string();

    // The plain file's conversion lasts until its pipe is fed, so the two loads overlap.
    SoundTests::HeldFifo input(plain);
    Core::Async::Task<std::shared_ptr<ISound>> fromPlain = device.LoadSound(plain);
    Core::Async::Task<std::shared_ptr<ISound>> fromLinked = device.LoadSound(linked);
    // The linked load must end while the plain one is still blocked on its fifo. Merging the two
    // spellings lexically would make it wait.
    ASSERT_TRUE(EndsSoon(fromLinked)) << "the linked path waited for the other file's load";
    input.FeedAndClose(tone);

    const auto plainSound = std::dynamic_pointer_cast<OpenAlSound>(SyncWait(std::move(fromPlain)));
    const auto linkedSound = std::dynamic_pointer_cast<OpenAlSound>(SyncWait(std::move(fromLinked)));
    EXPECT_NEAR(static_cast<double>(plainSound->Duration) / 1e7, 1.0, 0.05);
    EXPECT_NEAR(static_cast<double>(linkedSound->Duration) / 1e7, 0.5, 0.05);
    // The linked input's conversion wrote beside the real file, in real.
    EXPECT_TRUE(fs::exists(real / "x.wav"));
    for (const auto& [path, sound] : {std::pair{plain, plainSound}, std::pair{linked, linkedSound}})
    {
        Core::Async::Task<std::shared_ptr<ISound>> again = device.LoadSound(path);
        ASSERT_TRUE(again.IsCompleted()) << path;
        EXPECT_EQ(SyncWait(std::move(again)), sound) << "cached under " << path;
    }
}

// x.ogg and x.mp3 both convert to x.wav. The second conversion must wait until the first load has
// read the file, or it would overwrite it.
TEST_F(LoadingSounds, AnotherInputIntoTheSameFileConvertsOnlyOnceTheFirstLoadHasReadIt)
{
    const std::string tone = folder.PathOf("tone.ogg");
    const std::string ogg = folder.PathOf("x.ogg");
    // WAV data under another name: ffmpeg goes by the content.
    const std::string mp3 = WriteTone(folder.PathOf("x.mp3"), Tone{.Seconds = 0.5}).string();
    MakeTone(tone);
    SoundTests::HeldFifo input(ogg);
    Core::Async::Task<std::shared_ptr<ISound>> fromOgg = device.LoadSound(ogg);
    Core::Async::Task<std::shared_ptr<ISound>> fromMp3 = device.LoadSound(mp3);
    // It cannot finish yet: its conversion waits on the ogg load, which waits on the pipe.
    EXPECT_FALSE(fromMp3.IsCompleted());
    input.FeedAndClose(tone);

    const auto oggSound = std::dynamic_pointer_cast<OpenAlSound>(SyncWait(std::move(fromOgg)));
    const auto mp3Sound = std::dynamic_pointer_cast<OpenAlSound>(SyncWait(std::move(fromMp3)));
    ASSERT_NE(oggSound->Buffer, 0u) << "the other conversion removed x.wav before this load read it";
    ASSERT_NE(mp3Sound->Buffer, 0u);
    EXPECT_NEAR(static_cast<double>(oggSound->Duration) / 1e7, 1.0, 0.05);
    EXPECT_EQ(mp3Sound->Duration, 5'000'000);
    // Two different files give two buffers.
    EXPECT_EQ(BuffersInUse().size(), 2u);
}

// When storing the sound in the cache fails, every caller that shared the load must get the
// failure, and the load must not stay registered.
TEST_F(LoadingSounds, AFailureToCacheTheSoundEndsEveryCallerAndTheNextLoadTriesAgain)
{
    // A path of a length of its own: its copy into the cache is the allocation made to fail.
    const fs::path nested = folder.Path() / std::string(150, 'n');
    fs::create_directory(nested);
    const std::string path = WriteTone(nested / "tone.wav", Tone{}).string();
    // Taken before the thread is held, because OnSoundThread needs the thread free.
    const std::thread::id soundThread = OnSoundThread(device, [] { return std::this_thread::get_id(); });

    SoundTests::HeldSoundThread held(device);
    Core::Async::Task<std::shared_ptr<ISound>> first = device.LoadSound(path);
    Core::Async::Task<std::shared_ptr<ISound>> second = device.LoadSound(path);
    // Fails the next allocation of the path's length plus its terminator on the sound thread. It
    // is armed while the thread is held, so it hits this load.
    SoundTests::FailNextAllocation(soundThread, path.size() + 1);
    held.Release();

    EXPECT_EQ(FailureOf(std::move(first)), "out of memory");
    // Already completed once the first caller had its failure, so it was not left waiting.
    ASSERT_TRUE(second.IsCompleted()) << "the caller that shared the load was left waiting";
    EXPECT_EQ(FailureOf(std::move(second)), "out of memory");
    EXPECT_TRUE(BuffersInUse().empty());

    Core::Async::Task<std::shared_ptr<ISound>> later = device.LoadSound(path);
    // A load registration left behind after the failure would make this one wait forever.
    ASSERT_TRUE(EndsSoon(later)) << "the ended load was never forgotten";
    EXPECT_NE(std::dynamic_pointer_cast<OpenAlSound>(SyncWait(std::move(later)))->Buffer, 0u);
}
