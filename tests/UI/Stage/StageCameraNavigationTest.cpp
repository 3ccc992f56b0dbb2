/*
 * Checks camera navigation from input to result: key and button flags give a mode, view positions
 * give pad buttons, and mouse or wheel travel moves a camera. The mode and pad checks call plain
 * functions row by row from tables. The camera checks make a new camera with makeCamera, save its
 * frame, apply a step and compare the camera with a formula worked out from the saved frame. The
 * saved frame has to be a copy taken first, because a step changes the camera in place.
 */
#include "UI/Stage/StageCameraNavigation.h"

#include "Base/Camera.h"
#include "Core/StageEntryCamera.h"
#include "Viewport/DrawGL2StageViewOverlays.h"

#include <gtest/gtest.h>

#include <cmath>

namespace StageCameraNavigationTestCases {

namespace {

using namespace StageCameraNavigation;

void expectNear(const G3D::Vector3& a, const G3D::Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A perspective camera at (20, 20, 20) aiming at the origin, with the
// engine projection's default field of view.
std::shared_ptr<StageEntryCamera> makeCamera(StageEntryCameraType type = StageEntryCameraTypePerspective) {
    auto camera = std::make_shared<StageEntryCamera>("camera");
    camera->cameraType = type;
    return camera;
}

// Builds one drag in an 800 x 600 view with multiplier 1. The expected values below divide by
// these same numbers, 10 / 600 or 20 / 800 for instance, so a change here changes them all. Each
// caller gives either an overlay mode or a modifier mode and passes 0 for the other.
MouseStep makeStep(int overlay, int modifier, G3D::Vector2 previous, G3D::Vector2 current) {
    MouseStep step;
    step.overlayMode = overlay;
    step.modifierMode = modifier;
    step.previous = previous;
    step.current = current;
    step.width = 800;
    step.height = 600;
    step.mult = 1.0f;
    return step;
}

TEST(StageCameraNavigationTest, ModifierModesAreTestedDollyMovePanInOrder) {
    // Modes are tried in the order 3, 1, 2 and the first match wins. Alt + left matches mode 2
    // only because no Meta, Shift or Control claimed it earlier for 3 or 1.
    struct Case {
        bool alt, control, meta, shift, left, middle, right;
        int mode;
    } cases[] = {
        {true, false, false, false, false, false, true, 3},  // Alt + right
        {true, false, true, false, true, false, false, 3},   // Alt + Meta + left
        {true, false, false, true, true, false, false, 3},   // Alt + Shift + left
        {true, true, false, true, true, false, false, 3},    // Shift wins over Control
        {true, false, false, false, false, true, false, 1},  // Alt + middle
        {true, true, false, false, true, false, false, 1},   // Alt + Control + left
        {true, false, false, false, true, false, false, 2},  // Alt + left
        {false, false, false, false, true, false, true, 0},  // no Alt
        {true, true, true, true, false, false, false, 0},    // no button
    };
    // The flags are streamed as digits, so a failing row can be recognised by its pattern: the row
    // with Alt, Control, Shift and left prints 1101100.
    for (const Case& c : cases)
        EXPECT_EQ(modifierMode(c.alt, c.control, c.meta, c.shift, c.left, c.middle, c.right), c.mode)
            << c.alt << c.control << c.meta << c.shift << c.left << c.middle << c.right;
}

TEST(StageCameraNavigationTest, NavigationPadButtonsAtScaleOneAndHalved) {
    // Here 0 means no button. The split of the fourth row follows from its left edge: 737 + 24 =
    // 761 still gives button 4, and 762 gives 5. The last row repeats a position that hits at full
    // scale, to show that the halved pad has moved with its view.
    struct Case {
        int W;
        float s;
        float x, y;
        int button;
    } cases[] = {
        // s = 1, W = 800: x in (737, 785), rows from 18 with D = 15.
        {800, 1.0f, 760, 40, 2},
        {800, 1.0f, 760, 18, 0}, // edges are strict
        {800, 1.0f, 760, 19, 2},
        {800, 1.0f, 760, 90, 1},
        {800, 1.0f, 760, 140, 3},
        {800, 1.0f, 761, 170, 4}, // at most left + 24 is the left half
        {800, 1.0f, 762, 170, 5},
        {800, 1.0f, 740, 200, 6},
        {800, 1.0f, 780, 200, 7},
        {800, 1.0f, 737, 40, 0},
        {800, 1.0f, 760, 211, 0},
        // s = 0.5, W = 400 (pixel doubling at ratio 1): x in (368, 392), D = 7.
        {400, 0.5f, 380, 20, 2},
        {400, 0.5f, 380, 45, 1},
        {400, 0.5f, 380, 70, 3},
        {400, 0.5f, 370, 85, 4},
        {400, 0.5f, 385, 85, 5},
        {400, 0.5f, 385, 100, 7},
        {400, 0.5f, 380, 110, 0},
        {400, 0.5f, 760, 40, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(navigationButtonAt(c.W, c.s, G3D::Vector2(c.x, c.y)), c.button)
            << c.W << " " << c.s << " (" << c.x << ", " << c.y << ")";
}

TEST(StageCameraNavigationTest, TranslateAndRotateRowsSplitAtTheirDiagonal) {
    // W = 800, s = 1: x in (749, 785); translate rows 226..265..300..339,
    // rotate rows 351..390..425..464.
    struct Case {
        // Picks the function under test. In each cell the lower left triangle gives the row index
        // 0 to 2 and the upper right one gives that index plus 3: in the first translate row (750,
        // 260) is 0 and (784, 228) is 3. A miss is -1, since 0 is a real button here.
        bool rotate;
        float x, y;
        int button;
    } cases[] = {
        {false, 750, 260, 0}, {false, 784, 228, 3}, {false, 750, 299, 1}, {false, 784, 266, 4},
        {false, 760, 338, 2}, {false, 784, 301, 5}, {false, 760, 265, -1}, {false, 749, 260, -1},
        {true, 750, 389, 0},  {true, 784, 352, 3},  {true, 750, 424, 1},  {true, 784, 430, 5},
        {true, 760, 463, 2},  {true, 760, 300, -1},
    };
    for (const Case& c : cases) {
        const G3D::Vector2 p(c.x, c.y);
        EXPECT_EQ(c.rotate ? rotateButtonAt(800, 1.0f, p) : translateButtonAt(800, 1.0f, p), c.button)
            << (c.rotate ? "rotate" : "translate") << " (" << c.x << ", " << c.y << ")";
    }
}

TEST(StageCameraNavigationTest, HoverAreas) {
    // The pads end at x = 785, so 790 is outside. The translate rows end at 339 and the rotate
    // rows begin at 351, so y = 300 and y = 400 each belong to one pad alone.
    EXPECT_TRUE(inNavigationHover(800, 1.0f, G3D::Vector2(760, 100)));
    EXPECT_FALSE(inNavigationHover(800, 1.0f, G3D::Vector2(790, 100)));
    EXPECT_TRUE(inTranslateHover(800, 1.0f, G3D::Vector2(760, 300)));
    EXPECT_FALSE(inTranslateHover(800, 1.0f, G3D::Vector2(760, 400)));
    EXPECT_TRUE(inRotateHover(800, 1.0f, G3D::Vector2(760, 400)));
    EXPECT_FALSE(inRotateHover(800, 1.0f, G3D::Vector2(760, 300)));
}

// Every point that takes a press lies on the pad as it is drawn (within the
// one pixel that the two truncations of a pad edge may differ by), at the
// scales of plain, high-resolution and pixel-doubled views.
TEST(StageCameraNavigationTest, PressAreasLieOnTheDrawnPads) {
    using Pad = DrawGL2StageViewOverlays::Pad;
    // Tests a point against the rectangle that the drawing code reports for the pad, so the hit
    // tests and the drawing are held to one layout without repeating its numbers here.
    const auto onPad = [](Pad pad, int W, int H, float s, const G3D::Vector2& p) {
        const G3D::Rect2D r = DrawGL2StageViewOverlays::padHitRect(pad, W, H, s);
        return p.x >= r.x0() - 1 && p.x <= r.x1() + 1 && p.y >= r.y0() - 1 && p.y <= r.y1() + 1;
    };
    for (const auto& [W, s] : {std::pair{800, 1.0f}, std::pair{1600, 2.0f}, std::pair{400, 0.5f}, std::pair{1000, 1.5f}}) {
        // Tall enough for the lowest row at each scale: at s = 2 the rotate pad ends near 928 and
        // H is 1100; at s = 0.5 it ends near 232 and H is 350. The scan starts at half the width
        // because the pads stand at the right edge.
        const int H = int(500 * s) + 100;
        int hits[3] = {0, 0, 0};
        for (int y = 0; y < H; ++y)
            for (int x = W / 2; x < W; ++x) {
                const G3D::Vector2 p{float(x), float(y)};
                // A miss is 0 for this function but -1 for the other two, hence the different
                // comparisons.
                if (navigationButtonAt(W, s, p) != 0) {
                    ++hits[0];
                    EXPECT_TRUE(onPad(Pad::Navigation, W, H, s, p)) << s << " " << x << "," << y;
                }
                if (translateButtonAt(W, s, p) >= 0) {
                    ++hits[1];
                    EXPECT_TRUE(onPad(Pad::Translate, W, H, s, p)) << s << " " << x << "," << y;
                }
                if (rotateButtonAt(W, s, p) >= 0) {
                    ++hits[2];
                    EXPECT_TRUE(onPad(Pad::Rotate, W, H, s, p)) << s << " " << x << "," << y;
                }
            }
        // Most of each drawn pad takes presses.
        const float areas[3] = {48 * 199 * s * s, 36 * 115 * s * s, 36 * 115 * s * s};
        // Without this check the loops above would pass if no point took a press at all. At s = 1
        // the areas are 9552, 4140 and 4140 pixels, so at least about 7642 and 3312 hits are
        // needed; the rest allows for the strict edges and the gaps between buttons.
        for (int pad = 0; pad < 3; ++pad)
            EXPECT_GT(float(hits[pad]), 0.8f * areas[pad]) << "pad " << pad << " at " << s;
    }
}

TEST(StageCameraNavigationTest, PerspectiveDollyStraightDownMovesForwardAndLeftMovesBack) {
    for (const auto& [dx, dy, forward] : {std::tuple{0.0f, 10.0f, true}, std::tuple{-10.0f, 0.0f, false}}) {
        auto camera = makeCamera();
        const G3D::CoordinateFrame F = camera->camera()->frame();
        const float fov = camera->camera()->projection().fieldOfViewAngle();
        const float dist = F.translation.length();
        ASSERT_TRUE(mouseStep(*camera, makeStep(3, 0, G3D::Vector2(100, 100), G3D::Vector2(100 + dx, 100 + dy))));
        // The step is the distance divided by the tangent of the whole field angle, times the
        // share of the view height travelled, 10 / 600. The leftward drag is divided by the height
        // as well, not by the width, so both drags have the same length and opposite signs.
        const float step = std::fabs(dist / std::tan(fov)) * 10.0f / 600.0f * (forward ? 1.0f : -1.0f);
        expectNear(camera->translation(), F.translation + F.lookVector() * step);
        EXPECT_EQ(camera->translation().length() < dist, forward);
        // A dolly moves the eye alone; the point it looks at stays at the origin.
        expectNear(camera->cameraLookAtPos(), G3D::Vector3());
    }
}

TEST(StageCameraNavigationTest, PerspectiveOrbitTurnsAboutTheLookAtPoint) {
    auto camera = makeCamera();
    // The point is moved off the origin so that an orbit about the origin would give a different
    // result. T is read afterwards, because aiming the camera comes first.
    camera->setCameraLookAtPos(G3D::Vector3(1, 0, 0), true, false, G3D::Vector3::unitY());
    const G3D::Vector3 T = camera->translation();
    // 30 pixels right turn by -0.1 radians about world up through the point.
    ASSERT_TRUE(mouseStep(*camera, makeStep(2, 0, G3D::Vector2(100, 100), G3D::Vector2(130, 100))));
    const G3D::Vector3 L(1, 0, 0);
    // Turns the offset from the point and adds the point back. The 30 pixels give 0.1 radians at
    // 300 pixels to the radian, negative for a drag to the right.
    expectNear(camera->translation(), G3D::Matrix3::rotationY(-0.1f) * (T - L) + L);
    expectNear(camera->cameraLookAtPos(), L);
    expectNear(camera->camera()->frame().lookVector(), (L - camera->translation()).direction());
}

TEST(StageCameraNavigationTest, PerspectiveMoveSlidesCameraAndPointTogether) {
    auto camera = makeCamera();
    const G3D::CoordinateFrame F = camera->camera()->frame();
    const float fov = camera->camera()->projection().fieldOfViewAngle();
    const float dist = F.translation.length();
    ASSERT_TRUE(mouseStep(*camera, makeStep(0, 1, G3D::Vector2(100, 100), G3D::Vector2(120, 110))));
    // The signs make the scene follow the pointer: 20 pixels to the right give the factor -0.01875
    // and slide the camera left, while 10 pixels down give +0.0125 and slide it up. The horizontal
    // tangent takes the field angle scaled by 600 / 800.
    const float ex = std::fabs(dist / std::tan(fov * 600.0f / 800.0f)) * (-20.0f * 1.5f / 800.0f) * 0.5f;
    const float ey = std::fabs(dist / std::tan(fov)) * (10.0f * 1.5f / 600.0f) * 0.5f;
    const G3D::Vector3 offset = F.rightVector() * ex + F.upVector() * ey;
    expectNear(camera->translation(), F.translation + offset);
    // The point began at the origin, so its new position is the offset itself. As both ends move
    // alike, the view direction must not change.
    expectNear(camera->cameraLookAtPos(), offset);
    expectNear(camera->camera()->frame().lookVector(), F.lookVector());
}

TEST(StageCameraNavigationTest, HorizontalPanTurnsInPlaceAboutUp) {
    auto camera = makeCamera();
    const G3D::Vector3 T = camera->translation();
    // The 70 pixels of downward travel are there to show that this mode drops them; with them
    // applied, the look-at point would leave its height.
    ASSERT_TRUE(mouseStep(*camera, makeStep(4, 0, G3D::Vector2(100, 100), G3D::Vector2(130, 170))));
    expectNear(camera->translation(), T);
    // x is the only travel: 30 pixels over k = 300 turn the point by 0.1.
    expectNear(camera->cameraLookAtPos(), G3D::Matrix3::rotationY(0.1f) * (-T) + T);
    expectNear(camera->camera()->frame().lookVector(), (camera->cameraLookAtPos() - T).direction());
}

TEST(StageCameraNavigationTest, OrthographicMoveDollyAndPan) {
    auto camera = makeCamera(StageEntryCameraTypeOrthographic);
    const G3D::CoordinateFrame F = camera->camera()->frame();
    // Horizontal move ignores the y travel.
    ASSERT_TRUE(mouseStep(*camera, makeStep(6, 0, G3D::Vector2(100, 100), G3D::Vector2(140, 180))));
    // Dragging 40 of 800 pixels covers 1/20 of the orthographic width of 20, so the camera slides
    // by exactly one unit to the left, whatever its distance.
    const G3D::Vector3 offset = F.rightVector() * (-40.0f / 800.0f * 20.0f);
    expectNear(camera->translation(), F.translation + offset);
    expectNear(camera->cameraLookAtPos(), offset);
    EXPECT_FLOAT_EQ(camera->cameraOrthographicWidth, 20.0f);

    // Moving right zooms in.
    ASSERT_TRUE(mouseStep(*camera, makeStep(0, 3, G3D::Vector2(100, 100), G3D::Vector2(110, 100))));
    EXPECT_FLOAT_EQ(camera->cameraOrthographicWidth, 20.0f * (1.0f - 10.0f / 400.0f));

    const G3D::Vector3 before = camera->translation();
    // The same mode turns a perspective camera about its point. An orthographic camera refuses it:
    // the step returns false and moves nothing.
    EXPECT_FALSE(mouseStep(*camera, makeStep(2, 0, G3D::Vector2(100, 100), G3D::Vector2(150, 150))));
    expectNear(camera->translation(), before);
}

TEST(StageCameraNavigationTest, ZeroFieldOfViewLeavesTheCameraAsItWas) {
    auto camera = makeCamera();
    // A zero aperture gives a zero angle of view, whose tangent is zero, so the distance divided
    // by it would be infinite. The angle is then put into the projection by hand, and the
    // assertion makes sure that the case is really reached.
    camera->cameraAperture = G3D::Vector2(0, 0);
    camera->camera()->projection().setFieldOfViewAngle(camera->cameraAngleOfView());
    ASSERT_EQ(camera->camera()->projection().fieldOfViewAngle(), 0.0f);
    const G3D::Vector3 T = camera->translation();
    const G3D::Vector3 R = camera->rotation();
    EXPECT_FALSE(mouseStep(*camera, makeStep(3, 0, G3D::Vector2(100, 100), G3D::Vector2(100, 120))));
    EXPECT_FALSE(mouseStep(*camera, makeStep(1, 0, G3D::Vector2(100, 100), G3D::Vector2(100, 120))));
    // Compared exactly, not nearly: a refused step must not write the placement at all.
    EXPECT_EQ(camera->translation(), T);
    EXPECT_EQ(camera->rotation(), R);
    EXPECT_TRUE(camera->cameraLookAtPos().isFinite());
}

TEST(StageCameraNavigationTest, WheelDeltasAreAngleUnits) {
    // The vertical pixel delta is taken first, then the vertical angle delta, unrounded: 4 stays 4
    // although one notch of an ordinary wheel is 120. Horizontal travel alone gives 0.
    struct Case {
        int px, py, ax, ay;
        float delta;
    } cases[] = {
        {0, 10, 0, 120, 10.0f}, // a pixel delta wins
        {0, 0, 0, 120, 120.0f}, {0, 0, 0, -120, -120.0f}, {0, 0, 0, 4, 4.0f},
        {0, 0, 8, 0, 0.0f},     {0, 0, 0, 0, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(wheelDelta(c.px, c.py, c.ax, c.ay), c.delta) << c.px << " " << c.py << " " << c.ax << " " << c.ay;
}

TEST(StageCameraNavigationTest, OneNotchUpComesAboutATenthCloserAndOneDownGoesBackAsFar) {
    // Each unit scales by 0.999, so a notch up takes a width of 20 to about 17.74 and a notch down
    // divides by the same factor, back to 20. Steps that subtracted a fixed share each way would
    // not return.
    const float notchUp = std::pow(0.999f, 120.0f); // 0.8869
    auto ortho = makeCamera(StageEntryCameraTypeOrthographic);
    const float width = ortho->cameraOrthographicWidth;
    ASSERT_TRUE(wheelStep(*ortho, 120.0f, 800, 600));
    EXPECT_NEAR(ortho->cameraOrthographicWidth, width * notchUp, width * 1e-5f);
    ASSERT_TRUE(wheelStep(*ortho, -120.0f, 800, 600));
    EXPECT_NEAR(ortho->cameraOrthographicWidth, width, width * 1e-5f);

    auto camera = makeCamera();
    const G3D::CoordinateFrame F = camera->camera()->frame();
    const float dist = (F.translation - camera->cameraLookAtPos()).length();
    // Makes sure there is a distance to shrink; at zero the relative checks below would have no
    // meaning.
    ASSERT_GT(dist, 1.0f);
    ASSERT_TRUE(wheelStep(*camera, 120.0f, 800, 600));
    // Along the view, by the notch's share of the distance to the look-at point.
    expectNear(camera->translation(), F.translation + F.lookVector() * (dist * (1.0f - notchUp)));
    EXPECT_NEAR((camera->translation() - camera->cameraLookAtPos()).length(), dist * notchUp, dist * 1e-4f);
    // The second step works from the shortened distance: about 30.72 divided by 0.8869 is 34.64
    // again.
    ASSERT_TRUE(wheelStep(*camera, -120.0f, 800, 600));
    EXPECT_NEAR((camera->translation() - camera->cameraLookAtPos()).length(), dist, dist * 1e-4f);
}

} // namespace

} // namespace StageCameraNavigationTestCases
