/*
 * Starts a program with posix_spawn under an edited copy of the environment, sending its standard
 * output and error into one pipe. Drain is the only reader of that pipe, called from WaitFor and
 * Output, and appends what it reads to collected_. WaitFor polls waitpid while draining 10 ms at a
 * time; once the status is known it reads to end of file, so Output then holds everything. The
 * destructor kills and reaps a child whose status was never taken, then closes the pipe.
 */
#include "child_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace TestSupport
{

ChildProcess::ChildProcess(const std::string& program,
                           const std::map<std::string, std::optional<std::string>>& changes)
    : ChildProcess(program, {}, changes)
{
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::optional<std::string>>& changes,
                           const std::string& workingDirectory)
{
    // Keeps each inherited variable whose name is not in changes, then appends those changes that
    // carry a value, so a nullopt simply drops its variable.
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string entry(*variable);
        if (!changes.contains(entry.substr(0, entry.find('='))))
            environment.push_back(entry);
    }
    for (const auto& [name, value] : changes)
    {
        if (value)
            environment.push_back(name + "=" + *value);
    }
    // Points into the strings of environment, which must outlive the spawn call.
    std::vector<char*> environmentPointers;
    for (auto& entry : environment)
        environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);

    int pipe[2];
    // Close-on-exec keeps both original ends out of the program; dup2 gives it fresh copies on 1
    // and 2, which do not carry the flag.
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argumentPointers;
    for (auto& argument : argumentTexts)
        argumentPointers.push_back(argument.data());
    argumentPointers.push_back(nullptr);
    // A bare name is looked up on the search path, as a shell would.
    const int failed = program.find('/') == std::string::npos
                           ? posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argumentPointers.data(),
                                          environmentPointers.data())
                           : posix_spawn(&pid_, program.c_str(), &actions, nullptr, argumentPointers.data(),
                                         environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    output_ = pipe[0];
    // posix_spawn reports its error as the return value rather than through errno, hence
    // strerror(failed).
    if (failed != 0)
    {
        ::close(output_);
        throw std::runtime_error("Could not start " + program + ": " + std::strerror(failed));
    }
}

ChildProcess::~ChildProcess()
{
    // An empty status_ means the child was never reaped, so it is killed and waited for to leave
    // no zombie.
    if (!status_ && pid_ > 0)
    {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (output_ >= 0)
        ::close(output_);
}

void ChildProcess::Drain(int timeoutMilliseconds)
{
    if (output_ < 0)
        return;
    pollfd descriptor{output_, POLLIN, 0};
    // Returns without reading on timeout or poll error; each call reads at most 4096 bytes, so
    // callers loop.
    if (::poll(&descriptor, 1, timeoutMilliseconds) <= 0)
        return;
    char buffer[4096];
    const ssize_t read = ::read(output_, buffer, sizeof buffer);
    if (read > 0)
        collected_.append(buffer, static_cast<std::size_t>(read));
    else if (read == 0)
    {
        ::close(output_);
        output_ = -1;
    }
}

bool ChildProcess::IsRunning()
{
    // Zero patience gives one pass of WaitFor: a 10 ms drain and one non-blocking waitpid.
    return !WaitFor(std::chrono::milliseconds(0)).has_value();
}

std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!status_)
    {
        Drain(10);
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_)
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        else if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    if (status_)
    {
        // After exit, drains with one-second polls until end of file, so all output written before
        // the exit is kept.
        while (output_ >= 0)
            Drain(1000);
    }
    return status_;
}

const std::string& ChildProcess::Output()
{
    // Drain(0) reads at most one chunk that is ready now, so output stays partial until WaitFor
    // has seen the exit.
    Drain(0);
    return collected_;
}

} // namespace TestSupport
