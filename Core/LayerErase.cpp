// Erasing, the selection-mask algebra, clearing through a mask, and cutting
// or copying masked pixels into another layer or an image buffer. A mask is
// a layer whose alpha is the selection strength m at each pixel.

#include "Core/Layer.h"

#include "Base/Dispatch.h"
#include "Base/System.h"
#include "Base/VectorClones.h"
#include "Core/LayerKernels.h"
#include "Core/SimpleImage.h"
#include "Core/TileUtils.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

bool sameSize(const Tile& a, const Tile& b) { return a.size == Tile::kSize && b.size == Tile::kSize; }

// Pixels are read as 32-bit words, R in the low byte and alpha in the top.
static_assert(std::endian::native == std::endian::little);

// The tile loops at each vector width (Base/VectorClones.h).
static_assert(LayerKernels::kTileSide == Tile::kSize);
QUARVEL_VECTOR_WIDTHS(void, eraseTile, LayerKernels::eraseTileAvx512, LayerKernels::eraseLanes,
                      (uint8_t * dst, const uint8_t* src, float strength), (dst, src, strength))
QUARVEL_VECTOR_WIDTHS(void, removeFromTile, LayerKernels::removeFromTileAvx512, LayerKernels::removeLanes,
                      (uint8_t * dst, const uint8_t* src), (dst, src))
QUARVEL_VECTOR_WIDTHS(void, transferTile, LayerKernels::transferTileAvx512, LayerKernels::transferLanes,
                      (uint8_t * source, const uint8_t* mask, uint8_t* target, bool cut),
                      (source, mask, target, cut))
QUARVEL_VECTOR_WIDTHS(void, maskPixels, LayerKernels::maskPixelsAvx512, LayerKernels::maskLanes,
                      (uint8_t * pixels, const uint8_t* mask), (pixels, mask))

// The non-empty tiles of a layer with their keys, collected before a walk
// that may add tiles to the same map.
std::vector<std::pair<int32_t, std::shared_ptr<Tile>>> contentTiles(const Layer& layer) {
    std::vector<std::pair<int32_t, std::shared_ptr<Tile>>> tiles;
    tiles.reserve(layer.tileCount());
    for (const auto& [key, tile] : layer.tiles()) {
        if (Tile::hasPixels(tile))
            tiles.emplace_back(key, tile);
    }
    return tiles;
}

int tileOf(long long pixel) {
    return static_cast<int>(std::clamp<long long>(pixel >> Tile::kShift, Tile::kMinIndex, Tile::kMaxIndex));
}

// The pixels floor(x0) <= x < floor(x1), floor(y0) <= y < floor(y1) of a box.
struct PixelRect {
    long long x0 = 0;
    long long y0 = 0;
    long long x1 = 0;
    long long y1 = 0;
};

bool pixelRectOf(const G3D::Rect2D& box, PixelRect& rect) {
    if (!box.isFinite())
        return false;
    rect.x0 = static_cast<long long>(std::floor(double(box.x0())));
    rect.y0 = static_cast<long long>(std::floor(double(box.y0())));
    rect.x1 = static_cast<long long>(std::floor(double(box.x1())));
    rect.y1 = static_cast<long long>(std::floor(double(box.y1())));
    return true;
}

// The mask tiles with content whose keys lie in the tile range of the pixel
// rectangle, column by column and top down inside a column: the order of a
// walk over the whole range, skipping places where the mask has nothing.
std::vector<int32_t> maskKeysColumnMajor(const Layer& mask, const PixelRect& rect) {
    std::vector<int32_t> keys;
    if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0)
        return keys;
    const int firstColumn = tileOf(rect.x0), lastColumn = tileOf(rect.x1 - 1);
    const int firstRow = tileOf(rect.y0), lastRow = tileOf(rect.y1 - 1);
    for (const auto& [key, tile] : mask.tiles()) {
        const int tx = Tile::keyX(key), ty = Tile::keyY(key);
        if (Tile::hasPixels(tile) && tx >= firstColumn && tx <= lastColumn && ty >= firstRow && ty <= lastRow)
            keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end(), [](int32_t a, int32_t b) {
        return std::make_pair(Tile::keyX(a), Tile::keyY(a)) < std::make_pair(Tile::keyX(b), Tile::keyY(b));
    });
    return keys;
}

