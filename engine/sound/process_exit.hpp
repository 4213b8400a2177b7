#pragma once

namespace Core::Sound
{

// Ends the process with the status once standard output is flushed, without running static
// destructors or library teardown: the detached sound thread may be inside OpenAL at this moment,
// and OpenAL Soft's mixer threads run for as long as the process does. The entry point ends with
// this instead of returning from main. In an AddressSanitizer build the leak check runs first,
// since the normal exit path that would run it is skipped.
[[noreturn]] void EndProcess(int status);

} // namespace Core::Sound
