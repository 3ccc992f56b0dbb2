/*
 * Checks how character and paragraph style sheets are compared, copied, written to JSON, read back
 * and built from PSD engine nodes. Writing skips values equal to their defaults, and reading puts
 * missing keys back to those defaults, so the two must agree on each default for a round trip to
 * hold. Most tests compare the short JSON text or whole sheets instead of going field by field.
 * PSD values arrive as text and are converted according to the kind of field they fill.
 */
#include "Core/LayerTextStyleSheets.h"

#include "Base/PSDTextEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace LayerTextStyleSheetsTestCases {

using LayerTextTypes::CharacterStyleSheet;
using LayerTextTypes::ParagraphStyleSheet;

namespace {

// A PSD style-sheet node: {"Name": name, container: {key: text...}}.
PTValue sheetNode(const char* container, const std::vector<std::pair<std::string, PTValue>>& entries,
                  const char* name = nullptr) {
    // Builds the two dictionary levels from the inside out. Without a name the "Name" key is left
    // out entirely, not set to an empty string.
    PTValue::Dict inner;
    for (const auto& [key, value] : entries) {
        inner[key] = value;
    }
    PTValue::Dict outer;
    outer[container] = PTValue::makeDict(inner);
    if (name) {
        outer["Name"] = PTValue::makeString(name);
    }
    return PTValue::makeDict(outer);
}

PTValue text(const char* s) { return PTValue::makeString(s); }

template <class Sheet>
std::string json(const Sheet& sheet) {
    // The old content shows that a sheet's streamOut replaces the string. It must not be left in
    // front of the JSON.
    std::string out = "previous content";
    sheet.streamOut(out);
    return out;
}

} // namespace

TEST(LayerTextStyleSheets, DefaultSheetsWriteAnEmptyObject) {
    EXPECT_EQ(json(ParagraphStyleSheet()), "{}");
    EXPECT_EQ(json(CharacterStyleSheet()), "{}");
    // A name given to the constructor is the one thing that differs from the defaults, so it is
    // the only key written.
    EXPECT_EQ(json(ParagraphStyleSheet("Normal RGB")), R"({"name":"Normal RGB"})");
    EXPECT_EQ(json(CharacterStyleSheet("Normal RGB")), R"({"name":"Normal RGB"})");
}

TEST(LayerTextStyleSheets, ReadingResetsMissingKeysToDefaults) {
    CharacterStyleSheet sheet;
    sheet.setFontSize(12.0f);
    EXPECT_EQ(json(sheet), R"({"fontSize":12.0})");

    CharacterStyleSheet other;
    other.setFauxBold(true);
    other.setKerning(5);
    // The JSON holds only the font size. Bold and kerning set earlier on this sheet must go back
    // to their defaults instead of surviving the read.
    other.streamIn(json(sheet));
    EXPECT_FALSE(other.fauxBold());
    EXPECT_EQ(other.kerning(), 0);
    EXPECT_EQ(other.fontSize(), 12.0f);
    EXPECT_EQ(other, sheet);
}

TEST(LayerTextStyleSheets, MistypedKeysReadAsDefaults) {
    CharacterStyleSheet sheet;
    sheet.setUnderline(true);
    // Each value has the wrong JSON type: a string for a number, a fraction for an integer, a
    // number for a boolean and a number for a string. Each one reads as missing, so the underline
    // set above is reset too.
    sheet.streamIn(R"({"fontSize":"12","kerning":2.0,"underline":1,"name":5})");
    EXPECT_EQ(sheet, CharacterStyleSheet());
}

TEST(LayerTextStyleSheets, TextThatDoesNotParseLeavesTheSheetUnchanged) {
    // Covers a cut-off object, an array, empty text, a bare number and two objects in a row.
    // Unlike a missing key, such text must not reset anything, so the sheet has to be filled only
    // after parsing has succeeded.
    for (const char* bad : {"{\"fontSize\":12", "[1,2]", "", "12", "{} {}"}) {
        CharacterStyleSheet sheet;
        sheet.setFontSize(30.0f);
        sheet.setFauxItalic(true);
        const CharacterStyleSheet before(sheet);
        sheet.streamIn(bad);
        EXPECT_EQ(sheet, before) << bad;

        ParagraphStyleSheet paragraph;
        paragraph.setSpaceAfter(3.0f);
        paragraph.streamIn(bad);
        EXPECT_EQ(paragraph.spaceAfter(), 3.0f) << bad;
    }
}

