/*
 * Checks how a line is widened into a band on one side of its points, and how that band is drawn.
 * buildVertices() gives each point six vertices, which hold the quad of the segment ending there,
 * and a closed loop adds six more for the way back. Slots without a segment are filled with zeros,
 * so the vertex count depends only on the point count and type, and a later draw of equal count
 * can reuse the buffer.
 */
#include "Viewport/DrawGLFastLine.h"

#include "GLTestContext.h"
#include "OverlayTarget.h"

namespace DrawGLFastLineTestCases {

namespace {

using G3D::Vector2;

G3D::Array<Vector2> pts(std::initializer_list<Vector2> l) { return G3D::Array<Vector2>(l); }

// Tests the half-open range from..to. Vertices that are all zero form triangles without area, so
// such a slot draws nothing.
bool allZero(const G3D::Array<Vector2>& v, int from, int to) {
    for (int i = from; i < to; ++i)
        if (v[i] != Vector2::zero())
            return false;
    return true;
}

} // namespace

TEST(DrawGLFastLine, VertexCountPerType) {
    // Six vertices per point: 4 * 6 = 24, and (4 + 1) * 6 = 30 with the closing segment.
    EXPECT_EQ(DrawGLFastLine::vertexCount(4, DrawGLFastLine::Segments), 24);
    EXPECT_EQ(DrawGLFastLine::vertexCount(4, DrawGLFastLine::OpenStrip), 24);
    EXPECT_EQ(DrawGLFastLine::vertexCount(4, DrawGLFastLine::ClosedLoop), 30);
}

TEST(DrawGLFastLine, StripQuadLiesOnTheNormalSide) {
    G3D::Array<Vector2> v;
    // Left to right: u = (1, 0), normal (0, -1): the band runs above the points.
    DrawGLFastLine::buildVertices(pts({{10, 20}, {30, 20}}), DrawGLFastLine::OpenStrip, 3.0f, v);
    ASSERT_EQ(v.size(), 12);
    EXPECT_TRUE(allZero(v, 0, 6));
    // Outer start, start, end, then outer end, end, outer start. With y growing downwards, the
    // outer side at 20 - 3 = 17 is above the line.
    const Vector2 expected[6] = {{10, 17}, {10, 20}, {30, 20}, {30, 17}, {30, 20}, {10, 17}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[6 + i], expected[i]) << i;
}

TEST(DrawGLFastLine, LoopAddsTheClosingSegment) {
    G3D::Array<Vector2> v;
    DrawGLFastLine::buildVertices(pts({{0, 0}, {10, 0}, {10, 10}}), DrawGLFastLine::ClosedLoop, 2.0f, v);
    ASSERT_EQ(v.size(), 24);
    // Closing segment (10, 10) -> (0, 0): u = (-1, -1)/sqrt2, normal (-1, 1)/sqrt2.
    const float s = 2.0f / std::sqrt(2.0f);
    // The closing quad is the fourth slot, so it starts at vertex 18. Its outer corner is (10, 10)
    // moved by 1.414 left and down.
    EXPECT_NEAR(v[18].x, 10 - s, 1e-5f);
    EXPECT_NEAR(v[18].y, 10 + s, 1e-5f);
    EXPECT_EQ(v[19], Vector2(10, 10));
    EXPECT_EQ(v[20], Vector2(0, 0));
}

TEST(DrawGLFastLine, SegmentsIgnoreAnOddLastPoint) {
    G3D::Array<Vector2> v;
    DrawGLFastLine::buildVertices(pts({{0, 0}, {0, 10}, {50, 50}}), DrawGLFastLine::Segments, 1.0f, v);
    ASSERT_EQ(v.size(), 18);
    EXPECT_TRUE(allZero(v, 0, 6));
    EXPECT_EQ(v[7], Vector2(0, 0));
    EXPECT_EQ(v[8], Vector2(0, 10));
    EXPECT_EQ(v[6], Vector2(1, 0)); // u = (0, 1), normal (1, 0)
    // The third point has no partner; its slot is zeroed, not joined to the point before.
    EXPECT_TRUE(allZero(v, 12, 18));
}

TEST(DrawGLFastLine, ZeroLengthSegmentAndUnknownTypeHaveNoArea) {
    G3D::Array<Vector2> v;
    DrawGLFastLine::buildVertices(pts({{5, 5}, {5, 5}}), DrawGLFastLine::OpenStrip, 4.0f, v);
    // There is no direction to normalise, so the whole quad must collapse onto the point instead
    // of turning into NaN.
    for (int i = 6; i < 12; ++i)
        EXPECT_EQ(v[i], Vector2(5, 5));
    // Type 7 is none of the three tested types. The array still holds the points at (5, 5), so
    // zeros throughout show that it was rewritten.
    DrawGLFastLine::buildVertices(pts({{0, 0}, {9, 9}}), 7, 4.0f, v);
    EXPECT_TRUE(allZero(v, 0, v.size()));
}

TEST(DrawGLFastLine, DrawsBandBesideTheSegmentAndReusesItsBuffer) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(32, 32);
    DrawGLFastLine line;
    const G3D::Color4 red(1, 0, 0, 1);

    target.begin();
    // Vertical strip downward at x = 8: u = (0, 1), normal (1, 0): band x 8..12.
    line.draw(&target.device, pts({{8, 4}, {8, 28}, {8, 28}}), DrawGLFastLine::OpenStrip, red, 4.0f);
    target.end();
    // Pixel centres decide coverage: 11.5 lies within 8..12 and 12.5 does not. The doubled last
    // point adds a slot without area, which brings the count to the 18 vertices that the loop
    // below also needs.
    EXPECT_EQ(target.alpha(9, 16), 255);
    EXPECT_EQ(target.at(11, 16)[0], 255);
    EXPECT_EQ(target.alpha(7, 16), 0);
    EXPECT_EQ(target.alpha(12, 16), 0);
    EXPECT_EQ(target.alpha(9, 2), 0);
    const auto buffer = line.vertexBuffer();

    // A loop of two points has the same vertex count (18): the buffer stays,
    // and the old third slot is rewritten, leaving no stray band at x 8..12.
    target.begin();
    line.draw(&target.device, pts({{20, 10}, {28, 10}}), DrawGLFastLine::ClosedLoop, red, 2.0f);
    target.end();
    EXPECT_EQ(line.vertexBuffer(), buffer);
    EXPECT_EQ(target.alpha(9, 16), 0);
    // From left to right the normal points up and fills rows 8 and 9; on the way back it points
    // down and fills rows 10 and 11. A loop of two points is therefore a band of twice the width.
    EXPECT_EQ(target.alpha(24, 8), 255);  // above the forward segment
    EXPECT_EQ(target.alpha(24, 11), 255); // below, from the closing segment
    line.deleteGL();
}

TEST(DrawGLFastLine, DeleteGLReleasesTheBuffer) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(8, 8);
    DrawGLFastLine line;
    target.begin();
    line.draw(&target.device, pts({{0, 0}, {8, 8}}), DrawGLFastLine::OpenStrip, G3D::Color4(1, 1, 1, 1), 1.0f);
    target.end();
    ASSERT_TRUE(line.vertexBuffer());
    // The name is read before deleteGL(), so that GL itself can be asked afterwards whether the
    // buffer still exists.
    const unsigned name = line.vertexBuffer()->openGLName();
    EXPECT_TRUE(G3D::Core::glFunctions()->glIsBuffer(name));
    line.deleteGL();
    EXPECT_FALSE(line.initialised());
    EXPECT_FALSE(G3D::Core::glFunctions()->glIsBuffer(name));
}

} // namespace DrawGLFastLineTestCases
