/*
 * Checks FMPSDTextEngineParser and PTValue on engine data written by hand. parse() hands a
 * string's bytes to parseData, and the tests then walk the tree from rootDictionary(), often
 * through at(). Scalars stay strings in that tree, and toFloats and toBool convert them on demand.
 * sample() is the full document shared by the tree, truncation and mutation tests. A refused parse
 * must return false and leave the root dictionary empty.
 */
#include "Base/PSDTextEngine.h"

#include "Base/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace PSDTextEngineTestCases {

namespace {

// A PSD engine text: "(", the byte-order mark, big-endian UTF-16 units, ")".
std::string psdText(const std::u16string& s) {
    // "H" gives the bytes 28 FE FF 00 48 29. Nothing is escaped here, so a closing bracket inside
    // s would end the text early; it would need a backslash byte before it, as in a case of
    // TextValuesDecodeUtf16.
    std::string out = "(\xFE\xFF";
    for (char16_t unit : s) {
        out += static_cast<char>(unit >> 8);
        out += static_cast<char>(unit & 0xFF);
    }
    return out + ")";
}

bool parse(FMPSDTextEngineParser& parser, const std::string& data) {
    // The size is passed along because the data contains zero bytes: every ASCII character in a
    // text value has a zero high byte.
    return parser.parseData(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

const PTValue& at(const PTValue& node, const char* key) {
    // An absent key yields an empty node, so nested at() calls run on to the expectation and fail
    // there without throwing. It is static because a reference to it is returned.
    static const PTValue missing;
    const auto it = node.dictionary.find(key);
    return it == node.dictionary.end() ? missing : it->second;
}

// The oddities are deliberate and the tree test relies on them: AntiAlias appears twice, the
// second RunArray element is empty, SmallCapSize has no leading digit, and the editor text ends in
// \r.
std::string sample() {
    return "\n\n<<\n"
           "\t/EngineDict\n\t<<\n"
           "\t\t/Editor\n\t\t<<\n\t\t\t/Text " +
           psdText(u"Hi\r\u65E5\r") +
           "\n\t\t>>\n"
           "\t\t/ParagraphRun\n\t\t<<\n"
           "\t\t\t/RunArray [\n"
           "\t\t\t<<\n"
           "\t\t\t\t/ParagraphSheet\n\t\t\t\t<<\n"
           "\t\t\t\t\t/DefaultStyleSheet 0\n"
           "\t\t\t\t\t/Properties\n\t\t\t\t\t<<\n\t\t\t\t\t\t/Justification 2\n\t\t\t\t\t\t/AutoLeading 1.5\n"
           "\t\t\t\t\t>>\n"
           "\t\t\t\t>>\n"
           "\t\t\t\t/Adjustments\n\t\t\t\t<<\n\t\t\t\t\t/Axis [ 1.0 0.0 1.0 ]\n\t\t\t\t\t/XY [ 0.0 0.0 ]\n"
           "\t\t\t\t>>\n"
           "\t\t\t>>\n"
           "\t\t\t<<\n\t\t\t>>\n"
           "\t\t\t]\n"
           "\t\t\t/RunLengthArray [ 3 2 ]\n"
           "\t\t\t/IsJoinable 1\n"
           "\t\t>>\n"
           "\t\t/AntiAlias 4\n"
           "\t\t/AntiAlias 2\n"
           "\t>>\n"
           "\t/ResourceDict\n\t<<\n"
           "\t\t/FontSet [\n\t\t<<\n\t\t\t/Name " +
           psdText(u"Arial") +
           "\n\t\t\t/FontType 1\n\t\t>>\n\t\t]\n"
           "\t\t/MojiKumiSet [ ]\n"
           "\t\t/SmallCapSize .7\n"
           "\t\t/AutoKerning true\n"
           "\t>>\n"
           ">>\n";
}

} // namespace

TEST(PSDTextEngine, ParsesAHandWrittenSampleIntoTheRightTree) {
    FMPSDTextEngineParser parser;
    ASSERT_TRUE(parse(parser, sample()));
    // Wrapped in a value because at() takes a PTValue, not a bare dictionary.
    const PTValue root = PTValue::makeDict(parser.rootDictionary());
    EXPECT_EQ(parser.rootEntryCount(), 2u);

    const PTValue& engine = at(root, "EngineDict");
    EXPECT_EQ(engine.kind, PTValue::Dictionary);
    // The inner \r stays and the final one is dropped. U+65E5 splits into the bit groups 0110,
    // 010111 and 100101, which gives E6 97 A5.
    EXPECT_EQ(at(at(engine, "Editor"), "Text").string, "Hi\r\xE6\x97\xA5");
    // The text decoded last wins, and the font name comes after the editor text in the sample.
    EXPECT_EQ(parser.lastText(), "Arial");
    EXPECT_EQ(at(engine, "AntiAlias").string, "2"); // a repeated key keeps its last value

    const PTValue& runs = at(at(engine, "ParagraphRun"), "RunArray");
    ASSERT_EQ(runs.kind, PTValue::Array);
    ASSERT_EQ(runs.array.size(), 1u); // the empty element << >> is dropped
    const PTValue& properties = at(at(runs.array[0], "ParagraphSheet"), "Properties");
    EXPECT_EQ(at(properties, "Justification").string, "2");
    EXPECT_EQ(at(properties, "AutoLeading").kind, PTValue::String);
    EXPECT_EQ(at(properties, "AutoLeading").string, "1.5");
    // "Axis" doesn't end in Set or Array, so the brackets remain part of the string, a form that
    // toFloats accepts.
    EXPECT_EQ(at(at(runs.array[0], "Adjustments"), "Axis").string, "[ 1.0 0.0 1.0 ]");

    const PTValue& lengths = at(at(engine, "ParagraphRun"), "RunLengthArray");
    ASSERT_EQ(lengths.kind, PTValue::Array);
    ASSERT_EQ(lengths.array.size(), 2u);
    EXPECT_EQ(lengths.array[0].string, "3");
    EXPECT_EQ(lengths.array[1].string, "2");
    EXPECT_EQ(at(at(engine, "ParagraphRun"), "IsJoinable").string, "1");

    const PTValue& resources = at(root, "ResourceDict");
    const PTValue& fonts = at(resources, "FontSet");
    ASSERT_EQ(fonts.array.size(), 1u);
    EXPECT_EQ(at(fonts.array[0], "Name").string, "Arial");
    EXPECT_EQ(at(fonts.array[0], "FontType").string, "1");
    EXPECT_EQ(at(resources, "MojiKumiSet").kind, PTValue::Array);
    // An empty array is kept as an array, whereas an empty dictionary inside an array is dropped.
    EXPECT_TRUE(at(resources, "MojiKumiSet").array.empty());
    EXPECT_EQ(at(resources, "AutoKerning").string, "true");
    EXPECT_EQ(at(resources, "SmallCapSize").string, ".7");
}

TEST(PSDTextEngine, TextValuesDecodeUtf16) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // Lengths are given because the bytes include zeros. The third case holds 00 5C 29 00 0D
    // between the mark and the end: the backslash is removed, 29 becomes the low byte of ")" and
    // doesn't close the text, and the final \r is dropped.
    const Case cases[] = {
        {std::string("(\xFE\xFF\x00H\x00i\x00\x0D)", 10), "Hi"},
        {std::string("(\xFE\xFF\x00H\x00\x0D\x00i\x00\x0D)", 12), "H\ri"},
        {std::string("(\xFE\xFF\x00\x5C)\x00\x0D)", 9), ")"},
        {std::string("(\xFE\xFF\x30\x42)\n", 7), "\xE3\x81\x82"},
        {std::string("(\xFE\xFF\x00\xE9)\n", 7), "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        FMPSDTextEngineParser parser;
        ASSERT_TRUE(parse(parser, "<<\n/Text " + c.bytes + "\n>>\n")) << c.text;
        EXPECT_EQ(parser.rootDictionary().at("Text").string, c.text);
        EXPECT_EQ(parser.lastText(), c.text);
    }
}

TEST(PSDTextEngine, Utf16UnitsBecomeOneToThreeUtf8Bytes) {
    // The values sit on the edges of the UTF-8 lengths: 0x7F is the last with one byte, 0x80 and
    // 0x7FF bound two bytes, and 0x800 starts three. 0xD83D, half of a surrogate pair, is encoded
    // by itself, since the function sees one unit at a time.
    const std::pair<uint16_t, std::string> cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x3042, "\xE3\x81\x82"},
        {0xD83D, "\xED\xA0\xBD"},
    };
    for (const auto& [unit, bytes] : cases) {
        // The leading "x" shows that the function appends and keeps what is already there.
        std::string out = "x";
        FMPSDTextEngineParser::appendUtf16CodeUnitToUtf8(out, unit);
        EXPECT_EQ(out, "x" + bytes) << unit;
    }
}

