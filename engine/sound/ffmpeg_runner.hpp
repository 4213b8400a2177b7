#pragma once

#include "engine/sound/child_process.hpp"

#include <string>
#include <string_view>
#include <vector>

// Runs the ffmpeg program: finds it, probes it once per process, composes conversion arguments and
// reports failures with ffmpeg's own words. The probe records are process-wide and live until exit.
namespace Core::Sound::FfmpegRunner
{

// The first of "./x64/ffmpeg" and "./ffmpeg" that is a file, else "ffmpeg" for the search path.
// Looked up anew for every run, relative to the current directory.
std::string FindProgram();

// Runs the program found by FindProgram with the arguments and waits for it.
ChildProcessResult Run(const std::vector<std::string>& arguments);

// The codec probe: "-codecs", "-encoders" and "-decoders", once all three have succeeded in this
// process, under the runner's lock. Throws std::runtime_error with the failed run's output lines
// joined by "\r\n", or "Codec \"<codec>\" not supported" / "Codec \"<codec>\" is not an audio codec".
void RequireAudioCodec(const std::string& codec);

// The version probe: "-version", until it has once succeeded in this process. Throws
// std::runtime_error("ffmpeg was not found on your system") when it exits non-zero.
void RequireVersion();

// "-i <input> -c:a <codec> [-ac 1] <output>", one vector element per argument. A relative path that
// ffmpeg would read as an option ("-x.ogg") or a protocol ("name:x.ogg") gets a "./" prefix.
std::vector<std::string> ConversionArguments(const std::string& input, const std::string& output,
                                             const std::string& audioCodec, bool mono);

// The checks just before a conversion starts: FileNotFoundError("Input file not found") for a
// missing input, std::runtime_error("Output file already exists and overwrite is disabled").
void CheckConversionFiles(const std::string& input, const std::string& output);

// Runs a conversion and completes on the thread that saw ffmpeg end; a non-zero exit ends it with
// std::runtime_error("ffmpeg exited with non-zero exit-code (<code> - <standard error lines joined
// by \n>)"). The program is started before the call returns.
Async::Task<void> RunConversion(std::vector<std::string> arguments);

} // namespace Core::Sound::FfmpegRunner
