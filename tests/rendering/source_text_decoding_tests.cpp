/*
 * Checks how DecodeSourceText turns raw source bytes into UTF-8 text. Each table of DecodingCase
 * rows passes its Input to the decoder and compares the result with Expected, naming the row when
 * they differ. A leading byte order mark picks UTF-8, UTF-16 or UTF-32 in either byte order and is
 * dropped from the output. Without a mark the bytes are taken as UTF-8. Units that name no
 * character, and units cut off at the end of the input, become replacement characters instead of
 * failing the decode.
 */
#include "engine/rendering/source_text_decoding.hpp"
#include "tests/support/bytes.hpp"

#include <gtest/gtest.h>

#include <vector>

using Core::Rendering::DecodeSourceText;
using TestSupport::Bytes;

namespace
{

struct DecodingCase
{
    const char* Name;
    std::vector<std::byte> Input;
    std::string Expected;
};

} // namespace

TEST(SourceTextDecoding, ByteOrderMarksSelectTheEncoding)
{
    // "é€𝄞" (U+00E9, U+20AC, U+1D11E) in UTF-8.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
    const std::vector<DecodingCase> cases{
        {"no mark: UTF-8", Bytes({'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9D, 0x84, 0x9E}), text},
        {"UTF-8 mark", Bytes({0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9D, 0x84, 0x9E}),
         text},
        {"UTF-16LE", Bytes({0xFF, 0xFE, 'a', 0, 0xE9, 0, 0xAC, 0x20, 0x34, 0xD8, 0x1E, 0xDD}), text},
        {"UTF-16BE", Bytes({0xFE, 0xFF, 0, 'a', 0, 0xE9, 0x20, 0xAC, 0xD8, 0x34, 0xDD, 0x1E}), text},
        {"UTF-32LE",
         Bytes({0xFF, 0xFE, 0, 0, 'a', 0, 0, 0, 0xE9, 0, 0, 0, 0xAC, 0x20, 0, 0, 0x1E, 0xD1, 1, 0}), text},
        {"UTF-32BE",
         Bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 'a', 0, 0, 0, 0xE9, 0, 0, 0x20, 0xAC, 0, 1, 0xD1, 0x1E}), text},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeSourceText(c.Input), c.Expected) << c.Name;
}

TEST(SourceTextDecoding, AMarkAloneDecodesToNoText)
{
    // Each mark alone and an empty input give empty text, so the mark itself never reaches the
    // output.
    for (const auto& mark : {Bytes({0xEF, 0xBB, 0xBF}), Bytes({0xFF, 0xFE}), Bytes({0xFE, 0xFF}),
                             Bytes({0xFF, 0xFE, 0, 0}), Bytes({0, 0, 0xFE, 0xFF})})
        EXPECT_EQ(DecodeSourceText(mark), "");
    EXPECT_EQ(DecodeSourceText({}), "");
}

TEST(SourceTextDecoding, UnitsThatNameNoCharacterBecomeReplacements)
{
    // U+FFFD in UTF-8, the character the decoder writes for a unit it cannot decode.
    const std::string replacement = "\xEF\xBF\xBD";
    // A lone surrogate gives one replacement and decoding goes on with the next unit, so the x
    // after it survives.
    const std::vector<DecodingCase> cases{
        {"lone high surrogate", Bytes({0xFF, 0xFE, 0x34, 0xD8, 'x', 0}), replacement + "x"},
        {"lone low surrogate", Bytes({0xFE, 0xFF, 0xDD, 0x1E}), replacement},
        {"cut-off UTF-16 unit", Bytes({0xFF, 0xFE, 'x', 0, 'y'}), "x" + replacement},
        {"past U+10FFFF", Bytes({0, 0, 0xFE, 0xFF, 0, 0x11, 0, 0}), replacement},
        {"cut-off UTF-32 unit", Bytes({0xFF, 0xFE, 0, 0, 'x', 0, 0, 0, 'y'}), "x" + replacement},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeSourceText(c.Input), c.Expected) << c.Name;
}
