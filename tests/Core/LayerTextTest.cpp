/*
 * Checks text layers whose text is covered by two separate lists of runs, one for paragraphs and
 * one for character styles, with lengths counted in bytes. Most tests build a layer from JSON with
 * makeText, edit, split or merge its runs, and then compare lengths and sheet names. In these
 * tests sheet i is named after its run and its adjustments carry the number i, so it shows where
 * each piece came from. After an edit both lists must still add up to the text size, and each
 * paragraph run needs its sheet and its adjustments at the same index.
 */
#include "Core/LayerText.h"

#include "Base/PSDTextEngine.h"
#include "Core/rapidjsonUtils.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace LayerTextTestCases {

using LayerTextTypes::CharacterStyleSheet;
using LayerTextTypes::ParagraphStyleSheet;

namespace {

// Escapes only the two line breaks, which JSON does not allow raw inside a string. Texts given to
// it must hold no quotes, backslashes or other control characters.
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A text layer with the given text and runs. Paragraph run i has the sheet
// named by paragraphNames[i] (P<i> by default) and adjustments xy = (i, 0);
// style run i has the sheet named S<i>.
LayerText makeText(const std::string& text, const std::vector<int>& paragraphs, const std::vector<int>& styles,
                   std::vector<std::string> paragraphNames = {}) {
    // An empty list of names means P0, P1 and so on. Merge tests pass their own names, because
    // runs with different names have unequal sheets and would never join.
    if (paragraphNames.empty()) {
        for (size_t i = 0; i < paragraphs.size(); ++i) {
            paragraphNames.push_back("P" + std::to_string(i));
        }
    }
    std::string sheets, adjustments, lengths, styleSheets, styleLengths;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        // Puts a comma before each element except the first, so the arrays stay valid JSON, even
        // for an empty list.
        const char* comma = i ? "," : "";
        sheets += comma + std::string("{\"name\":") + jsonString(paragraphNames[i]) + "}";
        adjustments += comma + std::string("{\"xy\":[") + std::to_string(i) + ",0]}";
        lengths += comma + std::to_string(paragraphs[i]);
    }
    for (size_t i = 0; i < styles.size(); ++i) {
        const char* comma = i ? "," : "";
        styleSheets += comma + std::string("{\"name\":\"S") + std::to_string(i) + "\"}";
        styleLengths += comma + std::to_string(styles[i]);
    }
    LayerText layer;
    // Loading through streamIn sets exactly the runs given, with no adjustment to the text, and
    // leaves the redraw flag clear. Edit tests rely on that flag being clear.
    layer.streamIn("{\"engine\":{\"text\":" + jsonString(text) + ",\"paragraphRunStyleSheet\":[" + sheets +
                   "],\"paragraphRunAdjustments\":[" + adjustments + "],\"paragraphRunLengthArray\":[" + lengths +
                   "],\"styleRunArray\":[" + styleSheets + "],\"styleRunLengthArray\":[" + styleLengths + "]}}");
    return layer;
}

template <class List>
std::vector<int> lengthsOf(const List& list) {
    return std::vector<int>(list.begin(), list.end());
}

// Reads each name back from the sheet's JSON. A sheet without a name gives an empty string.
template <class Sheets>
std::vector<std::string> namesOf(const Sheets& sheets) {
    std::vector<std::string> names;
    for (const auto& sheet : sheets) {
        std::string json;
        sheet->streamOut(json);
        rapidjson::Document document;
        rapidjsonUtils::parseObject(document, json);
        names.push_back(rapidjsonUtils::get_or(document, "name", std::string()));
    }
    return names;
}

// The first xy value of each paragraph run's adjustments, read from the document.
std::vector<int> adjustmentTags(const LayerText& layer) {
    std::string json;
    // A text layer's streamOut appends to the string, unlike that of the sheets, so the string
    // must start empty for the result to parse.
    layer.streamOut(json);
    rapidjson::Document document;
    rapidjsonUtils::parseObject(document, json);
    std::vector<int> tags;
    for (const auto& adjustments : document["engine"]["paragraphRunAdjustments"].GetArray()) {
        // Adjustments written without an xy count as tag 0, so a fresh Adjustments object and the
        // one of run 0 look the same here.
        tags.push_back(adjustments.HasMember("xy") ? int(adjustments["xy"][0].GetDouble()) : 0);
    }
    return tags;
}

