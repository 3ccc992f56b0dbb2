/*
 * Checks both directions of the UTF-8 and UTF-16 conversion: valid text must survive the round
 * trip, and faulty input must turn into U+FFFD while the characters around it are kept.
 */
#include "Core/Utf16.h"

#include <gtest/gtest.h>

namespace Utf16TestCases {

TEST(Utf16Test, ValidTextRoundTripsWithSurrogatePairs) {
    struct Case {
        std::string utf8;
        std::u16string units;
    };
    // Code points past U+FFFF need two units: U+1F600 less 0x10000 is 0xF600, whose upper ten bits
    // 0x3D give 0xD83D and lower ten 0x200 give 0xDE00.
    const Case cases[] = {
        {"", u""},
        {"Layer 1", u"Layer 1"},
        {"\xC3\xA9t\xC3\xA9", {0x00E9, 't', 0x00E9}},
        {"\xE6\x97\xA5\xE6\x9C\xAC", {0x65E5, 0x672C}},
        {"\xF0\x9F\x98\x80!", {0xD83D, 0xDE00, '!'}},
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16::fromUtf8(c.utf8), c.units) << c.utf8;
        EXPECT_EQ(Utf16::toUtf8(c.units), c.utf8) << c.utf8;
    }
}

TEST(Utf16Test, InvalidUtf8BecomesReplacementCharacters) {
    const char16_t r = 0xFFFD;
    struct Case {
        std::string utf8;
        std::u16string units;
    };
    // A faulty sequence gives one replacement for its lead and continuation bytes together, but
    // 0xC0 is no lead, so 0xAF after it counts separately.
    const Case cases[] = {
        {"a\x80"
         "b",
         {'a', r, 'b'}},           // stray continuation
        {"\xC3", {r}},             // truncated sequence
        {"\xC3(", {r, '('}},       // lead without continuation
        {"\xC0\xAF", {r, r}},      // overlong lead bytes
        {"\xE0\x80\xAF", {r}},     // overlong three-byte form
        {"\xED\xA0\x80", {r}},     // encoded surrogate
        {"\xF4\x90\x80\x80", {r}}, // past U+10FFFF
        {"\xFF", {r}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf16::fromUtf8(c.utf8), c.units);
}

TEST(Utf16Test, UnpairedSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf16::toUtf8({0xD800, 'a'}), "\xEF\xBF\xBD"
                                            "a");
    EXPECT_EQ(Utf16::toUtf8({'a', 0xDC00}), "a\xEF\xBF\xBD");
    EXPECT_EQ(Utf16::toUtf8({0xDBFF}), "\xEF\xBF\xBD");
}

} // namespace Utf16TestCases
