#pragma once

#include "engine/core/async/task.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Core::Sound
{

struct ChildProcessResult
{
    // The program's exit status, or 128 plus the signal number when a signal ended it.
    int ExitCode = 0;
    std::string StandardOutput;
    std::string StandardError;
};

// Starts the program directly, never through a shell, so each argument reaches it exactly as given.
// A program name without a '/' is looked up on the search path. Standard input is /dev/null;
// standard output and standard error are drained together while the program runs, so neither a
// full pipe nor a prompt can stall it. Blocks until the program ends.
// Throws FileNotFoundError ("File not found: " and the program) when there is no such program,
// std::system_error when it cannot be started for another reason.
ChildProcessResult RunChildProcess(const std::string& program, const std::vector<std::string>& arguments);

// Starts the program as RunChildProcess does, on the calling thread (a failure to start ends the
// task before the call returns), and completes once it has ended. A thread of the child's own
// drains its output and reaps it, and the awaiting coroutine goes on there: no worker of the
// shared pool waits for a program, however long it runs.
Async::Task<ChildProcessResult> RunChildProcessAsync(std::string program, std::vector<std::string> arguments);

// Splits output into lines at "\r\n", "\r" or "\n"; text after the last break is a line of its own.
std::vector<std::string> SplitLines(std::string_view text);

std::string JoinLines(const std::vector<std::string>& lines, std::string_view separator);

} // namespace Core::Sound
