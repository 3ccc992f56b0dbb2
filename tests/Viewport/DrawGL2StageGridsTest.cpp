/*
 * Checks the stage grid drawer, from its line width and point conversion to the pixels it leaves.
 * drawGrids() reads its switches, sizes and colours from the view's grid settings and the canvas
 * size from the panel, then draws subdivision and measured lines. The pixel test changes one view
 * between draws and tells the two grids apart by colour.
 */
#include "Viewport/DrawGL2StageGrids.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Core/Panel.h"
#include "GL2TestContext.h"
#include "StageOverlayTarget.h"

namespace DrawGL2StageGridsTestCases {

namespace {

// View and canvas have the same size here, and with zoom 1, no rotation and no pan a canvas
// coordinate equals a pixel coordinate. The expected line positions depend on that.
CanvasBaseSettings viewOf(int w, int h) {
    CanvasBaseSettings view;
    view.setWidth(w);
    view.setHeight(h);
    view.setZoom(1.0f, true);
    view.setRotation(0.0f);
    view.setPan(G3D::Vector2(0, 0));
    view.setLetterboxFit(false);
    view.setShowGrids(true);
    return view;
}

// Pixels of exactly this opaque colour.
int countColour(const StageOverlayTarget& t, int r, int g, int b) {
    // The match is exact and demands full alpha, so a blended or half-covered pixel does not
    // count.
    int n = 0;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            n += t.at(x, y)[0] == r && t.at(x, y)[1] == g && t.at(x, y)[2] == b && t.alpha(x, y) == 255;
    return n;
}

} // namespace

TEST(DrawGL2StageGrids, LineWidthFollowsTheZoom) {
    // Both samples equal 1.1 / zoom: 1.1 / 0.5 = 2.2 and 1.1 / 2 = 0.55. Canvas-space width
    // shrinks as the zoom grows, so the line keeps its thickness on screen.
    EXPECT_FLOAT_EQ(DrawGL2StageGrids::lineWidth(0.5f), 2.2f);
    EXPECT_FLOAT_EQ(DrawGL2StageGrids::lineWidth(2.0f), 0.55f);
}

TEST(DrawGL2StageGrids, PointsAreLiftedInOrderWithZZero) {
    const G3D::Array<G3D::Vector2> lines = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    const G3D::Array<G3D::Vector3> p = DrawGL2StageGrids::toPoints3D(lines);
    const G3D::Array<G3D::Vector3> expected = {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {7, 8, 0}};
    EXPECT_EQ(p, expected);
}

TEST(DrawGL2StageGrids, DrawsOnlyTheGridsThatAreOn) {
    QUARVEL_REQUIRE_GL2();
    StageOverlayTarget target(60, 40);
    auto panel = std::make_shared<Panel>("p", 60, 40, nullptr);
    CanvasBaseSettings view = viewOf(60, 40);
    // A reference into the view, so the changes made through it, also inside the loop, are what
    // drawGrids() sees.
    CanvasGridsGLSettings& g = view.gridsSettings();
    // Two columns on a width of 60 give one inner line at x = 30, and a single row gives no
    // horizontal line.
    g.xSubdivisions = 2;
    g.ySubdivisions = 1;
    g.fillModeSubdivisions = GridCropToCanvas;
    g.colorSubdivision = G3D::Color4(1, 1, 0, 1);
    g.xSizeMeasured = 20;
    // Larger than the canvas height of 40, so no measured horizontal line falls inside and the
    // blue count comes from vertical lines alone.
    g.ySizeMeasured = 100;
    g.fillModeMeasured = GridCropToCanvas;
    g.colorMeasured = G3D::Color4(0, 0, 1, 1);
    DrawGL2StageGrids grids;

    // The first case has both grids enabled but the view's overall switch off, and that switch
    // wins. The others show that neither grid depends on the other.
    struct Case {
        bool show, subdivisions, measured;
        bool expectYellow, expectBlue;
    } cases[] = {{false, true, true, false, false},
                 {true, false, true, false, true},
                 {true, true, false, true, false},
                 {true, true, true, true, true}};
    for (const Case& c : cases) {
        view.setShowGrids(c.show);
        g.enableSubdivisions = c.subdivisions;
        g.enableMeasured = c.measured;
        target.begin();
        grids.drawGrids(&target.device, view, panel);
        target.end();
        // Subdivision line at x = 30 and measured ones at x = 20 and 40, each a
        // column of 40 pixels (the later measured lines do not cross x = 30).
        EXPECT_EQ(countColour(target, 255, 255, 0), c.expectYellow ? 40 : 0) << c.show << c.subdivisions << c.measured;
        EXPECT_EQ(countColour(target, 0, 0, 255), c.expectBlue ? 80 : 0) << c.show << c.subdivisions << c.measured;
    }
    grids.deleteGL();
    EXPECT_FALSE(grids.initialised());
}

} // namespace DrawGL2StageGridsTestCases
