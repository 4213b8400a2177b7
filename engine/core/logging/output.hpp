#pragma once

#include <string>
#include <string_view>

namespace Core::Logging::Output
{

// One write for the whole text, so lines of different threads never interleave. A failed write
// (a closed pipe, a full disk) loses the text and nothing more.
void WriteWhole(std::string_view text);

// Breaks into a debugger only when one is attached: any other tracer, or none, and the process goes on.
void BreakIfDebuggerAttached();

// The calling thread's stack, one frame a line, with no line break after the last frame.
std::string CurrentStackTrace();

} // namespace Core::Logging::Output
