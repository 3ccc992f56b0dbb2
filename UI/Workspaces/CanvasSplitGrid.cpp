/*
 * Divides a view into a square grid of equal cells and decides which panel each cell shows. The
 * layout mode gives the column count, from which the cell sizes, the hit test and the drawing list
 * all follow. Nothing is stored between calls.
 */
#include "UI/Workspaces/CanvasSplitGrid.h"

#include <algorithm>

namespace CanvasSplitGrid {

int columns(int layoutMode) {
    switch (layoutMode) {
    case CanvasGLWidgetLayoutSplit2x2:
        return 2;
    case CanvasGLWidgetLayoutSplit3x3:
        return 3;
    case CanvasGLWidgetLayoutSplit4x4:
        return 4;
    default:
        return 1;
    }
}

int panelCount(int layoutMode) {
    const int c = columns(layoutMode);
    return c * c;
}

bool isSplit(int layoutMode) {
    // Relies on the split modes having consecutive values.
    return layoutMode >= CanvasGLWidgetLayoutSplit2x2 && layoutMode <= CanvasGLWidgetLayoutSplit4x4;
}

int firstPanel(int splitOffset, int projectPanelCount) {
    return std::max(0, std::min(splitOffset, projectPanelCount - 1));
}

void panelsInUse(int splitOffset, int shown, int projectPanelCount, int& first, int& end) {
    // Unlike firstPanel(), this moves back to fill the grid: with 10 panels, 9 shown and an offset
    // of 5, it gives 1 to 10, where firstPanel() gives 5.
    first = std::max(0, std::min(splitOffset, projectPanelCount - shown));
    end = std::min(first + shown, projectPanelCount);
}

CellRect Geometry::viewRect(int column, int row) const {
    return CellRect{column * cellWidth, row * cellHeight, cellWidth, cellHeight};
}

CellRect Geometry::glRect(int column, int row) const {
    // GL counts rows from the bottom, so row 0 of three starts at 2 * cellHeight.
    return CellRect{column * cellWidth, (rows - 1 - row) * cellHeight, cellWidth, cellHeight};
}

bool Geometry::cellAt(int x, int y, int& column, int& row) const {
    // Negative points must go before the division, which truncates toward zero and would put x =
    // -5 in column 0.
    if (cellWidth <= 0 || cellHeight <= 0 || x < 0 || y < 0)
        return false;
    column = x / cellWidth;
    row = y / cellHeight;
    // column and row are already written when this is false, so use them only on true.
    return column < columns && row < rows;
}

Geometry geometry(int layoutMode, int viewWidth, int viewHeight) {
    Geometry g;
    g.columns = columns(layoutMode);
    g.rows = g.columns;
    // The division drops the remainder: 100 pixels in 3 columns give cells of 33, and x = 99 lies
    // in no cell.
    g.cellWidth = viewWidth / g.columns;
    g.cellHeight = viewHeight / g.rows;
    return g;
}

std::vector<CellDraw> compositeCells(int layoutMode, int splitOffset, int projectPanelCount, int cellsWithBuffers) {
    std::vector<CellDraw> cells;
    const int c = columns(layoutMode);
    const int first = firstPanel(splitOffset, projectPanelCount);
    bool plusDrawn = false;
    for (int row = 0; row < c; ++row) {
        for (int column = 0; column < c; ++column) {
            const int cell = row * c + column;
            const int p = first + cell;
            // Tested before the buffer limit, so the plus cell needs no buffer. In a 2x2 grid with
            // 5 panels and an offset of 3, cells 0 and 1 show panels 3 and 4, and cell 2 gets the
            // plus.
            if (p == projectPanelCount) {
                if (!plusDrawn)
                    cells.push_back(CellDraw{CellDraw::PlusCell, column, row, cell, p});
                plusDrawn = true;
                break;
            }
            if (p > projectPanelCount || cell >= cellsWithBuffers)
                break;
            cells.push_back(CellDraw{CellDraw::Panel, column, row, cell, p});
        }
    }
    return cells;
}

PlusSign plusSign(const CellRect& cell) {
    const int m = std::min(cell.w, cell.h);
    const int cx = cell.x + cell.w / 2;
    const int cy = cell.y + cell.h / 2;
    const int half = m / 6;
    // In a cell of 120 by 80, half is 13 and thick is 2; the minimum of 1 keeps the bars from
    // vanishing in cells under 40 pixels.
    const int thick = std::max(1, m / 40);
    PlusSign s;
    s.vertical = CellRect{cx - thick / 2, cy - half, thick, 2 * half};
    s.horizontal = CellRect{cx - half, cy - thick / 2, 2 * half, thick};
    return s;
}

} // namespace CanvasSplitGrid
