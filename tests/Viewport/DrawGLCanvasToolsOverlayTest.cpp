/*
 * Checks the outlines drawn while a brush shape or gradient is dragged. Static functions turn the
 * start and end points into a path, measure the running length along it and derive a second path
 * one pixel further in; these are tested as plain numbers, without a GL context. The last two
 * tests draw into an OverlayTarget and probe single pixels for alpha and stripe colour.
 */
#include "Viewport/DrawGLCanvasToolsOverlay.h"

#include "Core/CanvasToolsSettings.h"
#include "GLTestContext.h"
#include "OverlayTarget.h"

#include <cmath>

namespace DrawGLCanvasToolsOverlayTestCases {

namespace {

using G3D::Vector2;

// Settings held in memory only: load and save do nothing, so the tests depend just on the values
// they set themselves.
class Tools : public CanvasToolsSettings {
public:
    void load(const std::string&) override {}
    void save(const std::string&) override {}
};

// Sizes are compared first, and a mismatch leaves this helper before an element is indexed. The
// caller carries on after such a failure.
void expectPath(const G3D::Array<Vector2>& actual, const G3D::Array<Vector2>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-3f) << i;
    }
}

} // namespace

TEST(DrawGLCanvasToolsOverlay, RectanglePathAndDistances) {
    G3D::Array<Vector2> p;
    DrawGLCanvasToolsOverlay::brushPath(CanvasToolBrushRectangle, {10, 10}, {110, 60}, false, p);
    // The path goes down the left edge first and repeats its first point, so four corners give
    // five points.
    expectPath(p, {{10, 10}, {10, 60}, {110, 60}, {110, 10}, {10, 10}});
    G3D::Array<float> d;
    DrawGLCanvasToolsOverlay::pathDistances(p, d);
    // Running sums of the edge lengths 50, 100, 50 and 100, beginning with 0 at the first point.
    EXPECT_EQ(d, G3D::Array<float>({0, 50, 150, 200, 300}));
}

TEST(DrawGLCanvasToolsOverlay, ConstrainedRectangleIsASquareTowardsThePointer) {
    struct Case {
        Vector2 start, end;
        G3D::Array<Vector2> path;
    };
    // The side is the longer of the two drag distances, and the square grows from the start
    // towards the pointer. In the second case the drag is (-60, -30), so the side is 60 and the
    // square spans (40, 40) to (100, 100). In the third, (-5, 20) gives side 20, to the left and
    // down. The path begins at the low corner whichever way the drag went.
    const Case cases[] = {
        {{10, 10}, {110, 60}, {{10, 10}, {10, 110}, {110, 110}, {110, 10}, {10, 10}}},
        {{100, 100}, {40, 70}, {{40, 40}, {40, 100}, {100, 100}, {100, 40}, {40, 40}}},
        {{0, 0}, {-5, 20}, {{-20, 0}, {-20, 20}, {0, 20}, {0, 0}, {-20, 0}}},
    };
    for (const Case& c : cases) {
        G3D::Array<Vector2> p;
        DrawGLCanvasToolsOverlay::brushPath(CanvasToolBrushRectangle, c.start, c.end, true, p);
        expectPath(p, c.path);
    }
}

TEST(DrawGLCanvasToolsOverlay, CircleIsTheInscribedEllipseClosedOnItsStart) {
    G3D::Array<Vector2> p;
    DrawGLCanvasToolsOverlay::brushPath(CanvasToolBrushCircle, {0, 0}, {40, 20}, false, p);
    // Forty steps of 0.05 take t from -1 to 1, and the last point repeats the first; index 10 is t
    // = -0.5 and index 20 is t = 0.
    ASSERT_EQ(p.size(), 41);
    // t = -1: (sin(-pi) + 1) * 20, (cos(-pi) + 1) * 10 = (20, 0); t = 0: (20, 20); t = -0.5: (0, 10).
    EXPECT_NEAR(p[0].x, 20, 1e-3f);
    EXPECT_NEAR(p[0].y, 0, 1e-3f);
    EXPECT_NEAR(p[20].x, 20, 1e-3f);
    EXPECT_NEAR(p[20].y, 20, 1e-3f);
    EXPECT_NEAR(p[10].x, 0, 1e-3f);
    EXPECT_NEAR(p[10].y, 10, 1e-3f);
    EXPECT_NEAR(p[40].x, p[0].x, 1e-3f);
    EXPECT_NEAR(p[40].y, p[0].y, 1e-3f);
}

TEST(DrawGLCanvasToolsOverlay, ConstrainedLineSnapsKeepingItsLength) {
    G3D::Array<Vector2> p;
    DrawGLCanvasToolsOverlay::brushPath(CanvasToolBrushLine, {0, 0}, {100, 10}, true, p);
    // The drag is about 6 degrees off the x axis and snaps onto it. The full length is kept, not
    // its projection of 100, and a midpoint is added.
    const float l = std::sqrt(100.0f * 100.0f + 10.0f * 10.0f); // 100.499
    expectPath(p, {{0, 0}, {l / 2, 0}, {l, 0}});
    G3D::Array<float> d;
    DrawGLCanvasToolsOverlay::pathDistances(p, d);
    EXPECT_NEAR(d[1], l / 2, 1e-3f);
    EXPECT_NEAR(d[2], l, 1e-3f);
}