TEST(PSDTextEngine, InlineArraysTakeOnlySpaceEndedPieces) {
    FMPSDTextEngineParser parser;
    ASSERT_TRUE(parse(parser, "<<\n/AArray [ 5 12 ]\n/BArray [5  6]\n/C [ 1 2 ]\n>>\n"));
    const PTValue::Dict& root = parser.rootDictionary();
    ASSERT_EQ(root.at("AArray").array.size(), 2u);
    EXPECT_EQ(root.at("AArray").array[1].string, "12");
    // Two spaces give an empty piece; the piece that runs into "]" is not taken.
    ASSERT_EQ(root.at("BArray").array.size(), 2u);
    EXPECT_EQ(root.at("BArray").array[0].string, "5");
    EXPECT_EQ(root.at("BArray").array[1].string, "");
    // Keys not ending in Set, Array or /Children keep their array as text.
    EXPECT_EQ(root.at("C").kind, PTValue::String);
    EXPECT_EQ(root.at("C").string, "[ 1 2 ]");
}

TEST(PSDTextEngine, ToFloatsReadsSpaceEndedNumbers) {
    // The fill value marks slots that were not written: three numbers leave out[3] at 9, and below
    // a limit of 2 leaves the third slot at 7.
    float out[4] = {9, 9, 9, 9};
    PTValue::makeString("[ 1.5 -2 0 ]").toFloats(out, 4);
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], -2.0f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_EQ(out[3], 9.0f);

    float two[3] = {7, 7, 7};
    PTValue::makeString("[ 1.0 0.0 1.0 ]").toFloats(two, 2);
    EXPECT_EQ(two[0], 1.0f);
    EXPECT_EQ(two[1], 0.0f);
    EXPECT_EQ(two[2], 7.0f);

    float exponent[2] = {7, 7};
    // Converting "1-05" stops at the minus sign, which leaves 1.
    PTValue::makeString("1e-05 3").toFloats(exponent, 2); // read as "1-05"; "3" has no space after it
    EXPECT_EQ(exponent[0], 1.0f);
    EXPECT_EQ(exponent[1], 7.0f);
}

