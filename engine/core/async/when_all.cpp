/*
 * Void when-all: starts every child, waits on the latch, then rethrows the earliest listed fault.
 */
#include "when_all.hpp"

namespace Core::Async
{

Task<void> WhenAll(std::vector<Task<void>> tasks)
{
    std::vector<Detail::WhenAllSlot<void>> slots(tasks.size());
    Detail::WhenAllLatch latch{tasks.size()};
    Detail::AwaitChildren(tasks, slots, latch);
    co_await latch;
    Detail::RethrowFirstFault(slots);
}

} // namespace Core::Async
