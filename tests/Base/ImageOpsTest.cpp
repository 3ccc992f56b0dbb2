/*
 * Runs the ImageOps byte routines on buffers small enough to work out by hand, then compares the
 * whole output, padding included. Row steps are given in bytes and sizes in pixels, so a test can
 * address a region inside a larger image by offsetting the pointer and keeping the image's step.
 * The tests share the Bytes alias but no data, so their order does not matter. Refusals are
 * checked through the returned bool, with arguments that are otherwise valid.
 */
#include "Base/ImageOps.h"

#include <gtest/gtest.h>

#include <vector>

namespace ImageOpsTestCases {

using G3D::uint8;
using Bytes = std::vector<uint8>;

TEST(ImageOpsTest, CopyHonoursRowSteps) {
    // A 2 x 2 region of a 3 x 3 RGB image (row step 9), into rows padded to 8 bytes.
    Bytes src(27);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint8>(i);
    // The filler 0xEE (238) cannot come from src, whose values end at 26, so a write into the
    // padding would show.
    Bytes dst(16, 0xEE);
    // Offset 3 skips one pixel: the rows start at bytes 3 and 3 + 9 = 12, and 2 * 3 = 6 bytes of
    // each are copied, leaving two padding bytes per destination row.
    ASSERT_TRUE(ImageOps::copy(src.data() + 3, 9, dst.data(), 8, 2, 2, 3));
    const Bytes expected = {3, 4, 5, 6, 7, 8, 0xEE, 0xEE, 12, 13, 14, 15, 16, 17, 0xEE, 0xEE};
    EXPECT_EQ(dst, expected);
    // One pixel fits both buffers, so it is the pixel size of 2 that is refused.
    EXPECT_FALSE(ImageOps::copy(src.data(), 9, dst.data(), 8, 1, 1, 2));
}

TEST(ImageOpsTest, CopyChannel4To1TakesOneByteOfEachPixel) {
    const Bytes src = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Bytes dst(4);
    // Channel 3 of pixel p is byte 4 * p + 3, which holds 4, 8, 12 and 16; the destination is
    // packed, hence its step of 2.
    ASSERT_TRUE(ImageOps::copyChannel4To1(src.data(), 8, 3, dst.data(), 2, 2, 2));
    EXPECT_EQ(dst, (Bytes{4, 8, 12, 16}));
    ASSERT_TRUE(ImageOps::copyChannel4To1(src.data(), 8, 0, dst.data(), 2, 2, 2));
    EXPECT_EQ(dst, (Bytes{1, 5, 9, 13}));
}

TEST(ImageOpsTest, MirrorReversesRowsOrColumns) {
    // 3 x 2, three channels: pixel value = 10 * index + channel.
    Bytes image;
    for (int p = 0; p < 6; ++p)
        for (int k = 0; k < 3; ++k)
            image.push_back(static_cast<uint8>(10 * p + k));
    // Turns an image back into its pixel indices, 31 / 10 = 3 for example. The two checks inside
    // make a mirror that reversed bytes instead of whole pixels fail.
    auto pixelOrder = [](const Bytes& b) {
        std::vector<int> order;
        for (size_t i = 0; i < b.size(); i += 3) {
            EXPECT_EQ(b[i + 1], b[i] + 1);
            EXPECT_EQ(b[i + 2], b[i] + 2);
            order.push_back(b[i] / 10);
        }
        return order;
    };
    Bytes rows = image;
    // Horizontal exchanges the rows and keeps the order within them; Vertical, below, reverses
    // each row, where the middle one of three pixels stays put.
    ASSERT_TRUE(ImageOps::mirror(rows.data(), 9, 3, 2, 3, ImageOps::MirrorAxis::Horizontal));
    EXPECT_EQ(pixelOrder(rows), (std::vector<int>{3, 4, 5, 0, 1, 2}));
    Bytes columns = image;
    ASSERT_TRUE(ImageOps::mirror(columns.data(), 9, 3, 2, 3, ImageOps::MirrorAxis::Vertical));
    EXPECT_EQ(pixelOrder(columns), (std::vector<int>{2, 1, 0, 5, 4, 3}));
}

TEST(ImageOpsTest, SwapChannelsReordersAlsoInPlace) {
    Bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    // Exchanges channels 0 and 2. The table is its own inverse, so it gives the same result
    // whether read as source or as destination indices.
    const int order[4] = {2, 1, 0, 3};
    Bytes out(8);
    ASSERT_TRUE(ImageOps::swapChannels(rgba.data(), 8, out.data(), 8, 2, 1, 4, order));
    EXPECT_EQ(out, (Bytes{3, 2, 1, 4, 7, 6, 5, 8}));
    // With source and destination the same, a pixel must be read before it is overwritten: writing
    // channel by channel would turn 1, 2, 3 into 3, 2, 3.
    ASSERT_TRUE(ImageOps::swapChannels(rgba.data(), 8, rgba.data(), 8, 2, 1, 4, order));
    EXPECT_EQ(rgba, out);
    // Index 3 is out of range for three channels.
    const int bad[3] = {0, 1, 3};
    EXPECT_FALSE(ImageOps::swapChannels(rgba.data(), 6, out.data(), 6, 2, 1, 3, bad));
}

TEST(ImageOpsTest, GreyToRgbaAndSet) {
    const Bytes grey = {0, 77, 255, 9};
    Bytes rgba(16);
    ImageOps::greyToRgba(grey.data(), 2, rgba.data(), 8, 2, 2, 200);
    EXPECT_EQ(rgba, (Bytes{0, 0, 0, 200, 77, 77, 77, 200, 255, 255, 255, 200, 9, 9, 9, 200}));
    const uint8 value[3] = {1, 2, 3};
    Bytes area(12, 0);
    // Fills a column one pixel wide and two high: bytes 3 to 5 and, one step of 6 on, 9 to 11. The
    // zeros between them prove the left column untouched.
    ASSERT_TRUE(ImageOps::set(value, area.data() + 3, 6, 1, 2, 3));
    EXPECT_EQ(area, (Bytes{0, 0, 0, 1, 2, 3, 0, 0, 0, 1, 2, 3}));
}

// One single-channel resize with packed rows, so the widths also serve as row steps.
struct ResizeCase {
    Bytes src;
    int srcWidth;
    int srcHeight;
    int dstWidth;
    int dstHeight;
    bool antialias;
    Bytes expected;
};

// Tent weights worked by hand: destination centre (i + 0.5) / scale - 0.5,
// weight 1 - |j - centre| * min(scale, 1) (1 without antialiasing), border
// taps folded onto the edge pixel, normalised, rounded to nearest.
TEST(ImageOpsTest, ResizeMatchesHandComputedTentWeights) {
    // The exact halves fix the rounding: 62.5 must give 63 and 107.5 must give 108. When
    // enlarging, min(scale, 1) is 1, so both filters must agree; centre 0.25 gives 0.75 * 0 + 0.25
    // * 200 = 50.
    const std::vector<ResizeCase> cases = {
        // Enlarging 2 -> 4: centres -0.25, 0.25, 0.75, 1.25.
        {{0, 200}, 2, 1, 4, 1, false, {0, 50, 150, 200}},
        {{0, 200}, 2, 1, 4, 1, true, {0, 50, 150, 200}},
        // Shrinking 4 -> 2 without antialiasing: centres 0.5 and 2.5, two taps each.
        {{0, 100, 200, 40}, 4, 1, 2, 1, false, {50, 120}},
        // With antialiasing the tent spans 2 pixels each side: weights
        // 0.125 0.375 0.375 0.125 (first tap folded onto pixel 0):
        // 0.5*0 + 0.375*100 + 0.125*200 = 62.5; 0.125*100 + 0.375*200 + 0.5*40 = 107.5.
        {{0, 100, 200, 40}, 4, 1, 2, 1, true, {63, 108}},
        // 2 x 2 -> 1 x 1 averages all four.
        {{0, 100, 200, 40}, 2, 2, 1, 1, false, {85}},
        // Vertical only: 1 x 4 -> 1 x 2, like the antialiased row above.
        {{0, 100, 200, 40}, 1, 4, 1, 2, true, {63, 108}},
    };
    for (const ResizeCase& c : cases) {
        Bytes dst(static_cast<size_t>(c.dstWidth * c.dstHeight), 0xEE);
        const bool ok = c.antialias
                            ? ImageOps::resizeAntialiased(c.src.data(), size_t(c.srcWidth), c.srcWidth, c.srcHeight,
                                                          dst.data(), size_t(c.dstWidth), c.dstWidth, c.dstHeight, 1)
                            : ImageOps::resizeLinear(c.src.data(), size_t(c.srcWidth), c.srcWidth, c.srcHeight,
                                                     dst.data(), size_t(c.dstWidth), c.dstWidth, c.dstHeight, 1);
        ASSERT_TRUE(ok);
        EXPECT_EQ(dst, c.expected) << c.srcWidth << "x" << c.srcHeight << " -> " << c.dstWidth << "x" << c.dstHeight
                                   << " antialias " << c.antialias;
    }
}

TEST(ImageOpsTest, ResizeKeepsChannelsApartAndFlatAreasFlat) {
    // A flat RGBA colour stays that colour at any size.
    const int w = 37, h = 11;
    Bytes src;
    for (int i = 0; i < w * h; ++i)
        src.insert(src.end(), {10, 120, 250, 255});
    // Covers shrinking by uneven ratios, enlarging, and reduction to one pixel. Weights that did
    // not sum to one would shift the values, and mixed-up channels would show because the four
    // differ.
    for (auto [dw, dh] : {std::pair{5, 3}, std::pair{80, 20}, std::pair{1, 1}}) {
        Bytes dst(size_t(dw * dh * 4));
        ASSERT_TRUE(
            ImageOps::resizeAntialiased(src.data(), size_t(w) * 4, w, h, dst.data(), size_t(dw) * 4, dw, dh, 4));
        for (size_t i = 0; i < dst.size(); i += 4)
            ASSERT_EQ((Bytes{dst[i], dst[i + 1], dst[i + 2], dst[i + 3]}), (Bytes{10, 120, 250, 255}));
    }
}

TEST(ImageOpsTest, ResizeRefusesBadSizesAndChannels) {
    Bytes src(4, 1), dst(4, 0);
    EXPECT_FALSE(ImageOps::resizeLinear(src.data(), 2, 2, 2, dst.data(), 2, 0, 2, 1));
    EXPECT_FALSE(ImageOps::resizeLinear(src.data(), 2, 0, 2, dst.data(), 2, 2, 2, 1));
    // The sizes are valid here and the buffers hold 1 x 2 pixels of two bytes, so the channel
    // count is what is refused.
    EXPECT_FALSE(ImageOps::resizeAntialiased(src.data(), 2, 1, 2, dst.data(), 2, 1, 2, 2));
}

} // namespace ImageOpsTestCases
