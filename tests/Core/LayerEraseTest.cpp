// Erase, the selection-mask algebra, clearing, cut and copy.

#include "Core/Layer.h"

#include "Core/SimpleImage.h"

#include "VectorWidths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace LayerEraseTestCases {

namespace {

using P = std::vector<uint8_t>;

// Gives an empty vector when the layer has no pixel storage at that place. A comparison with {0,
// 0, 0, 0} therefore also proves that a tile exists, because a missing one compares unequal.
P pixelOf(const Layer& layer, int x, int y) {
    const uint8_t* p = layer.getPixel(x, y);
    return p ? P(p, p + 4) : P();
}

// The layers built here start without tiles, so the pointer check guards the write. A failed
// ASSERT only leaves this helper, and the calling test carries on.
void setPixel(Layer& layer, int x, int y, const P& value) {
    uint8_t* p = layer.getPixel(x, y, true, true);
    ASSERT_NE(p, nullptr);
    std::copy(value.begin(), value.end(), p);
}

// The box is generated once, after the last write, because writing through the raw pixel pointer
// cannot update it. Pixels given with alpha 0 are stored but stay outside the box. The box is
// half-open, so a lone visible pixel at (1, 0) gives 1, 0, 2, 1.
std::shared_ptr<Layer> layerWith(const std::vector<std::pair<std::pair<int, int>, P>>& pixels) {
    auto layer = std::make_shared<Layer>("L");
    for (const auto& [place, value] : pixels)
        setPixel(*layer, place.first, place.second, value);
    layer->generateBoundingBox();
    return layer;
}

// The ordered set makes the result independent of the order in which the layer's map is walked, so
// tests can compare it with a literal list of tile coordinates.
std::set<std::pair<int, int>> tilePlaces(const Layer& layer) {
    std::set<std::pair<int, int>> places;
    for (const auto& entry : layer.tiles())
        places.emplace(Tile::keyX(entry.first), Tile::keyY(entry.first));
    return places;
}

// Assumes four bytes per pixel and rows without padding, and checks no bounds. Callers assert the
// image size first, so that a wrong size ends the test before a read past the buffer. The size_t
// cast keeps the offset from being computed in int.
P imagePixel(const SimpleImage& image, int x, int y) {
    const unsigned char* p = image.data + (size_t(y) * image.width + x) * 4;
    return P(p, p + 4);
}

// Advances a layer's change counter so a new stamp is told from the default 0.
void advanceCounter(Layer& layer) {
    auto scratch = std::make_shared<Tile>(Tile::kSize, 0, 0);
    for (int i = 0; i < 5; ++i)
        layer.updateTile(scratch);
}

// Every (source alpha, destination alpha) pair once: source alpha x and
// destination alpha y at pixel (x, y), over four whole tiles, with colour
// bytes that differ from pixel to pixel and between the two layers.
constexpr int kPairSide = 256;

// The casts keep the low eight bits, so the colours wrap while the alpha stays exactly x or y. The
// source pixel at (10, 20) has red 370 + 220 = 590, stored as 78, and alpha 10.
P pairPixel(int x, int y, bool source) {
    if (source)
        return {uint8_t(x * 37 + y * 11), uint8_t(x * 5 + y * 101 + 17), uint8_t((x ^ y) * 3), uint8_t(x)};
    return {uint8_t(x * 13 + y * 59 + 7), uint8_t(x * 91 + y * 3), uint8_t((x + 3 * y) ^ 0x5a), uint8_t(y)};
}

// Column x = 0 of the source and row y = 0 of the destination hold alpha 0 with mostly nonzero
// colours, so the early exits of the layer operations are covered as well.
std::shared_ptr<Layer> pairLayer(bool source) {
    auto layer = std::make_shared<Layer>("L");
    for (int y = 0; y < kPairSide; ++y) {
        for (int x = 0; x < kPairSide; ++x)
            setPixel(*layer, x, y, pairPixel(x, y, source));
    }
    layer->generateBoundingBox();
    return layer;
}

// std::to_string promotes the byte to int, so it prints as a number and not as a character. An
// empty pixel, meaning no tile, gives an empty string.
std::string bytesOf(const P& pixel) {
    std::string text;
    for (const uint8_t byte : pixel)
        text += std::to_string(byte) + " ";
    return text;
}

// Runs a layer operation on the pair layers and the one-pixel rule on the
// same pixels, and compares every byte.
void expectSameAsOnePixelRule(const std::function<void(Layer&, std::shared_ptr<Layer>)>& apply,
                              const std::function<void(uint8_t* dst, const uint8_t* src)>& rule,
                              const std::string& what) {
    atEveryVectorWidth([&] {
        // Both layers are built anew inside the callback because apply changes the destination in
        // place. Reusing it would feed one run's result into the next.
        auto layer = pairLayer(false);
        apply(*layer, pairLayer(true));
        int wrong = 0;
        std::string first;
        for (int y = 0; y < kPairSide; ++y) {
            for (int x = 0; x < kPairSide; ++x) {
                // The expected bytes start from the formula and not from the layer, so a layer
                // that was stored or changed wrongly cannot agree with itself.
                P expected = pairPixel(x, y, false);
                const P src = pairPixel(x, y, true);
                rule(expected.data(), src.data());
                const P got = pixelOf(*layer, x, y);
                // The counter goes up only for a mismatch, since the right side of && is skipped
                // otherwise. Only the first mismatch is spelled out, which keeps a broken
                // operation from printing up to 65536 lines.
                if (got != expected && wrong++ == 0)
                    first = "source alpha " + std::to_string(x) + " destination alpha " + std::to_string(y) +
                            ": " + bytesOf(got) + " instead of " + bytesOf(expected);
            }
        }
        EXPECT_EQ(wrong, 0) << what << ", first at " << first;
    });
}

} // namespace

