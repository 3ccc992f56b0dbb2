/*
 * Exercises what the Effect base class gives to its subclasses, through a minimal subclass that
 * only copies pixels. process() is the entry point of most tests: target tiles are set up in
 * init(), then processTile() clips the effect region to a tile, copies the source and applies the
 * mask. The remaining tests call the tile enumeration, the region clipping and the intensity
 * formula directly, where numbers at the borders can be checked one by one.
 */
#include "Core/Effect.h"

#include "Core/Layer.h"
#include "Core/Tile.h"

#include "PixelFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace EffectTestCases {

namespace {

// Copies the source into the target over the effect region; what every
// real effect does around its own pixel rule.
class CopyEffect : public Effect {
public:
    // The radius does not alter the copied pixels; it only widens the set of tiles reported by
    // adjustedTiles().
    CopyEffect(std::shared_ptr<Layer> source, std::shared_ptr<Layer> target, std::shared_ptr<Layer> mask,
               int radius = 0)
        : Effect(std::move(source), std::move(target), std::move(mask)), m_radius(radius) {}

    // Has to come before any processTile() call, which skips positions where the target has no
    // tile.
    void init() override { initTargetTiles(); }
    void processTile(int x, int y) override {
        std::shared_ptr<Tile> tile = m_target->getTile(x, y);
        if (!tile)
            return;
        TileArea area;
        if (!tileArea(effectRegion(), x, y, area))
            return;
        // The area is half open and in layer coordinates. Where the source has no tile, getPixel()
        // gives null and the target pixel keeps what it holds.
        for (int Y = area.y0; Y < area.y1; ++Y)
            for (int X = area.x0; X < area.x1; ++X)
                if (const uint8_t* p = m_source->getPixel(X, Y))
                    std::copy(p, p + 4, tile->pixels + Tile::pixelOffset(X, Y));
        // Comes after the copy because it scales the alpha just written; done earlier, the copy
        // would overwrite its result.
        applyMask(x, y);
    }
    bool supportTiled() override { return true; }
    void adjustedTiles(std::unordered_set<int>& keys) override { layerTiles(keys, m_source, m_radius); }

    using Effect::tileArea;
    using Effect::TileArea;

private:
    int m_radius;
};

std::set<int> keysOf(const std::unordered_set<int>& keys) { return std::set<int>(keys.begin(), keys.end()); }

} // namespace

TEST(Effect, LayerTilesGrowsByWholeRingsOfTiles) {
    auto layer = std::make_shared<Layer>("source");
    setPixel(*layer, 5, 5, Pixel{1, 1, 1, 255});
    layer->getTileCreateIfNull(3, 3); // an empty tile adds nothing
    CopyEffect effect(layer, std::make_shared<Layer>("target"), nullptr);

    // Each started 128 pixels of radius add one ring of tiles: 128 still needs one ring (3 x 3 =
    // 9), 129 needs two (5 x 5 = 25) and 257 three (7 x 7 = 49).
    const struct {
        int radius;
        size_t keys;
    } cases[] = {{0, 1}, {1, 9}, {128, 9}, {129, 25}, {256, 25}, {257, 49}};
    for (const auto& c : cases) {
        std::unordered_set<int> keys;
        effect.layerTiles(keys, layer, c.radius);
        EXPECT_EQ(keys.size(), c.keys) << "radius " << c.radius;
        EXPECT_TRUE(keys.count(Tile::key(0, 0)));
    }
    // The counts above do not tell which tiles were added, so one ring is compared key by key,
    // negative coordinates included.
    std::unordered_set<int> ring;
    effect.layerTiles(ring, layer, 1);
    std::set<int> expected;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            expected.insert(Tile::key(x, y));
    EXPECT_EQ(keysOf(ring), expected);
}

TEST(Effect, SourceWithoutContentProcessesNothing) {
    auto source = std::make_shared<Layer>("source");
    source->getTileCreateIfNull(0, 0);
    auto target = std::make_shared<Layer>("target");
    // With radius 200 a single tile with content would bring in two rings around it. The empty
    // tile brings in none, and the target does not even get a tile.
    CopyEffect(source, target, nullptr, 200).process();
    EXPECT_EQ(target->tileCount(), 0u);
}

TEST(Effect, TilesAtNegativeCoordinatesAreProcessed) {
    auto source = std::make_shared<Layer>("source");
    // Pixel -1 belongs to tile -1. A plain integer division, -1 / 128, would give tile 0, so the
    // tile coordinate has to round down.
    setPixel(*source, -1, -1, Pixel{7, 8, 9, 255});
    auto target = std::make_shared<Layer>("target");
    CopyEffect(source, target, nullptr).process();
    ASSERT_TRUE(target->getTile(-1, -1));
    EXPECT_FALSE(target->getTile(-1, -1)->empty);
    EXPECT_EQ(pixelAt(*target, -1, -1), (Pixel{7, 8, 9, 255}));
}

