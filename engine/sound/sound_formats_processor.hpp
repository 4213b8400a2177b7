#pragma once

#include "engine/core/async/task.hpp"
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

// Converts any sound file ffmpeg can read into a 16-bit PCM WAV file beside it (one channel when
// mono) and completes with the WAV file's path, or with "" when there is no file at path. An older
// file at the output path is deleted first, unless it is the input itself. Everything up to the
// conversion, ffmpeg's probes included, runs on the calling thread; the task completes on the
// thread that saw ffmpeg end, and no pool worker waits for it. One conversion at a time writes a
// given output file: a call for the same input and channel count while one runs shares its
// result or its failure; any other call waits for it to end and then converts anew. Ends with the
// runner's errors (ffmpeg_runner.hpp), or std::runtime_error when the output path names the input
// file; nothing is thrown by the call.
Core::Async::Task<std::string> ProcessUnknownFile(std::string path, bool mono);

} // namespace Core::Sound::SoundFormatsProcessor
