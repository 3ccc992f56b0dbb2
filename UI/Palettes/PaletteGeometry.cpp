/*
 * Computes where palette windows, docks, tabs and drop zones go, working on plain sizes and
 * positions without touching a widget. The central path is layoutSideDock: it measures the
 * entries, chooses between fitting and scrolling, lets fitHeights share out the height, then
 * stacks the windows from the top. The band functions walk a similar stack to match a pointer with
 * a window or with the space after the last one. Some pixel constants recur in paired functions
 * and must change together.
 */
#include "UI/Palettes/PaletteGeometry.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace PaletteGeometry {

QPoint rounded(const QPointF& p) { return QPoint(int(std::lround(p.x())), int(std::lround(p.y()))); }

PageHeights pageHeights(int declaredMinimum, int declaredMaximum, int layoutNeeds, int elasticRoom) {
    PageHeights h;
    // The results keep 0 <= least <= minimum <= maximum. A declared minimum of 100 and maximum of
    // 80 with layoutNeeds 150 and elasticRoom 60 give minimum 150, maximum 150 and least 90.
    h.minimum = std::max({0, declaredMinimum, layoutNeeds});
    h.maximum = std::max(declaredMaximum, h.minimum);
    h.least = layoutNeeds > 0 ? std::clamp(layoutNeeds - std::max(0, elasticRoom), 0, h.minimum) : h.minimum;
    return h;
}

TabLabel chooseTabLabels(const std::vector<int>& fullAdvances, const std::vector<int>& shortAdvances, int barWidth,
                         int leftMargin, int rightMargin) {
    // Each tab costs its text, both margins and one pixel. Advances 40 and 50 with margins of 4
    // sum to 49 + 59 = 108, so a bar of 109 takes them and one of 108 does not.
    const int perTab = leftMargin + rightMargin + 1;
    long fullSum = 0;
    for (int advance : fullAdvances)
        fullSum += advance + perTab;
    long shortSum = 0;
    for (int advance : shortAdvances)
        shortSum += advance + perTab;
    if (fullSum < barWidth)
        return TabLabel::Full;
    if (shortSum < barWidth)
        return TabLabel::Short;
    return TabLabel::Tiny;
}

// groupWidthForLabels adds the same 40 or 22 back, so the two must stay equal. For a sum of 108 it
// gives a docked group 149, and 149 - 40 = 109 just holds the labels.
int tabBarWidth(int groupWidth, bool docked) { return groupWidth - (docked ? 40 : 22); }

int groupWidthForLabels(const std::vector<int>& advances, bool docked, int leftMargin, int rightMargin) {
    long sum = 0;
    for (int advance : advances)
        sum += advance + leftMargin + rightMargin + 1;
    // chooseTabLabels takes a set only when it is narrower than the bar.
    return int(sum) + 1 + (docked ? 40 : 22);
}

QSize pageSizeInGroup(QSize group, QSize pageMin, QSize pageMax) {
    // The minimum wins over a maximum below it, as QWidget's own limits do.
    const int w = std::max(pageMin.width(), std::min(group.width(), pageMax.width()));
    const int h = std::max(pageMin.height(), std::min(group.height() - 23, pageMax.height()));
    return {w, h};
}

PageScroll pageScrollInGroup(QSize area, QSize page) {
    PageScroll scroll;
    scroll.vertical = page.height() > area.height();
    // The bars take room from each other: a vertical one narrows the width left for the page, and
    // a horizontal one can make a page too tall that had fitted. One recheck is enough, since it
    // happens only when the horizontal bar is already on.
    scroll.horizontal = page.width() > area.width() - (scroll.vertical ? kScrollBarWidth : 0);
    if (scroll.horizontal && !scroll.vertical)
        scroll.vertical = page.height() > area.height() - kScrollBarWidth;
    scroll.viewport = QSize(std::max(0, area.width() - (scroll.vertical ? kScrollBarWidth : 0)),
                            std::max(0, area.height() - (scroll.horizontal ? kScrollBarWidth : 0)));
    return scroll;
}

