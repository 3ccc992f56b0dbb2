/*
 * Checks the arithmetic that lays out a split canvas view, without a window or GL context. A mode
 * number gives the columns, geometry() turns mode and view size into cell rectangles, and
 * compositeCells() decides which panel, if any, each cell draws. Expected values are written out
 * as literals instead of being recomputed, so a change of rounding or clamping shows up at once.
 */
#include "UI/Workspaces/CanvasSplitGrid.h"

#include <gtest/gtest.h>

namespace CanvasSplitGridTestCases {

using namespace CanvasSplitGrid;

TEST(CanvasSplitGrid, LayoutModesGiveTheirColumnsAndPanelCounts) {
    struct Row {
        int mode, columns, panels;
        bool split;
    };
    // Modes outside 2 to 4, here 5 and -1, must fall back to one unsplit panel.
    for (const Row r : {Row{0, 1, 1, false}, Row{1, 1, 1, false}, Row{2, 2, 4, true}, Row{3, 3, 9, true},
                        Row{4, 4, 16, true}, Row{5, 1, 1, false}, Row{-1, 1, 1, false}}) {
        EXPECT_EQ(columns(r.mode), r.columns) << r.mode;
        EXPECT_EQ(panelCount(r.mode), r.panels) << r.mode;
        EXPECT_EQ(isSplit(r.mode), r.split) << r.mode;
    }
}

TEST(CanvasSplitGrid, CellsDivideTheViewByIntegerDivisionInBothOrigins) {
    struct Row {
        int mode, viewW, viewH, column, row;
        // In mode 3 a cell is 1001 / 3 = 333 wide and 799 / 3 = 266 high. Row 0 starts at view y 0
        // but at GL y 2 * 266 = 532, because two rows lie below it.
        CellRect view, gl;
    };
    // A 1001 x 799 view: cells lose the remainder; GL rows count from the bottom.
    for (const Row& r : {Row{2, 1001, 799, 1, 0, {500, 0, 500, 399}, {500, 399, 500, 399}},
                         Row{2, 1001, 799, 0, 1, {0, 399, 500, 399}, {0, 0, 500, 399}},
                         Row{3, 1001, 799, 2, 0, {666, 0, 333, 266}, {666, 532, 333, 266}},
                         Row{3, 1001, 799, 1, 2, {333, 532, 333, 266}, {333, 0, 333, 266}},
                         Row{4, 1001, 799, 3, 1, {750, 199, 250, 199}, {750, 398, 250, 199}},
                         Row{4, 1001, 799, 0, 3, {0, 597, 250, 199}, {0, 0, 250, 199}}}) {
        const Geometry g = geometry(r.mode, r.viewW, r.viewH);
        EXPECT_EQ(g.viewRect(r.column, r.row), r.view) << r.mode << " " << r.column << "," << r.row;
        EXPECT_EQ(g.glRect(r.column, r.row), r.gl) << r.mode << " " << r.column << "," << r.row;
        int c = -1, w = -1;
        // Probes the last pixel column inside the cell: x + w already belongs to the next one.
        ASSERT_TRUE(g.cellAt(r.view.x + r.view.w - 1, r.view.y, c, w));
        EXPECT_EQ(c, r.column);
        EXPECT_EQ(w, r.row);
    }
    // Three columns of 333 pixels cover x 0 to 998, so x 1000 lies past them.
    int c = 0, w = 0;
    // The remainder strip right of the last column belongs to no cell.
    EXPECT_FALSE(geometry(3, 1001, 799).cellAt(1000, 10, c, w));
}

TEST(CanvasSplitGrid, PlusCellFollowsTheLastPanelAndTheRestStaysEmpty) {
    // 3x3 from panel 7 of 10: 7, 8, 9 in the first row, the plus cell opening the
    // second row.
    const std::vector<CellDraw> cells = compositeCells(3, 7, 10, 9);
    // Three panels remain from 7 on, and one plus cell makes four of nine. The assertion stops the
    // test before the indexing below could run past the end.
    ASSERT_EQ(cells.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cells[size_t(i)].kind, CellDraw::Panel);
        EXPECT_EQ(cells[size_t(i)].panelIndex, 7 + i);
        EXPECT_EQ(cells[size_t(i)].row, 0);
        EXPECT_EQ(cells[size_t(i)].column, i);
    }
    EXPECT_EQ(cells[3].kind, CellDraw::PlusCell);
    EXPECT_EQ(cells[3].column, 0);
    EXPECT_EQ(cells[3].row, 1);
}

