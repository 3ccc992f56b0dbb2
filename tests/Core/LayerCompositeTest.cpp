#include "Core/Layer.h"

#include "Core/BlendModes.h"
#include "VectorWidths.h"
#include "tests/Core/AllocationWatch.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace LayerCompositeTestCases {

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

namespace {

// Seeded pixels over the tiles at places, a fifth of them transparent.
std::shared_ptr<Layer> seededLayer(unsigned seed, const std::vector<std::pair<int, int>>& places) {
    auto layer = std::make_shared<Layer>("seeded");
    std::mt19937 random(seed);
    for (const auto& [tx, ty] : places) {
        auto tile = layer->getTileCreateIfNull(tx, ty);
        for (int i = 0; i < Tile::kSize * Tile::kSize * 4; ++i)
            tile->pixels[i] = static_cast<uint8_t>(random() & 0xff);
        for (int i = 3; i < Tile::kSize * Tile::kSize * 4; i += 4 * 5)
            tile->pixels[i] = 0;
        tile->empty = false;
    }
    layer->generateBoundingBox();
    return layer;
}

} // namespace

// Steps over tiles the destination has and tiles it lacks, a later step on
// a tile an earlier one made, steps that do nothing, with and without a
// clipping rectangle: the tiles, bytes and box of one step after another.
TEST(LayerCompositeTest, CompositeLayersGivesTheResultOfEachStepInTurn) {
    const auto backdrop = seededLayer(3, {{0, 0}, {1, 0}});
    const std::vector<Layer::CompositeStep> steps = {
        {seededLayer(5, {{0, 0}, {0, 1}}), 1.0f, LayerBlendType::Normal},
        {seededLayer(7, {{0, 1}, {1, 0}, {2, 2}}), 0.6f, LayerBlendType::Multiply},
        {seededLayer(9, {{0, 0}}), 0.0f, LayerBlendType::Screen},
        {seededLayer(11, {{1, 0}}), std::nanf(""), LayerBlendType::Normal},
        {nullptr, 1.0f, LayerBlendType::Normal},
        {seededLayer(13, {{0, 0}, {0, 1}, {1, 0}}), 1.5f, LayerBlendType::Overlay},
        {seededLayer(15, {{0, 0}, {2, 2}}), 0.3f, LayerBlendType::Normal},
    };
    // Over a fill too: tiles it covers wholly and in part, made by it or there.
    const Layer::ColourFill fill = {-20, 5, 300, 256, {200, 10, 60, 255}};
    for (const bool filled : {false, true})
        for (const G3D::Rect2D& rect : {G3D::Rect2D::inf(), G3D::Rect2D::xyxy(10, 10, 200, 140)}) {
            auto expected = std::make_shared<Layer>(*backdrop, true, false);
            if (filled)
                expected->fillColorLayer(fill.left, fill.top, fill.right, fill.bottom, fill.colour[0], fill.colour[1],
                                         fill.colour[2], fill.colour[3]);
            for (const auto& step : steps)
                expected->compositeLayer(step.source, rect, false, step.opacity, step.blend);
            auto actual = std::make_shared<Layer>(*backdrop, true, false);
            if (filled)
                actual->compositeLayers(steps, rect, fill);
            else
                actual->compositeLayers(steps, rect);
            EXPECT_EQ(actual->boundingBox(), expected->boundingBox());
            ASSERT_EQ(actual->tileCount(), expected->tileCount());
            for (const auto& [key, tile] : expected->tiles()) {
                const auto other = actual->getTile(Tile::keyX(key), Tile::keyY(key));
                ASSERT_NE(other, nullptr);
                EXPECT_EQ(other->empty, tile->empty);
                EXPECT_EQ(other->x, tile->x);
                EXPECT_EQ(other->y, tile->y);
                EXPECT_TRUE(std::equal(tile->pixels, tile->pixels + Tile::kBytes, other->pixels))
                    << "filled " << filled << " tile " << Tile::keyX(key) << ", " << Tile::keyY(key);
            }
        }
}

