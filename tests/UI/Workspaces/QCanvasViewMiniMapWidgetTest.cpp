/*
 * Checks how a mini map beside a split canvas view turns presses, drags, holds and wheel steps
 * into the index of the first panel in the grid. Two plain tests pin the static arithmetic for
 * press offsets and auto-scroll, and the widget tests then send events and compare splitOffsetIdx
 * with it. Pointer positions are computed from the same drawing helper's cell height and scroll,
 * so they follow the map's real size. They hold for one grid offset and must be worked out again
 * once the grid has moved.
 */
#include "UI/Workspaces/QCanvasViewMiniMapWidget.h"

#include "CanvasViewChromeFixture.h"

#include "App/Drawing/DrawSkiaThumbnailsMap.h"

#include <QTest>
#include <QWheelEvent>

namespace QCanvasViewMiniMapWidgetTestCases {

namespace {

using MiniMap = QCanvasViewMiniMapWidget;

class QCanvasViewMiniMapWidgetTest : public CanvasViewChromeFixture {
protected:
    // A split 3 x 3 grid beside a visible mini map on the left.
    void showSplitWithMiniMap() {
        window.resize(1200, 1000);
        window.show();
        view()->setMode(QCanvasViewWidgetModeSplit, false);
        view()->setMiniMapMode(QCanvasViewMiniMapLeft);
        view()->setMiniMapSize(QCanvasViewMiniMapMedium);
        view()->resize(900, 800);
        view()->show();
        // Refreshes last, once the mode, the map's side and size and the view's own size are set;
        // the helpers below read the map's resulting width and height.
        view()->updateUI();
    }
    MiniMap* map() { return view()->miniMapWidget(); }
    int cell() { return DrawSkiaThumbnailsMap::cellHeight(project(), map()->width()); }
    // The centre of a panel's card row for the grid at offset.
    int rowCentre(int panel, int offset) {
        // Panels take one row each, and the map itself scrolls with the grid offset. With a cell
        // of 40 and a scroll of 30, panel 2 has its centre at 80 - 30 + 20 = 70. The 9 is the
        // panel count of the 3 x 3 grid.
        return panel * cell() -
               DrawSkiaThumbnailsMap::mapScroll(project(), offset, 9, map()->width(), map()->height()) + cell() / 2;
    }
    bool inWindow(int y, int offset) {
        DrawSkiaThumbnailsMap drawer;
        return drawer.insideViewWindow(project(), offset, 9, map()->width(), map()->height(), 1.0f, y);
    }
    void wheel(QPoint angle, QPoint pixels, Qt::ScrollPhase phase) {
        // The event takes the pixel delta before the angle delta, the reverse of this helper's
        // parameters.
        QWheelEvent event(QPointF(10, 10), map()->mapToGlobal(QPointF(10, 10)), pixels, angle, Qt::NoButton,
                          Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(map(), &event);
    }
};

} // namespace

// The offset is the panel minus half the shown count, in whole numbers and not below 0. Panel 10
// of 9 shown gives 10 - 4 = 6, which puts it in the middle cell; panel 2 would give -2 and becomes
// 0.
TEST(QCanvasViewMiniMapRules, PressCentresTheGridOnThePanel) {
    const std::tuple<int, int, int> rows[] = {{10, 9, 6}, {2, 9, 0}, {0, 4, 0}, {7, 4, 5}, {20, 16, 12}};
    for (const auto& [panel, shown, offset] : rows)
        EXPECT_EQ(MiniMap::pressOffset(panel, shown), offset) << panel << " of " << shown;
}

// The rows fit edge zones of (h - v) / 2 and a step of (h - v) / 20. For 600 and 200 the bottom
// zone starts at 400, so y 599 is 199 deep, nine steps of 20, and the speed is 18. For 600 and 580
// it starts at 590, so the depth is 9 and the step 1. Below a difference of 20 the step is 0 and
// could not be divided by, so the speed is 0.
TEST(QCanvasViewMiniMapRules, AutoScrollSpeedGrowsIntoTheEdgeZonesAndStopsWithoutAStep) {
    struct Row {
        int y, h, v, speed;
    };
    const Row rows[] = {
        {599, 600, 200, 2 * (199 / 20)}, // bottom zone: depth 199 in steps of 20
        {401, 600, 200, 0},              // the zone's edge: depth 1 is less than a step
        {450, 600, 200, 2 * (50 / 20)},
        {300, 600, 200, 0},             // the middle band
        {1, 600, 200, -2 * (199 / 20)}, // top zone
        {0, 600, 200, 0},               // y 0 is no pointer position
        {599, 0, 200, 0},               // no height
        {599, 600, 581, 0},             // h - v of 19: no step, no scrolling
        {599, 600, 619, 0},             // h - v of -19
        {599, 600, 580, 2 * (9 / 1)},   // h - v of 20: a step of 1
    };
    for (const Row& r : rows)
        EXPECT_EQ(MiniMap::autoScrollSpeed(r.y, r.h, r.v), r.speed) << r.y << " " << r.h << " " << r.v;
    // The values fit 200 divided by the speed's size in whole numbers: 200 / 4 is 50, and 200 /
    // 202 drops to 0.
    EXPECT_EQ(MiniMap::autoScrollInterval(2), 100);
    EXPECT_EQ(MiniMap::autoScrollInterval(-4), 50);
    EXPECT_EQ(MiniMap::autoScrollInterval(202), 0);
}

TEST_F(QCanvasViewMiniMapWidgetTest, PressOnAPanelMovesTheGridAndTheWindowFollows) {
    QUARVEL_REQUIRE_CANVAS(24);
    showSplitWithMiniMap();
    ASSERT_TRUE(map()->isVisible());
    glWindow()->setSplitPanelOffsetIdx(0);
    // The first panel whose row lies in the map below the view window.
    int panel = -1;
    for (int p = 0; p < 24 && panel == -1; ++p) {
        const int y = rowCentre(p, 0);
        if (y > 0 && y < map()->height() && !inWindow(y, 0))
            panel = p;
    }
    // Without such a panel the presses below would aim at row -1, so the test stops here.
    ASSERT_NE(panel, -1) << "map height " << map()->height() << " cell " << cell();
    QTest::mousePress(map(), Qt::LeftButton, Qt::NoModifier, QPoint(10, rowCentre(panel, 0)));
    const int offset = MiniMap::pressOffset(panel, 9);
    EXPECT_EQ(glWindow()->splitOffsetIdx(), offset);
    EXPECT_TRUE(map()->dragging());
    QTest::mouseRelease(map(), Qt::LeftButton, Qt::NoModifier, QPoint(10, rowCentre(panel, 0)));
    EXPECT_FALSE(map()->dragging());
    EXPECT_EQ(glWindow()->splitOffsetIdx(), offset);
    // The other way: the view window now lies over the pressed panel.
    EXPECT_TRUE(inWindow(rowCentre(panel, offset), offset));
    // The row is computed again with the new offset, because the map may have scrolled since the
    // first press.
    QTest::mousePress(map(), Qt::LeftButton, Qt::NoModifier, QPoint(10, rowCentre(panel, offset)));
    EXPECT_EQ(glWindow()->splitOffsetIdx(), offset) << "a press in the window does not move the grid";
    QTest::mouseRelease(map(), Qt::LeftButton, Qt::NoModifier, QPoint(10, rowCentre(panel, offset)));
}

TEST_F(QCanvasViewMiniMapWidgetTest, DraggingTheWindowMovesTheGridByWholeCells) {
    QUARVEL_REQUIRE_CANVAS(24);
    showSplitWithMiniMap();
    glWindow()->setSplitPanelOffsetIdx(4);
    // Panel 8 is the middle cell of a grid that starts at 4, so the press lands well inside the
    // view window.
    const int y0 = rowCentre(8, 4);
    ASSERT_TRUE(inWindow(y0, 4));
    QTest::mousePress(map(), Qt::LeftButton, Qt::NoModifier, QPoint(10, y0));
    EXPECT_EQ(glWindow()->splitOffsetIdx(), 4) << "a press in the window does not move it";
    // Two cells and one pixel count as two cells, so 4 becomes 6; one cell above the press point
    // then gives 4 - 1 = 3.
    QTest::mouseMove(map(), QPoint(10, y0 + 2 * cell() + 1));
    EXPECT_EQ(glWindow()->splitOffsetIdx(), 6);
    QTest::mouseMove(map(), QPoint(10, y0 - cell()));
    EXPECT_EQ(glWindow()->splitOffsetIdx(), 3);
    QTest::mouseRelease(map(), Qt::LeftButton, Qt::NoModifier, QPoint(10, y0 - cell()));
    // Without a press, moving does nothing.
    QTest::mouseMove(map(), QPoint(10, y0 + 3 * cell()));
    EXPECT_EQ(glWindow()->splitOffsetIdx(), 3);
}

TEST_F(QCanvasViewMiniMapWidgetTest, HoldingBelowTheWindowScrollsUntilRelease) {
    QUARVEL_REQUIRE_CANVAS(24);
    showSplitWithMiniMap();
    glWindow()->setSplitPanelOffsetIdx(0);
    const int h = map()->height();
    DrawSkiaThumbnailsMap drawer;
    const int v = drawer.viewWindowSize(project(), 0, 9, map()->width());
    const int expected = MiniMap::autoScrollSpeed(h - 1, h, v);
    // A map with too little room around the window would give speed 0, and the scrolling checks
    // would have nothing to observe.
    ASSERT_GT(expected, 0) << "map height " << h << " window " << v;
    // Even as a jump this press would leave the grid at 0, since panel 1 lies less than half a
    // grid from the start.
    QTest::mousePress(map(), Qt::LeftButton, Qt::NoModifier, QPoint(10, rowCentre(1, 0)));
    QTest::mouseMove(map(), QPoint(10, h - 1));
    EXPECT_EQ(map()->scrollSpeed(), expected);
    EXPECT_TRUE(map()->autoScrolling());
    // Steps by hand instead of waiting for the interval, so the number of steps is exact.
    map()->panelScroll();
    EXPECT_EQ(glWindow()->splitOffsetIdx(), 1);
    map()->panelScroll();
    EXPECT_EQ(glWindow()->splitOffsetIdx(), 2);
    // At the last panel it stops by itself.
    glWindow()->setSplitPanelOffsetIdx(23);
    map()->panelScroll();
    EXPECT_EQ(glWindow()->splitOffsetIdx(), 23);
    EXPECT_FALSE(map()->autoScrolling());
    QTest::mouseRelease(map(), Qt::LeftButton, Qt::NoModifier, QPoint(10, h - 1));
    EXPECT_EQ(map()->scrollSpeed(), 0);
    EXPECT_FALSE(map()->autoScrolling());
}

TEST_F(QCanvasViewMiniMapWidgetTest, WheelStepsOnePanelWithinTheProject) {
    QUARVEL_REQUIRE_CANVAS(12);
    showSplitWithMiniMap();
    struct Row {
        int from;
        QPoint angle, pixels;
        Qt::ScrollPhase phase;
        int to;
    };
    // Angle and pixel deltas work in opposite directions: a negative angle and a positive pixel
    // delta both go back. The offset may run up to the last panel, 11 of 12, even though a grid of
    // nine then has empty cells.
    const Row rows[] = {
        {5, {0, -120}, {}, Qt::NoScrollPhase, 4}, // towards the user: one back
        {5, {0, 120}, {}, Qt::NoScrollPhase, 6},
        {5, {}, {0, 3}, Qt::ScrollEnd, 4}, // a positive pixel delta also goes back
        {5, {}, {0, -3}, Qt::NoScrollPhase, 6},
        {5, {}, {4, 0}, Qt::NoScrollPhase, 5},   // sideways only
        {5, {0, -120}, {}, Qt::ScrollUpdate, 5}, // only unphased and ending events move
        {5, {0, -120}, {}, Qt::ScrollBegin, 5},
        {5, {0, -120}, {}, Qt::ScrollMomentum, 5},
        {5, {0, 3}, {}, Qt::NoScrollPhase, 5}, // rounds to no amount
        {0, {0, -120}, {}, Qt::NoScrollPhase, 0},
        {11, {0, 120}, {}, Qt::NoScrollPhase, 11},
    };
    for (const Row& r : rows) {
        // Setting the offset anew keeps a row's result from leaking into the next.
        glWindow()->setSplitPanelOffsetIdx(r.from);
        wheel(r.angle, r.pixels, r.phase);
        EXPECT_EQ(glWindow()->splitOffsetIdx(), r.to) << r.from << " angle " << r.angle.y() << " pixels "
                                                      << r.pixels.x() << "," << r.pixels.y() << " phase " << r.phase;
    }
}

} // namespace QCanvasViewMiniMapWidgetTestCases
