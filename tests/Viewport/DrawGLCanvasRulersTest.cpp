#include "Viewport/DrawGLCanvasRulers.h"

#include "Viewport/CanvasBaseSettings.h"
#include "GLTestContext.h"
#include "OverlayTarget.h"

#include <algorithm>

namespace DrawGLCanvasRulersTestCases {

namespace {

std::vector<int> indicesAtDepth(const std::vector<RulerTick>& ticks, float depth) {
    std::vector<int> out;
    for (const RulerTick& t : ticks)
        if (t.depth == depth)
            out.push_back(t.index);
    return out;
}

} // namespace

TEST(DrawGLCanvasRulers, StepsByZoom) {
    const struct {
        float zoom;
        int numbered, middle, small;
        bool fine;
    } cases[] = {{0.05f, 3200, 320, 160, false}, {0.0625f, 1600, 160, 80, false}, {0.125f, 800, 80, 40, false},
                 {0.3f, 400, 40, 20, false},     {0.5f, 200, 20, 10, false},      {1.0f, 100, 10, 5, false},
                 {2.99f, 100, 10, 5, false},     {3.0f, 50, 10, 5, false},        {5.0f, 50, 10, 5, true},
                 {6.0f, 25, 10, 5, true},        {40.0f, 25, 10, 5, true}};
    for (const auto& c : cases) {
        const RulerSteps s = RulerSteps::forZoom(c.zoom);
        EXPECT_EQ(s.numbered, c.numbered) << c.zoom;
        EXPECT_EQ(s.middle, c.middle) << c.zoom;
        EXPECT_EQ(s.small, c.small) << c.zoom;
        EXPECT_EQ(s.everyPixel, c.fine) << c.zoom;
    }
}

TEST(DrawGLCanvasRulers, StartFollowsPanAndRotation) {
    EXPECT_FLOAT_EQ(rulerStart(1000, 1, 0, 1920, 0), 460.0f);
    EXPECT_FLOAT_EQ(rulerStart(1000, 2, 30, 1920, 0), -250.0f + 30 + 960);
    // A half turn: origin = pan - 960 + cos(pi) * 960 = pan - 1920.
    EXPECT_NEAR(rulerStart(1000, 1, 0, 1920, 3.14159265f), 460.0f - 1920.0f, 1e-3f);
}

TEST(DrawGLCanvasRulers, TicksAtZoomOne) {
    const float t = rulerStart(1000, 1, 0, 1920, 0);
    const std::vector<RulerTick> ticks = rulerTicks(1000, 1, t, 20);
    const std::vector<int> numbered = indicesAtDepth(ticks, 10);
    // i runs from 460 up to, not including, ceil(1000 + 460 + 20) = 1480.
    const std::vector<int> expected = {500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400};
    EXPECT_EQ(numbered, expected);
    for (const RulerTick& tick : ticks) {
        EXPECT_FLOAT_EQ(tick.position, float(tick.index) - 460.0f);
        if (tick.depth == 14) {
            EXPECT_TRUE(tick.index % 10 == 0 && tick.index % 100 != 0) << tick.index;
        }
        if (tick.depth == 17) {
            EXPECT_TRUE(tick.index % 5 == 0 && tick.index % 10 != 0) << tick.index;
        }
    }
    EXPECT_EQ(indicesAtDepth(ticks, 17).front(), 465);
    EXPECT_EQ(indicesAtDepth(ticks, 14).front(), 460);
    EXPECT_EQ(ticks.back().index, 1475);
    EXPECT_TRUE(indicesAtDepth(ticks, 18).empty());
}

TEST(DrawGLCanvasRulers, FineTicksOnEveryPixelFromZoomFive) {
    const std::vector<RulerTick> ticks = rulerTicks(100, 5, 10.5f, 20);
    const std::vector<int> fine = indicesAtDepth(ticks, 18);
    ASSERT_FALSE(fine.empty());
    for (size_t k = 0; k < fine.size(); ++k)
        EXPECT_EQ(fine[k], 11 + int(k));
    // ceil(100 / 5 + 10.5 + 20) = 51.
    EXPECT_EQ(fine.back(), 50);
    EXPECT_FLOAT_EQ(ticks.front().position, (11 - 10.5f) * 5);
}

TEST(DrawGLCanvasRulers, DegenerateViewsHaveNoTicks) {
    EXPECT_TRUE(rulerTicks(0, 1, 0, 20).empty());
    EXPECT_TRUE(rulerTicks(100, 0, 0, 20).empty());
    EXPECT_TRUE(rulerTicks(100, -1, 0, 20).empty());
}

TEST(DrawGLCanvasRulers, DrawsBandsCornerAndMarkers) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(200, 150);
    CanvasBaseSettings view;
    view.setWidth(200);
    view.setHeight(150);
    view.setZoom(1.0f, true);
    DrawGLCanvasRulers rulers;
    target.begin();
    rulers.draw(&target.device, view, 1.0f, 400, 300, 120.0f, 90.0f);
    target.end();
    EXPECT_EQ(rulers.rebuildCount(), 1);

    // The corner square is grey 34 (0.13333 x 255).
    const uint8_t* corner = target.at(5, 5);
    EXPECT_NEAR(corner[0], 34, 1);
    EXPECT_EQ(corner[3], 255);
    // Horizontal band: t = -100 + 200 = 100, so canvas 200 sits at x = 100,
    // a numbered tick from depth 10 to the band's edge.
    EXPECT_GT(target.at(100, 15)[0], 60);
    EXPECT_NEAR(target.at(102, 15)[0], 34, 1);
    // Small tick at canvas 105 reaches from depth 17, not above.
    EXPECT_GT(target.at(105, 18)[0], 60);
    EXPECT_NEAR(target.at(105, 13)[0], 34, 1);
    // Vertical band: t = -75 + 150 = 75; canvas 100 at row 25 (numbered).
    EXPECT_GT(target.at(15, 25)[0], 60);
    // Mouse markers: a column at x = 120 in the top band, a row at y = 90 in
    // the left band (one pixel wide, on one side of the segment).
    EXPECT_GT(std::max(target.at(119, 3)[0], target.at(120, 3)[0]), 150);
    EXPECT_GT(std::max(target.at(3, 89)[0], target.at(3, 90)[0]), 150);
    // Below the bands nothing is drawn.
    EXPECT_EQ(target.alpha(100, 100), 0);

    // An unchanged view reuses the textures.
    target.begin();
    rulers.draw(&target.device, view, 1.0f, 400, 300, 120.0f, 90.0f);
    target.end();
    EXPECT_EQ(rulers.rebuildCount(), 1);
    view.setPan(G3D::Vector2(3, 0));
    target.begin();
    rulers.draw(&target.device, view, 1.0f, 400, 300, 20.0f, 90.0f);
    target.end();
    EXPECT_EQ(rulers.rebuildCount(), 2);
    // The mouse on the band's edge draws no marker.
    EXPECT_LT(std::max(target.at(19, 3)[0], target.at(20, 3)[0]), 150);
    rulers.deleteGL();
    EXPECT_EQ(rulers.horizontalTexture(), 0u);
}

} // namespace DrawGLCanvasRulersTestCases
