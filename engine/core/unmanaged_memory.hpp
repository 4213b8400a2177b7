#pragma once

#include "disposable.hpp"

#include <cstdint>
#include <span>
#include <type_traits>

namespace Core
{

namespace Detail
{
// Zero-filled block of count × size bytes, the product taken in 64 bits; nullptr and a logged
// Error for a count of 0; std::bad_alloc when the system refuses the block.
void* AllocateZeroed(std::uint32_t count, std::size_t elementSize);
void Free(void* block);
// The count as a view length; above 2,147,483,647 it throws std::out_of_range.
std::size_t CheckedViewLength(std::uint32_t count);
} // namespace Detail

// Owner of one zero-filled native block of T elements. The block is freed by Dispose, and also
// when its owner goes away: nobody could reach it afterwards.
template <typename T> class UnmanagedMemory final : public IDisposable
{
    static_assert(std::is_trivially_copyable_v<T>, "native blocks hold plain values only");

  public:
    explicit UnmanagedMemory(std::uint32_t count)
        : elements_(static_cast<T*>(Detail::AllocateZeroed(count, sizeof(T)))), count_(count)
    {
    }

    UnmanagedMemory(const UnmanagedMemory&) = delete;
    UnmanagedMemory& operator=(const UnmanagedMemory&) = delete;
    ~UnmanagedMemory() override { Dispose(); }

    T* Pointer() const { return elements_; }
    // Kept after Dispose.
    std::uint32_t Count() const { return count_; }

    // Views are limited to a signed 32-bit length; a larger block throws std::out_of_range.
    // A disposed block has an empty view.
    std::span<T> Span() const
    {
        if (elements_ == nullptr)
            return {};
        return std::span<T>(elements_, Detail::CheckedViewLength(count_));
    }

    void Dispose() override
    {
        Detail::Free(elements_);
        elements_ = nullptr;
    }

  private:
    T* elements_;
    std::uint32_t count_;
};

} // namespace Core
