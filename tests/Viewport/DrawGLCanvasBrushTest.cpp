/*
 * Checks a brush cursor drawer first through its pure geometry functions and then through pixels
 * read back from a small render target. The geometry tests need no GL context: they cover the quad
 * for a padded tip, the unit circle, the ring radii and the turn of ring points. The GL tests draw
 * between the target's begin and end, probe alpha at hand-worked positions, and call deleteGL
 * while the context still exists.
 */
#include "Viewport/DrawGLCanvasBrush.h"

#include "Core/SimpleImage.h"
#include "GLTestContext.h"
#include "OverlayTarget.h"

#include <cmath>
#include <cstring>

namespace DrawGLCanvasBrushTestCases {

namespace {

using G3D::Vector2;

// The fill writes w * h bytes in one run, which fits because the image is made with one channel
// and so has one byte per pixel.
std::shared_ptr<SimpleImage> greyTip(int w, int h, unsigned char value) {
    auto tip = std::make_shared<SimpleImage>(w, h, 1);
    std::memset(tip->data, value, size_t(w) * size_t(h));
    return tip;
}

} // namespace

TEST(DrawGLCanvasBrush, PaddedQuadKeepsTheTipOnTheRectangle) {
    // A 100 x 60 tip sits in the corner of a 128 x 128 texture, so the quad grows by 128/100 and
    // 128/60 while its origin stays put. Both sides come to 64 here, and the tip itself still
    // covers 50 x 30.
    const G3D::Rect2D quad = DrawGLCanvasBrush::paddedQuad(G3D::Rect2D::xywh(10, 20, 50, 30), 100, 60, 128);
    EXPECT_FLOAT_EQ(quad.x0(), 10);
    EXPECT_FLOAT_EQ(quad.y0(), 20);
    EXPECT_FLOAT_EQ(quad.width(), 50 * 1.28f);
    EXPECT_NEAR(quad.height(), 30 * 128.0f / 60.0f, 1e-4f);
}

TEST(DrawGLCanvasBrush, UnitPointsAreAboutOnePerPixelOfCircumference) {
    G3D::Array<Vector2> points;
    DrawGLCanvasBrush::unitCirclePoints(10.0f, points);
    // t from -1 while t < 1 in steps of 1 / (10 pi): ceil(20 pi) = 63 points.
    EXPECT_EQ(points.size(), 63);
    EXPECT_NEAR(points[0].x, 0, 1e-6f);
    EXPECT_NEAR(points[0].y, -1, 1e-6f);
    for (const Vector2& p : points)
        EXPECT_NEAR(p.length(), 1.0f, 1e-5f);
    // The array still holds points from the call before, so an empty result also shows that a
    // zero, negative or NaN radius clears old output.
    for (const float bad : {0.0f, -3.0f, NAN}) {
        DrawGLCanvasBrush::unitCirclePoints(bad, points);
        EXPECT_TRUE(points.empty()) << bad;
    }
}

TEST(DrawGLCanvasBrush, RingsFollowRadiusFallOffAndShape) {
    // A small radius gets two rings, while the radius of 20 below gets five.
    EXPECT_EQ(DrawGLCanvasBrush::rings(4.9f, 0.5f, 1.0f).size(), 2);
    const auto five = DrawGLCanvasBrush::rings(20.0f, 0.5f, 0.5f);
    ASSERT_EQ(five.size(), 5);
    EXPECT_FLOAT_EQ(five[2].rx, 10.0f); // s = r (1 - f)
    EXPECT_FLOAT_EQ(five[2].ry, 5.0f);  // half as tall
    EXPECT_FLOAT_EQ(five[0].rx, 9.5f);
    EXPECT_FLOAT_EQ(five[1].ry, 6.0f);
    EXPECT_FLOAT_EQ(five[4].rx, 20.0f);
    EXPECT_FLOAT_EQ(five[4].ry, 10.0f);
    EXPECT_FLOAT_EQ(five[3].colour.a, 0.7f);
    // The fall-off ring spans the whole range: fall-off 0 puts it on the outer edge at 20,
    // fall-off 1 shrinks it to the centre.
    EXPECT_FLOAT_EQ(DrawGLCanvasBrush::rings(20.0f, 0.0f, 1.0f)[2].rx, 20.0f);
    EXPECT_FLOAT_EQ(DrawGLCanvasBrush::rings(20.0f, 1.0f, 1.0f)[2].rx, 0.0f);
}

TEST(DrawGLCanvasBrush, RingPointsTurnAboutTheCentre) {
    const G3D::Array<Vector2> unit = {{1, 0}, {0, 1}};
    G3D::Array<Vector2> out;
    DrawGLCanvasBrush::ringPoints(unit, {5, 5}, 4, 2, 0.0f, out);
    EXPECT_EQ(out[0], Vector2(9, 5));
    EXPECT_EQ(out[1], Vector2(5, 7));
    // Radii are applied before the turn: (1, 0) becomes (4, 0), then (0, -4), giving (5, 1).
    // Turning first would scale by the y radius 2 and give (5, 3).
    DrawGLCanvasBrush::ringPoints(unit, {5, 5}, 4, 2, float(M_PI / 2), out);
    EXPECT_NEAR(out[0].x, 5, 1e-5f);
    EXPECT_NEAR(out[0].y, 1, 1e-5f);
}

TEST(DrawGLCanvasBrush, TipCoversTheRectangleAndUploadsOnce) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(64, 64);
    DrawGLCanvasBrush brush;
    auto tip = greyTip(20, 12, 255); // padded to 32 x 32
    const G3D::Rect2D rect = G3D::Rect2D::xywh(8, 8, 20, 12);
    target.begin();
    brush.drawTexture(&target.device, rect, 0.0f, 10.0f, tip);
    brush.drawTexture(&target.device, rect, 0.0f, 10.0f, tip);
    target.end();
    EXPECT_EQ(brush.uploadCount(), 1);
    EXPECT_GT(target.alpha(17, 14), 0);
    // The quad spans 8 to 40 on both axes but the tip ends at x 28 and y 20, so these probes hit
    // the quad's padding.
    EXPECT_EQ(target.alpha(34, 14), 0); // the zero-filled part beyond x1
    EXPECT_EQ(target.alpha(17, 26), 0); // and beyond y1
    EXPECT_EQ(target.alpha(4, 14), 0);

