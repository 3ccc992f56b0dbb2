/*
 * Checks how layers are moved and resampled: whole-pixel translation, matrix transforms with three
 * filters, masked variants, text layers and the two samplers on their own. Most tests draw a small
 * pattern whose pixels all differ, move it and then look up every pixel at its computed place,
 * along with the empty space around it. The copying variants write into a separate target and
 * report filled tiles through a TransformUpdatedTiles record, whose running flag the caller sets
 * beforehand and the operation clears. The last test shares that record between two threads under
 * its mutex.
 */
#include "Core/Layer.h"
#include "Core/LayerText.h"
#include "Core/LayerTransform.h"
#include "Core/Matrix2D.h"
#include "Core/Tile.h"

#include "PixelFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>

namespace LayerTransformTestCases {

using G3D::Matrix2D;
using G3D::Vector2;

namespace {

// A distinct, partly transparent pixel for every position of the pattern.
Pixel patternPixel(int x, int y) {
    // Red alone identifies the column and green the row, running from 10 to 87 and from 20 to 60
    // without wrapping. Alpha is never 0, so a lost pixel cannot pass for a moved one, and the
    // 200s reveal unwanted blending.
    return Pixel{uint8_t(10 + x * 7), uint8_t(20 + y * 5), uint8_t((x * 13) ^ (y * 3)),
                 uint8_t((x + y) % 3 == 0 ? 200 : 255)};
}

constexpr int kPatternW = 12;
constexpr int kPatternH = 9;

// The pattern with its top-left pixel at (x0, y0), bounding box computed.
std::shared_ptr<Layer> patternLayer(int x0, int y0) {
    auto layer = std::make_shared<Layer>("pattern");
    for (int y = 0; y < kPatternH; ++y)
        for (int x = 0; x < kPatternW; ++x)
            setPixel(*layer, x0 + x, y0 + y, patternPixel(x, y));
    layer->generateBoundingBox();
    return layer;
}

// Every pattern pixel (x, y) must sit at place(x, y) and nothing else may be
// visible in the given window.
template <class Place>
void expectPatternAt(const Layer& layer, Place place, int wx0, int wy0, int wx1, int wy1) {
    // The places are collected first because the second pass needs the complete set before it can
    // call any visible pixel stray. Only alpha is checked there, and nothing outside the window is
    // looked at, so callers pass one with a margin around the result.
    std::set<std::pair<int, int>> placed;
    for (int y = 0; y < kPatternH; ++y)
        for (int x = 0; x < kPatternW; ++x) {
            const std::pair<int, int> p = place(x, y);
            placed.insert(p);
            EXPECT_EQ(pixelAt(layer, p.first, p.second), patternPixel(x, y)) << "pattern " << x << ", " << y;
        }
    for (int y = wy0; y < wy1; ++y)
        for (int x = wx0; x < wx1; ++x)
            if (!placed.count({x, y})) {
                EXPECT_EQ(pixelAt(layer, x, y)[3], 0) << "stray pixel at " << x << ", " << y;
            }
}

const Layer::TransformFilterType kFilters[] = {Layer::TransformFilterNearest, Layer::TransformFilterBilinear,
                                               Layer::TransformFilterBicubic};

// transformCopy into a fresh layer with every result checked afterwards.
std::shared_ptr<Layer> transformed(const Layer& source, const Matrix2D& m, Layer::TransformFilterType filter,
                                   std::shared_ptr<Layer> mask = nullptr) {
    auto target = std::make_shared<Layer>("target");
    Layer::TransformUpdatedTiles record;
    // The caller raises the flag before the call and the transform must lower it when done. The
    // call runs on this thread, so the record can be read afterwards without taking its mutex.
    record.running = true;
    source.transformCopy(target, record, m, mask, filter, false, true);
    EXPECT_FALSE(record.running);
    return target;
}

} // namespace

TEST(LayerTransform, TranslateByWholePixelsMovesEveryPixelExactly) {
    // Offsets beyond 127 push the pattern into other tiles. The fractional ones test rounding:
    // (-0.5, 2.25) moves pixels by (-1, 2), since floor goes down and not towards zero, while the
    // box moves by exactly (-0.5, 2.25).
    const Vector2 offsets[] = {{3, 5}, {-1, -1}, {130, -7}, {128, 0}, {-256, 384}, {0.7f, 0}, {-0.5f, 2.25f}};
    for (const Vector2& offset : offsets) {
        SCOPED_TRACE(offset.toString());
        auto layer = patternLayer(0, 0);
        const G3D::Rect2D before = layer->boundingBox();
        layer->translate(offset, false);
        const int ix = int(std::floor(offset.x));
        const int iy = int(std::floor(offset.y));
        expectPatternAt(
            *layer, [&](int x, int y) { return std::make_pair(x + ix, y + iy); }, ix - 3, iy - 3, ix + kPatternW + 3,
            iy + kPatternH + 3);
        // The box follows the exact offset, not its floor.
        EXPECT_EQ(layer->boundingBox(), before + offset);
    }
}

TEST(LayerTransform, TranslateByMinusOneReachesTheTileAboveLeft) {
    auto layer = patternLayer(0, 0);
    layer->translate(Vector2(-1, -1), false);
    // Pixel (-1, -1) belongs to tile (-1, -1) at its last position, (127, 127). Dividing with
    // truncation towards zero would look for it in tile (0, 0).
    std::shared_ptr<Tile> tile = layer->getTile(-1, -1);
    ASSERT_TRUE(tile);
    const uint8_t* p = tile->pixels + Tile::pixelOffset(127, 127);
    EXPECT_EQ((Pixel{p[0], p[1], p[2], p[3]}), patternPixel(0, 0));
}

TEST(LayerTransform, TranslateUnderAFullMaskMovesSemiTransparentPixelsExactly) {
    auto layer = patternLayer(4, 4);
    auto mask = std::make_shared<Layer>("mask");
    // The mask covers the whole pattern, which starts at (4, 4). Pixels with alpha 200 must arrive
    // with exactly that alpha, so cutting out the selection and laying it down again may not blend
    // them.
    fillRect(*mask, 0, 0, 40, 40, Pixel{255, 0, 0, 255});
    mask->generateBoundingBox();
    layer->translate(mask, Vector2(20, 10), false);
    expectPatternAt(
        *layer, [](int x, int y) { return std::make_pair(x + 24, y + 14); }, 0, 0, 50, 40);
}

TEST(LayerTransform, TranslateUnderAPartialMaskMovesOnlyTheSelection) {
    // Left half red, right half blue; only the left half is selected.
    auto layer = std::make_shared<Layer>("halves");
    fillRect(*layer, 0, 0, 10, 4, Pixel{255, 0, 0, 255});
    fillRect(*layer, 10, 0, 10, 4, Pixel{0, 0, 255, 255});
    layer->generateBoundingBox();
    auto mask = std::make_shared<Layer>("mask");
    fillRect(*mask, 0, 0, 10, 4, Pixel{255, 0, 0, 255});
    mask->generateBoundingBox();

    layer->translate(mask, Vector2(5, 0), false);
    // Red moves from 0..9 to 5..14 and covers the blue at 10..14. Blue at 15..19 was not selected
    // and stays, and 0..4 is left empty.
    for (int x = 0; x < 25; ++x) {
        const Pixel expected = x < 5    ? Pixel{0, 0, 0, 0}
                               : x < 15 ? Pixel{255, 0, 0, 255}
                               : x < 20 ? Pixel{0, 0, 255, 255}
                                        : Pixel{0, 0, 0, 0};
        EXPECT_EQ(pixelAt(*layer, x, 2)[3], expected[3]) << x;
        // The colour of a fully transparent pixel is not fixed, so it is compared only where
        // something is visible.
        if (expected[3]) {
            EXPECT_EQ(pixelAt(*layer, x, 2), expected) << x;
        }
    }
    // The box must be recomputed from both parts: its left edge moves to 5 with the selection,
    // while its right edge stays at 20 because of the blue that did not move.
    EXPECT_EQ(layer->boundingBox(), G3D::Rect2D::xyxy(5, 0, 20, 4));
}

TEST(LayerTransform, TranslateWithKeepLaysTheMovedCopyOverTheOriginal) {
    auto layer = std::make_shared<Layer>("keep");
    setPixel(*layer, 10, 10, Pixel{255, 0, 0, 255});
    setPixel(*layer, 11, 10, Pixel{0, 0, 255, 128});
    layer->generateBoundingBox();
    // With keep set, the source pixels stay in place beneath the shifted copy, so two pixels at 10
    // and 11 become three at 10 to 12 and the box widens by one.
    layer->translate(Vector2(1, 0), true);
    EXPECT_EQ(pixelAt(*layer, 10, 10), (Pixel{255, 0, 0, 255}));
    // The opaque red moved over the half-transparent blue replaces it.
    EXPECT_EQ(pixelAt(*layer, 11, 10), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*layer, 12, 10), (Pixel{0, 0, 255, 128}));
    EXPECT_EQ(layer->boundingBox(), G3D::Rect2D::xyxy(10, 10, 13, 11));
}

