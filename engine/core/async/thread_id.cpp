/*
 * Numbers threads in order of first call, from 1, each keeping its number.
 */
#include "thread_id.hpp"

#include <atomic>

namespace Core::Async
{

std::int32_t CurrentThreadId() noexcept
{
    static std::atomic<std::int32_t> next{1};
    thread_local const std::int32_t id = next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

} // namespace Core::Async
