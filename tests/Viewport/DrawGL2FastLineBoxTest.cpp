/*
 * Checks how a 3-D box is turned into line segments, first as a bare point list and then as
 * pixels. The static edgePoints() yields two points per edge, and draw() sends a box through the
 * DrawGL2FastLine that line() exposes. The point tests need no GL, while the drawing test does.
 */
#include "Viewport/DrawGL2FastLineBox.h"

#include "GL2TestContext.h"
#include "StageOverlayTarget.h"
#include "Viewport/DrawGL2FastLine.h"

namespace DrawGL2FastLineBoxTestCases {

TEST(DrawGL2FastLineBox, EdgesRunInTheirOrder) {
    // The sides 1, 2 and 3 are all different and nonzero, so swapped axes change the points and no
    // edge shrinks to nothing.
    const G3D::AABox box(G3D::Vector3(0, 0, 0), G3D::Vector3(1, 2, 3));
    const G3D::Array<G3D::Vector3> p = DrawGL2FastLineBox::edgePoints(box);
    ASSERT_EQ(p.size(), 24);
    using V = G3D::Vector3;
    // Read in pairs: three edges leave the low corner, three leave the high corner, and the last
    // six join the six corners in between.
    const V expected[24] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 2, 0}, {0, 0, 0}, {0, 0, 3}, {1, 2, 3}, {0, 2, 3},
                            {1, 2, 3}, {1, 0, 3}, {1, 2, 3}, {1, 2, 0}, {0, 0, 3}, {1, 0, 3}, {0, 2, 0}, {1, 2, 0},
                            {0, 2, 0}, {0, 2, 3}, {1, 0, 0}, {1, 0, 3}, {0, 0, 3}, {0, 2, 3}, {1, 0, 0}, {1, 2, 0}};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(p[i], expected[i]) << i;
    // Every segment is an edge of the box: its ends differ in exactly one axis.
    for (int i = 0; i < 24; i += 2) {
        const V d = p[i + 1] - p[i];
        EXPECT_EQ((d.x != 0) + (d.y != 0) + (d.z != 0), 1) << i;
    }
}

TEST(DrawGL2FastLineBox, PointBoxGivesTwelveZeroLengthSegments) {
    const G3D::Vector3 c(4, 5, 6);
    const G3D::Array<G3D::Vector3> p = DrawGL2FastLineBox::edgePoints(G3D::AABox(c));
    ASSERT_EQ(p.size(), 24);
    for (const G3D::Vector3& v : p)
        EXPECT_EQ(v, c);
}

TEST(DrawGL2FastLineBox, OutlinesTheBoxFrontFace) {
    QUARVEL_REQUIRE_GL2();
    StageOverlayTarget target(20, 20);
    DrawGL2FastLineBox box;
    target.begin();
    // Flat in z under the 2-D projection: the outline of the rectangle.
    box.draw(&target.device, G3D::AABox(G3D::Vector3(3.5f, 4.5f, 0), G3D::Vector3(15.5f, 12.5f, 0)),
             G3D::Color4(0, 1, 0, 1), 1.0f);
    target.end();
    // The half-pixel box coordinates are pixel centres: y 4.5 is row 4, x 3.5 is column 3 and x
    // 15.5 is column 15.
    EXPECT_EQ(target.at(9, 4)[1], 255);
    EXPECT_EQ(target.at(3, 8)[1], 255);
    EXPECT_EQ(target.at(15, 8)[1], 255);
    EXPECT_EQ(target.alpha(9, 8), 0);
    // Still -1 after a successful draw, so the box does not make the line keep a fixed-capacity
    // buffer.
    EXPECT_EQ(box.line()->capacity(), -1);
    box.deleteGL();
    EXPECT_FALSE(box.line()->initialised());
}

} // namespace DrawGL2FastLineBoxTestCases