std::size_t currentAfterRemove(std::size_t current, std::size_t index) {
    // With current 2, removing 2 or 0 gives 1 and removing 3 leaves 2; a current of 0 stays 0, so
    // the unsigned value does not wrap.
    if (current >= index && current != 0)
        return current - 1;
    return current;
}

bool withinClickDistance(QPoint press, QPoint release) {
    const double dx = release.x() - press.x();
    const double dy = release.y() - press.y();
    return std::sqrt(dx * dx + dy * dy) <= 8.0;
}

WindowParts windowParts(QSize window, bool docked) {
    const int w = window.width();
    const int h = window.height();
    // Docked, the 16-pixel strip at the top right lies over the second rectangle, which covers the
    // whole window. Floating, the two are apart: a 200 x 300 window gives a bar of 200 x 20 and an
    // area of 198 x 278 from (1, 21).
    if (docked)
        return {QRect(w - 16, 1, 16, 20), QRect(0, 0, w, h)};
    return {QRect(0, 0, w, 20), QRect(1, 21, w - 2, h - 22)};
}

SizeLimits floatingWindowLimits(QSize pageMin, QSize pageMax, bool collapsed) {
    SizeLimits limits{QSize(pageMin.width() + 6, pageMin.height() + 45),
                      QSize(pageMax.width() + 6, pageMax.height() + 45)};
    if (collapsed) {
        limits.minimum.setHeight(47);
        limits.maximum.setHeight(47);
    }
    return limits;
}

QSize windowSizeForPage(QSize page, bool docked) {
    if (docked)
        return {page.width() + 6, page.height() + 23};
    return {page.width() + 2, page.height() + 45};
}

bool windowReachable(const QRect& window, const QList<QRect>& availableScreens) {
    const QRect topLeft(window.left(), window.top(), 20, 20);
    // Its right edge lies one pixel inside the window's right edge.
    const QRect topRight(window.left() + window.width() - 1 - 20, window.top(), 20, 20);
    // One corner box must lie wholly inside one screen; a box split between two screens does not
    // count.
    for (const QRect& screen : availableScreens)
        if (screen.contains(topLeft) || screen.contains(topRight))
            return true;
    return false;
}

bool pointerBoxOnScreen(QPoint pointer, const QList<QRect>& availableScreens) {
    const QRect box(pointer.x() - 5, pointer.y() - 5, 11, 11);
    for (const QRect& screen : availableScreens)
        if (screen.contains(box))
            return true;
    return false;
}

namespace {

bool isFixed(const DockEntry& e) { return e.page.fixed(); }

// Moves the resizable heights one pixel at a time towards the available
// height, the lowest page first.
void fitHeights(std::vector<int>& heights, const std::vector<int>& mins, const std::vector<int>& maxs, int available) {
    // After this clamping, each step below restarts at the last page, so that one takes up the
    // whole difference until it hits its limit. Heights 100 and 100 with minima 50 and 80 and 170
    // available become 90 and 80. No minimum may exceed its maximum.
    for (std::size_t i = 0; i < heights.size(); ++i)
        heights[i] = std::max(mins[i], std::min(heights[i], maxs[i]));
    long total = 0;
    for (int h : heights)
        total += h;
    while (total != available) {
        bool moved = false;
        for (std::size_t k = heights.size(); k-- > 0;) {
            if (total > available && heights[k] > mins[k]) {
                --heights[k];
                --total;
                moved = true;
                break;
            }
            if (total < available && heights[k] < maxs[k]) {
                ++heights[k];
                ++total;
                moved = true;
                break;
            }
        }
        // No page can move any further; without this exit the loop would never end.
        if (!moved)
            break;
    }
}

}  // namespace