TEST(LayerEraseTest, EraseLowersAlphaByStrokeAndStrength) {
    struct Case {
        float strength;
        uint8_t strokeAlpha;
        uint8_t alpha;
        uint8_t expected;
    };
    const Case cases[] = {
        {1.0f, 255, 200, 0},
        {0.5f, 255, 200, 100},
        // 200 x (1 - 128 / 255 x 0.5) = 149.8
        {0.5f, 128, 200, 149},
        {1.0f, 0, 200, 200},
        {0.0f, 255, 200, 200},
    };
    for (const auto& c : cases) {
        auto layer = layerWith({{{3, 4}, {10, 20, 30, c.alpha}}});
        // The second stroke pixel lies in tile (1, 0), where the layer has nothing. The erase has
        // to cope with such a tile without disturbing the result in tile (0, 0).
        auto stroke = layerWith({{{3, 4}, {0, 0, 0, c.strokeAlpha}}, {{200, 4}, {0, 0, 0, 255}}});
        layer->eraseLayer(stroke, c.strength);
        EXPECT_EQ(pixelOf(*layer, 3, 4), (P{10, 20, 30, c.expected})) << c.strength << " " << int(c.strokeAlpha);
    }
}

TEST(LayerEraseTest, EraseWhereNothingIsMakesAnEmptyStampedTile) {
    auto layer = std::make_shared<Layer>("L");
    advanceCounter(*layer);
    auto stroke = layerWith({{{300, 10}, {0, 0, 0, 255}}});
    layer->eraseLayer(stroke, 1.0f);
    // Tiles are 128 pixels wide, so x = 300 falls in tile 2, which covers 256 to 383.
    const auto tile = layer->getTile(2, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->empty);
    // The five updates before the erase put the counter at 5, so this value shows that the new
    // tile was stamped from the layer's counter.
    EXPECT_EQ(tile->changeStamp, 5u);
    EXPECT_EQ(pixelOf(*layer, 300, 10), (P{0, 0, 0, 0}));
    EXPECT_TRUE(layer->boundingBox().isEmpty());
}

