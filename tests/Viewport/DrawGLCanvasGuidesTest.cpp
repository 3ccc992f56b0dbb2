/*
 * Checks the drawer for canvas guides: safe regions, origin cross, canvas border and panel colour
 * tag. The static functions turn canvas size and settings into rectangles and points, and are
 * tested with plain numbers. The last test draws the same shapes at one target pixel per canvas
 * pixel, so expected positions can be read straight from that arithmetic. It switches on one guide
 * at a time and depends on each begin() clearing what the previous step drew.
 */
#include "Viewport/DrawGLCanvasGuides.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Core/Panel.h"
#include "Core/ProjectOverlaysGuidesSettings.h"
#include "Core/ProjectSettings.h"
#include "GLTestContext.h"
#include "OverlayTarget.h"

namespace DrawGLCanvasGuidesTestCases {

namespace {

using G3D::Rect2D;
using G3D::Vector2;

// Takes the far edges, not a width and height, so the expected numbers are canvas coordinates.
void expectRect(const Rect2D& r, float x0, float y0, float x1, float y1) {
    EXPECT_FLOAT_EQ(r.x0(), x0);
    EXPECT_FLOAT_EQ(r.y0(), y0);
    EXPECT_FLOAT_EQ(r.x1(), x1);
    EXPECT_FLOAT_EQ(r.y1(), y1);
}

// Every optional guide is switched off here, so a test sees just the ones it turns on itself.
CanvasBaseSettings plainView(int w, int h) {
    CanvasBaseSettings view;
    view.setWidth(w);
    view.setHeight(h);
    view.setZoom(1.0f, true);
    view.setRotation(0.0f);
    view.setPan(Vector2(0, 0));
    view.setLetterboxFit(false);
    view.setShowActionSafeRegion(false);
    view.setShowTitleSafeRegion(false);
    view.setShowCanvasOrigin(false);
    view.setShowPanelTagColor(false);
    return view;
}

} // namespace

TEST(DrawGLCanvasGuides, GuideLineIsNeverThinnerThanAViewPixel) {
    // The width in canvas units is the larger of 1 and 1 / zoom. At zoom 0.5 that is 2 units, or
    // one view pixel; at zoom 4 it stays at 1 unit.
    EXPECT_FLOAT_EQ(DrawGLCanvasGuides::guideLineWidth(0.5f), 2.0f);
    EXPECT_FLOAT_EQ(DrawGLCanvasGuides::guideLineWidth(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(DrawGLCanvasGuides::guideLineWidth(4.0f), 1.0f);
}

TEST(DrawGLCanvasGuides, SafeRegionsAreCentredFractions) {
    // The margin on each side is half of what the fraction leaves over: 1920 * 0.1 / 2 = 96 and
    // 1080 * 0.1 / 2 = 54.
    expectRect(DrawGLCanvasGuides::regionRect(1920, 1080, 0.9f), 96, 54, 1824, 1026);
    expectRect(DrawGLCanvasGuides::regionRect(1920, 1080, 0.8f), 192, 108, 1728, 972);
    expectRect(DrawGLCanvasGuides::regionRect(1920, 1080, 1.0f), 0, 0, 1920, 1080);
}

TEST(DrawGLCanvasGuides, OriginCrossSnapsToWholePixels) {
    struct Case {
        float w;
        bool snap;
        Vector2 expected[4];
    };
    // Points run top, bottom, left, right. Each arm reaches 1080 * 0.1 / 2 = 54 from the centre in
    // both directions, so the cross is as wide as it is tall. With width 1921 the centre is at
    // 960.5, and snapping takes the ends 906.5 and 1014.5 inward to 907 and 1014.
    const Case cases[] = {
        {1920, true, {{960, 486}, {960, 594}, {906, 540}, {1014, 540}}},
        {1921, true, {{961, 486}, {961, 594}, {907, 540}, {1014, 540}}},
        {1921, false, {{960.5f, 486}, {960.5f, 594}, {906.5f, 540}, {1014.5f, 540}}},
    };
    for (const Case& c : cases) {
        Vector2 arms[4];
        DrawGLCanvasGuides::originArms(c.w, 1080, 0.1f, c.snap, arms);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(arms[i].x, c.expected[i].x, 1e-3f) << c.w << " " << c.snap << " " << i;
            EXPECT_NEAR(arms[i].y, c.expected[i].y, 1e-3f) << c.w << " " << c.snap << " " << i;
        }
    }
}

TEST(DrawGLCanvasGuides, ThickBorderBandsStartOutsideAndDoNotOverlap) {
    Rect2D bands[4];
    // Thickness is half the fraction of each dimension: 27 for the height and 48 for the width,
    // measured from one unit outside the canvas. The side bands run just between y 26 and 1054, so
    // a translucent colour is not blended twice in the corners.
    DrawGLCanvasGuides::thickBorderRects(1920, 1080, 0.05f, bands);
    expectRect(bands[0], -1, -1, 1921, 26);
    expectRect(bands[1], -1, 1054, 1921, 1081);
    expectRect(bands[2], -1, 26, 47, 1054);
    expectRect(bands[3], 1873, 26, 1921, 1054);
}

TEST(DrawGLCanvasGuides, TagValuesGiveTheirColours) {
    EXPECT_EQ(DrawGLCanvasGuides::tagColor(PanelTagColorGreen), G3D::Color3::green());
    EXPECT_EQ(DrawGLCanvasGuides::tagColor(PanelTagColorPurple), G3D::Color3::purple());
    // A value outside the known tags falls back to the default colour.
    EXPECT_EQ(DrawGLCanvasGuides::tagColor(9), G3D::Color3());
}

TEST(DrawGLCanvasGuides, DrawsBorderOriginAndTagWhereTheNumbersSay) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(40, 40);
    // Canvas 40 x 40 drawn 1:1 into the target.
    auto panel = std::make_shared<Panel>("p", 40, 40, nullptr);
    auto project = std::make_shared<ProjectSettings>(nullptr);
    auto guides = project->overlaysGuidesSettings();
    ASSERT_TRUE(guides);
    CanvasBaseSettings view = plainView(40, 40);
    DrawGLCanvasGuides drawer;

    // Every switch off: nothing drawn, yet initialised.
    target.begin();
    drawer.drawGuides(&target.device, view, guides, panel);
    drawer.drawColorTag(&target.device, view, project, panel);
    target.end();
    // Initialisation happens on the first draw call even when every switch is off.
    EXPECT_TRUE(drawer.initialised());
    // Sampling every third pixel is enough to catch a stray guide, and the assert stops at the
    // first hit.
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 40; x += 3)
            ASSERT_EQ(target.alpha(x, y), 0) << x << "," << y;

