#pragma once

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
// mono) and returns the WAV file's path; returns "" when there is no file at path. An older file at
// the output path is deleted first, unless it is the input itself. Throws the runner's errors
// (see ffmpeg_runner.hpp) and std::runtime_error when the output path names the input file.
std::string ProcessUnknownFile(const std::string& path, bool mono);

} // namespace Core::Sound::SoundFormatsProcessor
