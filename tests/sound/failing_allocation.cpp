#include "tests/sound/failing_allocation.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

std::atomic<std::thread::id> failingThread{};
// 0 while disarmed.
std::atomic<std::size_t> failingSize{0};

void* Allocate(std::size_t size)
{
    if (size == failingSize.load(std::memory_order_acquire) &&
        std::this_thread::get_id() == failingThread.load(std::memory_order_acquire))
    {
        std::size_t armed = size;
        if (failingSize.compare_exchange_strong(armed, 0, std::memory_order_acq_rel))
            throw std::bad_alloc();
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

} // namespace

namespace SoundTests
{

void FailNextAllocation(std::thread::id thread, std::size_t size)
{
    failingThread.store(thread, std::memory_order_release);
    failingSize.store(size, std::memory_order_release);
}

} // namespace SoundTests

// Every form that a plain delete may meet, so that all of them agree on malloc and free. The array
// forms of the standard library end in these.
void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