TEST(LayerEraseTest, RemoveSubtractsEveryByteWhereTheSourceHasAlpha) {
    auto layer = layerWith({{{0, 0}, {100, 50, 20, 200}}, {{1, 0}, {100, 50, 20, 200}}});
    auto source = layerWith({{{0, 0}, {30, 60, 10, 50}}, {{1, 0}, {30, 60, 10, 0}}});
    layer->removeLayer(source);
    // Each byte is subtracted on its own and stops at 0: 100 - 30 = 70, 50 - 60 gives 0, 20 - 10 =
    // 10 and 200 - 50 = 150.
    EXPECT_EQ(pixelOf(*layer, 0, 0), (P{70, 0, 10, 150}));
    // The source has colour here but alpha 0, and that alone decides that the pixel is left as it
    // was.
    EXPECT_EQ(pixelOf(*layer, 1, 0), (P{100, 50, 20, 200}));
    EXPECT_EQ(layer->boundingBox(), G3D::Rect2D::xyxy(0, 0, 2, 1));
}

// The erase of one pixel, as it was written before the tile loop.
void eraseOnePixel(uint8_t* dst, const uint8_t* src, float strength) {
    if (src[3] == 0)
        return;
    // The order of these float operations is part of the rule. Rounding differently could move a
    // product across a whole number, and the truncation below would then give another byte. Full
    // source alpha gives factor 0 at strength 1, -0.5 at strength 1.5 and 1.5 at strength -0.5.
    const float factor = (float(src[3]) / -255.0f) * strength + 1.0f;
    const float value = float(dst[3]) * factor;
    // The limits are applied before the cast because converting a float outside the byte range is
    // undefined in C++. With alpha 200, factor 1.5 gives 300 and ends at 255, while factor -0.5
    // gives -100 and ends at 0. Values in between are cut down, not rounded.
    dst[3] = !(value > 0.0f) ? 0 : value >= 255.0f ? 255 : static_cast<uint8_t>(value);
}

TEST(LayerEraseTest, EraseGivesTheOnePixelBytesForEveryAlphaPair) {
    // Above 1 and below 0 the alpha leaves the byte range on both sides.
    for (const float strength : {0.0f, 1.0f, 0.5f, 0.37f, 1.5f, -0.5f}) {
        expectSameAsOnePixelRule([strength](Layer& layer, std::shared_ptr<Layer> stroke) {
            layer.eraseLayer(stroke, strength);
        }, [strength](uint8_t* dst, const uint8_t* src) { eraseOnePixel(dst, src, strength); },
                                 "strength " + std::to_string(strength));
    }
}

TEST(LayerEraseTest, RemoveGivesTheOnePixelBytesForEveryAlphaPair) {
    expectSameAsOnePixelRule([](Layer& layer, std::shared_ptr<Layer> source) { layer.removeLayer(source); },
                             [](uint8_t* dst, const uint8_t* src) {
                                 if (src[3] == 0)
                                     return;
                                 // Alpha is treated like the colours, and the subtraction runs in
                                 // int so that a negative difference reaches std::max instead of
                                 // wrapping.
                                 for (int c = 0; c < 4; ++c)
                                     dst[c] = static_cast<uint8_t>(std::max(0, int(dst[c]) - int(src[c])));
                             },
                             "remove");
}

TEST(LayerEraseTest, MaskGivesTheOnePixelBytesForEveryAlphaPair) {
    expectSameAsOnePixelRule([](Layer& layer, std::shared_ptr<Layer> mask) { layer.maskLayer(mask); },
                             [](uint8_t* p, const uint8_t* m) {
                                 const unsigned int strength = m[3];
                                 // The shift divides by 256, so even a full mask lowers a nonzero
                                 // alpha by one: (255 x 255) >> 8 = 254. A mask of 0 is a separate
                                 // case because it clears the colours too, whereas other strengths
                                 // leave them alone.
                                 if (strength != 0)
                                     p[3] = static_cast<uint8_t>((strength * p[3]) >> 8);
                                 else
                                     p[0] = p[1] = p[2] = p[3] = 0;
                             },
                             "mask");
}

