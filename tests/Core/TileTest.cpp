#include "Core/Tile.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace TileTestCases {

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

namespace {

// Two tiles streamed one after the other and packed into one block.
G3D::BinaryOutput packedTiles(uint8_t first, uint8_t second) {
    G3D::BinaryOutput output;
    std::string error;
    for (uint8_t value : {first, second}) {
        Tile tile(Tile::kSize, 0, 0);
        std::memset(tile.pixels, value, 65536);
        tile.empty = false;
        tile.streamOut(output, error);
    }
    output.compress("", 6);
    return output;
}

bool allEqual(const Tile& tile, uint8_t value) {
    for (int i = 0; i < tile.size * tile.size * 4; ++i) {
        if (tile.pixels[i] != value)
            return false;
    }
    return true;
}

} // namespace

// Tiles read from a packed block keep their pixels where the block expanded
// them: the pixels outlive the input, and each tile's stay its own.
TEST(TileTest, StreamedFromAPackedBlockOutliveTheInput) {
    const G3D::BinaryOutput packed = packedTiles(0x11, 0x22);
    auto first = std::make_unique<Tile>(0, 0, 0);
    Tile second(0, 1, 0);
    std::string error;
    {
        G3D::BinaryInput input(packed.getCArray(), packed.size(), G3D::G3D_LITTLE_ENDIAN, true);
        ASSERT_TRUE(input.ok());
        ASSERT_TRUE(first->streamIn(input, error)) << error;
        ASSERT_TRUE(second.streamIn(input, error)) << error;
        EXPECT_FALSE(input.hasMore());
    }
    // Had the tiles not kept the expanded bytes, these would reuse or unmap them.
    std::vector<uint8_t> scribble(8 << 20, 0xee);
    ASSERT_EQ(first->size, Tile::kSize);
    EXPECT_FALSE(first->empty);
    EXPECT_TRUE(allEqual(*first, 0x11));
    EXPECT_TRUE(allEqual(second, 0x22));

    std::memset(first->pixels, 0x33, 65536);
    EXPECT_TRUE(allEqual(second, 0x22));
    const Tile copy(*first);
    EXPECT_NE(copy.pixels, first->pixels);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.pixels) % 64, 0u);
    first.reset();
    EXPECT_TRUE(allEqual(copy, 0x33));
    EXPECT_TRUE(allEqual(second, 0x22));

    // Read again into a tile that holds pixels: it lets go of the old ones.
    G3D::BinaryInput again(packed.getCArray(), packed.size(), G3D::G3D_LITTLE_ENDIAN, true);
    ASSERT_TRUE(second.streamIn(again, error)) << error;
    EXPECT_TRUE(allEqual(second, 0x11));
}

// A block of more than 2 MiB expands into a kept mapping that goes back for
// the next block only once its last tile has gone: tiles read from one
// block keep their pixels while later blocks expand, and the mapping they
// gave back is written by the next block as its own.
TEST(TileTest, TilesOfALargeBlockKeepItsMappingUntilTheLastHasGone) {
    constexpr int kTiles = 40;
    auto packedMany = [](uint8_t value) {
        G3D::BinaryOutput output;
        std::string error;
        for (int i = 0; i < kTiles; ++i) {
            Tile tile(Tile::kSize, 0, 0);
            std::memset(tile.pixels, value + i, 65536);
            tile.empty = false;
            tile.streamOut(output, error);
        }
        output.compress("", 1);
        return output;
    };
    auto readAll = [](const G3D::BinaryOutput& packed, std::vector<std::unique_ptr<Tile>>& tiles) {
        G3D::BinaryInput input(packed.getCArray(), packed.size(), G3D::G3D_LITTLE_ENDIAN, true);
        ASSERT_TRUE(input.ok());
        ASSERT_GT(input.getLength(), int64_t(2) << 20);
        std::string error;
        tiles.clear();
        for (int i = 0; i < kTiles; ++i) {
            tiles.push_back(std::make_unique<Tile>(0, 0, 0));
            ASSERT_TRUE(tiles.back()->streamIn(input, error)) << error;
        }
    };
    const G3D::BinaryOutput first = packedMany(0x10);
    const G3D::BinaryOutput second = packedMany(0x60);
    std::vector<std::unique_ptr<Tile>> kept, later;
    readAll(first, kept);
    // All but one of the first block's tiles go: the mapping stays theirs.
    const uint8_t* lastPixels = kept.back()->pixels;
    kept.erase(kept.begin(), kept.end() - 1);
    readAll(second, later);
    for (int i = 0; i < kTiles; ++i)
        EXPECT_TRUE(allEqual(*later[size_t(i)], uint8_t(0x60 + i))) << i;
    ASSERT_EQ(kept.back()->pixels, lastPixels);
    EXPECT_TRUE(allEqual(*kept.back(), uint8_t(0x10 + kTiles - 1)));

    // With every tile of both blocks gone, a block read again holds only
    // its own pixels, wherever it expands.
    kept.clear();
    later.clear();
    readAll(second, later);
    for (int i = 0; i < kTiles; ++i)
        EXPECT_TRUE(allEqual(*later[size_t(i)], uint8_t(0x60 + i))) << i;
}

// From plain bytes the tile copies its pixels: the caller's bytes may go.
TEST(TileTest, StreamedFromPlainBytesCopiesThem) {
    G3D::BinaryOutput output;
    std::string error;
    Tile source(Tile::kSize, 0, 0);
    std::memset(source.pixels, 0x44, 65536);
    source.empty = false;
    source.streamOut(output, error);
    std::vector<uint8_t> bytes(output.getCArray(), output.getCArray() + output.size());
    G3D::BinaryInput input(bytes.data(), G3D::int64(bytes.size()), G3D::G3D_LITTLE_ENDIAN, false, false);
    Tile read(0, 0, 0);
    ASSERT_TRUE(read.streamIn(input, error)) << error;
    EXPECT_TRUE(read.pixels < bytes.data() || read.pixels >= bytes.data() + bytes.size());
    std::memset(bytes.data(), 0, bytes.size());
    EXPECT_TRUE(allEqual(read, 0x44));
}

} // namespace TileTestCases
