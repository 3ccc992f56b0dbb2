#include "Core/Layer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using Pixel = std::array<uint8_t, 4>;

std::shared_ptr<Layer> layerWithPixel(int x, int y, const Pixel& value) {
    auto layer = std::make_shared<Layer>("fixture");
    if (value[3] != 0 || value[0] != 0 || value[1] != 0 || value[2] != 0) {
        uint8_t* pixel = layer->getPixel(x, y, true, true);
        std::copy(value.begin(), value.end(), pixel);
        layer->generateBoundingBox();
    }
    return layer;
}

Pixel pixelAt(const Layer& layer, int x, int y) {
    const uint8_t* pixel = layer.getPixel(x, y);
    if (!pixel)
        return {0, 0, 0, 0};
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

struct Row {
    const char* name;
    bool behind;
    LayerBlendType blend;
    float opacity;
    Pixel dst;
    Pixel src;
    Pixel expected;
};

// Normal: the copy shortcut at opacity 1 over nothing or for an opaque source,
// otherwise source-over (see BlendModesTest); opacity16 = trunc(65535 x opacity).
// Behind, in single precision: d = Da / 255, e = (1 - d) x Sa / 255 x opacity,
// colour trunc((S e + D d) / (d + e)), alpha trunc((d + e) x 255); e.g. the
// first behind row: d = 0.50196, e = 0.49804, red trunc(200 x 0.49804) = 99.
const Row kRows[] = {
    {"normal over opaque",
     false,
     LayerBlendType::Normal,
     1.0f,
     {0, 0, 255, 255},
     {200, 100, 50, 128},
     {100, 50, 152, 255}},
    {"normal half over opaque",
     false,
     LayerBlendType::Normal,
     0.5f,
     {0, 0, 255, 255},
     {200, 100, 50, 128},
     {50, 25, 203, 255}},
    {"normal half over empty",
     false,
     LayerBlendType::Normal,
     0.5f,
     {0, 0, 0, 0},
     {200, 100, 50, 128},
     {200, 100, 50, 63}},
    {"normal copies over empty",
     false,
     LayerBlendType::Normal,
     1.0f,
     {0, 0, 0, 0},
     {200, 100, 50, 128},
     {200, 100, 50, 128}},
    {"normal copies an opaque source",
     false,
     LayerBlendType::Normal,
     1.0f,
     {10, 20, 30, 40},
     {200, 100, 50, 255},
     {200, 100, 50, 255}},
    {"normal skips a transparent source",
     false,
     LayerBlendType::Normal,
     0.7f,
     {10, 20, 30, 40},
     {200, 100, 50, 0},
     {10, 20, 30, 40}},
    {"normal quarter over half",
     false,
     LayerBlendType::Normal,
     0.25f,
     {100, 150, 200, 128},
     {50, 60, 70, 64},
     {94, 139, 184, 135}},
    {"normal opacity above one counts as one",
     false,
     LayerBlendType::Normal,
     3.0f,
     {0, 0, 255, 255},
     {200, 100, 50, 128},
     {100, 50, 152, 255}},
    {"multiply over opaque",
     false,
     LayerBlendType::Multiply,
     1.0f,
     {128, 64, 255, 255},
     {200, 100, 50, 255},
     {100, 25, 49, 255}},
    {"multiply over empty",
     false,
     LayerBlendType::Multiply,
     1.0f,
     {0, 0, 0, 0},
     {200, 100, 50, 255},
     {200, 100, 50, 255}},
    {"multiply skips a transparent source",
     false,
     LayerBlendType::Multiply,
     1.0f,
     {1, 2, 3, 4},
     {200, 100, 50, 0},
     {1, 2, 3, 4}},
    {"screen half over half",
     false,
     LayerBlendType::Screen,
     1.0f,
     {100, 150, 200, 128},
     {50, 60, 70, 128},
     {120, 166, 210, 191}},
    {"blend value past the table changes nothing",
     false,
     static_cast<LayerBlendType>(18),
     1.0f,
     {10, 20, 30, 40},
     {200, 100, 50, 255},
     {10, 20, 30, 40}},
    {"behind half-covered",
     true,
     LayerBlendType::Normal,
     1.0f,
     {0, 0, 255, 128},
     {200, 100, 50, 255},
     {99, 49, 152, 255}},
    {"behind at half over empty",
     true,
     LayerBlendType::Normal,
     0.5f,
     {0, 0, 0, 0},
     {200, 100, 50, 200},
     {200, 100, 50, 100}},
    {"behind an opaque pixel",
     true,
     LayerBlendType::Multiply,
     1.0f,
     {10, 20, 30, 255},
     {200, 100, 50, 255},
     {10, 20, 30, 255}},
    {"behind half over quarter",
     true,
     LayerBlendType::Normal,
     0.5f,
     {100, 150, 200, 64},
     {50, 60, 70, 128},
     {78, 111, 144, 111}},
};

} // namespace

