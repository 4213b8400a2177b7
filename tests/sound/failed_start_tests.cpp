/*
 * Runs the failed-start probe as a child process in an environment where the sound device cannot
 * start, and checks that it exits with status 0, prints the device's error line exactly once, and
 * reports which operations completed. The two cases differ only in how the start fails: OpenAL
 * Soft finds no output of the requested name, or a library of OpenAL's name loaded ahead of the
 * real one lacks its entry points. The expected report is the same for both.
 */
#include "engine/sound/child_process.hpp"
#include "tests/support/occurrences.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Core::Sound::ChildProcessResult;
using Core::Sound::RunChildProcess;
using TestSupport::Occurrences;

namespace
{

// The probe in an environment of the case's choosing, through env(1): no shell in between.
ChildProcessResult RunProbe(const std::vector<std::string>& environment)
{
    // env(1) reads the leading NAME=VALUE arguments as settings and the first other argument as
    // the program, so the settings must come first, then the probe, then the probe's own argument:
    // a sound path that does not exist.
    std::vector<std::string> arguments = environment;
    arguments.push_back(VD_FAILED_START_PROBE);
    arguments.push_back("/nonexistent/missing.wav");
    return RunChildProcess("env", arguments);
}

// One line for each Report call, in the probe's order: the first and the last three operations are
// expected to still be waiting, the other four to have completed.
const std::string Outcomes = "CreateSource before: waiting\n"
                             "LoadSound empty: completed\n"
                             "LoadSound missing: completed\n"
                             "Play empty sound: completed\n"
                             "Play no source: completed\n"
                             "CreateSource after: waiting\n"
                             "UseListener: waiting\n"
                             "Stop: waiting\n";

} // namespace

TEST(FailedStart, WithoutADeviceOperationsWaitAndTheProcessStillEndsCleanly)
{
    // OpenAL Soft finds no output of that name.
    const ChildProcessResult result = RunProbe({"ALSOFT_DRIVERS=vd-no-such-output"});
    EXPECT_EQ(result.ExitCode, 0) << result.StandardOutput << result.StandardError;
    EXPECT_EQ(Occurrences(result.StandardOutput, "#[ERROR] Cant create OpenAL new device#\n"), 1u)
        << result.StandardOutput;
    // This is a search rather than an equality check, because the same output also holds the
    // device's error line.
    EXPECT_NE(result.StandardOutput.find(Outcomes), std::string::npos) << result.StandardOutput;
}

TEST(FailedStart, WithoutOpenAlsEntryPointsOperationsWaitAndTheProcessStillEndsCleanly)
{
    // A library named like OpenAL Soft, found first, that lacks its entry points.
    const ChildProcessResult result = RunProbe({std::string("LD_LIBRARY_PATH=") + VD_FAKE_OPENAL_DIR});
    EXPECT_EQ(result.ExitCode, 0) << result.StandardOutput << result.StandardError;
    EXPECT_EQ(Occurrences(result.StandardOutput, "#[ERROR] Cant create OpenAL context#\n"), 1u)
        << result.StandardOutput;
    EXPECT_NE(result.StandardOutput.find(Outcomes), std::string::npos) << result.StandardOutput;
}
