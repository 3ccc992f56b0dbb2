/*
 * Tests how TileUtils::clear lowers a tile's alpha by a mask and how TileUtils::blend mixes a
 * source tile into a destination by a mask. Small tables first pin single pixels with results
 * worked by hand. Two larger tests then run pairs of alpha values under random colours and compare
 * the bytes with plain one-pixel loops kept here as references. Both functions change their first
 * tile in place, so the expected bytes are computed from a copy taken before the call. Pixels are
 * four bytes with alpha last, and the references read only the alpha of the mask.
 */
#include "Core/TileUtils.h"

#include "Core/Tile.h"

#include "VectorWidths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

namespace TileUtilsTestCases {

namespace {

using Pixel = std::array<uint8_t, 4>;

// A new tile is zeroed and flagged empty, so a test sets only the pixels it needs and must lower
// the flag itself where the tile should count as having content.
std::shared_ptr<Tile> makeTile() { return std::make_shared<Tile>(Tile::kSize, 0, 0); }

// The index counts pixels, not bytes: pixel 10 occupies bytes 40 to 43, its alpha being byte 43.
void set(Tile& tile, int index, const Pixel& value) { std::copy(value.begin(), value.end(), tile.pixels + index * 4); }

Pixel get(const Tile& tile, int index) {
    const uint8_t* p = tile.pixels + index * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

// With mask 128 and alpha 200, keep is 127 and 25400 >> 8 gives 99; inverted, keep is 128 and
// 25600 >> 8 gives 100. A keep of 255 must bypass the product, since (255 x 200) >> 8 would be
// 199, not 200.
TEST(TileUtilsTest, ClearLowersAlphaByTheMask) {
    struct Row {
        bool invert;
        uint8_t mask;
        uint8_t alpha;
        uint8_t expected;
    };
    // keep = 255 - m, or m when inverted; alpha (keep x alpha) >> 8 in between.
    const Row rows[] = {
        {false, 255, 200, 0},  {true, 255, 200, 200}, {false, 0, 200, 200}, {true, 0, 200, 0},
        {false, 128, 200, 99}, {true, 128, 200, 100}, {false, 1, 255, 253},
    };
    for (const Row& row : rows) {
        auto tile = makeTile();
        auto mask = makeTile();
        set(*tile, 10, {1, 2, 3, row.alpha});
        mask->pixels[10 * 4 + 3] = row.mask;
        tile->empty = false;
        TileUtils::clear(tile, mask, row.invert);
        EXPECT_EQ(get(*tile, 10), (Pixel{1, 2, 3, row.expected})) << row.invert << " " << int(row.mask);
        // Every other pixel is transparent, so this one alone decides the flag.
        EXPECT_EQ(tile->empty, row.expected == 0) << row.invert << " " << int(row.mask);
    }
}

// The flag follows the keep factor rather than the rounded alpha: a tile not marked empty may
// still have no visible pixel.
TEST(TileUtilsTest, ClearKeepsTileNonEmptyWhenProportionalStepReachesZero) {
    auto tile = makeTile();
    auto mask = makeTile();
    // keep = 1: (1 x 200) >> 8 = 0, still counted as present.
    set(*tile, 0, {9, 9, 9, 200});
    mask->pixels[3] = 254;
    tile->empty = false;
    TileUtils::clear(tile, mask, false);
    EXPECT_EQ(get(*tile, 0)[3], 0);
    EXPECT_FALSE(tile->empty);
}

// The two products are shifted separately before they are added. For alpha 255 over 255 at mask
// 128 that is 126 + 127 = 253, where one shift of the sum would give 254. Over a transparent
// source the mask itself is added to the colour: 49 + 128 = 177.
TEST(TileUtilsTest, BlendMixesByTheMask) {
    struct Row {
        const char* name;
        Pixel dst;
        Pixel src;
        uint8_t mask;
        Pixel expected;
    };
    // Visible source: ((D x (255 - m)) >> 8) + ((S x m) >> 8) per byte; transparent
    // source: colour ((D x (255 - m)) >> 8) + m, alpha ((255 - m) x A) >> 8.
    const Row rows[] = {
        {"transparent source at 128", {100, 100, 100, 255}, {0, 0, 0, 0}, 128, {177, 177, 177, 126}},
        {"visible source at 128", {100, 150, 200, 255}, {200, 50, 0, 255}, 128, {149, 99, 99, 253}},
        {"visible source at 64", {0, 0, 0, 0}, {200, 100, 40, 180}, 64, {50, 25, 10, 45}},
        {"full strength takes the source", {100, 150, 200, 255}, {200, 50, 0, 77}, 255, {200, 50, 0, 77}},
        {"no strength keeps the pixel", {100, 150, 200, 255}, {200, 50, 0, 255}, 0, {100, 150, 200, 255}},
        {"no strength over transparent source", {100, 150, 200, 255}, {0, 0, 0, 0}, 0, {100, 150, 200, 255}},
    };
    for (const Row& row : rows) {
        auto dst = makeTile();
        auto src = makeTile();
        auto mask = makeTile();
        set(*dst, 77, row.dst);
        set(*src, 77, row.src);
        mask->pixels[77 * 4 + 3] = row.mask;
        // Left flagged empty, the source would take the path that only lowers alpha, and its
        // pixels would not be mixed in.
        src->empty = false;
        TileUtils::blend(dst, src, mask);
        EXPECT_EQ(get(*dst, 77), row.expected) << row.name;
        // The destination still had its empty flag from construction, so blend has to lower it,
        // even in the rows where mask 0 changes no byte.
        EXPECT_FALSE(dst->empty) << row.name;
    }
}

TEST(TileUtilsTest, BlendWithEmptyOrMissingSourceOnlyLowersAlpha) {
    for (bool missing : {false, true}) {
        auto dst = makeTile();
        auto mask = makeTile();
        set(*dst, 5, {100, 150, 200, 200});
        set(*dst, 6, {100, 150, 200, 200});
        mask->pixels[5 * 4 + 3] = 100;
        // The new tile keeps its empty flag, so a null source and an empty one must give the same
        // result.
        auto src = missing ? nullptr : makeTile();
        TileUtils::blend(dst, src, mask);
        // ((255 - 100) x 200) >> 8 = 121.
        EXPECT_EQ(get(*dst, 5), (Pixel{100, 150, 200, 121})) << missing;
        EXPECT_EQ(get(*dst, 6), (Pixel{100, 150, 200, 200})) << missing;
    }
}

// Pins the bytes of the mask mix over every pair of mask and source alpha,
// with seeded random colours, against the plain per-pixel rule written out
// here; tiles of an odd size take the last pixels one at a time.
namespace {

uint8_t capped(unsigned int value) { return static_cast<uint8_t>(std::min(value, 255u)); }

// A null s stands for an empty source, and m is the mask's alpha. Mask 0 has to return first,
// because the general product with 255 would still take one off most values, such as 200 to 199.
void referenceMix(uint8_t* d, const uint8_t* s, unsigned int m) {
    if (m == 0)
        return;
    if (!s) {
        d[3] = capped(((255u - m) * d[3]) >> 8);
        return;
    }
    // Full strength copies the source, as (200 x 255) >> 8 would lose one. A transparent source is
    // left to the general rule, which at 255 gives colour 255 and alpha 0.
    if (s[3] != 0 && m == 255u) {
        std::copy(s, s + 4, d);
        return;
    }
    for (int c = 0; c < 3; ++c)
        d[c] = capped(((d[c] * (255u - m)) >> 8) + (s[3] != 0 ? (s[c] * m) >> 8 : m));
    // A transparent source needs no case of its own here, since its term is 0.
    d[3] = capped(((d[3] * (255u - m)) >> 8) + ((s[3] * m) >> 8));
}

} // namespace

TEST(TileUtilsTest, BlendGivesTheBytesOfThePlainRuleForEveryAlphaPair) {
    atEveryVectorWidth([&] {
        // Seeding inside the callback makes each call start from the same bytes.
        std::mt19937 random(3);
        for (int size : {Tile::kSize, 7}) {
            const int pixels = size * size;
            for (bool sourceEmpty : {false, true}) {
                // A full tile has 128 x 128 = 16384 pixels, so four rounds cover all 65536 pairs.
                for (int first = 0; first < 65536; first += pixels) {
                    auto dst = std::make_shared<Tile>(size, 0, 0);
                    auto src = std::make_shared<Tile>(size, 0, 0);
                    auto mask = std::make_shared<Tile>(size, 0, 0);
                    for (int i = 0; i < pixels * 4; ++i) {
                        dst->pixels[i] = static_cast<uint8_t>(random());
                        src->pixels[i] = static_cast<uint8_t>(random());
                        mask->pixels[i] = static_cast<uint8_t>(random());
                    }
                    for (int i = 0; i < pixels; ++i) {
                        // The high byte is the mask alpha and the low byte the source alpha: pair
                        // 0x80ff gives mask 128 and source 255.
                        const int pair = (first + i) & 0xffff;
                        mask->pixels[i * 4 + 3] = static_cast<uint8_t>(pair >> 8);
                        src->pixels[i * 4 + 3] = static_cast<uint8_t>(pair & 0xff);
                    }
                    // The source bytes stay random even when flagged empty, so blend must go by
                    // the flag and not by the pixels.
                    src->empty = sourceEmpty;
                    std::vector<uint8_t> expected(dst->pixels, dst->pixels + pixels * 4);
                    for (int i = 0; i < pixels; ++i)
                        referenceMix(&expected[size_t(i) * 4], sourceEmpty ? nullptr : src->pixels + i * 4,
                                     mask->pixels[i * 4 + 3]);
                    TileUtils::blend(dst, src, mask);
                    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), dst->pixels))
                        << "size " << size << " empty source " << sourceEmpty << " from pair " << first;
                    if (size != Tile::kSize)
                        break;
                }
            }
        }
    });
}