// The rule that edits have to keep: both lists of lengths add up to the text size in bytes, and
// the sheets and adjustments have one entry per run.
void expectRunsCoverText(const LayerText& layer) {
    const int size = int(layer.text().size());
    const auto& paragraphs = layer.paragraphStyleRunLengths();
    const auto& styles = layer.characterStyleRunLengths();
    EXPECT_EQ(std::accumulate(paragraphs.begin(), paragraphs.end(), 0), size);
    EXPECT_EQ(std::accumulate(styles.begin(), styles.end(), 0), size);
    EXPECT_EQ(layer.paragraphStyleSheets().size(), paragraphs.size());
    EXPECT_EQ(layer.characterStyleSheets().size(), styles.size());
    EXPECT_EQ(adjustmentTags(layer).size(), paragraphs.size());
}

// One edit with the full state expected after it. An insertion uses a alone; a deletion removes
// the bytes from a up to, but not including, b.
struct EditCase {
    const char* name;
    std::string text;
    std::vector<int> paragraphs;
    std::vector<int> styles;
    bool insert;
    std::string inserted;
    int a; // insert position, or delete start
    int b; // delete end
    std::string expectedText;
    std::vector<int> expectedParagraphs;
    std::vector<std::string> expectedParagraphSheets;
    std::vector<int> expectedStyles;
    std::vector<std::string> expectedStyleSheets;
};

// "é" is two bytes, "日" and "本" three each.
const std::string kE = "\xC3\xA9";
const std::string kNichi = "\xE6\x97\xA5";
const std::string kHon = "\xE6\x9C\xAC";

// When a return is deleted, the joined paragraph keeps the earlier sheet. In "ab\rcd\ref",
// deleting 2 to 4 removes the return and "c": the 2 bytes left of P0 and the 2 of P1 become one
// run of 4 under P0. A paragraph deleted whole takes its sheet with it, so deleting 3 to 6 leaves
// P0 and P2. Deleting everything still leaves one run of length 0, so text typed later has a
// style.
const EditCase kEdits[] = {
    {"InsertIntoNewText", "", {0}, {0}, true, "ab", 0, 0, "ab", {2}, {"P0"}, {2}, {"S0"}},
    {"InsertAtBoundaryJoinsEarlierRun",
     "abc\rde",
     {4, 2},
     {4, 2},
     true,
     "x",
     4,
     0,
     "abc\rxde",
     {5, 2},
     {"P0", "P1"},
     {5, 2},
     {"S0", "S1"}},
    {"InsertInsideStyleRun",
     "abc\rde",
     {4, 2},
     {3, 3},
     true,
     "x",
     4,
     0,
     "abc\rxde",
     {5, 2},
     {"P0", "P1"},
     {3, 4},
     {"S0", "S1"}},
    {"InsertPastEndDoesNothing",
     "abc\rde",
     {4, 2},
     {4, 2},
     true,
     "x",
     7,
     0,
     "abc\rde",
     {4, 2},
     {"P0", "P1"},
     {4, 2},
     {"S0", "S1"}},
    {"InsertNegativeDoesNothing", "abc", {3}, {3}, true, "x", -1, 0, "abc", {3}, {"P0"}, {3}, {"S0"}},
    {"DeleteInsideParagraph", "abc\rde", {4, 2}, {6}, false, "", 1, 2, "ac\rde", {3, 2}, {"P0", "P1"}, {5}, {"S0"}},
    {"DeleteAcrossReturnJoinsParagraphs", "abc\rde", {4, 2}, {6}, false, "", 2, 5, "abe", {3}, {"P0"}, {3}, {"S0"}},
    {"DeleteFirstParagraphAtStart", "abc\rde", {4, 2}, {4, 2}, false, "", 0, 4, "de", {2}, {"P1"}, {2}, {"S1"}},
    {"DeleteEverything", "abc\rde", {4, 2}, {4, 2}, false, "", 0, 6, "", {0}, {"P0"}, {0}, {"S0"}},
    {"DeleteWholeMiddleParagraphKeepsEveryStyle",
     "ab\rcd\ref",
     {3, 3, 2},
     {8},
     false,
     "",
     3,
     6,
     "ab\ref",
     {3, 2},
     {"P0", "P2"},
     {5},
     {"S0"}},
    {"DeleteWholeLastParagraph",
     "ab\rcd\ref",
     {3, 3, 2},
     {3, 3, 2},
     false,
     "",
     6,
     8,
     "ab\rcd\r",
     {3, 3},
     {"P0", "P1"},
     {3, 3},
     {"S0", "S1"}},
    {"DeleteReturnAndStartOfNextParagraph",
     "ab\rcd\ref",
     {3, 3, 2},
     {8},
     false,
     "",
     2,
     4,
     "abd\ref",
     {4, 2},
     {"P0", "P2"},
     {6},
     {"S0"}},
    {"DeletePastEndRemovesTheRest", "abcdef", {6}, {6}, false, "", 1, 100, "a", {1}, {"P0"}, {1}, {"S0"}},
    {"DeleteSwappedPositions", "abcdef", {6}, {6}, false, "", 4, 2, "abef", {4}, {"P0"}, {4}, {"S0"}},
    {"DeleteEqualPositionsDoesNothing", "abc", {3}, {3}, false, "", 1, 1, "abc", {3}, {"P0"}, {3}, {"S0"}},
    {"InsertInsideMultiByteMovesToCharacterStart",
     "a" + kE + "b",
     {4},
     {1, 3},
     true,
     "x",
     2,
     0,
     "ax" + kE + "b",
     {5},
     {"P0"},
     {2, 3},
     {"S0", "S1"}},
    {"DeleteEndsInsideCharactersMoveToTheirStarts",
     "a" + kE + kNichi + kHon + "b",
     {10},
     {10},
     false,
     "",
     4,
     8,
     "a" + kE + kHon + "b",
     {7},
     {"P0"},
     {7},
     {"S0"}},
};