// Cut and copy through a mask of alpha x from a layer of alpha y: the target
// and what the source keeps, against the one-pixel loop.
TEST(LayerEraseTest, CutAndCopyGiveTheOnePixelBytesForEveryAlphaPair) {
    atEveryVectorWidth([&] {
        for (const bool cut : {true, false}) {
            // The source and target are made afresh for each mode, since a cut changes the source
            // that the copy would then read.
            auto layer = pairLayer(false);
            const auto mask = pairLayer(true);
            auto target = std::make_shared<Layer>("T");
            if (cut)
                layer->cutToLayerWithMask(target, mask);
            else
                layer->copyToLayerWithMask(target, mask);
            int wrong = 0;
            std::string first;
            for (int y = 0; y < kPairSide; ++y) {
                for (int x = 0; x < kPairSide; ++x) {
                    P s = pairPixel(x, y, false);
                    // A source pixel without alpha hands over nothing, not even its colour, so the
                    // target is expected to stay all zero. Its tile must still exist, or pixelOf
                    // would return an empty vector.
                    P t(4, 0);
                    const unsigned int sa = s[3], strength = pairPixel(x, y, true)[3];
                    if (sa != 0) {
                        // Division by 255 lets a full mask move the alpha unchanged. A mask of 0
                        // over a visible pixel still copies the colour, with alpha 0.
                        t = {s[0], s[1], s[2], static_cast<uint8_t>((strength * sa) / 255u)};
                        // The kept part is truncated separately from the taken part, so the two
                        // can add up to one less than before. Mask 128 on alpha 200 takes 100 and
                        // leaves 127 x 200 / 255 = 99.
                        if (cut)
                            s[3] = static_cast<uint8_t>(((255u - strength) * sa) / 255u);
                    }
                    // Both sides are checked in both modes. For a copy, s was never altered, so
                    // any change to the source counts as wrong.
                    const P gotTarget = pixelOf(*target, x, y), gotSource = pixelOf(*layer, x, y);
                    if ((gotTarget != t || gotSource != s) && wrong++ == 0)
                        first = "mask alpha " + std::to_string(x) + " source alpha " + std::to_string(y) + ": " +
                                bytesOf(gotTarget) + "/ " + bytesOf(gotSource) + "instead of " + bytesOf(t) + "/ " +
                                bytesOf(s);
                }
            }
            EXPECT_EQ(wrong, 0) << (cut ? "cut" : "copy") << ", first at " << first;
        }
    });
}

TEST(LayerEraseTest, MaskKeepsPixelsUnderTheMaskOnly) {
    auto layer = layerWith({{{0, 0}, {10, 20, 30, 200}}, {{1, 0}, {10, 20, 30, 200}}, {{130, 0}, {1, 2, 3, 255}}});
    auto mask = layerWith({{{0, 0}, {0, 0, 0, 128}}, {{5, 5}, {0, 0, 0, 255}}});
    layer->maskLayer(mask);
    EXPECT_EQ(pixelOf(*layer, 0, 0), (P{10, 20, 30, 100})); // (128 x 200) >> 8
    // The mask has a tile here but alpha 0 at this pixel, so colour and alpha are both wiped.
    EXPECT_EQ(pixelOf(*layer, 1, 0), (P{0, 0, 0, 0}));
    // No mask tile there: cleared but kept.
    const auto cleared = layer->getTile(1, 0);
    ASSERT_NE(cleared, nullptr);
    EXPECT_TRUE(cleared->empty);
    EXPECT_EQ(pixelOf(*layer, 130, 0), (P{0, 0, 0, 0}));
    // The layer ends up with the mask's box, 0, 0, 6, 6, although (0, 0) is its only visible
    // pixel. The box is thus an outer limit here and not a tight fit.
    EXPECT_EQ(layer->boundingBox(), mask->boundingBox());
}