// A stroke's dabs composite a few tiles each, many times a second: after the
// first, the plan of such a composite is kept on the thread and the heap is
// not asked for anything.
TEST(LayerCompositeTest, ACompositeOfAFewTilesAsksTheHeapForNothing) {
    const tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
    const auto dab = seededLayer(17, {{0, 0}, {0, 1}, {1, 1}});
    auto destination = std::make_shared<Layer>(*seededLayer(19, {{0, 0}, {0, 1}, {1, 1}}), true, false);
    destination->compositeLayer(dab, false, 1.0f, LayerBlendType::Normal);
    const auto before = *destination->getTile(1, 1);
    for (const LayerBlendType blend : {LayerBlendType::Normal, LayerBlendType::Multiply}) {
        AllocationWatch watch;
        destination->compositeLayer(dab, false, 0.7f, blend);
        EXPECT_EQ(watch.largestRequest(), 0u) << int(blend);
    }
    // The composites did run.
    EXPECT_FALSE(std::equal(before.pixels, before.pixels + Tile::kBytes, destination->getTile(1, 1)->pixels));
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

// Pins the bytes of whole-tile compositing for every blend mode: each mode is
// run over every pair of source and backdrop alpha and over a grid of colour
// values at the ends and the middle of the range, at several opacities, and
// compared byte for byte with the plain per-pixel formula written out below.
// The kernels may be rewritten for speed; these bytes may not change.

namespace {

constexpr int kTilePixels = Tile::kSize * Tile::kSize;

// The channel rules, one plain line per mode.
unsigned int referenceChannel(LayerBlendType type, unsigned int a, unsigned int b) {
    switch (type) {
    case LayerBlendType::Darken:
        return std::min(a, b);
    case LayerBlendType::Multiply:
        return (a * b) >> 16;
    case LayerBlendType::ColorBurn: {
        if (b == 0)
            return 0;
        const unsigned int q = ((65535u - a) * 65536u) / b;
        return q <= 65535u ? 65535u - q : 0;
    }
    case LayerBlendType::LinearBurn:
        return a + b >= 65535u ? a + b - 65535u : 0;
    case LayerBlendType::Lighten:
        return std::max(a, b);
    case LayerBlendType::Screen:
        return (4294967295u - (65535u - a) * (65535u - b)) >> 16;
    case LayerBlendType::ColorDodge:
        return b == 65535u ? 65535u : std::min(65535u, (a * 65536u) / (65535u - b));
    case LayerBlendType::Overlay:
        return a <= 32767u ? (a * b * 2u) >> 16 : (4294967295u - (131070u - 2u * a) * (65535u - b)) >> 16;
    case LayerBlendType::SoftLight:
        return b <= 32767u ? (a * (b + 32768u)) >> 16 : 65535u - (((98303u - b) * (65535u - a)) >> 16);
    case LayerBlendType::HardLight:
        return b <= 32767u ? (a * b * 2u) >> 16 : (4294967295u - (131071u - 2u * b) * (65535u - a)) >> 16;
    case LayerBlendType::VividLight:
        if (b <= 32767u)
            return referenceChannel(LayerBlendType::ColorBurn, a, 2u * b);
        return std::min(65535u, (a * 65536u) / (131071u - 2u * b));
    case LayerBlendType::LinearLight:
        if (b <= 32767u)
            return a + 2u * b >= 65535u ? a + 2u * b - 65535u : 0;
        return std::min(65535u, a + 2u * b - 65536u);
    case LayerBlendType::PinLight:
        return b <= 32767u ? std::min(a, 2u * b) : std::max(a, 2u * b - 65536u);
    case LayerBlendType::HardMix:
        if (b == 0)
            return 0;
        return referenceChannel(LayerBlendType::VividLight, a, b) > 32767u ? 65535u : 0;
    case LayerBlendType::Difference:
        return a > b ? a - b : b - a;
    case LayerBlendType::Exclusion:
        return a + b - 2u * ((a * b) >> 16);
    case LayerBlendType::Substract:
        return a >= b ? a - b : 0;
    case LayerBlendType::Normal:
        break;
    }
    return b;
}

// Source-over of one pixel as compositeLayer does it, with three divisions
// by the output alpha and none of the kernels' shortcuts.
void referencePixel(uint8_t* dst, const uint8_t* src, float opacity, LayerBlendType type) {
    if (src[3] == 0)
        return;
    if (type == LayerBlendType::Normal && opacity == 1.0f && (dst[3] == 0 || src[3] == 255)) {
        std::copy(src, src + 4, dst);
        return;
    }
    const auto opacity16 = static_cast<unsigned int>(65535.0f * opacity);
    const uint32_t as = (uint32_t(src[3]) * 256u * opacity16) / 65535u;
    if (dst[3] == 0) {
        std::copy(src, src + 3, dst);
        dst[3] = as >= 65536u ? 255 : static_cast<uint8_t>(as >> 8);
        return;
    }
    const uint32_t ab = (uint32_t(dst[3]) * 256u * (65280u - as)) / 65280u;
    const uint32_t ao = as + ab;
    if (ao == 0) {
        dst[3] = 0;
        return;
    }
    for (int c = 0; c < 3; ++c) {
        const uint32_t d = uint32_t(dst[c]) * 256u;
        const uint32_t value = (referenceChannel(type, d, uint32_t(src[c]) * 256u) * as + d * ab) / ao;
        dst[c] = static_cast<uint8_t>((value >> 8) & 0xff);
    }
    dst[3] = ao >= 65536u ? 255 : static_cast<uint8_t>(ao >> 8);
}

using Pixels = std::vector<uint8_t>;

// Source and backdrop pixels for a number of whole tiles: first every pair of
// alphas with seeded random colours, then a grid of colour pairs under a grid
// of alphas, then seeded random pixels filling the last tile.
struct Fixture {
    Pixels source;
    Pixels backdrop;
};

Fixture makeFixture() {
    Fixture f;
    std::mt19937 random(25);
    const auto push = [&](const std::array<uint8_t, 4>& s, const std::array<uint8_t, 4>& d) {
        f.source.insert(f.source.end(), s.begin(), s.end());
        f.backdrop.insert(f.backdrop.end(), d.begin(), d.end());
    };
    const auto any = [&] { return static_cast<uint8_t>(random() & 0xff); };
    for (int sa = 0; sa < 256; ++sa)
        for (int da = 0; da < 256; ++da)
            push({any(), any(), any(), uint8_t(sa)}, {any(), any(), any(), uint8_t(da)});
    const uint8_t colours[] = {0, 1, 2, 63, 64, 127, 128, 129, 191, 192, 253, 254, 255};
    const uint8_t alphas[] = {1, 2, 64, 127, 128, 160, 200, 254, 255};
    for (uint8_t sa : alphas)
        for (uint8_t da : alphas)
            for (uint8_t s : colours)
                for (uint8_t d : colours)
                    push({s, uint8_t(255 - s), any(), sa}, {d, d, uint8_t(255 - d), da});
    while (f.source.size() % (kTilePixels * 4) != 0)
        push({any(), any(), any(), any()}, {any(), any(), any(), any()});
    return f;
}

// A layer whose tiles, in a row, hold the pixels in order.
std::shared_ptr<Layer> layerOf(const Pixels& pixels) {
    auto layer = std::make_shared<Layer>("fixture");
    const size_t tileBytes = size_t(kTilePixels) * 4;
    for (size_t t = 0; t * tileBytes < pixels.size(); ++t) {
        auto tile = layer->getTileCreateIfNull(int(t), 0);
        std::copy_n(pixels.begin() + std::ptrdiff_t(t * tileBytes), tileBytes, tile->pixels);
        tile->empty = false;
    }
    layer->generateBoundingBox();
    return layer;
}

Pixels bytesOf(const Layer& layer, size_t size) {
    Pixels out(size);
    const size_t tileBytes = size_t(kTilePixels) * 4;
    for (size_t t = 0; t * tileBytes < size; ++t)
        std::copy_n(layer.getTile(int(t), 0)->pixels, tileBytes, out.begin() + std::ptrdiff_t(t * tileBytes));
    return out;
}

// The first differing pixel, or -1.
long firstDifference(const Pixels& a, const Pixels& b) {
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin());
    return mismatch.first == a.end() ? -1 : long((mismatch.first - a.begin()) / 4);
}

} // namespace

