/*
 * Checks the rectangle drawer in two stages: corner positions computed on the CPU, then pixels
 * read back after drawing. drawFill() covers a rectangle with two triangles, optionally turned
 * about its centre, textured or flipped, and drawPoly() traces its four corners as an outline. GL
 * objects are created on the first draw that has something to show and stay until deleteGL().
 */
#include "Viewport/DrawGL2FastRect2D.h"

#include "Base/GL/StageTexture.h"
#include "GL2TestContext.h"
#include "StageOverlayTarget.h"

#include <QOpenGLFunctions_2_1>

#include <cmath>

namespace DrawGL2FastRect2DTestCases {

using G3D::Vector3;

TEST(DrawGL2FastRect2D, FillPositionsPlainAndFlipped) {
    Vector3 p[6];
    const G3D::Rect2D r = G3D::Rect2D::xyxy(1, 2, 5, 8);
    DrawGL2FastRect2D::fillPositions(r, 0.0f, false, p);
    // Two triangles share the diagonal from (1, 2) to (5, 8), which is why those two corners
    // appear twice.
    const Vector3 plain[6] = {{1, 2, 0}, {5, 2, 0}, {5, 8, 0}, {1, 2, 0}, {5, 8, 0}, {1, 8, 0}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p[i], plain[i]) << i;
    DrawGL2FastRect2D::fillPositions(r, 0.0f, true, p);
    // Flipping swaps y0 and y1 in all six vertices and leaves x alone: y 2 becomes 8 and 8 becomes
    // 2. The covered area is the same, so only a texture shows the difference.
    const Vector3 flipped[6] = {{1, 8, 0}, {5, 8, 0}, {5, 2, 0}, {1, 8, 0}, {5, 2, 0}, {1, 2, 0}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p[i], flipped[i]) << i;
}

TEST(DrawGL2FastRect2D, AngleZeroAndFullTurnGiveTheSameCorners) {
    Vector3 a[6], b[6];
    const G3D::Rect2D r = G3D::Rect2D::xyxy(10, 15, 30, 25);
    DrawGL2FastRect2D::fillPositions(r, 0.0f, false, a);
    // The float nearest to 2 pi is not an exact full turn, so the corners are compared with a
    // tolerance.
    DrawGL2FastRect2D::fillPositions(r, float(2 * M_PI), false, b);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, 1e-4) << i;
        EXPECT_NEAR(a[i].y, b[i].y, 1e-4) << i;
    }
}

