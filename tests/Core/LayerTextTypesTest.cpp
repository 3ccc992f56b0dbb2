/*
 * Exercises the text records of LayerTextTypes: their defaults, equality, JSON writing and
 * reading, and construction from PSD nodes. Most tests follow one loop: build a record from a
 * PTValue tree or from JSON, write it with json(), read it back and compare whole records. Because
 * values equal to the defaults are mostly left out of the JSON, several tests look at the written
 * member names instead of the values. The later tests cover Engine and Resources, which hold lists
 * of records, and the fitting of run lengths to the text.
 */
#include "Core/LayerTextTypes.h"

#include "Base/PSDTextEngine.h"
#include "Core/rapidjsonUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace LayerTextTypesTestCases {

using namespace LayerTextTypes;

namespace {

PTValue text(const std::string& s) { return PTValue::makeString(s); }

template <class Record>
std::string json(const Record& record) {
    // Starting from a non-empty string makes every caller also check that streamOut replaces what
    // was there; if it appended, even a default record would not compare equal to "{}".
    std::string out = "previous content";
    record.streamOut(out);
    return out;
}

// The member names of a JSON object text, in order.
std::vector<std::string> keysOf(const std::string& jsonText) {
    // The text must hold a JSON object, since GetObject below requires one. Order matters to
    // callers: they compare the result with a list in writing order.
    rapidjson::Document document;
    EXPECT_TRUE(rapidjsonUtils::parseObject(document, jsonText)) << jsonText;
    std::vector<std::string> keys;
    for (const auto& member : document.GetObject()) {
        keys.push_back(member.name.GetString());
    }
    return keys;
}

// The changes must move at least one field off its default, or the first inequality fails. Both
// constructors, equality and the JSON round trip are then checked against that one changed record.
template <class Record>
void expectValueRecordBehaviour(const PTValue& changes) {
    const Record defaults;
    EXPECT_EQ(json(defaults), "{}");

    const Record changed(changes);
    EXPECT_NE(changed, defaults);
    EXPECT_EQ(Record(changed), changed);

    // The same object is read twice on purpose. After the round trip it holds changed values, so
    // reading "{}" must put every missing member back to its default and not merely leave it
    // alone.
    Record back;
    back.streamIn(json(changed));
    EXPECT_EQ(back, changed) << json(changed);

    back.streamIn("{}");
    EXPECT_EQ(back, defaults);

    // Text that does not parse, or whose root is not an object, must leave the record untouched.
    // That differs from "{}", which parses and therefore resets it.
    Record unchanged(changes);
    unchanged.streamIn("{\"broken\":");
    EXPECT_EQ(unchanged, changed);
    unchanged.streamIn("[]");
    EXPECT_EQ(unchanged, changed);
}

} // namespace

// PSD values arrive as strings here, numbers and number lists included, so each record also has to
// convert text such as "30" or "[ 4 5 ]" before the round trip starts.
TEST(LayerTextTypes, ValueRecordsRoundTripAndResetToDefaults) {
    expectValueRecordBehaviour<Font>(
        PTValue::makeDict({{"Name", text("Helvetica-Bold")}, {"FontType", text("1")}, {"Synthetic", text("2")}}));
    expectValueRecordBehaviour<Kinsoku>(
        PTValue::makeDict({{"Name", text("Custom")}, {"NoEnd", text("(")}, {"Keep", text("")}}));
    expectValueRecordBehaviour<GridInfo>(PTValue::makeDict(
        {{"GridIsOn", text("true")}, {"GridLeading", text("30")}, {"GridColorValues", text("[ 0.5 0.25 1 0 ]")}}));
    expectValueRecordBehaviour<Rendered>(PTValue::makeDict(
        {{"CookieleadingType", text("3")}, {"CookiePointBase", text("[ 4 5 ]")}, {"Version", text("2")}}));
    expectValueRecordBehaviour<Adjustments>(PTValue::makeDict({{"Axis", text("[ 2 0 2 ]")}, {"XY", text("[ 1 -1 ]")}}));
}

