/*
 * Checks the view overlays: the three camera pads, the axis gizmo, the overscan bars and a canvas
 * image. Static helpers give pad rectangles, picture names and gizmo lines without drawing, and
 * the render methods turn them into pixels. Pad hit tests count y downward from the top of the
 * view while pad drawing counts it upward, so the two rectangles of a pad differ. One overlay
 * object holds the picture textures and the rollover state between draws, until deleteGL()
 * releases its GL objects.
 */
#include "Viewport/DrawGL2StageViewOverlays.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/Camera.h"
#include "Base/MacUtils.h"
#include "Core/StageEntryCamera.h"
#include "GL2TestContext.h"
#include "StageOverlayTarget.h"

#include <QImage>

namespace DrawGL2StageViewOverlaysTestCases {

using Pad = DrawGL2StageViewOverlays::Pad;
using G3D::Vector3;

namespace {

// Unit zoom without rotation or pan keeps the canvas centred in the view at its own size, which
// the expected bar and frame positions rely on.
CanvasBaseSettings viewOf(int w, int h) {
    CanvasBaseSettings view;
    view.setWidth(w);
    view.setHeight(h);
    view.setZoom(1.0f, true);
    view.setRotation(0.0f);
    view.setPan(G3D::Vector2(0, 0));
    view.setLetterboxFit(false);
    return view;
}

// Compares x and y only, so the depth that projection leaves in z does not matter. The index just
// names the failing check.
void expectNear(const Vector3& a, const Vector3& b, int i) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << i;
    EXPECT_NEAR(a.y, b.y, 1e-3) << i;
}

} // namespace

TEST(DrawGL2StageViewOverlays, PadsHitTheTopRightCorner) {
    // At ratio 1 the navigation pad is 48 x 199 and sits 15 from the top and right edges, so it
    // ends at y 214. Translate starts at 225 and ends at 340, and rotate starts at 350. At ratio 2
    // the sizes and margins double.
    struct Case {
        Pad pad;
        float s;
        G3D::Rect2D hit; // in view pixels, y downward from the top
    } cases[] = {
        {Pad::Navigation, 1, G3D::Rect2D::xyxy(800 - 63, 15, 800 - 15, 214)},
        {Pad::Navigation, 2, G3D::Rect2D::xyxy(800 - 126, 30, 800 - 30, 428)},
        {Pad::Translate, 1, G3D::Rect2D::xyxy(800 - 51, 225, 800 - 15, 340)},
        {Pad::Rotate, 1, G3D::Rect2D::xyxy(800 - 51, 350, 800 - 15, 465)},
        // Products truncated: 1.5 x 199 = 298.5 -> 298, 1.5 x 15 = 22.5 -> 22.
        {Pad::Navigation, 1.5f, G3D::Rect2D::xyxy(800 - 72 - 22, 22, 800 - 22, 22 + 298)},
    };
    for (const Case& c : cases) {
        const G3D::Rect2D r = DrawGL2StageViewOverlays::padHitRect(c.pad, 800, 600, c.s);
        EXPECT_EQ(r.x0(), c.hit.x0()) << int(c.pad) << " " << c.s;
        EXPECT_EQ(r.y0(), c.hit.y0()) << int(c.pad) << " " << c.s;
        EXPECT_EQ(r.x1(), c.hit.x1()) << int(c.pad) << " " << c.s;
        EXPECT_EQ(r.y1(), c.hit.y1()) << int(c.pad) << " " << c.s;
    }
    // The drawing rectangle lies in the y-up space: the same pad from the bottom.
    const G3D::Rect2D draw = DrawGL2StageViewOverlays::padRect(Pad::Navigation, 800, 600, 1);
    // In y-up space the pad's lower edge is the view height less the pad height and the margin:
    // 600 - 199 - 15 = 386.
    EXPECT_EQ(draw.y0(), 600 - 199 - 15);
    EXPECT_TRUE(DrawGL2StageViewOverlays::padHit(Pad::Navigation, 800, 600, 1, G3D::Vector2(760, 100)));
    // y 220 falls into the gap between the navigation pad, ending at 214, and the translate pad,
    // starting at 225. The next point, x 730, lies left of the pad's edge at 737.
    EXPECT_FALSE(DrawGL2StageViewOverlays::padHit(Pad::Navigation, 800, 600, 1, G3D::Vector2(760, 220)));
    EXPECT_FALSE(DrawGL2StageViewOverlays::padHit(Pad::Navigation, 800, 600, 1, G3D::Vector2(730, 100)));
}

