/*
 * Runs real child processes through RunChildProcess, mostly by way of /bin/sh. The tests check
 * exit codes, separate capture of standard output and standard error, empty standard input, the
 * working directory, and the error for a program that cannot be started. SplitLines is checked on
 * each kind of line end. The ChildProcess tests run under the InTempFolder fixture.
 */
#include "engine/sound/child_process.hpp"
#include "engine/sound/file_not_found_error.hpp"
#include "tests/sound/temp_folder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using Core::Sound::ChildProcessResult;
using Core::Sound::FileNotFoundError;
using Core::Sound::RunChildProcess;
using Core::Sound::SplitLines;
using testing::ElementsAre;

namespace
{

ChildProcessResult RunShell(const std::string& script, std::vector<std::string> arguments = {})
{
    // With sh -c, the word after the script becomes $0 and the rest become $1 onward, so "sh"
    // fills $0 and every caller argument reaches "$@" unchanged.
    arguments.insert(arguments.begin(), {"-c", script, "sh"});
    return RunChildProcess("/bin/sh", arguments);
}

} // namespace

using ChildProcess = InTempFolder;

TEST_F(ChildProcess, PassesEachArgumentVerbatimWithoutAShell)
{
    const std::vector<std::string> arguments{"a b",           "'q'", "\"d\"", "$(touch pwned)",
                                             "`touch pwned`", "-x",  "",      "; touch pwned"};
    // printf repeats its format for each argument, so each argument prints on its own bracketed
    // line. The brackets make the empty argument and any kept spaces visible.
    const ChildProcessResult result = RunShell("printf '[%s]\\n' \"$@\"", arguments);

    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.StandardOutput,
              "[a b]\n['q']\n[\"d\"]\n[$(touch pwned)]\n[`touch pwned`]\n[-x]\n[]\n[; touch pwned]\n");
    // Had any argument been read by a shell, one of the three command substitutions or the
    // semicolon would have created this file.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(ChildProcess, ReportsTheExitCodeAndSignals)
{
    EXPECT_EQ(RunShell("exit 7").ExitCode, 7);
    // A child killed by signal 9 is reported as 128 + 9 = 137, the shell's convention for a death
    // by signal.
    EXPECT_EQ(RunShell("kill -9 $$").ExitCode, 128 + 9);
}

TEST_F(ChildProcess, DrainsStandardErrorWhileStandardOutputIsStillOpen)
{
    // A megabyte on standard error before anything on standard output: reading the two one after
    // the other would leave the child stuck on a full pipe.
    const ChildProcessResult result = RunShell("head -c 1048576 /dev/zero >&2; printf out; printf err >&2");

    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.StandardOutput, "out");
    // One mebibyte of zero bytes followed by the three bytes of "err", in the order they were
    // written.
    ASSERT_EQ(result.StandardError.size(), 1048576u + 3);
    EXPECT_EQ(result.StandardError.substr(1048576), "err");
}

TEST_F(ChildProcess, StandardInputIsEmptySoAPromptGetsNoAnswer)
{
    const ChildProcessResult result =
        RunShell("if read answer; then echo \"got $answer\"; else echo eof; fi");
    EXPECT_EQ(result.StandardOutput, "eof\n");
}

TEST_F(ChildProcess, RunsFromTheCurrentDirectory)
{
    WriteText("marker", "here");
    EXPECT_EQ(RunShell("cat marker").StandardOutput, "here");
}

TEST_F(ChildProcess, MissingProgramIsFileNotFound)
{
    // One relative path and one bare name looked up on the search path. Both must raise
    // FileNotFoundError carrying the name exactly as given.
    for (const std::string program : {"./no-such-program", "vd-no-such-program-on-the-path"})
    {
        try
        {
            RunChildProcess(program, {});
            ADD_FAILURE() << program << " started";
        }
        catch (const FileNotFoundError& error)
        {
            EXPECT_EQ(std::string(error.what()), "File not found: " + program);
            EXPECT_EQ(error.FileName(), program);
        }
    }
}

TEST(SplitLines, BreaksAtEveryKindOfLineEnd)
{
    EXPECT_THAT(SplitLines("A\nB\n"), ElementsAre("A", "B"));
    EXPECT_THAT(SplitLines("A\r\nB"), ElementsAre("A", "B"));
    // Progress lines end in a bare carriage return.
    EXPECT_THAT(SplitLines("size=1\rsize=2\r\n\nend"), ElementsAre("size=1", "size=2", "", "end"));
    // A lone line end gives one empty line, while an empty string gives no lines at all.
    EXPECT_THAT(SplitLines("\n"), ElementsAre(""));
    EXPECT_THAT(SplitLines(""), ElementsAre());
}
