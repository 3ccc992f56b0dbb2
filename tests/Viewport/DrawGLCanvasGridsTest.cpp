/*
 * Checks how grid lines are computed for a canvas view and then that they reach the screen. The
 * line builders fill an array in which two consecutive points make one line, with vertical lines
 * before horizontal ones. The fill mode decides whether lines stop at the canvas or run on to the
 * view's edges. Most tests compare those points without GL; the last one draws them as bands and
 * probes both sides of a band.
 */
#include "Viewport/DrawGLCanvasGrids.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Core/Panel.h"
#include "GLTestContext.h"
#include "OverlayTarget.h"

#include <cmath>

namespace DrawGLCanvasGridsTestCases {

namespace {

using G3D::Vector2;

// A view the size of the canvas at zoom 1, unrotated: view point v shows canvas point v + pan.
CanvasBaseSettings viewOf(int w, int h, Vector2 pan = Vector2(0, 0)) {
    CanvasBaseSettings view;
    view.setWidth(w);
    view.setHeight(h);
    view.setZoom(1.0f, true);
    view.setRotation(0.0f);
    view.setPan(pan);
    // Letterbox fit rounds points down to whole numbers, so it stays off except in the test that
    // checks this.
    view.setLetterboxFit(false);
    view.setShowGrids(true);
    return view;
}

// Walks the array two points at a time and keeps the x of pairs that share it exactly. The i + 1
// bound keeps a trailing single point from being read as a line.
G3D::Array<float> verticalXs(const G3D::Array<Vector2>& lines) {
    G3D::Array<float> xs;
    for (int i = 0; i + 1 < lines.size(); i += 2)
        if (lines[i].x == lines[i + 1].x)
            xs.append(lines[i].x);
    return xs;
}

} // namespace

TEST(DrawGLCanvasGrids, SubdivisionsCropToCanvas) {
    G3D::Array<Vector2> lines;
    // Three subdivisions give two lines per direction, at 1920/3 = 640 and 1080/3 = 360 and their
    // doubles. The canvas borders get no line.
    DrawGLGridsBase::subdivisionLines(viewOf(1920, 1080), 1920, 1080, 3, 3, GridCropToCanvas, lines);
    const G3D::Array<Vector2> expected = {{640, 0}, {640, 1080}, {1280, 0}, {1280, 1080},
                                          {0, 360}, {1920, 360}, {0, 720},  {1920, 720}};
    EXPECT_EQ(lines, expected);
}

TEST(DrawGLCanvasGrids, OneSubdivisionGivesNoLineInThatDirection) {
    // Counts of 1 or less must give no vertical line, and zero must not upset the division. The y
    // count of 2 still gives its line at 50, so the directions are independent.
    for (const int s : {1, 0, -3}) {
        G3D::Array<Vector2> lines;
        DrawGLGridsBase::subdivisionLines(viewOf(100, 100), 100, 100, s, 2, GridCropToCanvas, lines);
        const G3D::Array<Vector2> expected = {{0, 50}, {100, 50}};
        EXPECT_EQ(lines, expected) << s;
    }
}

TEST(DrawGLCanvasGrids, MeasuredCropToCanvasSkipsTheBorders) {
    G3D::Array<Vector2> lines;
    // The width is exactly five intervals, so a line at 1000 would fall on the right border. It is
    // left out like the one at 0, leaving x 200 to 800 and y 200 and 400.
    DrawGLGridsBase::measuredLines(viewOf(1000, 600), 1000, 600, 200, 200, GridCropToCanvas, lines);
    const G3D::Array<Vector2> expected = {{200, 0}, {200, 600}, {400, 0}, {400, 600},  {600, 0}, {600, 600},
                                          {800, 0}, {800, 600}, {0, 200}, {1000, 200}, {0, 400}, {1000, 400}};
    EXPECT_EQ(lines, expected);
}

TEST(DrawGLCanvasGrids, MeasuredFillViewportStartsOnTheInterval) {
    struct Case {
        float leftEdge;
        G3D::Array<float> firstXs;
    };
    const Case cases[] = {{150, {200, 400, 600}}, {-450, {-200, 0, 200}}};
    for (const Case& c : cases) {
        G3D::Array<Vector2> lines;
        // The pan is the canvas point at the view's left edge, so panning by leftEdge sets where
        // the visible range begins.
        DrawGLGridsBase::measuredLines(viewOf(1000, 600, Vector2(c.leftEdge, 0)), 1000, 600, 200, 200, GridFillViewport,
                                       lines);
        const G3D::Array<float> xs = verticalXs(lines);
        // Stops the test before the loop below could index past a short result.
        ASSERT_GE(xs.size(), 3) << c.leftEdge;
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(xs[i], c.firstXs[i]) << c.leftEdge;
        // The view reaches canvas x = leftEdge + 1000; lines stop before it.
        EXPECT_LT(xs.last(), c.leftEdge + 1000);
        // The last line must be less than one interval from the right edge, so none is missing
        // there. For left edge 150 the edge is at 1150 and the last line at 1000, and 1200 lies
        // beyond it. The small tolerance absorbs float rounding.
        EXPECT_GT(xs.last() + 200, c.leftEdge + 1000 - 1e-3f);
    }
}

TEST(DrawGLCanvasGrids, ZeroIntervalDrawsNothing) {
    G3D::Array<Vector2> lines;
    // One zero interval empties the whole result, although the y interval of 10 is usable. This
    // differs from subdivisions, where one direction can drop out alone.
    DrawGLGridsBase::measuredLines(viewOf(100, 100), 100, 100, 0, 10, GridFillViewport, lines);
    EXPECT_TRUE(lines.empty());
}

TEST(DrawGLCanvasGrids, ExtendToViewportReachesTheViewEdges) {
    // View 400 x 300 over a 200 x 100 canvas at zoom 1: the view spans canvas
    // x -100 .. 300 and y -100 .. 200 (centred, whatever the pivot).
    CanvasBaseSettings view = viewOf(400, 300);
    // The two view corners are converted in place to canvas space, and the line ends are then
    // compared with them.
    G3D::Vector2 lo(0, 0), hi(400, 300);
    view.viewportSpaceToCanvasSpace(200, 100, lo);
    view.viewportSpaceToCanvasSpace(200, 100, hi);
    G3D::Array<Vector2> lines;
    DrawGLGridsBase::subdivisionLines(view, 200, 100, 2, 2, GridExtendToViewport, lines);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_NEAR(lines[0].x, 100, 1e-3f);
    EXPECT_NEAR(lines[0].y, lo.y, 1e-3f);
    EXPECT_NEAR(lines[1].y, hi.y, 1e-3f);
    EXPECT_NEAR(lines[2].x, lo.x, 1e-3f);
    EXPECT_NEAR(lines[3].x, hi.x, 1e-3f);
    EXPECT_NEAR(lines[2].y, 50, 1e-3f);
}

TEST(DrawGLCanvasGrids, ExpandLineKeepsEndsWhenEdgesAreParallel) {
    // All four edges run parallel to the line, so there is no crossing to extend to and both end
    // points must come back unchanged.
    const auto horizontal = G3D::Line2D::fromPointAndDirection({0, 0}, {1, 0});
    Vector2 p0(5, 5), p1(9, 5);
    DrawGLGridsBase::expandLine(p0, p1, horizontal, horizontal, horizontal, horizontal);
    EXPECT_EQ(p0, Vector2(5, 5));
    EXPECT_EQ(p1, Vector2(9, 5));
}

TEST(DrawGLCanvasGrids, LetterboxFloorsEveryPoint) {
    CanvasBaseSettings view = viewOf(300, 300);
    view.setLetterboxFit(true);
    G3D::Array<Vector2> lines;
    DrawGLGridsBase::subdivisionLines(view, 100, 100, 3, 3, GridCropToCanvas, lines);
    ASSERT_EQ(lines.size(), 8);
    // The lines fall at 33.33 and 66.67. The second becomes 66, which shows flooring, as rounding
    // would give 67.
    EXPECT_EQ(lines[0], Vector2(33, 0));
    EXPECT_EQ(lines[2], Vector2(66, 0));
    for (const Vector2& p : lines) {
        EXPECT_EQ(p.x, std::floor(p.x));
        EXPECT_EQ(p.y, std::floor(p.y));
    }
}

TEST(DrawGLCanvasGrids, LineWidthIsAboutOneViewPixel) {
    // The width is in canvas units and equals 1.1 / zoom: 1.1 / 2 = 0.55 and 1.1 / 0.5 = 2.2.
    // Scaled by the zoom it is 1.1 view pixels either way.
    EXPECT_FLOAT_EQ(DrawGLCanvasGrids::lineWidth(2.0f), 0.55f);
    EXPECT_FLOAT_EQ(DrawGLCanvasGrids::lineWidth(0.5f), 2.2f);
}

TEST(DrawGLCanvasGrids, DrawsTheLinesOnlyWhenTheViewShowsGrids) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(60, 40);
    auto panel = std::make_shared<Panel>("p", 60, 40, nullptr);
    CanvasBaseSettings view = viewOf(60, 40);
    view.setZoom(0.25f, true); // lines 4.4 pixels wide, so the band is easy to probe
    CanvasGridsGLSettings& g = view.gridsSettings();
    g.enableSubdivisions = true;
    g.enableMeasured = false;
    g.xSubdivisions = 2;
    // One y subdivision gives no horizontal line, so the probes meet a single vertical band.
    g.ySubdivisions = 1;
    g.fillModeSubdivisions = GridCropToCanvas;
    g.colorSubdivision = G3D::Color4(1, 1, 0, 1);
    DrawGLCanvasGrids grids;

    target.begin();
    grids.drawGrids(&target.device, view, panel);
    target.end();
    // Downward line at x = 30: the band lies on x 30 .. 34.4.
    EXPECT_EQ(target.at(31, 20)[0], 255);
    EXPECT_EQ(target.alpha(33, 5), 255);
    EXPECT_EQ(target.alpha(29, 20), 0);
    EXPECT_EQ(target.alpha(36, 20), 0);

    // The same pixel was opaque a moment ago, so reading 0 relies on begin() clearing the target
    // as well as on the switch.
    view.setShowGrids(false);
    target.begin();
    grids.drawGrids(&target.device, view, panel);
    target.end();
    EXPECT_EQ(target.alpha(31, 20), 0);
    grids.deleteGL();
    EXPECT_FALSE(grids.initialised());
}

} // namespace DrawGLCanvasGridsTestCases
