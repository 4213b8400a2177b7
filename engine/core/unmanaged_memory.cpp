/*
 * Backs UnmanagedMemory: zero-filled allocation through calloc, release through free, and the
 * length check for span views.
 */
#include "unmanaged_memory.hpp"

#include "logging/logger.hpp"

#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>

namespace Core::Detail
{

void* AllocateZeroed(std::uint32_t count, std::size_t elementSize)
{
    if (count == 0)
    {
        Logging::Logger::Log<Logging::Error>("Size cannot be lower than 0!");
        return nullptr;
    }
    // Widened before multiplying; where size_t is 32 bits the check below matters, e.g. 2^31
    // elements of 4 bytes give 2^33 and throw std::bad_alloc.
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * elementSize;
    if (bytes > std::numeric_limits<std::size_t>::max())
        throw std::bad_alloc();
    void* block = std::calloc(static_cast<std::size_t>(bytes), 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void Free(void* block)
{
    // free ignores nullptr, so Dispose can run again after the pointer is cleared.
    std::free(block);
}

std::size_t CheckedViewLength(std::uint32_t count)
{
    if (count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::out_of_range("A native block is viewable only up to 2,147,483,647 elements");
    return count;
}

} // namespace Core::Detail