TEST(LayerTextTypes, FixedArraysOfTheWrongLengthReadAsDefaults) {
    GridInfo grid;
    grid.streamIn(R"({"gridColorValues":[1,1,1,1]})");
    EXPECT_NE(grid, GridInfo());
    // The previous read left non-default values, so equality here shows that three elements where
    // four are needed reset the whole array and do not overwrite its first three entries.
    grid.streamIn(R"({"gridColorValues":[1,1,1]})");
    EXPECT_EQ(grid, GridInfo());

    Adjustments adjustments;
    adjustments.streamIn(R"({"axis":[2,0]})");
    EXPECT_EQ(adjustments, Adjustments());
    // With the right length the array is accepted, and only the element that is not a number
    // becomes 0: [2,"x",2] is written back as [2.0,0.0,2.0].
    adjustments.streamIn(R"({"axis":[2,"x",2]})");
    EXPECT_EQ(json(adjustments), R"({"axis":[2.0,0.0,2.0]})");
}

TEST(LayerTextTypes, MistypedIntReadsAsDefault) {
    GridInfo grid;
    grid.streamIn(R"({"gridColorType":2})");
    EXPECT_EQ(json(grid), R"({"gridColorType":2})");
    // A number written as 2.0 is not taken as an integer, and 4294967296 is 2^32, one past the
    // largest unsigned 32-bit value. Both give the default and replace the 2 read before.
    grid.streamIn(R"({"gridColorType":2.0})");
    EXPECT_EQ(grid, GridInfo());
    grid.streamIn(R"({"gridColorType":4294967296})");
    EXPECT_EQ(grid, GridInfo());
}

// PSD lists are treated more leniently than JSON arrays: two numbers for four places are kept and
// the rest stay 0, whereas a JSON array of the wrong length is dropped as a whole.
TEST(LayerTextTypes, PsdNumberListFillsLeadingElementsOnly) {
    const GridInfo grid(PTValue::makeDict({{"GridColorValues", text("[ 0.5 0.25 ]")}}));
    GridInfo expected;
    expected.streamIn(R"({"gridColorValues":[0.5,0.25,0,0]})");
    EXPECT_EQ(grid, expected);
}

TEST(LayerTextTypes, RecordHoldingNaNIsUnequalToItsCopyAndStillWritesParsableText) {
    const GridInfo grid(PTValue::makeDict({{"GridLeading", text("nan")}}));
    // NaN never equals itself, so comparing such a record with its copy is no test of copying.
    // JSON has no NaN either, which is why null is written and the text still parses.
    EXPECT_NE(GridInfo(grid), grid);
    EXPECT_EQ(json(grid), R"({"gridLeading":null})");
}

TEST(LayerTextTypes, ZeroByteInAStringIsCutOnTheWayBack) {
    // The explicit length 6 keeps the zero byte and the "al" after it; without it the string would
    // end at "Ari" before the round trip even began.
    const Font font(std::string("Ari\0al", 6));
    Font back;
    back.streamIn(json(font));
    EXPECT_EQ(back.name(), "Ari");
    EXPECT_NE(back, font);
}

TEST(LayerTextTypes, SoftKinsokuDiffersFromHardInNameAndLineBreakingSets) {
    EXPECT_EQ(Kinsoku::Hard(), Kinsoku());
    // Only members that differ from the defaults are written, and the default is the hard set. The
    // three names therefore also show that the soft set shares its hanging and keep values.
    EXPECT_EQ(keysOf(json(Kinsoku::Soft())), (std::vector<std::string>{"name", "noEnd", "noStart"}));
    // The hard set's hanging and keep defaults are PSD engine strings, byte for byte.
    const Kinsoku fromPsd(PTValue::makeDict({{"Hanging", text(std::string("(\xFE\xFF\x30\x01\x30\x02", 7))},
                                             {"Keep", text(std::string("(\xFE\xFF\x20\x15\x20\x25\x29", 8))}}));
    // The lengths 7 and 8 cover the literals in full, and the second ends in 0x29 while the first
    // does not. Changing a byte in either default breaks this equality.
    EXPECT_EQ(fromPsd, Kinsoku::Hard());
}

