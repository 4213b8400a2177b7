/*
 * Turns the bytes of a text file into UTF-8. A leading byte-order mark picks UTF-8, UTF-16 or
 * UTF-32 in either byte order; the mark is dropped and the rest is converted code point by code
 * point. Without a mark, the bytes are taken as UTF-8 and returned unchecked. Malformed input
 * never throws: lone surrogates, values above 0x10FFFF and a trailing partial unit each become
 * U+FFFD.
 */
#include "source_text_decoding.hpp"

#include <cstdint>

namespace Core::Rendering
{

namespace
{

constexpr char32_t Replacement = 0xFFFD;

enum class Encoding
{
    Utf8,
    Utf16Le,
    Utf16Be,
    Utf32Le,
    Utf32Be,
};

struct Detected
{
    Encoding Kind;
    // Bytes of byte-order mark to skip; zero when none was found.
    std::size_t MarkLength;
};

std::uint8_t At(std::span<const std::byte> bytes, std::size_t index)
{
    return static_cast<std::uint8_t>(bytes[index]);
}

// False for input shorter than the mark, so a one-byte text never matches a two-byte mark.
bool StartsWith(std::span<const std::byte> bytes, std::initializer_list<std::uint8_t> mark)
{
    if (bytes.size() < mark.size())
        return false;
    std::size_t index = 0;
    for (const std::uint8_t value : mark)
    {
        if (At(bytes, index++) != value)
            return false;
    }
    return true;
}

Detected Detect(std::span<const std::byte> bytes)
{
    // UTF-32LE first: its mark FF FE 00 00 begins with the UTF-16LE mark.
    if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}))
        return {Encoding::Utf32Le, 4};
    if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF}))
        return {Encoding::Utf32Be, 4};
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return {Encoding::Utf8, 3};
    if (StartsWith(bytes, {0xFF, 0xFE}))
        return {Encoding::Utf16Le, 2};
    if (StartsWith(bytes, {0xFE, 0xFF}))
        return {Encoding::Utf16Be, 2};
    return {Encoding::Utf8, 0};
}

// Encodes one code point in one to four bytes; U+00E9 gives 0xC0 | (0xE9 >> 6) = C3, then 0x80 |
// (0xE9 & 0x3F) = A9.
void AppendUtf8(std::string& text, char32_t c)
{
    // Surrogate halves cannot stand alone in UTF-8.
    if (c >= 0xD800 && c <= 0xDFFF)
        c = Replacement;
    if (c < 0x80)
    {
        text.push_back(static_cast<char>(c));
    }
    else if (c < 0x800)
    {
        text.push_back(static_cast<char>(0xC0 | (c >> 6)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        text.push_back(static_cast<char>(0xE0 | (c >> 12)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c <= 0x10FFFF)
    {
        text.push_back(static_cast<char>(0xF0 | (c >> 18)));
        text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        // Beyond Unicode's range; the recursion stops at once, since U+FFFD takes the three-byte
        // branch.
        AppendUtf8(text, Replacement);
    }
}

std::string DecodeUtf16(std::span<const std::byte> units, bool bigEndian)
{
    const auto unitAt = [&](std::size_t index) -> char32_t
    {
        const std::uint8_t first = At(units, 2 * index);
        const std::uint8_t second = At(units, 2 * index + 1);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    const std::size_t count = units.size() / 2;
    std::string text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        const char32_t unit = unitAt(i);
        // A high surrogate followed by a low one forms one supplementary code point: D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count)
        {
            const char32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A lone low surrogate, or a high one without its pair, reaches AppendUtf8 as is and
        // becomes U+FFFD there.
        AppendUtf8(text, unit);
    }
    // An odd trailing byte is no whole unit and adds one U+FFFD.
    if (units.size() % 2 != 0)
        AppendUtf8(text, Replacement);
    return text;
}

std::string DecodeUtf32(std::span<const std::byte> units, bool bigEndian)
{
    std::string text;
    text.reserve(units.size() / 4);
    // Each full four-byte group is one code point; little-endian reads the group from its last
    // byte back, so 41 00 00 00 gives 0x41.
    for (std::size_t i = 0; i + 4 <= units.size(); i += 4)
    {
        char32_t c = 0;
        for (std::size_t b = 0; b < 4; ++b)
        {
            const std::size_t index = bigEndian ? i + b : i + 3 - b;
            c = c << 8 | At(units, index);
        }
        AppendUtf8(text, c);
    }
    if (units.size() % 4 != 0)
        AppendUtf8(text, Replacement);
    return text;
}

} // namespace

std::string DecodeSourceText(std::span<const std::byte> bytes)
{
    const Detected detected = Detect(bytes);
    const std::span<const std::byte> body = bytes.subspan(detected.MarkLength);
    switch (detected.Kind)
    {
    case Encoding::Utf16Le:
        return DecodeUtf16(body, false);
    case Encoding::Utf16Be:
        return DecodeUtf16(body, true);
    case Encoding::Utf32Le:
        return DecodeUtf32(body, false);
    case Encoding::Utf32Be:
        return DecodeUtf32(body, true);
    case Encoding::Utf8:
        break;
    }
    // UTF-8 input is copied byte for byte, invalid sequences included.
    return std::string(reinterpret_cast<const char*>(body.data()), body.size());
}

} // namespace Core::Rendering