TEST(DrawGL2FastRect2D, QuarterTurnAboutTheCentre) {
    Vector3 p[4];
    // Centre (20, 20), a = pi/2: x' = cx + dy, y' = cy - dx.
    DrawGL2FastRect2D::outlinePositions(G3D::Rect2D::xyxy(10, 15, 30, 25), float(M_PI / 2), p);
    // The first corner (10, 15) has dx = -10 and dy = -5, giving x' = 20 - 5 = 15 and y' = 20 + 10
    // = 30. The corners keep their order, so the turned outline starts at (15, 30).
    const Vector3 expected[4] = {{15, 30, 0}, {15, 10, 0}, {25, 10, 0}, {25, 30, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(p[i].y, expected[i].y, 1e-4) << i;
    }
}

TEST(DrawGL2FastRect2D, EmptyRectangleDrawsNothingAndStaysUninitialised) {
    QUARVEL_REQUIRE_GL2();
    StageOverlayTarget target(16, 16);
    DrawGL2FastRect2D rect;
    target.begin();
    // An empty rectangle has to return before any GL object is made, which the initialised() check
    // below pins for the fill and the outline together.
    rect.drawFill(&target.device, G3D::Rect2D::empty(), 0.0f, G3D::Color4(1, 1, 1, 1), nullptr, false);
    rect.drawPoly(&target.device, G3D::Rect2D::empty(), 0.0f, G3D::Color4(1, 1, 1, 1), 1.0f);
    target.end();
    EXPECT_FALSE(rect.initialised());
    EXPECT_EQ(target.count(), 0);
}

TEST(DrawGL2FastRect2D, FillsOutlinesAndTurns) {
    QUARVEL_REQUIRE_GL2();
    StageOverlayTarget target(40, 40);
    DrawGL2FastRect2D rect;
    target.begin();
    rect.drawFill(&target.device, G3D::Rect2D::xyxy(4, 6, 14, 10), 0.0f, G3D::Color4(1, 0, 0, 1), nullptr, false);
    target.end();
    // Integer edges fall on pixel borders, so the fill covers exactly columns 4 to 13 and rows 6
    // to 9; column 14 is already outside.
    EXPECT_EQ(target.count(), 10 * 4);
    EXPECT_EQ(target.at(4, 6)[0], 255);
    EXPECT_EQ(target.at(4, 6)[1], 0);
    EXPECT_EQ(target.alpha(14, 6), 0);

    // A quarter turn of 20 x 4 about (20, 20) stands 4 wide and 20 high.
    target.begin();
    rect.drawFill(&target.device, G3D::Rect2D::xyxy(10, 18, 30, 22), float(M_PI / 2), G3D::Color4(1, 1, 1, 1), nullptr,
                  false);
    target.end();
    EXPECT_EQ(target.alpha(20, 11), 255);
    EXPECT_EQ(target.alpha(20, 28), 255);
    // Columns 12 and 27 lie inside the unturned rectangle, which spans x 10 to 30, but outside the
    // turned one at x 18 to 22. They would be filled if the angle were ignored.
    EXPECT_EQ(target.alpha(12, 20), 0);
    EXPECT_EQ(target.alpha(27, 20), 0);

    target.begin();
    // Half-pixel edges put the one-pixel lines on pixel centres: y 5.5 lights row 5 and y 15.5
    // lights row 15.
    rect.drawPoly(&target.device, G3D::Rect2D::xyxy(5.5f, 5.5f, 25.5f, 15.5f), 0.0f, G3D::Color4(1, 1, 1, 1), 1.0f);
    target.end();
    EXPECT_EQ(target.alpha(15, 5), 255);  // top edge
    EXPECT_EQ(target.alpha(15, 15), 255); // bottom edge
    EXPECT_EQ(target.alpha(5, 10), 255);  // left edge
    EXPECT_EQ(target.alpha(15, 10), 0);   // inside stays empty
    rect.deleteGL();
    EXPECT_FALSE(rect.initialised());
}

TEST(DrawGL2FastRect2D, TextureDrawsUprightAndFlipped) {
    QUARVEL_REQUIRE_GL2();
    StageOverlayTarget target(8, 8);
    QOpenGLFunctions_2_1* gl = target.device.gl();
    // 1 x 2 texture: first row (t = 0) red, second (t = 1) green.
    const unsigned char texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    GLuint name = 0;
    gl->glGenTextures(1, &name);
    gl->glBindTexture(GL_TEXTURE_2D, name);
    // Only level 0 is uploaded, and GL's default minifying filter wants mipmaps, so without this
    // the texture would be incomplete. Nearest filtering also keeps red and green from mixing.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    auto wrapper = G3D::Texture::createGLWrapper("test", name, 1, 2);
    DrawGL2FastRect2D rect;
    // Stretched over 8 rows, one texel row fills y 0 to 3 and the other y 4 to 7. The samples at y
    // 1 and y 6 sit well inside the two halves.
    for (bool flip : {false, true}) {
        target.begin();
        rect.drawFill(&target.device, G3D::Rect2D::xyxy(0, 0, 8, 8), 0.0f, G3D::Color4(1, 1, 1, 1), wrapper, flip);
        target.end();
        // Texture row 0 sits at the rectangle's y0 (the top) unless flipped.
        EXPECT_EQ(target.at(4, 1)[0], flip ? 0 : 255) << flip;
        EXPECT_EQ(target.at(4, 6)[1], flip ? 0 : 255) << flip;
        EXPECT_EQ(target.at(4, 1)[1], flip ? 255 : 0) << flip;
    }
    rect.deleteGL();
    gl->glDeleteTextures(1, &name);
}

} // namespace DrawGL2FastRect2DTestCases