// The dash itself belongs to neither part. Without a dash the whole name is the family and the
// style is empty; a leading or trailing dash leaves the part on that side empty.
TEST(LayerTextTypes, FontNameSplitsAtTheLastDash) {
    const std::pair<const char*, std::pair<std::string, std::string>> cases[] = {
        {"Arial-Regular", {"Arial", "Regular"}},
        {"Noto-Sans-Bold", {"Noto-Sans", "Bold"}},
        {"Courier", {"Courier", ""}},
        {"-Italic", {"", "Italic"}},
        {"Serif-", {"Serif", ""}},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(Font(name).splitToFamilyStyle(), expected) << name;
    }
    EXPECT_EQ(Font().name(), "Arial-Regular");
}

TEST(LayerTextTypes, DefaultResourcesAndEngineWriteTheirListsOnly) {
    EXPECT_EQ(keysOf(json(Resources())),
              (std::vector<std::string>{"fontSet", "kinsokuSet", "mojiKumiSet", "paragraphSheetSet", "styleSheetSet"}));
    EXPECT_EQ(keysOf(json(Engine())),
              (std::vector<std::string>{"paragraphRunStyleSheet", "paragraphRunAdjustments", "paragraphRunLengthArray",
                                        "paragraphRunDefaultAdjustments", "styleRunArray", "styleRunLengthArray",
                                        "gridInfo", "rendered"}));
    // A default engine has one paragraph run with length 0 and an empty style sheet, and its lists
    // and nested records are written even when nothing in them has changed.
    const std::string engine = json(Engine());
    EXPECT_NE(engine.find(R"("paragraphRunDefaultAdjustments":{})"), std::string::npos);
    EXPECT_NE(engine.find(R"("paragraphRunLengthArray":[0])"), std::string::npos);
    EXPECT_NE(engine.find(R"("paragraphRunStyleSheet":[{}])"), std::string::npos);

    Engine back;
    back.streamIn(engine);
    EXPECT_EQ(back, Engine());
    Resources resources;
    resources.streamIn(json(Resources()));
    EXPECT_EQ(resources, Resources());
}

// An empty record list is not written, so its key is missing and reading falls back to the default
// list of one font. Run lengths must not do so: their default is a single 0, which is not the same
// as no runs.
TEST(LayerTextTypes, EmptyRecordListsComeBackAsDefaultsButRunLengthsStayEmpty) {
    Resources empty;
    empty.fontSet().clear();
    EXPECT_EQ(keysOf(json(empty))[0], "kinsokuSet");
    Resources back;
    back.streamIn(json(empty));
    EXPECT_EQ(back.fontSet().size(), 1u);

    Engine engine;
    engine.paragraphRunLengths().clear();
    engine.styleRunLengths().clear();
    Engine engineBack;
    engineBack.streamIn(json(engine));
    EXPECT_TRUE(engineBack.paragraphRunLengths().empty());
    EXPECT_TRUE(engineBack.styleRunLengths().empty());
    EXPECT_EQ(engineBack.paragraphStyleSheets().size(), 1u);
}

TEST(LayerTextTypes, RunLengthsKeepOnlyIntegers) {
    Engine engine;
    // Elements that are not integers are skipped, not replaced by 0, so [3,"x",2.5,4] shrinks to
    // two entries. A value that is no array at all gives an empty list, not the default one.
    engine.streamIn(R"({"paragraphRunLengthArray":[3,"x",2.5,4],"styleRunLengthArray":"no"})");
    EXPECT_EQ(engine.paragraphRunLengths(), (RunLengthList{3, 4}));
    EXPECT_TRUE(engine.styleRunLengths().empty());
}