TEST(LayerEraseTest, AddMaskGrowsTheSelectionInItsOwnTilesOnly) {
    auto selection = layerWith({{{1, 0}, {0, 0, 0, 200}}});
    selection->getTileCreateIfNull(0, 0);
    auto mask = layerWith(
        {{{0, 0}, {0, 9, 9, 100}}, {{1, 0}, {0, 9, 9, 100}}, {{2, 0}, {0, 9, 9, 0}}, {{200, 0}, {0, 0, 0, 255}}});
    // A marker in a pixel with alpha 0. It survives only if a mask alpha of 0 leaves the whole
    // pixel untouched.
    selection->getPixel(2, 0, false, false)[1] = 7;
    selection->addMaskLayer(mask);
    // Red is set to 255 to mark a selected pixel, and the mask's own green and blue are not taken
    // over. Only its alpha is added.
    EXPECT_EQ(pixelOf(*selection, 0, 0), (P{255, 0, 0, 100}));
    // 200 + 100 = 300 is held at 255 instead of wrapping to 44.
    EXPECT_EQ(pixelOf(*selection, 1, 0), (P{255, 0, 0, 255}));
    EXPECT_EQ(pixelOf(*selection, 2, 0), (P{0, 7, 0, 0}));
    // The mask reaches into tile (1, 0), but adding does not create tiles the selection lacks.
    EXPECT_EQ(selection->getTile(1, 0), nullptr);
    G3D::Rect2D expected = G3D::Rect2D::xyxy(1, 0, 2, 1);
    // The expected box is the union of the two old boxes, 0, 0, 201, 1. It therefore covers x =
    // 200 even though the selection has no tile there.
    expected.merge(mask->boundingBox());
    EXPECT_EQ(selection->boundingBox(), expected);
}

TEST(LayerEraseTest, SubtractMaskClearsRedWhereAlphaReachesZero) {
    auto selection = layerWith({{{0, 0}, {255, 0, 0, 100}}, {{1, 0}, {255, 0, 0, 200}}, {{2, 0}, {255, 0, 0, 50}}});
    auto mask = layerWith({{{0, 0}, {0, 0, 0, 100}}, {{1, 0}, {0, 0, 0, 50}}, {{2, 0}, {0, 0, 0, 90}}});
    // Alpha is subtracted with a floor of 0: 100 - 100 = 0, 200 - 50 = 150 and 50 - 90 gives 0.
    // Red goes with it at 0, and the box shrinks to the one pixel left.
    selection->subtractMaskLayer(mask);
    EXPECT_EQ(pixelOf(*selection, 0, 0), (P{0, 0, 0, 0}));
    EXPECT_EQ(pixelOf(*selection, 1, 0), (P{255, 0, 0, 150}));
    EXPECT_EQ(pixelOf(*selection, 2, 0), (P{0, 0, 0, 0}));
    EXPECT_EQ(selection->boundingBox(), G3D::Rect2D::xyxy(1, 0, 2, 1));
}

TEST(LayerEraseTest, CopyLayerDeepCopiesNonEmptyTiles) {
    auto source = layerWith({{{-5, 7}, {1, 2, 3, 4}}});
    // A tile without content, which the copy is expected to leave out.
    source->getTileCreateIfNull(4, 4);
    // A box that does not fit the pixels, so the later comparison can tell a copied box from a
    // recomputed one.
    source->setBoundingBox(G3D::Rect2D::xyxy(-9, -9, 9, 9));
    auto layer = layerWith({{{500, 500}, {9, 9, 9, 9}}});
    layer->copyLayer(source);
    // The layer's former tile (3, 3) is gone, so the copy replaces content and does not merge.
    // Coordinates round down, which puts x = -5 in tile -1.
    EXPECT_EQ(tilePlaces(*layer), (std::set<std::pair<int, int>>{{-1, 0}}));
    const auto copied = layer->getTile(-1, 0);
    const auto original = source->getTile(-1, 0);
    // Different pointers mean that later edits to one layer's tile do not show in the other.
    EXPECT_NE(copied, original);
    EXPECT_EQ(copied->changeStamp, original->changeStamp);
    EXPECT_EQ(copied->x, -1);
    EXPECT_EQ(pixelOf(*layer, -5, 7), (P{1, 2, 3, 4}));
    EXPECT_EQ(layer->boundingBox(), source->boundingBox());
    EXPECT_EQ(layer->tiles().max_load_factor(), 1.0f);
}

TEST(LayerEraseTest, ClearLayerEmptiesEverything) {
    auto layer = layerWith({{{0, 0}, {1, 1, 1, 1}}, {{-200, 300}, {1, 1, 1, 1}}});
    layer->clearLayer();
    EXPECT_EQ(layer->tileCount(), 0u);
    EXPECT_TRUE(layer->boundingBox().isEmpty());
}

