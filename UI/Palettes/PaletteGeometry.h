#pragma once
// The geometry rules of palettes, palette windows and palette docks as plain
// functions, so the widgets only apply what these compute and the rules can
// be checked without a window system or fonts.

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <optional>
#include <vector>

namespace PaletteGeometry {

constexpr int kMaxWidgetSize = 16777215;

// An event position to the nearest pixel, halves away from zero.
QPoint rounded(const QPointF& p);

// ---------------------------------------------------------------- page heights

// The heights a palette page may be given, as every window, tab group and
// dock takes them: least, where every control still shows (its lists show
// fewer rows, its elastic pictures are drawn smaller); minimum, where all of
// it shows at its natural size; maximum, the most it takes. Always
// least <= minimum <= maximum.
struct PageHeights {
    int least = 0;
    int minimum = 0;
    int maximum = 0;
    bool fixed() const { return minimum == maximum; }
    bool operator==(const PageHeights&) const = default;
};
// The one rule: the palette's declared minimum and maximum, what its layout
// needs with every elastic part at its natural height (0 when it has no
// layout) and the pixels those parts can give. The layout's need wins over
// a declared minimum below it; what the controls need, not the declared
// figure, is the least.
PageHeights pageHeights(int declaredMinimum, int declaredMaximum, int layoutNeeds, int elasticRoom);

// ---------------------------------------------------------------- tab group

enum class TabLabel { Full, Short, Tiny };
// Label set for all tabs from the advances of the full and short names.
TabLabel chooseTabLabels(const std::vector<int>& fullAdvances, const std::vector<int>& shortAdvances, int barWidth,
                         int leftMargin = 3, int rightMargin = 4);
// Width of the tab bar in a group W wide.
int tabBarWidth(int groupWidth, bool docked);
// The narrowest group whose tab bar shows tabs of these label advances whole.
int groupWidthForLabels(const std::vector<int>& advances, bool docked, int leftMargin = 3, int rightMargin = 4);
// Size of the current page in a group of that size, within the page's limits.
QSize pageSizeInGroup(QSize group, QSize pageMin, QSize pageMax);
// How a page of that minimum size shows in a group's page area: a bar of
// kScrollBarWidth along the right edge when it needs more height than the
// area has, one along the bottom when it needs more width, each taking room
// from the other direction; viewport is the part of the area left for it.
struct PageScroll {
    QSize viewport;
    bool vertical = false;
    bool horizontal = false;
};
PageScroll pageScrollInGroup(QSize area, QSize page);
// The current index after removing the page at index (the same page stays
// current when it was after the removed one).
std::size_t currentAfterRemove(std::size_t current, std::size_t index);
// Whether a press and release count as a click (within 8 pixels).
bool withinClickDistance(QPoint press, QPoint release);

// ---------------------------------------------------------------- palette window

struct WindowParts {
    QRect titleBar;
    QRect tabGroup;
};
WindowParts windowParts(QSize window, bool docked);
struct SizeLimits {
    QSize minimum;
    QSize maximum;
};
// Floating window limits from its current page's limits.
SizeLimits floatingWindowLimits(QSize pageMin, QSize pageMax, bool collapsed);
// The window size that shows a page of that size.
QSize windowSizeForPage(QSize page, bool docked);
// Whether a window with that geometry can be reached on one of the screens'
// available areas (its top-left or top-right 20-pixel square lies wholly on one).
bool windowReachable(const QRect& window, const QList<QRect>& availableScreens);
// Whether the 11 x 11 box centred on the pointer lies on one of the screens.
bool pointerBoxOnScreen(QPoint pointer, const QList<QRect>& availableScreens);

// ---------------------------------------------------------------- side docks

constexpr int kWindowExtraHeight = 23;
constexpr int kCollapsedWindowHeight = 25;
constexpr int kHandleGap = 4;
constexpr int kScrollBarWidth = 11;
constexpr int kBandHeight = 30;
constexpr int kSideDockMinWidth = 239;
constexpr int kSideDockMaxWidth = 800;
// The least a page is given in a column shorter than its pages' least
// heights, where it scrolls its own content.
constexpr int kOverflowPageHeight = 60;

enum class DockLayoutMode { Fit, ForcedScroll, Scroll };

// One entry of a side dock, top to bottom. An absent entry is a placeholder
// or a window without a page. A page of fixed height drops towards its
// least only where even the lists' least heights leave the column short.
struct DockEntry {
    bool present = false;
    bool collapsed = false;
    PageHeights page;
    int windowHeight = 0;
};
struct DockPlacement {
    bool placed = false;       // the layout touched this entry
    bool visible = false;      // the window shows
    QRect window;
    bool handleVisible = false;
    QRect handle;
};
struct DockLayout {
    DockLayoutMode mode = DockLayoutMode::Fit;
    std::vector<DockPlacement> entries;
    int contentHeight = 0;      // the running y after the last entry
    // The least dock height at which the fit layout gives every page its
    // minimum height.
    int fitHeight = 0;
    bool scrollBarVisible = false;
    int scrollMaximum = 0;
};
DockLayout layoutSideDock(const std::vector<DockEntry>& entries, QSize dock, bool useScrollBar, int scrollValue);
// A window height dragged by a resize handle, within its page's limits
// (the minimum wins).
int limitWindowHeight(int height, const PageHeights& page);
// Width limits of a side dock from its pages' width limits.
SizeLimits sideDockWidthLimits(const std::vector<QSize>& pageMins, const std::vector<QSize>& pageMaxes, int dockHeight);
// Pixels a scrolling palette moves for a wheel event: a trackpad's pixel
// delta as it comes, a wheel's angle as `lines` rows of `rowHeight` pixels
// per notch of 120 units (a high-resolution wheel sends parts of a notch).
int wheelScrollPixels(QPoint pixelDelta, QPoint angleDelta, int rowHeight, int lines);
// The rows per notch the desktop asks for (QApplication::wheelScrollLines),
// three when it says nothing usable.
int wheelScrollLines();

// Bands of the side dock for a drag (indicator) or a drop. windows holds the
// heights of the non-null windows with their list indices.
struct BandWindow {
    std::size_t listIndex = 0;
    int height = 0;
};
struct BandHit {
    bool append = false;        // the end band: append
    std::size_t listIndex = 0;  // otherwise insert before this entry
    QRect band;
};
std::optional<BandHit> sideDockIndicatorBand(const std::vector<BandWindow>& windows, QSize dock, DockLayoutMode mode,
                                             int scrollValue, QPoint pointer);
std::optional<BandHit> sideDockDropBand(const std::vector<BandWindow>& windows, QSize dock, int scrollValue,
                                        QPoint pointer);

// ---------------------------------------------------------------- top and bottom docks

struct HeightLimits {
    int minimum = 0;
    int maximum = 0;
};
// Limits of a top or bottom dock; nullopt when they stay as they are (a
// window without a page).
std::optional<HeightLimits> simpleDockHeightLimits(bool hasWindow, bool collapsed, bool hasPage, int pageMinHeight,
                                                   int pageMaxHeight);

// ---------------------------------------------------------------- dock arrangement

enum class DockSide { Left, Right, Top, Bottom };
// The workspace widget's drop zone over a collapsed dock; dockTopLeft is the
// dock's corner mapped into the workspace widget.
QRect collapsedDockZone(DockSide side, QSize workspace, QPoint dockTopLeft, QSize dockSize);
// Splitter sizes after a drop opens a collapsed dock with that extent.
QList<int> openCollapsedDock(QList<int> sizes, DockSide side, int extent);
// Which docks a page of that orientation type may use (0 sides, 1 top and
// bottom, 2 all).
bool orientationFitsSides(int orientationType);
bool orientationFitsTopBottom(int orientationType);

}  // namespace PaletteGeometry
