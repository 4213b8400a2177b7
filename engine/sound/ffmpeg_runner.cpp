/*
 * Finds and runs ffmpeg, and checks once per process that it runs and that a codec is an audio
 * codec, by parsing its listings. It also builds and runs conversion commands. The probe results
 * sit in one function-local static guarded by a single mutex. The codec table is filled on the
 * first RequireAudioCodec and reused after that. The version flag is set only after a success, so
 * failed probes are tried again. Probes use the blocking child runner, and conversions the
 * asynchronous one.
 */
#include "engine/sound/ffmpeg_runner.hpp"

#include "engine/sound/file_exists.hpp"
#include "engine/sound/file_not_found_error.hpp"

#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace Core::Sound::FfmpegRunner
{

namespace
{

constexpr const char* ProgramFolder = "./";
constexpr const char* ProgramName = "ffmpeg";

// Codec name to its media type letter ('V', 'A', 'S', 'D' or 'T'), as the listings print it.
using CodecTable = std::unordered_map<std::string, char>;

// Codecs stays empty until all three listings have parsed, so a probe that threw is repeated on
// the next call.
struct ProbeRecords
{
    std::mutex Lock;
    std::optional<CodecTable> Codecs;
    bool VersionSucceeded = false;
};

ProbeRecords& Records()
{
    // Built on first use; C++ makes this initialization itself thread-safe.
    static ProbeRecords records;
    return records;
}

// The listings print a legend, a line of dashes, then one entry a line: a block of six flag
// characters, the name and a description. typeColumn is where the media type sits in the flags.
void ReadListing(const std::string& listing, std::size_t typeColumn, CodecTable& table)
{
    // Example with typeColumn 2: in " DEA.L. aac  AAC", flagsStart is 1, flagsEnd 7 and nameStart
    // 8. So "aac" maps to the character at 3, 'A'.
    bool inEntries = false;
    for (const std::string& line : SplitLines(listing))
    {
        const std::size_t flagsStart = line.find_first_not_of(' ');
        if (flagsStart == std::string::npos)
            continue;
        if (!inEntries)
        {
            // A line made only of dashes, after leading spaces, ends the legend. Blank lines were
            // already skipped.
            inEntries = line.find_first_not_of('-', flagsStart) == std::string::npos;
            continue;
        }
        const std::size_t flagsEnd = line.find(' ', flagsStart);
        const std::size_t nameStart = line.find_first_not_of(' ', flagsEnd);
        // Lines with no name, or with a flag block too short to reach the type column, are
        // skipped.
        if (flagsEnd == std::string::npos || nameStart == std::string::npos ||
            flagsEnd - flagsStart <= typeColumn)
            continue;
        // For a name that ends the line, nameEnd is npos and substr takes the rest.
        const std::size_t nameEnd = line.find(' ', nameStart);
        // The first listing to name a codec decides its type.
        table.try_emplace(line.substr(nameStart, nameEnd - nameStart), line[flagsStart + typeColumn]);
    }
}

CodecTable ProbeCodecs()
{
    struct Listing
    {
        const char* Argument;
        std::size_t TypeColumn;
    };
    // "-codecs" comes first, so with try_emplace its type wins over the encoder and decoder
    // listings, whose type is the first flag.
    constexpr Listing listings[] = {{"-codecs", 2}, {"-encoders", 0}, {"-decoders", 0}};

    CodecTable table;
    for (const Listing& listing : listings)
    {
        const ChildProcessResult result = Run({listing.Argument});
        if (result.ExitCode != 0)
            throw std::runtime_error(JoinLines(SplitLines(result.StandardOutput), "\r\n"));
        ReadListing(result.StandardOutput, listing.TypeColumn, table);
    }
    return table;
}

// ffmpeg reads "-..." as an option and "name:..." as a protocol; "./" keeps such a path a file.
std::string AsFileArgument(const std::string& path)
{
    // Absolute paths are never prefixed: "a:b.ogg" becomes "./a:b.ogg", but "/x:y.ogg" stays as it
    // is.
    const bool relative = !path.starts_with('/');
    const bool ambiguous = path.starts_with('-') || path.find(':') != std::string::npos;
    return relative && ambiguous ? "./" + path : path;
}

} // namespace

std::string FindProgram()
{
    const std::filesystem::path folder = ProgramFolder;
    // Both candidates are relative to the current directory, and the x64 one is tried first.
    for (const std::filesystem::path& candidate : {folder / "x64" / ProgramName, folder / ProgramName})
    {
        if (FileExists(candidate))
            return candidate.string();
    }
    // A bare name lets the spawn search the path.
    return ProgramName;
}

ChildProcessResult Run(const std::vector<std::string>& arguments)
{
    return RunChildProcess(FindProgram(), arguments);
}

void RequireAudioCodec(const std::string& codec)
{
    ProbeRecords& records = Records();
    // The lock is held across the probe, so concurrent callers wait for one probe. It also
    // serializes with RequireVersion, which takes the same mutex.
    std::lock_guard lock(records.Lock);
    if (!records.Codecs)
        records.Codecs = ProbeCodecs();

    const auto entry = records.Codecs->find(codec);
    if (entry == records.Codecs->end())
        throw std::runtime_error("Codec \"" + codec + "\" not supported");
    // A known name whose type is not 'A' gets its own message.
    if (entry->second != 'A')
        throw std::runtime_error("Codec \"" + codec + "\" is not an audio codec");
}

void RequireVersion()
{
    ProbeRecords& records = Records();
    std::lock_guard lock(records.Lock);
    if (records.VersionSucceeded)
        return;
    // A program that cannot be started throws from Run instead, as FileNotFoundError when it is
    // missing. Only a non-zero exit gets this message.
    if (Run({"-version"}).ExitCode != 0)
        throw std::runtime_error("ffmpeg was not found on your system");
    records.VersionSucceeded = true;
}

std::vector<std::string> ConversionArguments(const std::string& input, const std::string& output,
                                             const std::string& audioCodec, bool mono)
{
    // Example: input "-a.wav", output "b.ogg", codec "libvorbis", mono gives "-i", "./-a.wav",
    // "-c:a", "libvorbis", "-ac", "1", "b.ogg".
    std::vector<std::string> arguments{"-i", AsFileArgument(input), "-c:a", audioCodec};
    if (mono)
        arguments.insert(arguments.end(), {"-ac", "1"});
    arguments.push_back(AsFileArgument(output));
    return arguments;
}

void CheckConversionFiles(const std::string& input, const std::string& output)
{
    if (!FileExists(input))
        throw FileNotFoundError("Input file not found", input);
    // The arguments carry no overwrite option, so an existing output is refused here.
    if (FileExists(output))
        throw std::runtime_error("Output file already exists and overwrite is disabled");
}

Async::Task<void> RunConversion(std::vector<std::string> arguments)
{
    Async::Task<ChildProcessResult> run = RunChildProcessAsync(FindProgram(), std::move(arguments));
    const ChildProcessResult result = co_await std::move(run);
    // Only standard error goes into the message, its lines joined by "\n".
    if (result.ExitCode != 0)
    {
        throw std::runtime_error("ffmpeg exited with non-zero exit-code (" + std::to_string(result.ExitCode) +
                                 " - " + JoinLines(SplitLines(result.StandardError), "\n") + ")");
    }
}

} // namespace Core::Sound::FfmpegRunner
