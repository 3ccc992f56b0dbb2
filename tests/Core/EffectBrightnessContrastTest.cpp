#include "Core/EffectBrightnessContrast.h"

#include "Core/Layer.h"
#include "Core/Tile.h"

#include "PixelFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace EffectBrightnessContrastTestCases {

namespace {

Pixel adjusted(float brightness, float contrast, const Pixel& in, std::shared_ptr<Layer> mask = nullptr) {
    auto source = std::make_shared<Layer>("source");
    fillRect(*source, 0, 0, 4, 4, in);
    auto target = std::make_shared<Layer>("target");
    EffectBrightnessContrast(brightness, contrast, source, target, mask).process();
    return pixelAt(*target, 2, 2);
}

} // namespace

TEST(EffectBrightnessContrast, CurveMatchesHandComputedPixels) {
    // Intensity of (200, 100, 50) is (19595 x 200 + 38470 x 100 + 7471 x 50) >> 16 = 124.
    const struct {
        float brightness;
        float contrast;
        Pixel in;
        Pixel out;
    } cases[] = {
        {0, 0, {10, 20, 30, 255}, {10, 20, 30, 255}},
        {0.9f, 0.9f, {10, 20, 30, 255}, {10, 20, 30, 255}}, // both truncate to 0
        {20, 0, {10, 250, 30, 200}, {30, 255, 50, 200}},
        {-20, 0, {10, 250, 30, 7}, {0, 230, 10, 7}},
        // contrast 50: shift(i) = (i - 127) x 100 / 50 + 127 - i = i - 127.
        {0, 50, {200, 100, 50, 255}, {197, 97, 47, 255}},
        {0, 50, {200, 200, 200, 255}, {255, 255, 255, 255}},
        // contrast -100: shift(i) = 127 - i + b.
        {0, -100, {200, 100, 50, 255}, {203, 103, 53, 255}},
        {10, -100, {200, 100, 50, 90}, {213, 113, 63, 90}},
        // contrast -50: shift(124) = trunc(-3 x 0.5 + 3) = 1.
        {0, -50, {200, 100, 50, 255}, {201, 101, 51, 255}},
        // contrast 100: a threshold on intensity + brightness.
        {0, 100, {200, 200, 200, 99}, {255, 255, 255, 99}},
        {0, 100, {100, 100, 100, 255}, {0, 0, 0, 255}},
        {30, 100, {100, 100, 100, 255}, {255, 255, 255, 255}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(adjusted(c.brightness, c.contrast, c.in), c.out)
            << "b " << c.brightness << " c " << c.contrast << " " << pixelText(c.in);
}

TEST(EffectBrightnessContrast, IdentityTableCopiesEveryValue) {
    const std::vector<uint8_t> table = EffectBrightnessContrast::buildTable(0, 0);
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            ASSERT_EQ(table[size_t(i) * 256 + size_t(j)], j) << i << ", " << j;
}

TEST(EffectBrightnessContrast, HardEdgeKeepsTransparentPixelsUnwritten) {
    auto source = std::make_shared<Layer>("edge");
    fillRect(*source, 0, 0, 2, 1, Pixel{10, 20, 30, 255});
    fillRect(*source, 2, 0, 2, 1, Pixel{10, 20, 30, 0});
    fillRect(*source, 4, 0, 1, 1, Pixel{10, 20, 30, 255});
    auto target = std::make_shared<Layer>("target");
    setPixel(*target, 2, 0, Pixel{1, 2, 3, 4});
    EffectBrightnessContrast(20, 0, source, target, nullptr).process();
    EXPECT_EQ(pixelAt(*target, 1, 0), (Pixel{30, 40, 50, 255}));
    EXPECT_EQ(pixelAt(*target, 2, 0), (Pixel{1, 2, 3, 4}));
    EXPECT_EQ(pixelAt(*target, 3, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(*target, 4, 0), (Pixel{30, 40, 50, 255}));
}

TEST(EffectBrightnessContrast, MaskLimitsTheResult) {
    auto mask = std::make_shared<Layer>("mask");
    fillRect(*mask, 0, 0, 4, 4, Pixel{255, 0, 0, 128});
    EXPECT_EQ(adjusted(20, 0, Pixel{10, 20, 30, 255}, mask), (Pixel{30, 40, 50, (128 * 255) >> 8}));
}

} // namespace EffectBrightnessContrastTestCases
