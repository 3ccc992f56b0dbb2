#pragma once
// One square block of a bitmap layer's pixels: size x size RGBA8 pixels, rows
// top to bottom, not premultiplied. A layer keeps its tiles in a map under
// Tile::key(x, y) and makes them only where something was drawn.
//
// Invariant: while `empty` is set the buffer is all zero.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace G3D {
class BinaryInput;
class BinaryOutput;
} // namespace G3D

class Tile {
public:
    // Edge length of every tile a layer makes.
    static constexpr int kSize = 128;
    // log2(kSize): pixel coordinate >> kShift is the tile column or row.
    static constexpr int kShift = 7;
    // Bytes of one RGBA8 pixel, of one row of a tile of kSize and of its
    // whole buffer.
    static constexpr int kBytesPerPixel = 4;
    static constexpr size_t kRowBytes = size_t(kSize) * kBytesPerPixel;
    static constexpr size_t kBytes = size_t(kSize) * kSize * kBytesPerPixel;
    // Tile columns and rows a key can hold.
    static constexpr int kMinIndex = -32768;
    static constexpr int kMaxIndex = 32767;

    // Whether the tile exists, has a buffer and is not marked empty.
    static bool hasPixels(const std::shared_ptr<Tile>& tile) { return tile && tile->pixels && !tile->empty; }

    // A zeroed, empty tile at column x, row y; pixels is null when the
    // buffer cannot be had.
    Tile(int size, int x, int y);
    // A tile of kSize at column x, row y, not empty, whose pixels are left
    // as the allocator gives them, for a caller that writes every byte
    // before any is read; pixels is null when the buffer cannot be had.
    static std::shared_ptr<Tile> unwritten(int x, int y);
    Tile(const Tile& other);
    Tile& operator=(const Tile& other);
    ~Tile();

    // Zeroes the buffer and marks the tile empty.
    void clear();
    // Bytes held: the buffer plus a fixed 32 for the record.
    size_t memSize() const;

    // --- Tile stream (TileStream.cpp) ---
    // Version written; the version read is not checked.
    static constexpr uint32_t fileVersion = 1;
    // The bytes streamOut writes for a tile of kSize with pixels: version,
    // empty flag, size, byte count, pixels.
    static constexpr int64_t kStreamBytes = 4 + 1 + 4 + 8 + int64_t(kSize) * kSize * 4;
    // Writes version, empty flag, size, byte count and pixels; always true.
    bool streamOut(G3D::BinaryOutput& output, std::string& error) const;
    // Reads one tile stream, resizing the buffer to the size read. From an
    // input that shares its expanded bytes the pixels stay where they are
    // and the tile keeps those bytes alive instead of copying them. False
    // (with a line in error) when the data ends early or the size is not
    // kSize with kSize x kSize x 4 bytes; the tile is then left as it was.
    bool streamIn(G3D::BinaryInput& input, std::string& error);

    // The map key of column x, row y: x in the upper 16 bits, y's low 16
    // bits below. Columns and rows lie in -32768 to 32767.
    static int32_t key(int x, int y) {
        return static_cast<int32_t>((static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) & 0xffffu));
    }
    static int keyX(int32_t key) { return key >> 16; }
    static int keyY(int32_t key) { return static_cast<int16_t>(key & 0xffff); }
    // Byte offset of canvas pixel (px, py) inside its tile of kSize, which is
    // column px >> kShift, row py >> kShift.
    static size_t pixelOffset(int px, int py) {
        return static_cast<size_t>(py & (kSize - 1)) * kSize * 4 + static_cast<size_t>(px & (kSize - 1)) * 4;
    }

    bool empty = true;
    int32_t x = 0;
    int32_t y = 0;
    int32_t size = 0;
    uint8_t* pixels = nullptr;
    // The owning layer's change counter at the tile's last marked change.
    uint32_t changeStamp = 0;

private:
    // Frees the buffer, or lets go of the bytes it lies in.
    void releasePixels();

    // Set while pixels lie inside a stream's expanded bytes: they are
    // writable and this tile's alone, but freed with that block.
    std::shared_ptr<void> m_pixelStorage;
};
