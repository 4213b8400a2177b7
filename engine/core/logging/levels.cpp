/*
 * Formats each level's message as one line on standard output; Warning and Error first break into
 * an attached debugger, and Error also adds the current stack trace.
 */
#include "levels.hpp"

#include "output.hpp"

#include <string>

namespace Core::Logging
{

namespace
{

void WriteLine(std::string_view prefix, std::string_view text, std::string_view suffix)
{
    std::string line;
    // Sized for the three parts plus the newline, so the line goes out in one write.
    line.reserve(prefix.size() + text.size() + suffix.size() + 1);
    line.append(prefix).append(text).append(suffix).push_back('\n');
    Output::WriteWhole(line);
}

} // namespace

void Info::Log(std::string_view) {}

void Warning::Log(std::string_view message)
{
    Output::BreakIfDebuggerAttached();
    WriteLine("[WARN] ", message, "");
}

void Error::Log(std::string_view message)
{
    Output::BreakIfDebuggerAttached();
    WriteLine("#[ERROR] ", message, "#");
    Output::WriteWhole(Output::CurrentStackTrace());
}

void Critical::Log(std::string_view message)
{
    WriteLine("[CRITICAL] ", message, "");
}

} // namespace Core::Logging
