#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace TestSupport
{

// A program started with a changed environment, its standard output and error collected.
class ChildProcess
{
  public:
    // Variables mapped to std::nullopt are removed from the environment; others are set.
    ChildProcess(const std::string& program,
                 const std::map<std::string, std::optional<std::string>>& changes);
    // The same with arguments, started in the given working directory (the test's own when empty).
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::optional<std::string>>& changes,
                 const std::string& workingDirectory = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }

    // The exit status once the program has ended within the time; nullopt while it still runs.
    // A program ended by a signal answers 128 + the signal.
    std::optional<int> WaitFor(std::chrono::milliseconds patience);
    bool IsRunning();

    // Everything written so far.
    const std::string& Output();

  private:
    void Drain(int timeoutMilliseconds);

    pid_t pid_ = -1;
    int output_ = -1;
    std::optional<int> status_;
    std::string collected_;
};

} // namespace TestSupport
