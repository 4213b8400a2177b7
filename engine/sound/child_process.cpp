/*
 * Runs a program as a child process through posix_spawn, with standard input on /dev/null and
 * standard output and error on two pipes. StartedChild creates the pipes, spawns with
 * SpawnSettings and closes its own write ends. Wait then drains both pipes with poll until the
 * child has closed them, and reaps the child with waitpid. The async variant runs that Wait on a
 * detached thread that completes a completion source. SplitLines and JoinLines reshape the
 * captured output.
 */
#include "engine/sound/child_process.hpp"

#include "engine/sound/file_not_found_error.hpp"

#include "engine/core/async/completion_source.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <memory>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to the spawn calls so the child inherits this process's environment.
extern char** environ;

namespace Core::Sound
{

namespace
{

// The posix_spawn functions return their error code instead of setting errno, so the caller hands
// the code in.
[[noreturn]] void ThrowErrno(int error, const std::string& what)
{
    throw std::system_error(error, std::generic_category(), what);
}

// Both ends close on exec, so a child started meanwhile by another thread inherits neither.
struct Pipe
{
    int Read = -1;
    int Write = -1;

    Pipe()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            ThrowErrno(errno, "Cannot create a pipe");
        Read = ends[0];
        Write = ends[1];
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe()
    {
        CloseRead();
        CloseWrite();
    }

    void CloseRead() { Close(Read); }
    void CloseWrite() { Close(Write); }

  private:
    // Resetting to -1 makes a second close harmless, as when the destructor runs after CloseWrite.
    static void Close(int& fd)
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
};

class SpawnSettings
{
  public:
    // The file actions run in the child in this order. Descriptors made by dup2 lack
    // close-on-exec, so only the new 1 and 2 survive exec, while the original pipe ends close.
    SpawnSettings(const Pipe& output, const Pipe& error)
    {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        Check(posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
        Check(posix_spawn_file_actions_adddup2(&actions_, output.Write, STDOUT_FILENO));
        Check(posix_spawn_file_actions_adddup2(&actions_, error.Write, STDERR_FILENO));

        // The calling thread may block signals or the process ignore SIGPIPE; the child starts clean.
        sigset_t none;
        sigemptyset(&none);
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        Check(posix_spawnattr_setsigmask(&attributes_, &none));
        Check(posix_spawnattr_setsigdefault(&attributes_, &pipeSignal));
        // The mask and the default set take effect only with these flags.
        Check(posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
    ~SpawnSettings()
    {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }

    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attributes_; }

  private:
    static void Check(int result)
    {
        if (result != 0)
            ThrowErrno(result, "Cannot prepare a child process");
    }

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// argv is the program name, each argument, then a null terminator, hence the reserve of two extra.
// The pointers stay valid while the strings live through the spawn call.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const SpawnSettings& settings)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // A name with a slash is a path; a bare name goes through the search path.
    const bool isPath = program.find('/') != std::string::npos;
    pid_t pid = -1;
    const int result = isPath ? posix_spawn(&pid, program.c_str(), settings.Actions(), settings.Attributes(),
                                            argv.data(), environ)
                              : posix_spawnp(&pid, program.c_str(), settings.Actions(), settings.Attributes(),
                                             argv.data(), environ);
    // Only ENOENT becomes FileNotFoundError; any other code is a system_error.
    if (result == ENOENT)
        throw FileNotFoundError("File not found: " + program, program);
    if (result != 0)
        ThrowErrno(result, "Cannot start " + program);
    return pid;
}

// Reads both pipes as data arrives until the child has closed both.
void Drain(Pipe& output, Pipe& error, ChildProcessResult& result)
{
    // Both pipes are polled together: blocking on one while the child fills the other would stall
    // both processes.
    std::array<pollfd, 2> fds{pollfd{output.Read, POLLIN, 0}, pollfd{error.Read, POLLIN, 0}};
    std::array<std::string*, 2> targets{&result.StandardOutput, &result.StandardError};
    std::array<char, 65536> buffer;
    int open = 2;
    while (open > 0)
    {
        if (poll(fds.data(), fds.size(), -1) < 0)
        {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno, "Cannot wait for a child process's output");
        }
        for (std::size_t k = 0; k < fds.size(); ++k)
        {
            if (fds[k].fd < 0 || fds[k].revents == 0)
                continue;
            // A hangup with no data left reads 0, which retires that pipe.
            const ssize_t count = read(fds[k].fd, buffer.data(), buffer.size());
            if (count > 0)
            {
                targets[k]->append(buffer.data(), static_cast<std::size_t>(count));
            }
            else if (count == 0 || errno != EINTR)
            {
                // End of data, or a read error other than EINTR, retires the pipe. After EINTR it
                // is polled again. errno is looked at only when count is negative.
                fds[k].fd = -1; // poll skips negative descriptors
                --open;
            }
        }
    }
}

int WaitForExit(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
            ThrowErrno(errno, "Cannot wait for a child process");
    }
    // For example, a normal exit with 3 gives 3, and an end by signal 9 gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// A started child and the ends of its output pipes. Whoever drops it without waiting reaps the child
// then: closing the pipes first ends any write it is blocked on.
class StartedChild
{
  public:
    // Should Spawn throw, the pipes close through their own destructors and there is no child to
    // reap.
    StartedChild(const std::string& program, const std::vector<std::string>& arguments)
    {
        const SpawnSettings settings(output_, error_);
        pid_ = Spawn(program, arguments, settings);
        // The child holds its own copies now; ours would keep the pipes from ever reporting the end.
        output_.CloseWrite();
        error_.CloseWrite();
    }
    StartedChild(const StartedChild&) = delete;
    StartedChild& operator=(const StartedChild&) = delete;
    ~StartedChild()
    {
        // pid_ is -1 only once Wait has reaped the child; a Wait that threw leaves it set, so the
        // child is still reaped here.
        if (pid_ < 0)
            return;
        output_.CloseRead();
        error_.CloseRead();
        int status = 0;
        // Only interrupted waits are retried; any other failure is given up silently, since a
        // destructor must not throw.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR)
        {
        }
    }