TEST(PSDTextEngine, ToBoolIsTrueOnlyForTrue) {
    EXPECT_TRUE(PTValue::makeString("true").toBool());
    // The comparison is exact, so a different case or a trailing space already makes the value
    // false.
    for (const char* text : {"True", "1", "", "true "}) {
        EXPECT_FALSE(PTValue::makeString(text).toBool()) << text;
    }
}

TEST(PSDTextEngine, MalformedDataEndsTheParseWithAnEmptyRoot) {
    // None of the 200 dictionaries is closed. The limit itself is approached from the accepted
    // side in NestingUpToTheLimitIsAccepted.
    const std::string deep = [] {
        std::string s = "<<\n";
        for (int i = 0; i < 200; ++i) {
            s += "/A <<\n";
        }
        return s;
    }();
    // Covers missing opening and closing words, a key without its slash, stray words in an array,
    // and text without a bracket or byte-order mark. The explicit length of 15 stops after the
    // zero byte before "i", so that text ends halfway through a unit.
    const std::string cases[] = {
        "",
        "/A 1\n",
        "<<\nA 1\n>>\n",
        "<<\n/A 1\n",
        "<<\n/A <<\n/B 2\n",
        "<<\n/ASet [\n<<\n/B 1\n",
        "<<\n/ASet [\n/B 1\n>>\n]\n>>\n",
        "<<\n/ASet [\n<<\n/B 1\n>>\nxx\n]\n>>\n",
        "<<\n/Text abc\n>>\n",
        "<<\n/Text (ab)\n>>\n",
        std::string("<<\n/Text (\xFE\xFF\x00H\x00i", 15),
        "<<\n/A",
        "<<\n/A ",
        deep,
    };
    for (const std::string& data : cases) {
        FMPSDTextEngineParser parser;
        EXPECT_FALSE(parse(parser, data)) << data;
        EXPECT_TRUE(parser.rootDictionary().empty());
    }
}

