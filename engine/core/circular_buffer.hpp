#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Core
{

// A fixed ring of the last values of a stream; the newest is read in place. One thread at a time.
template <typename T> class CircularBuffer
{
  public:
    // A ring needs room for at least its newest element: a smaller capacity is refused here rather
    // than dividing by zero at the first push.
    explicit CircularBuffer(std::int32_t capacity) : storage_(CheckedCapacity(capacity), T{}) {}

    void Push(const T& item)
    {
        const auto capacity = static_cast<std::int32_t>(storage_.size());
        head_ = (head_ + 1) % capacity;
        storage_[static_cast<std::size_t>(head_)] = item;
        if (count_ < capacity)
            ++count_;
        else
            start_ = (start_ + 1) % capacity;
    }

    const T& Newest() const { return storage_[static_cast<std::size_t>(head_)]; }

    std::int32_t Head() const { return head_; }
    std::int32_t Start() const { return start_; }
    std::int32_t Count() const { return count_; }
    std::int32_t Capacity() const { return static_cast<std::int32_t>(storage_.size()); }
    const T& At(std::int32_t position) const { return storage_[static_cast<std::size_t>(position)]; }

  private:
    static std::size_t CheckedCapacity(std::int32_t capacity)
    {
        if (capacity < 1)
            throw std::out_of_range("CircularBuffer capacity must be at least 1, not " +
                                    std::to_string(capacity));
        return static_cast<std::size_t>(capacity);
    }

    std::vector<T> storage_;
    std::int32_t head_ = 0;
    std::int32_t start_ = 0;
    std::int32_t count_ = 0;
};

} // namespace Core
