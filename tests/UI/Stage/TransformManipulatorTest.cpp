/*
 * Checks the manipulator's hit tests, hovering, drag maths and frame bookkeeping on exact pixels,
 * and in one last test its drawn colours. Most tests build a View, which gives the stage camera
 * and the render device matching matrices, switch on one handle group, and render. The render
 * comes before presses and moves because the handles' screen geometry follows from the view's
 * matrices. Mouse events then go in with the same camera, and the results are read back as handle,
 * scale or frame. Expected numbers rest on a centre at pixel (200, 200) and 120 pixels a handle
 * unit at pixel scale 1.
 */
#include "UI/Stage/TransformManipulator.h"

#include "StageGL2Target.h"

#include "Base/Camera.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/Matrix4.h"
#include "Core/StageEntryCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace TransformManipulatorTestCases {

namespace {

constexpr int kSize = 400;

// A view of 400 x 400 pixels through one stage camera at (0, 0, 10) looking
// down -Z at the origin: orthographic 20 units wide (20 pixels a unit) or
// perspective with a horizontal field of view of 90 degrees. The matrices
// are set up as the stage views do before a manipulator render; no GL is
// needed for the hit tests and the drag maths.
struct View {
    G3D::RenderDevice device;
    std::shared_ptr<StageEntryCamera> camera = std::make_shared<StageEntryCamera>("camera");

