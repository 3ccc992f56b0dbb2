/*
 * Checks the filled and outlined rectangle, first as corner positions and then as pixels.
 * Positions are computed from a rectangle and an angle about its centre; fills use two triangles,
 * while outlines are lines widened to one side, so the direction of each edge decides whether its
 * band lies inside or outside. The closed outline runs round the rectangle as a loop, the open one
 * as four separate segments. Drawing tests need a GL context and call deleteGL() on the rectangle
 * at the end.
 */
#include "Viewport/DrawGLFastRect2D.h"

#include "Base/GL/Texture.h"
#include "GLTestContext.h"
#include "OverlayTarget.h"

#include <cmath>

namespace DrawGLFastRect2DTestCases {

namespace {

using G3D::Vector2;

// The tolerance is needed because the cosine of a float pi / 2 is not exactly zero. The text names
// the corner in a failure message.
void expectNear(const Vector2& a, const Vector2& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
}

} // namespace

TEST(DrawGLFastRect2D, ReversedCornersGiveTheSameRectangle) {
    // xyxy() sorts the corners, so a rectangle dragged up or left still has x0 <= x1 and y0 <= y1.
    const G3D::Rect2D r = G3D::Rect2D::xyxy(30, 20, 10, 5);
    EXPECT_EQ(r.x0(), 10);
    EXPECT_EQ(r.y0(), 5);
    EXPECT_EQ(r.x1(), 30);
    EXPECT_EQ(r.y1(), 20);
}

TEST(DrawGLFastRect2D, FillPositionsRunFromTheLowCorner) {
    Vector2 p[6];
    DrawGLFastRect2D::fillPositions(G3D::Rect2D::xyxy(1, 2, 5, 8), 0.0f, p);
    // Both triangles share the diagonal from the low to the high corner; entries 3 and 4 repeat 0
    // and 2.
    const Vector2 expected[6] = {{1, 2}, {5, 2}, {5, 8}, {1, 2}, {5, 8}, {1, 8}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p[i], expected[i]) << i;
}

TEST(DrawGLFastRect2D, QuarterTurnAboutTheCentre) {
    Vector2 p[6];
    // Centre (20, 20); a = pi/2: (x, y) -> (y, -x) about the centre.
    DrawGLFastRect2D::fillPositions(G3D::Rect2D::xyxy(10, 15, 30, 25), float(M_PI / 2), p);
    // Corner (10, 15) is (-10, -5) from the centre; turned it is (-5, 10), which gives (15, 30).
    expectNear(p[0], Vector2(15, 30), "x0y0");
    expectNear(p[1], Vector2(15, 10), "x1y0");
    expectNear(p[2], Vector2(25, 10), "x1y1");
    expectNear(p[5], Vector2(25, 30), "x0y1");
}

TEST(DrawGLFastRect2D, OpenOutlineSegmentsReachPastTheRightEdge) {
    Vector2 p[8];
    DrawGLFastRect2D::outlineSegments(G3D::Rect2D::xyxy(0, 0, 10, 6), 0.0f, 2.0f, p);
    // Pairs for the top, bottom, left and right edge. The horizontal ones run on to x1 + width =
    // 12, because the right band lies outside x1 and the top band would otherwise leave a gap at
    // that corner.
    const Vector2 expected[8] = {{0, 0}, {12, 0}, {0, 6}, {12, 6}, {0, 0}, {0, 6}, {10, 0}, {10, 6}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p[i], expected[i]) << i;
    // Four corners in order round the rectangle; the first is not repeated.
    Vector2 loop[4];
    DrawGLFastRect2D::outlineLoop(G3D::Rect2D::xyxy(0, 0, 10, 6), 0.0f, loop);
    EXPECT_EQ(loop[2], Vector2(10, 6));
    EXPECT_EQ(loop[3], Vector2(0, 6));
}

TEST(DrawGLFastRect2D, FillsAndTurnsTheRectangle) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(40, 40);
    DrawGLFastRect2D rect;
    const G3D::Color4 green(0, 1, 0, 1);

    target.begin();
    rect.drawFill(&target.device, G3D::Rect2D::xyxy(10, 15, 30, 25), 0.0f, green, nullptr);
    target.end();
    EXPECT_EQ(target.at(11, 16)[1], 255);
    EXPECT_EQ(target.alpha(29, 24), 255);
    EXPECT_EQ(target.alpha(20, 13), 0);
    EXPECT_EQ(target.alpha(8, 20), 0);

    target.begin();
    rect.drawFill(&target.device, G3D::Rect2D::xyxy(10, 15, 30, 25), float(M_PI / 2), green, nullptr);
    target.end();
    // Now 10 wide (x 15..25) and 20 high (y 10..30).
    EXPECT_EQ(target.alpha(20, 11), 255);
    EXPECT_EQ(target.alpha(20, 28), 255);
    // Pixels (12, 20) and (27, 20) were inside the unturned rectangle, so they show that the old
    // position is no longer filled.
    EXPECT_EQ(target.alpha(12, 20), 0);
    EXPECT_EQ(target.alpha(27, 20), 0);
    rect.deleteGL();
}

