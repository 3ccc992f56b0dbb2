/*
 * Checks the mapping between byte offsets in UTF-8 text and unit offsets in the matching QString.
 * The first test maps valid text both ways, the second feeds malformed bytes, and the third steps
 * by character in byte offsets. Offsets that fall inside a character snap to its start, and the
 * end of the text counts as a valid position.
 */
#include "App/Drawing/TextOffsetMap.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace TextOffsetMapTestCases {

namespace {

// "a", "é", "日", "本" and an emoji outside the basic plane: 1, 2, 3, 3 and
// 4 bytes; 1, 1, 1, 1 and 2 units.
const std::string kMixed = "a\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80";

TEST(TextOffsetMapTest, BytesAndUnitsMapBothWaysAndSnapToCharacterStarts) {
    const TextOffsetMap map(kMixed);
    ASSERT_EQ(map.byteCount(), 13);
    ASSERT_EQ(map.unitCount(), 6);
    EXPECT_EQ(map.text(), QString::fromUtf8(kMixed.c_str()));

    // Indexed by byte, with one extra entry for the end. Bytes 3 to 5 belong to the first
    // ideograph and give unit 2; bytes 9 to 12 belong to the emoji and give unit 4, and the end
    // jumps to 6 because the emoji takes two units.
    const std::vector<int> unitOfByte = {0, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 6};
    for (int b = 0; b <= 13; ++b)
        EXPECT_EQ(map.unitFromByte(b), unitOfByte[size_t(b)]) << "byte " << b;
    // Unit 5 is the second half of the emoji's surrogate pair, so it goes back to byte 9, where
    // the emoji starts.
    const std::vector<int> byteOfUnit = {0, 1, 3, 6, 9, 9, 13};
    for (int u = 0; u <= 6; ++u)
        EXPECT_EQ(map.byteFromUnit(u), byteOfUnit[size_t(u)]) << "unit " << u;

    const std::vector<int> starts = {0, 1, 3, 6, 9, 13};
    // Runs one past both ends: -1 and 14 are not starts, while 13, the end of the text, is.
    for (int b = -1; b <= 14; ++b) {
        const bool start = std::find(starts.begin(), starts.end(), b) != starts.end();
        EXPECT_EQ(map.isCharacterStart(b), start) << "byte " << b;
    }
    // Offsets outside the text are clamped to its ends.
    EXPECT_EQ(map.unitFromByte(-5), 0);
    EXPECT_EQ(map.unitFromByte(99), 6);
    EXPECT_EQ(map.byteFromUnit(99), 13);
}

TEST(TextOffsetMapTest, MalformedBytesBecomeOneReplacementCharacterEach) {
    struct Case {
        const char* name;
        std::string bytes;
        int units;
    };
    // The literals are split after \x80 and \x97 because a hex escape takes in any hex digits that
    // follow, so the letter b or A would become part of it.
    const std::vector<Case> cases = {
        {"truncated two-byte sequence", "\xC3", 1},
        {"lone continuation byte", "a\x80" "b", 3},
        {"overlong slash", "\xC0\xAF", 2},
        {"encoded surrogate", "\xED\xA0\x80", 3},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4},
        {"sequence cut by an ASCII byte", "\xE6\x97" "A", 3},
    };
    for (const Case& c : cases) {
        const TextOffsetMap map(c.bytes);
        EXPECT_EQ(map.unitCount(), c.units) << c.name;
        // The byte count stays that of the input, although a replacement character would itself
        // take three bytes in UTF-8.
        EXPECT_EQ(map.byteCount(), int(c.bytes.size())) << c.name;
        for (int u = 0; u < map.unitCount(); ++u) {
            const QChar unit = map.text().at(u);
            if (unit != QLatin1Char('a') && unit != QLatin1Char('b') && unit != QLatin1Char('A')) {
                EXPECT_EQ(unit, QChar(QChar::ReplacementCharacter)) << c.name;
            }
        }
        // Every offset still maps into the text and back onto a character start.
        for (int b = 0; b <= map.byteCount(); ++b)
            EXPECT_TRUE(map.isCharacterStart(map.byteFromUnit(map.unitFromByte(b)))) << c.name;
    }
}

TEST(TextOffsetMapTest, StepsCoverWholeCharactersAndClusters) {
    struct Case {
        const char* name;
        std::string text;
        // Byte offsets where a step may stop, both ends included. For "e", a combining acute and
        // "x" they are 0, 3 and 4: the accent's two bytes belong to the e.
        std::vector<int> boundaries;
    };
    const std::vector<Case> cases = {
        {"precomposed e acute", "\xC3\xA9", {0, 2}},
        {"two ideographs", "\xE6\x97\xA5\xE6\x9C\xAC", {0, 3, 6}},
        {"emoji between letters", "a\xF0\x9F\x98\x80" "b", {0, 1, 5, 6}},
        {"e with a combining acute is one cluster", "e\xCC\x81x", {0, 3, 4}},
        {"emoji with a skin tone is one cluster", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", {0, 8}},
        {"empty text", "", {0}},
    };
    for (const Case& c : cases) {
        const TextOffsetMap map(c.text);
        const std::vector<int>& bounds = c.boundaries;
        // Walks neighbouring pairs in both directions. Empty text has the single boundary 0, so
        // the loop is skipped and just the two checks at the ends apply.
        for (size_t i = 0; i + 1 < bounds.size(); ++i) {
            EXPECT_EQ(map.nextCharacter(bounds[i]), bounds[i + 1]) << c.name << " next from " << bounds[i];
            EXPECT_EQ(map.previousCharacter(bounds[i + 1]), bounds[i]) << c.name << " back from " << bounds[i + 1];
        }
        EXPECT_EQ(map.nextCharacter(bounds.back()), bounds.back()) << c.name << " at the end";
        EXPECT_EQ(map.previousCharacter(0), 0) << c.name << " at the start";
    }
    // From inside a character: forward to its end, back to its start.
    const TextOffsetMap ideographs("\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(ideographs.nextCharacter(1), 3);
    EXPECT_EQ(ideographs.previousCharacter(4), 3);
}

} // namespace

} // namespace TextOffsetMapTestCases
