/*
 * Checks the view settings that place a canvas in a viewport: zoom and its presets, fitting,
 * rotation, pan, and the mapping of points and rectangles both ways. The tests work on plain
 * values without a window or GL, and each builds its own settings, so they share no state beyond
 * the global preset list. Expected positions come from worked arithmetic or from comparing two
 * ways to the same result, such as the matrix against the point mapping.
 */
#include "Viewport/CanvasBaseSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CanvasBaseSettingsTestCases {

namespace {

// Sets only the viewport size; zoom stays 1 and rotation, pan and offset stay 0 until a test
// changes them.
CanvasBaseSettings viewOf(int w, int h) {
    CanvasBaseSettings s;
    s.setWidth(w);
    s.setHeight(h);
    return s;
}

} // namespace

TEST(CanvasBaseSettings, ZoomPresetsAreTheFourteenValuesInOrder) {
    CanvasBaseSettings s;
    // The presets are percentages, while zoom() is a factor: 150.0f here is a zoom of 1.5.
    const std::vector<float> expected = {8.0f,   12.5f,  16.0f,  25.0f,  33.333328f, 50.0f,  66.666656f,
                                         100.0f, 150.0f, 200.0f, 300.0f, 400.0f,     800.0f, 1600.0f};
    EXPECT_EQ(g_zoomLevels, expected);
    CanvasBaseSettings another;
    // Constructing a second object must not append to the shared list again.
    EXPECT_EQ(g_zoomLevels.size(), 14u);
}

// Zoom is held between 0.01 and 99, and the second argument decides whether fitting is switched
// off. The 150 here is a factor, not a percentage, so it is cut to 99.
TEST(CanvasBaseSettings, SetZoomClampsAndLeavesFitOnlyWhenAsked) {
    CanvasBaseSettings s;
    s.setFitView(true);
    s.setZoom(0.0f, false);
    EXPECT_FLOAT_EQ(s.zoom(), 0.01f);
    EXPECT_TRUE(s.fitView());
    s.setZoom(150.0f, true);
    EXPECT_FLOAT_EQ(s.zoom(), 99.0f);
    EXPECT_FALSE(s.fitView());
    s.setZoom(0.01f, false);
    EXPECT_FLOAT_EQ(s.zoom(), 0.01f);
}

// A step goes to the next preset strictly above or below the current zoom, so 0.2 (20%) goes up to
// 0.25 and an exact 0.125 goes on to 0.16. Where no preset lies further that way the zoom stays:
// 0.05 is not raised to 0.08, nor 20 lowered to 16.
TEST(CanvasBaseSettings, ZoomStepsOverPresets) {
    struct Case {
        float from;
        bool in;
        float expected;
    };
    const Case cases[] = {
        {1.0f, true, 1.5f},    {0.2f, true, 0.25f},   {1.0f, false, 66.666656f / 100.0f},
        {0.08f, false, 0.08f}, {0.05f, false, 0.05f}, {16.0f, true, 16.0f},
        {20.0f, true, 20.0f},  {0.125f, true, 0.16f}, {16.0f, false, 8.0f},
    };
    for (const Case& c : cases) {
        CanvasBaseSettings s;
        s.setZoom(c.from, false);
        // Fitting is turned on after the zoom is set, so the check below shows that a step leaves
        // fit view even when the zoom itself cannot change.
        s.setFitView(true);
        if (c.in)
            s.zoomIn();
        else
            s.zoomOut();
        EXPECT_FLOAT_EQ(s.zoom(), c.expected) << "from " << c.from << (c.in ? " in" : " out");
        EXPECT_FALSE(s.fitView());
    }
}

TEST(CanvasBaseSettings, FitViewUsesPaddedCanvas) {
    CanvasBaseSettings s = viewOf(1200, 800);
    s.setPan(G3D::Vector2(5, 7));
    // With fitting off the call must change neither zoom nor pan.
    s.updateFitView(1920, 1080);
    EXPECT_FLOAT_EQ(s.zoom(), 1.0f) << "fitting is off";
    EXPECT_EQ(s.pan(), G3D::Vector2(5, 7));
    s.setFitView(true);
    s.updateFitView(1920, 1080);
    // The canvas is padded by a fifth: 1920 x 1.2 = 2304 and 1080 x 1.2 = 1296. The smaller of
    // 1200 / 2304 = 0.52 and 800 / 1296 = 0.62 wins, so the whole canvas fits.
    EXPECT_FLOAT_EQ(s.zoom(), 1200.0f / 2304.0f);
    EXPECT_EQ(s.pan(), G3D::Vector2(0, 0));
}

