#pragma once

#include "engine/core/async/task.hpp"
#include "engine/sound/running_conversions.hpp"
#include "engine/sound/wavefront_format.hpp"

#include <string>
#include <string_view>

namespace Core::Sound::SoundFormatsProcessor
{

// The file name's part from its last dot on, the dot included; empty when the name has no dot.
// Unlike std::filesystem::path::extension, a name such as ".ogg" has the extension ".ogg".
std::string_view FileExtension(std::string_view path);

// Where a conversion writes: the path with its file name's extension replaced by ".wav".
std::string ConvertedFilePath(std::string_view path);

// A converted file, held: no other conversion deletes or rewrites it while Hold lasts.
struct ConvertedFile
{
    // Empty when there was no file to convert.
    std::string Path;
    RunningConversions::Hold Hold;
};

// Converts any sound file ffmpeg can read into a 16-bit PCM WAV file beside it (one channel when
// mono) and completes with the WAV file's path, held until the caller lets go of it, or with an
// empty path when there is no file at path. An older file at the output path is deleted first,
// unless it is the input itself. Everything up to the conversion, ffmpeg's probes included, runs on
// the calling thread; the task completes on the thread that saw ffmpeg end, and no pool worker
// waits for it. One conversion at a time writes a given output file: a call for the same input
// (however its path is spelt) and channel count while one runs shares it and its failure, and gets
// the output as its own path names it; any other call waits until the running one has ended and
// every caller that holds its file has let go, then converts anew. Ends with the runner's errors
// (ffmpeg_runner.hpp), or std::runtime_error when the output path names the input file; nothing
// is thrown by the call.
Core::Async::Task<ConvertedFile> ProcessUnknownFileAndHold(std::string path, bool mono);

// The same, letting go of the file as it completes: another conversion into it may start at once.
Core::Async::Task<std::string> ProcessUnknownFile(std::string path, bool mono);

} // namespace Core::Sound::SoundFormatsProcessor
