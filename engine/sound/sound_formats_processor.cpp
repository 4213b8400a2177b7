#include "engine/sound/sound_formats_processor.hpp"

#include "engine/core/async/thread_pool.hpp"

#include "engine/sound/ffmpeg_runner.hpp"
#include "engine/sound/file_exists.hpp"

#include <filesystem>
#include <stdexcept>
#include <system_error>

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
    if (FileExists(output))
    {
        if (IsSameFile(path, output))
            throw std::runtime_error("Output file is the input file: " + output);
        std::filesystem::remove(output);
    }

    FfmpegRunner::RequireAudioCodec(AudioCodec);
    const std::vector<std::string> arguments =
        FfmpegRunner::ConversionArguments(path, output, AudioCodec, mono);
    FfmpegRunner::RequireVersion();
    FfmpegRunner::CheckConversionFiles(path, output);

    // The run blocks the worker it is on until ffmpeg exits; the task then completes there.
    co_await Core::Async::ResumeOnPool();
    FfmpegRunner::RunConversion(arguments);
    co_return output;
}

} // namespace Core::Sound::SoundFormatsProcessor
