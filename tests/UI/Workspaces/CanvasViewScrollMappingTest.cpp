/*
 * Checks the conversion between canvas pan and scroll bar position, and the separate scroll axis
 * used by split grids. scrollAxis() yields range, page and position for a pan, while panForValue()
 * goes the other way, so the two are tested as a round trip over several sizes and zooms.
 */
#include "UI/Workspaces/CanvasViewScrollMapping.h"

#include <gtest/gtest.h>

namespace CanvasViewScrollMappingTestCases {

using namespace CanvasViewScrollMapping;

TEST(CanvasViewScrollMapping, CentredPanSitsInTheMiddleOfTheRange) {
    // 2000 canvas pixels, 800 view pixels at zoom 1: page 800.
    const Axis plain = scrollAxis(2000.0f, 800.0f, 1.0f, 0.0f, false);
    // The maximum is 2000 - 800 = 1200, and a pan of 0 sits halfway, at 600.
    EXPECT_EQ(plain.minimum, 0);
    EXPECT_EQ(plain.maximum, 1200);
    EXPECT_EQ(plain.pageStep, 800);
    EXPECT_EQ(plain.value, 600);
    // Exterior scrolling: -aw/4 .. aw/2 + (aw - page), pan 0 at aw/8 + (aw -
    // page)/2.
    const Axis exterior = scrollAxis(2000.0f, 800.0f, 1.0f, 0.0f, true);
    // From -2000 / 4 = -500 to 1000 + 1200 = 2200, with pan 0 at 250 + 600 = 850, which is 1350
    // from either end.
    EXPECT_EQ(exterior.minimum, -500);
    EXPECT_EQ(exterior.maximum, 2200);
    EXPECT_EQ(exterior.value, 850);
    EXPECT_EQ(exterior.value - exterior.minimum, exterior.maximum - exterior.value);
}

TEST(CanvasViewScrollMapping, PositionAndPanMapBothWays) {
    struct Row {
        float aligned, view, zoom;
        bool exterior;
    };
    for (const Row& r : {Row{2000, 800, 1, false}, Row{2000, 800, 1, true}, Row{1920, 1000, 0.37f, true},
                         Row{500, 1200, 2.5f, false}, Row{3000, 640, 4, true}}) {
        const Axis axis = scrollAxis(r.aligned, r.view, r.zoom, 0.0f, r.exterior);
        for (int value : {axis.minimum, axis.minimum + 7, (axis.minimum + axis.maximum) / 2, axis.maximum}) {
            const float pan = panForValue(r.aligned, r.view, r.zoom, value, r.exterior);
            const Axis back = scrollAxis(r.aligned, r.view, r.zoom, pan, r.exterior);
            // Scroll positions are whole numbers and pans are not, so a round trip may be off by
            // one.
            EXPECT_NEAR(back.value, value, 1) << r.aligned << " " << r.zoom << " " << value;
            // Panning moves the position only; a range that shifted with it would make the scroll
            // handle drift.
            EXPECT_EQ(back.minimum, axis.minimum);
            EXPECT_EQ(back.maximum, axis.maximum);
        }
        for (float pan : {-300.0f, -12.5f, 0.0f, 40.25f, 333.0f}) {
            const Axis a = scrollAxis(r.aligned, r.view, r.zoom, pan, r.exterior);
            EXPECT_NEAR(panForValue(r.aligned, r.view, r.zoom, a.value, r.exterior), pan, 1.0f);
        }
    }
}

TEST(CanvasViewScrollMapping, SplitGridRangeCollapsesWithFewPanels) {
    struct Row {
        int panels, shown, offset, maximum;
    };
    // The maximum is panels minus shown, never below 0: 20 - 9 = 11, while 5 panels in 9 cells
    // leave nothing to scroll.
    for (const Row& r : {Row{20, 4, 3, 16}, Row{20, 9, 0, 11}, Row{20, 16, 4, 4}, Row{5, 9, 0, 0}, Row{0, 4, 0, 0}}) {
        const Axis a = splitAxis(r.panels, r.shown, r.offset);
        EXPECT_EQ(a.minimum, 0);
        EXPECT_EQ(a.maximum, r.maximum) << r.panels << " " << r.shown;
        EXPECT_EQ(a.pageStep, 1);
        EXPECT_EQ(a.value, r.offset);
    }
}

} // namespace CanvasViewScrollMappingTestCases