TEST(LayerTextTypes, NestedRecordKeepsItsContentUnlessGivenAnObject) {
    Engine engine;
    engine.streamIn(R"({"gridInfo":{"gridSize":10}})");
    const std::string withGrid = json(engine);
    EXPECT_NE(withGrid.find(R"("gridInfo":{"gridSize":10.0})"), std::string::npos);
    // An array in place of the nested object is ignored and the earlier gridSize stays, while the
    // empty object read next counts as a record and resets it.
    engine.streamIn(R"({"gridInfo":[1]})");
    EXPECT_EQ(json(engine), withGrid);
    engine.streamIn(R"({"gridInfo":{}})");
    EXPECT_NE(json(engine).find(R"("gridInfo":{},)"), std::string::npos);
}

TEST(LayerTextTypes, MojiKumiNamesKeepStringsOnly) {
    Resources resources;
    resources.streamIn(R"({"mojiKumiSet":["a",3,"b"]})");
    Resources expected;
    expected.streamIn(R"({"mojiKumiSet":["a","b"]})");
    EXPECT_EQ(resources, expected);
    EXPECT_NE(resources, Resources());

    Resources zero;
    // The doubled backslash leaves the escape for the JSON parser to turn into a zero byte inside
    // the name. The name written afterwards must no longer contain it.
    zero.streamIn("{\"mojiKumiSet\":[\"a\\u0000b\"]}");
    EXPECT_EQ(json(zero).find("\\u0000"), std::string::npos);
}

// The lists hold pointers to records, so copying must clone each record; otherwise setting the
// spacing through the copy would show in the original. Equality compares the contents, which is
// why the engines match after assignment although their first sheets are different objects.
TEST(LayerTextTypes, CopiesShareNoRecord) {
    Engine engine;
    Engine copy(engine);
    copy.paragraphStyleSheets()[0]->setSpaceAfter(9.0f);
    copy.text() = "changed";
    EXPECT_EQ(engine.paragraphStyleSheets()[0]->spaceAfter(), 0.0f);
    EXPECT_EQ(engine.text(), "");
    EXPECT_NE(copy, engine);
    engine = copy;
    EXPECT_EQ(engine, copy);
    EXPECT_NE(engine.paragraphStyleSheets()[0], copy.paragraphStyleSheets()[0]);
}

namespace {

PTValue array(std::vector<PTValue> elements) { return PTValue::makeArray(elements); }

PTValue dict(PTValue::Dict entries) { return PTValue::makeDict(entries); }

// Properties is left empty so that the resulting sheet can be compared with one built from the
// name alone.
PTValue paragraphRun(const char* name) {
    return dict({{"ParagraphSheet", dict({{"Name", text(name)}, {"Properties", dict({})}})},
                 {"Adjustments", dict({{"XY", text("[ 1 2 ]")}})}});
}

PTValue styleRun(const char* fontSize) {
    return dict({{"StyleSheet", dict({{"StyleSheetData", dict({{"FontSize", text(fontSize)}})}})}});
}

} // namespace