TEST(LayerTransform, TranslateCopyOfAnEmptyLayerResetsTheRecordAndLeavesTheTarget) {
    Layer empty("empty");
    auto target = std::make_shared<Layer>("target");
    setPixel(*target, 1, 1, Pixel{1, 2, 3, 4});
    Layer::TransformUpdatedTiles record;
    record.running = true;
    // The stale key and the raised flag stand for a record used before. Even with nothing to move,
    // both must be reset, or a caller waiting on the flag would never stop.
    record.tileKeys.push_back(99);
    empty.translateCopy(target, record, Vector2(5, 5), nullptr, false, true);
    EXPECT_FALSE(record.running);
    EXPECT_TRUE(record.tileKeys.empty());
    EXPECT_EQ(pixelAt(*target, 1, 1), (Pixel{1, 2, 3, 4}));
}

TEST(LayerTransform, TranslateCopyReportsEveryTileItFilled) {
    auto layer = patternLayer(120, 0); // spans tile columns 0 and 1
    auto target = std::make_shared<Layer>("target");
    Layer::TransformUpdatedTiles record;
    record.running = true;
    layer->translateCopy(target, record, Vector2(0, 125), nullptr, false, false);
    EXPECT_FALSE(record.running);
    const std::set<int> keys(record.tileKeys.begin(), record.tileKeys.end());
    // The columns 120..131 cross the border at 128, and moving down by 125 puts the rows at
    // 125..133, across the next one. That makes four tiles, and the size check below shows that
    // none is reported twice.
    EXPECT_EQ(keys, (std::set<int>{Tile::key(0, 0), Tile::key(1, 0), Tile::key(0, 1), Tile::key(1, 1)}));
    EXPECT_EQ(record.tileKeys.size(), 4u);
}

