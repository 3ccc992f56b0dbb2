#include "Core/SimpleImage.h"

#include "Base/System.h"

#include <gtest/gtest.h>

#include <vector>

namespace SimpleImageResampleTestCases {

namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const SimpleImage& image) { return image.data ? Bytes(image.data, image.data + image.size) : Bytes(); }

SimpleImage imageOf(const Bytes& bytes, int w, int h) { return SimpleImage(bytes.data(), bytes.size(), w, h); }

// A w x h image of c channels whose bytes are f(x, y, channel).
template <typename F>
SimpleImage makeImage(int w, int h, int c, F f) {
    Bytes b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < c; ++k)
                b.push_back(static_cast<unsigned char>(f(x, y, k)));
    return imageOf(b, w, h);
}

} // namespace

// --- General resampler ----------------------------------------------------------------------------

TEST(SimpleImageResampleTest, NearestAtSameSizeIsAnExactCopy) {
    SimpleImage image = makeImage(7, 5, 4, [](int x, int y, int k) { return x * 31 + y * 7 + k; });
    auto copy = image.resampleImage(7, 5, true, true, false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->width, 7);
    EXPECT_EQ(copy->height, 5);
    EXPECT_EQ(bytesOf(*copy), bytesOf(image));
}

TEST(SimpleImageResampleTest, NearestPicksTruncatedSourcePositions) {
    // 4 x 4 -> 2 x 2 takes source pixels (0,0), (2,0), (0,2), (2,2); RGB.
    SimpleImage image = makeImage(4, 4, 3, [](int x, int y, int k) { return 10 * (y * 4 + x) + k; });
    auto small = image.resampleImage(2, 2, true, false, false);
    ASSERT_TRUE(small);
    EXPECT_EQ(bytesOf(*small), (Bytes{0, 1, 2, 20, 21, 22, 80, 81, 82, 100, 101, 102}));
}

TEST(SimpleImageResampleTest, SmoothEnlargementEqualsNearest) {
    SimpleImage image = makeImage(3, 2, 1, [](int x, int y, int) { return 40 * x + 100 * y; });
    for (auto [w, h] : {std::pair{7, 5}, std::pair{6, 3}, std::pair{12, 9}}) {
        auto smooth = image.resampleImage(w, h, false, false, true);
        auto nearest = image.resampleImage(w, h, false, false, false);
        ASSERT_TRUE(smooth && nearest);
        EXPECT_EQ(bytesOf(*smooth), bytesOf(*nearest)) << w << "x" << h;
    }
}

TEST(SimpleImageResampleTest, SmoothShrinkUsesTheQuarterCubic) {
    // 16 x 16 ramp v = 10 x -> 4 x 4. Pixel (1, 1): step 4, half 2, x0 = y0 = 2;
    // row samples at columns 2, 6, 10, 14 = 20, 60, 100, 140;
    // a0 = 80, a1 = -120, a2 = 80, a3 = 60 -> ((80/4 - 120)/4 + 80)/4 + 60 = 73.75,
    // the same in every row, so the column cubic gives 73.75 -> 73.
    SimpleImage ramp = makeImage(16, 16, 1, [](int x, int, int) { return 10 * x; });
    auto small = ramp.resampleImage(4, 4, false, false, true);
    ASSERT_TRUE(small);
    ASSERT_EQ(small->size, 16u);
    EXPECT_EQ(small->data[1 * 4 + 1], 73);
    // Flat images stay flat whatever the clamping at the borders.
    SimpleImage flat = makeImage(16, 16, 4, [](int, int, int k) { return 50 + k; });
    auto flatSmall = flat.resampleImage(3, 5, true, true, true);
    ASSERT_TRUE(flatSmall);
    for (size_t i = 0; i < flatSmall->size; ++i)
        ASSERT_EQ(flatSmall->data[i], 50 + i % 4);
}

TEST(SimpleImageResampleTest, SmoothShrinkOfATinySourceStaysInside) {
    // 4 x 1 -> 1 x 1: the row clamp cannot fit four samples; every sample is
    // still a pixel of the image (all 9 here).
    SimpleImage tiny = imageOf({9, 9, 9, 9}, 4, 1);
    auto one = tiny.resampleImage(1, 1, false, false, true);
    ASSERT_TRUE(one);
    EXPECT_EQ(bytesOf(*one), (Bytes{9}));
}

