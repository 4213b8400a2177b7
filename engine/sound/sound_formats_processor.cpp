#include "engine/sound/sound_formats_processor.hpp"

#include "engine/core/async/completion_source.hpp"

#include "engine/sound/ffmpeg_runner.hpp"
#include "engine/sound/file_exists.hpp"
#include "engine/sound/running_conversions.hpp"

#include <exception>
#include <filesystem>
#include <memory>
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
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// A link, a hard link or a case-insensitive file system can make the output the input itself.
bool IsSameFile(const std::string& first, const std::string& second)
{
    std::error_code error;
    return std::filesystem::equivalent(first, second, error) && !error;
}

// "x.wav", "./x.wav" and the absolute path of either are one file.
std::string SameFileKey(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// Completes when the conversion has ended, however it ended.
Core::Async::Task<void> Ended(Core::Async::CompletionSource<std::string> done)
{
    try
    {
        co_await done;
    }
    catch (...)
    {
        // Its own callers see its failure; this one only waits for the file to be free.
    }
}

Core::Async::Task<std::string> Convert(std::string path, std::string output, bool mono)
{
    if (FileExists(output))
    {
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
    co_return output;
}

} // namespace

std::string_view FileExtension(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot < FileNameStart(path))
        return {};
    return path.substr(dot);
}

std::string ConvertedFilePath(std::string_view path)
{
    const std::string_view withoutExtension = path.substr(0, path.size() - FileExtension(path).size());
    return std::string(withoutExtension) + ".wav";
}

Core::Async::Task<std::string> ProcessUnknownFile(std::string path, bool mono)
{
    if (!FileExists(path))
        co_return std::string();

    const std::string output = ConvertedFilePath(path);
    const std::string outputKey = SameFileKey(output);
    const auto mine = std::make_shared<RunningConversions::Conversion>(path, mono);
    RunningConversions& running = RunningConversions::Shared();
    while (const std::shared_ptr<const RunningConversions::Conversion> other = running.Claim(outputKey, mine))
    {
        Core::Async::CompletionSource<std::string> done = other->Done;
        if (other->Input == path && other->Mono == mono)
        {
            std::string shared = co_await done;
            co_return shared;
        }
        // Another input or channel count writes the same file: after it, this one converts anew.
        Core::Async::Task<void> ended = Ended(std::move(done));
        co_await std::move(ended);
    }

    Core::Async::Task<std::string> conversion = Convert(path, output, mono);
    std::string written;
    std::exception_ptr fault;
    try
    {
        written = co_await std::move(conversion);
    }
    catch (...)
    {
        fault = std::current_exception();
    }
    // Released before the waiters go on, so that one of them that converts another input into this
    // file finds it free.
    running.Release(outputKey);
    if (fault)
    {
        mine->Done.SetException(fault);
        std::rethrow_exception(fault);
    }
    mine->Done.SetResult(written);
    co_return written;
}

} // namespace Core::Sound::SoundFormatsProcessor
