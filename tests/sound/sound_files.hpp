#pragma once

#include "engine/core/async/sync_wait.hpp"
#include "engine/sound/child_process.hpp"
#include "engine/sound/sound_formats_processor.hpp"
#include "engine/sound/wavefront_format.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Makes a one-second 440 Hz tone with the real ffmpeg program; the format follows the extension.
inline void MakeTone(const std::string& path, int channels = 1, int sampleRate = 44100)
{
    const Core::Sound::ChildProcessResult result = Core::Sound::RunChildProcess(
        "ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                   "sine=frequency=440:duration=1:sample_rate=" + std::to_string(sampleRate), "-ac",
                   std::to_string(channels), path});
    ASSERT_EQ(result.ExitCode, 0) << result.StandardError;
}

// A WAV file read whole and scanned; Info.Data points into Bytes.
struct LoadedWav
{
    std::vector<std::byte> Bytes;
    Core::Sound::WavefrontFileData Info;

    explicit LoadedWav(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        for (auto it = std::istreambuf_iterator<char>(in); it != std::istreambuf_iterator<char>(); ++it)
            Bytes.push_back(static_cast<std::byte>(*it));
        Info = Core::Sound::SoundFormatsProcessor::ProcessWavefrontFile(Bytes);
    }
    LoadedWav(const LoadedWav&) = delete;
    LoadedWav& operator=(const LoadedWav&) = delete;

    double Seconds() const { return static_cast<double>(Info.Duration) / 1e7; }
};

// Runs a conversion and waits for it on the test's thread.
inline std::string Convert(const std::string& path, bool mono)
{
    return Core::Async::SyncWait(Core::Sound::SoundFormatsProcessor::ProcessUnknownFile(path, mono));
}
