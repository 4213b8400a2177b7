// Logs at every level, then says that it went on: run on its own, under a tracer or a debugger.
#include "engine/core/logging/logger.hpp"

#include <cstdio>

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
