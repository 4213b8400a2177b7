#pragma once

#include <filesystem>

namespace SoundTests
{

// The file OpenAL Soft's wave writer writes in this test process.
const std::filesystem::path& WaveOutput();

} // namespace SoundTests