// Releases the image's pixels and describes an image without any.
void releasePixels(SimpleImage& image) {
    G3D::System::free(image.data);
    image.data = nullptr;
    image.size = 0;
    image.width = 0;
    image.height = 0;
}

// Sizes the image for a box (one column and row more with plusOne) and gives
// it zeroed pixels; false, leaving it without pixels, when the box is empty
// or not finite or the buffer cannot be had.
bool allocateImage(SimpleImage& image, const G3D::Rect2D& box, bool plusOne, PixelRect& rect) {
    releasePixels(image);
    if (box.isEmpty() || !pixelRectOf(box, rect))
        return false;
    const double extra = plusOne ? 1.0 : 0.0;
    const double width = std::trunc(double(box.width())) + extra;
    const double height = std::trunc(double(box.height())) + extra;
    if (!(width >= 1.0 && height >= 1.0 && width <= INT_MAX && height <= INT_MAX))
        return false;
    const double bytes = width * height * Tile::kBytesPerPixel;
    if (bytes > double(SIZE_MAX) / 2)
        return false;
    auto* data = static_cast<unsigned char*>(G3D::System::malloc(static_cast<size_t>(bytes)));
    if (!data)
        return false;
    G3D::System::memzero(data, static_cast<size_t>(bytes));
    image.data = data;
    image.size = static_cast<G3D::uint64>(bytes);
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    return true;
}

// Copies the pixels of rect that have alpha into the image, one task per
// tile row. With a mask the copied alpha is (m x Sa) / 255 and only places
// where both tiles have content count; with cutSource set (the source
// itself) the source keeps ((255 - m) x Sa) / 255 and every tile visited is
// stamped. Each task writes only its own image rows and source tiles.
void copyRowsToImage(const Layer& source, const Layer* mask, Layer* cutSource, SimpleImage& image,
                     const PixelRect& rect) {
    // Clipped to the image, which may be smaller than the pixel rectangle.
    const long long x1 = std::min(rect.x1, rect.x0 + image.width);
    const long long y1 = std::min(rect.y1, rect.y0 + image.height);
    if (x1 <= rect.x0 || y1 <= rect.y0)
        return;
    const int firstColumn = tileOf(rect.x0), lastColumn = tileOf(x1 - 1);
    const int firstRow = tileOf(rect.y0), lastRow = tileOf(y1 - 1);
    const size_t imageRowBytes = size_t(image.width) * Tile::kBytesPerPixel;
    Dispatch::apply(size_t(lastRow - firstRow + 1), [&](size_t task) {
        const int ty = firstRow + static_cast<int>(task);
        const long long tileTop = (long long)ty * Tile::kSize;
        const long long fromY = std::max(rect.y0, tileTop);
        const long long toY = std::min(y1, tileTop + Tile::kSize);
        for (int tx = firstColumn; tx <= lastColumn; ++tx) {
            const auto tile = source.getTile(tx, ty);
            if (!Tile::hasPixels(tile) || tile->size != Tile::kSize)
                continue;
            std::shared_ptr<Tile> maskTile;
            if (mask) {
                maskTile = mask->getTile(tx, ty);
                if (!Tile::hasPixels(maskTile) || maskTile->size != Tile::kSize)
                    continue;
            }
            const long long tileLeft = (long long)tx * Tile::kSize;
            const long long fromX = std::max(rect.x0, tileLeft);
            const long long toX = std::min(x1, tileLeft + Tile::kSize);
            for (long long y = fromY; y < toY; ++y) {
                const size_t rowOffset = size_t(y - tileTop) * Tile::kRowBytes;
                uint8_t* s = tile->pixels + rowOffset + size_t(fromX - tileLeft) * Tile::kBytesPerPixel;
                const uint8_t* m =
                    maskTile ? maskTile->pixels + rowOffset + size_t(fromX - tileLeft) * Tile::kBytesPerPixel : nullptr;
                unsigned char* out =
                    image.data + size_t(y - rect.y0) * imageRowBytes + size_t(fromX - rect.x0) * Tile::kBytesPerPixel;
                for (long long x = fromX; x < toX; ++x, s += 4, out += 4) {
                    const unsigned int sa = s[3];
                    const unsigned int strength = m ? m[3] : 255u;
                    if (m)
                        m += 4;
                    if (sa == 0)
                        continue;
                    out[0] = s[0];
                    out[1] = s[1];
                    out[2] = s[2];
                    out[3] = mask ? static_cast<uint8_t>((strength * sa) / 255u) : s[3];
                    if (cutSource)
                        s[3] = static_cast<uint8_t>(((255u - strength) * sa) / 255u);
                }
            }
            if (cutSource)
                cutSource->updateTile(tile);
        }
    });
}