TEST(LayerTextTypes, EngineIsBuiltFromAPsdNode) {
    const PTValue node = dict({
        {"Editor", dict({{"Text", text("ab\rcd")}})},
        {"AntiAlias", text("2")},
        {"UseFractionalGlyphWidths", text("false")},
        {"ParagraphRun", dict({{"RunArray", array({paragraphRun("P0"), paragraphRun("P1")})},
                               {"RunLengthArray", array({text("3"), text("3")})},
                               {"IsJoinable", text("0")}})},
        {"StyleRun", dict({{"RunArray", array({styleRun("12"), styleRun("24")})},
                           {"RunLengthArray", array({text("1"), text("5")})}})},
        {"Unknown", text("ignored")},
    });
    const Engine engine(node);
    EXPECT_EQ(engine.text(), "ab\rcd");
    // The last run counted the return the parser drops: runs are fitted to the text.
    EXPECT_EQ(engine.paragraphRunLengths(), (RunLengthList{3, 2}));
    // The text has 5 bytes but both length lists add up to 6, so the last entry gives up one: 3 +
    // 3 becomes 3 + 2, and 1 + 5 becomes 1 + 4.
    EXPECT_EQ(engine.styleRunLengths(), (RunLengthList{1, 4}));
    ASSERT_EQ(engine.paragraphStyleSheets().size(), 2u);
    EXPECT_EQ(*engine.paragraphStyleSheets()[1], ParagraphStyleSheet("P1"));
    ASSERT_EQ(engine.characterStyleSheets().size(), 2u);
    EXPECT_EQ(engine.characterStyleSheets()[1]->fontSize(), 24.0f);
    ASSERT_EQ(engine.paragraphAdjustments().size(), 2u);
    EXPECT_EQ(json(*engine.paragraphAdjustments()[0]), R"({"xy":[1.0,2.0]})");
    // These three keys are absent from a default engine's JSON, so finding them shows that the
    // values "2", "false" and "0" were read. IsJoinable sits inside ParagraphRun in the node but
    // becomes a top-level key with a prefix.
    const std::vector<std::string> keys = keysOf(json(engine));
    EXPECT_NE(std::find(keys.begin(), keys.end(), "antiAlias"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "useFractionalGlyphWidths"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "paragraphRunIsJoinable"), keys.end());
}

TEST(LayerTextTypes, PsdRunLengthsInUtf16UnitsBecomeUtf8Bytes) {
    // "a日本\rb": 5 UTF-16 units, 9 UTF-8 bytes.
    const std::string content = "a\xE6\x97\xA5\xE6\x9C\xAC\rb";
    const PTValue node = dict({
        {"Editor", dict({{"Text", text(content)}})},
        {"ParagraphRun", dict({{"RunArray", array({paragraphRun("P0"), paragraphRun("P1")})},
                               {"RunLengthArray", array({text("4"), text("1")})}})},
        {"StyleRun", dict({{"RunArray", array({styleRun("1"), styleRun("2"), styleRun("3")})},
                           {"RunLengthArray", array({text("1"), text("2"), text("2")})}})},
    });
    const Engine engine(node);
    // The first paragraph covers a, two ideographs and the return: 4 units, but 1 + 3 + 3 + 1 = 8
    // bytes. The style runs of 1, 2 and 2 units become 1, 6 and 2 bytes, so both lists add up to
    // 9.
    EXPECT_EQ(engine.paragraphRunLengths(), (RunLengthList{8, 1}));
    EXPECT_EQ(engine.styleRunLengths(), (RunLengthList{1, 6, 2}));
}

TEST(LayerTextTypes, ResourcesAreBuiltFromAPsdNode) {
    const PTValue node = dict({
        {"FontSet", array({dict({{"Name", text("Minion-Pro")}}), dict({{"Name", text("Myriad")}})})},
        {"MojiKumiSet", array({dict({{"InternalName", text("Photoshop6MojiKumiSet1")}}), dict({})})},
        {"StyleSheetSet", array({dict({{"Name", text("Normal RGB")}})})},
        {"SmallCapSize", text("0.5")},
        {"TheNormalStyleSheet", text("1")},
    });
    const Resources resources(node);
    ASSERT_EQ(resources.fontSet().size(), 2u);
    EXPECT_EQ(resources.fontSet()[0]->name(), "Minion-Pro");
    EXPECT_EQ(resources.fontSet()[1]->name(), "Myriad");

    // The entry without an InternalName leaves no name behind. No styleSheetSet is given here, so
    // the sheet built from the node has to equal the default one.
    Resources expected;
    expected.streamIn(R"({"fontSet":[{"name":"Minion-Pro"},{"name":"Myriad"}],)"
                      R"("mojiKumiSet":["Photoshop6MojiKumiSet1"],"smallCapSize":0.5,"theNormalStyleSheet":1})");
    EXPECT_EQ(resources, expected);
}

} // namespace LayerTextTypesTestCases
