#pragma once

#include <cstddef>
#include <string>

namespace TestSupport
{

// How often the part stands in the text, overlapping ones included: a log line counted in output.
inline std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace TestSupport