DockLayout layoutSideDock(const std::vector<DockEntry>& entries, QSize dock, bool useScrollBar, int scrollValue) {
    DockLayout layout;
    layout.entries.resize(entries.size());
    const std::size_t last = entries.empty() ? 0 : entries.size() - 1;

    // Measure.
    int fixedTotal = 0;
    long minTotal = 0, maxTotal = 0, leastTotal = 0;
    std::vector<std::size_t> resizable;
    std::vector<int> mins, maxs, heights, leasts;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DockEntry& e = entries[i];
        if (!e.present)
            continue;
        if (e.collapsed) {
            fixedTotal += kCollapsedWindowHeight;
        } else if (isFixed(e)) {
            fixedTotal += e.page.minimum + kWindowExtraHeight;
        } else {
            fixedTotal += kWindowExtraHeight + (i != last ? kHandleGap : 0);
            // resizable maps position k in mins, maxs, heights and leasts to an entry index, so
            // all five must grow together.
            resizable.push_back(i);
            mins.push_back(e.page.minimum);
            maxs.push_back(e.page.maximum);
            heights.push_back(e.windowHeight - kWindowExtraHeight);
            minTotal += e.page.minimum;
            maxTotal += e.page.maximum;
            leasts.push_back(e.page.least);
            leastTotal += e.page.least;
        }
    }
    const int available = dock.height() - fixedTotal;
    layout.fitHeight = fixedTotal + int(minTotal);
    std::vector<int> shrunk(entries.size(), 0);

    // Choose. Where the minima do not fit but the pages' controls do, the
    // pages give up rows of their lists, the lowest first, rather than push
    // a palette's bottom controls out of view behind a scroll.
    if (useScrollBar) {
        layout.mode = DockLayoutMode::Scroll;
    } else if (minTotal <= available) {
        layout.mode = DockLayoutMode::Fit;
    } else if (leastTotal <= available) {
        layout.mode = DockLayoutMode::Fit;
        mins = leasts;
    } else {
        // Still short: the fixed pages draw their pictures smaller, by just
        // what the lists' least heights lack, the lowest page first.
        mins = leasts;
        // With 300 needed and 260 available the shortfall is 40; a lowest fixed page with minimum
        // 120 and least 100 gives 20, and the fixed pages above it are asked for the other 20.
        long shortfall = leastTotal - available;
        for (std::size_t i = entries.size(); i-- > 0 && shortfall > 0;) {
            const DockEntry& e = entries[i];
            if (!e.present || e.collapsed || !isFixed(e))
                continue;
            const int give = int(std::min<long>(shortfall, e.page.minimum - e.page.least));
            shrunk[i] = give;
            shortfall -= give;
        }
        // Shorter than every page's least (a selection's attributes at a
        // small screen): the lowest pages take less, down to a few rows
        // each, and scroll their own content in their windows, so the
        // column stays whole in view and no other palette moves.
        for (std::size_t i = entries.size(), k = resizable.size(); i-- > 0 && shortfall > 0;) {
            const DockEntry& e = entries[i];
            if (!e.present || e.collapsed)
                continue;
            if (isFixed(e)) {
                // What the page gave in the loop above counts here, and a page already below
                // kOverflowPageHeight gives nothing more.
                const int shown = e.page.minimum - shrunk[i];
                const int give = int(std::min<long>(shortfall, std::max(0, shown - kOverflowPageHeight)));
                shrunk[i] += give;
                shortfall -= give;
                continue;
            }
            // k must step for each resizable entry passed, even one that gives nothing, or it
            // would point at another entry's minimum.
            --k;
            const int give = int(std::min<long>(shortfall, std::max(0, mins[k] - kOverflowPageHeight)));
            mins[k] -= give;
            shortfall -= give;
        }
        layout.mode = shortfall > 0 ? DockLayoutMode::ForcedScroll : DockLayoutMode::Fit;
    }
    const int offset = layout.mode == DockLayoutMode::Fit ? 0 : scrollValue;
    // fixedTotal counted the fixed pages in full, so what they gave up goes back to the resizable
    // ones: -10 available and 60 given up leave 50.
    const int shrunkTotal = [&] {
        int total = 0;
        for (int s : shrunk)
            total += s;
        return total;
    }();

    // Fit.
    if (layout.mode == DockLayoutMode::Fit && minTotal > 0) {
        if (maxTotal < available + shrunkTotal)
            heights = maxs;
        else
            fitHeights(heights, mins, maxs, available + shrunkTotal);
    }
    std::vector<int> fitted(entries.size(), 0);
    for (std::size_t k = 0; k < resizable.size(); ++k)
        fitted[resizable[k]] = heights[k];

    // Place.
    int y = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DockEntry& e = entries[i];
        if (!e.present)
            continue;
        DockPlacement& p = layout.entries[i];
        p.placed = true;
        const bool fixed = !e.collapsed && isFixed(e);
        if (layout.mode == DockLayoutMode::Fit) {
            const int height = e.collapsed ? kCollapsedWindowHeight
                               : fixed     ? e.page.minimum - shrunk[i] + kWindowExtraHeight
                                           : fitted[i] + kWindowExtraHeight;
            p.visible = true;
            p.window = QRect(0, y, dock.width(), height);
            // The gap follows the same rule as in the measuring loop; a different one here would
            // make the stack longer or shorter than the dock.
            if (!e.collapsed && !fixed && i != last) {
                p.handleVisible = true;
                p.handle = QRect(0, y + height - kHandleGap, dock.width(), 20);
                y += height + kHandleGap;
            } else {
                y += height;
            }
            continue;
        }
        // Forced scrolling drops the shrinking tried above and shows open pages at their minimum,
        // without handles; scrolling by choice keeps the stored heights of resizable windows.
        const bool forced = layout.mode == DockLayoutMode::ForcedScroll;
        const int height = e.collapsed              ? kCollapsedWindowHeight
                           : (fixed || forced)      ? e.page.minimum + kWindowExtraHeight
                                                    : e.windowHeight;
        const bool hasHandle = !e.collapsed && !fixed && !forced;
        const int span = height + (hasHandle ? kHandleGap : 0);
        // Windows outside the view are placed but not shown; y still moves past them, so later
        // ones and contentHeight come out right.
        if (y < offset + dock.height() && y + span > offset) {
            p.visible = true;
            p.window = QRect(0, y - offset, dock.width() - kScrollBarWidth, height);
            if (hasHandle) {
                p.handleVisible = true;
                p.handle = QRect(0, y - offset + height - kHandleGap, dock.width() - 10, 10);
            }
        }
        y += span;
    }
    layout.contentHeight = y;

    // Finish.
    layout.scrollBarVisible = layout.mode != DockLayoutMode::Fit;
    // Scrolling goes seven pixels past the content: 600 in a dock of 500 scrolls to 107.
    layout.scrollMaximum = std::max(0, y + 7 - dock.height());
    return layout;
}