TEST(LayerCompositeTest, EveryModeGivesTheBytesOfThePlainFormula) {
    const Fixture fixture = makeFixture();
    const auto source = layerOf(fixture.source);
    const auto backdrop = layerOf(fixture.backdrop);
    const float opacities[] = {1.0f, 0.999f, 0.8f, 0.5f, 0.2f, 0.003f};
    for (uint32_t mode = 0; mode <= uint32_t(LayerBlendType::Substract); ++mode) {
        const auto type = static_cast<LayerBlendType>(mode);
        for (float opacity : opacities) {
            Pixels expected = fixture.backdrop;
            for (size_t i = 0; i < expected.size(); i += 4)
                referencePixel(&expected[i], &fixture.source[i], opacity, type);
            atEveryVectorWidth([&] {
                auto destination = std::make_shared<Layer>(*backdrop, true, false);
                destination->compositeLayer(source, false, opacity, type);
                const Pixels actual = bytesOf(*destination, expected.size());
                const long at = firstDifference(actual, expected);
                ASSERT_EQ(at, -1) << "mode " << mode << " opacity " << opacity << " source "
                                  << int(fixture.source[size_t(at) * 4 + 3]) << " backdrop "
                                  << int(fixture.backdrop[size_t(at) * 4 + 3]);
            });
            if (HasFatalFailure())
                return;
        }
    }
}