TEST(LayerEraseTest, ClearThroughMaskRemovesTilesLeftEmpty) {
    auto make = [] {
        return layerWith({{{0, 0}, {5, 5, 5, 255}}, {{1, 0}, {5, 5, 5, 200}}, {{200, 0}, {5, 5, 5, 255}}});
    };
    auto mask = layerWith({{{0, 0}, {0, 0, 0, 255}}, {{1, 0}, {0, 0, 0, 128}}});

    auto cleared = make();
    // The second argument chooses whether clearing happens inside the mask (false) or outside it
    // (true). The third asks for the bounding box to be recomputed.
    cleared->clearLayer(mask, false, true);
    EXPECT_EQ(pixelOf(*cleared, 0, 0), (P{5, 5, 5, 0}));
    EXPECT_EQ(pixelOf(*cleared, 1, 0), (P{5, 5, 5, 99})); // (127 x 200) >> 8
    EXPECT_EQ(pixelOf(*cleared, 200, 0), (P{5, 5, 5, 255}));
    EXPECT_EQ(cleared->boundingBox(), G3D::Rect2D::xyxy(1, 0, 201, 1));

    auto all = layerWith({{{0, 0}, {5, 5, 5, 255}}});
    all->clearLayer(mask, false, false);
    // The only visible pixel was under a full mask, so the tile had no alpha left and was removed
    // from the layer.
    EXPECT_EQ(all->getTile(0, 0), nullptr);
    EXPECT_EQ(all->boundingBox(), G3D::Rect2D::xyxy(0, 0, 1, 1)); // not recomputed

    auto outside = make();
    outside->clearLayer(mask, true, true);
    // Tile (1, 0) has no mask tile, so all of it lies outside the mask and it is dropped.
    EXPECT_EQ(tilePlaces(*outside), (std::set<std::pair<int, int>>{{0, 0}}));
    // A full mask must keep the alpha exactly. The shift used for partial masks would turn 255
    // into 254.
    EXPECT_EQ(pixelOf(*outside, 0, 0), (P{5, 5, 5, 255}));
    EXPECT_EQ(pixelOf(*outside, 1, 0), (P{5, 5, 5, 100})); // (128 x 200) >> 8
    EXPECT_EQ(outside->boundingBox(), G3D::Rect2D::xyxy(0, 0, 2, 1));
}

TEST(LayerEraseTest, CutAndCopyToLayerSplitAlphaByTheMask) {
    auto makeSource = [] {
        return layerWith({{{0, 0}, {10, 20, 30, 200}}, {{1, 0}, {40, 50, 60, 200}}, {{2, 0}, {1, 1, 1, 200}}});
    };
    auto mask = layerWith({{{0, 0}, {0, 0, 0, 255}}, {{1, 0}, {0, 0, 0, 128}}});

    auto source = makeSource();
    // Raising the counter before the cut makes a fresh stamp on the source tile show as 5 or more.
    advanceCounter(*source);
    auto target = layerWith({{{-300, 0}, {9, 9, 9, 9}}});
    source->cutToLayerWithMask(target, mask);
    EXPECT_EQ(pixelOf(*target, 0, 0), (P{10, 20, 30, 200}));
    EXPECT_EQ(pixelOf(*target, 1, 0), (P{40, 50, 60, 100})); // 128 x 200 / 255
    EXPECT_EQ(pixelOf(*target, 2, 0), (P{1, 1, 1, 0}));      // colour taken, m = 0
    // x = -300 lies in tile -3. The target's earlier content is discarded, so a cut replaces the
    // target instead of adding to it.
    EXPECT_EQ(target->getTile(-3, 0), nullptr);
    EXPECT_FALSE(target->getTile(0, 0)->empty);
    EXPECT_EQ(pixelOf(*source, 0, 0), (P{10, 20, 30, 0}));
    EXPECT_EQ(pixelOf(*source, 1, 0), (P{40, 50, 60, 99})); // 127 x 200 / 255
    EXPECT_EQ(pixelOf(*source, 2, 0), (P{1, 1, 1, 200}));
    EXPECT_GE(source->getTile(0, 0)->changeStamp, 5u);
    EXPECT_EQ(target->boundingBox(), G3D::Rect2D::xyxy(0, 0, 2, 1));
    // The first pixel lost its alpha and drops out of the box, while the third was outside the
    // mask and stays in.
    EXPECT_EQ(source->boundingBox(), G3D::Rect2D::xyxy(1, 0, 3, 1));

    auto kept = makeSource();
    const uint32_t stamp = kept->getTile(0, 0)->changeStamp;
    auto copyTarget = std::make_shared<Layer>("T");
    kept->copyToLayerWithMask(copyTarget, mask);
    EXPECT_EQ(pixelOf(*copyTarget, 1, 0), (P{40, 50, 60, 100}));
    EXPECT_EQ(pixelOf(*kept, 1, 0), (P{40, 50, 60, 200}));
    // Copying only reads the source, so its tile must not be stamped as changed.
    EXPECT_EQ(kept->getTile(0, 0)->changeStamp, stamp);
    EXPECT_EQ(copyTarget->boundingBox(), G3D::Rect2D::xyxy(0, 0, 2, 1));
}

