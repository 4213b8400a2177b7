#include "tests/sound/wave_output.hpp"
#include "tests/support/temporary_directory.hpp"

#include "engine/sound/process_exit.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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
    int status = 0;
    {
        const TestSupport::TemporaryDirectory folder;
        outputFile = folder.PathOf("out.wav");
        const std::string configuration = folder.Write(
            "alsoft.conf",
            "[general]\ndrivers=wave\nsample-type=int16\n[wave]\nfile=" + outputFile.string() + "\n");
        ::setenv("ALSOFT_CONF", configuration.c_str(), 1);
        // It would choose the output over the configuration.
        ::unsetenv("ALSOFT_DRIVERS");

        testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    Core::Sound::EndProcess(status);
}
