/*
 * Checks the Logger's output format and behaviour. Info prints nothing, Warning writes one [WARN]
 * line that can carry a resource's Guid, and Error writes a #-framed line followed directly by a
 * stack trace; lines from several threads must stay whole. Other tests run the logging child
 * program as its own process (plain, under strace and under gdb) and collect its merged output
 * through popen. They check that every level prints, that the program carries on and that a
 * debugger stops twice. A death test points stdout at a pipe with no reader and checks that the
 * process goes on with SIGPIPE left at its default.
 */
#include "engine/core/engine_resource.hpp"
#include "engine/core/logging/logger.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Core::Logging::Logger;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace
{
class PlainResource : public Core::EngineResource
{
};

struct Ended
{
    // The exit code, or 128 + the signal that ended the program.
    int Status;
    std::string Output;
};

// Runs a shell command line and collects its standard output and error.
Ended RunCommand(const std::string& command)
{
    // Appending 2>&1 merges standard error into the pipe, so the collected output holds both
    // streams.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return {-1, "could not start " + command};
    std::string output;
    char buffer[4096];
    // fread returns 0 at end of stream or on error, which ends the loop.
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, read);
    const int status = ::pclose(pipe);
    // For example, a child killed by SIGTRAP (5) yields 133, and a normal exit yields its own exit
    // code.
    return {WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status), output};
}

int Occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    // The search resumes past each match, so overlapping matches are not counted; for example,
    // "aa" occurs once in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
} // namespace

TEST(Logging, InfoPrintsNothingInEitherForm)
{
    PlainResource resource;
    CaptureStdout();
    Logger::Log<Core::Logging::Info>("quiet");
    Logger::Log<Core::Logging::Info>(resource, "quiet");
    EXPECT_EQ(GetCapturedStdout(), "");
}

TEST(Logging, WarningAboutAResourceIsOneLineWithItsGuid)
{
    PlainResource resource;
    CaptureStdout();
    Logger::Log<Core::Logging::Warning>(resource, "GL error");
    // The resource form places the Guid's text between the tag and the message.
    EXPECT_EQ(GetCapturedStdout(), "[WARN] " + resource.Id.ToString() + " GL error\n");
}

TEST(Logging, ErrorLineIsFollowedDirectlyByTheStackTrace)
{
    CaptureStdout();
    Logger::Log<Core::Logging::Error>("Size cannot be lower than 0!");
    Logger::Log<Core::Logging::Warning>("next");
    const std::string output = GetCapturedStdout();

    const std::string head = "#[ERROR] Size cannot be lower than 0!#\n";
    // rfind starting at position 0 can only match at the very start, so this asserts that the
    // output begins with the error line.
    ASSERT_EQ(output.rfind(head, 0), 0u) << output;
    const std::string tail = "[WARN] next\n";
    ASSERT_GT(output.size(), head.size() + tail.size());
    EXPECT_EQ(output.substr(output.size() - tail.size()), tail);
    const std::string trace = output.substr(head.size(), output.size() - head.size() - tail.size());
    EXPECT_FALSE(trace.empty());
    EXPECT_NE(trace.back(), '\n') << "no line break is added after the trace";
}

TEST(Logging, CriticalWritesItsText)
{
    CaptureStdout();
    Logger::Log<Core::Logging::Critical>("There is none known thread for EngineTask!");
    EXPECT_NE(GetCapturedStdout().find("There is none known thread for EngineTask!\n"), std::string::npos);
}

TEST(Logging, LinesOfManyThreadsNeverMix)
{
    CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 200; ++i)
                    Logger::Log<Core::Logging::Warning>(std::string(40, static_cast<char>('a' + t)));
            });
    for (auto& thread : threads)
        thread.join();
    std::istringstream lines(GetCapturedStdout());
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
    {
        ++count;
        // Each line is the 7-character "[WARN] " tag plus 40 copies of one thread's letter, 47
        // characters in all. Finding no character from index 7 that differs from the last one
        // shows that no other thread's letters got in.
        ASSERT_EQ(line.size(), 47u);
        EXPECT_EQ(line.find_first_not_of(line.back(), 7), std::string::npos) << line;
    }
    // Four threads each log 200 lines, so 800 whole lines are expected.
    EXPECT_EQ(count, 800);
}