TEST(DrawGLCanvasToolsOverlay, FreeformAndOtherToolsHaveNoPath) {
    Tools tools;
    tools.setCurrentTool(CanvasToolPaint);
    tools.setPaintBrushMode(CanvasToolBrushFreeform);
    tools.setEraseBrushMode(CanvasToolBrushCircle);
    EXPECT_EQ(DrawGLCanvasToolsOverlay::brushShape(tools), CanvasToolBrushFreeform);
    tools.setCurrentTool(CanvasToolEraser);
    EXPECT_EQ(DrawGLCanvasToolsOverlay::brushShape(tools), CanvasToolBrushCircle);
    tools.setCurrentTool(CanvasToolFill);
    // The fill tool uses neither of the two brush modes set above: the eraser's circle must not
    // show through.
    EXPECT_EQ(DrawGLCanvasToolsOverlay::brushShape(tools), CanvasToolBrushFreeform);
    // Begins with a point in it, to show that brushPath() empties the array when there is no
    // outline.
    G3D::Array<Vector2> p = {{1, 1}};
    DrawGLCanvasToolsOverlay::brushPath(CanvasToolBrushFreeform, {0, 0}, {5, 5}, false, p);
    EXPECT_TRUE(p.empty());
}

TEST(DrawGLCanvasToolsOverlay, ConstrainedGradientFollowsTheLongerAxis) {
    G3D::Array<Vector2> p;
    DrawGLCanvasToolsOverlay::gradientPath({0, 0}, {30, 40}, true, p);
    // The shorter axis is dropped and the longer kept, so the end is (0, 40); unlike the
    // constrained line, the drag length of 50 is not preserved.
    expectPath(p, {{0, 0}, {0, 20}, {0, 40}});
    G3D::Array<Vector2> crosses;
    DrawGLCanvasToolsOverlay::gradientCrosses({0, 0}, {30, 40}, crosses);
    // Points are taken in pairs, a horizontal and a vertical arm reaching 10 to each side. No
    // constrain flag is passed, so the second cross sits on the raw end (30, 40).
    expectPath(crosses, {{-10, 0}, {10, 0}, {0, -10}, {0, 10}, {20, 40}, {40, 40}, {30, 30}, {30, 50}});
}

TEST(DrawGLCanvasToolsOverlay, DoublePixelMovesCornersInward) {
    const G3D::Array<Vector2> rect = {{10, 10}, {10, 60}, {110, 60}, {110, 10}, {10, 10}};
    G3D::Array<Vector2> q;
    DrawGLCanvasToolsOverlay::doublePixelPath(rect, q);
    // Each corner moves by one pixel on both axes, towards the inside of the rectangle. The
    // repeated first point moves along with the first, so the path stays closed.
    expectPath(q, {{11, 11}, {11, 59}, {109, 59}, {109, 11}, {11, 11}});
    // Along a straight run a point stays.
    DrawGLCanvasToolsOverlay::doublePixelPath({{0, 0}, {5, 0}, {10, 0}}, q);
    EXPECT_EQ(q[1], Vector2(5, 0));
}

TEST(DrawGLCanvasToolsOverlay, DrawsTheStripedRectangleOutline) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(40, 40);
    auto tools = std::make_shared<Tools>();
    tools->setCurrentTool(CanvasToolPaint);
    tools->setPaintBrushMode(CanvasToolBrushRectangle);
    DrawGLCanvasToolsOverlay overlay;

    target.begin();
    // Coordinates ending in .5 are pixel centres: the left edge at 5.5 falls in column 5 and the
    // bottom edge at 25.5 in row 25.
    overlay.drawBrushTool(&target.device, tools, {5.5f, 5.5f}, {30.5f, 25.5f}, false, false);
    target.end();
    // The strip is opaque wherever it runs; inside and outside stay clear.
    EXPECT_EQ(target.alpha(5, 15), 255);
    EXPECT_EQ(target.alpha(30, 15), 255);
    EXPECT_EQ(target.alpha(18, 25), 255);
    EXPECT_EQ(target.alpha(18, 15), 0);
    EXPECT_EQ(target.alpha(2, 15), 0);
    // Distance 0..4 along the left edge is one colour, 4..8 the other.
    EXPECT_NE(target.at(5, 6)[0], target.at(5, 10)[0]);

    // The same overlay has just drawn a rectangle; with a freeform brush, nothing of it may appear
    // again.
    tools->setPaintBrushMode(CanvasToolBrushFreeform);
    target.begin();
    overlay.drawBrushTool(&target.device, tools, {5.5f, 5.5f}, {30.5f, 25.5f}, false, false);
    target.end();
    EXPECT_EQ(target.alpha(5, 15), 0);
    overlay.deleteGL();
    EXPECT_FALSE(overlay.initialised());
}

TEST(DrawGLCanvasToolsOverlay, GradientDrawsItsCrosses) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(60, 60);
    DrawGLCanvasToolsOverlay overlay;
    target.begin();
    overlay.drawGradientTool(&target.device, {15, 15}, {45, 45}, false, false);
    target.end();
    // Horizontal arm of the start cross: band y 14..15 (above the points), alpha 0.8.
    EXPECT_EQ(target.alpha(8, 14), 204);
    // The arm of the end cross runs from x = 35 to 55 just above y = 45, hence row 44; 0.8 * 255 =
    // 204.
    EXPECT_EQ(target.alpha(40, 44), 204);
    EXPECT_EQ(target.alpha(30, 5), 0);
    overlay.deleteGL();
}

} // namespace DrawGLCanvasToolsOverlayTestCases