TEST(CanvasBaseSettings, FitViewOfRotatedCanvasUsesItsAxisAlignedSize) {
    CanvasBaseSettings s = viewOf(1000, 1000);
    s.setRotation(float(M_PI) / 2.0f);
    s.setFitView(true);
    s.updateFitView(400, 200);
    // Turned a quarter, the canvas is 200 wide and 400 high: 1000 / 480.
    EXPECT_NEAR(s.zoom(), 1000.0f / 480.0f, 1e-4);
}

TEST(CanvasBaseSettings, AxisAlignedSizeOfRotatedRectangle) {
    CanvasBaseSettings s;
    float w = 0, h = 0;
    s.canvasAxisAlignedSize(300, 100, w, h);
    EXPECT_EQ(w, 300.0f);
    EXPECT_EQ(h, 100.0f);
    s.setRotation(float(M_PI) / 4.0f);
    s.canvasAxisAlignedSize(300, 100, w, h);
    // Each side is 300 and 100 projected on the axis: (300 + 100) x sqrt(0.5), about 282.8. At 45
    // degrees width and height come out equal.
    const float expected = 400.0f * std::sqrt(0.5f);
    EXPECT_NEAR(w, expected, 1e-3);
    EXPECT_NEAR(h, expected, 1e-3);
}

TEST(CanvasBaseSettings, CanvasToViewportFollowsZoomRotationPanAndOffset) {
    CanvasBaseSettings s = viewOf(800, 600);
    s.setViewOffsetX(10);
    s.setViewOffsetY(20);
    s.setZoom(2.0f, false);
    s.setPan(G3D::Vector2(5, -5));
    s.setRotation(float(M_PI) / 2.0f);
    // Canvas 100 x 50: centre (50, 25). The point (60, 25) is 10 right of it;
    // turned a quarter it is 10 down: (0, 10), minus pan (-5, 15), times 2
    // (-10, 30), plus area centre (400, 300) and offset (10, 20).
    G3D::Vector2 p(60, 25);
    s.canvasSpaceToViewportSpace(100, 50, p);
    EXPECT_NEAR(p.x, 400.0f, 1e-3);
    EXPECT_NEAR(p.y, 350.0f, 1e-3);
    // The point is converted in place, so this takes the viewport result back and must arrive at
    // the starting point.
    s.viewportSpaceToCanvasSpace(100, 50, p);
    EXPECT_NEAR(p.x, 60.0f, 1e-3);
    EXPECT_NEAR(p.y, 25.0f, 1e-3);
}

TEST(CanvasBaseSettings, AreaCentreMapsToCanvasCentre) {
    const float zooms[] = {0.25f, 1.0f, 3.0f};
    const float rotations[] = {0.0f, 0.3f, -2.0f};
    for (float z : zooms) {
        for (float r : rotations) {
            CanvasBaseSettings s = viewOf(640, 480);
            s.setViewOffsetX(100);
            s.setViewOffsetY(7);
            s.setZoom(z, false);
            s.setRotation(r);
            // The middle of the 640 x 480 area, shifted by the offset. Zoom and rotation act
            // around this point and pan is 0, so it must land on the canvas centre (960, 540) for
            // every combination.
            G3D::Vector2 p(100 + 320, 7 + 240);
            s.viewportSpaceToCanvasSpace(1920, 1080, p);
            EXPECT_NEAR(p.x, 960.0f, 1e-3) << z << " " << r;
            EXPECT_NEAR(p.y, 540.0f, 1e-3) << z << " " << r;
        }
    }
}

TEST(CanvasBaseSettings, TransformMatrixAgreesWithPointMapping) {
    CanvasBaseSettings s = viewOf(800, 600);
    s.setViewOffsetX(30);
    s.setViewOffsetY(-12);
    s.setZoom(1.7f, false);
    s.setPan(G3D::Vector2(13, 4));
    s.setRotation(0.6f);
    G3D::Matrix4 m;
    s.generateTransformMatrix(1000, 700, m);
    // Three points not on one line determine an affine map of the plane, so agreement on these
    // covers the whole canvas.
    const G3D::Vector2 points[] = {G3D::Vector2(0, 0), G3D::Vector2(1000, 700), G3D::Vector2(123, 456)};
    for (const G3D::Vector2& c : points) {
        G3D::Vector2 v = c;
        s.canvasSpaceToViewportSpace(1000, 700, v);
        const G3D::Vector3 t = m.transformPoint(G3D::Vector3(c.x, c.y, 0));
        EXPECT_NEAR(t.x, v.x, 1e-2);
        EXPECT_NEAR(t.y, v.y, 1e-2);
    }
}

