#pragma once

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

// Splits output into lines at "\r\n", "\r" or "\n"; text after the last break is a line of its own.
std::vector<std::string> SplitLines(std::string_view text);

std::string JoinLines(const std::vector<std::string>& lines, std::string_view separator);

} // namespace Core::Sound