TEST(LayerTransform, IdentityTransformLeavesEveryPixelAsItWas) {
    // The columns run from 123 to 134, so filters that read neighbouring pixels have to fetch them
    // from the next tile as well.
    auto layer = patternLayer(123, 60); // across a tile border
    for (auto filter : kFilters) {
        SCOPED_TRACE(int(filter));
        auto result = transformed(*layer, Matrix2D::identity(), filter);
        expectPatternAt(
            *result, [](int x, int y) { return std::make_pair(x + 123, y + 60); }, 115, 52, 145, 78);
        EXPECT_EQ(result->boundingBox(), layer->boundingBox());
    }
}

TEST(LayerTransform, WholePixelTranslationMatrixMovesPixelsExactly) {
    auto layer = patternLayer(0, 0);
    // The third column holds the translation, here (3, -130). The rows land on -130..-122, which
    // crosses the tile border at -128 on the negative side.
    const Matrix2D move(1, 0, 3, 0, 1, -130, 0, 0, 1);
    for (auto filter : kFilters) {
        SCOPED_TRACE(int(filter));
        auto result = transformed(*layer, move, filter);
        expectPatternAt(
            *result, [](int x, int y) { return std::make_pair(x + 3, y - 130); }, -5, -138, 20, -115);
    }
}