TEST(LayerTextStyleSheets, ChangedSheetsRoundTrip) {
    ParagraphStyleSheet paragraph("Body");
    // Each setter uses a value other than the default, because default values are not written and
    // would pass without being read.
    paragraph.setJustification(LayerTextTypes::TextAlignmentRight);
    paragraph.setAutoLeadingValue(1.5f);
    paragraph.setFirstLineIndent(2.0f);
    paragraph.setStartIndent(-1.0f);
    paragraph.setEndIndent(4.0f);
    paragraph.setSpaceAfter(5.0f);
    paragraph.setSpaceBefore(6.0f);
    ParagraphStyleSheet paragraphBack;
    paragraphBack.streamIn(json(paragraph));
    EXPECT_EQ(paragraphBack, paragraph);
    EXPECT_NE(paragraphBack, ParagraphStyleSheet());

    CharacterStyleSheet character("Title");
    character.setFontIndex(2);
    character.setFontCaps(LayerTextTypes::FontCapsAll);
    character.setFontBaseline(LayerTextTypes::FontBaselineSubscript);
    character.setStrikethrough(true);
    character.setAutoKerning(false);
    character.setTracking(-20);
    character.setAutoLeading(false);
    character.setLeading(30.0f);
    character.setBaselineShift(1.25f);
    character.setFillColor(G3D::Color4(0.25f, 0.5f, 0.75f, 0.5f));
    CharacterStyleSheet characterBack;
    characterBack.streamIn(json(character));
    EXPECT_EQ(characterBack, character);
}

TEST(LayerTextStyleSheets, ParagraphSpacingArraysAreCompletedWithDefaults) {
    ParagraphStyleSheet partial;
    partial.streamIn(R"({"wordSpacing":[0.5]})");
    ParagraphStyleSheet full;
    // The short array supplies the first value only; the other two are filled with their defaults,
    // 1 and 1.33, which makes both sheets equal.
    full.streamIn(R"({"wordSpacing":[0.5,1,1.33]})");
    EXPECT_EQ(partial, full);
    EXPECT_NE(partial, ParagraphStyleSheet());
}

TEST(LayerTextStyleSheets, ColourArraysNeedExactlyFourElements) {
    CharacterStyleSheet sheet;
    // Three elements are not completed as the spacing arrays are; the whole colour is ignored.
    sheet.streamIn(R"({"fillColorValues":[0.5,1,0]})");
    EXPECT_EQ(sheet, CharacterStyleSheet());

    sheet.streamIn(R"({"fillColorValues":[0.5,1,0,0]})");
    G3D::Color4 color;
    sheet.fillColor(color);
    // The first of the four numbers is alpha. The array 0.5, 1, 0, 0 is therefore half-transparent
    // red.
    EXPECT_EQ(color.a, 0.5f);
    EXPECT_EQ(color.r, 1.0f);
    EXPECT_EQ(color.g, 0.0f);
    EXPECT_EQ(color.b, 0.0f);
}

TEST(LayerTextStyleSheets, FillColourIsStoredAlphaFirst) {
    CharacterStyleSheet sheet;
    // Starts with values that no default has, so the check shows that all four components are
    // overwritten. An unset fill colour is opaque black.
    G3D::Color4 color(9, 9, 9, 9);
    sheet.fillColor(color);
    EXPECT_EQ(color, G3D::Color4(0, 0, 0, 1));

    sheet.setFillColor(G3D::Color4(0.1f, 0.2f, 0.3f, 0.4f));
    // The raw array keeps alpha, red, green, blue, while Color4 takes alpha last. Code that reads
    // this pointer must not treat it as red first.
    const float* stored = sheet.fillColor();
    EXPECT_EQ(stored[0], 0.4f);
    EXPECT_EQ(stored[1], 0.1f);
    EXPECT_EQ(stored[2], 0.2f);
    EXPECT_EQ(stored[3], 0.3f);
}

TEST(LayerTextStyleSheets, PsdJustificationIsMappedToOurAlignments) {
    // The PSD numbers are looked up, not cast: 1 is right and 2 is centre. Numbers such as 7 and
    // -1 fall back to left.
    const std::pair<const char*, LayerTextTypes::TextAlignment> cases[] = {
        {"0", LayerTextTypes::TextAlignmentLeft},       {"1", LayerTextTypes::TextAlignmentRight},
        {"2", LayerTextTypes::TextAlignmentCenter},     {"3", LayerTextTypes::TextAlignmentJustifyLastLeft},
        {"6", LayerTextTypes::TextAlignmentJustifyAll}, {"7", LayerTextTypes::TextAlignmentLeft},
        {"-1", LayerTextTypes::TextAlignmentLeft},
    };
    for (const auto& [psd, expected] : cases) {
        const ParagraphStyleSheet sheet(sheetNode("Properties", {{"Justification", text(psd)}}));
        EXPECT_EQ(sheet.justification(), expected) << psd;
    }
}