TEST(LayerEraseTest, CopyToImageAddsATransparentColumnAndRow) {
    auto layer = std::make_shared<Layer>("L");
    // The end coordinates are exclusive, giving 10 x 10 pixels. They cross x = 128 and y = 256, so
    // the image is put together from four tiles.
    layer->fillColorLayer(120, 250, 130, 260, 7, 8, 9, 255);
    setPixel(*layer, 125, 255, {1, 2, 3, 0}); // no alpha: not copied
    layer->generateBoundingBox();
    SimpleImage image;
    layer->copyToImage(&image);
    ASSERT_EQ(image.width, 11);
    ASSERT_EQ(image.height, 11);
    ASSERT_EQ(image.size, 11u * 11 * 4);
    EXPECT_EQ(imagePixel(image, 0, 0), (P{7, 8, 9, 255}));
    EXPECT_EQ(imagePixel(image, 9, 9), (P{7, 8, 9, 255}));
    // Layer pixel (125, 255) minus the box origin (120, 250) is image pixel (5, 5). Its colour 1,
    // 2, 3 must not appear.
    EXPECT_EQ(imagePixel(image, 5, 5), (P{0, 0, 0, 0}));
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(imagePixel(image, 10, i), (P{0, 0, 0, 0}));
        EXPECT_EQ(imagePixel(image, i, 10), (P{0, 0, 0, 0}));
    }
}

TEST(LayerEraseTest, CopyToImageReachesTheLastColumnOnATileBoundary) {
    auto layer = std::make_shared<Layer>("L");
    // The fill ends at 384 = 3 x 128, so the extra image column would belong to a fourth tile that
    // the layer does not have. The last real column, 383, must still be copied.
    layer->fillColorLayer(0, 0, 384, 2, 4, 5, 6, 255);
    layer->generateBoundingBox();
    SimpleImage image;
    layer->copyToImage(&image);
    ASSERT_EQ(image.width, 385);
    EXPECT_EQ(imagePixel(image, 383, 1), (P{4, 5, 6, 255}));
    EXPECT_EQ(imagePixel(image, 384, 1), (P{0, 0, 0, 0}));
}

TEST(LayerEraseTest, CopyToImageOfAnEmptyRectangleLeavesNoPixels) {
    auto layer = layerWith({{{0, 0}, {1, 1, 1, 1}}});
    // The image starts out with a buffer, which shows that an empty copy drops old content instead
    // of leaving it in place.
    SimpleImage image(4, 4, 4);
    layer->copyToImage(G3D::Rect2D::empty(), &image);
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(image.size, 0u);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);

    SimpleImage masked(4, 4, 4);
    layer->copyToImageWithMask(&masked, std::make_shared<Layer>("Empty mask"));
    EXPECT_EQ(masked.data, nullptr);
    SimpleImage infinite(2, 2, 4);
    // An infinite rectangle has no usable pixel size, so it is expected to end like an empty one.
    layer->copyToImage(G3D::Rect2D::inf(), &infinite);
    EXPECT_EQ(infinite.data, nullptr);
}