TEST(Logging, WithoutATracerOrUnderOneThatIsNoDebuggerEveryLevelLogsAndTheProgramGoesOn)
{
    const std::string child = VD_LOGGING_CHILD;
    // A system call tracer is what one runs to see why a file is not found.
    for (const std::string& command : {child, "strace -f -o /dev/null " + child})
    {
        SCOPED_TRACE(command);
        const Ended ended = RunCommand(command);
        EXPECT_EQ(ended.Status, 0) << ended.Output;
        // The warning line must be followed directly by the #-framed error line.
        EXPECT_NE(ended.Output.find("[WARN] warning\n#[ERROR] error#\n"), std::string::npos) << ended.Output;
        EXPECT_NE(ended.Output.find("critical\n"), std::string::npos) << ended.Output;
        EXPECT_NE(ended.Output.find("\nwent on\n"), std::string::npos) << ended.Output;
    }
}

TEST(Logging, ADebuggerStopsAtAWarningAndAnErrorAndTheProgramGoesOnWhenContinued)
{
    // gdb in batch mode runs the child and then continues twice, once past each stop.
    const Ended ended = RunCommand("gdb -batch -nx -ex run -ex continue -ex continue " VD_LOGGING_CHILD);
    // Exactly two SIGTRAP stops are expected. The second comes after the warning's line and before
    // the error's line, so the other levels add no stop.
    EXPECT_EQ(Occurrences(ended.Output, "received signal SIGTRAP"), 2) << ended.Output;
    const auto warning = ended.Output.find("[WARN] warning");
    const auto secondStop = ended.Output.rfind("received signal SIGTRAP");
    const auto error = ended.Output.find("#[ERROR] error#");
    ASSERT_NE(warning, std::string::npos) << ended.Output;
    ASSERT_NE(error, std::string::npos) << ended.Output;
    EXPECT_LT(warning, secondStop) << "the error's stop comes after the warning's line";
    EXPECT_LT(secondStop, error) << "and before the error's line";
    EXPECT_NE(ended.Output.find("\nwent on\n"), std::string::npos) << ended.Output;
    EXPECT_NE(ended.Output.find("exited normally"), std::string::npos) << ended.Output;
}

TEST(Logging, ALineToAPipeWhoseReaderHasGoneIsLostAndTheProcessGoesOn)
{
    // The threadsafe style re-executes the test binary for the child, so the pipe and signal
    // checks run in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Closing the read end before redirecting stdout leaves every log write without a reader. The
    // child exits 0 and prints "went on" only if both calls returned and SIGPIPE is left
    // unblocked, not pending and at SIG_DFL; otherwise it exits 3.
    EXPECT_EXIT(
        {
            int ends[2];
            if (::pipe(ends) != 0)
                std::_Exit(2);
            ::close(ends[0]);
            ::dup2(ends[1], STDOUT_FILENO);
            Logger::Log<Core::Logging::Warning>("nobody reads this");
            Logger::Log<Core::Logging::Error>("nor this");
            // Other writes keep the default: the signal is neither left blocked nor pending, nor ignored.
            sigset_t blocked;
            sigset_t pending;
            struct sigaction action
            {
            };
            pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
            sigpending(&pending);
            sigaction(SIGPIPE, nullptr, &action);
            if (sigismember(&blocked, SIGPIPE) || sigismember(&pending, SIGPIPE) || action.sa_handler != SIG_DFL)
                std::_Exit(3);
            std::fputs("went on", stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "went on");
}