TEST(LayerTransform, QuarterTurnMapsPixelCentresOntoPixelCentres) {
    // (x, y) -> (-y, x): pixel (i, j) lands on pixel (-j - 1, i).
    auto layer = patternLayer(2, 3);
    // A pixel is sampled at its centre: (i + 0.5, j + 0.5) turns into (-j - 0.5, i + 0.5), the
    // centre of pixel (-j - 1, i). The first pattern pixel, at (2, 3), therefore lands on (-4, 2).
    const Matrix2D turn(0, -1, 0, 1, 0, 0, 0, 0, 1);
    for (auto filter : {Layer::TransformFilterNearest, Layer::TransformFilterBicubic}) {
        SCOPED_TRACE(int(filter));
        auto result = transformed(*layer, turn, filter);
        expectPatternAt(
            *result, [](int x, int y) { return std::make_pair(-(y + 3) - 1, x + 2); }, -20, -5, 5, 20);
    }
}

TEST(LayerTransform, ScaleByTwoWithNearestMakesTwoByTwoBlocks) {
    auto layer = patternLayer(0, 0);
    auto result = transformed(*layer, Matrix2D(2, 0, 0, 0, 2, 0, 0, 0, 1), Layer::TransformFilterNearest);
    // Target pixel 3 has its centre at 3.5, which maps back to 1.75 and so to source pixel 1, the
    // same as 3 / 2. Each source pixel thus fills exactly two columns and two rows.
    for (int y = 0; y < 2 * kPatternH; ++y)
        for (int x = 0; x < 2 * kPatternW; ++x)
            EXPECT_EQ(pixelAt(*result, x, y), patternPixel(x / 2, y / 2)) << x << ", " << y;
    EXPECT_EQ(pixelAt(*result, 2 * kPatternW, 0)[3], 0);
    EXPECT_EQ(result->boundingBox(), G3D::Rect2D::xyxy(0, 0, 2 * kPatternW, 2 * kPatternH));
}

TEST(LayerTransform, ScaleByTwoWithBicubicKeepsAUniformInteriorExact) {
    auto layer = std::make_shared<Layer>("uniform");
    fillRect(*layer, 0, 0, 20, 20, Pixel{200, 100, 50, 255});
    layer->generateBoundingBox();
    layer->transform(Matrix2D(2, 0, 0, 0, 2, 0, 0, 0, 1));
    // Target pixel 4 maps back to 2.25, where the four samples per axis are source pixels 0 to 3,
    // all inside the square. Pixel 39 maps to 19.75 and reaches beyond the last source pixel, 19.
    for (int y = 4; y < 36; ++y)
        for (int x = 4; x < 36; ++x)
            EXPECT_EQ(pixelAt(*layer, x, y), (Pixel{200, 100, 50, 255})) << x << ", " << y;
    // At the edge the filter mixes in transparent white.
    const Pixel edge = pixelAt(*layer, 39, 20);
    EXPECT_GT(edge[3], 0);
    EXPECT_LT(edge[3], 255);
}

