#pragma once
// Geometry of the canvas view's layouts: how many panels each layout shows,
// where each cell of a split grid lies, and what the compositing pass draws
// in each cell (a panel, the plus cell after the last panel, nothing).
// Plain functions, so the grid is tested without GL.

#include <vector>

// 0 playback, 1 single panel, 2 to 4 the split grids of 2x2, 3x3 and 4x4.
enum CanvasGLWidgetLayoutMode {
    CanvasGLWidgetLayoutPlayback = 0,
    CanvasGLWidgetLayoutSingle = 1,
    CanvasGLWidgetLayoutSplit2x2 = 2,
    CanvasGLWidgetLayoutSplit3x3 = 3,
    CanvasGLWidgetLayoutSplit4x4 = 4
};

namespace CanvasSplitGrid {

// Columns (equal to rows) of a layout; 1 for playback, single and any unknown
// value.
int columns(int layoutMode);
int panelCount(int layoutMode);
bool isSplit(int layoutMode);
// The first panel shown: the split offset clamped to 0 .. panelCount - 1 (0
// without panels).
int firstPanel(int splitOffset, int projectPanelCount);
// The panels the workspace keeps loaded for a grid of shown cells: from
// first up to (not including) end, a full grid's worth where the project
// has that many, ending at the last panel.
void panelsInUse(int splitOffset, int shown, int projectPanelCount, int& first, int& end);

// Integer rectangle, inclusive of x0/y0, width w and height h.
struct CellRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const CellRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

struct Geometry {
    int columns = 1;
    int rows = 1;
    int cellWidth = 0;
    int cellHeight = 0;
    // Cell (column, row) in view pixels, origin at the top left.
    CellRect viewRect(int column, int row) const;
    // The same cell in GL window coordinates, origin at the bottom left.
    CellRect glRect(int column, int row) const;
    // The cell under a view point, false outside every cell.
    bool cellAt(int x, int y, int& column, int& row) const;
};

Geometry geometry(int layoutMode, int viewWidth, int viewHeight);

// What the compositing pass draws in one cell.
struct CellDraw {
    enum Kind { Panel, PlusCell };
    Kind kind = Panel;
    int column = 0;
    int row = 0;
    int cellIndex = 0;
    int panelIndex = 0;
};

// The cells drawn, in reading order: every cell whose panel exists (and has
// a buffer, cellsWithBuffers of them), then the plus cell once, right after
// the last panel; cells after that stay as cleared.
std::vector<CellDraw> compositeCells(int layoutMode, int splitOffset, int projectPanelCount, int cellsWithBuffers);

// The plus sign of the plus cell: two bars about the cell's centre, in view
// pixels.
struct PlusSign {
    CellRect vertical;
    CellRect horizontal;
};
PlusSign plusSign(const CellRect& cell);

} // namespace CanvasSplitGrid