    // The eye goes both to the stage camera and to the device, and the two must agree: mouse
    // events are given the camera, while render() is given both.
    explicit View(bool orthographic, const G3D::CoordinateFrame& eye = G3D::CoordinateFrame(G3D::Vector3(0, 0, 10))) {
        device.setFramebufferSize(kSize, kSize);
        device.setViewport(G3D::Rect2D::xywh(0, 0, kSize, kSize));
        camera->camera()->setFrame(eye);
        camera->cameraNearClip = 1.0f;
        camera->cameraFarClip = 100.0f;
        if (orthographic) {
            camera->cameraType = StageEntryCameraTypeOrthographic;
            // Must match the -10 to 10 range of the matrix below: 400 pixels / 20 units = 20
            // pixels a unit.
            camera->cameraOrthographicWidth = 20.0f;
            // y up on the screen, as the perspective projection and the
            // manipulator's orthographic centre take it.
            device.setProjectionMatrix(G3D::Matrix4::orthogonalProjection(-10, 10, -10, 10, 1, 100, 1));
        } else {
            camera->cameraType = StageEntryCameraTypePerspective;
            G3D::Projection& p = camera->camera()->projection();
            p.setNearPlaneZ(-1);
            p.setFarPlaneZ(-100);
            // At distance 10 the half width is 10 * tan(45°) = 10 units, so the plane through the
            // origin also shows 20 pixels a unit and both projections can share expected values.
            p.setFieldOfView(float(M_PI / 2), G3D::Projection::HORIZONTAL);
            device.setProjectionMatrix(p, false);
        }
        device.setCameraToWorldMatrix(eye);
    }
    // The last argument is false here and true in the GL test, which is the one that checks drawn
    // pixels.
    void render(TransformManipulator& m, float pixelScale = 1.0f) { m.render(&device, camera, 1.0f, pixelScale, false); }
};

// Only one group on, as the stage views switch them by the tool.
void onlyGroup(TransformManipulator& m, int group) {
    // Group 0 moves, 1 rotates and 2 scales; another number would switch all three off.
    m.setTranslationEnabled(group == 0);
    m.setRotationEnabled(group == 1);
    m.setScaleEnabled(group == 2);
}

// The vector keeps its length in pixels, so it gives both the way a handle points and how far the
// mouse must go to cover its first segment. Needs a render first.
G3D::Vector2 screenSegment(const TransformManipulator& m, int handle) {
    return m.geometry(handle).screenPolyLines()[0].segment(0).direction();
}

TEST(TransformManipulator, OneHandleUnitSpansAHundredAndTwentyPixelsInBothProjections) {
    for (bool orthographic : {true, false}) {
        for (float pixelScale : {1.0f, 2.0f}) {
            View view(orthographic);
            TransformManipulator m;
            // At pixel scale 1 the arrow is 0.9 * 120 = 108 pixels long. At scale 2 it runs from x
            // = 248 to 464, past the view's right edge, and the full 216 pixels are still
            // expected, so the segment must not be cut at the viewport.
            view.render(m, pixelScale);
            // The X arrow runs from 0.2 to 1.1 handle units.
            EXPECT_NEAR(screenSegment(m, TransformManipulator::MoveX).x, 0.9f * 120.0f * pixelScale, 0.05f)
                << orthographic << " " << pixelScale;
            EXPECT_NEAR(m.projectedCentre().x, 200.0f, 1e-3f);
            EXPECT_NEAR(m.projectedCentre().y, 200.0f, 1e-3f);
        }
    }
}

TEST(TransformManipulator, TheScreenRingTakesPressesFrom96To104TimesThePixelScaleInclusive) {
    struct Case {
        float pixelScale;
        int distance;
        bool hit;
    };
    // The band is 100 ± 4 pixels times the pixel scale, tested on both sides of each edge. At
    // scale 2 the hit at distance 208 is at x = 408, outside the 400-pixel view, and must still
    // count.
    const Case cases[] = {{1, 95, false}, {1, 96, true}, {1, 104, true}, {1, 105, false},
                          {2, 191, false}, {2, 192, true}, {2, 208, true}, {2, 209, false}};
    for (const Case& c : cases) {
        View view(true);
        TransformManipulator m;
        onlyGroup(m, 1);
        view.render(m, c.pixelScale);
        const bool pressed = m.mousePressEvent(view.camera, 200 + c.distance, 200, c.pixelScale);
        EXPECT_EQ(pressed, c.hit) << c.pixelScale << " " << c.distance;
        if (c.hit) {
            // The axis rings are enabled too, so a hit alone would not show which ring took the
            // press.
            EXPECT_EQ(m.dragHandle(), TransformManipulator::FreeRotate);
        }
    }
}

TEST(TransformManipulator, TheCentreSquareWinsOverAnArrowUnderTheMouse) {
    View view(true);
    TransformManipulator m;
    onlyGroup(m, 0);
    view.render(m);
    // 10 pixels right of the centre: 14 pixels from the X arrow's start.
    float depth = INFINITY;
    G3D::Vector2 tangent;
    // Proves that the arrow really competes for this pixel: it starts at 200 + 0.2 * 120 = 224,
    // which is 14 pixels away and inside the tolerance of 15. Without this the next check could
    // pass with no rival.
    ASSERT_TRUE(m.geometry(TransformManipulator::MoveX).contains(G3D::Vector2(210, 200), depth, tangent, 15));
    ASSERT_TRUE(m.mousePressEvent(view.camera, 210, 200, 1.0f));
    EXPECT_EQ(m.dragHandle(), TransformManipulator::FreeMove);
}

TEST(TransformManipulator, AnAxisScaleStepOfOneDoublesAndOfMinusOneIsIgnored) {
    // The factor is 1 + t, with t counted in handle lengths: 1 gives 2, while -1 gives 0 and -2
    // gives -1. Those last two would flatten or mirror the object, so the scale stays at 1.
    for (float t : {1.0f, -1.0f, -2.0f}) {
        View view(true);
        TransformManipulator m;
        onlyGroup(m, 2);
        view.render(m);
        ASSERT_TRUE(m.mousePressEvent(view.camera, 260, 200, 1.0f));
        ASSERT_EQ(m.dragHandle(), TransformManipulator::ScaleX);
        const G3D::Vector2 step = screenSegment(m, TransformManipulator::ScaleX) * t;
        // The mouse takes whole pixels, hence the rounding. The move returns true for the ignored
        // steps as well.
        EXPECT_TRUE(m.mouseMoveEvent(view.camera, 260 + int(std::lround(step.x)), 200, 1.0f));
        EXPECT_FLOAT_EQ(m.controlScale().x, t == 1.0f ? 2.0f : 1.0f) << t;
        EXPECT_FLOAT_EQ(m.controlScale().y, 1.0f);
        EXPECT_FLOAT_EQ(m.controlScale().z, 1.0f);
    }
}

TEST(TransformManipulator, AnAxisMoveStepAlongTheWholeArrowMovesOneHandleScale) {
    View view(true);
    TransformManipulator m;
    onlyGroup(m, 0);
    view.render(m);
    ASSERT_TRUE(m.mousePressEvent(view.camera, 200, 140, 1.0f)); // on the Y arrow
    ASSERT_EQ(m.dragHandle(), TransformManipulator::MoveY);
    // Screen y runs downwards, so going from 140 to 32 drags towards +Y. Travel is counted in
    // arrow lengths: 108 / 108 = 1, which moves the frame by 1 * handleScale().
    EXPECT_TRUE(m.mouseMoveEvent(view.camera, 200, 140 - 108, 1.0f));
    EXPECT_NEAR(m.controlFrame().translation.y, m.handleScale(), 1e-4f);
    EXPECT_NEAR(m.controlFrame().translation.x, 0.0f, 1e-6f);
    EXPECT_TRUE(m.mouseReleaseEvent(view.camera, 200, 32));
    EXPECT_FALSE(m.dragging());
    EXPECT_FALSE(m.active(TransformManipulator::MoveY));
    // The start frame stays where it was set, the measure of the drag.
    EXPECT_EQ(m.startControlFrame().translation, G3D::Vector3::zero());
}

TEST(TransformManipulator, OfTwoRingsUnderTheMouseTheNearerHovers) {
    // Seen from above and to the side, the X and Y rings cross on the
    // screen; at some crossings their segments lie at different depths.
    G3D::CoordinateFrame eye(G3D::Vector3(6, 5, 8));
    eye.lookAt(G3D::Vector3::zero());
    View view(false, eye);
    TransformManipulator m;
    onlyGroup(m, 1);
    view.render(m);
    int checked = 0;
    for (int y = 0; y < kSize && checked < 3; y += 2)
        for (int x = 0; x < kSize && checked < 3; x += 2) {
            const G3D::Vector2 p{float(x), float(y)};
            // A separate depth for each ring keeps one ring's result from affecting the test of
            // the next.
            float dx = INFINITY, dy = INFINITY, dz = INFINITY;
            G3D::Vector2 t;
            const bool hx = m.geometry(TransformManipulator::RotateX).contains(p, dx, t, 10);
            const bool hy = m.geometry(TransformManipulator::RotateY).contains(p, dy, t, 10);
            const bool hz = m.geometry(TransformManipulator::RotateZ).contains(p, dz, t, 10);
            const float r = (p - G3D::Vector2(m.projectedCentre().x, m.projectedCentre().y)).length();
            // Keeps just the points where X and Y compete alone: the Z ring must miss, the depths
            // must differ enough for a clear winner, and the screen ring's band of 96 to 104
            // pixels is left out because it could take the hover itself.
            if (!hx || !hy || hz || std::fabs(dx - dy) < 1e-4f || (r >= 96 && r <= 104))
                continue;
            // The return value is not checked, since two neighbouring points may hover the same
            // ring and then no redraw is asked for.
            m.mouseMoveEvent(view.camera, x, y, 1.0f);
            EXPECT_EQ(m.hoverHandle(), dx < dy ? TransformManipulator::RotateX : TransformManipulator::RotateY)
                << x << ", " << y;
            ++checked;
        }
    // Guards against an empty pass: if a changed eye or ring size left no usable crossing, the
    // loop would otherwise check nothing and succeed.
    EXPECT_EQ(checked, 3);
}

TEST(TransformManipulator, HoverChangesAskForARedrawAndStillnessDoesNot) {
    View view(true);
    TransformManipulator m;
    onlyGroup(m, 0);
    view.render(m);
    // Nothing was hovered before and nothing is hit here, so there is no change to redraw. Pixel
    // (260, 200) below lies on the X arrow, which spans x = 224 to 332.
    EXPECT_FALSE(m.mouseMoveEvent(view.camera, 20, 20, 1.0f));
    EXPECT_TRUE(m.mouseMoveEvent(view.camera, 260, 200, 1.0f));
    EXPECT_EQ(m.hoverHandle(), TransformManipulator::MoveX);
    EXPECT_TRUE(m.mouseMoveEvent(view.camera, 20, 20, 1.0f));
    EXPECT_EQ(m.hoverHandle(), -1);
    EXPECT_FALSE(m.mouseMoveEvent(view.camera, 21, 20, 1.0f));
}

TEST(TransformManipulator, ADisabledManipulatorIgnoresPressesAndDisablingEndsADrag) {
    View view(true);
    TransformManipulator m;
    onlyGroup(m, 0);
    view.render(m);
    ASSERT_TRUE(m.mousePressEvent(view.camera, 260, 200, 1.0f));
    // Disabling in mid-drag must drop the drag at once; the 40-pixel move below would otherwise
    // shift the control frame.
    m.setEnabled(false);
    EXPECT_FALSE(m.dragging());
    EXPECT_FALSE(m.mousePressEvent(view.camera, 260, 200, 1.0f));
    EXPECT_FALSE(m.mouseMoveEvent(view.camera, 300, 200, 1.0f));
    EXPECT_FALSE(m.mouseReleaseEvent(view.camera, 300, 200));
    EXPECT_EQ(m.controlFrame().translation, G3D::Vector3::zero());
}

// No view or render is needed, as the frames do not depend on the screen. The offset is what
// separates the manipulated frame from the handles' frame.
TEST(TransformManipulator, SetControlFrameAfterSetFrameLeavesTheOffsetIdentity) {
    TransformManipulator m;
    const G3D::CoordinateFrame a(G3D::Matrix3::fromAxisAngle(G3D::Vector3(1, 2, 3), 0.7f), G3D::Vector3(1, 2, 3));
    const G3D::CoordinateFrame b(G3D::Matrix3::fromAxisAngle(G3D::Vector3(0, 1, 0), -0.4f), G3D::Vector3(-5, 0, 2));
    m.setFrame(a);
    m.setControlFrame(b);
    // The manipulated frame stayed at a while the handles went to b.
    EXPECT_LT(m.frame().rotation.maxDifference(a.rotation), 1e-5f);
    EXPECT_LT((m.frame().translation - a.translation).length(), 1e-5f);
    // Shows that a real offset is in place, so the second half has something to clear.
    EXPECT_GT(m.offsetFrame().rotation.maxDifference(G3D::Matrix3::identity()), 0.1f);

    const G3D::CoordinateFrame f(G3D::Matrix3::fromAxisAngle(G3D::Vector3(0, 0, 1), 1.1f), G3D::Vector3(4, 4, 4));
    // The order matters: setControlFrame() keeps the manipulated frame where it is and puts the
    // difference into the offset, so the frame must already be at f for that difference to vanish.
    m.setFrame(f);
    m.setControlFrame(f);
    EXPECT_LT(m.offsetFrame().rotation.maxDifference(G3D::Matrix3::identity()), 1e-5f);
    EXPECT_LT(m.offsetFrame().translation.length(), 1e-5f);
    EXPECT_LT(m.frame().rotation.maxDifference(f.rotation), 1e-5f);
    EXPECT_LT((m.frame().translation - f.translation).length(), 1e-5f);
    EXPECT_LT((m.startControlFrame().translation - f.translation).length(), 1e-6f);
}

TEST(TransformManipulator, UniformScaleInAViewLookingTowardsPlusZGrowsTowardsWorldMinusX) {
    G3D::CoordinateFrame eye(G3D::Vector3(0, 0, -10));
    eye.lookAt(G3D::Vector3::zero());
    View view(false, eye);
    TransformManipulator m;
    onlyGroup(m, 2);
    view.render(m);
    ASSERT_TRUE(m.mousePressEvent(view.camera, 203, 200, 1.0f));
    ASSERT_EQ(m.dragHandle(), TransformManipulator::UniformScale);
    // Screen right is world -X from this side.
    m.mouseMoveEvent(view.camera, 230, 200, 1.0f);
    // A drag measured along world +X would shrink here. The exact factor is left open; growth and
    // equal axes are what count.
    EXPECT_GT(m.controlScale().x, 1.0f);
    EXPECT_FLOAT_EQ(m.controlScale().x, m.controlScale().y);
    EXPECT_FLOAT_EQ(m.controlScale().x, m.controlScale().z);
}

TEST(TransformManipulator, TheOrthographicCentreFollowsTheProjectionLikeTheHandles) {
    // The stage renderer's orthographic matrix turns y over; the centre
    // square must stay on the drawn handles.
    for (float up : {1.0f, -1.0f}) {
        View view(true);
        view.device.setProjectionMatrix(G3D::Matrix4::orthogonalProjection(-10, 10, -10, 10, 1, 100, up));
        TransformManipulator m;
        onlyGroup(m, 0);
        // Off the centre on purpose: at the origin both orientations give y = 200 and could not be
        // told apart. Three units are 60 pixels, so y becomes 200 - 60 = 140 or 200 + 60 = 260.
        const G3D::CoordinateFrame at(G3D::Vector3(0, 3, 0));
        m.setFrame(at);
        m.setControlFrame(at);
        view.render(m);
        const G3D::Vector2 start = m.geometry(TransformManipulator::MoveX).screenPolyLines()[0].segment(0).point(0);
        EXPECT_NEAR(m.projectedCentre().y, start.y, 1e-3f) << up;
        EXPECT_NEAR(m.projectedCentre().y, up > 0 ? 140.0f : 260.0f, 1e-3f);
        EXPECT_TRUE(m.mousePressEvent(view.camera, 200, int(start.y), 1.0f));
        EXPECT_EQ(m.dragHandle(), TransformManipulator::FreeMove);
    }
}

TEST(TransformManipulatorGL, TheArrowsAreDrawnInTheirAxisColoursAndADisabledOneDrawsNothing) {
    QUARVEL_REQUIRE_GL2();
    for (bool enabled : {true, false}) {
        View view(true);
        ASSERT_TRUE(view.device.initGL());
        StageGL2::Target target(kSize, kSize);
        target.bind();
        // View set this viewport before GL was initialised, so it is set again with the target
        // bound.
        view.device.setViewport(G3D::Rect2D::xywh(0, 0, kSize, kSize));
        view.device.setColorClearValue(G3D::Color4(0, 0, 0, 1));
        view.device.clear(true, true, true);
        TransformManipulator m;
        onlyGroup(m, 0);
        m.setEnabled(enabled);
        m.render(&view.device, view.camera, 1.0f, 1.0f, true);
        target.read();
        // The arrows are 120 pixels long with 60-pixel heads.
        const uint8_t* x = target.at(290, 200);
        // Both samples lie 90 pixels from the centre, to the right and upwards, well inside arrows
        // that span 24 to 132 pixels.
        const uint8_t* y = target.at(200, 110);
        if (enabled) {
            EXPECT_NEAR(x[0], 230, 2);
            EXPECT_NEAR(x[1], 0, 2);
            EXPECT_NEAR(y[0], 0, 2);
            EXPECT_NEAR(y[1], 230, 2);
        } else {
            // The bytes are added as int and cannot wrap, so a sum of 0 means that all three
            // channels kept the black clear colour.
            EXPECT_EQ(x[0] + x[1] + x[2], 0);
            EXPECT_EQ(y[0] + y[1] + y[2], 0);
        }
        EXPECT_EQ(view.device.gl()->glGetError(), GLenum(GL_NO_ERROR));
        // Unbinds the target's framebuffer before the target goes out of scope at the end of this
        // pass.
        QOpenGLContext::currentContext()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

} // namespace

} // namespace TransformManipulatorTestCases