// Over an opaque backdrop the loops take a road of their own, block by
// block: every mode at several opacities, each vector width, gives the plain
// formula's bytes for every pair of source and backdrop colour bytes under a
// row of source alphas, every source alpha with every colour byte, and a
// backdrop opaque only in some lanes of a block, where the general road runs.
TEST(LayerCompositeTest, EveryModeOverAnOpaqueBackdropGivesTheBytesOfThePlainFormula) {
    Fixture f;
    const auto push = [&](const std::array<uint8_t, 4>& s, const std::array<uint8_t, 4>& d) {
        f.source.insert(f.source.end(), s.begin(), s.end());
        f.backdrop.insert(f.backdrop.end(), d.begin(), d.end());
    };
    for (uint8_t sa : {uint8_t(1), uint8_t(77), uint8_t(128), uint8_t(200), uint8_t(254), uint8_t(255)})
        for (uint32_t sc = 0; sc < 256; ++sc)
            for (uint32_t dc = 0; dc < 256; ++dc)
                push({uint8_t(sc), uint8_t(dc), uint8_t(sc ^ dc), sa},
                     {uint8_t(dc), uint8_t(sc), uint8_t(sc + dc), 255});
    for (uint32_t sa = 0; sa < 256; ++sa)
        for (uint32_t v = 0; v < 256; ++v)
            push({uint8_t(v), uint8_t(255 - v), uint8_t(v * 37 + sa), uint8_t(sa)},
                 {uint8_t(v * 91 + sa), uint8_t(v), uint8_t(255 - v), uint8_t(v % 7 == 3 ? 254 : 255)});
    ASSERT_EQ(f.source.size() % (kTilePixels * 4), 0u);
    const auto source = layerOf(f.source);
    const auto backdrop = layerOf(f.backdrop);
    for (uint32_t mode = 0; mode <= uint32_t(LayerBlendType::Substract); ++mode) {
        const auto type = static_cast<LayerBlendType>(mode);
        for (float opacity : {1.0f, 0.8f, 0.5f, 0.003f}) {
            Pixels expected = f.backdrop;
            for (size_t i = 0; i < expected.size(); i += 4)
                referencePixel(&expected[i], &f.source[i], opacity, type);
            atEveryVectorWidth([&] {
                auto destination = std::make_shared<Layer>(*backdrop, true, false);
                destination->compositeLayer(source, false, opacity, type);
                const long at = firstDifference(bytesOf(*destination, expected.size()), expected);
                ASSERT_EQ(at, -1) << "mode " << mode << " opacity " << opacity << " source "
                                  << int(f.source[size_t(at) * 4 + 3]) << " backdrop "
                                  << int(f.backdrop[size_t(at) * 4 + 3]);
            });
            if (HasFatalFailure())
                return;
        }
    }
}

// The behind mode against the one-pixel loop it replaced, kept here as the
// reference: every pair of source and backdrop alpha with every value of
// each colour channel, then every pair of colour values under a grid of
// alphas, at several opacities.

