/*
 * Tests CircularBuffer's positions: Head, Count, Start and Newest after each push, raw slots read
 * through At once the ring wraps, a capacity of one, and the refusal of a capacity below one with
 * an out_of_range whose message names the capacity.
 */
#include "engine/core/circular_buffer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

using Core::CircularBuffer;

TEST(CircularBuffer, NewBufferReadsTheZeroValue)
{
    CircularBuffer<int> buffer(100);
    // An empty buffer reads the value-initialised element, here 0, instead of failing.
    EXPECT_EQ(buffer.Newest(), 0);
    EXPECT_EQ(buffer.Count(), 0);
}

TEST(CircularBuffer, PositionsFollowTheRingOnceFull)
{
    CircularBuffer<char> buffer(3);
    buffer.Push('a');
    buffer.Push('b');
    EXPECT_EQ(buffer.Head(), 2);
    EXPECT_EQ(buffer.Count(), 2);
    EXPECT_EQ(buffer.Start(), 0);
    EXPECT_EQ(buffer.Newest(), 'b');

    buffer.Push('c');
    buffer.Push('d');
    // With capacity 3 the first write went to slot 1, so a, b, c, d land in slots 1, 2, 0, 1. Head
    // is the newest's slot, 1, and Start = 1 is one before the oldest, b, in slot 2.
    EXPECT_EQ(buffer.Head(), 1);
    EXPECT_EQ(buffer.Count(), 3);
    EXPECT_EQ(buffer.Start(), 1);
    EXPECT_EQ(buffer.Newest(), 'd');
    // Oldest to newest sit at start + 1, start + 2, start + 3 (modulo the capacity).
    EXPECT_EQ(buffer.At(2), 'b');
    EXPECT_EQ(buffer.At(0), 'c');
    EXPECT_EQ(buffer.At(1), 'd');
}

TEST(CircularBuffer, CapacityOneHoldsOnlyTheLast)
{
    CircularBuffer<int> buffer(1);
    for (int value : {4, 5, 6})
    {
        buffer.Push(value);
        // With capacity one every write lands in slot 0 and replaces the value before it.
        EXPECT_EQ(buffer.Head(), 0);
        EXPECT_EQ(buffer.Newest(), value);
    }
    EXPECT_EQ(buffer.Count(), 1);
}

TEST(CircularBuffer, CapacityBelowOneIsRefusedWhenMade)
{
    // Zero and negative capacities must all throw from the constructor; reaching ADD_FAILURE means
    // one was accepted.
    for (std::int32_t capacity : {0, -1, -1000})
    {
        try
        {
            CircularBuffer<int> buffer(capacity);
            ADD_FAILURE() << "capacity " << capacity << " was taken";
        }
        catch (const std::out_of_range& refusal)
        {
            EXPECT_NE(std::string(refusal.what()).find("capacity"), std::string::npos) << refusal.what();
        }
    }
}
