/*
 * Checks the arithmetic behind the panel grid and the organiser: cell positions, sizes, scroll
 * steps, drop targets and click selection. The functions take plain numbers and lists and no
 * widget is made, so the expected values are exact pixels. Only the grid layout needs a project,
 * because it groups panels by the numbers that went into their names.
 */
#include "UI/Palettes/PanelGridGeometry.h"

#include "App/App/ProjectPanelManagerUtils.h"
#include "Core/Panel.h"
#include "Core/Project.h"

#include <gtest/gtest.h>

namespace PanelGridGeometryTestCases {

using namespace PanelGridGeometry;

namespace {

// A project whose panels carry the given (episode, scene, shot) numbers.
struct NamedProject {
    explicit NamedProject(const std::vector<std::array<int, 3>>& numbers) : project(64, 32), utils(&project)
    {
        int n = 10;
        // The fourth number rises by 10 a panel, so panels alike in the other three are still
        // numbered apart.
        for (const auto& [e, s, h] : numbers) {
            auto panel = std::make_shared<Panel>(utils.generateName(e, s, h, n), 64, 32, project.defaults());
            project.panelPushBack(panel);
            n += 10;
        }
    }
    // Must stay declared before utils, which is built from its address: members are constructed in
    // declaration order.
    Project project;
    ProjectPanelManagerUtils utils;
};

} // namespace

TEST(PanelGridGeometryTest, NarrowViewPutsEveryPanelInItsOwnRow)
{
    NamedProject p({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    GridLayout layout;
    // A cell 200 wide does not fit in a view of 100, yet each row still takes one panel. Rows step
    // by 60, the height of 50 and a gap of 10.
    layoutGrid(p.project, p.utils, 100, 200, 50, 0, layout);
    EXPECT_EQ(layout.x, (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(layout.y, (std::vector<int>{10, 70, 130}));
    EXPECT_TRUE(layout.groupTitles.empty());
}

TEST(PanelGridGeometryTest, GroupsStartNewRowsUnderTheirHeaders)
{
    NamedProject p({{1, 1, 1}, {1, 1, 2}, {1, 2, 1}});
    GridLayout layout;
    // Three columns of pitch 110 fit; the second scene starts a new row.
    layoutGrid(p.project, p.utils, 340, 100, 50, 2, layout);
    EXPECT_EQ(layout.groupTitles,
              (std::vector<std::string>{"Scene: '001' Episode: '001'", "Scene: '002' Episode: '001'"}));
    EXPECT_EQ(layout.x, (std::vector<int>{10, 120, 10}));
    // A header takes 25 above its row: 10 + 25 = 35 for the first, then 35 + 50 + 10 + 25 = 120
    // for the second.
    EXPECT_EQ(layout.y, (std::vector<int>{35, 35, 120}));
    // One value a panel: the index of the group it opens, or -1 inside a group.
    EXPECT_EQ(layout.groupStart, (std::vector<int>{0, -1, 1}));
    EXPECT_EQ(layout.groupHeaderY, (std::vector<int>{35, 120}));
    EXPECT_EQ(layout.groupKeys[1], ProjectPanelManagerUtils::packNumbers(1, 2, 1, 0));

    // The same layout object is filled again, so groups of the call before must not remain.
    layoutGrid(p.project, p.utils, 340, 100, 50, 3, layout);
    ASSERT_EQ(layout.groupTitles.size(), 3u);
    EXPECT_EQ(layout.groupTitles[1], "Shot: '002' Scene: '001' Episode: '001'");
    layoutGrid(p.project, p.utils, 340, 100, 50, 1, layout);
    EXPECT_EQ(layout.groupTitles, (std::vector<std::string>{"Episode: '001'"}));
}

TEST(PanelGridGeometryTest, OrganiserCellSizes)
{
    // A 1920 x 1080 canvas in a grid 1000 wide at zoom 230.
    const float aspect = 1080.0f / 1920.0f;
    // 230 fits four times in 1000, and the cells widen to share the space: 4 x 235 = 940, with the
    // rest left for gaps.
    EXPECT_EQ(organiserWidgetWidth(1000, 230, false, 0.05f), 235);
    EXPECT_EQ(organiserThumbnailWidth(235, aspect), 220);
    // 220 x 0.5625 is 123.75, cut down and not rounded.
    EXPECT_EQ(organiserThumbnailHeight(220, aspect), 123);
    const bool defaults[7] = {true, true, true, false, false, false, false};
    EXPECT_EQ(organiserWidgetHeight(123, defaults), 159);
    const bool texts[7] = {false, true, false, true, false, false, true};
    EXPECT_EQ(organiserWidgetHeight(123, texts), 8 + 16 + 140);
    // Narrower than one zoom: the zoom stays the width.
    EXPECT_EQ(organiserWidgetWidth(200, 230, false, 0.05f), 230);
    // The mini map at 10% can take a column away.
    EXPECT_EQ(organiserWidgetWidth(1000, 230, true, 0.1f), 284);
    EXPECT_GE(organiserWidgetWidth(1000, 60, false, 0.05f), 60);
}

TEST(PanelGridGeometryTest, AutoscrollSteps)
{
    struct Row {
        int b;
        int selection;
        int drop;
    } rows[] = {
        {390, 12, 12}, {342, 0, 0}, {400, 15, 15}, {500, 15, 15}, {200, 0, 0}, {10, -12, -12}, {59, 0, 0}, {-40, -15, -15},
    };
    // The values fit a band of 60 pixels at each edge and one step for four pixels of depth: 390
    // is 50 deep in a view of 400, and 50 / 4 gives 12. At 59 and 342 the depth is under four, so
    // nothing moves; beyond the edge the step stays at 15.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.b);
        EXPECT_EQ(selectionScrollStep(r.b, 400), r.selection);
        EXPECT_EQ(dropScrollStep(r.b, 400), r.drop);
    }
}

TEST(PanelGridGeometryTest, DropZones)
{
    // One row of three cells, 235 x 159, and a fourth on the next row.
    const std::vector<int> xs{10, 255, 500, 10};
    const std::vector<int> ys{10, 10, 10, 179};
    struct Row {
        const char* name;
        int px, py;
        bool insert, into;
        DropZoneKind kind;
        int index;
    } rows[] = {
        {"before the first", 15, 50, true, false, DropZoneKind::Insert, 0},
        {"before the second", 250, 50, true, false, DropZoneKind::Insert, 1},
        {"after the row's last", 740, 50, true, false, DropZoneKind::Insert, 3},
        {"into a cell", 100, 50, false, true, DropZoneKind::Into, 0},
        {"a cell wins over a gap", 15, 50, true, true, DropZoneKind::Into, 0},
        {"middle of a cell inserts nowhere", 120, 50, true, false, DropZoneKind::None, -1},
    };
    // The first cell spans x 10 to 245, so 15 is inside it and still counts as the gap before it;
    // that overlap is why Into has to win when both are allowed. Index 3, past the row's end, is
    // also the place before the fourth cell on the next row.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const DropZone zone = dropZoneAt(xs, ys, 0, 3, 235, 159, r.px, r.py, r.insert, r.into);
        EXPECT_EQ(zone.kind, r.kind);
        EXPECT_EQ(zone.index, r.index);
    }
}

TEST(PanelGridGeometryTest, ClickSelection)
{
    std::vector<std::string> order;
    for (char c = 'a'; c <= 'j'; ++c)
        order.push_back(std::string(1, c));
    ClickResult r;
    // Shift-click on panel 9 with panel 4 current and panel 2 selected.
    ASSERT_TRUE(clickSelection({{"c", true}, {"e", true}}, order, "e", "j", true, false, r));
    // Compared as a set, so neither order nor duplicates are checked here. "c" lies outside the
    // range e to j and stays selected.
    std::set<std::string> got(r.uuids.begin(), r.uuids.end());
    EXPECT_EQ(got, (std::set<std::string>{"c", "e", "f", "g", "h", "i", "j"}));
    EXPECT_EQ(r.current, "e");
    // Control-click removes a selected panel that is not current.
    ASSERT_TRUE(clickSelection({{"c", true}, {"e", true}}, order, "e", "c", false, true, r));
    EXPECT_EQ(r.uuids, (std::vector<std::string>{"e"}));
    // ... adds an unselected one, and does nothing on the current one.
    ASSERT_TRUE(clickSelection({{"e", true}}, order, "e", "g", false, true, r));
    EXPECT_EQ(r.uuids, (std::vector<std::string>{"e", "g"}));
    // False means the click changes nothing.
    EXPECT_FALSE(clickSelection({{"e", true}}, order, "e", "e", false, true, r));
    // A plain click makes the panel current and alone.
    ASSERT_TRUE(clickSelection({{"e", true}}, order, "e", "b", false, false, r));
    EXPECT_TRUE(r.single);
    EXPECT_EQ(r.current, "b");
    EXPECT_FALSE(clickSelection({}, order, "e", "e", false, false, r));
}

} // namespace PanelGridGeometryTestCases
