#pragma once

#include <filesystem>
#include <vector>

namespace Tools
{

// Interleaved samples in [-1, 1] (clipped beyond) as 16-bit PCM WAV with a plain 16-byte
// "fmt " chunk. The sample count must be a whole number of frames. Throws on failure.
void WriteWav(const std::filesystem::path& path, int channels, int sampleRate,
              const std::vector<float>& samples);

} // namespace Tools