namespace {

void referenceBehindPixel(uint8_t* dst, const uint8_t* src, float opacity) {
    if (src[3] == 0)
        return;
    const float d = dst[3] / 255.0f;
    const float e = (1.0f - d) * ((src[3] / 255.0f) * opacity);
    const float total = d + e;
    if (!(total > 0.0f))
        return;
    for (int c = 0; c < 3; ++c)
        dst[c] = static_cast<uint8_t>((src[c] * e + dst[c] * d) / total);
    dst[3] = static_cast<uint8_t>(std::min(total * 255.0f, 255.0f));
}

// The first differing pixel of compositing source behind backdrop, or -1.
long behindDifference(const Pixels& source, const Pixels& backdrop, float opacity) {
    Pixels expected = backdrop;
    for (size_t i = 0; i < expected.size(); i += 4)
        referenceBehindPixel(&expected[i], &source[i], opacity);
    auto destination = std::make_shared<Layer>(*layerOf(backdrop), true, false);
    destination->compositeLayer(layerOf(source), true, opacity, LayerBlendType::Normal);
    return firstDifference(bytesOf(*destination, expected.size()), expected);
}

} // namespace

TEST(LayerCompositeTest, BehindGivesTheBytesOfTheOnePixelLoop) {
    const float opacities[] = {1.0f, 0.6f, 0.003f};
    // Per source alpha, every backdrop alpha with every channel value; the
    // colours of the two sides run apart so that their pairs vary too.
    for (float opacity : {1.0f, 0.6f}) {
        Pixels source(256 * 256 * 4), backdrop(256 * 256 * 4);
        for (uint32_t sa = 0; sa < 256; ++sa) {
            for (uint32_t da = 0; da < 256; ++da) {
                for (uint32_t v = 0; v < 256; ++v) {
                    uint8_t* s = &source[(da * 256 + v) * 4];
                    uint8_t* d = &backdrop[(da * 256 + v) * 4];
                    s[0] = uint8_t(v), s[1] = uint8_t(255 - v), s[2] = uint8_t(v * 37 + da), s[3] = uint8_t(sa);
                    d[0] = uint8_t(v * 91 + sa), d[1] = uint8_t(v), d[2] = uint8_t(255 - v), d[3] = uint8_t(da);
                }
            }
            atEveryVectorWidth([&] {
                ASSERT_EQ(behindDifference(source, backdrop, opacity), -1)
                    << "opacity " << opacity << " source alpha " << sa;
            });
            if (HasFatalFailure())
                return;
        }
    }
    const uint8_t alphas[] = {1, 2, 77, 128, 200, 254, 255};
    for (float opacity : opacities) {
        Pixels source, backdrop;
        for (uint8_t sa : alphas) {
            for (uint8_t da : {uint8_t(0), uint8_t(1), uint8_t(100), uint8_t(255)}) {
                for (uint32_t sc = 0; sc < 256; ++sc) {
                    for (uint32_t dc = 0; dc < 256; ++dc) {
                        const uint8_t s[] = {uint8_t(sc), uint8_t(dc), uint8_t(sc ^ dc), sa};
                        const uint8_t d[] = {uint8_t(dc), uint8_t(sc), uint8_t(sc + dc), da};
                        source.insert(source.end(), s, s + 4);
                        backdrop.insert(backdrop.end(), d, d + 4);
                    }
                }
            }
        }
        atEveryVectorWidth(
            [&] { ASSERT_EQ(behindDifference(source, backdrop, opacity), -1) << "opacity " << opacity; });
    }
}

// A source drawn only inside a rectangle that meets four tiles and lines up
// with no tile or vector edge, as a stroke is: every mode, behind too, gives
// the one-pixel rules' bytes over the whole of each tile, and the pixels
// outside the rectangle stay as they were. A layer whose box was never made
// (as one that lends another layer's tiles) still has its whole tiles
// composited.

