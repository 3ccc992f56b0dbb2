#include "Base/ImageOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using G3D::uint8;
using Bytes = std::vector<uint8>;

namespace {

struct WarpCase {
    const char* name;
    Bytes src;
    int srcWidth;
    int srcHeight;
    double coeffs[2][3];
    int dstWidth;
    int dstHeight;
    // Expected destination, 7 where the pixel must stay untouched.
    Bytes expected;
};

} // namespace

TEST(ImageOpsAffineTest, WarpAffineLinearMatchesHandComputedPixels) {
    const WarpCase cases[] = {
        {"identity copies", {10, 20, 30, 40, 50, 60}, 3, 2, {{1, 0, 0}, {0, 1, 0}}, 3, 2, {10, 20, 30, 40, 50, 60}},
        // Column 0's centre maps back to x = -0.5, outside the source.
        {"shift leaves the uncovered column",
         {10, 20, 30, 40, 50, 60},
         3,
         2,
         {{1, 0, 1}, {0, 1, 0}},
         4,
         2,
         {7, 10, 20, 30, 7, 40, 50, 60}},
        // Centres 0.5 .. 3.5 map to 0.25 .. 1.75: samples -0.25, 0.25, 0.75, 1.25
        // between the source centres 0 and 1 (edge replicated).
        {"scale by two blends neighbours",
         {0, 100},
         2,
         1,
         {{2, 0, 0}, {0, 2, 0}},
         4,
         2,
         {0, 25, 75, 100, 0, 25, 75, 100}},
        // (x, y) -> (2 - y, x): dst (0,0) reads src (0.5, 1.5), (1,0) reads (0.5, 0.5).
        {"quarter turn", {1, 2, 3, 4}, 2, 2, {{0, -1, 2}, {1, 0, 0}}, 2, 2, {3, 1, 4, 2}},
        // Half of 10 and 21 is 15.5, rounded to 16.
        {"rounds to nearest", {10, 21}, 2, 1, {{1, 0, -0.5}, {0, 1, 0}}, 1, 1, {16}},
    };
    for (const WarpCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes dst(size_t(c.dstWidth) * c.dstHeight, 7);
        ASSERT_TRUE(ImageOps::warpAffineLinear1(c.src.data(), size_t(c.srcWidth), c.srcWidth, c.srcHeight, dst.data(),
                                                size_t(c.dstWidth), c.dstWidth, c.dstHeight, c.coeffs));
        EXPECT_EQ(dst, c.expected);
    }
}

TEST(ImageOpsAffineTest, WarpHonoursRowSteps) {
    // 2 x 2 source in rows of 3 bytes, destination rows of 4 bytes.
    const Bytes src = {1, 2, 99, 3, 4, 99};
    Bytes dst(8, 7);
    const double identity[2][3] = {{1, 0, 0}, {0, 1, 0}};
    ASSERT_TRUE(ImageOps::warpAffineLinear1(src.data(), 3, 2, 2, dst.data(), 4, 2, 2, identity));
    EXPECT_EQ(dst, (Bytes{1, 2, 7, 7, 3, 4, 7, 7}));
}

TEST(ImageOpsAffineTest, WarpRefusesSingularTransformsAndEmptyImages) {
    const Bytes src = {1, 2, 3, 4};
    Bytes dst(4, 7);
    const double singular[2][3] = {{1, 2, 0}, {2, 4, 0}};
    EXPECT_FALSE(ImageOps::warpAffineLinear1(src.data(), 2, 2, 2, dst.data(), 2, 2, 2, singular));
    const double identity[2][3] = {{1, 0, 0}, {0, 1, 0}};
    EXPECT_FALSE(ImageOps::warpAffineLinear1(src.data(), 2, 0, 2, dst.data(), 2, 2, 2, identity));
    EXPECT_FALSE(ImageOps::warpAffineLinear1(src.data(), 2, 2, 2, dst.data(), 2, 2, 0, identity));
    const double notFinite[2][3] = {{1, 0, NAN}, {0, 1, 0}};
    EXPECT_FALSE(ImageOps::warpAffineLinear1(src.data(), 2, 2, 2, dst.data(), 2, 2, 2, notFinite));
    EXPECT_EQ(dst, Bytes(4, 7));
}

TEST(ImageOpsAffineTest, AffineBoundSpansTheMappedCorners) {
    // A quarter turn of a 4 x 2 rectangle with a shift: corners (0,0), (4,0),
    // (0,2), (4,2) go to (5,1), (5,5), (3,1), (3,5).
    const double turn[2][3] = {{0, -1, 5}, {1, 0, 1}};
    double bound[2][2];
    ImageOps::affineBound(4, 2, turn, bound);
    EXPECT_DOUBLE_EQ(bound[0][0], 3.0);
    EXPECT_DOUBLE_EQ(bound[0][1], 1.0);
    EXPECT_DOUBLE_EQ(bound[1][0], 5.0);
    EXPECT_DOUBLE_EQ(bound[1][1], 5.0);

    // 45 degrees of a unit square: x from -sqrt(1/2) to sqrt(1/2), y from 0 to sqrt(2).
    const double h = std::sqrt(0.5);
    const double diagonal[2][3] = {{h, -h, 0}, {h, h, 0}};
    ImageOps::affineBound(1, 1, diagonal, bound);
    EXPECT_NEAR(bound[0][0], -h, 1e-12);
    EXPECT_NEAR(bound[1][0], h, 1e-12);
    EXPECT_NEAR(bound[0][1], 0.0, 1e-12);
    EXPECT_NEAR(bound[1][1], 2.0 * h, 1e-12);
}