TEST(LayerCompositeTest, PixelRulesFollowTheirFormulas) {
    for (const Row& row : kRows) {
        auto destination = layerWithPixel(3, 4, row.dst);
        auto source = layerWithPixel(3, 4, row.src);
        destination->compositeLayer(source, row.behind, row.opacity, row.blend);
        EXPECT_EQ(pixelAt(*destination, 3, 4), row.expected) << row.name;
        ASSERT_NE(destination->getTile(0, 0), nullptr) << row.name;
        EXPECT_FALSE(destination->getTile(0, 0)->empty) << row.name;
    }
}

TEST(LayerCompositeTest, NothingHappensWithoutSourceOrOpacity) {
    auto destination = layerWithPixel(0, 0, {1, 2, 3, 4});
    auto source = layerWithPixel(130, 0, {200, 100, 50, 255});
    destination->compositeLayer(nullptr, false, 1.0f, LayerBlendType::Normal);
    destination->compositeLayer(source, false, 0.0f, LayerBlendType::Normal);
    destination->compositeLayer(source, false, -1.0f, LayerBlendType::Normal);
    destination->compositeLayer(source, false, std::nanf(""), LayerBlendType::Normal);
    EXPECT_EQ(destination->tileCount(), 1u);
    EXPECT_EQ(destination->boundingBox(), G3D::Rect2D::xyxy(0, 0, 1, 1));
}

TEST(LayerCompositeTest, WholeLayerGrowsTheBoundingBox) {
    auto destination = layerWithPixel(0, 0, {1, 2, 3, 255});
    auto source = std::make_shared<Layer>("source");
    for (int x : {-300, 500})
        source->getPixel(x, 200, true, true)[3] = 255;
    source->getTileCreateIfNull(9, 9); // empty: neither composited nor created
    source->generateBoundingBox();
    destination->compositeLayer(source, false, 1.0f, LayerBlendType::Normal);
    EXPECT_EQ(destination->tileCount(), 3u);
    EXPECT_EQ(destination->getTile(9, 9), nullptr);
    EXPECT_EQ(destination->boundingBox(), G3D::Rect2D::xyxy(-300, 0, 501, 201));
    EXPECT_EQ(pixelAt(*destination, -300, 200)[3], 255);
}

TEST(LayerCompositeTest, FiniteRectangleClipsByWholeTiles) {
    auto source = std::make_shared<Layer>("source");
    // Tile (0, 0) with pixels at both of its ends; tile (2, 0) wholly outside.
    source->getPixel(5, 5, true, true)[3] = 255;
    source->getPixel(120, 120, true, true)[3] = 255;
    source->getPixel(300, 10, true, true)[3] = 255;
    source->generateBoundingBox();
    auto destination = std::make_shared<Layer>("destination");
    destination->compositeLayer(source, G3D::Rect2D::xyxy(0, 0, 50, 50), false, 1.0f, LayerBlendType::Normal);
    EXPECT_EQ(pixelAt(*destination, 5, 5)[3], 255);
    // Outside the rectangle but inside a tile that meets it.
    EXPECT_EQ(pixelAt(*destination, 120, 120)[3], 255);
    EXPECT_EQ(destination->getTile(2, 0), nullptr);
    EXPECT_EQ(destination->boundingBox(), G3D::Rect2D::xyxy(5, 5, 50, 50));

    // A rectangle that only touches tile (1, 0) along its edge does not take it.
    auto edge = std::make_shared<Layer>("edge");
    edge->getPixel(130, 1, true, true)[3] = 255;
    edge->generateBoundingBox();
    auto target = std::make_shared<Layer>("target");
    target->compositeLayer(edge, G3D::Rect2D::xyxy(100, 0, 128, 10), false, 1.0f, LayerBlendType::Normal);
    EXPECT_EQ(target->tileCount(), 0u);
}