TEST(SimpleImageResampleTest, ResampleOfEmptyOrMismatchedImageIsNull) {
    SimpleImage empty;
    EXPECT_FALSE(empty.resampleImage(4, 4, true, true, true));
    SimpleImage grey = imageOf({1, 2, 3, 4}, 2, 2);
    EXPECT_FALSE(grey.resampleImage(4, 4, true, true, false));
    EXPECT_FALSE(grey.resampleImage(0, 4, false, false, false));
}

// --- Fast colour downscale --------------------------------------------------------------------------

TEST(SimpleImageResampleTest, DownFastColorAveragesByArea) {
    // Rows alike, R = 0 100 200 40: the antialiased halving gives 62.5 and 107.5.
    const int r[4] = {0, 100, 200, 40};
    SimpleImage image = makeImage(4, 2, 4, [&](int x, int, int k) { return k == 0 ? r[x] : (k == 3 ? 255 : 77); });
    auto half = image.resampleImageDownFastColor(2, 1);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width, 2);
    EXPECT_EQ(half->height, 1);
    EXPECT_EQ(bytesOf(*half), (Bytes{63, 77, 77, 255, 108, 77, 77, 255}));

    SimpleImage rgb = makeImage(4, 2, 3, [&](int x, int, int k) { return k == 0 ? r[x] : 77; });
    auto rgbHalf = rgb.resampleImageDownFastColor(2, 1);
    ASSERT_TRUE(rgbHalf);
    EXPECT_EQ(bytesOf(*rgbHalf), (Bytes{63, 77, 77, 108, 77, 77}));

    SimpleImage empty;
    EXPECT_FALSE(empty.resampleImageDownFastColor(2, 2));
}

// --- Grey bilinear resizes ---------------------------------------------------------------------------

TEST(SimpleImageResampleTest, GreyBilinearRoundsTheSizeUp) {
    SimpleImage flat = makeImage(20, 9, 1, [](int, int, int) { return 130; });
    auto resized = flat.resampleImageFastGreyBilinear(10.5f, 4.0f);
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->width, 11);
    EXPECT_EQ(resized->height, 4);
    EXPECT_EQ(bytesOf(*resized), Bytes(44, 130));
    // 2 -> 4 across: centres -0.25, 0.25, 0.75, 1.25 with replicated borders.
    auto wide = imageOf({0, 200}, 2, 1).resampleImageFastGreyBilinear(4.0f, 1.0f);
    ASSERT_TRUE(wide);
    EXPECT_EQ(bytesOf(*wide), (Bytes{0, 50, 150, 200}));
}

TEST(SimpleImageResampleTest, GreyBilinearOffsetInFixedPoint) {
    // Offset 0.5 on a 2 x 2 image: every weight is (128 x 128) >> 8 = 64, so
    // each output is (0 + 100 + 200 + 40) x 64 >> 8 = 85.
    SimpleImage image = imageOf({0, 100, 200, 40}, 2, 2);
    auto shifted = image.resampleImageFastGreyBilinearOffset(2.0f, 2.0f, 0.5f, 0.5f);
    ASSERT_TRUE(shifted);
    EXPECT_EQ(bytesOf(*shifted), Bytes(4, 85));
    // Offset 0: the first pixel is copied exactly.
    auto plain = image.resampleImageFastGreyBilinearOffset(2.0f, 2.0f, 0.0f, 0.0f);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->data[0], 0);
    // A quarter step across: (0 x 192 + 100 x 64) >> 8 = 25 in the first row.
    auto quarter = image.resampleImageFastGreyBilinearOffset(2.0f, 1.0f, 0.25f, 0.0f);
    ASSERT_TRUE(quarter);
    EXPECT_EQ(quarter->data[0], 25);
}

TEST(SimpleImageResampleTest, GreyBilinearOffsetStaysInsideOneRowOrColumn) {
    // Sources one pixel high or wide, followed in memory by bytes that are not
    // part of the image (255): a read past the image would show in the result.
    struct Case {
        int w, h;
        float newW, newH, offX, offY;
    };
    const std::vector<Case> cases = {
        {3, 1, 3.0f, 2.0f, 0.0f, 0.5f},
        {1, 3, 2.0f, 3.0f, 0.5f, 0.0f},
        {1, 1, 3.0f, 3.0f, 0.7f, 0.3f},
        {3, 1, 3.0f, 2.0f, 0.0f, -0.5f},
    };
    for (const Case& c : cases) {
        const size_t n = size_t(c.w * c.h);
        auto* buffer = static_cast<unsigned char*>(G3D::System::malloc(2 * n));
        for (size_t i = 0; i < 2 * n; ++i)
            buffer[i] = i < n ? 60 : 255;
        SimpleImage image(buffer, n, c.w, c.h, false);
        auto out = image.resampleImageFastGreyBilinearOffset(c.newW, c.newH, c.offX, c.offY);
        ASSERT_TRUE(out);
        for (size_t i = 0; i < out->size; ++i)
            ASSERT_LE(out->data[i], 60) << c.w << "x" << c.h << " at " << i;
        // With a flat line the weights that reach a second sample give it back.
        EXPECT_GT(out->data[0], 50) << c.w << "x" << c.h;
    }
}