namespace {

constexpr int kPartLeft = 37;
constexpr int kPartTop = 5;
constexpr int kPartRight = 169;
constexpr int kPartBottom = 140;

// Two tiles by two, in the row-major order bytesOfSquare reads them.
struct Square {
    Pixels source;
    Pixels backdrop;
};

size_t squareOffset(int x, int y) { return (size_t(y) * 256 + size_t(x)) * 4; }

Square makeSquare() {
    Square square;
    square.source.assign(256 * 256 * 4, 0);
    square.backdrop.resize(256 * 256 * 4);
    std::mt19937 random(113);
    for (uint8_t& byte : square.backdrop)
        byte = static_cast<uint8_t>(random() & 0xff);
    for (int y = kPartTop; y < kPartBottom; ++y) {
        for (int x = kPartLeft; x < kPartRight; ++x) {
            uint8_t* p = &square.source[squareOffset(x, y)];
            for (int c = 0; c < 4; ++c)
                p[c] = static_cast<uint8_t>(random() & 0xff);
            // Transparent pixels inside the rectangle too.
            if (random() % 5 == 0)
                p[3] = 0;
        }
    }
    // The rectangle's corner pixels are drawn, so the box is the rectangle.
    for (int x : {kPartLeft, kPartRight - 1})
        for (int y : {kPartTop, kPartBottom - 1})
            square.source[squareOffset(x, y) + 3] = 200;
    return square;
}

std::shared_ptr<Layer> squareLayer(const Pixels& pixels, bool withBox) {
    auto layer = std::make_shared<Layer>("square");
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const uint8_t* p = &pixels[squareOffset(x, y)];
            if (p[0] || p[1] || p[2] || p[3])
                std::copy(p, p + 4, layer->getPixel(x, y, true, true));
        }
    }
    for (int tx = 0; tx < 2; ++tx)
        for (int ty = 0; ty < 2; ++ty)
            layer->getTileCreateIfNull(tx, ty)->empty = false;
    if (withBox)
        layer->generateBoundingBox();
    return layer;
}

Pixels bytesOfSquare(const Layer& layer) {
    Pixels out(256 * 256 * 4);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const Pixel p = pixelAt(layer, x, y);
            std::copy(p.begin(), p.end(), out.begin() + std::ptrdiff_t(squareOffset(x, y)));
        }
    }
    return out;
}

} // namespace

