// Logs at every level, then says that it went on: run on its own, under a tracer or a debugger.
#include "engine/core/logging/logger.hpp"

#include <cstdio>

// The leak checker cannot run under a tracer, where this program runs; it asks the checker to skip.
extern "C" int __lsan_is_turned_off()
{
    return 1;
}

int main()
{
    using Core::Logging::Logger;
    Logger::Log<Core::Logging::Info>("info");
    Logger::Log<Core::Logging::Warning>("warning");
    Logger::Log<Core::Logging::Error>("error");
    Logger::Log<Core::Logging::Critical>("critical");
    std::puts("\nwent on");
    return 0;
}