int limitWindowHeight(int height, const PageHeights& page) {
    return std::max(std::min(height, page.maximum + kWindowExtraHeight), page.minimum + kWindowExtraHeight);
}

SizeLimits sideDockWidthLimits(const std::vector<QSize>& pageMins, const std::vector<QSize>& pageMaxes,
                               int dockHeight) {
    // The dock's own range is narrowed by the pages: the widest page minimum raises the lower
    // bound, the narrowest page maximum cuts the upper one.
    int minimum = kSideDockMinWidth;
    for (const QSize& s : pageMins)
        minimum = std::max(minimum, s.width());
    int maximum = kSideDockMaxWidth;
    for (const QSize& s : pageMaxes)
        maximum = std::min(maximum, s.width());
    return {QSize(minimum, 0), QSize(maximum, dockHeight)};
}

int wheelScrollPixels(QPoint pixelDelta, QPoint angleDelta, int rowHeight, int lines) {
    if (!pixelDelta.isNull())
        return pixelDelta.y();
    // An angle of 120 is one wheel notch: at 3 lines of 20 pixels it gives 60, and half a notch
    // gives 30.
    return static_cast<int>(std::lround(double(angleDelta.y()) * double(lines) * double(rowHeight) / 120.0));
}

int wheelScrollLines() {
    const int lines = QApplication::wheelScrollLines();
    return lines > 0 && lines <= 100 ? lines : 3;
}

