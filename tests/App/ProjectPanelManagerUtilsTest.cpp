/*
 * Checks how panel names are written from episode, scene, shot and panel numbers and read back
 * into them, and how a free name and a list position are found for a new panel. The formatting and
 * parsing tests need only the project's scheme settings; the others first fill the project's panel
 * list, because taken names are looked for there. Panels are passed by uuid, so uuids are read by
 * list position once the list is set. Results come back partly as return values and partly through
 * reference arguments, and the two can disagree on purpose when no name is found.
 */
#include "App/App/ProjectPanelManagerUtils.h"

#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace ProjectPanelManagerUtilsTestCases {

namespace {

class ProjectPanelManagerUtilsTest : public ::testing::Test {
protected:
    // Puts new panels in place of the old ones, so uuids read before a call have to be read again
    // after it.
    void setPanels(const std::vector<std::string>& names)
    {
        project.panels().clear();
        for (const std::string& name : names)
            project.panels().push_back(std::make_shared<Panel>(name, 4, 4, nullptr));
    }
    std::string uuidAt(size_t index) const { return project.panels()[index]->uuid(); }
    static std::string pn(int shot, int panel)
    {
        char text[64];
        // %03d pads to at least three digits and cuts nothing: pn(10, 5) ends in PN005, pn(10,
        // 9990) in PN9990.
        std::snprintf(text, sizeof(text), "EP010_SC010_SH%03d_PN%03d", shot, panel);
        return text;
    }

    // Has to stand before utils, which is built with its address: members are constructed in this
    // order and destroyed in reverse.
    Project project{8, 8};
    ProjectPanelManagerUtils utils{&project};
};

} // namespace

TEST_F(ProjectPanelManagerUtilsTest, NamesAreWrittenFromTheScheme)
{
    // With the default settings numbering starts at 10 and is padded to three digits. The padding
    // is a minimum, so panel 12345 is written whole.
    EXPECT_EQ(utils.firstPanelName(), "EP010_SC010_SH010_PN010");
    EXPECT_EQ(utils.generateName(1, 2, 3, 4), "EP001_SC002_SH003_PN004");
    EXPECT_EQ(utils.generateName(1, 2, 3, 12345), "EP001_SC002_SH003_PN12345");
    project.setNamingScheme("S%sh-%sh_P%pn");
    project.setNumSchemePadding(2);
    // The start number goes into the first name only: 5 with padding 2 gives 05, while
    // generateName pads the 3 and 4 it is given to 03 and 04.
    project.setNumSchemeStart(5);
    // Every placeholder for the first name, only the first occurrence else.
    EXPECT_EQ(utils.firstPanelName(), "S05-05_P05");
    EXPECT_EQ(utils.generateName(1, 2, 3, 4), "S03-%sh_P04");
}

TEST_F(ProjectPanelManagerUtilsTest, NumbersAreReadFromNames)
{
    struct Row {
        std::string name;
        PanelNameNumbers expected;
    };
    // An empty name gives -1 for all four numbers, but a name in which nothing matches gives 1, as
    // does a part that is missing. Digits need no padding (EP5 is 5), and a number too large for
    // an int is held at 2147483647.
    const std::vector<Row> rows = {
        {"EP010_SC020_SH030_PN040", {10, 20, 30, 40}},
        {"no digits here", {1, 1, 1, 1}},
        {"", {-1, -1, -1, -1}},
        {"EP5_SC7", {5, 7, 1, 1}},
        {"My_EP010_SC011_SH012_PN013_v2", {10, 11, 12, 13}},
        // A scene number that is not there ends the reading.
        {"EP010_XX020_SH030_PN040", {10, 1, 1, 1}},
        {"EP99999999999_SC1", {2147483647, 1, 1, 1}},
    };
    for (const Row& row : rows) {
        const PanelNameNumbers n = utils.getNameNumbering(row.name);
        EXPECT_EQ(n.episode, row.expected.episode) << row.name;
        EXPECT_EQ(n.scene, row.expected.scene) << row.name;
        EXPECT_EQ(n.shot, row.expected.shot) << row.name;
        EXPECT_EQ(n.panel, row.expected.panel) << row.name;
    }
    // A scheme of one placeholder has no literal text to search for, so the digits at the start
    // are read up to the first other character.
    project.setNamingScheme("%pn");
    EXPECT_EQ(utils.getNameNumbering("7a").panel, 7);
}

