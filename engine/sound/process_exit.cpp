#include "engine/sound/process_exit.hpp"

#include <cstdio>
#include <iostream>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Core::Sound
{

void EndProcess(int status)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // Ends the process with the sanitizer's own status when it finds a leak.
    __lsan_do_leak_check();
#endif
    ::_exit(status);
}

} // namespace Core::Sound