TEST(LayerTransform, MaskedTransformMovesOnlyTheSelection) {
    auto layer = std::make_shared<Layer>("halves");
    fillRect(*layer, 0, 0, 10, 4, Pixel{255, 0, 0, 255});
    fillRect(*layer, 10, 0, 10, 4, Pixel{0, 0, 255, 255});
    layer->generateBoundingBox();
    auto mask = std::make_shared<Layer>("mask");
    fillRect(*mask, 0, 0, 10, 4, Pixel{255, 0, 0, 255});
    mask->generateBoundingBox();
    // The target starts empty, so the blue expected at 15..19 shows that the unselected part of
    // the source is copied over as well, with the transformed selection laid on top.
    auto result = transformed(*layer, Matrix2D(1, 0, 5, 0, 1, 0, 0, 0, 1), Layer::TransformFilterNearest, mask);
    for (int x = 0; x < 25; ++x) {
        const Pixel expected = x < 5    ? Pixel{0, 0, 0, 0}
                               : x < 15 ? Pixel{255, 0, 0, 255}
                               : x < 20 ? Pixel{0, 0, 255, 255}
                                        : Pixel{0, 0, 0, 0};
        EXPECT_EQ(pixelAt(*result, x, 1)[3], expected[3]) << x;
        if (expected[3]) {
            EXPECT_EQ(pixelAt(*result, x, 1), expected) << x;
        }
    }
}

TEST(LayerTransform, TextLayersMoveTheirPlacementNotPixels) {
    Layer text("text", LayerType::Text);
    ASSERT_TRUE(text.layerText());
    text.layerText()->setTransform(Matrix2D(2, 0, 1, 0, 2, 1, 0, 0, 1));
    text.translate(Vector2(10, 20), false);
    // The move applies after the existing placement: its scale of 2 is untouched and only the last
    // column grows, from (1, 1) to (11, 21).
    EXPECT_EQ(text.layerText()->transform(), Matrix2D(2, 0, 11, 0, 2, 21, 0, 0, 1));
    // The flag is cleared first so that finding it set at the end can only come from the
    // transform.
    text.layerText()->setNeedsRedraw(false);
    text.transform(Matrix2D(1, 0, 0, 0, 3, 0, 0, 0, 1));
    // The new matrix multiplies from the left, so stretching y by 3 also stretches the offset: 21
    // becomes 63 and the scale 2 becomes 6. Multiplied from the right, the offset would have
    // stayed 21.
    EXPECT_EQ(text.layerText()->transform(), Matrix2D(2, 0, 11, 0, 6, 63, 0, 0, 1));
    EXPECT_TRUE(text.layerText()->needsRedraw());
}

TEST(LayerTransform, BicubicSamplerIsExactOnCentresAndMixesTransparentWhiteAtEdges) {
    const unsigned char red[4] = {255, 0, 0, 255};
    // The grid is a row of pixel pointers, and a null entry counts as transparent white, just like
    // a position outside the grid. Positions are in pixel units, so 0.5 is the centre of the first
    // pixel.
    const unsigned char* grid[2] = {red, nullptr};
    unsigned char out[4] = {};
    ASSERT_TRUE(bicubicFilterRGBA(grid, 2, 1, out, 0.5, 0.5));
    EXPECT_EQ((Pixel{out[0], out[1], out[2], out[3]}), (Pixel{255, 0, 0, 255}));
    // Halfway to the missing pixel, worked by hand from the cubic at t = 0.5
    // with p = (255, 0, 255, 255) for green and (0, 255, 0, 0) for alpha.
    ASSERT_TRUE(bicubicFilterRGBA(grid, 2, 1, out, 1.0, 0.5));
    // These numbers fit weights of -1/8, 5/8, 5/8 and -1/8: green is 255 * 3/8 = 95.6 and alpha
    // 255 * 5/8 = 159.4, both cut to whole numbers. Red is 255 in all four samples and stays so.
    EXPECT_EQ((Pixel{out[0], out[1], out[2], out[3]}), (Pixel{255, 95, 95, 159}));
    // The far corner (2, 1) still counts as inside; anything beyond the grid on either axis makes
    // the sampler return false.
    EXPECT_TRUE(bicubicFilterRGBA(grid, 2, 1, out, 2.0, 1.0));
    EXPECT_FALSE(bicubicFilterRGBA(grid, 2, 1, out, -0.01, 0.5));
    EXPECT_FALSE(bicubicFilterRGBA(grid, 2, 1, out, 2.01, 0.5));
    EXPECT_FALSE(bicubicFilterRGBA(grid, 2, 1, out, 0.5, 1.01));
}

