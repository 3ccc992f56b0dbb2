/*
 * Checks the helpers that write settings into a JSON object only where they differ from a default,
 * and read them back with that default for whatever is missing or of the wrong type. Writing tests
 * start from emptyObject and compare the exact compact text, so key order and number layout are
 * part of what is held fixed. Reading tests go through parsed, which uses parseObject.
 */
#include "Core/rapidjsonUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rapidjsonUtilsTestCases {

using namespace rapidjsonUtils;

namespace {

std::string textOf(const rapidjson::Document& document) { return toCompactText(document); }

rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document document;
    // A failed parse is reported with its text but does not stop the test, which goes on with
    // whatever the document then holds.
    EXPECT_TRUE(parseObject(document, text)) << text;
    return document;
}

rapidjson::Document emptyObject() {
    rapidjson::Document document;
    // A new rapidjson document is null and cannot take members until it is made an object.
    makeObject(document);
    return document;
}

} // namespace

TEST(rapidjsonUtils, AddIfNonDefaultSkipsDefaultsAndWritesEveryKind) {
    rapidjson::Document document = emptyObject();
    add_if_non_default(document, "same", 0.5f, 0.5f);
    add_if_non_default(document, "i", 3, 0);
    add_if_non_default(document, "iSame", 4, 4);
    add_if_non_default(document, "b", true, false);
    add_if_non_default(document, "bSame", false, false);
    add_if_non_default(document, "s", std::string("x"), std::string());
    add_if_non_default(document, "sSame", std::string("y"), std::string("y"));
    add_if_non_default(document, "f", 48.0f, 0.0f);
    EXPECT_EQ(textOf(document), R"({"i":3,"b":true,"s":"x","f":48.0})");
}

TEST(rapidjsonUtils, FloatsAreWidenedToDoubleInShortestForm) {
    rapidjson::Document document = emptyObject();
    add_if_non_default(document, "a", 1.2f, 0.0f);
    add_if_non_default(document, "b", 0.8f, 0.0f);
    add_if_non_default(document, "c", 0.7f, 0.0f);
    // 1.2f is not exactly 1.2; as a double it needs the digits 1.2000000476837158 to read back
    // unchanged. Writing the float's own shortest form, 1.2, would change the stored text.
    EXPECT_EQ(textOf(document), R"({"a":1.2000000476837158,"b":0.800000011920929,"c":0.699999988079071})");
}

TEST(rapidjsonUtils, NumbersKeepTheLayoutOfRapidJsonNumbers) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {-2.5f, "-2.5"},
        {1e20f, "100000002004087730000.0"},
        {0.001f, "0.0010000000474974513"},
        {1e-7f, "1.0000000116860974e-7"},
        {1e30f, "1.0000000150474662e30"},
        {16777216.0f, "16777216.0"},
    };
    for (const auto& [value, expected] : cases) {
        rapidjson::Document document = emptyObject();
        // The default 1.0f equals none of the values, so each one is written. 1e20f still shows
        // all its 21 digits before the point, while 1e30f and 1e-7f take an exponent, without a
        // plus sign.
        add_if_non_default(document, "v", value, 1.0f);
        EXPECT_EQ(textOf(document), std::string("{\"v\":") + expected + "}");
    }
}

TEST(rapidjsonUtils, NonFiniteFloatIsAlwaysWrittenAsNullAndReadsAsDefault) {
    rapidjson::Document document = emptyObject();
    // NaN is unequal even to itself, so it counts as differing from a NaN default. JSON has no
    // form for it, hence null, which get_or then treats as no number.
    add_if_non_default(document, "nan", NAN, NAN);
    add_if_non_default(document, "inf", INFINITY, 0.0f);
    const std::string text = textOf(document);
    EXPECT_EQ(text, R"({"nan":null,"inf":null})");
    rapidjson::Document back = parsed(text);
    EXPECT_EQ(get_or(back, "nan", 2.5f), 2.5f);
}

TEST(rapidjsonUtils, KeyIsCopiedIntoTheDocument) {
    rapidjson::Document document = emptyObject();
    {
        std::string key = "temporary";
        add_if_non_default(document, key.c_str(), 1, 0);
        // Overwrites the key's characters before the string is destroyed; a document holding only
        // a pointer to them would show the change.
        key.assign("overwritten");
    }
    EXPECT_EQ(textOf(document), R"({"temporary":1})");
}

TEST(rapidjsonUtils, StringsAreWrittenByteForByteWithEscapes) {
    rapidjson::Document document = emptyObject();
    // The length 6 covers a, the quote, b, the backslash, 0x01 and 0xFE. The last is not valid
    // UTF-8 and still goes out unchanged, while the control character is escaped.
    add_if_non_default(document, "s", std::string("a\"b\\\x01\xFE", 6), std::string());
    EXPECT_EQ(textOf(document), std::string("{\"s\":\"a\\\"b\\\\\\u0001\xFE\"}"));
}