TEST(LayerTextStyleSheets, PsdValuesAreConvertedByKind) {
    const ParagraphStyleSheet paragraph(sheetNode("Properties",
                                                  {{"AutoHyphenate", text("True")},
                                                   {"AutoLeading", text("1.2")},
                                                   {"StartIndent", text("12.5")},
                                                   {"WordSpacing", text("[ 0.5 0.75 1.5 ]")},
                                                   {"Unknown", text("3")}},
                                                  "Body"));
    // "True" is not the boolean true; 1.2 equals the default and is not written.
    EXPECT_EQ(json(paragraph),
              R"({"name":"Body","autoHyphenate":false,"startIndent":12.5,"wordSpacing":[0.5,0.75,1.5]})");
    // The JSON above contains "autoHyphenate":false because the default is true and only
    // differences are written. The unknown key is dropped without disturbing the others.
    EXPECT_EQ(paragraph.startIndent(), 12.5f);

    // Numbers, booleans and whole arrays all come as text here. Empty text for the kerning reads
    // as 0, its default, so it does not appear in the JSON below.
    const CharacterStyleSheet character(
        sheetNode("StyleSheetData",
                  {{"FontSize", text("12.0")},
                   {"FauxBold", text("true")},
                   {"Tracking", text("-50")},
                   {"Kerning", text("")},
                   {"FillColor", PTValue::makeDict({{"Type", text("2")}, {"Values", text("[ 0.5 1.0 0.25 0.0 ]")}})}}));
    EXPECT_EQ(character.fontSize(), 12.0f);
    EXPECT_TRUE(character.fauxBold());
    EXPECT_EQ(character.tracking(), -50);
    EXPECT_EQ(character.kerning(), 0);
    G3D::Color4 color;
    character.fillColor(color);
    // The PSD values 0.5, 1.0, 0.25, 0.0 are alpha first, so alpha 0.5 moves to the end of the
    // Color4.
    EXPECT_EQ(color, G3D::Color4(1.0f, 0.25f, 0.0f, 0.5f));
    EXPECT_EQ(
        json(character),
        R"({"fontSize":12.0,"fillColorType":2,"fillColorValues":[0.5,1.0,0.25,0.0],"fauxBold":true,"tracking":-50})");
}

TEST(LayerTextStyleSheets, PsdNodeWithoutPropertiesGivesDefaultsAndName) {
    PTValue node = PTValue::makeDict({{"Name", text("Only a name")}});
    // A node without its container still gives its name to the sheet. A value that is not a
    // dictionary at all gives a plain default sheet.
    EXPECT_EQ(ParagraphStyleSheet(node), ParagraphStyleSheet("Only a name"));
    EXPECT_EQ(CharacterStyleSheet(PTValue::makeString("not a dictionary")), CharacterStyleSheet());
}

TEST(LayerTextStyleSheets, SheetHoldingNaNIsUnequalToItsCopy) {
    CharacterStyleSheet sheet;
    sheet.setFontSize(NAN);
    const CharacterStyleSheet copy(sheet);
    // NaN is unequal to itself, so a comparison by value makes a sheet differ from its exact copy.
    // Comparing raw memory would change this result.
    EXPECT_NE(copy, sheet);
    ParagraphStyleSheet paragraph;
    paragraph.setSpaceBefore(NAN);
    EXPECT_FALSE(ParagraphStyleSheet(paragraph) == paragraph);
}

TEST(LayerTextStyleSheets, CopiesAreIndependent) {
    CharacterStyleSheet sheet;
    CharacterStyleSheet copy(sheet);
    copy.setFontSize(10.0f);
    EXPECT_EQ(sheet.fontSize(), 48.0f);
    // Assignment must copy the values too: the later change to 11 must not reach the sheet that
    // was assigned.
    sheet = copy;
    copy.setFontSize(11.0f);
    EXPECT_EQ(sheet.fontSize(), 10.0f);
}

} // namespace LayerTextStyleSheetsTestCases
