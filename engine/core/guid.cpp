/*
 * Builds time-ordered version-7 GUIDs from the system clock and a per-thread random generator,
 * reads their timestamp back, and formats and hashes their bytes.
 */
#include "guid.hpp"

#include <chrono>
#include <cstring>
#include <random>

namespace Core
{

namespace
{

std::mt19937_64& RandomBits()
{
    // One generator per thread, seeded once from std::random_device, so threads share no generator
    // state.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return generator;
}

} // namespace

Guid Guid::NewVersion7()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto milliseconds =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());

    Guid guid;
    // Big-endian: i = 0 shifts by 40 and takes the top 8 of the 48 timestamp bits, so byte order
    // follows time order.
    for (int i = 0; i < 6; ++i)
        guid.Bytes[i] = static_cast<std::uint8_t>(milliseconds >> (8 * (5 - i)));

    const std::uint64_t high = RandomBits()();
    const std::uint64_t low = RandomBits()();
    for (int i = 6; i < 8; ++i)
        guid.Bytes[i] = static_cast<std::uint8_t>(high >> (8 * i));
    for (int i = 8; i < 16; ++i)
        guid.Bytes[i] = static_cast<std::uint8_t>(low >> (8 * (i - 8)));

    // Overwrites the version and variant bits after the random fill; the remaining bits stay
    // random.
    guid.Bytes[6] = static_cast<std::uint8_t>(0x70 | (guid.Bytes[6] & 0x0F)); // version 7
    guid.Bytes[8] = static_cast<std::uint8_t>(0x80 | (guid.Bytes[8] & 0x3F)); // variant 10
    return guid;
}

std::uint64_t Guid::UnixMilliseconds() const
{
    std::uint64_t milliseconds = 0;
    for (int i = 0; i < 6; ++i)
        milliseconds = (milliseconds << 8) | Bytes[i];
    return milliseconds;
}

std::string Guid::ToString() const
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i)
    {
        // Hyphens go before bytes 4, 6, 8 and 10, which gives the 8-4-4-4-12 digit groups.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(digits[Bytes[i] >> 4]);
        text.push_back(digits[Bytes[i] & 0x0F]);
    }
    return text;
}

std::int32_t Guid::HashCode() const
{
    std::uint32_t hash = 0;
    for (int word = 0; word < 4; ++word)
    {
        std::uint32_t value;
        // memcpy reads each 4-byte word without aliasing or alignment trouble.
        std::memcpy(&value, Bytes.data() + 4 * word, sizeof value);
        hash ^= value;
    }
    return static_cast<std::int32_t>(hash);
}

} // namespace Core
