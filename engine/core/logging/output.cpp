#include "output.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <execinfo.h>
#include <fstream>
#include <memory>
#include <pthread.h>
#include <unistd.h>

namespace Core::Logging::Output
{

namespace
{

// A write to a pipe whose reader has gone raises SIGPIPE in the writing thread, and by default that
// ends the process. For the length of one log write the signal is held back in this thread alone,
// and the one the write raised is taken back: a lost log line is only a failed write. The rest of
// the process, and the programs it starts, keep the default.
class PipeSignalHeldBack
{
  public:
    PipeSignalHeldBack()
    {
        sigemptyset(&pipeSignal_);
        sigaddset(&pipeSignal_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal_, &previousMask_);
        sigset_t pending;
        sigpending(&pending);
        pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
    }
    PipeSignalHeldBack(const PipeSignalHeldBack&) = delete;
    PipeSignalHeldBack& operator=(const PipeSignalHeldBack&) = delete;
    ~PipeSignalHeldBack() { pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr); }

    // After a write failed on a pipe without reader. A signal that was pending before is not ours
    // to take: the two are one pending signal now, and it stays for whoever it was meant for.
    void TakeBackOurs()
    {
        if (pendingBefore_)
            return;
        const timespec noWait{};
        while (sigtimedwait(&pipeSignal_, nullptr, &noWait) < 0 && errno == EINTR)
        {
        }
    }

  private:
    sigset_t pipeSignal_;
    sigset_t previousMask_;
    bool pendingBefore_ = false;
};

bool Traced()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("TracerPid:", 0) == 0)
            return std::atoi(line.c_str() + 10) != 0;
    }
    return false;
}

void IgnoreTrap(int) {}

// A tracer sees the trap before the process does. A debugger takes it and stops the process there;
// any other tracer (of system calls or of library calls) hands it back, and the default action would
// then end the process. A handler that does nothing lets the process go on after such a hand-back,
// while a debugger, which keeps the trap, still stops. A disposition someone else chose stays.
// Answers whether a handed-back trap is harmless.
bool MakeHandedBackTrapHarmless()
{
    struct sigaction current
    {
    };
    if (sigaction(SIGTRAP, nullptr, &current) != 0)
        return false;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL)
        return true;
    struct sigaction harmless
    {
    };
    harmless.sa_handler = IgnoreTrap;
    sigemptyset(&harmless.sa_mask);
    harmless.sa_flags = SA_RESTART;
    return sigaction(SIGTRAP, &harmless, nullptr) == 0;
}

} // namespace

void WriteWhole(std::string_view text)
{
    PipeSignalHeldBack pipeSignal;
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0)
    {
        const ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            if (errno == EPIPE)
                pipeSignal.TakeBackOurs();
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void BreakIfDebuggerAttached()
{
    // Without a tracer the process's own handling of the trap is never touched.
    if (!Traced())
        return;
    static const bool harmless = MakeHandedBackTrapHarmless();
    if (harmless)
        std::raise(SIGTRAP);
}

std::string CurrentStackTrace()
{
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
    std::string trace;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            trace.push_back('\n');
        trace += symbols ? symbols.get()[i] : "?";
    }
    return trace;
}

} // namespace Core::Logging::Output
