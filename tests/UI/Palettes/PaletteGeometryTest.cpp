#include "UI/Palettes/PaletteGeometry.h"

#include <gtest/gtest.h>

namespace PaletteGeometryTestCases {

using namespace PaletteGeometry;

namespace {

DockEntry resizable(int minH, int maxH, int windowH) { return DockEntry{true, false, {minH, minH, maxH}, windowH}; }
DockEntry fixedEntry(int h) { return DockEntry{true, false, {h, h, h}, h + 23}; }
DockEntry collapsedEntry() { return DockEntry{true, true, {100, 100, 400}, 200}; }

int pageHeight(const DockPlacement& p) { return p.window.height() - 23; }

}  // namespace

TEST(PaletteGeometry, APagesHeightsComeFromItsDeclaredSizesAndWhatItsLayoutNeeds) {
    const struct {
        const char* what;
        int declaredMinimum, declaredMaximum, layoutNeeds, elasticRoom;
        PageHeights expected;  // least, minimum, maximum
    } cases[] = {
        {"a declared minimum above what the controls need", 385, 385, 300, 0, {300, 385, 385}},
        {"controls that need more than declared", 75, 75, 120, 0, {120, 120, 120}},
        {"a wheel that gives 60 of its height", 229, 229, 229, 60, {169, 229, 229}},
        {"an elastic part that could give more than the page has", 100, 900, 80, 200, {0, 100, 900}},
        {"a declared maximum below the minimum", 300, 100, 0, 0, {300, 300, 300}},
        {"no layout: the declared minimum is the least", 150, 400, 0, 50, {150, 150, 400}},
        {"a negative declared minimum", -5, 10, 0, 0, {0, 0, 10}},
    };
    for (const auto& c : cases) {
        const PageHeights h = pageHeights(c.declaredMinimum, c.declaredMaximum, c.layoutNeeds, c.elasticRoom);
        EXPECT_EQ(h, c.expected) << c.what << ": " << h.least << " " << h.minimum << " " << h.maximum;
        EXPECT_LE(h.least, h.minimum) << c.what;
        EXPECT_LE(h.minimum, h.maximum) << c.what;
    }
}

TEST(PaletteGeometry, TabLabelChoiceFromAdvances) {
    struct Case {
        std::vector<int> full, shorter;
        int width;
        TabLabel expected;
    } cases[] = {
        {{60, 70}, {40, 40}, 160, TabLabel::Full},   // 60+8+70+8 = 146 < 160
        {{60, 70}, {40, 40}, 146, TabLabel::Short},  // not strictly less
        {{60, 70}, {40, 40}, 96, TabLabel::Tiny},    // 40+8+40+8 = 96
        {{}, {}, 1, TabLabel::Full},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseTabLabels(c.full, c.shorter, c.width), c.expected) << c.width;
}

TEST(PaletteGeometry, TabGroupRulesForBarPagesAndRemoval) {
    EXPECT_EQ(tabBarWidth(300, false) - tabBarWidth(300, true), 18);
    EXPECT_EQ(tabBarWidth(300, false), 278);
    EXPECT_EQ(pageSizeInGroup(QSize(500, 423), QSize(100, 100), QSize(400, 800)), QSize(400, 400));
    EXPECT_EQ(pageSizeInGroup(QSize(50, 50), QSize(100, 100), QSize(400, 800)), QSize(100, 100));
    // current, removed index -> current
    const std::size_t removal[][3] = {{2, 0, 1}, {2, 1, 1}, {2, 2, 1}, {1, 2, 1}, {0, 0, 0}, {0, 3, 0}};
    for (const auto& r : removal)
        EXPECT_EQ(currentAfterRemove(r[0], r[1]), r[2]) << r[0] << " " << r[1];
    EXPECT_TRUE(withinClickDistance(QPoint(10, 10), QPoint(18, 10)));
    EXPECT_FALSE(withinClickDistance(QPoint(10, 10), QPoint(16, 16)));  // 8.49
}

TEST(PaletteGeometry, APageLargerThanItsGroupGetsBarsThatTakeRoomFromEachOther) {
    struct Row {
        QSize area, page;
        bool vertical, horizontal;
        QSize viewport;
    };
    const Row rows[] = {
        {{300, 200}, {300, 200}, false, false, {300, 200}},  // fits exactly
        {{300, 200}, {280, 201}, true, false, {289, 200}},   // a pixel too tall
        {{300, 200}, {301, 150}, false, true, {300, 189}},   // a pixel too wide
        {{300, 200}, {295, 300}, true, true, {289, 189}},    // the vertical bar makes it too wide
        {{300, 200}, {400, 195}, true, true, {289, 189}},    // the horizontal bar makes it too tall
        {{300, 200}, {400, 180}, false, true, {300, 189}},
        {{5, 5}, {100, 100}, true, true, {0, 0}},            // never a negative view
    };
    for (const Row& r : rows) {
        const PageScroll scroll = pageScrollInGroup(r.area, r.page);
        EXPECT_EQ(scroll.vertical, r.vertical) << r.page.width() << "x" << r.page.height();
        EXPECT_EQ(scroll.horizontal, r.horizontal) << r.page.width() << "x" << r.page.height();
        EXPECT_EQ(scroll.viewport, r.viewport) << r.page.width() << "x" << r.page.height();
    }
}

TEST(PaletteGeometry, WindowPartsLimitsAndPageFit) {
    const WindowParts floating = windowParts(QSize(300, 400), false);
    EXPECT_EQ(floating.titleBar, QRect(0, 0, 300, 20));
    EXPECT_EQ(floating.tabGroup, QRect(1, 21, 298, 378));
    const WindowParts docked = windowParts(QSize(300, 400), true);
    EXPECT_EQ(docked.titleBar, QRect(284, 1, 16, 20));
    EXPECT_EQ(docked.tabGroup, QRect(0, 0, 300, 400));

    const SizeLimits open = floatingWindowLimits(QSize(200, 150), QSize(800, 600), false);
    EXPECT_EQ(open.minimum, QSize(206, 195));
    EXPECT_EQ(open.maximum, QSize(806, 645));
    const SizeLimits collapsed = floatingWindowLimits(QSize(200, 150), QSize(800, 600), true);
    EXPECT_EQ(collapsed.minimum, QSize(206, 47));
    EXPECT_EQ(collapsed.maximum, QSize(806, 47));

    EXPECT_EQ(windowSizeForPage(QSize(250, 300), false), QSize(252, 345));
    EXPECT_EQ(windowSizeForPage(QSize(250, 300), true), QSize(256, 323));
}

TEST(PaletteGeometry, ScreenValidationOfWindowsAndPointer) {
    const QList<QRect> screens{QRect(0, 25, 1280, 775), QRect(1280, 0, 1024, 768)};
    struct Case {
        QRect window;
        bool reachable;
    } cases[] = {
        {QRect(100, 100, 300, 400), true},
        {QRect(-290, 100, 300, 400), false},    // top-right square ends at x 9: cut
        {QRect(-270, 100, 300, 400), true},     // top-right square x 9..28
        {QRect(100, 10, 300, 400), false},      // in the menu bar band of screen one
        {QRect(1200, 10, 300, 400), true},      // top-right square on screen two
        {QRect(5000, 5000, 300, 400), false},
        {QRect(1270, 30, 20, 20), false},       // straddles both screens
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowReachable(c.window, screens), c.reachable) << c.window.x() << "," << c.window.y();
    EXPECT_TRUE(pointerBoxOnScreen(QPoint(5, 30), screens));
    EXPECT_FALSE(pointerBoxOnScreen(QPoint(4, 30), screens));
    EXPECT_FALSE(pointerBoxOnScreen(QPoint(100, 27), screens));
}

TEST(PaletteGeometry, FitLayoutTakesSurplusFromTheLowestPageFirst) {
    // Dock 600 high; three resizable windows, the last the last entry:
    // fixed part 23+4 + 23+4 + 23 = 77, available 523.
    const std::vector<DockEntry> entries{resizable(100, 400, 223), resizable(100, 400, 223),
                                         resizable(100, 400, 223)};
    const DockLayout layout = layoutSideDock(entries, QSize(300, 600), false, 0);
    ASSERT_EQ(layout.mode, DockLayoutMode::Fit);
    EXPECT_EQ(pageHeight(layout.entries[0]) + pageHeight(layout.entries[1]) + pageHeight(layout.entries[2]), 523);
    // Shortfall 523 - 600 = -77 goes to the lowest page first.
    EXPECT_EQ(pageHeight(layout.entries[0]), 200);
    EXPECT_EQ(pageHeight(layout.entries[1]), 200);
    EXPECT_EQ(pageHeight(layout.entries[2]), 123);
    EXPECT_EQ(layout.entries[0].window, QRect(0, 0, 300, 223));
    EXPECT_EQ(layout.entries[0].handle, QRect(0, 219, 300, 20));
    EXPECT_EQ(layout.entries[1].window.top(), 227);
    EXPECT_FALSE(layout.entries[2].handleVisible);
    EXPECT_FALSE(layout.scrollBarVisible);

    // A surplus: 100 pixels grow the last page to its maximum, then the one above.
    const std::vector<DockEntry> grow{resizable(100, 400, 223), resizable(100, 300, 223)};
    const DockLayout grown = layoutSideDock(grow, QSize(300, 600), false, 0);  // available 550
    EXPECT_EQ(pageHeight(grown.entries[1]), 300);
    EXPECT_EQ(pageHeight(grown.entries[0]), 250);
}

TEST(PaletteGeometry, FitLayoutWithMaximaBelowAvailableAndZeroMinima) {
    const std::vector<DockEntry> small{resizable(50, 100, 80), fixedEntry(40), collapsedEntry()};
    const DockLayout layout = layoutSideDock(small, QSize(300, 900), false, 0);
    EXPECT_EQ(pageHeight(layout.entries[0]), 100);
    EXPECT_EQ(layout.entries[1].window, QRect(0, 127, 300, 63));
    EXPECT_FALSE(layout.entries[1].handleVisible);
    EXPECT_EQ(layout.entries[2].window, QRect(0, 190, 300, 25));

    // All minima 0: no fit pass, the windows keep their heights.
    const std::vector<DockEntry> zero{resizable(0, 800, 150), resizable(0, 800, 90)};
    const DockLayout kept = layoutSideDock(zero, QSize(300, 900), false, 0);
    EXPECT_EQ(kept.entries[0].window.height(), 150);
    EXPECT_EQ(kept.entries[1].window.height(), 90);
}

TEST(PaletteGeometry, ForcedScrollWhenEvenAFewRowsOfEachPageDoNotFit) {
    // 150 - 2 * 23 - 4 leaves 100 for two pages that each keep at least 60.
    const std::vector<DockEntry> entries{resizable(300, 800, 400), resizable(300, 800, 400), DockEntry{}};
    const DockLayout layout = layoutSideDock(entries, QSize(300, 150), false, 0);
    ASSERT_EQ(layout.mode, DockLayoutMode::ForcedScroll);
    EXPECT_TRUE(layout.scrollBarVisible);
    EXPECT_EQ(layout.entries[0].window, QRect(0, 0, 289, 323));
    EXPECT_FALSE(layout.entries[0].handleVisible);
    // The second window starts below the 150 pixels in view.
    EXPECT_TRUE(layout.entries[1].placed);
    EXPECT_FALSE(layout.entries[1].visible);
    EXPECT_FALSE(layout.entries[2].placed);
    EXPECT_EQ(layout.scrollMaximum, 646 + 7 - 150);

    // Scrolled to the end the first window is still partly in view; at 400 it is not.
    const DockLayout scrolled = layoutSideDock(entries, QSize(300, 150), false, 400);
    EXPECT_FALSE(scrolled.entries[0].visible);
    EXPECT_EQ(scrolled.entries[1].window, QRect(0, -77, 289, 323));
}

TEST(PaletteGeometry, MinimaThatDoNotFitGiveWayToWhatTheControlsNeedBeforeAScroll) {
    // The canvas layout's right dock at 1600 x 1000 with the colour sliders
    // shown: two fixed pages and a list page whose minimum is 200 but whose
    // controls need 77; 938 - (404 + 326 + 23) leaves it 185.
    auto list = [](int least, int windowH) {
        DockEntry e = resizable(200, 1500, windowH);
        e.page.least = least;
        return e;
    };
    const DockLayout layout = layoutSideDock({fixedEntry(381), fixedEntry(303), list(77, 282)}, QSize(239, 938), false, 0);
    ASSERT_EQ(layout.mode, DockLayoutMode::Fit);
    EXPECT_FALSE(layout.scrollBarVisible);
    EXPECT_EQ(layout.entries[2].window, QRect(0, 730, 239, 208));

    // The lowest page gives first, down to what its controls need.
    const std::vector<DockEntry> two{list(60, 323), list(150, 323)};
    const DockLayout lowest = layoutSideDock(two, QSize(300, 400), false, 0);  // available 350
    ASSERT_EQ(lowest.mode, DockLayoutMode::Fit);
    EXPECT_EQ(pageHeight(lowest.entries[1]), 150);
    EXPECT_EQ(pageHeight(lowest.entries[0]), 200);

    // Controls that do not fit either: the lowest page takes the 185 left
    // and scrolls its own content; the column does not scroll.
    const DockLayout overflow = layoutSideDock({fixedEntry(381), fixedEntry(303), list(190, 282)}, QSize(239, 938), false, 0);
    EXPECT_EQ(overflow.mode, DockLayoutMode::Fit);
    EXPECT_FALSE(overflow.scrollBarVisible);
    EXPECT_EQ(overflow.entries[2].window, QRect(0, 730, 239, 208));
}

TEST(PaletteGeometry, AColumnShortEvenForTheListsLeastTakesTheRestFromTheFixedPagesLowestFirst) {
    // The canvas layout's right dock at 1280 x 800: Canvas Tools (381, its
    // controls 338), Colour Picker (229, its controls 164) and the layers
    // list (200, its controls 117) in a 697-pixel column.
    auto withLeast = [](DockEntry e, int least) {
        e.page.least = least;
        return e;
    };
    auto column = [&](int listLeast) {
        return std::vector<DockEntry>{withLeast(fixedEntry(381), 338), withLeast(fixedEntry(229), 164),
                                      withLeast(resizable(200, 1500, 223), listLeast)};
    };
    const struct {
        int dockHeight;
        int listLeast;
        DockLayoutMode mode;
        int tools, picker, list;  // window heights
    } cases[] = {
        // 18 pixels left for the list, which needs 117: the picker gives all
        // it can (65), the tools the other 34.
        {697, 117, DockLayoutMode::Fit, 370, 187, 140},
        // 36 short: the picker, lowest, gives them alone.
        {760, 117, DockLayoutMode::Fit, 404, 216, 140},
        // Room for every minimum: nothing shrinks and the list grows.
        {900, 117, DockLayoutMode::Fit, 404, 252, 244},
        // Not even the fixed pages' least heights leave the list its own:
        // after the tools and the picker gave 108, the list, lowest, takes
        // the other 104 below its least and scrolls itself.
        {697, 230, DockLayoutMode::Fit, 361, 187, 149},
        // Not even a few rows of each: the column scrolls, every page at
        // its minimum; the picker and the list lie below the view.
        {240, 230, DockLayoutMode::ForcedScroll, 404, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dockHeight);
        SCOPED_TRACE(c.listLeast);
        const DockLayout layout = layoutSideDock(column(c.listLeast), QSize(239, c.dockHeight), false, 0);
        EXPECT_EQ(layout.mode, c.mode);
        EXPECT_EQ(layout.entries[0].window.height(), c.tools);
        EXPECT_EQ(layout.entries[1].window.height(), c.picker);
        EXPECT_EQ(layout.entries[2].window.height(), c.list);
        if (c.mode == DockLayoutMode::Fit) {
            EXPECT_FALSE(layout.scrollBarVisible);
            EXPECT_EQ(layout.entries[1].window.top(), c.tools);
            EXPECT_EQ(layout.entries[2].window.bottom(), c.dockHeight - 1);
        }
    }
}

TEST(PaletteGeometry, ScrollLayoutKeepsHeightsAndHidesWindowsOutOfView) {
    const std::vector<DockEntry> entries{resizable(50, 800, 300), fixedEntry(100), resizable(50, 800, 250)};
    const DockLayout layout = layoutSideDock(entries, QSize(300, 400), true, 310);
    ASSERT_EQ(layout.mode, DockLayoutMode::Scroll);
    EXPECT_FALSE(layout.entries[0].visible);  // span 0..304 ends before 310
    EXPECT_EQ(layout.entries[1].window, QRect(0, -6, 289, 123));
    EXPECT_EQ(layout.entries[2].window, QRect(0, 117, 289, 250));
    EXPECT_EQ(layout.entries[2].handle, QRect(0, 363, 290, 10));
    EXPECT_EQ(layout.contentHeight, 304 + 123 + 254);
}

TEST(PaletteGeometry, ResizeHandleAndWidthLimitsAndWheel) {
    EXPECT_EQ(limitWindowHeight(500, {100, 100, 300}), 323);
    EXPECT_EQ(limitWindowHeight(50, {100, 100, 300}), 123);
    EXPECT_EQ(limitWindowHeight(200, {300, 300, 100}), 323);  // the minimum wins
    const SizeLimits widths = sideDockWidthLimits({QSize(200, 0), QSize(260, 0)}, {QSize(900, 0), QSize(700, 0)}, 10);
    EXPECT_EQ(widths.minimum.width(), 260);
    EXPECT_EQ(widths.maximum.width(), 700);
    EXPECT_EQ(sideDockWidthLimits({}, {}, 10).minimum.width(), 239);
    EXPECT_EQ(wheelScrollPixels(QPoint(0, 0), QPoint(0, 120), 20, 3), 60);  // one notch, three rows
    EXPECT_EQ(wheelScrollPixels(QPoint(0, 0), QPoint(0, -240), 20, 3), -120);
    EXPECT_EQ(wheelScrollPixels(QPoint(0, -7), QPoint(0, 120), 20, 3), -7);  // a trackpad's pixels
    EXPECT_EQ(wheelScrollPixels(QPoint(0, 0), QPoint(0, 0), 20, 3), 0);
    EXPECT_EQ(wheelScrollPixels(QPoint(0, 0), QPoint(16, 0), 20, 3), 0);
}

TEST(PaletteGeometry, SideDockDropAndIndicatorBands) {
    const std::vector<BandWindow> windows{{0, 200}, {2, 150}};
    const QSize dock(300, 600);
    struct Case {
        QPoint pointer;
        bool dropHit;
        bool dropAppend;
        std::size_t dropIndex;
        bool indicatorHit;
    } cases[] = {
        {QPoint(10, 5), true, false, 0, true},     // top 15 pixels of the first window
        {QPoint(10, 20), false, false, 0, true},   // indicator only
        {QPoint(10, 190), true, false, 2, false},  // 15 above the second window's top
        {QPoint(10, 214), true, false, 2, true},
        {QPoint(10, 340), true, true, 0, false},   // drop end band from 335, indicator end band from 350
        {QPoint(10, 360), true, true, 0, true},
        {QPoint(10, 300), false, false, 0, false},
        {QPoint(290, 5), false, false, 0, true},   // right of the drop band
    };
    for (const Case& c : cases) {
        const auto drop = sideDockDropBand(windows, dock, 0, c.pointer);
        ASSERT_EQ(drop.has_value(), c.dropHit) << c.pointer.y();
        if (drop) {
            EXPECT_EQ(drop->append, c.dropAppend) << c.pointer.y();
            if (!drop->append) {
                EXPECT_EQ(drop->listIndex, c.dropIndex) << c.pointer.y();
            }
        }
        EXPECT_EQ(sideDockIndicatorBand(windows, dock, DockLayoutMode::Fit, 0, c.pointer).has_value(), c.indicatorHit)
            << c.pointer.y();
    }
    // Scroll layouts shift the indicator up by 15 and narrow it by 15.
    const auto shifted = sideDockIndicatorBand(windows, dock, DockLayoutMode::Scroll, 100, QPoint(10, 90));
    ASSERT_TRUE(shifted.has_value());
    EXPECT_EQ(shifted->band, QRect(0, 85, 285, 30));
}

TEST(PaletteGeometry, SimpleDockHeightLimits) {
    struct Case {
        bool window, collapsed, page;
        int minH, maxH;
        std::optional<HeightLimits> expected;
    } cases[] = {
        {false, false, false, 0, 0, HeightLimits{30, 800}},
        {true, true, true, 120, 2000, HeightLimits{30, 30}},
        {true, false, true, 120, 2000, HeightLimits{150, 800}},
        {true, false, true, 120, 300, HeightLimits{150, 330}},
        {true, false, false, 120, 300, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = simpleDockHeightLimits(c.window, c.collapsed, c.page, c.minH, c.maxH);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->minimum, c.expected->minimum);
            EXPECT_EQ(got->maximum, c.expected->maximum);
        }
    }
}