    target.begin();
    // A new image with identical pixels is uploaded again, so the reuse goes by image object and
    // not by content.
    brush.drawTexture(&target.device, rect, 0.0f, 10.0f, greyTip(20, 12, 255));
    target.end();
    EXPECT_EQ(brush.uploadCount(), 2);

    brush.deleteGL();
    target.begin();
    brush.drawTexture(&target.device, rect, 0.0f, 10.0f, tip);
    target.end();
    EXPECT_EQ(brush.uploadCount(), 3); // deleteGL forgets the tip
    brush.deleteGL();
}

TEST(DrawGLCanvasBrush, OvalOutlinesTheDab) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(64, 64);
    DrawGLCanvasBrush brush;
    target.begin();
    brush.drawOval(&target.device, {32, 32}, 20.0f, 0.5f, 1.0f, 0.0f);
    target.end();
    EXPECT_GT(target.alpha(32, 12), 0); // outer ring top
    EXPECT_GT(target.alpha(51, 32), 0); // outer ring right
    EXPECT_GT(target.alpha(32, 22), 0); // fall-off ring at radius 10
    EXPECT_EQ(target.alpha(32, 32), 0);
    // Radius 15 lies between the fall-off ring at 10 and the outer ring at 20, so the space
    // between them must stay clear.
    EXPECT_EQ(target.alpha(32, 17), 0);
    EXPECT_EQ(target.alpha(2, 2), 0);
    brush.deleteGL();
}

TEST(DrawGLCanvasBrush, DeleteGLFreesTheTipTexture) {
    QUARVEL_REQUIRE_GL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    OverlayTarget target(8, 8);
    unsigned probe = 0;
    // Generating and deleting one name shows where the driver hands out names next, before the
    // brush creates anything.
    gl->glGenTextures(1, &probe);
    gl->glDeleteTextures(1, &probe);
    DrawGLCanvasBrush brush;
    brush.initGL();
    brush.deleteGL();
    // The name deleteGL freed is free again: nothing was left behind.
    unsigned next = 0;
    gl->glGenTextures(1, &next);
    // If a texture were left behind, the next name would move past it and this loop would find it.
    // When next equals probe the loop has nothing to check.
    for (unsigned n = probe; n < next; ++n)
        EXPECT_FALSE(gl->glIsTexture(n)) << n;
    gl->glDeleteTextures(1, &next);
}

} // namespace DrawGLCanvasBrushTestCases
