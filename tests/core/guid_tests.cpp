#include "engine/core/guid.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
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
    const std::string text = Guid::NewVersion7().ToString();
    ASSERT_EQ(text.size(), 36u);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(text[i], '-') << text;
        else
            EXPECT_NE(std::string_view("0123456789abcdef").find(text[i]), std::string_view::npos) << text;
    }
    EXPECT_EQ(text[14], '7') << "version digit";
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