// --- Crop, pad, halve, flip --------------------------------------------------------------------------------

TEST(SimpleImageResampleTest, CropClampsItsRectangle) {
    SimpleImage image = makeImage(100, 100, 1, [](int x, int y, int) { return (x + 3 * y) % 256; });
    auto corner = image.crop(-5, -5, 10, 10);
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->width, 10);
    EXPECT_EQ(corner->height, 10);
    EXPECT_EQ(bytesOf(*corner), bytesOf(makeImage(10, 10, 1, [](int x, int y, int) { return x + 3 * y; })));

    auto strip = image.crop(95, 0, 10, 10);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->width, 5);
    EXPECT_EQ(strip->height, 10);
    EXPECT_EQ(strip->data[0], 95);
    EXPECT_EQ(strip->data[1 * 5 + 4], 99 + 3);

    SimpleImage rgba = makeImage(4, 3, 4, [](int x, int y, int k) { return 16 * (y * 4 + x) + k; });
    auto middle = rgba.crop(1, 1, 2, 2);
    ASSERT_TRUE(middle);
    EXPECT_EQ(bytesOf(*middle), (Bytes{80, 81, 82, 83, 96, 97, 98, 99, 144, 145, 146, 147, 160, 161, 162, 163}));
}

TEST(SimpleImageResampleTest, Pow2SizePadsToASquare) {
    struct Case {
        int w, h, side;
    };
    for (const Case& c : {Case{3, 3, 4}, Case{1, 1, 2}, Case{64, 65, 128}, Case{2, 5, 8}}) {
        SimpleImage image = makeImage(c.w, c.h, 1, [](int, int, int) { return 7; });
        auto square = image.pow2Size();
        ASSERT_TRUE(square);
        EXPECT_EQ(square->width, c.side);
        EXPECT_EQ(square->height, c.side);
        ASSERT_EQ(square->size, size_t(c.side * c.side));
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x)
                ASSERT_EQ(square->data[y * c.side + x], (x < c.w && y < c.h) ? 7 : 0) << x << "," << y;
    }
}

TEST(SimpleImageResampleTest, FastHalfScaleAveragesTwoByTwo) {
    // 5 x 3 -> 2 x 1; the last column and row are dropped.
    SimpleImage image = makeImage(5, 3, 2, [](int x, int y, int k) { return 10 * x + 50 * y + k; });
    image.fastHalfScale(2);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    // Pixel 0: (0 + 10 + 50 + 60) / 4 = 30; pixel 1: (20 + 30 + 70 + 80) / 4 = 50.
    EXPECT_EQ(bytesOf(image), (Bytes{30, 31, 50, 51}));
    // Truncating: (1 + 2 + 2 + 2) >> 2 = 1.
    SimpleImage odd = imageOf({1, 2, 2, 2}, 2, 2);
    odd.fastHalfScale(1);
    EXPECT_EQ(bytesOf(odd), (Bytes{1}));
}

TEST(SimpleImageResampleTest, FastFlipTurnsOrMirrors) {
    SimpleImage image = makeImage(3, 2, 3, [](int x, int y, int k) { return 10 * (y * 3 + x) + k; });
    const Bytes original = bytesOf(image);
    image.fastFlip(false);
    EXPECT_EQ(bytesOf(image),
              bytesOf(makeImage(3, 2, 3, [](int x, int y, int k) { return 10 * ((1 - y) * 3 + x) + k; })));
    image.fastFlip(false);
    EXPECT_EQ(bytesOf(image), original);
    image.fastFlip(true);
    EXPECT_EQ(bytesOf(image),
              bytesOf(makeImage(3, 2, 3, [](int x, int y, int k) { return 10 * (y * 3 + 2 - x) + k; })));
    SimpleImage two = imageOf({1, 2, 3, 4}, 1, 2); // 2 channels: unchanged
    two.fastFlip(false);
    EXPECT_EQ(bytesOf(two), (Bytes{1, 2, 3, 4}));
}

} // namespace SimpleImageResampleTestCases
