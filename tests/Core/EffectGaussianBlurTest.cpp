#include "Core/EffectGaussianBlur.h"

#include "Base/System.h"
#include "Core/Layer.h"
#include "Core/Tile.h"

#include "PixelFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace EffectGaussianBlurTestCases {

namespace {

std::shared_ptr<Layer> blurred(const std::shared_ptr<Layer>& source, float radius,
                               std::shared_ptr<Layer> mask = nullptr) {
    auto target = std::make_shared<Layer>("target");
    EffectGaussianBlur(radius, source, target, mask).process();
    return target;
}

} // namespace

TEST(EffectGaussianBlur, WeightRowIsATriangle) {
    const struct {
        int c;
        std::vector<int> weights;
    } cases[] = {{0, {16}}, {1, {16, 32, 16}}, {2, {16, 32, 48, 32, 16}}, {3, {16, 32, 48, 64, 48, 32, 16}}};
    for (const auto& row : cases) {
        int* w = EffectGaussianBlur::CreateGaussianBlurRowWeights(row.c);
        ASSERT_TRUE(w);
        EXPECT_EQ(std::vector<int>(w, w + 2 * row.c + 1), row.weights) << "c = " << row.c;
        G3D::System::free(w);
    }
}

TEST(EffectGaussianBlur, UniformAreasStayExactlyAsTheyWere) {
    const Pixel colours[] = {{200, 100, 50, 255}, {200, 100, 50, 128}, {10, 20, 30, 1}, {255, 255, 255, 255}};
    const float radii[] = {0.3f, 2.0f, 5.0f};
    for (const Pixel& colour : colours) {
        for (float radius : radii) {
            auto source = std::make_shared<Layer>("uniform");
            fillRect(*source, 0, 0, 160, 40, colour);
            auto target = blurred(source, radius);
            // Pixels whose whole window lies inside the area, on both sides
            // of the tile border at x = 128.
            for (int x : {6, 64, 127, 128, 150})
                EXPECT_EQ(pixelAt(*target, x, 20), colour) << "radius " << radius << " x " << x;
        }
    }
}

TEST(EffectGaussianBlur, SinglePixelSpreadsWithTheTriangleWeights) {
    // Radius 0.3: c = 1, weights 16, 32, 16, total weight 64 x 64.
    auto source = std::make_shared<Layer>("dot");
    setPixel(*source, 10, 10, Pixel{255, 0, 0, 255});
    auto target = blurred(source, 0.3f);
    EXPECT_EQ(pixelAt(*target, 10, 10), (Pixel{255, 0, 0, (32 * 32 * 255) / 4096}));
    EXPECT_EQ(pixelAt(*target, 11, 10), (Pixel{255, 0, 0, (16 * 32 * 255) / 4096}));
    EXPECT_EQ(pixelAt(*target, 9, 9), (Pixel{255, 0, 0, (16 * 16 * 255) / 4096}));
    // Beyond the window nothing arrives.
    EXPECT_EQ(pixelAt(*target, 12, 10), (Pixel{0, 0, 0, 0}));
}

TEST(EffectGaussianBlur, HardEdgeAgainstMissingTilesKeepsItsColour) {
    // Opaque white up to x = 127, no tile beyond. Radius 2: weights 16, 32,
    // 48, 32, 16 (sum 144); columns to the left carry weight 96 at x = 127,
    // 48 at 128, 16 at 129.
    auto source = std::make_shared<Layer>("edge");
    fillRect(*source, 0, 0, 128, 128, Pixel{255, 255, 255, 255});
    auto target = blurred(source, 2.0f);
    const struct {
        int x;
        Pixel expected;
    } cases[] = {
        {125, {255, 255, 255, 255}},
        {126, {255, 255, 255, 255 * 128 / 144}},
        {127, {255, 255, 255, 255 * 96 / 144}},
        {128, {255, 255, 255, 255 * 48 / 144}},
        {129, {255, 255, 255, 255 * 16 / 144}},
        {130, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pixelAt(*target, c.x, 64), c.expected) << "x " << c.x;
}

TEST(EffectGaussianBlur, HardEdgeBetweenTwoColoursMixesThem) {
    auto source = std::make_shared<Layer>("edge");
    fillRect(*source, 0, 0, 20, 20, Pixel{255, 0, 0, 255});
    fillRect(*source, 20, 0, 20, 20, Pixel{0, 0, 255, 255});
    auto target = blurred(source, 2.0f);
    // At x = 19 the red columns weigh 16 + 32 + 48 = 96 of 144.
    EXPECT_EQ(pixelAt(*target, 19, 10), (Pixel{255 * 96 / 144, 0, 255 * 48 / 144, 255}));
    EXPECT_EQ(pixelAt(*target, 20, 10), (Pixel{255 * 48 / 144, 0, 255 * 96 / 144, 255}));
    EXPECT_EQ(pixelAt(*target, 17, 10), (Pixel{255, 0, 0, 255}));
}

TEST(EffectGaussianBlur, MaskLimitsTheResult) {
    auto source = std::make_shared<Layer>("uniform");
    fillRect(*source, 0, 0, 128, 128, Pixel{200, 100, 50, 255});
    auto mask = std::make_shared<Layer>("mask");
    fillRect(*mask, 0, 0, 64, 128, Pixel{255, 0, 0, 255});
    fillRect(*mask, 64, 0, 64, 128, Pixel{255, 0, 0, 0});
    auto target = blurred(source, 3.0f, mask);
    EXPECT_EQ(pixelAt(*target, 30, 30), (Pixel{200, 100, 50, 255}));
    EXPECT_EQ(pixelAt(*target, 100, 30)[3], 0);
}

TEST(EffectGaussianBlur, NonPositiveRadiusLeavesTheTargetTilesTransparent) {
    for (float radius : {0.0f, -2.0f}) {
        auto source = std::make_shared<Layer>("dot");
        setPixel(*source, 10, 10, Pixel{255, 0, 0, 255});
        auto target = blurred(source, radius);
        ASSERT_TRUE(target->getTile(0, 0));
        EXPECT_FALSE(target->getTile(0, 0)->empty);
        EXPECT_EQ(pixelAt(*target, 10, 10), (Pixel{0, 0, 0, 0}));
    }
}

} // namespace EffectGaussianBlurTestCases