TEST(CanvasBaseSettings, RectanglesMapTwoCornersUnrotatedAndFourRotated) {
    CanvasBaseSettings s = viewOf(200, 200);
    G3D::Rect2D r = G3D::Rect2D::xyxy(0, 0, 100, 100);
    s.canvasSpaceToViewportSpace(100, 100, r);
    // The 100 pixel canvas is centred in 200 pixels, which leaves 50 on each side.
    EXPECT_EQ(r, G3D::Rect2D::xyxy(50, 50, 150, 150));

    s.setRotation(float(M_PI) / 4.0f);
    r = G3D::Rect2D::xyxy(0, 0, 100, 100);
    // All four corners are needed here: turned by 45 degrees, the two corners (0, 0) and (100,
    // 100) both land at x = 100 and would give a box of no width.
    s.canvasSpaceToViewportSpace(100, 100, r);
    // The square turned an eighth: a diamond whose box is 100 * sqrt(2) wide.
    const float half = 50.0f * std::sqrt(2.0f);
    EXPECT_NEAR(r.x0(), 100 - half, 1e-3);
    EXPECT_NEAR(r.x1(), 100 + half, 1e-3);
    EXPECT_NEAR(r.y0(), 100 - half, 1e-3);
    EXPECT_NEAR(r.y1(), 100 + half, 1e-3);
}

TEST(CanvasBaseSettings, LetterboxFitCentresTheCanvasWhole) {
    CanvasBaseSettings s = viewOf(400, 400);
    s.setLetterboxFit(true);
    // Letterbox fit overrides this zoom: the scale is min(400 / 200, 400 / 100) = 2, not 5.
    s.setZoom(5.0f, false);
    // A 200 x 100 canvas scaled by 2 fills the width and is centred in y.
    G3D::Vector2 p(200, 100);
    s.canvasSpaceToViewportSpace(200, 100, p);
    EXPECT_FLOAT_EQ(p.x, 400.0f);
    EXPECT_FLOAT_EQ(p.y, 300.0f);
    p = G3D::Vector2(0, 0);
    s.canvasSpaceToViewportSpace(200, 100, p);
    // The scaled height is 200, so the margin above is (400 - 200) / 2 = 100, which also puts the
    // bottom edge at 300.
    EXPECT_FLOAT_EQ(p.y, 100.0f);
    // A tall canvas is centred in x instead.
    p = G3D::Vector2(0, 0);
    s.canvasSpaceToViewportSpace(100, 200, p);
    EXPECT_FLOAT_EQ(p.x, 100.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
}

TEST(CanvasBaseSettings, EqualityIgnoresOnlyLetterbox) {
    CanvasBaseSettings a, b;
    EXPECT_TRUE(a == b);
    b.setLetterboxFit(true);
    EXPECT_TRUE(a == b);
    b.setZoom(2.0f, false);
    EXPECT_TRUE(a != b);
    // Copying a back before each change means that every inequality below comes from a single
    // field.
    b = a;
    b.gridsSettings().xSubdivisions = 4;
    EXPECT_TRUE(a != b);
    b = a;
    b.setShowPanelTagColor(true);
    EXPECT_TRUE(a != b);
}

TEST(CanvasBaseSettings, ResetRestoresViewButKeepsAreaAndTagColour) {
    CanvasBaseSettings s = viewOf(300, 200);
    s.setFitView(true);
    // Passing false keeps fitting on, so the reset has to clear it itself.
    s.setZoom(3.0f, false);
    s.setRotation(1.0f);
    s.setPan(G3D::Vector2(1, 2));
    s.setShowGrids(true);
    s.setShowPanelCamera(true);
    s.setShowPanelTagColor(true);
    s.setIncludeStageLayer(false);
    s.resetSettings();
    EXPECT_FALSE(s.fitView());
    EXPECT_EQ(s.zoom(), 1.0f);
    EXPECT_EQ(s.rotation(), 0.0f);
    EXPECT_EQ(s.pan(), G3D::Vector2(0, 0));
    EXPECT_FALSE(s.showGrids());
    EXPECT_FALSE(s.showPanelCamera());
    EXPECT_TRUE(s.showPanelTagColor());
    // The reset does not switch the stage layer back on; it stays as set above.
    EXPECT_FALSE(s.includeStageLayer());
    EXPECT_EQ(s.width(), 300);
}

} // namespace CanvasBaseSettingsTestCases
