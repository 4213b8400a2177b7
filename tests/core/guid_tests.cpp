/*
 * Checks Guid::NewVersion7 and the Guid value operations. It covers the version and variant bits,
 * the Unix millisecond timestamp, ToString's 36-character lower-case hyphenated layout, HashCode
 * as an exclusive or of four little-endian 32-bit words, and that ten thousand made in a row are
 * distinct with timestamps that never decrease.
 */
#include "engine/core/guid.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <set>
#include <vector>

using Core::Guid;

TEST(Guid, CarriesVersionSevenAndTheRfcVariant)
{
    const Guid guid = Guid::NewVersion7();
    // The high nibble of byte 6 holds the version. The top two bits of byte 8 hold the variant,
    // which must read 10 in binary.
    EXPECT_EQ(guid.Bytes[6] >> 4, 7);
    EXPECT_EQ(guid.Bytes[8] >> 6, 0b10);
}

TEST(Guid, TimestampIsTheCurrentUnixMillisecond)
{
    using namespace std::chrono;
    const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const Guid guid = Guid::NewVersion7();
    const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // The timestamp is bracketed by clock reads taken just before and just after creation, so it
    // must lie between them inclusive.
    EXPECT_GE(guid.UnixMilliseconds(), static_cast<std::uint64_t>(before));
    EXPECT_LE(guid.UnixMilliseconds(), static_cast<std::uint64_t>(after));
}

TEST(Guid, TextIsLowerCaseHyphenatedHex)
{
    Guid guid;
    for (int i = 0; i < 16; ++i)
        guid.Bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    EXPECT_EQ(guid.ToString(), "a0a1a2a3-a4a5-a6a7-a8a9-aaabacadaeaf");
    const std::string text = Guid::NewVersion7().ToString();
    ASSERT_EQ(text.size(), 36u);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Hyphens sit at 8, 13, 18 and 23, splitting the 32 hex digits into groups of 8-4-4-4-12.
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(text[i], '-') << text;
        else
            EXPECT_NE(std::string_view("0123456789abcdef").find(text[i]), std::string_view::npos) << text;
    }
    // Position 14 is the first digit after the second hyphen, the high nibble of byte 6, so it
    // shows the version.
    EXPECT_EQ(text[14], '7') << "version digit";
}

TEST(Guid, HashCodeIsTheExclusiveOrOfItsFourLittleEndianWords)
{
    struct Case
    {
        std::array<std::uint8_t, 16> Bytes;
        std::uint32_t Hash;
    };
    const std::vector<Case> cases{
        {{}, 0},
        // 0190b3c4-d5e6-7a1b-8c2d-3e4f5a6b7c8d: c4b39001 ^ 1b7ae6d5 ^ 4f3e2d8c ^ 8d7c6b5a.
        {{0x01, 0x90, 0xb3, 0xc4, 0xd5, 0xe6, 0x7a, 0x1b, 0x8c, 0x2d, 0x3e, 0x4f, 0x5a, 0x6b, 0x7c, 0x8d},
         0x1d8b3002},
        // The first byte of a word is its lowest.
        {{0, 0, 0, 0, 0, 1}, 0x00000100},
        // The highest bit makes a negative hash.
        {{0, 0, 0, 0x80}, 0x80000000},
        // Equal words cancel.
        {{1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8}, 0},
    };
    for (const Case& c : cases)
    {
        Guid guid;
        guid.Bytes = c.Bytes;
        // The expected value is cast to int32, so 0x80000000 compares as the most negative int32.
        EXPECT_EQ(guid.HashCode(), static_cast<std::int32_t>(c.Hash)) << guid.ToString();
    }
}

TEST(Guid, ManyMadeWithinOneMillisecondAreDistinctAndNeverGoBack)
{
    std::set<std::string> seen;
    std::uint64_t previous = 0;
    for (int i = 0; i < 10000; ++i)
    {
        const Guid guid = Guid::NewVersion7();
        EXPECT_GE(guid.UnixMilliseconds(), previous);
        previous = guid.UnixMilliseconds();
        // set::insert reports false in .second for a string already present, so any repeated Guid
        // fails here.
        EXPECT_TRUE(seen.insert(guid.ToString()).second);
    }
}
