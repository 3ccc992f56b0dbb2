/*
 * Warps small one-channel images through 2 x 3 affine matrices and compares the resulting bytes.
 * The whole-image warp is first held to hand-computed pixels and to pinned checksums. Its output
 * then serves as the reference for AffineLinearWarp1, which samples rows in pieces from the plain
 * source, a padded copy or packed neighbour words. Destinations are filled with 7 beforehand, so a
 * pixel the warp leaves alone can be told from one it writes.
 */
#include "Base/ImageOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ImageOpsAffineTestCases {

using G3D::uint8;
using Bytes = std::vector<uint8>;

namespace {

// One warp small enough to work out by hand. Source and destination rows follow each other without
// gaps, so the width also serves as the row step.
struct WarpCase {
    const char* name;
    Bytes src;
    int srcWidth;
    int srcHeight;
    // Maps source to destination: x' = c[0][0] * x + c[0][1] * y + c[0][2], and y' likewise from
    // the second row. Pixel centres lie at half coordinates, so a destination pixel is found by
    // mapping its centre back through the inverse.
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
    // The filler of 99 must not show up in the result, and the two spare bytes of each destination
    // row must keep their 7.
    Bytes dst(8, 7);
    const double identity[2][3] = {{1, 0, 0}, {0, 1, 0}};
    ASSERT_TRUE(ImageOps::warpAffineLinear1(src.data(), 3, 2, 2, dst.data(), 4, 2, 2, identity));
    EXPECT_EQ(dst, (Bytes{1, 2, 7, 7, 3, 4, 7, 7}));
}

TEST(ImageOpsAffineTest, WarpRefusesSingularTransformsAndEmptyImages) {
    const Bytes src = {1, 2, 3, 4};
    Bytes dst(4, 7);
    // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0 and no inverse
    // exists to map pixels back.
    const double singular[2][3] = {{1, 2, 0}, {2, 4, 0}};
    EXPECT_FALSE(ImageOps::warpAffineLinear1(src.data(), 2, 2, 2, dst.data(), 2, 2, 2, singular));
    const double identity[2][3] = {{1, 0, 0}, {0, 1, 0}};
    // First the source has no width, then the destination has no height.
    EXPECT_FALSE(ImageOps::warpAffineLinear1(src.data(), 2, 0, 2, dst.data(), 2, 2, 2, identity));
    EXPECT_FALSE(ImageOps::warpAffineLinear1(src.data(), 2, 2, 2, dst.data(), 2, 2, 0, identity));
    const double notFinite[2][3] = {{1, 0, NAN}, {0, 1, 0}};
    EXPECT_FALSE(ImageOps::warpAffineLinear1(src.data(), 2, 2, 2, dst.data(), 2, 2, 2, notFinite));
    // A refused warp must not have written anything.
    EXPECT_EQ(dst, Bytes(4, 7));
}

TEST(ImageOpsAffineTest, AffineBoundSpansTheMappedCorners) {
    // A quarter turn of a 4 x 2 rectangle with a shift: corners (0,0), (4,0),
    // (0,2), (4,2) go to (5,1), (5,5), (3,1), (3,5).
    const double turn[2][3] = {{0, -1, 5}, {1, 0, 1}};
    // bound[0] receives the low corner and bound[1] the high one, each as x then y.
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

namespace {

// A warp described by scale, rotation in radians and shear, with the checksum its whole
// destination must have. Any change in rounding or coverage changes the checksum, even if the
// picture looks the same.
struct PinnedWarp {
    const char* name;
    int srcWidth;
    int srcHeight;
    double scaleX;
    double scaleY;
    double rotation;
    double shear;
    uint64_t checksum;
};

// Folds each byte in by xor and then a multiplication that wraps at 64 bits. Since the
// multiplication follows every byte, the order of the bytes counts, not just their values.
uint64_t checksum(const Bytes& bytes) {
    uint64_t hash = 1469598103934665603ull;
    for (uint8 b : bytes) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

// The exact bytes of warps turned, scaled, sheared and mirrored, as brush tips
// are; then the same bytes again when each row is sampled in pieces, from the
// plain source and from its padded copy.
TEST(ImageOpsAffineTest, RowSpansGiveTheWholeWarpsExactBytes) {
    const PinnedWarp cases[] = {
        {"identity", 23, 17, 1.0, 1.0, 0.0, 0.0, 2354499249627930754ull},
        {"enlarged and turned", 23, 17, 2.7, 2.7, 0.7, 0.0, 15726153725577122235ull},
        {"squeezed and turned back", 64, 64, 1.27, 0.6, -2.3, 0.0, 11689484184715819734ull},
        {"shrunk", 64, 64, 0.19, 0.23, 0.3, 0.0, 11383798080675618109ull},
        {"quarter turn of a strip", 40, 3, 3.1, 3.1, 1.5707964, 0.0, 9042781208821524150ull},
        {"sheared and mirrored", 23, 17, -1.6, 1.2, 0.1, 0.9, 969050556427954698ull},
        {"nearly edge on", 31, 29, 4.0, 0.05, 2.9, 0.0, 6936202917705034009ull},
    };
    for (const PinnedWarp& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes src(size_t(c.srcWidth) * size_t(c.srcHeight));
        for (int y = 0; y < c.srcHeight; ++y) {
            // The x * y term makes the step between neighbours differ from row to row, so a sample
            // from the wrong row or column is likely to show. Pixel (1, 1) is 37 + 91 + 7 = 135.
            for (int x = 0; x < c.srcWidth; ++x)
                src[size_t(y) * size_t(c.srcWidth) + size_t(x)] = uint8((x * 37 + y * 91 + x * y * 7) % 256);
        }
        const double co = std::cos(c.rotation);
        const double si = std::sin(c.rotation);
        // Scales first, then turns; the shear adds a share of y to x. The shift stays zero until
        // the bound is known, because it is derived from that bound.
        double coeffs[2][3] = {{co * c.scaleX, si * c.scaleY + c.shear, 0.0}, {-si * c.scaleX, co * c.scaleY, 0.0}};
        double bound[2][2];
        ImageOps::affineBound(c.srcWidth, c.srcHeight, coeffs, bound);
        const int w = int(std::ceil(bound[1][0] - bound[0][0]));
        const int h = int(std::ceil(bound[1][1] - bound[0][1]));
        // The corner (0, 0) maps to itself, so the low bound is never above zero. The shift is a
        // whole number of pixels: a low bound of -3.4 gives a shift of 3 and puts the edge at
        // -0.4, less than a pixel outside.
        coeffs[0][2] = -std::ceil(bound[0][0]);
        coeffs[1][2] = -std::ceil(bound[0][1]);
        // Pixels that stay 7 are part of the checksum too, so it pins which pixels are covered as
        // well as their values.
        Bytes whole(size_t(w) * size_t(h), 7);
        ASSERT_TRUE(ImageOps::warpAffineLinear1(src.data(), size_t(c.srcWidth), c.srcWidth, c.srcHeight, whole.data(),
                                                size_t(w), w, h, coeffs));
        EXPECT_EQ(checksum(whole), c.checksum);

        Bytes padded;
        ImageOps::padReplicated1(src.data(), size_t(c.srcWidth), c.srcWidth, c.srcHeight, padded);
        // A null pad samples the plain source, the other pass its padded copy. The casts give both
        // entries one type, which the braced list needs.
        for (const uint8* pad : {static_cast<const uint8*>(nullptr), static_cast<const uint8*>(padded.data())}) {
            SCOPED_TRACE(pad ? "padded" : "plain");
            ImageOps::AffineLinearWarp1 warp;
            ASSERT_TRUE(warp.init(src.data(), size_t(c.srcWidth), c.srcWidth, c.srcHeight, w, coeffs, pad));
            Bytes pieces(size_t(w) * size_t(h), 7);
            for (int v = 0; v < h; ++v) {
                // The first length varies with the row, so that the cuts fall on different
                // columns. In row 0 the lengths run 1, 9, 4, 24; at a width of 23 the pieces start
                // at columns 0, 1, 10 and 14, and the last one has to be clipped.
                uint8* row = pieces.data() + size_t(v) * size_t(w);
                // Pieces of 1 to 45 columns, the last reaching past the row.
                for (int u = 0, length = 1 + v % 7; u < w; u += length, length = (length * 5 + 3) % 45 + 1) {
                    // The output pointer is that of column u, not of the row's start, while the
                    // returned run counts its columns from the start of the row. It must stay
                    // within both the piece asked for and the row.
                    const ImageOps::AffineLinearWarp1::Run run = warp.sampleRow(v, u, length, row + u);
                    ASSERT_GE(run.first, u);
                    ASSERT_LE(run.first + run.count, std::min(u + length, w));
                }
            }
            // Equal bytes mean that neither the cuts between pieces nor the padded copy leave a
            // trace, and that uncovered pixels were left alone here too.
            EXPECT_EQ(pieces, whole);
        }
    }
}

TEST(ImageOpsAffineTest, NeighbourWordsHoldEachPaddedPixelWithItsNeighbours) {
    // 1 2 3
    // 4 5 6, padded by repeating its edge.
    const Bytes src = {1, 2, 3, 4, 5, 6};
    std::vector<G3D::uint32> words;
    ImageOps::neighbourQuads1(src.data(), 3, 3, 2, words);
    // One pixel of padding on each side turns 3 x 2 into 5 x 4, and each padded pixel has its
    // word. The word of column x in row y is at y * 5 + x.
    ASSERT_EQ(words.size(), size_t(5 * 4));
    // The lowest byte is the pixel itself, followed by its right, lower and lower right
    // neighbours.
    auto word = [](G3D::uint32 a, G3D::uint32 b, G3D::uint32 c, G3D::uint32 d) {
        return a | (b << 8) | (c << 16) | (d << 24);
    };
    // The padded corner, a top edge word, an inner one and the last column
    // and row, which repeat the padding.
    EXPECT_EQ(words[0], word(1, 1, 1, 1));
    EXPECT_EQ(words[2], word(2, 3, 2, 3));
    // Row 1, column 1 of the padded image is the source's first pixel; its word is 0x05040201.
    EXPECT_EQ(words[5 + 1], word(1, 2, 4, 5));
    EXPECT_EQ(words[5 + 4], word(3, 3, 6, 6));
    // This is the bottom padding row. Nothing lies below it, so the lower pair repeats the upper
    // one.
    EXPECT_EQ(words[3 * 5 + 2], word(5, 6, 5, 6));
    // Without a source the vector must be emptied, or the words of the last image would remain in
    // it.
    ImageOps::neighbourQuads1(nullptr, 3, 3, 2, words);
    EXPECT_TRUE(words.empty());
}

// Sampling from the neighbour words gives the whole warp's bytes, row pieces
// and all, as the plain source does.
TEST(ImageOpsAffineTest, NeighbourWordsGiveThePlainWarpsBytes) {
    struct Case {
        const char* name;
        int width;
        int height;
        double scaleX;
        double scaleY;
        double rotation;
    };
    const Case cases[] = {
        {"identity", 19, 13, 1.0, 1.0, 0.0},
        {"enlarged and turned", 23, 17, 2.3, 1.9, 0.6},
        {"shrunk and turned back", 64, 40, 0.4, 0.7, -2.2},
        {"mirrored strip", 40, 3, -3.0, 2.5, 1.5707964},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes src(size_t(c.width) * size_t(c.height));
        // The division yields the row, so each row starts with an extra offset of 11. In the 19
        // pixel wide image, pixel 20 is (1060 + 11) % 256 = 47.
        for (size_t i = 0; i < src.size(); ++i)
            src[i] = uint8((i * 53 + i / size_t(c.width) * 11) % 256);
        const double co = std::cos(c.rotation);
        const double si = std::sin(c.rotation);
        // The same turn and scale as in the pinned warps, without shear. A negative scaleX mirrors
        // the image.
        double coeffs[2][3] = {{co * c.scaleX, si * c.scaleY, 0.0}, {-si * c.scaleX, co * c.scaleY, 0.0}};
        double bound[2][2];
        ImageOps::affineBound(c.width, c.height, coeffs, bound);
        const int w = int(std::ceil(bound[1][0] - bound[0][0]));
        const int h = int(std::ceil(bound[1][1] - bound[0][1]));
        coeffs[0][2] = -std::ceil(bound[0][0]);
        coeffs[1][2] = -std::ceil(bound[0][1]);
        Bytes whole(size_t(w) * size_t(h), 7);
        ASSERT_TRUE(ImageOps::warpAffineLinear1(src.data(), size_t(c.width), c.width, c.height, whole.data(), size_t(w),
                                                w, h, coeffs));
        std::vector<G3D::uint32> words;
        ImageOps::neighbourQuads1(src.data(), size_t(c.width), c.width, c.height, words);
        ImageOps::AffineLinearWarp1 warp;
        // The padded copy is passed as null, so the words are all that sets this warp apart from
        // the plain one.
        ASSERT_TRUE(warp.init(src.data(), size_t(c.width), c.width, c.height, w, coeffs, nullptr, words.data()));
        Bytes pieces(size_t(w) * size_t(h), 7);
        for (int v = 0; v < h; ++v) {
            uint8* row = pieces.data() + size_t(v) * size_t(w);
            // Row 0 is cut into lengths 1, 10, 32 and so on. At a width of 19 the third piece
            // starts at column 11 and would end at 43, so sampleRow has to stop at the row's end
            // or it would write into the next row.
            for (int u = 0, length = 1 + v % 5; u < w; u += length, length = (length * 7 + 2) % 41 + 1)
                warp.sampleRow(v, u, length, row + u);
        }
        EXPECT_EQ(pieces, whole);
    }
}

} // namespace ImageOpsAffineTestCases
