/*
 * Checks ToPixelCount on edge values. Fractions are truncated toward zero. Negatives, negative
 * zero, negative infinity and NaN give 0. Values from 2^32 up, and infinity, saturate to
 * 4294967295.
 */
#include "engine/rendering/pixel_size.hpp"

#include <gtest/gtest.h>

#include <limits>

TEST(PixelSize, FloatsBecomeWholePixelsWithoutUndefinedConversions)
{
    const struct
    {
        float Value;
        std::uint32_t Pixels;
    } cases[] = {
        {800.7f, 800},
        {600.2f, 600},
        {0.99f, 0},
        {0.0f, 0},
        {-0.0f, 0},
        {-3.5f, 0},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {4294967040.0f, 4294967040u}, // the largest float below 2^32
        {4294967296.0f, 4294967295u},
        {1e30f, 4294967295u},
        {std::numeric_limits<float>::infinity(), 4294967295u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Core::Rendering::ToPixelCount(c.Value), c.Pixels) << c.Value;
}
