#include "Core/EffectInvert.h"

#include "Core/Layer.h"
#include "Core/Tile.h"

#include "PixelFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace EffectInvertTestCases {

TEST(EffectInvert, InvertsColoursAndKeepsAlpha) {
    const struct {
        Pixel in;
        Pixel out;
    } cases[] = {
        {{10, 20, 30, 255}, {245, 235, 225, 255}},
        {{100, 150, 200, 128}, {155, 105, 55, 128}},
        {{0, 255, 0, 1}, {255, 0, 255, 1}},
    };
    for (const auto& c : cases) {
        auto source = std::make_shared<Layer>("source");
        fillRect(*source, 0, 0, 140, 3, c.in); // across a tile border
        auto target = std::make_shared<Layer>("target");
        EffectInvert(source, target, nullptr, G3D::Rect2D(), false).process();
        for (int x : {0, 127, 128, 139})
            EXPECT_EQ(pixelAt(*target, x, 1), c.out) << pixelText(c.in) << " at " << x;
    }
}

TEST(EffectInvert, TransparentPixelsAreNotWritten) {
    auto source = std::make_shared<Layer>("source");
    setPixel(*source, 0, 0, Pixel{10, 20, 30, 255});
    setPixel(*source, 1, 0, Pixel{10, 20, 30, 0});
    setPixel(*source, 2, 0, Pixel{10, 20, 30, 255});
    auto target = std::make_shared<Layer>("target");
    setPixel(*target, 1, 0, Pixel{1, 2, 3, 4});
    EffectInvert(source, target, nullptr, G3D::Rect2D(), false).process();
    EXPECT_EQ(pixelAt(*target, 0, 0), (Pixel{245, 235, 225, 255}));
    EXPECT_EQ(pixelAt(*target, 1, 0), (Pixel{1, 2, 3, 4}));
}

TEST(EffectInvert, MaskModeInvertsRedAndAlphaAndSelectsPlacesWithoutTiles) {
    auto selection = std::make_shared<Layer>("selection");
    setPixel(*selection, 10, 10, Pixel{255, 0, 0, 200});
    auto target = std::make_shared<Layer>("target");
    EffectInvert(selection, target, nullptr, G3D::Rect2D::xyxy(0, 0, 256, 128), true).process();
    EXPECT_EQ(pixelAt(*target, 10, 10), (Pixel{0, 0, 0, 55}));
    // Inside the selection's tile but unselected, and where it has no tile.
    EXPECT_EQ(pixelAt(*target, 11, 10), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*target, 200, 10), (Pixel{255, 0, 0, 255}));
    // The rectangle excludes its right edge.
    EXPECT_EQ(pixelAt(*target, 256, 10), (Pixel{0, 0, 0, 0}));
}

TEST(EffectInvert, MaskLimitsTheResult) {
    auto source = std::make_shared<Layer>("source");
    fillRect(*source, 0, 0, 128, 4, Pixel{10, 20, 30, 200});
    auto mask = std::make_shared<Layer>("mask");
    fillRect(*mask, 0, 0, 64, 4, Pixel{255, 0, 0, 255});
    fillRect(*mask, 64, 0, 64, 4, Pixel{255, 0, 0, 128});
    auto target = std::make_shared<Layer>("target");
    EffectInvert(source, target, mask, G3D::Rect2D(), false).process();
    EXPECT_EQ(pixelAt(*target, 5, 1), (Pixel{245, 235, 225, 200}));
    EXPECT_EQ(pixelAt(*target, 100, 1), (Pixel{245, 235, 225, (128 * 200) >> 8}));
}

} // namespace EffectInvertTestCases
