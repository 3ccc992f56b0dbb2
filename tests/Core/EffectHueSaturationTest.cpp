#include "Core/EffectHueSaturation.h"

#include "Core/Layer.h"
#include "Core/Tile.h"

#include "PixelFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace EffectHueSaturationTestCases {

namespace {

Pixel adjusted(float hue, float saturation, float lightness, const Pixel& in, std::shared_ptr<Layer> mask = nullptr) {
    auto source = std::make_shared<Layer>("source");
    fillRect(*source, 0, 0, 4, 4, in);
    auto target = std::make_shared<Layer>("target");
    EffectHueSaturation(hue, saturation, lightness, source, target, mask).process();
    return pixelAt(*target, 2, 2);
}

} // namespace

TEST(EffectHueSaturation, AdjustmentsMatchHandComputedPixels) {
    // Intensity of (200, 100, 50) is 124.
    const struct {
        float hue, saturation, lightness;
        Pixel in;
        Pixel out;
    } cases[] = {
        {0, 100, 0, {200, 100, 50, 255}, {200, 100, 50, 255}},
        {0, 100, 0, {1, 254, 77, 3}, {1, 254, 77, 3}},
        // Saturation 0: the intensity grey.
        {0, 0, 0, {200, 100, 50, 180}, {124, 124, 124, 180}},
        // Saturation 200: S = 400, satF = 4096: (76 x 4096 + 124 x 1024) >> 10 = 428.
        {0, 200, 0, {200, 100, 50, 255}, {255, 28, 0, 255}},
        // Saturation 50: satF = 512.
        {0, 50, 0, {200, 100, 50, 255}, {162, 112, 87, 255}},
        // Lightness 100: (v x 0 + 65025) / 256 = 254.
        {0, 100, 100, {200, 100, 50, 255}, {254, 254, 254, 255}},
        {0, 100, -100, {200, 100, 50, 255}, {0, 0, 0, 255}},
        // Lightness 0.5 truncates to 0, yet the step runs: v x 255 / 256.
        {0, 100, 0.5f, {200, 100, 50, 255}, {199, 99, 49, 255}},
        // Lightness 50: aL = 127, blend = 32385, invA = 128.
        {0, 100, 50, {200, 100, 50, 255}, {226, 176, 151, 255}},
        // Hue: pure red turns to green at 120 and stays red at 360.
        {120, 100, 0, {255, 0, 0, 255}, {0, 255, 0, 255}},
        {360, 100, 0, {255, 0, 0, 255}, {255, 0, 0, 255}},
        {-120, 100, 0, {255, 0, 0, 255}, {0, 0, 255, 255}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(adjusted(c.hue, c.saturation, c.lightness, c.in), c.out)
            << "h " << c.hue << " s " << c.saturation << " l " << c.lightness << " " << pixelText(c.in);
}

TEST(EffectHueSaturation, HsvConversionsMatchHandComputedValues) {
    const struct {
        int r, g, b, h, s, v;
    } cases[] = {
        {255, 0, 0, 0, 100, 100},    {0, 255, 0, 120, 100, 100}, {0, 0, 255, 240, 100, 100},
        {255, 128, 0, 30, 100, 100}, {128, 128, 128, 0, 0, 50},  {0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int h = -1, s = -1, v = -1;
        EffectHueSaturation::toHsv(c.r, c.g, c.b, h, s, v);
        EXPECT_EQ(h, c.h) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(s, c.s) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(v, c.v) << c.r << " " << c.g << " " << c.b;
    }
    int r = 0, g = 0, b = 0;
    EffectHueSaturation::toRgb(30, 100, 100, r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 127);
    EXPECT_EQ(b, 0);
    EffectHueSaturation::toRgb(300, 50, 40, r, g, b); // k = 5: (V, p, q)
    EXPECT_EQ(r, 102);
    EXPECT_EQ(g, 51);
    EXPECT_EQ(b, 102);
    EffectHueSaturation::toRgb(-30, 100, 100, r, g, b); // a negative hue gives black
    EXPECT_EQ(r + g + b, 0);
}

TEST(EffectHueSaturation, HardEdgeKeepsTransparentPixelsUnwritten) {
    auto source = std::make_shared<Layer>("edge");
    setPixel(*source, 0, 0, Pixel{200, 100, 50, 255});
    setPixel(*source, 1, 0, Pixel{200, 100, 50, 0});
    setPixel(*source, 2, 0, Pixel{200, 100, 50, 255});
    auto target = std::make_shared<Layer>("target");
    setPixel(*target, 1, 0, Pixel{1, 2, 3, 4});
    EffectHueSaturation(0, 0, 0, source, target, nullptr).process();
    EXPECT_EQ(pixelAt(*target, 0, 0), (Pixel{124, 124, 124, 255}));
    EXPECT_EQ(pixelAt(*target, 1, 0), (Pixel{1, 2, 3, 4}));
    EXPECT_EQ(pixelAt(*target, 2, 0), (Pixel{124, 124, 124, 255}));
}

TEST(EffectHueSaturation, MaskLimitsTheResult) {
    auto mask = std::make_shared<Layer>("mask");
    fillRect(*mask, 0, 0, 4, 4, Pixel{255, 0, 0, 128});
    EXPECT_EQ(adjusted(0, 0, 0, Pixel{200, 100, 50, 255}, mask), (Pixel{124, 124, 124, (128 * 255) >> 8}));
}

} // namespace EffectHueSaturationTestCases