TEST(Effect, TileAreaClipsTheRegionToTheTile) {
    const G3D::Rect2D region = G3D::Rect2D::xyxy(100.5f, -10, 300.2f, 20);
    CopyEffect::TileArea area;
    ASSERT_TRUE(CopyEffect::tileArea(region, 0, 0, area));
    EXPECT_EQ(area.x0, 100);
    EXPECT_EQ(area.x1, 128);
    EXPECT_EQ(area.y0, 0);
    EXPECT_EQ(area.y1, 20);
    // x1 is floor(x0) + floor(width) = 100 + 199.
    ASSERT_TRUE(CopyEffect::tileArea(region, 2, -1, area));
    EXPECT_EQ(area.x0, 256);
    EXPECT_EQ(area.x1, 299);
    EXPECT_EQ(area.y0, -10);
    // Tile row -1 ends at y = -1, so the exclusive end is 0 although the region goes on to 20.
    EXPECT_EQ(area.y1, 0);
    // Tile 3 starts at 384, past the region's end at 299, and tile -1 ends before its start at
    // 100. Neither these nor a default rectangle leave an area to process.
    EXPECT_FALSE(CopyEffect::tileArea(region, 3, 0, area));
    EXPECT_FALSE(CopyEffect::tileArea(region, -1, 0, area));
    EXPECT_FALSE(CopyEffect::tileArea(G3D::Rect2D(), 0, 0, area));
}

TEST(Effect, MaskStepScalesAlphaByTheMaskAndClearsTilesWithoutMask) {
    auto source = std::make_shared<Layer>("source");
    fillRect(*source, 0, 0, 256, 4, Pixel{50, 60, 70, 200});
    // Columns below 64 fully selected, 64 to 127 half; no mask tile over
    // tile (1, 0).
    auto mask = std::make_shared<Layer>("mask");
    fillRect(*mask, 0, 0, 64, 4, Pixel{255, 0, 0, 255});
    fillRect(*mask, 64, 0, 64, 4, Pixel{255, 0, 0, 128});
    auto target = std::make_shared<Layer>("target");
    CopyEffect(source, target, mask).process();

    // A full mask leaves alpha as it is: (255 x 200) >> 8 would be 199, not 200.
    EXPECT_EQ(pixelAt(*target, 10, 1), (Pixel{50, 60, 70, 200}));
    EXPECT_EQ(pixelAt(*target, 100, 1), (Pixel{50, 60, 70, (128 * 200) >> 8}));
    EXPECT_FALSE(target->getTile(0, 0)->empty);
    // The source has content here, so the tile is created, and the mask step then marks it empty
    // because no mask tile covers it.
    ASSERT_TRUE(target->getTile(1, 0));
    EXPECT_TRUE(target->getTile(1, 0)->empty);
    EXPECT_EQ(pixelAt(*target, 200, 1), (Pixel{0, 0, 0, 0}));
}

TEST(Effect, SetLayersRetargetsTheEffect) {
    auto first = std::make_shared<Layer>("first");
    setPixel(*first, 1, 1, Pixel{1, 2, 3, 255});
    auto second = std::make_shared<Layer>("second");
    setPixel(*second, 2, 2, Pixel{4, 5, 6, 255});
    auto target = std::make_shared<Layer>("target");
    auto other = std::make_shared<Layer>("other");
    CopyEffect effect(first, target, nullptr);
    // Both layers are replaced before process() runs, so the first pair must have no influence:
    // its target gets no tile, and its source pixel at (1, 1) does not turn up in the new target,
    // although that pixel lies in a processed tile.
    effect.setLayers(second, other);
    effect.process();
    EXPECT_EQ(target->tileCount(), 0u);
    EXPECT_EQ(pixelAt(*other, 2, 2), (Pixel{4, 5, 6, 255}));
    EXPECT_EQ(pixelAt(*other, 1, 1), (Pixel{0, 0, 0, 0}));
}

TEST(Effect, IntensityUsesTheLumaWeights) {
    EXPECT_EQ(Effect::getIntensityByte(255, 255, 255), 255); // the weights sum to 65536
    EXPECT_EQ(Effect::getIntensityByte(0, 0, 0), 0);
    // Rounds down: 19595 x 255 = 4996725, shifted by 16 gives 76.
    EXPECT_EQ(Effect::getIntensityByte(255, 0, 0), (19595 * 255) >> 16);
    EXPECT_EQ(Effect::getIntensityByte(10, 20, 30), (19595 * 10 + 38470 * 20 + 7471 * 30) >> 16);
}

} // namespace EffectTestCases