TEST(DrawGLFastRect2D, TextureCornerZeroLandsOnTheLowCorner) {
    QUARVEL_REQUIRE_GL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    OverlayTarget target(16, 16);
    // 2 x 2 texture: row 0 (t = 0) red, blue; row 1 white, green.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 255, 0, 255};
    unsigned name = 0;
    gl->glGenTextures(1, &name);
    gl->glBindTexture(GL_TEXTURE_2D, name);
    // Rows of 8 bytes meet each unpack alignment GL allows (1, 2, 4 or 8), so none is set here.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    auto texture = G3D::Core::Texture::fromGLTexture("textureMap", name, G3D::Core::Texture::Dimension::DIM_2D,
                                                     G3D::Core::Texture::Format::RGBA8);
    DrawGLFastRect2D rect;
    target.begin();
    rect.drawFill(&target.device, G3D::Rect2D::xyxy(0, 0, 16, 16), 0.0f, G3D::Color4(1, 1, 1, 1), texture);
    target.end();
    // Two channels are enough to tell the four texels apart: red with no green is only the first
    // texel, and green with no red only the last. A texture flipped on one axis would put blue or
    // white here.
    const uint8_t* lowCorner = target.at(0, 0);
    EXPECT_EQ(lowCorner[0], 255);
    EXPECT_EQ(lowCorner[1], 0);
    const uint8_t* highCorner = target.at(15, 15);
    EXPECT_EQ(highCorner[1], 255);
    EXPECT_EQ(highCorner[0], 0);
    rect.deleteGL();
    gl->glDeleteTextures(1, &name);
}

TEST(DrawGLFastRect2D, ClosedOutlineLiesOutsideWithEmptyCorners) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(40, 40);
    DrawGLFastRect2D rect;
    target.begin();
    // The loop goes right along the top, down, left along the bottom and up again, so each normal
    // points outwards. Every band is only as long as its edge, which leaves the 3 x 3 corner
    // squares empty.
    rect.drawPoly(&target.device, G3D::Rect2D::xyxy(10, 10, 30, 30), 0.0f, G3D::Color4(1, 1, 1, 1), 3.0f, true);
    target.end();
    EXPECT_EQ(target.alpha(20, 8), 255);  // above y0
    EXPECT_EQ(target.alpha(31, 20), 255); // right of x1
    EXPECT_EQ(target.alpha(20, 31), 255); // below y1
    EXPECT_EQ(target.alpha(8, 20), 255);  // left of x0
    EXPECT_EQ(target.alpha(20, 20), 0);
    EXPECT_EQ(target.alpha(11, 11), 0);
    EXPECT_EQ(target.alpha(8, 8), 0); // corner squares stay empty
    EXPECT_EQ(target.alpha(31, 31), 0);
    rect.deleteGL();
}

TEST(DrawGLFastRect2D, OpenOutlineCoversFromX0ToX1PlusWidth) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(40, 40);
    DrawGLFastRect2D rect;
    target.begin();
    // Left and right edges both run downwards, so both bands lie to the right of their line: x
    // 10..13 inside and 30..33 outside. Top and bottom both run to the right, so both lie above: y
    // 7..10 outside and 27..30 inside.
    rect.drawPoly(&target.device, G3D::Rect2D::xyxy(10, 10, 30, 30), 0.0f, G3D::Color4(1, 1, 1, 1), 3.0f, false);
    target.end();
    EXPECT_EQ(target.alpha(20, 8), 255);  // top band outside
    EXPECT_EQ(target.alpha(32, 8), 255);  // reaching x1 + w
    EXPECT_EQ(target.alpha(20, 28), 255); // bottom band inside
    EXPECT_EQ(target.alpha(11, 20), 255); // left band inside
    EXPECT_EQ(target.alpha(31, 20), 255); // right band outside
    EXPECT_EQ(target.alpha(8, 20), 0);
    EXPECT_EQ(target.alpha(20, 31), 0);
    rect.deleteGL();
}

TEST(DrawGLFastRect2D, DeleteGLReleasesItsBuffers) {
    QUARVEL_REQUIRE_GL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    OverlayTarget target(8, 8);
    // This name is freed at once; it only marks where the search below begins.
    unsigned before = 0;
    gl->glGenBuffers(1, &before);
    gl->glDeleteBuffers(1, &before);
    {
        DrawGLFastRect2D rect;
        rect.initGL();
        rect.deleteGL();
        EXPECT_FALSE(rect.initialised());
    }
    // The names freed by deleteGL are handed out again: no buffer is left behind.
    unsigned after = 0;
    gl->glGenBuffers(1, &after);
    for (unsigned n = before; n < after; ++n)
        EXPECT_FALSE(gl->glIsBuffer(n)) << n;
    gl->glDeleteBuffers(1, &after);
}

} // namespace DrawGLFastRect2DTestCases