TEST(LayerCompositeTest, PartlyCoveredTilesGiveTheOnePixelRulesBytes) {
    const Square square = makeSquare();
    const auto backdrop = squareLayer(square.backdrop, true);
    for (const bool withBox : {true, false}) {
        const auto source = squareLayer(square.source, withBox);
        ASSERT_EQ(source->boundingBox(),
                  withBox ? G3D::Rect2D::xyxy(kPartLeft, kPartTop, kPartRight, kPartBottom) : G3D::Rect2D());
        // Normal and behind at full and partial opacity, and each other mode.
        for (uint32_t mode = 0; mode <= uint32_t(LayerBlendType::Substract) + 1; ++mode) {
            const bool behind = mode > uint32_t(LayerBlendType::Substract);
            const auto type = behind ? LayerBlendType::Normal : static_cast<LayerBlendType>(mode);
            for (float opacity : {1.0f, 0.6f}) {
                Pixels expected = square.backdrop;
                for (size_t i = 0; i < expected.size(); i += 4) {
                    if (behind)
                        referenceBehindPixel(&expected[i], &square.source[i], opacity);
                    else
                        referencePixel(&expected[i], &square.source[i], opacity, type);
                }
                atEveryVectorWidth([&] {
                    auto destination = std::make_shared<Layer>(*backdrop, true, false);
                    destination->compositeLayer(source, behind, opacity, type);
                    const long at = firstDifference(bytesOfSquare(*destination), expected);
                    ASSERT_EQ(at, -1) << "box " << withBox << " mode " << mode << " opacity " << opacity << " at x "
                                      << at % 256 << " y " << at / 256;
                });
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// The loops take the opaque road along a row until a block of its backdrop
// is not opaque, and the general one for the rest of the row: backdrops
// opaque but for a run of pixels at many columns of each row (a block's
// first and last lane, across block and tile edges, some rows none) give
// the one-pixel rules' bytes in every mode, under a source covering whole
// tiles and under the square's, which covers them in part.
TEST(LayerCompositeTest, RowsTurningFromOpaqueGiveTheOnePixelRulesBytes) {
    const Square square = makeSquare();
    std::mt19937 random(71);
    Pixels backdrop(square.backdrop.size());
    Pixels whole(square.source.size());
    for (size_t i = 0; i < backdrop.size(); ++i) {
        backdrop[i] = static_cast<uint8_t>(random() & 0xff);
        whole[i] = static_cast<uint8_t>(random() & 0xff);
    }
    const int starts[] = {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 100, 127, 128, 129, 168, 200, 255};
    const int lengths[] = {1, 2, 8, 17};
    const uint8_t holes[] = {254, 0, 128, 1};
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x)
            backdrop[squareOffset(x, y) + 3] = 255;
        if (y % 5 == 4)
            continue;
        const int start = starts[y % std::size(starts)];
        for (int x = start; x < std::min(256, start + lengths[y % 4]); ++x)
            backdrop[squareOffset(x, y) + 3] = holes[(y / 4) % 4];
    }
    for (size_t i = 3; i < whole.size(); i += 4)
        if (random() % 5 == 0)
            whole[i] = 0;
    const auto backdropLayer = squareLayer(backdrop, true);
    for (const Pixels* pixels : {static_cast<const Pixels*>(&whole), &square.source}) {
        const auto source = squareLayer(*pixels, true);
        for (uint32_t mode = 0; mode <= uint32_t(LayerBlendType::Substract); ++mode) {
            const auto type = static_cast<LayerBlendType>(mode);
            for (float opacity : {1.0f, 0.6f}) {
                Pixels expected = backdrop;
                for (size_t i = 0; i < expected.size(); i += 4)
                    referencePixel(&expected[i], &(*pixels)[i], opacity, type);
                atEveryVectorWidth([&] {
                    auto destination = std::make_shared<Layer>(*backdropLayer, true, false);
                    destination->compositeLayer(source, false, opacity, type);
                    const long at = firstDifference(bytesOfSquare(*destination), expected);
                    ASSERT_EQ(at, -1) << (pixels == &whole ? "whole" : "part") << " mode " << mode << " opacity "
                                      << opacity << " at x " << at % 256 << " y " << at / 256;
                });
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// A composite of more tiles than the caches hold fetches ahead of its loads
// row by row; its bytes are the one-pixel rules' all the same: over opaque
// backdrops, backdrops opaque but for a few pixels of some rows, and any
// backdrop, under a source filling whole tiles and one whose box leaves out
// the top and bottom rows of each tile, at two opacities.
TEST(LayerCompositeTest, ACompositeOfManyTilesGivesTheOnePixelRulesBytes) {
    constexpr size_t kTiles = 272;
    constexpr size_t kTileBytes = size_t(kTilePixels) * 4;
    std::mt19937 random(89);
    Pixels backdrop(kTiles * kTileBytes);
    Pixels whole(backdrop.size());
    for (size_t i = 0; i < backdrop.size(); ++i) {
        backdrop[i] = static_cast<uint8_t>(random() & 0xff);
        whole[i] = static_cast<uint8_t>(random() & 0xff);
    }
    for (size_t t = 0; t < kTiles; ++t) {
        uint8_t* tile = backdrop.data() + t * kTileBytes;
        if (t % 3 == 2)
            continue;
        for (int i = 0; i < kTilePixels; ++i)
            tile[i * 4 + 3] = 255;
        if (t % 3 == 1)
            for (int y = 1; y < Tile::kSize; y += 3)
                tile[(y * Tile::kSize + (y * 7) % Tile::kSize) * 4 + 3] = static_cast<uint8_t>(y);
    }
    for (size_t i = 3; i < whole.size(); i += 4)
        if (random() % 5 == 0)
            whole[i] = 0;
    Pixels rows = whole;
    for (size_t t = 0; t < kTiles; ++t)
        for (int y = 0; y < Tile::kSize; ++y)
            if (y < 3 || y > 121)
                std::fill_n(rows.begin() + std::ptrdiff_t(t * kTileBytes + size_t(y) * Tile::kSize * 4),
                            Tile::kSize * 4, 0);
    const auto backdropLayer = layerOf(backdrop);
    for (const Pixels* pixels : {&whole, &rows}) {
        const auto source = layerOf(*pixels);
        for (float opacity : {1.0f, 0.6f}) {
            Pixels expected = backdrop;
            for (size_t i = 0; i < expected.size(); i += 4)
                referencePixel(&expected[i], &(*pixels)[i], opacity, LayerBlendType::Normal);
            atEveryVectorWidth([&] {
                auto destination = std::make_shared<Layer>(*backdropLayer, true, false);
                destination->compositeLayer(source, false, opacity, LayerBlendType::Normal);
                const long at = firstDifference(bytesOf(*destination, expected.size()), expected);
                ASSERT_EQ(at, -1) << (pixels == &whole ? "whole" : "rows") << " opacity " << opacity << " tile "
                                  << at / kTilePixels << " pixel " << at % kTilePixels;
            });
            if (HasFatalFailure())
                return;
        }
    }
}

// Normal layers over one span of a tile go through it together: their
// bytes are each layer's plain formula in turn, over the backdrop, over a
// colour filling whole tiles (opaque, half and fully transparent, as the
// canvas's background is) and over one filling them in part, on whole tiles
// and on the partly covered ones of the square.

namespace {

// pixels with the colour bytes rotated by rotate and each alpha a that is
// not 0 made (a x times) mod 256, an odd times keeping it not 0: the same
// transparent pixels, so the same box, under other alphas.
Pixels restyled(const Pixels& pixels, int rotate, uint32_t times) {
    Pixels out(pixels.size());
    for (size_t i = 0; i < pixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            out[i + size_t(c)] = pixels[i + size_t((c + rotate) % 3)];
        out[i + 3] = static_cast<uint8_t>(pixels[i + 3] * times);
    }
    return out;
}

} // namespace

TEST(LayerCompositeTest, NormalLayersTogetherGiveTheBytesOfEachInTurn) {
    const Fixture fixture = makeFixture();
    const Square square = makeSquare();
    struct Case {
        const char* name;
        Pixels source;
        Pixels backdrop;
        std::function<std::shared_ptr<Layer>(const Pixels&)> layer;
        std::function<Pixels(const Layer&)> bytes;
        // Where the bytes of pixel (x, y) lie.
        std::function<size_t(int, int)> offset;
        int width;
        int height;
    };
    const Case cases[] = {
        {"whole tiles", fixture.source, fixture.backdrop, [](const Pixels& p) { return layerOf(p); },
         [&](const Layer& l) { return bytesOf(l, fixture.source.size()); },
         [](int x, int y) {
             return (size_t(x / Tile::kSize) * kTilePixels + size_t(y * Tile::kSize + x % Tile::kSize)) * 4;
         },
         int(fixture.source.size() / 4 / Tile::kSize), Tile::kSize},
        {"square", square.source, square.backdrop, [](const Pixels& p) { return squareLayer(p, true); },
         [](const Layer& l) { return bytesOfSquare(l); }, squareOffset, 256, 256},
    };
    const float opacities[] = {1.0f, 0.5f, 0.8f, 0.3f, 0.05f};
    // Three layers, and more than go through a tile in one pass.
    for (const Case& c : cases)
        for (const int layerCount : {3, 18}) {
            const Pixels sources[] = {c.source, restyled(c.source, 1, 37), restyled(c.source, 2, 101)};
            std::vector<Layer::CompositeStep> steps;
            for (int k = 0; k < layerCount; ++k)
                steps.push_back({c.layer(sources[k % 3]), opacities[k % 5], LayerBlendType::Normal});
            const auto backdrop = c.layer(c.backdrop);
            // No fill, then whole and partial fills.
            const Layer::ColourFill fills[] = {{0, 0, c.width, c.height, {255, 255, 255, 255}},
                                               {0, 0, c.width, c.height, {10, 200, 30, 128}},
                                               {0, 0, c.width, c.height, {255, 255, 255, 0}},
                                               {5, 3, c.width - 7, c.height - 9, {90, 60, 220, 255}}};
            for (int fill = -1; fill < int(std::size(fills)); ++fill) {
                Pixels expected = c.backdrop;
                if (fill >= 0) {
                    const Layer::ColourFill& f = fills[fill];
                    for (int y = f.top; y < f.bottom; ++y)
                        for (int x = f.left; x < f.right; ++x)
                            std::copy(f.colour, f.colour + 4, expected.begin() + std::ptrdiff_t(c.offset(x, y)));
                }
                for (int k = 0; k < layerCount; ++k)
                    for (size_t i = 0; i < expected.size(); i += 4)
                        referencePixel(&expected[i], &sources[k % 3][i], opacities[k % 5], LayerBlendType::Normal);
                atEveryVectorWidth([&] {
                    auto destination = std::make_shared<Layer>(*backdrop, true, false);
                    if (fill >= 0)
                        destination->compositeLayers(steps, G3D::Rect2D::inf(), fills[fill]);
                    else
                        destination->compositeLayers(steps, G3D::Rect2D::inf());
                    const long at = firstDifference(c.bytes(*destination), expected);
                    ASSERT_EQ(at, -1) << c.name << " layers " << layerCount << " fill " << fill << " at pixel " << at;
                });
                if (HasFatalFailure())
                    return;
            }
        }
}

} // namespace LayerCompositeTestCases