namespace {

// The one-pixel loop clear replaced, kept as the reference: the pixels it
// leaves and whether the tile is then empty.
bool referenceClear(uint8_t* pixels, const uint8_t* mask, int count, bool invert) {
    bool allEmpty = true;
    for (int i = 0; i < count; ++i) {
        uint8_t& alpha = pixels[i * 4 + 3];
        // A transparent pixel never counts as content, even where the mask would keep it whole.
        if (alpha == 0)
            continue;
        const unsigned int m = mask[i * 4 + 3];
        const unsigned int keep = invert ? m : 255u - m;
        if (keep == 255u) {
            allEmpty = false;
        } else if (keep == 0) {
            alpha = 0;
        } else {
            alpha = static_cast<uint8_t>((keep * alpha) >> 8);
            allEmpty = false;
        }
    }
    return allEmpty;
}

} // namespace

TEST(TileUtilsTest, ClearGivesTheBytesOfTheOnePixelLoopForEveryAlphaPair) {
    atEveryVectorWidth([&] {
        // Every pair of tile and mask alpha under random colours, in whole tiles
        // and in a small one (the pixels past the last group of lanes); then
        // tiles that end up empty: all cleared, or all transparent already.
        std::mt19937 random(5);
        // Works out the reference result before calling clear, then compares both the bytes and
        // the empty flag.
        const auto check = [](Tile& tile, const Tile& mask, bool invert, const char* what) {
            const int pixels = tile.size * tile.size;
            std::vector<uint8_t> expected(tile.pixels, tile.pixels + pixels * 4);
            const bool expectedEmpty = referenceClear(expected.data(), mask.pixels, pixels, invert);
            // The tile belongs to the caller, so the deleter does nothing; the default one would
            // delete an object it does not own.
            auto shared = std::shared_ptr<Tile>(&tile, [](Tile*) {});
            TileUtils::clear(shared, std::shared_ptr<Tile>(const_cast<Tile*>(&mask), [](Tile*) {}), invert);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), tile.pixels)) << what << " invert " << invert;
            EXPECT_EQ(tile.empty, expectedEmpty) << what << " invert " << invert;
        };
        for (int size : {Tile::kSize, 7}) {
            const int pixels = size * size;
            for (bool invert : {false, true}) {
                for (int first = 0; first < 65536; first += pixels) {
                    Tile tile(size, 0, 0);
                    Tile mask(size, 0, 0);
                    for (int i = 0; i < pixels * 4; ++i) {
                        tile.pixels[i] = static_cast<uint8_t>(random());
                        mask.pixels[i] = static_cast<uint8_t>(random());
                    }
                    for (int i = 0; i < pixels; ++i) {
                        // Here the high byte is the tile's alpha and the low byte the mask's.
                        const int pair = (first + i) & 0xffff;
                        tile.pixels[i * 4 + 3] = static_cast<uint8_t>(pair >> 8);
                        mask.pixels[i * 4 + 3] = static_cast<uint8_t>(pair & 0xff);
                    }
                    tile.empty = false;
                    check(tile, mask, invert, "pairs");
                    if (size != Tile::kSize)
                        break;
                }
                Tile tile(size, 0, 0);
                Tile mask(size, 0, 0);
                for (int i = 0; i < pixels; ++i) {
                    tile.pixels[i * 4] = static_cast<uint8_t>(random());
                    // Even pixels start transparent, while the set low bit keeps the odd ones
                    // visible, so clear meets both kinds.
                    tile.pixels[i * 4 + 3] = static_cast<uint8_t>(i % 2 == 0 ? 0 : random() | 1);
                    // Either way keep comes out as 0, so the tile must end up empty although its
                    // flag was lowered beforehand.
                    mask.pixels[i * 4 + 3] = invert ? 0 : 255;
                }
                tile.empty = false;
                check(tile, mask, invert, "cleared");
                // The one visible pixel is last, after the lanes in the small tile.
                tile.pixels[(pixels - 1) * 4 + 3] = 9;
                // Keep is 100 in both modes, as 255 - 155 = 100, so alpha 9 becomes 900 >> 8 = 3.
                // The check before left all other pixels transparent, so missing this one would
                // wrongly report an empty tile.
                mask.pixels[(pixels - 1) * 4 + 3] = invert ? 100 : 155;
                tile.empty = false;
                check(tile, mask, invert, "last kept");
            }
        }
    });
}

} // namespace TileUtilsTestCases
