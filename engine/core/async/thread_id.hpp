#pragma once

#include <cstdint>

namespace Core::Async
{

// A small positive number for the calling thread, unique within the process, given on first use.
std::int32_t CurrentThreadId() noexcept;

} // namespace Core::Async
