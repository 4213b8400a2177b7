#pragma once

#include <cstddef>
#include <thread>

namespace SoundTests
{

// Makes the next allocation through operator new of exactly `size` bytes on `thread` fail with
// std::bad_alloc, once. Linking failing_allocation.cpp replaces the global operator new and delete
// of the whole test program with ones on malloc and free; they fail nothing until armed.
void FailNextAllocation(std::thread::id thread, std::size_t size);

} // namespace SoundTests