TEST(LayerCompositeTest, CompositesManyTilesInParallel) {
    // Every tile of a 4 x 4 block gets a distinct colour; each destination
    // tile must receive exactly its own source tile.
    auto source = std::make_shared<Layer>("source");
    auto destination = std::make_shared<Layer>("destination");
    for (int tx = 0; tx < 4; ++tx) {
        for (int ty = 0; ty < 4; ++ty) {
            uint8_t* pixel = source->getPixel(tx * 128 + 7, ty * 128 + 9, true, true);
            pixel[0] = static_cast<uint8_t>(tx * 8 + ty);
            pixel[3] = 255;
        }
    }
    source->generateBoundingBox();
    destination->compositeLayer(source, false, 1.0f, LayerBlendType::Multiply);
    for (int tx = 0; tx < 4; ++tx) {
        for (int ty = 0; ty < 4; ++ty)
            EXPECT_EQ(pixelAt(*destination, tx * 128 + 7, ty * 128 + 9), (Pixel{uint8_t(tx * 8 + ty), 0, 0, 255}));
    }
    EXPECT_EQ(destination->tileCount(), 16u);
}

TEST(LayerCompositeTest, BlendLayerMixesThroughTheMask) {
    auto destination = std::make_shared<Layer>("destination");
    auto source = std::make_shared<Layer>("source");
    auto mask = std::make_shared<Layer>("mask");
    const Pixel backdrop = {100, 100, 100, 255};
    for (int x = 0; x < 4; ++x)
        std::copy(backdrop.begin(), backdrop.end(), destination->getPixel(x, 0, true, true));
    const Pixel red = {200, 0, 0, 255};
    std::copy(red.begin(), red.end(), source->getPixel(2, 0, true, true));
    std::copy(red.begin(), red.end(), source->getPixel(3, 0, true, true));
    // Mask strengths: 255 and 128 where the source is transparent, 255 and 0 where it is red.
    const uint8_t strengths[] = {255, 128, 255, 0};
    for (int x = 0; x < 4; ++x)
        mask->getPixel(x, 0, true, true)[3] = strengths[x];

    const uint32_t stampBefore = destination->getTile(0, 0)->changeStamp;
    destination->blendLayer(source, mask);
    // m = 255, S transparent: alpha (0 x 255) >> 8 = 0, colour 0 + 255.
    EXPECT_EQ(pixelAt(*destination, 0, 0), (Pixel{255, 255, 255, 0}));
    // m = 128, S transparent: colour (100 x 127) >> 8 + 128 = 177, alpha (127 x 255) >> 8 = 126.
    EXPECT_EQ(pixelAt(*destination, 1, 0), (Pixel{177, 177, 177, 126}));
    // Full strength over a visible source takes the source exactly.
    EXPECT_EQ(pixelAt(*destination, 2, 0), red);
    // No strength leaves the pixel as it was.
    EXPECT_EQ(pixelAt(*destination, 3, 0), backdrop);
    EXPECT_GT(destination->getTile(0, 0)->changeStamp, stampBefore);
    EXPECT_EQ(destination->boundingBox(), G3D::Rect2D::xyxy(1, 0, 4, 1));
}

TEST(LayerCompositeTest, BlendLayerOverMissingSourceTileLowersAlpha) {
    auto destination = std::make_shared<Layer>("destination");
    auto mask = std::make_shared<Layer>("mask");
    auto source = std::make_shared<Layer>("source");
    const Pixel backdrop = {10, 20, 30, 200};
    std::copy(backdrop.begin(), backdrop.end(), destination->getPixel(500, 500, true, true));
    std::copy(backdrop.begin(), backdrop.end(), destination->getPixel(501, 500, true, true));
    std::copy(backdrop.begin(), backdrop.end(), destination->getPixel(502, 500, true, true));
    mask->getPixel(500, 500, true, true)[3] = 255;
    mask->getPixel(501, 500, true, true)[3] = 100;
    destination->blendLayer(source, mask);
    EXPECT_EQ(pixelAt(*destination, 500, 500)[3], 0);
    // (155 x 200) >> 8 = 121; the colour stays.
    EXPECT_EQ(pixelAt(*destination, 501, 500), (Pixel{10, 20, 30, 121}));
    EXPECT_EQ(pixelAt(*destination, 502, 500), backdrop);

    // A mask tile over nothing makes the destination tile.
    auto empty = std::make_shared<Layer>("empty");
    empty->blendLayer(source, mask);
    EXPECT_NE(empty->getTile(3, 3), nullptr);
    EXPECT_TRUE(empty->boundingBox().isEmpty());
}