TEST(CanvasSplitGrid, FullGridsAndClampedOffsets) {
    struct Row {
        int mode, offset, panels, buffers;
        size_t drawn;
        int firstPanel;
        bool endsWithPlus;
    };
    // At offset 5 of 20 panels, 15 panels leave room for the plus cell in a 4 x 4 grid; at offset
    // 4, 16 panels fill it. Offset -5 is clamped to 0 and offset 50 of 3 panels to the last panel,
    // 2. Four buffers limit even a 3 x 3 grid to four cells.
    for (const Row& r : {Row{2, 0, 20, 4, 4, 0, false}, Row{3, 2, 20, 9, 9, 2, false}, Row{4, 4, 20, 16, 16, 4, false},
                         Row{4, 5, 20, 16, 16, 5, true}, Row{4, 0, 20, 16, 16, 0, false}, Row{2, -5, 3, 4, 4, 0, true},
                         Row{2, 50, 3, 4, 2, 2, true}, Row{2, 0, 0, 4, 1, 0, true}, Row{3, 0, 20, 4, 4, 0, false}}) {
        const std::vector<CellDraw> cells = compositeCells(r.mode, r.offset, r.panels, r.buffers);
        ASSERT_EQ(cells.size(), r.drawn) << r.mode << " " << r.offset;
        EXPECT_EQ(cells.front().panelIndex, r.firstPanel);
        EXPECT_EQ(cells.back().kind == CellDraw::PlusCell, r.endsWithPlus) << r.mode << " " << r.offset;
    }
}

TEST(CanvasSplitGrid, PlusSignBarsCrossAtTheCellCentre) {
    // The smaller side sets the size, and the centre is (300 + 120, 200 + 60) = (420, 260). A bar
    // 3 thick starts one pixel before the centre, at 419 or 259.
    const PlusSign s = plusSign(CellRect{300, 200, 240, 120});
    // m = 120: bars 2 * 20 long and 3 thick.
    EXPECT_EQ(s.vertical, (CellRect{419, 240, 3, 40}));
    EXPECT_EQ(s.horizontal, (CellRect{400, 259, 40, 3}));
}

TEST(CanvasSplitGrid, PanelsInUseFillAGridEndingAtTheLastPanel) {
    struct Row {
        // The range is half open: offset 8 with 4 of 10 shown moves back to 6 and ends at 10. With
        // no panels it is empty, 0 to 0.
        int offset, shown, count, first, end;
    };
    // A 3 x 3 grid at offset 4 of 5 panels keeps panels 0 to 4; a grid
    // scrolled near the end keeps the last full grid's worth.
    for (const Row r : {Row{4, 9, 5, 0, 5}, Row{0, 4, 10, 0, 4}, Row{8, 4, 10, 6, 10}, Row{3, 4, 10, 3, 7},
                        Row{-2, 4, 10, 0, 4}, Row{0, 16, 0, 0, 0}}) {
        int first = -1, end = -1;
        panelsInUse(r.offset, r.shown, r.count, first, end);
        EXPECT_EQ(first, r.first) << r.offset << " " << r.shown << " " << r.count;
        EXPECT_EQ(end, r.end) << r.offset << " " << r.shown << " " << r.count;
    }
}

} // namespace CanvasSplitGridTestCases
