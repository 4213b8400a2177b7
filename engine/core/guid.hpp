#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Core
{

// A version-7 GUID: Unix milliseconds in the leading 48 bits, so identities sort by creation time.
struct Guid
{
    std::array<std::uint8_t, 16> Bytes{};

    static Guid NewVersion7();

    std::uint64_t UnixMilliseconds() const;
    // 36 characters, lower-case hex, hyphens after the 8th, 12th, 16th and 20th digit.
    std::string ToString() const;
    // The exclusive-or of the four 32-bit words of the bytes, read in the machine's byte order.
    std::int32_t HashCode() const;

    bool operator==(const Guid&) const = default;
};

} // namespace Core