class LayerTextEdit : public ::testing::TestWithParam<EditCase> {};

} // namespace

TEST_P(LayerTextEdit, KeepsRunsCoveringTheText) {
    const EditCase& c = GetParam();
    LayerText layer = makeText(c.text, c.paragraphs, c.styles);
    // Confirms that the start state was loaded as written; otherwise a wrong helper would look
    // like a wrong edit.
    ASSERT_EQ(layer.text(), c.text);
    if (c.insert) {
        layer.insertText(c.inserted, c.a);
    } else {
        layer.deleteText(c.a, c.b);
    }
    EXPECT_EQ(layer.text(), c.expectedText);
    EXPECT_EQ(lengthsOf(layer.paragraphStyleRunLengths()), c.expectedParagraphs);
    EXPECT_EQ(namesOf(layer.paragraphStyleSheets()), c.expectedParagraphSheets);
    EXPECT_EQ(lengthsOf(layer.characterStyleRunLengths()), c.expectedStyles);
    EXPECT_EQ(namesOf(layer.characterStyleSheets()), c.expectedStyleSheets);
    // Edits that leave the text alone, such as an insertion past the end, must not ask for a
    // redraw.
    EXPECT_EQ(layer.needsRedraw(), layer.text() != c.text);
    expectRunsCoverText(layer);
    // Each paragraph run keeps the adjustments that came with its sheet.
    const std::vector<int> tags = adjustmentTags(layer);
    const std::vector<std::string> names = namesOf(layer.paragraphStyleSheets());
    for (size_t i = 0; i < tags.size(); ++i) {
        // Tag i was created together with sheet P<i>, so a mismatch means that sheets and
        // adjustments were removed or moved at different indexes.
        EXPECT_EQ("P" + std::to_string(tags[i]), names[i]);
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Edits, LayerTextEdit, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(LayerText, MergeJoinsEqualSheetsKeepingTheLastRunsAdjustments) {
    LayerText layer = makeText("abcdefg", {2, 2, 3}, {7}, {"A", "A", "B"});
    // The two A runs become one of 2 + 2 = 4 bytes. The tags 1 and 2 show that the adjustments of
    // the second A run are kept and those of the first dropped.
    layer.mergeDuplicateParagraphs();
    EXPECT_EQ(lengthsOf(layer.paragraphStyleRunLengths()), (std::vector<int>{4, 3}));
    EXPECT_EQ(namesOf(layer.paragraphStyleSheets()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(adjustmentTags(layer), (std::vector<int>{1, 2}));
}

TEST(LayerText, MergeNeverJoinsAcrossAReturn) {
    LayerText layer = makeText("ab\rcd", {3, 2}, {5}, {"A", "A"});
    // The first run ends in a return, so these are two real paragraphs. Joining them because their
    // sheets are equal would lose the paragraph boundary.
    layer.mergeDuplicateParagraphs();
    EXPECT_EQ(lengthsOf(layer.paragraphStyleRunLengths()), (std::vector<int>{3, 2}));
}

TEST(LayerText, MergeKeepsALeadingEmptyRunOfAnotherSheet) {
    LayerText different = makeText("abcde", {0, 5}, {5}, {"D", "B"});
    // An empty first run is kept if its sheet differs from the next one. With equal sheets it
    // joins as usual, 0 + 5 = 5.
    different.mergeDuplicateParagraphs();
    EXPECT_EQ(lengthsOf(different.paragraphStyleRunLengths()), (std::vector<int>{0, 5}));

    LayerText same = makeText("abcde", {0, 5}, {5}, {"D", "D"});
    same.mergeDuplicateParagraphs();
    EXPECT_EQ(lengthsOf(same.paragraphStyleRunLengths()), (std::vector<int>{5}));
}

TEST(LayerText, MergeDropsTrailingEmptyRuns) {
    // The empty run comes after a return, the place where runs are otherwise not joined. It covers
    // no text and is dropped.
    LayerText layer = makeText("ab\r", {3, 0}, {3});
    layer.mergeDuplicateParagraphs();
    EXPECT_EQ(lengthsOf(layer.paragraphStyleRunLengths()), (std::vector<int>{3}));

    LayerText empty;
    empty.mergeDuplicateParagraphs();
    EXPECT_TRUE(empty.paragraphStyleRunLengths().empty());
    // Editing an engine without paragraph runs stays safe.
    empty.insertText("ab", 0);
    // Removes the "a" and leaves "b". There are no run lengths to adjust, so the edit must work on
    // the text alone.
    empty.deleteText(0, 1);
    EXPECT_EQ(empty.text(), "b");
}

TEST(LayerText, FontSetGetOrCreateFontAppendsUnknownNamesOnce) {
    LayerText layer;
    // A new layer already has this font at index 0, so asking for it adds nothing.
    EXPECT_EQ(layer.fontSetGetOrCreateFont("Arial-Regular"), 0);
    EXPECT_EQ(layer.fontSet().size(), 1u);
    EXPECT_EQ(layer.fontSetGetOrCreateFont("Helvetica"), 1);
    // The second request must return the same index. Character sheets refer to fonts by index, so
    // duplicates would give one font two numbers.
    EXPECT_EQ(layer.fontSetGetOrCreateFont("Helvetica"), 1);
    EXPECT_EQ(layer.fontSet().size(), 2u);
    EXPECT_EQ(layer.fontSet()[1]->name(), "Helvetica");
}

TEST(LayerText, SetTransformForcesTheAffineRow) {
    LayerText layer;
    // The last row given is 0.5, 0.5, 2 and is replaced by 0, 0, 1; the other six values stay as
    // passed.
    layer.setTransform(G3D::Matrix2D(2, 0, 10, 0, 3, 20, 0.5f, 0.5f, 2));
    EXPECT_EQ(layer.transform(), G3D::Matrix2D(2, 0, 10, 0, 3, 20, 0, 0, 1));
}

TEST(LayerText, CopyIsDeepAndEqualWhateverItsRedrawFlag) {
    LayerText layer = makeText("abc", {3}, {3});
    LayerText copy(layer);
    // The redraw flag is a passing state and not part of the content, so equality leaves it out.
    copy.setNeedsRedraw(true);
    EXPECT_EQ(copy, layer);
    copy.fontSetGetOrCreateFont("Other");
    EXPECT_EQ(layer.fontSet().size(), 1u);
    EXPECT_NE(copy, layer);
    // Equal sheets must still be separate objects, or restyling the copy would restyle the
    // original.
    EXPECT_NE(copy.paragraphStyleSheets()[0], layer.paragraphStyleSheets()[0]);
}

// The JSON document

TEST(LayerText, NewLayerWritesNeitherVersionNorTransformAndAppends) {
    LayerText layer;
    std::string out = " TEXT:";
    layer.streamOut(out);
    // Searching backwards from position 0 tests for a prefix: the old text must stay in front and
    // the first key must be "resources", with no version or transform before it.
    EXPECT_EQ(out.rfind(" TEXT:{\"resources\":{", 0), 0u) << out;
    EXPECT_NE(out.find(",\"engine\":{"), std::string::npos);

    layer.setApiVersion(LayerTextAPIVersionPSD);
    layer.setTransform(G3D::Matrix2D(1, 0, 100, 0, 1, 50, 0, 0, 1));
    std::string imported;
    layer.streamOut(imported);
    // Once set, the version and the transform are written, in this order and ahead of the other
    // keys. LayerTextAPIVersionPSD is written as the number 100.
    EXPECT_EQ(imported.rfind("{\"API\":100,\"transform\":[1.0,0.0,100.0,0.0,1.0,50.0,0.0,0.0,1.0],", 0), 0u)
        << imported;
}

TEST(LayerText, DocumentRoundTrips) {
    LayerText layer = makeText("ab\rcd", {3, 2}, {1, 4});
    layer.setApiVersion(LayerTextAPIVersionPSD);
    layer.setTransform(G3D::Matrix2D(0.5f, 0, 12, 0, 2, -3, 0, 0, 1));
    layer.fontSetGetOrCreateFont("Minion-Pro");
    std::string out;
    layer.streamOut(out);
    LayerText back;
    back.streamIn(out);
    EXPECT_EQ(back, layer);
    // Loading a document is not an edit, so the flag stays clear.
    EXPECT_FALSE(back.needsRedraw());
}

TEST(LayerText, MissingKeysResetScalarsButKeepRecords) {
    LayerText layer = makeText("abc", {3}, {3});
    layer.setTransform(G3D::Matrix2D(1, 0, 5, 0, 1, 6, 0, 0, 1));
    layer.fontSetGetOrCreateFont("Extra");
    // The version is the only key present. The missing transform goes back to identity, but the
    // missing engine and resources leave the text, the runs and the fonts in place.
    layer.streamIn(R"({"API":100})");
    EXPECT_EQ(layer.apiVersion(), LayerTextAPIVersionPSD);
    EXPECT_EQ(layer.transform(), G3D::Matrix2D::identity());
    EXPECT_EQ(layer.text(), "abc");
    EXPECT_EQ(layer.fontSet().size(), 2u);
    EXPECT_EQ(lengthsOf(layer.characterStyleRunLengths()), (std::vector<int>{3}));
}

TEST(LayerText, TransformNeedsNineElements) {
    LayerText layer;
    // Six elements are not read as a 2 x 3 matrix; the whole array is ignored.
    layer.streamIn(R"({"transform":[1,0,5,0,1,6]})");
    EXPECT_EQ(layer.transform(), G3D::Matrix2D::identity());
    // With nine elements, a single bad one does not spoil the rest: "x" is replaced by 1, the
    // identity's value at that place.
    layer.streamIn(R"({"transform":[2,0,5,0,"x",6,0,0,1]})");
    EXPECT_EQ(layer.transform(), G3D::Matrix2D(2, 0, 5, 0, 1, 6, 0, 0, 1));
}

TEST(LayerText, TextThatDoesNotParseChangesNothing) {
    LayerText layer = makeText("abc", {3}, {3});
    layer.setApiVersion(LayerTextAPIVersionPSD);
    const LayerText before(layer);
    // Trailing characters after a complete object and a missing last brace both fail the whole
    // read, so no part of the document may be applied before parsing has finished.
    for (const char* bad : {"", "{", "[]", "{\"API\":1}x", "{\"engine\":{\"text\":\"x\"}"}) {
        layer.streamIn(bad);
        EXPECT_EQ(layer, before) << bad;
    }
    // This text does parse, but "engine" and "resources" have the wrong type. They are treated as
    // missing, and the content is kept.
    layer.streamIn(R"({"API":100,"engine":[],"resources":7})");
    EXPECT_EQ(layer, before);
}

// Runs at a position or a selection

TEST(LayerText, RunAtLocationGivesTheEarlierRunAtBoundaries) {
    const LayerText layer = makeText("abcdef", {3, 3}, {3, 3});
    // Position 3 lies between the two runs and belongs to the earlier one, as it does for text
    // inserted there. Position 6, the end of the text, is still valid; 7 and -1 give -1.
    const std::pair<int, int> cases[] = {{0, 0}, {3, 0}, {4, 1}, {6, 1}, {7, -1}, {-1, -1}};
    for (const auto& [position, run] : cases) {
        EXPECT_EQ(layer.paragraphStyleAtLocation(position), run) << position;
        EXPECT_EQ(layer.characterStyleAtLocation(position), run) << position;
    }
}

TEST(LayerText, ParagraphEndAndStartLocations) {
    const LayerText layer = makeText("abcdefgh", {3, 3, 2}, {8});
    // An index past the last run gives the end of the text, 8, and -1 gives 0.
    const std::pair<int, int> ends[] = {{0, 3}, {1, 6}, {2, 8}, {5, 8}, {-1, 0}};
    for (const auto& [index, end] : ends) {
        EXPECT_EQ(layer.paragraphStyleEndLocation(index), end) << index;
    }
    EXPECT_EQ(layer.paragraphStyleStartLocation(0), 0);
    EXPECT_EQ(layer.paragraphStyleStartLocation(2), 6);
    // Unlike the end location, the start location has no fallback: an index past the last run
    // gives -1.
    EXPECT_EQ(layer.paragraphStyleStartLocation(3), -1);
}

TEST(LayerText, SelectionListsTheRunsItTouches) {
    const LayerText layer = makeText("abcdefgh", {3, 3, 2}, {3, 3, 2});
    // Selection 3 to 6 gives run 1 alone, although position 3 by itself belongs to run 0.
    // Selection 2 to 4 ends part-way through run 1 and lists only run 0. A selection beyond the
    // text adds nothing.
    const struct {
        int start, end;
        std::deque<int> runs;
    } cases[] = {{2, 4, {0}}, {3, 6, {1}}, {1, 2, {0}}, {0, 8, {0, 1, 2}}, {9, 12, {}}};
    for (const auto& c : cases) {
        std::deque<int> paragraphs{42};
        layer.paragraphStylesAtSelection(c.start, c.end, paragraphs);
        std::deque<int> expected = c.runs;
        expected.push_front(42); // out is appended to, not emptied
        EXPECT_EQ(paragraphs, expected) << c.start << ".." << c.end;
        std::deque<int> styles;
        layer.characterStylesAtSelection(c.start, c.end, styles);
        EXPECT_EQ(styles, c.runs);
    }
}

TEST(LayerText, GetOrCreateCopiesTheRunBeforeTheSelection) {
    LayerText layer = makeText("abcdefghij", {10}, {5, 5});
    // Run 0 covers 5 bytes and is cut into 2, 2 and 1. The selected piece is run 1, and that index
    // is returned.
    EXPECT_EQ(layer.characterStyleGetOrCreateAtSelection(2, 4), 1);
    EXPECT_EQ(lengthsOf(layer.characterStyleRunLengths()), (std::vector<int>{2, 2, 1, 5}));
    EXPECT_EQ(namesOf(layer.characterStyleSheets()), (std::vector<std::string>{"S0", "S0", "S0", "S1"}));
    const auto& sheets = layer.characterStyleSheets();
    EXPECT_EQ(sheets[0], sheets[2]); // the cut-off pieces share their sheet
    EXPECT_NE(sheets[1], sheets[0]); // the new run has a copy of its own

    LayerText second = makeText("abcdefghij", {10}, {5, 5});
    // The selection starts where S1 begins, but the new run copies S0, the run before it. Its 2
    // bytes are taken from S1, which shrinks from 5 to 3.
    EXPECT_EQ(second.characterStyleGetOrCreateAtSelection(5, 7), 1);
    EXPECT_EQ(lengthsOf(second.characterStyleRunLengths()), (std::vector<int>{5, 2, 3}));
    EXPECT_EQ(namesOf(second.characterStyleSheets()), (std::vector<std::string>{"S0", "S0", "S1"}));
    expectRunsCoverText(second);
}

TEST(LayerText, GetOrCreateExactAndEmptySelections) {
    LayerText layer = makeText("abcdefghij", {5, 5}, {5, 5});
    // The selection matches run 0 exactly, so its index is returned and nothing is cut.
    EXPECT_EQ(layer.characterStyleGetOrCreateAtSelection(0, 5), 0);
    EXPECT_EQ(lengthsOf(layer.characterStyleRunLengths()), (std::vector<int>{5, 5}));
    // An empty selection on a run boundary gives -1 and creates nothing, while one inside a run
    // cuts it and leaves a run of length 0 between the halves. A selection that ends past the text
    // also gives -1.
    EXPECT_EQ(layer.characterStyleGetOrCreateAtSelection(5, 5), -1);
    EXPECT_EQ(layer.characterStyleGetOrCreateAtSelection(3, 3), 1);
    EXPECT_EQ(lengthsOf(layer.characterStyleRunLengths()), (std::vector<int>{3, 0, 2, 5}));
    EXPECT_EQ(layer.characterStyleGetOrCreateAtSelection(4, 11), -1);

    EXPECT_EQ(layer.paragraphStyleGetOrCreateAtSelection(3, 3), 1);
    EXPECT_EQ(lengthsOf(layer.paragraphStyleRunLengths()), (std::vector<int>{3, 0, 2, 5}));
    // All three pieces of the first paragraph carry its adjustments, and the untouched second
    // paragraph keeps tag 1.
    EXPECT_EQ(adjustmentTags(layer), (std::vector<int>{0, 0, 0, 1}));
}

TEST(LayerText, GetOrCreateAtTheStartKeepsTheReplacedStyle) {
    LayerText layer = makeText("abcdefghij", {10}, {5, 5});
    // There is no run before position 0 to copy from, so the new run takes the sheet of the run it
    // cuts, here S0.
    EXPECT_EQ(layer.characterStyleGetOrCreateAtSelection(0, 3), 0);
    EXPECT_EQ(lengthsOf(layer.characterStyleRunLengths()), (std::vector<int>{3, 2, 5}));
    EXPECT_EQ(namesOf(layer.characterStyleSheets()), (std::vector<std::string>{"S0", "S0", "S1"}));
}

TEST(LayerText, SelectionEndsInsideCharactersMoveToTheirStarts) {
    // é = bytes 0-1, 日 = 2-4, 本 = 5-7.
    LayerText layer = makeText(kE + kNichi + kHon, {8}, {8});
    // Position 1 is inside the first character and moves to 0; position 4 is inside the second and
    // moves to 2. The selection becomes 0 to 2, so no run ends in the middle of a character.
    EXPECT_EQ(layer.characterStyleGetOrCreateAtSelection(1, 4), 0);
    EXPECT_EQ(lengthsOf(layer.characterStyleRunLengths()), (std::vector<int>{2, 6}));
    std::deque<int> inside;
    // Here 3 moves to 2 and 6 moves to 5, which cuts the run into 2, 3 and 3 bytes with the middle
    // one selected.
    layer.paragraphStyleGetOrSplitAtSelection(3, 6, inside);
    EXPECT_EQ(lengthsOf(layer.paragraphStyleRunLengths()), (std::vector<int>{2, 3, 3}));
    EXPECT_EQ(inside, (std::deque<int>{1}));
}

TEST(LayerText, SplitGivesThePiecesSheetsOfTheirOwn) {
    LayerText layer = makeText("abcdefghij", {10}, {5, 5});
    std::deque<int> inside;
    // The start cuts the first run at 2 and the end cuts the second at 7, giving 2, 3, 2, 3. Both
    // runs between the cuts are reported, so a caller can restyle each without losing their
    // differences.
    layer.characterStyleGetOrSplitAtSelection(2, 7, inside);
    EXPECT_EQ(lengthsOf(layer.characterStyleRunLengths()), (std::vector<int>{2, 3, 2, 3}));
    EXPECT_EQ(inside, (std::deque<int>{1, 2}));
    // Changing one piece must not change the other half of the same run. With
    // characterStyleGetOrCreateAtSelection the two outer pieces share a sheet, so this would not
    // hold there.
    layer.characterStyleSheets()[1]->setFontSize(10.0f);
    EXPECT_EQ(layer.characterStyleSheets()[0]->fontSize(), 48.0f);
    EXPECT_EQ(layer.characterStyleSheets()[1]->fontSize(), 10.0f);

    LayerText whole = makeText("abcdefghij", {10}, {5, 5});
    std::deque<int> first;
    // A selection that already matches a run needs no cut and simply reports that run.
    whole.characterStyleGetOrSplitAtSelection(0, 5, first);
    EXPECT_EQ(lengthsOf(whole.characterStyleRunLengths()), (std::vector<int>{5, 5}));
    EXPECT_EQ(first, (std::deque<int>{0}));

    LayerText paragraphs = makeText("abcdefghij", {5, 5}, {10});
    std::deque<int> cut;
    paragraphs.paragraphStyleGetOrSplitAtSelection(2, 7, cut);
    EXPECT_EQ(lengthsOf(paragraphs.paragraphStyleRunLengths()), (std::vector<int>{2, 3, 2, 3}));
    // Each half keeps the adjustments of the paragraph it was cut from.
    EXPECT_EQ(adjustmentTags(paragraphs), (std::vector<int>{0, 0, 1, 1}));
    expectRunsCoverText(paragraphs);
}

TEST(LayerText, SettingASheetNeedsAnExistingRun) {
    LayerText layer = makeText("abcdef", {3, 3}, {3, 3});
    auto sheet = std::make_shared<CharacterStyleSheet>("New");
    // Valid indexes are 0 and 1. Others return false and do not add a run.
    EXPECT_FALSE(layer.setCharacterStyleSheet(-1, sheet));
    EXPECT_FALSE(layer.setCharacterStyleSheet(2, sheet));
    EXPECT_TRUE(layer.setCharacterStyleSheet(1, sheet));
    // The layer keeps the pointer it is given, not a copy, so later changes to the sheet show in
    // the layer.
    EXPECT_EQ(layer.characterStyleSheets()[1], sheet);

    auto paragraph = std::make_shared<ParagraphStyleSheet>("Para");
    auto adjustments = std::make_shared<LayerTextTypes::Adjustments>();
    EXPECT_FALSE(layer.setParagraphStyleSheet(2, paragraph, adjustments));
    EXPECT_TRUE(layer.setParagraphStyleSheet(0, paragraph, adjustments));
    EXPECT_EQ(layer.paragraphStyleSheets()[0], paragraph);
    // The fresh adjustments have no offset and read as 0, and run 1 keeps its own. The sheet and
    // the adjustments of a paragraph are replaced together.
    EXPECT_EQ(adjustmentTags(layer), (std::vector<int>{0, 1}));
}

TEST(LayerText, SplitParagraphsOnBreaksCutsAfterEveryBreak) {
    // The breaks end at bytes 3, 7 and 10 of 11, with "\r\n" counted as a single break, so the
    // runs become 3, 4, 3 and 1. The old boundary at 4 disappears: the second paragraph starts in
    // P0's run but ends in P1's, and takes P1.
    LayerText layer = makeText("ab\rcd\r\nef\ng", {4, 7}, {11});
    layer.splitParagraphsOnBreaks();
    EXPECT_EQ(lengthsOf(layer.paragraphStyleRunLengths()), (std::vector<int>{3, 4, 3, 1}));
    EXPECT_EQ(namesOf(layer.paragraphStyleSheets()), (std::vector<std::string>{"P0", "P1", "P1", "P1"}));
    expectRunsCoverText(layer);
}

TEST(LayerText, PsdImportBuildsTheContentFromEngineData) {
    PTValue::Dict sheet{{"Name", PTValue::makeString("Body")}, {"Properties", PTValue::makeDict({})}};
    PTValue::Dict run{{"ParagraphSheet", PTValue::makeDict(sheet)}, {"Adjustments", PTValue::makeDict({})}};
    // The run lengths add up to 3 + 6 = 9, one more than the 8 bytes of "Hi\rthere". The last run
    // has to come out as 5 so that the runs cover the text exactly.
    const PTValue engine = PTValue::makeDict({
        {"Editor", PTValue::makeDict({{"Text", PTValue::makeString("Hi\rthere")}})},
        {"ParagraphRun",
         PTValue::makeDict(
             {{"RunArray", PTValue::makeArray({PTValue::makeDict(run), PTValue::makeDict(run)})},
              {"RunLengthArray", PTValue::makeArray({PTValue::makeString("3"), PTValue::makeString("6")})}})},
    });
    const PTValue resources = PTValue::makeDict(
        {{"FontSet", PTValue::makeArray({PTValue::makeDict({{"Name", PTValue::makeString("Myriad-Bold")}})})}});
    LayerText layer;
    layer.setApiVersion(LayerTextAPIVersionPSD);
    layer.setResourcesData(resources);
    layer.setEngineData(engine);
    // Both runs have the same sheet, but the first ends in a return, so they stay apart.
    layer.mergeDuplicateParagraphs();
    layer.setNeedsRedraw(false);
    EXPECT_EQ(layer.text(), "Hi\rthere");
    EXPECT_EQ(lengthsOf(layer.paragraphStyleRunLengths()), (std::vector<int>{3, 5}));
    // The font list from the resources takes the place of the default font at index 0, so font
    // indexes in the imported sheets point at the right names.
    EXPECT_EQ(layer.fontSet()[0]->name(), "Myriad-Bold");
    EXPECT_EQ(layer.apiVersion(), LayerTextAPIVersionPSD);
}

} // namespace LayerTextTestCases