TEST(LayerTransform, BilinearSamplerInterpolatesByPosition) {
    const unsigned char red[4] = {255, 0, 0, 255};
    const unsigned char blue[4] = {0, 0, 255, 255};
    const unsigned char* grid[2] = {red, blue};
    unsigned char out[4] = {};
    ASSERT_TRUE(bilinearFilterRGBA(grid, 2, 1, out, 0.5, 0.5));
    EXPECT_EQ((Pixel{out[0], out[1], out[2], out[3]}), (Pixel{255, 0, 0, 255}));
    // A quarter of the way from the red centre to the blue one.
    ASSERT_TRUE(bilinearFilterRGBA(grid, 2, 1, out, 0.75, 0.5));
    // Red is 255 * 0.75 = 191.25 and blue 63.75, so this sampler rounds to the nearest value where
    // the bicubic one cuts.
    EXPECT_EQ((Pixel{out[0], out[1], out[2], out[3]}), (Pixel{191, 0, 64, 255}));
    // Beyond the last centre the transparent white outside mixes in.
    const unsigned char* single[1] = {red};
    ASSERT_TRUE(bilinearFilterRGBA(single, 1, 1, out, 1.0, 0.5));
    // Halfway between opaque red and transparent white, green, blue and alpha are all 127.5,
    // rounded up to 128.
    EXPECT_EQ((Pixel{out[0], out[1], out[2], out[3]}), (Pixel{255, 128, 128, 128}));
    EXPECT_FALSE(bilinearFilterRGBA(single, 1, 1, out, 1.5, 0.5));
}

TEST(LayerTransform, WorkerThreadHandsOverEveryFinishedTile) {
    auto layer = std::make_shared<Layer>("big");
    fillRect(*layer, 0, 0, 300, 20, Pixel{9, 8, 7, 255});
    layer->generateBoundingBox();
    auto target = std::make_shared<Layer>("preview");
    Layer::TransformUpdatedTiles record;
    // This has to be set before the thread starts. Otherwise the loop below could see false on its
    // first pass and leave before the worker has done anything.
    record.running = true;
    const Matrix2D turn(0, -1, 0, 1, 0, 0, 0, 0, 1);
    std::thread worker(
        [&] { layer->transformCopy(target, record, turn, nullptr, Layer::TransformFilterNearest, true, false); });
    std::set<int> seen;
    for (bool running = true; running;) {
        // The lock lasts for one pass only, so the worker gets a chance to add keys between
        // passes.
        std::lock_guard<std::mutex> lock(record.mutex);
        while (!record.tileKeys.empty()) {
            seen.insert(record.tileKeys.front());
            record.tileKeys.pop_front();
        }
        // The flag is read after the queue is emptied and under the same lock, so keys queued
        // before the worker clears it are still collected on the final pass.
        running = record.running;
    }
    // The target's tiles are read without a lock below, so the worker must have ended first.
    worker.join();
    std::set<int> made;
    for (const auto& entry : target->tiles())
        made.insert(entry.first);
    EXPECT_EQ(seen, made);
    // The turn sends source pixel (299, 0) to (-1, 299), so this checks the far end of the strip,
    // in the last of the tiles it fills.
    EXPECT_EQ(pixelAt(*target, -1, 299), (Pixel{9, 8, 7, 255}));
}

} // namespace LayerTransformTestCases
