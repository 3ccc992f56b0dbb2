#include "Core/EffectMotionBlur.h"

#include "Core/Layer.h"
#include "Core/Tile.h"

#include "PixelFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace EffectMotionBlurTestCases {

namespace {

std::shared_ptr<Layer> blurred(const std::shared_ptr<Layer>& source, float radius, float angle,
                               std::shared_ptr<Layer> target = nullptr, std::shared_ptr<Layer> mask = nullptr) {
    if (!target)
        target = std::make_shared<Layer>("target");
    EffectMotionBlur(radius, angle, source, target, mask).process();
    return target;
}

} // namespace

TEST(EffectMotionBlur, SampleCountGrowsWithTheRadius) {
    const struct {
        float radius;
        int samples;
    } cases[] = {{0.5f, 3}, {1.0f, 3}, {2.0f, 5}, {4.0f, 8}, {10.0f, 17}};
    for (const auto& c : cases)
        EXPECT_EQ(EffectMotionBlur::sampleCount(c.radius), c.samples) << c.radius;
}

TEST(EffectMotionBlur, UniformAreasStayExactlyAsTheyWere) {
    const Pixel colours[] = {{200, 100, 50, 255}, {200, 100, 50, 128}, {3, 250, 7, 9}};
    const float angles[] = {0.0f, 30.0f, 90.0f, 217.0f};
    for (const Pixel& colour : colours) {
        for (float angle : angles) {
            auto source = std::make_shared<Layer>("uniform");
            fillRect(*source, 0, 0, 160, 60, colour);
            auto target = blurred(source, 6.0f, angle);
            for (int x : {10, 127, 128, 149})
                EXPECT_EQ(pixelAt(*target, x, 30), colour) << "angle " << angle << " x " << x;
        }
    }
}

TEST(EffectMotionBlur, HardEdgeKeepsItsColourAndFadesItsAlpha) {
    // Opaque white up to x = 127, missing tiles beyond; a horizontal blur of
    // radius 2 samples at offsets 1, 0.5, 0, -0.5, -1. At x = 127 the sample
    // at +1 sees only the missing tile and the one at +0.5 half of it, so
    // alpha = 255 x 3.5 / 5.
    auto source = std::make_shared<Layer>("edge");
    fillRect(*source, 0, 0, 128, 128, Pixel{255, 255, 255, 255});
    auto target = blurred(source, 2.0f, 0.0f);
    EXPECT_EQ(pixelAt(*target, 126, 64), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*target, 127, 64), (Pixel{255, 255, 255, 255 * 7 / 10}));
    // At x = 128: samples at -1 (whole) and -0.5 (half) see white.
    EXPECT_EQ(pixelAt(*target, 128, 64), (Pixel{255, 255, 255, 255 * 3 / 10}));
}

TEST(EffectMotionBlur, SamplesOnMissingTilesGiveTransparency) {
    // Content at x = 124 to 127; tile column 1 does not exist in the source.
    auto source = std::make_shared<Layer>("strip");
    fillRect(*source, 124, 0, 4, 4, Pixel{90, 90, 90, 255});
    // The target already holds something: a pixel whose samples (x = 129 to
    // 133) all fall on the missing tile becomes (0, 0, 0, 0).
    auto target = std::make_shared<Layer>("target");
    fillRect(*target, 120, 0, 30, 4, Pixel{9, 9, 9, 9});
    blurred(source, 4.0f, 0.0f, target);
    EXPECT_EQ(pixelAt(*target, 131, 2), (Pixel{0, 0, 0, 0}));
    // Beyond the region grown by the reach (x >= 132) the target keeps its pixels.
    EXPECT_EQ(pixelAt(*target, 140, 2), (Pixel{9, 9, 9, 9}));
}

TEST(EffectMotionBlur, MaskLimitsTheResult) {
    auto source = std::make_shared<Layer>("uniform");
    fillRect(*source, 0, 0, 128, 64, Pixel{200, 100, 50, 255});
    auto mask = std::make_shared<Layer>("mask");
    fillRect(*mask, 0, 0, 64, 64, Pixel{255, 0, 0, 128});
    fillRect(*mask, 64, 0, 64, 64, Pixel{255, 0, 0, 0});
    auto target = blurred(source, 3.0f, 45.0f, nullptr, mask);
    EXPECT_EQ(pixelAt(*target, 30, 30), (Pixel{200, 100, 50, (128 * 255) >> 8}));
    EXPECT_EQ(pixelAt(*target, 100, 30)[3], 0);
}

TEST(EffectMotionBlur, NonPositiveRadiusLeavesTheTargetTilesTransparent) {
    auto source = std::make_shared<Layer>("dot");
    setPixel(*source, 10, 10, Pixel{255, 0, 0, 255});
    auto target = blurred(source, 0.0f, 0.0f);
    ASSERT_TRUE(target->getTile(0, 0));
    EXPECT_EQ(pixelAt(*target, 10, 10), (Pixel{0, 0, 0, 0}));
}

} // namespace EffectMotionBlurTestCases
