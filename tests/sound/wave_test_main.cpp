#include "tests/sound/wave_output.hpp"

#include "engine/sound/process_exit.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace
{
std::filesystem::path outputFile;
}

const std::filesystem::path& SoundTests::WaveOutput()
{
    return outputFile;
}

// OpenAL Soft reads its configuration once per process, before the first device opens: the wave
// writer is chosen here, before any thread exists. Each device truncates the file when it opens.
int main(int argc, char** argv)
{
    std::string folder = (std::filesystem::temp_directory_path() / "vd-wave-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr)
        throw std::runtime_error("Cannot create a temporary folder");
    outputFile = std::filesystem::path(folder) / "out.wav";
    const std::filesystem::path configuration = std::filesystem::path(folder) / "alsoft.conf";
    std::ofstream(configuration) << "[general]\ndrivers=wave\nsample-type=int16\n[wave]\nfile="
                                 << outputFile.string() << "\n";
    ::setenv("ALSOFT_CONF", configuration.c_str(), 1);
    // It would choose the output over the configuration.
    ::unsetenv("ALSOFT_DRIVERS");

    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::filesystem::remove_all(folder);
    Core::Sound::EndProcess(status);
}