// Moves (cutSource set, the source itself) or copies the masked pixels of
// source into target tile by tile.
void transferToLayer(const Layer& source, Layer* cutSource, Layer& target, const Layer& mask) {
    PixelRect rect;
    if (!pixelRectOf(mask.boundingBox(), rect))
        return;
    for (const int32_t key : maskKeysColumnMajor(mask, rect)) {
        const int tx = Tile::keyX(key), ty = Tile::keyY(key);
        const auto tile = source.getTile(tx, ty);
        const auto maskTile = mask.getTile(tx, ty);
        if (!Tile::hasPixels(tile) || !Tile::hasPixels(maskTile) || !sameSize(*tile, *maskTile))
            continue;
        const auto targetTile = target.getTileCreateIfNull(tx, ty);
        if (!targetTile->pixels)
            continue;
        transferTile(tile->pixels, maskTile->pixels, targetTile->pixels, cutSource != nullptr);
        targetTile->empty = false;
        if (cutSource)
            cutSource->updateTile(tile);
    }
}

} // namespace

void Layer::eraseLayer(std::shared_ptr<Layer> source, float strength) {
    if (!source)
        return;
    for (const auto& [key, sourceTile] : contentTiles(*source)) {
        const auto tile = getTileCreateIfNull(Tile::keyX(key), Tile::keyY(key));
        if (tile->pixels && sameSize(*tile, *sourceTile))
            eraseTile(tile->pixels, sourceTile->pixels, strength);
        updateTile(tile);
    }
    generateBoundingBox();
}

void Layer::removeLayer(std::shared_ptr<Layer> source) {
    if (!source)
        return;
    for (const auto& [key, sourceTile] : contentTiles(*source)) {
        const auto tile = getTileCreateIfNull(Tile::keyX(key), Tile::keyY(key));
        if (tile->pixels && sameSize(*tile, *sourceTile))
            removeFromTile(tile->pixels, sourceTile->pixels);
        updateTile(tile);
    }
    generateBoundingBox();
}

void Layer::maskLayer(std::shared_ptr<Layer> mask) {
    if (!mask)
        return;
    for (const auto& [key, tile] : d->tiles) {
        if (!tile || !tile->pixels)
            continue;
        const auto maskTile = mask->getTile(Tile::keyX(key), Tile::keyY(key));
        if (!Tile::hasPixels(maskTile) || !sameSize(*tile, *maskTile)) {
            tile->clear();
            continue;
        }
        maskPixels(tile->pixels, maskTile->pixels);
    }
    d->boundingBox = mask->boundingBox();
}

// Calls pixel(p, m) for every pixel of this layer's tiles that has a mask
// tile with content at the same key; the mask algebra differs only there.
template <typename PixelRule>
static void forEachMaskedPixel(const TileMap& tiles, Layer& mask, PixelRule pixel) {
    for (const auto& [key, tile] : tiles) {
        if (!tile || !tile->pixels)
            continue;
        const auto maskTile = mask.getTile(Tile::keyX(key), Tile::keyY(key));
        if (!Tile::hasPixels(maskTile) || !sameSize(*tile, *maskTile))
            continue;
        uint8_t* p = tile->pixels;
        const uint8_t* m = maskTile->pixels;
        for (int i = 0; i < LayerKernels::kTilePixels; ++i, p += 4, m += 4)
            pixel(p, m);
    }
}

void Layer::addMaskLayer(std::shared_ptr<Layer> mask) {
    if (!mask)
        return;
    forEachMaskedPixel(d->tiles, *mask, [](uint8_t* p, const uint8_t* m) {
        const unsigned int strength = m[3];
        if (strength == 0)
            return;
        p[0] = 255;
        p[3] = static_cast<uint8_t>(p[3] == 0 ? strength : std::min(255u, p[3] + strength));
    });
    d->boundingBox.merge(mask->boundingBox());
}