std::optional<BandHit> sideDockIndicatorBand(const std::vector<BandWindow>& windows, QSize dock, DockLayoutMode mode,
                                             int scrollValue, QPoint pointer) {
    const int e = mode == DockLayoutMode::Fit ? 0 : 15;
    const int o = mode == DockLayoutMode::Fit ? 0 : scrollValue;
    // t is a window's top in unscrolled content, o the scroll offset and e the 15-pixel shift used
    // outside Fit. With heights 100 and 200 in Fit, the second band starts at 100 and the end zone
    // at 300.
    int t = 0;
    for (const BandWindow& w : windows) {
        if (t < o + dock.height() && t + w.height > o) {
            const QRect band(0, t - o - e, dock.width() - e, kBandHeight);
            if (band.contains(pointer))
                return BandHit{false, w.listIndex, band};
        }
        t += w.height;
    }
    const QRect end(QPoint(0, t - o - e), QPoint(dock.width() - e - 1, dock.height() - 1));
    if (end.contains(pointer))
        return BandHit{true, 0, end};
    return std::nullopt;
}

std::optional<BandHit> sideDockDropBand(const std::vector<BandWindow>& windows, QSize dock, int scrollValue,
                                        QPoint pointer) {
    const int o = scrollValue;
    int t = 0;
    for (const BandWindow& w : windows) {
        if (t < o + dock.height() && t + w.height > o) {
            // A QRect built from corners includes both, so a window top at 100 with no scroll
            // gives rows 85 to 114. Where the bands of low windows overlap, the upper window wins;
            // the end zone is tested last.
            const QRect band(QPoint(0, t - o - 15), QPoint(dock.width() - 15, t - o + 14));
            if (band.contains(pointer))
                return BandHit{false, w.listIndex, band};
        }
        t += w.height;
    }
    const QRect end(QPoint(0, t - o - 15), QPoint(dock.width() - 15, dock.height()));
    if (end.contains(pointer))
        return BandHit{true, 0, end};
    return std::nullopt;
}

std::optional<HeightLimits> simpleDockHeightLimits(bool hasWindow, bool collapsed, bool hasPage, int pageMinHeight,
                                                   int pageMaxHeight) {
    if (!hasWindow)
        return HeightLimits{30, 800};
    if (collapsed)
        return HeightLimits{30, 30};
    if (!hasPage)
        return std::nullopt;
    // A page range of 100 to 900 gives 130 to 800; the cap at 770 keeps the maximum at the 800
    // used without a window.
    return HeightLimits{pageMinHeight + 30, std::min(pageMaxHeight, 770) + 30};
}

QRect collapsedDockZone(DockSide side, QSize workspace, QPoint dockTopLeft, QSize dockSize) {
    const int W = workspace.width(), H = workspace.height();
    const int mx = dockTopLeft.x(), my = dockTopLeft.y();
    const int w = dockSize.width(), h = dockSize.height();
    // The zone is 50 pixels deep and lies one dock length further along the same side. Right, with
    // workspace width 1000, dock top 40 and height 100: x 950 to 999, y 140 to 239.
    switch (side) {
    case DockSide::Right:
        return QRect(QPoint(W - 50, my + h), QPoint(W - 1, my + 2 * h - 1));
    case DockSide::Left:
        return QRect(QPoint(0, my + h), QPoint(49, my + 2 * h - 1));
    case DockSide::Top:
        return QRect(QPoint(mx + w, 38), QPoint(mx + 2 * w - 1, 87));
    case DockSide::Bottom:
        return QRect(QPoint(mx + w, H - 50), QPoint(mx + 2 * w - 1, H - 1));
    }
    return {};
}

QList<int> openCollapsedDock(QList<int> sizes, DockSide side, int extent) {
    // The sizes are read as first side, middle, second side. {0, 900, 0} opened on the right by
    // 200 becomes {0, 700, 200}: the middle pays for the dock.
    while (sizes.size() < 3)
        sizes.append(0);
    if (side == DockSide::Left || side == DockSide::Top)
        sizes[0] = extent;
    else
        sizes[2] = extent;
    sizes[1] -= extent;
    return sizes;
}

// Type 2 fits either pair of sides; values other than 0, 1 and 2 fit neither.
bool orientationFitsSides(int orientationType) { return orientationType == 0 || orientationType == 2; }
bool orientationFitsTopBottom(int orientationType) { return orientationType == 1 || orientationType == 2; }

}  // namespace PaletteGeometry
