#include "output.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <execinfo.h>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace Core::Logging::Output
{

void WriteWhole(std::string_view text)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0)
    {
        const ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

namespace
{

bool DebuggerAttached()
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

} // namespace

void BreakIfDebuggerAttached()
{
    if (DebuggerAttached())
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
