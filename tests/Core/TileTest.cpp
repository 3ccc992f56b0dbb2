#include "Core/Tile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool allZero(const Tile& tile) {
    for (int i = 0; i < tile.size * tile.size * 4; ++i) {
        if (tile.pixels[i] != 0)
            return false;
    }
    return true;
}

} // namespace

TEST(TileTest, KeyPacksColumnHighAndRowLow) {
    struct Row {
        int x, y;
        uint32_t key;
    };
    const Row rows[] = {
        {0, 0, 0x00000000u},   {1, 0, 0x00010000u},  {0, 1, 0x00000001u},          {2, -3, 0x0002fffdu},
        {-1, -1, 0xffffffffu}, {-1, 0, 0xffff0000u}, {-32768, 32767, 0x80007fffu}, {32767, -32768, 0x7fff8000u},
    };
    for (const Row& row : rows) {
        const int32_t key = Tile::key(row.x, row.y);
        EXPECT_EQ(static_cast<uint32_t>(key), row.key) << row.x << ", " << row.y;
        EXPECT_EQ(Tile::keyX(key), row.x);
        EXPECT_EQ(Tile::keyY(key), row.y);
    }
    EXPECT_EQ(Tile::key(-1, -1), -1);
}

TEST(TileTest, NewTileIsZeroedAndEmpty) {
    Tile tile(Tile::kSize, 3, -4);
    ASSERT_NE(tile.pixels, nullptr);
    EXPECT_TRUE(tile.empty);
    EXPECT_EQ(tile.x, 3);
    EXPECT_EQ(tile.y, -4);
    EXPECT_EQ(tile.size, 128);
    EXPECT_EQ(tile.changeStamp, 0u);
    EXPECT_TRUE(allZero(tile));
    EXPECT_EQ(tile.memSize(), 128u * 128u * 4u + 32u);
}

TEST(TileTest, CopyOwnsItsOwnPixels) {
    Tile tile(Tile::kSize, 1, 2);
    tile.pixels[0] = 7;
    tile.pixels[65535] = 9;
    tile.empty = false;
    tile.changeStamp = 42;
    Tile copy(tile);
    ASSERT_NE(copy.pixels, tile.pixels);
    EXPECT_EQ(std::memcmp(copy.pixels, tile.pixels, 65536), 0);
    EXPECT_FALSE(copy.empty);
    EXPECT_EQ(copy.changeStamp, 42u);
    EXPECT_EQ(copy.x, 1);
    EXPECT_EQ(copy.y, 2);
    tile.pixels[0] = 8;
    EXPECT_EQ(copy.pixels[0], 7);

    Tile assigned(Tile::kSize, 5, 5);
    assigned = tile;
    EXPECT_EQ(assigned.x, 1);
    EXPECT_EQ(assigned.pixels[0], 8);
    EXPECT_NE(assigned.pixels, tile.pixels);
}

// The pixel loops read whole cache lines of a tile at a time.
TEST(TileTest, PixelsStartOnACacheLine) {
    for (int size : {Tile::kSize, 7, 1}) {
        std::vector<Tile> tiles;
        for (int i = 0; i < 8; ++i)
            tiles.emplace_back(size, i, 0);
        tiles.push_back(Tile(tiles.front()));
        Tile assigned(size, 0, 0);
        assigned = tiles.back();
        tiles.push_back(assigned);
        for (const Tile& tile : tiles) {
            ASSERT_NE(tile.pixels, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(tile.pixels) % 64, 0u) << "size " << size;
        }
    }
}

TEST(TileTest, ClearZeroesAndMarksEmpty) {
    Tile tile(Tile::kSize, 0, 0);
    std::memset(tile.pixels, 0x5a, 65536);
    tile.empty = false;
    tile.clear();
    EXPECT_TRUE(tile.empty);
    EXPECT_TRUE(allZero(tile));
}