TEST(PSDTextEngine, NestingUpToTheLimitIsAccepted) {
    std::string data = "<<\n";
    for (int i = 0; i < FMPSDTextEngineParser::kMaxNestingDepth; ++i) {
        data += "/A <<\n";
    }
    data += "/B 1\n";
    // One more closing word than there are "/A" entries, because the root has its own. With a
    // limit of 3, three dictionaries are opened inside the root and four are closed.
    for (int i = 0; i <= FMPSDTextEngineParser::kMaxNestingDepth; ++i) {
        data += ">>\n";
    }
    FMPSDTextEngineParser parser;
    EXPECT_TRUE(parse(parser, data));
    const PTValue* node = &parser.rootDictionary().at("A");
    // Starts at 1 because the first "A" was taken above; the loop ends on the innermost
    // dictionary, the one holding "B".
    for (int i = 1; i < FMPSDTextEngineParser::kMaxNestingDepth; ++i) {
        node = &node->dictionary.at("A");
    }
    EXPECT_EQ(node->dictionary.at("B").string, "1");
}

TEST(PSDTextEngine, ClosingWordAtTheVeryEndIsAccepted) {
    FMPSDTextEngineParser parser;
    EXPECT_TRUE(parse(parser, "<<\n/A 1\n>>"));
    EXPECT_EQ(parser.rootDictionary().at("A").string, "1");
}

TEST(PSDTextEngine, EveryTruncationOfTheSampleIsRefused) {
    const std::string full = sample();
    const size_t lastClose = full.rfind(">>");
    // Stops short of the last ">>", since data ending right after that word is already complete,
    // as ClosingWordAtTheVeryEndIsAccepted shows.
    for (size_t n = 0; n < lastClose; ++n) {
        FMPSDTextEngineParser parser;
        EXPECT_FALSE(parse(parser, full.substr(0, n))) << n;
    }
}

TEST(PSDTextEngine, GarbageAndMutatedInputEndsWithoutCrashing) {
    // The fixed seed repeats the same inputs on every run, so a failing round can be reproduced.
    G3D::Random random(1234);
    const std::string full = sample();
    const char alphabet[] = "<>[]()/ \n\t\r\xFE\xFF\\ab0";
    for (int round = 0; round < 2000; ++round) {
        std::string data = full;
        const int edits = 1 + random.integer(0, 5);
        for (int e = 0; e < edits; ++e) {
            const size_t at = size_t(random.integer(0, int(data.size()) - 1));
            // integer() includes both ends. sizeof counts the literal's terminating zero, so
            // subtracting 2 gives the index of the last real character.
            data[at] = alphabet[random.integer(0, int(sizeof(alphabet)) - 2)];
        }
        FMPSDTextEngineParser parser;
        // The result is ignored because an edit can leave the data valid, for instance when it
        // hits a digit. What counts is that the call returns.
        parse(parser, data);
        std::string garbage(size_t(random.integer(0, 64)), '\0');
        for (char& c : garbage) {
            c = alphabet[random.integer(0, int(sizeof(alphabet)) - 2)];
        }
        FMPSDTextEngineParser other;
        // Random bytes might form a valid document by chance, so the empty root is demanded only
        // after a refusal.
        if (!parse(other, garbage)) {
            EXPECT_TRUE(other.rootDictionary().empty());
        }
    }
}

} // namespace PSDTextEngineTestCases
