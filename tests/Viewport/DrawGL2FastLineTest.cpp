/*
 * Checks the line drawer from its type numbers to its buffer handling. The type picks a GL
 * primitive through glMode(), and the last argument of draw() picks the buffer: a positive
 * capacity keeps one vertex buffer for later draws, while -1 uses a buffer for that draw alone.
 * The stored capacity lives in the DrawGL2FastLine object across draws until deleteGL() puts it
 * back to -1.
 */
#include "Viewport/DrawGL2FastLine.h"

#include "GL2TestContext.h"
#include "StageOverlayTarget.h"

#include <QOpenGLFunctions_2_1>

namespace DrawGL2FastLineTestCases {

namespace {

G3D::Array<G3D::Vector3> points(std::initializer_list<G3D::Vector3> list) {
    G3D::Array<G3D::Vector3> a;
    for (const G3D::Vector3& p : list)
        a.append(p);
    return a;
}

const G3D::Color4 kWhite(1, 1, 1, 1);

} // namespace

TEST(DrawGL2FastLine, TypesMapToTheirPrimitives) {
    const struct {
        int type;
        bool ok;
        unsigned mode;
    } cases[] = {{0, true, GL_LINES}, {1, true, GL_LINE_LOOP}, {2, true, GL_LINE_STRIP}, {3, false, 0}, {-1, false, 0}};
    for (const auto& c : cases) {
        // Starts as the opposite of the expected result, so a glMode() that left the flag
        // untouched would fail.
        bool ok = !c.ok;
        EXPECT_EQ(DrawGL2FastLine::glMode(c.type, ok), c.mode) << c.type;
        EXPECT_EQ(ok, c.ok) << c.type;
    }
}

TEST(DrawGL2FastLine, DrawsEachTopology) {
    QUARVEL_REQUIRE_GL2();
    StageOverlayTarget target(20, 20);
    DrawGL2FastLine line;
    // An L of two segments through pixel centres: (2.5, 5.5)-(15.5, 5.5)-(15.5, 15.5).
    const auto corner = points({{2.5f, 5.5f, 0}, {15.5f, 5.5f, 0}, {15.5f, 15.5f, 0}});
    // With three points, type 0 takes them in pairs and drops the third, so only the horizontal
    // segment appears. Type 2 joins them in sequence, type 1 also closes back to the start, and
    // the unknown type 3 draws nothing.
    struct Case {
        int type;
        bool horizontal, vertical, closing;
    } cases[] = {{0, true, false, false}, {1, true, true, true}, {2, true, true, false}, {3, false, false, false}};
    for (const Case& c : cases) {
        target.begin();
        line.draw(&target.device, corner, c.type, kWhite, 1.0f, -1);
        target.end();
        EXPECT_EQ(target.alpha(8, 5) > 0, c.horizontal) << c.type;
        EXPECT_EQ(target.alpha(15, 10) > 0, c.vertical) << c.type;
        // The closing segment of the loop runs diagonally back to (2.5, 5.5).
        EXPECT_EQ(target.alpha(9, 10) > 0, c.closing) << c.type;
    }
    EXPECT_TRUE(line.initialised());
    line.deleteGL();
    EXPECT_FALSE(line.initialised());
}

TEST(DrawGL2FastLine, FixedCapacityReusesItsBuffer) {
    QUARVEL_REQUIRE_GL2();
    StageOverlayTarget target(20, 20);
    DrawGL2FastLine line;
    const auto six = points(
        {{1.5f, 1.5f, 0}, {10.5f, 1.5f, 0}, {1.5f, 3.5f, 0}, {10.5f, 3.5f, 0}, {1.5f, 5.5f, 0}, {10.5f, 5.5f, 0}});
    target.begin();
    line.draw(&target.device, six, 0, kWhite, 1.0f, 6);
    const auto first = line.vertexBuffer();
    line.draw(&target.device, six, 0, kWhite, 1.0f, 6);
    EXPECT_EQ(line.vertexBuffer(), first);
    EXPECT_EQ(line.capacity(), 6);
    // Asking for 8 when the buffer holds 6 forces a new buffer even though the six points would
    // still fit: the requested capacity decides, not the point count.
    line.draw(&target.device, six, 0, kWhite, 1.0f, 8);
    EXPECT_NE(line.vertexBuffer(), first);
    EXPECT_EQ(line.capacity(), 8);
    // Fewer points into the capacity-8 buffer in place, then a per-draw one
    // that leaves the stored capacity alone.
    const auto eight = line.vertexBuffer();
    line.draw(&target.device, points({{1.5f, 9.5f, 0}, {10.5f, 9.5f, 0}}), 0, kWhite, 1.0f, 8);
    EXPECT_EQ(line.vertexBuffer(), eight);
    line.draw(&target.device, six, 0, kWhite, 1.0f, -1);
    EXPECT_EQ(line.capacity(), 8);
    target.end();
    // Row 9 is touched only by the two-point draw, so it proves that a partly filled buffer really
    // draws. Row 3 belongs to the six-point draws.
    EXPECT_GT(target.alpha(5, 9), 0);
    EXPECT_GT(target.alpha(5, 3), 0);
    line.deleteGL();
    EXPECT_EQ(line.capacity(), -1);
}

TEST(DrawGL2FastLine, MorePointsThanTheCapacityAreRefused) {
    QUARVEL_REQUIRE_GL2();
    StageOverlayTarget target(20, 20);
    DrawGL2FastLine line;
    target.begin();
    // Four points against a capacity of 2: the whole draw is dropped instead of being cut to two
    // points, so even the first segment is missing.
    line.draw(&target.device, points({{1.5f, 1.5f, 0}, {10.5f, 1.5f, 0}, {1.5f, 3.5f, 0}, {10.5f, 3.5f, 0}}), 0, kWhite,
              1.0f, 2);
    target.end();
    EXPECT_EQ(target.count(), 0);
    // The refused capacity of 2 is not stored either.
    EXPECT_EQ(line.capacity(), -1);
    line.deleteGL();
}

} // namespace DrawGL2FastLineTestCases