TEST_F(ProjectPanelManagerUtilsTest, PackedNumbersCompareInOrder)
{
    // The panel number keeps its low 16 bits: 65536 + 4 comes back as 4, and the excess does not
    // carry into the shot, which stays 3.
    const uint64_t packed = ProjectPanelManagerUtils::packNumbers(1, 2, 3, 65536 + 4);
    int e, s, h, p;
    ProjectPanelManagerUtils::unpackNumbers(packed, e, s, h, p);
    EXPECT_EQ((std::vector<int>{e, s, h, p}), (std::vector<int>{1, 2, 3, 4}));
    // The episode weighs most and the panel least, so packed values can be compared as plain
    // integers: a later episode wins even over 9, 9, 9.
    EXPECT_LT(ProjectPanelManagerUtils::packNumbers(1, 9, 9, 9), ProjectPanelManagerUtils::packNumbers(2, 0, 0, 0));
    EXPECT_LT(ProjectPanelManagerUtils::packNumbers(1, 1, 1, 9), ProjectPanelManagerUtils::packNumbers(1, 1, 2, 0));
}

TEST_F(ProjectPanelManagerUtilsTest, NewPanelNamesAndPlaces)
{
    // The reference is a position in names; index is the position at which the new panel is to be
    // inserted.
    struct Row {
        const char* what;
        std::vector<std::string> names;
        size_t reference;
        bool inBetween;
        PanelIncrement increment;
        std::string name;
        int index;
    };
    // Numbers go up in tens. After PN010 the next is PN020; if that is taken, in-between numbering
    // counts up by one from PN011, and with it off the tens go on to the first free one. A new
    // shot or scene goes behind the whole shot or scene of the reference, so with two panels in
    // shot 10 the index is 2, not 1.
    const std::vector<Row> rows = {
        {"after the last panel", {pn(10, 10)}, 0, true, PanelIncrementPanel, pn(10, 20), 1},
        {"between PN010 and PN020", {pn(10, 10), pn(10, 20)}, 0, true, PanelIncrementPanel, pn(10, 11), 1},
        {"next in-between taken", {pn(10, 10), pn(10, 11), pn(10, 20)}, 0, true, PanelIncrementPanel, pn(10, 12), 2},
        {"in-between off: past PN020",
         {pn(10, 10), pn(10, 20), pn(10, 40)},
         0,
         false,
         PanelIncrementPanel,
         pn(10, 30),
         2},
        {"base of PN005 is 0, next shot later", {pn(10, 5), pn(20, 10)}, 0, true, PanelIncrementPanel, pn(10, 10), 1},
        {"room before the next panel", {pn(10, 10), pn(10, 40)}, 0, true, PanelIncrementPanel, pn(10, 20), 1},
        {"new shot after shot 20", {pn(10, 10), pn(20, 10)}, 1, true, PanelIncrementShot, pn(30, 10), 2},
        {"new shot inside a shot", {pn(10, 10), pn(10, 20), pn(30, 10)}, 0, true, PanelIncrementShot, pn(20, 10), 2},
        {"new scene", {pn(10, 10), pn(10, 20)}, 0, true, PanelIncrementScene, "EP010_SC020_SH010_PN010", 2},
    };
    for (const Row& row : rows) {
        setPanels(row.names);
        // Set for each row, because the project is shared by all rows and would keep the value of
        // the row before.
        project.setNumSchemeInbetweenIncreament(row.inBetween);
        std::string name;
        const std::string reference = uuidAt(row.reference);
        const int index = row.increment == PanelIncrementPanel  ? utils.nextPanelName(reference, name)
                          : row.increment == PanelIncrementShot ? utils.nextShotName(reference, name)
                                                                : utils.nextSceneName(reference, name);
        EXPECT_EQ(name, row.name) << row.what;
        EXPECT_EQ(index, row.index) << row.what;
    }
}

TEST_F(ProjectPanelManagerUtilsTest, NameSearchStopsAbove9998)
{
    setPanels({pn(10, 9990)});
    std::string name = "untouched";
    // PN9990 is tried and found taken, then 9990 + 10 = 10000 passes the limit and is returned.
    // The name still holds the last one tried, so only the returned number tells that the search
    // failed.
    EXPECT_EQ(utils.generateNextName(PanelNumberingTypePanel, 10, 10, 10, 9990, name), 10000);
    EXPECT_EQ(name, pn(10, 9990));
    name = "untouched";
    // A start of 9999 is already past the limit: no name is tried, and the string stays as it was.
    EXPECT_EQ(utils.generateNextName(PanelNumberingTypePanel, 10, 10, 10, 9999, name), 9999);
    EXPECT_EQ(name, "untouched");
    EXPECT_EQ(utils.generateNextName(PanelNumberingType(9), 10, 10, 10, 10, name), 0);
    // A released name counts as free.
    EXPECT_EQ(utils.generateNextName(PanelNumberingTypePanel, {pn(10, 9990)}, 10, 10, 10, 9990, name), 9990);
    // Here the shot is counted up and the panel number is held: PN9990 is taken in shot 10 but
    // free in shot 20.
    EXPECT_EQ(utils.generateNextName(PanelNumberingTypeShot, 10, 10, 10, 9990), pn(20, 9990));
}

