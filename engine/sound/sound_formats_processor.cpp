/*
 * Turns a sound file into a held 16-bit PCM WAV beside it by running ffmpeg.
 * ProcessUnknownFileAndHold claims the output's key in the shared set and waits out busy
 * conversions. It then either awaits a matching run's end or runs Convert itself and publishes the
 * outcome on Ended.
 */
#include "engine/sound/sound_formats_processor.hpp"

#include "engine/core/async/completion_source.hpp"

#include "engine/sound/ffmpeg_runner.hpp"
#include "engine/sound/file_exists.hpp"
#include "engine/sound/same_file_key.hpp"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace Core::Sound::SoundFormatsProcessor
{

namespace
{

constexpr const char* AudioCodec = "pcm_s16le";

std::size_t FileNameStart(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    // Example: "a/b.ogg" gives 2, the start of "b.ogg"; a path without a slash starts at 0.
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// A link, a hard link or a case-insensitive file system can make the output the input itself.
bool IsSameFile(const std::string& first, const std::string& second)
{
    std::error_code error;
    // An error, as when a file is missing, counts as not the same file.
    return std::filesystem::equivalent(first, second, error) && !error;
}

Core::Async::Task<void> Convert(std::string path, std::string output, bool mono)
{
    if (FileExists(output))
    {
        // The identity check must come first: removing an output that is the input would delete
        // the sound itself.
        if (IsSameFile(path, output))
            throw std::runtime_error("Output file is the input file: " + output);
        std::filesystem::remove(output);
    }

    FfmpegRunner::RequireAudioCodec(AudioCodec);
    std::vector<std::string> arguments = FfmpegRunner::ConversionArguments(path, output, AudioCodec, mono);
    FfmpegRunner::RequireVersion();
    FfmpegRunner::CheckConversionFiles(path, output);

    Core::Async::Task<void> run = FfmpegRunner::RunConversion(std::move(arguments));
    co_await std::move(run);
}

} // namespace

std::string_view FileExtension(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    // A dot in a folder name, as in "a.b/c", lies before the name's start and is no extension.
    if (dot == std::string_view::npos || dot < FileNameStart(path))
        return {};
    return path.substr(dot);
}

std::string ConvertedFilePath(std::string_view path)
{
    // Example: "a.b/c.ogg" and "a.b/c" both become "a.b/c.wav".
    const std::string_view withoutExtension = path.substr(0, path.size() - FileExtension(path).size());
    return std::string(withoutExtension) + ".wav";
}

Core::Async::Task<ConvertedFile> ProcessUnknownFileAndHold(std::string path, bool mono)
{
    if (!FileExists(path))
        co_return ConvertedFile{};

    std::string output = ConvertedFilePath(path);
    // The output key follows only the folder's links because the file is replaced. The input key
    // follows the file's own links too, so different spellings of one input share a run.
    const std::string outputKey = ReplacedFileKey(output);
    const std::string inputKey = SameFileKey(path);
    RunningConversions& running = RunningConversions::Shared();
    RunningConversions::Turn turn = running.Claim(outputKey, inputKey, mono);
    while (turn.Busy)
    {
        // Another input or channel count writes the file, or its callers have yet to read it: after
        // them, this one converts anew.
        const Core::Async::CompletionSource<> released = turn.Busy->Released;
        co_await released;
        turn = running.Claim(outputKey, inputKey, mono);
    }

    Core::Async::CompletionSource<> ended = turn.Held.Of().Ended;
    if (!turn.Runs)
    {
        // A sharer takes the running conversion's outcome, failure included, from Ended.
        co_await ended;
        co_return ConvertedFile{std::move(output), std::move(turn.Held)};
    }

    Core::Async::Task<void> conversion = Convert(path, output, mono);
    std::exception_ptr fault;
    try
    {
        co_await std::move(conversion);
    }
    catch (...)
    {
        // Caught rather than left to propagate, so that Ended is completed before the rethrow;
        // otherwise the sharers awaiting it would never resume.
        fault = std::current_exception();
    }
    // The callers that share the run go on here, each holding the file until it lets go.
    if (fault)
    {
        ended.SetException(fault);
        std::rethrow_exception(fault);
    }
    ended.SetResult();
    co_return ConvertedFile{std::move(output), std::move(turn.Held)};
}

Core::Async::Task<std::string> ProcessUnknownFile(std::string path, bool mono)
{
    Core::Async::Task<ConvertedFile> conversion = ProcessUnknownFileAndHold(std::move(path), mono);
    const ConvertedFile converted = co_await std::move(conversion);
    co_return converted.Path;
}

} // namespace Core::Sound::SoundFormatsProcessor