TEST(PaletteGeometry, CollapsedDockZonesAndSplitterSizes) {
    const QSize ws(1380, 800);
    // A collapsed right dock keeps its size 300 x 700 parked at (-301, -701)
    // of its slot: the zone runs down the right edge over the slot.
    EXPECT_EQ(collapsedDockZone(DockSide::Right, ws, QPoint(1079, -701), QSize(300, 700)),
              QRect(QPoint(1330, -1), QPoint(1379, 698)));
    EXPECT_EQ(collapsedDockZone(DockSide::Left, ws, QPoint(-1, 0), QSize(0, 700)),
              QRect(QPoint(0, 700), QPoint(49, 1399)));
    EXPECT_EQ(collapsedDockZone(DockSide::Top, ws, QPoint(-1, -1), QSize(1380, 0)),
              QRect(QPoint(1379, 38), QPoint(2758, 87)));
    EXPECT_EQ(collapsedDockZone(DockSide::Bottom, ws, QPoint(-1, 799), QSize(1380, 0)),
              QRect(QPoint(1379, 750), QPoint(2758, 799)));

    EXPECT_EQ(openCollapsedDock({0, 1380, 0}, DockSide::Right, 300), (QList<int>{0, 1080, 300}));
    EXPECT_EQ(openCollapsedDock({0, 1380, 0}, DockSide::Left, 250), (QList<int>{250, 1130, 0}));
    EXPECT_EQ(openCollapsedDock({0, 700, 0}, DockSide::Bottom, 200), (QList<int>{0, 500, 200}));
    EXPECT_EQ(openCollapsedDock({}, DockSide::Top, 40), (QList<int>{40, -40, 0}));

    const bool sides[] = {true, false, true};
    const bool topBottom[] = {false, true, true};
    for (int o = 0; o < 3; ++o) {
        EXPECT_EQ(orientationFitsSides(o), sides[o]);
        EXPECT_EQ(orientationFitsTopBottom(o), topBottom[o]);
    }
}

} // namespace PaletteGeometryTestCases