TEST(LayerEraseTest, ImagesWithTheMaskTakeMaskedAlpha) {
    // Source and mask span three tile rows so several row tasks run.
    auto makeSource = [] {
        auto layer = std::make_shared<Layer>("S");
        layer->fillColorLayer(100, 100, 110, 300, 50, 60, 70, 200);
        layer->generateBoundingBox();
        return layer;
    };
    auto mask = std::make_shared<Layer>("M");
    mask->fillColorLayer(100, 100, 110, 300, 0, 0, 0, 128);
    // One full-strength pixel in the last row makes a shift between rows or columns visible. It
    // becomes image pixel (5, 199).
    mask->getPixel(105, 299, false, false)[3] = 255;
    mask->generateBoundingBox();

    auto source = makeSource();
    SimpleImage copy;
    source->copyToImageWithMask(&copy, mask);
    // The copy carries the additional transparent column and row, while the cut further down is
    // exactly 10 x 200.
    ASSERT_EQ(copy.width, 11);
    ASSERT_EQ(copy.height, 201);
    EXPECT_EQ(imagePixel(copy, 0, 0), (P{50, 60, 70, 100}));
    EXPECT_EQ(imagePixel(copy, 5, 199), (P{50, 60, 70, 200}));
    EXPECT_EQ(imagePixel(copy, 10, 200), (P{0, 0, 0, 0}));
    // The copy left the source alone, which is why the same layer can be used for the cut below.
    EXPECT_EQ(pixelOf(*source, 100, 100), (P{50, 60, 70, 200}));

    advanceCounter(*source);
    SimpleImage cut;
    source->cutToImageWithMask(&cut, mask);
    ASSERT_EQ(cut.width, 10);
    ASSERT_EQ(cut.height, 200);
    EXPECT_EQ(imagePixel(cut, 0, 0), (P{50, 60, 70, 100}));
    // Image row 127 is layer row 227, in the middle tile row. Together with rows 0 and 199 this
    // samples all three tile rows.
    EXPECT_EQ(imagePixel(cut, 9, 127), (P{50, 60, 70, 100}));
    EXPECT_EQ(imagePixel(cut, 5, 199), (P{50, 60, 70, 200}));
    EXPECT_EQ(pixelOf(*source, 100, 100), (P{50, 60, 70, 99}));
    EXPECT_EQ(pixelOf(*source, 105, 299), (P{50, 60, 70, 0}));
    for (int ty = 0; ty <= 2; ++ty)
        EXPECT_GE(source->getTile(0, ty)->changeStamp, 5u) << ty;
    // Only (105, 299) lost all its alpha. Its neighbours keep 99, so the outline does not shrink.
    EXPECT_EQ(source->boundingBox(), G3D::Rect2D::xyxy(100, 100, 110, 300));
}

TEST(LayerEraseTest, FractionalBoxesStayInsideTheImage) {
    auto source = std::make_shared<Layer>("S");
    source->fillColorLayer(0, 0, 20, 20, 1, 2, 3, 255);
    auto mask = std::make_shared<Layer>("M");
    mask->fillColorLayer(0, 0, 20, 20, 0, 0, 0, 255);
    // Set by hand, because a generated box falls on whole pixels and would not exercise the
    // rounding.
    mask->setBoundingBox(G3D::Rect2D::xyxy(0.7f, 0.7f, 10.2f, 10.2f));
    SimpleImage copy;
    source->copyToImage(G3D::Rect2D::xyxy(-0.5f, -0.5f, 3.9f, 3.9f), &copy);
    // The rectangle is 4.4 wide, which gives 4 whole pixels plus the additional column.
    EXPECT_EQ(copy.width, 5);
    // The origin -0.5 rounds down to -1, so the first image pixel lies outside the fill and layer
    // pixel (0, 0) lands at (1, 1).
    EXPECT_EQ(imagePixel(copy, 0, 0), (P{0, 0, 0, 0}));
    EXPECT_EQ(imagePixel(copy, 1, 1), (P{1, 2, 3, 255}));
    // The pixel rectangle 0..10 is wider than the 9 x 9 image it is cut into.
    SimpleImage cut;
    source->cutToImageWithMask(&cut, mask);
    // The mask box is 9.5 wide and the cut drops the fraction without adding a column.
    EXPECT_EQ(cut.width, 9);
    EXPECT_EQ(cut.height, 9);
    EXPECT_EQ(imagePixel(cut, 8, 8), (P{1, 2, 3, 255}));
}

} // namespace LayerEraseTestCases