    // Origin size 0.5: vertical arm x = 20, y 10..30, band x 20..21.
    view.setShowCanvasOrigin(true);
    // The arm reaches 40 * 0.5 / 2 = 10 from the centre at 20, which gives the 10 to 30 range
    // probed below.
    guides->setCanvasOrigin(0.5f);
    guides->setCanvasOriginColor(G3D::Color4(1, 0, 0, 1));
    target.begin();
    drawer.drawGuides(&target.device, view, guides, panel);
    target.end();
    EXPECT_EQ(target.at(20, 15)[0], 255);
    EXPECT_EQ(target.alpha(20, 8), 0);
    EXPECT_EQ(target.alpha(15, 19), 255); // horizontal arm: band y 19..20 above the points
    EXPECT_EQ(target.alpha(5, 19), 0);

    // Black border: the top band lies just above the canvas, the left just inside.
    target.begin();
    drawer.drawBorder(&target.device, view, panel);
    target.end();
    // Bands sit to the right of vertical lines and above horizontal ones. The left band thus
    // covers x 0 to 1 and the bottom band y 39 to 40, while the right band starts at x 40, outside
    // the target.
    EXPECT_EQ(target.alpha(0, 20), 255);
    EXPECT_EQ(target.alpha(39, 20), 0);
    EXPECT_EQ(target.alpha(20, 39), 255);
    EXPECT_EQ(target.alpha(20, 20), 0);

    // Tag width 0.5: top band -1..9 high, left band x -1..9.
    view.setShowPanelTagColor(true);
    // The tag is stored in the project under the panel's uuid, so the drawer needs both the
    // project and the panel to find it.
    project->setPanelTagColor(panel->uuid(), PanelTagColorBlue);
    guides->setTagColorWidth(0.5f);
    // Full opacity lets the probes expect exactly 255.
    guides->setTagColorOpacity(1.0f);
    target.begin();
    drawer.drawColorTag(&target.device, view, project, panel);
    target.end();
    // The band is 40 * 0.5 / 2 = 10 thick from -1, so row 8 is its last row and row 9 is already
    // clear.
    EXPECT_EQ(target.at(20, 8)[2], 255);
    EXPECT_EQ(target.alpha(20, 9), 0);
    EXPECT_EQ(target.at(8, 20)[2], 255);
    EXPECT_EQ(target.alpha(20, 20), 0);
    EXPECT_EQ(target.alpha(32, 20), 255); // right band 31..41

    drawer.deleteGL();
    EXPECT_FALSE(drawer.initialised());
}

} // namespace DrawGLCanvasGuidesTestCases
