#include "engine/core/unmanaged_memory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The refused-allocation test below asks for far more than any address space holds; the
// sanitizers' allocators must then answer null, as the system allocator does, instead of aborting.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace
{
struct Triple
{
    std::uint32_t A, B, C;
};
} // namespace

TEST(UnmanagedMemory, BlockIsZeroFilledAndViewedWhole)
{
    Core::UnmanagedMemory<Triple> memory(1000);
    ASSERT_NE(memory.Pointer(), nullptr);
    EXPECT_EQ(memory.Count(), 1000u);
    const auto view = memory.Span();
    ASSERT_EQ(view.size(), 1000u);
    EXPECT_EQ(view.data(), memory.Pointer());
    EXPECT_TRUE(std::all_of(view.begin(), view.end(),
                            [](const Triple& t) { return t.A == 0 && t.B == 0 && t.C == 0; }));
    view.back().C = 7;
    EXPECT_EQ(memory.Pointer()[999].C, 7u);
    memory.Dispose();
}

TEST(UnmanagedMemory, ZeroElementsLogsAndHoldsNoBlock)
{
    CaptureStdout();
    Core::UnmanagedMemory<std::uint32_t> memory(0);
    const std::string output = GetCapturedStdout();
    EXPECT_EQ(output.rfind("#[ERROR] Size cannot be lower than 0!#\n", 0), 0u) << output;
    EXPECT_EQ(memory.Pointer(), nullptr);
    EXPECT_EQ(memory.Count(), 0u);
    EXPECT_TRUE(memory.Span().empty());
    memory.Dispose();
    EXPECT_EQ(memory.Pointer(), nullptr);
}

TEST(UnmanagedMemory, SecondDisposeFreesNothingAndTheCountStays)
{
    Core::UnmanagedMemory<std::byte> memory(16);
    memory.Dispose();
    memory.Dispose(); // a double free would be caught by AddressSanitizer
    EXPECT_EQ(memory.Pointer(), nullptr);
    EXPECT_EQ(memory.Count(), 16u);
    EXPECT_TRUE(memory.Span().empty());
}

TEST(UnmanagedMemory, SizeProductIsSixtyFourBitAndRefusalThrows)
{
    // 16 MiB × 4,294,967,295 is about 2^56 bytes: no address space holds it. A 32-bit product
    // would wrap to a block just under 4 GiB, which the system would grant.
    using Huge = std::array<std::byte, std::size_t{1} << 24>;
    EXPECT_THROW(Core::UnmanagedMemory<Huge> memory(0xFFFFFFFFu), std::bad_alloc);
}
