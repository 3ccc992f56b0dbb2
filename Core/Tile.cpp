#include "Core/Tile.h"

#include "Base/System.h"

namespace {

size_t bufferBytes(int size) { return size > 0 ? static_cast<size_t>(size) * static_cast<size_t>(size) * 4 : 0; }

// Pixels start on a cache line, so that the pixel loops' wide vector loads
// and stores never straddle two lines.
constexpr size_t kPixelAlignment = 64;

uint8_t* allocatePixels(size_t bytes) {
    return static_cast<uint8_t*>(G3D::System::alignedMalloc(bytes, kPixelAlignment));
}

uint8_t* allocateCopy(const Tile& source) {
    if (!source.pixels)
        return nullptr;
    const size_t bytes = bufferBytes(source.size);
    auto* pixels = allocatePixels(bytes);
    if (pixels)
        G3D::System::memcpy(pixels, source.pixels, bytes);
    return pixels;
}

} // namespace

Tile::Tile(int size_, int x_, int y_) : x(x_), y(y_), size(size_) {
    const size_t bytes = bufferBytes(size);
    if (bytes == 0)
        return;
    pixels = allocatePixels(bytes);
    if (pixels)
        G3D::System::memzero(pixels, bytes);
}

std::shared_ptr<Tile> Tile::unwritten(int x, int y) {
    auto tile = std::make_shared<Tile>(0, x, y);
    tile->size = kSize;
    tile->pixels = allocatePixels(bufferBytes(kSize));
    tile->empty = false;
    return tile;
}

Tile::Tile(const Tile& other)
    : empty(other.empty), x(other.x), y(other.y), size(other.size), pixels(allocateCopy(other)),
      changeStamp(other.changeStamp) {}

Tile& Tile::operator=(const Tile& other) {
    if (this == &other)
        return *this;
    uint8_t* copy = allocateCopy(other);
    releasePixels();
    pixels = copy;
    empty = other.empty;
    x = other.x;
    y = other.y;
    size = other.size;
    changeStamp = other.changeStamp;
    return *this;
}

Tile::~Tile() { releasePixels(); }

void Tile::releasePixels() {
    if (m_pixelStorage)
        m_pixelStorage.reset();
    else
        G3D::System::free(pixels);
    pixels = nullptr;
}

void Tile::clear() {
    if (pixels)
        G3D::System::memzero(pixels, bufferBytes(size));
    empty = true;
}

size_t Tile::memSize() const { return bufferBytes(size) + 32; }