    // Blocks until the child has closed its output and ended.
    ChildProcessResult Wait()
    {
        ChildProcessResult result;
        // Draining has to come first: a child blocked on a full pipe would never exit, and waitpid
        // would wait forever.
        Drain(output_, error_, result);
        result.ExitCode = WaitForExit(pid_);
        pid_ = -1;
        return result;
    }

  private:
    Pipe output_;
    Pipe error_;
    pid_t pid_ = -1;
};

} // namespace

ChildProcessResult RunChildProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    StartedChild child(program, arguments);
    return child.Wait();
}

Async::Task<ChildProcessResult> RunChildProcessAsync(std::string program, std::vector<std::string> arguments)
{
    // The child is constructed before the first co_await, so it starts on the calling thread. The
    // shared pointer keeps it alive for the detached thread however the coroutine ends.
    auto child = std::make_shared<StartedChild>(program, arguments);
    Async::CompletionSource<ChildProcessResult> ended;
    std::thread(
        [child, ended]() mutable
        {
            try
            {
                ended.SetResult(child->Wait());
            }
            catch (...)
            {
                // A poll or waitpid failure in Wait reaches the awaiting coroutine as its
                // exception.
                ended.SetException(std::current_exception());
            }
        })
        .detach();
    ChildProcessResult result = co_await ended;
    co_return result;
}

// Example: "a\r\nb\n\nc" gives "a", "b", "" and "c". A final break adds no empty line, so "a\n"
// gives just "a", and empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t k = 0; k < text.size(); ++k)
    {
        if (text[k] != '\r' && text[k] != '\n')
            continue;
        lines.emplace_back(text.substr(start, k - start));
        // "\r\n" counts as one break by also stepping over the '\n'.
        if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n')
            ++k;
        start = k + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

// The separator goes only between lines: {"a", "b"} with "\r\n" gives "a\r\nb", and no lines give
// an empty string.
std::string JoinLines(const std::vector<std::string>& lines, std::string_view separator)
{
    std::string joined;
    for (std::size_t k = 0; k < lines.size(); ++k)
    {
        if (k > 0)
            joined += separator;
        joined += lines[k];
    }
    return joined;
}

} // namespace Core::Sound