void Layer::subtractMaskLayer(std::shared_ptr<Layer> mask) {
    if (!mask)
        return;
    forEachMaskedPixel(d->tiles, *mask, [](uint8_t* p, const uint8_t* m) {
        const int strength = m[3];
        if (strength == 0 || p[3] == 0)
            return;
        const int left = int(p[3]) - strength;
        p[3] = static_cast<uint8_t>(std::max(0, left));
        p[0] = left > 0 ? 255 : 0;
    });
    generateBoundingBox();
}

void Layer::copyLayer(std::shared_ptr<Layer> source) {
    if (!source || source.get() == this)
        return;
    TileMap tiles;
    tiles.max_load_factor(1.0f);
    for (const auto& [key, tile] : source->tiles()) {
        if (tile && !tile->empty)
            tiles.emplace(key, std::make_shared<Tile>(*tile));
    }
    d->tiles.swap(tiles);
    d->boundingBox = source->boundingBox();
}

void Layer::clearLayer() {
    d->tiles.clear();
    d->boundingBox = G3D::Rect2D::empty();
}

void Layer::clearLayer(std::shared_ptr<Layer> mask, bool invert, bool updateBoundingBox) {
    if (!mask)
        return;
    std::vector<int32_t> emptied;
    if (!invert) {
        for (const auto& [key, maskTile] : contentTiles(*mask)) {
            const auto found = d->tiles.find(key);
            if (found == d->tiles.end() || !found->second)
                continue;
            TileUtils::clear(found->second, maskTile, false);
            if (found->second->empty)
                emptied.push_back(key);
        }
    } else {
        for (const auto& [key, tile] : d->tiles) {
            if (!tile || tile->empty)
                continue;
            const auto maskTile = mask->getTile(Tile::keyX(key), Tile::keyY(key));
            // Wholly outside the selection.
            if (!Tile::hasPixels(maskTile)) {
                emptied.push_back(key);
                continue;
            }
            TileUtils::clear(tile, maskTile, true);
            if (tile->empty)
                emptied.push_back(key);
        }
    }
    for (const int32_t key : emptied)
        removeTile(Tile::keyX(key), Tile::keyY(key));
    if (updateBoundingBox)
        generateBoundingBox();
}

void Layer::cutToLayerWithMask(std::shared_ptr<Layer> target, std::shared_ptr<Layer> mask) {
    if (!target || !mask)
        return;
    target->clearLayer();
    transferToLayer(*this, this, *target, *mask);
    generateBoundingBox();
    target->generateBoundingBox();
}

void Layer::copyToLayerWithMask(std::shared_ptr<Layer> target, std::shared_ptr<Layer> mask) const {
    if (!target || !mask)
        return;
    target->clearLayer();
    transferToLayer(*this, nullptr, *target, *mask);
    target->generateBoundingBox();
}

void Layer::cutToImageWithMask(SimpleImage* image, std::shared_ptr<Layer> mask) {
    if (!image)
        return;
    PixelRect rect;
    if (!mask) {
        releasePixels(*image);
        return;
    }
    if (!allocateImage(*image, mask->boundingBox(), false, rect))
        return;
    copyRowsToImage(*this, mask.get(), this, *image, rect);
    generateBoundingBox();
}

void Layer::copyToImageWithMask(SimpleImage* image, std::shared_ptr<Layer> mask) const {
    if (!image)
        return;
    PixelRect rect;
    if (!mask) {
        releasePixels(*image);
        return;
    }
    if (allocateImage(*image, mask->boundingBox(), true, rect))
        copyRowsToImage(*this, mask.get(), nullptr, *image, rect);
}

void Layer::copyToImage(SimpleImage* image) const { copyToImage(d->boundingBox, image); }

void Layer::copyToImage(const G3D::Rect2D& rect, SimpleImage* image) const {
    if (!image)
        return;
    PixelRect pixels;
    if (allocateImage(*image, rect, true, pixels))
        copyRowsToImage(*this, nullptr, nullptr, *image, pixels);
}
