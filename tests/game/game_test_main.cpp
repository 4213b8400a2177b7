#include "engine/sound/process_exit.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

// The sound thread and OpenAL Soft's mixer threads still run when the tests are done, so the
// process ends the way the game does.
int main(int argc, char** argv)
{
    // OpenAL Soft's silent output, unless the caller chose another; set before any thread exists.
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    testing::InitGoogleTest(&argc, argv);
    Core::Sound::EndProcess(RUN_ALL_TESTS());
}