TEST(DrawGL2StageViewOverlays, PicturesByStateAndRatio) {
    // None and Hover share a picture. Hovering shows in the brightness of the pad, which the
    // drawing test further down checks.
    const struct {
        StageNavigationOverlayMode mode;
        const char* picture;
    } cases[] = {
        {StageNavigationOverlayMode::None, "overlays/navigationOverlay.png"},
        {StageNavigationOverlayMode::Move, "overlays/navigationOverlayMove.png"},
        {StageNavigationOverlayMode::Pan, "overlays/navigationOverlayPan.png"},
        {StageNavigationOverlayMode::Dolly, "overlays/navigationOverlayDolly.png"},
        {StageNavigationOverlayMode::PanHorizontal, "overlays/navigationOverlayPanHorizontal.png"},
        {StageNavigationOverlayMode::PanVertical, "overlays/navigationOverlayPanVertical.png"},
        {StageNavigationOverlayMode::MoveHorizontal, "overlays/navigationOverlayMoveHorizontal.png"},
        {StageNavigationOverlayMode::MoveVertical, "overlays/navigationOverlayMoveVertical.png"},
        {StageNavigationOverlayMode::Hover, "overlays/navigationOverlay.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawGL2StageViewOverlays::pictureName(DrawGL2StageViewOverlays::navigationPictureSlot(c.mode)),
                  c.picture);
    // Slots 0 to 7 hold the navigation pictures, 8 translate and 9 rotate; the same order repeats
    // from 10 for the double-size files, so 19 is rotate again. Slot 20 is past the end and yields
    // an empty name.
    EXPECT_EQ(DrawGL2StageViewOverlays::pictureName(8), "overlays/translateOverlay.png");
    EXPECT_EQ(DrawGL2StageViewOverlays::pictureName(19), "overlays/rotationOverlay@2x.png");
    EXPECT_EQ(DrawGL2StageViewOverlays::pictureName(20), "");
}

TEST(DrawGL2StageViewOverlays, PicturesExistAtBothRatiosWithThePadSizes) {
    for (int slot = 0; slot < 2 * DrawGL2StageViewOverlays::kPictureCount; ++slot) {
        const std::string path =
            MacUtils::getResourcePath() + "/Pixmaps-Qt/" + DrawGL2StageViewOverlays::pictureName(slot);
        const QImage image(QString::fromStdString(path));
        ASSERT_FALSE(image.isNull()) << path;
        const int s = slot >= DrawGL2StageViewOverlays::kPictureCount ? 2 : 1;
        // The remainder folds the double-size half of the slots onto the first half, where the
        // navigation pictures come before the two smaller pads.
        const bool navigation = slot % DrawGL2StageViewOverlays::kPictureCount < 8;
        // These are the pad sizes used for hit testing, times the ratio, so a picture fits its pad
        // without scaling.
        EXPECT_EQ(image.width(), (navigation ? 48 : 36) * s) << path;
        EXPECT_EQ(image.height(), (navigation ? 199 : 115) * s) << path;
    }
}

TEST(DrawGL2StageViewOverlays, AxisGizmoFromTheCameraRotation) {
    G3D::RenderDevice device; // project needs no GL
    device.setFramebufferSize(200, 100);
    // The gizmo is projected through the device's current 2-D state, so this push has to come
    // before the lines are computed and is undone at the end.
    device.push2D(G3D::Rect2D::xywh(0, 0, 200, 100), false);
    // Column 0 twice as long: the axis is normalised to 16 all the same.
    G3D::Matrix4 R = G3D::Matrix4::identity();
    R.elt[0][0] = 2;
    const auto lines = DrawGL2StageViewOverlays::axisGizmoLines(R, device, 1.0f, 100);
    // Points come in pairs. X has its axis and two letter strokes, making 6 points; Y and Z have
    // an axis and three strokes, making 8.
    ASSERT_EQ(lines[0].size(), 6);
    ASSERT_EQ(lines[1].size(), 8);
    ASSERT_EQ(lines[2].size(), 8);
    const Vector3 o(50, 50, 0);
    expectNear(lines[0][0], o, 0);
    expectNear(lines[0][1], Vector3(66, 50, 0), 1); // X to the right
    expectNear(lines[1][1], Vector3(50, 34, 0), 2); // Y up the screen
    expectNear(lines[2][1], o, 3);                  // Z toward the eye: a point
    // The X letter about L = O + 1.3 x 16 along x, q = 0.8.
    expectNear(lines[0][2], Vector3(70.8f + 2.4f, 50 - 3.36f, 0), 4);
    // The strokes of the X run 3 q = 2.4 sideways and 4.2 q = 3.36 up and down from the letter's
    // centre at x = 50 + 20.8 = 70.8.
    expectNear(lines[0][3], Vector3(70.8f - 2.4f, 50 + 3.36f, 0), 5);
    // The Y letter's three strokes meet at L.
    expectNear(lines[1][3], Vector3(50, 50 - 20.8f, 0), 6);
    expectNear(lines[1][7], Vector3(50, 50 - 20.8f, 0), 7);
    // At ratio 2 the origin moves to (100, H - 100) and the axis doubles.
    const auto big = DrawGL2StageViewOverlays::axisGizmoLines(G3D::Matrix4::identity(), device, 2.0f, 300);
    // The height is passed in separately from the device: 300 - 2 x 50 = 200, although the
    // framebuffer is only 100 high. The axis length becomes 2 x 16 = 32, ending at x 132.
    expectNear(big[0][0], Vector3(100, 200, 0), 8);
    expectNear(big[0][1], Vector3(132, 200, 0), 9);
    device.pop2D();
}

TEST(DrawGL2StageViewOverlays, OverscanBarsFollowTheAspect) {
    QUARVEL_REQUIRE_GL2();
    DrawGL2StageViewOverlays overlays;
    const G3D::Color4 grey(0.5f, 0.5f, 0.5f, 1);
    {
        // Wider than the square canvas: bars left and right of x 50 .. 150.
        StageOverlayTarget target(200, 100);
        CanvasBaseSettings view = viewOf(200, 100);
        target.begin();
        overlays.renderOverscanOverlay(&target.device, view, grey, G3D::Vector2(100, 100));
        target.end();
        EXPECT_EQ(target.alpha(10, 50), 255);
        EXPECT_EQ(target.alpha(190, 50), 255);
        EXPECT_EQ(target.alpha(100, 50), 0);
        // Near the top edge but between the side bars: still empty, so a view that is too wide
        // gets no bars above or below.
        EXPECT_EQ(target.alpha(100, 5), 0);
    }
    {
        // Taller: bars above and below y 50 .. 150.
        StageOverlayTarget target(100, 200);
        CanvasBaseSettings view = viewOf(100, 200);
        target.begin();
        overlays.renderOverscanOverlay(&target.device, view, grey, G3D::Vector2(100, 100));
        target.end();
        EXPECT_EQ(target.alpha(50, 10), 255);
        EXPECT_EQ(target.alpha(50, 190), 255);
        EXPECT_EQ(target.alpha(50, 100), 0);
    }
    EXPECT_TRUE(overlays.initialised());
    // Only the bars were drawn, yet the textures for both ratios exist, so the first render call
    // loads the whole set and not just what it needs.
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(overlays.pictureTexture(i), 0u) << i;
    overlays.deleteGL();
    EXPECT_FALSE(overlays.initialised());
    EXPECT_EQ(overlays.pictureTexture(0), 0u);
}

TEST(DrawGL2StageViewOverlays, PadsDrawAtTheTopRightAndBrightenWhenHighlighted) {
    QUARVEL_REQUIRE_GL2();
    DrawGL2StageViewOverlays overlays;
    // The rotate pad ends at 465 at ratio 1, so a height of 480 holds the whole column of pads.
    StageOverlayTarget target(120, 480);
    auto drawPads = [&]() {
        target.begin();
        // Pads are laid out with y upward, so the projection that begin() pushed is replaced by a
        // y-up one. Popping before pushing keeps the depth of the stack as begin() left it.
        target.device.pop2D();
        target.device.push2D(G3D::Rect2D::xywh(0, 0, 120, 480), true);
        overlays.renderNavigationOverlay(&target.device, 1.0f);
        overlays.renderTranslateOverlay(&target.device, 1.0f);
        overlays.renderRotateOverlay(&target.device, 1.0f);
        target.end();
    };
    drawPads();
    // Pad centres in view pixels (y down): navigation (81, 114), translate
    // (87, 282), rotate (87, 407); a point left of the pads stays empty.
    const int plainNavigation = target.alpha(81, 114);
    EXPECT_GT(plainNavigation, 0);
    EXPECT_GT(target.alpha(87, 282), 0);
    EXPECT_GT(target.alpha(87, 407), 0);
    EXPECT_EQ(target.alpha(30, 114), 0);
    EXPECT_EQ(target.alpha(81, 5), 0);

    overlays.setCameraNavOverlayRollover(StageNavigationOverlayMode::Hover);
    drawPads();
    // The picture is the same as before, so a higher alpha can only come from the highlight. The
    // check needs the plain pad to be less than fully opaque.
    EXPECT_GT(target.alpha(81, 114), plainNavigation);
    overlays.deleteGL();
}

TEST(DrawGL2StageViewOverlays, CanvasImageFillsTheCameraFrame) {
    QUARVEL_REQUIRE_GL2();
    StageOverlayTarget target(40, 20);
    QOpenGLFunctions_2_1* gl = target.device.gl();
    const unsigned char texel[4] = {0, 0, 255, 255};
    GLuint name = 0;
    gl->glGenTextures(1, &name);
    gl->glBindTexture(GL_TEXTURE_2D, name);
    // The texture has a single level, and GL's default minifying filter would need mipmaps before
    // it could be sampled.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    DrawGL2StageViewOverlays overlays;
    CanvasBaseSettings view = viewOf(40, 20);
    target.begin();
    // A 10 x 10 canvas centred in the view: x 15 .. 25, grown by a pixel.
    overlays.renderTextureOverlay(&target.device, view, name, G3D::Vector2(10, 10), 1.0f, false);
    target.end();
    EXPECT_EQ(target.at(20, 10)[2], 255);
    // Column 14 lies outside the 10-pixel canvas and is covered only because the frame is grown by
    // a pixel. Columns 12 and 27 stay clear of that growth.
    EXPECT_EQ(target.alpha(14, 10), 255);
    EXPECT_EQ(target.alpha(12, 10), 0);
    EXPECT_EQ(target.alpha(27, 10), 0);
    overlays.deleteGL();
    // The overlay received only the raw texture name, and the test that generated it deletes it
    // after the overlay's own objects are gone.
    gl->glDeleteTextures(1, &name);
}

TEST(DrawGL2StageViewOverlays, AxisGizmoDrawsItsColouredAxes) {
    QUARVEL_REQUIRE_GL2();
    StageOverlayTarget target(100, 100);
    auto camera = std::make_shared<StageEntryCamera>("cam");
    // The gizmo follows the camera's rotation, so the frame is set explicitly; any other
    // orientation would move the sampled axes.
    camera->camera()->setFrame(G3D::CoordinateFrame()); // identity: X right, Y up
    DrawGL2StageViewOverlays overlays;
    target.begin();
    overlays.renderAxisOverlay(&target.device, camera, 1.0f);
    target.end();
    // Origin (50, 50) with y downward: X runs right to x 66, Y up to y 34.
    EXPECT_GT(target.at(58, 50)[0], 200);
    EXPECT_EQ(target.at(58, 50)[1], 0);
    EXPECT_GT(target.at(50, 42)[1], 200);
    // These points lie on the far side of the origin, where nothing may appear, since the axes are
    // drawn in their positive direction only.
    EXPECT_EQ(target.alpha(50, 60), 0);
    EXPECT_EQ(target.alpha(40, 50), 0);
    overlays.deleteGL();
}

} // namespace DrawGL2StageViewOverlaysTestCases