TEST(rapidjsonUtils, ArrayIsWrittenWholeWhenAnyElementDiffers) {
    const float values[3] = {1, 1, 2};
    const float defaults[3] = {1, 1, 1};
    rapidjson::Document document = emptyObject();
    // Only the third element differs, yet the equal ones are written too, since their positions
    // carry the meaning.
    add_array_if_non_default(document, "k", values, defaults, 3);
    add_array_if_non_default(document, "same", defaults, defaults, 3);
    EXPECT_EQ(textOf(document), R"({"k":[1.0,1.0,2.0]})");
}

TEST(rapidjsonUtils, GetOrTakesOnlyFittingTypes) {
    const rapidjson::Document d = parsed(
        R"({"real":7.0,"neg":-7,"big":3000000000,"five":5,"t":true,"zero":0,"one":1,"strTrue":"true","s":"a\u0000b"})");
    // The default's type decides what fits: 7.0 is no int and 3000000000 exceeds 2147483647, so
    // both give 9, while a float accepts the integer 5.
    EXPECT_EQ(get_or(d, "real", 9), 9);
    EXPECT_EQ(get_or(d, "neg", 9), -7);
    EXPECT_EQ(get_or(d, "big", 9), 9);
    EXPECT_EQ(get_or(d, "missing", 9), 9);
    EXPECT_EQ(get_or(d, "five", 1.5f), 5.0f);
    EXPECT_EQ(get_or(d, "real", 1.5f), 7.0f);
    EXPECT_EQ(get_or(d, "s", 1.5f), 1.5f);
    EXPECT_EQ(get_or(d, "t", false), true);
    // The default is the opposite of what converting 0 would give, so a silent conversion would
    // show; the next two lines do the same for 1 and "true".
    EXPECT_EQ(get_or(d, "zero", true), true);
    EXPECT_EQ(get_or(d, "one", false), false);
    EXPECT_EQ(get_or(d, "strTrue", false), false);
    // The string ends at its embedded zero character, so the b after it is lost.
    EXPECT_EQ(get_or(d, "s", std::string("dflt")), "a");
    EXPECT_EQ(get_or(d, "five", std::string("dflt")), "dflt");
}

TEST(rapidjsonUtils, ReadArrayCompletesWithDefaults) {
    const float defaults[3] = {0.8f, 1.0f, 1.33f};
    float out[3] = {-1, -1, -1};
    // Defaults are filled in by position: 2 is taken, "x" gives way to 1.0 and the missing third
    // element becomes 1.33. Since out is reused, the next call also shows that old values are
    // overwritten.
    read_array(parsed(R"({"k":[2,"x"]})"), "k", out, defaults, 3);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[2], 1.33f);

    read_array(parsed(R"({"k":4})"), "k", out, defaults, 3);
    EXPECT_EQ(out[0], 0.8f);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[2], 1.33f);

    // Elements past the requested three are ignored.
    read_array(parsed(R"({"k":[5,6,7,8]})"), "k", out, defaults, 3);
    EXPECT_EQ(out[0], 5.0f);
    EXPECT_EQ(out[2], 7.0f);
}

TEST(rapidjsonUtils, ReadExactArrayNeedsTheExactLength) {
    const float defaults[2] = {1.0f, 2.0f};
    float out[2] = {0, 0};
    // One element where two are wanted discards the 5 as well, which read_array would have kept.
    // With the right length, only the unfit element is replaced.
    read_exact_array(parsed(R"({"k":[5]})"), "k", out, defaults, 2);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 2.0f);
    read_exact_array(parsed(R"({"k":[5,"x"]})"), "k", out, defaults, 2);
    EXPECT_EQ(out[0], 5.0f);
    EXPECT_EQ(out[1], 2.0f);
}

TEST(rapidjsonUtils, ParseObjectRefusesOtherRootsBadTextAndDeepNesting) {
    rapidjson::Document document;
    EXPECT_FALSE(parseObject(document, "[1]"));
    EXPECT_FALSE(parseObject(document, "{\"a\":1"));
    EXPECT_FALSE(parseObject(document, "{} x"));
    EXPECT_FALSE(parseObject(document, ""));
    // The brackets balance, so only their depth can be the reason for refusal; a parser that
    // recurses per level could run out of stack here.
    const std::string deep = "{\"a\":" + std::string(10000, '[') + std::string(10000, ']') + "}";
    EXPECT_FALSE(parseObject(document, deep));
    const std::string shallow = "{\"a\":" + std::string(10, '[') + std::string(10, ']') + "}";
    EXPECT_TRUE(parseObject(document, shallow));
    // Brackets inside strings do not count as nesting.
    EXPECT_TRUE(parseObject(document, "{\"a\":\"" + std::string(200, '[') + "\"}"));
}

} // namespace rapidjsonUtilsTestCases
