#include "engine/core/guid.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>

using Core::Guid;

TEST(Guid, CarriesVersionSevenAndTheRfcVariant)
{
    const Guid guid = Guid::NewVersion7();
    EXPECT_EQ(guid.Bytes[6] >> 4, 7);
    EXPECT_EQ(guid.Bytes[8] >> 6, 0b10);
}

TEST(Guid, TimestampIsTheCurrentUnixMillisecond)
{
    using namespace std::chrono;
    const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const Guid guid = Guid::NewVersion7();
    const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_GE(guid.UnixMilliseconds(), static_cast<std::uint64_t>(before));
    EXPECT_LE(guid.UnixMilliseconds(), static_cast<std::uint64_t>(after));
}

TEST(Guid, TextIsLowerCaseHyphenatedHex)
{
    Guid guid;
    for (int i = 0; i < 16; ++i)
        guid.Bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    EXPECT_EQ(guid.ToString(), "a0a1a2a3-a4a5-a6a7-a8a9-aaabacadaeaf");
    EXPECT_TRUE(
        std::regex_match(Guid::NewVersion7().ToString(),
                         std::regex("[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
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
        EXPECT_TRUE(seen.insert(guid.ToString()).second);
    }
}