TEST_F(ProjectPanelManagerUtilsTest, PrefixAndSuffixAroundTheSchemePart)
{
    struct Row {
        std::string name;
        std::string prefix;
        std::string suffix;
    };
    const std::vector<Row> rows = {
        {"My_EP010_SC010_SH010_PN010_v2", "My_", "_v2"},
        {"EP010_SC010_SH010_PN010", "", ""},
        {"plain", "(kept)", "(kept)"},
    };
    for (const Row& row : rows) {
        // The marker text tells a result left alone from one set to empty: "plain" does not match
        // the scheme and keeps it, while an exact scheme name clears both.
        std::string prefix = "(kept)";
        std::string suffix = "(kept)";
        utils.namePrefix(row.name, prefix);
        utils.nameSuffix(row.name, suffix);
        EXPECT_EQ(prefix, row.prefix) << row.name;
        EXPECT_EQ(suffix, row.suffix) << row.name;
    }
    project.setNamingScheme("NoPlaceholders");
    std::string kept = "(kept)";
    utils.nameSuffix("x_PN010_y", kept);
    EXPECT_EQ(kept, "(kept)");
}

TEST_F(ProjectPanelManagerUtilsTest, SetNamesGapsAndValidation)
{
    setPanels({pn(10, 10), pn(10, 20), pn(20, 10)});
    std::string name;
    // The name is written even when the answer is false, which means that another panel holds it.
    EXPECT_FALSE(utils.generateSetName(name, uuidAt(0), PanelNumberingTypePanel, 20, {}));
    EXPECT_EQ(name, pn(10, 20));
    EXPECT_TRUE(utils.generateSetName(name, uuidAt(0), PanelNumberingTypePanel, 20, {pn(10, 20)}));
    EXPECT_TRUE(utils.generateSetName(name, uuidAt(0), PanelNumberingTypePanel, 30, {}));
    // SH020_PN010 is taken, so a shot change moves on to PN011 where a panel change would have
    // answered false.
    EXPECT_TRUE(utils.generateSetName(name, uuidAt(0), PanelNumberingTypeShot, 20, {}));
    EXPECT_EQ(name, pn(20, 11));

    // The gap counts free steps of ten, not the in-between numbers 11 to 19. -1 means that no
    // later panel sets a limit, and an unknown uuid gives 0, the same as no room.
    EXPECT_EQ(utils.availableGapAfterPanel(uuidAt(0), PanelIncrementPanel), 0);
    EXPECT_EQ(utils.availableGapAfterPanel(uuidAt(1), PanelIncrementPanel), -1);
    EXPECT_EQ(utils.availableGapAfterPanel(uuidAt(1), PanelIncrementShot), 0);
    EXPECT_EQ(utils.availableGapAfterPanel("{missing}", PanelIncrementPanel), 0);
    // With PN020 planned away, two names are free after PN010 in a shot of
    // three panels... until PN040, planned for the third panel.
    EXPECT_EQ(utils.availableGapAfterPanel({uuidAt(1), uuidAt(2)}, {pn(10, 50), pn(10, 40)}, uuidAt(0),
                                           PanelIncrementPanel),
              2);

    std::ostringstream log;
    // The log stream is shared beyond this test and now points at a local, so it must be reset
    // before the test ends. The checks in between are EXPECTs, which do not return early.
    out = &log;
    // PN020 may be taken over because its holder is renamed in the same call; below, SH020_PN010
    // belongs to a panel that keeps its name.
    EXPECT_TRUE(utils.validateRenaming({uuidAt(0), uuidAt(1)}, {pn(10, 20), pn(10, 30)}));
    EXPECT_FALSE(utils.validateRenaming({uuidAt(0)}, {pn(20, 10)}));
    EXPECT_FALSE(utils.validateRenaming({uuidAt(0)}, {""}));
    EXPECT_FALSE(utils.validateRenaming({uuidAt(0), uuidAt(1)}, {pn(10, 90), pn(10, 90)}));
    out = nullptr;
    EXPECT_NE(log.str().find("ProjectPanelManagerUtils::validateRenaming "), std::string::npos);
    EXPECT_NE(log.str().find("! Name Still Exists: " + pn(20, 10) + "\n"), std::string::npos);
    EXPECT_NE(log.str().find("! Deleted Panel Still Present.\n"), std::string::npos);
}

} // namespace ProjectPanelManagerUtilsTestCases
