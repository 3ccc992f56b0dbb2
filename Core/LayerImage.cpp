// Whole pictures into and out of a layer (SimpleImage and FreeImage), crop
// and rectangle fill. Rectangles include their left and top pixel and
// exclude their right and bottom pixel.

#include "Core/Layer.h"

#include "Base/Dispatch.h"
#include "Base/FileSystem.h"
#include "Base/Image.h"
#include "Base/System.h"
#include "Core/SimpleImage.h"

#include <FreeImagePlus.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// 1 / 255 as the compositing over white has always used it.
constexpr float kByteToUnit = 0.003921569f;

// Number of tiles that cover count pixels from 0, limited to what keys hold.
int tilesCovering(long long count) {
    // Rounds up, so with 128-pixel tiles 128 pixels need 1 tile and 129 need 2, while 0 gives 0.
    // The sum is made in long long because a count near INT_MAX would overflow an int.
    const long long tiles = (count + Tile::kSize - 1) / Tile::kSize;
    // Indices start at 0 here, so kMaxIndex + 1 tiles is as far as keys reach. Callers cut their
    // loops and bounding box to this count.
    return static_cast<int>(std::min<long long>(tiles, Tile::kMaxIndex + 1));
}

// Clamping moves a rectangle that lies wholly beyond the key range onto the edge tile. planFill
// then makes a part there with no pixels to colour, which fillPart has to accept.
int clampTileIndex(double index) {
    return static_cast<int>(std::clamp(index, double(Tile::kMinIndex), double(Tile::kMaxIndex)));
}

// t is the pixel's alpha as a fraction and back the white that shows through. Colour 100 at alpha
// 128 gives t of about 0.502 and back of about 127, so 50.2 + 127 is truncated to 177.
uint8_t overWhite(uint8_t colour, float t, float back) {
    const int value = static_cast<int>(float(colour) * t + back);
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// A float coordinate as a pixel index, or false when it is not finite or
// does not fit.
bool toPixel(float value, int& pixel) {
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    // float(INT_MAX) rounds up to 2^31, so the strict comparison is what keeps the cast below
    // defined.
    if (!(value > float(INT_MIN) && value < float(INT_MAX)))
        return false;
    pixel = static_cast<int>(value);
    return true;
}

} // namespace

// Takes rows top first and tightly packed, and copies their bytes without reordering channels. An
// image that fails the checks leaves the layer as the delegated constructor made it.
Layer::Layer(const SimpleImage& image, const std::string& label) : Layer(label, LayerType::Bitmap) {
    const int width = image.width;
    const int height = image.height;
    if (width <= 0 || height <= 0 || !image.data || image.channels() != Tile::kBytesPerPixel)
        return;
    const int columns = tilesCovering(width);
    const int rows = tilesCovering(height);
    for (int ty = 0; ty < rows; ++ty) {
        for (int tx = 0; tx < columns; ++tx) {
            const auto tile = getTileCreateIfNull(tx, ty);
            if (!tile->pixels)
                continue;
            // cropLayer passes over tiles marked empty, so the flag has to be cleared wherever
            // pixels are written.
            tile->empty = false;
            const int x0 = tx * Tile::kSize;
            const int y0 = ty * Tile::kSize;
            // The last column and row may be partly covered: a width of 300 takes 3 tiles, and the
            // third starts at 256 and receives 44 pixels per row.
            const int copyWidth = std::min(Tile::kSize, width - x0);
            const int copyHeight = std::min(Tile::kSize, height - y0);
            for (int py = 0; py < copyHeight; ++py) {
                const unsigned char* src =
                    image.data + ((size_t(y0 + py) * size_t(width)) + size_t(x0)) * Tile::kBytesPerPixel;
                G3D::System::memcpy(tile->pixels + size_t(py) * Tile::kRowBytes, src,
                                    size_t(copyWidth) * Tile::kBytesPerPixel);
            }
        }
    }
    // Differs from the image's size only when tilesCovering cut the count, so the box never claims
    // pixels that have no tile.
    d->boundingBox = G3D::Rect2D::xyxy(0.0f, 0.0f, float(std::min(width, columns * Tile::kSize)),
                                       float(std::min(height, rows * Tile::kSize)));
}

// The layer is cleared before the image is checked, so a rejected image still costs the layer its
// former content. Other bit depths are not converted here; the caller must supply 32 bits.
void Layer::fromFreeImage(const fipImage& image) {
    clearLayer();
    if (!image.isValid() || image.getImageType() != FIT_BITMAP || image.getBitsPerPixel() != 32)
        return;
    const int width = static_cast<int>(std::min<unsigned>(image.getWidth(), INT_MAX));
    const int height = static_cast<int>(std::min<unsigned>(image.getHeight(), INT_MAX));
    const int columns = tilesCovering(width);
    const int rows = tilesCovering(height);
    if (columns == 0 || rows == 0)
        return;
    // Holds the current row of tiles, so each tile is looked up once per kSize scan lines instead
    // of on every line.
    std::vector<std::shared_ptr<Tile>> rowTiles(columns);
    for (int y = 0; y < rows * Tile::kSize && y < height; ++y) {
        // The mask works because kSize is a power of two. It is 0 at y = 0, 128, 256 and so on,
        // where a new row of tiles begins.
        if ((y & (Tile::kSize - 1)) == 0) {
            for (int tx = 0; tx < columns; ++tx)
                rowTiles[tx] = getTileCreateIfNull(tx, y >> Tile::kShift);
        }
        // FreeImage keeps the bottom row first and its own channel order.
        const BYTE* scanLine = image.getScanLine(static_cast<unsigned>(height - 1 - y));
        for (int tx = 0; tx < columns; ++tx) {
            Tile& tile = *rowTiles[tx];
            if (!tile.pixels)
                continue;
            const int x0 = tx * Tile::kSize;
            const int count = std::min(Tile::kSize, width - x0);
            uint8_t* dst = tile.pixels + size_t(y & (Tile::kSize - 1)) * Tile::kRowBytes;
            const BYTE* src = scanLine + size_t(x0) * Tile::kBytesPerPixel;
            for (int i = 0; i < count; ++i, dst += 4, src += 4) {
                dst[0] = src[FI_RGBA_RED];
                dst[1] = src[FI_RGBA_GREEN];
                dst[2] = src[FI_RGBA_BLUE];
                dst[3] = src[FI_RGBA_ALPHA];
            }
            tile.empty = false;
        }
    }
    d->boundingBox = G3D::Rect2D::xyxy(0.0f, 0.0f, float(std::min(width, columns * Tile::kSize)),
                                       float(std::min(height, rows * Tile::kSize)));
}

// The pointer returned is never null. An empty box, a coordinate that does not fit an int or a
// failed setSize gives an image that was not filled, so callers must examine the image itself.
std::unique_ptr<fipImage> Layer::toFreeImage(bool withAlpha) const {
    G3D::Image::initFreeImage();
    auto image = std::make_unique<fipImage>(FIT_BITMAP);
    const G3D::Rect2D& box = d->boundingBox;
    // Origin and size are truncated separately: a box from 10.7 to 20.2 gives x0 = 10 and width =
    // 9, hence pixels 10 to 18.
    int x0 = 0, y0 = 0, width = 0, height = 0;
    if (box.isEmpty() || !toPixel(box.x0(), x0) || !toPixel(box.y0(), y0) || !toPixel(box.width(), width) ||
        !toPixel(box.height(), height) || width <= 0 || height <= 0)
        return image;
    const int bytesPerPixel = withAlpha ? 4 : 3;
    if (!image->setSize(FIT_BITMAP, unsigned(width), unsigned(height), unsigned(bytesPerPixel * 8)))
        return image;
    static const uint8_t kNoPixel[4] = {0, 0, 0, 0};
    for (int i = 0; i < height; ++i) {
        BYTE* out = image->getScanLine(static_cast<unsigned>(height - 1 - i));
        // Kept in long long because origin plus offset can pass INT_MAX even though each fits an
        // int. Such positions are treated below as having no pixel.
        const long long y = (long long)y0 + i;
        for (int j = 0; j < width; ++j, out += bytesPerPixel) {
            const long long x = (long long)x0 + j;
            const uint8_t* p = x >= INT_MIN && x <= INT_MAX && y >= INT_MIN && y <= INT_MAX
                                   ? getPixel(static_cast<int>(x), static_cast<int>(y))
                                   : nullptr;
            // A missing pixel comes out transparent black with alpha, and white without it, since
            // t is then 0 and back 255.
            if (!p)
                p = kNoPixel;
            if (withAlpha) {
                out[FI_RGBA_RED] = p[0];
                out[FI_RGBA_GREEN] = p[1];
                out[FI_RGBA_BLUE] = p[2];
                out[FI_RGBA_ALPHA] = p[3];
            } else {
                const float t = float(p[3]) * kByteToUnit;
                const float back = (1.0f - t) * 255.0f;
                out[FI_RGBA_RED] = overWhite(p[0], t, back);
                out[FI_RGBA_GREEN] = overWhite(p[1], t, back);
                out[FI_RGBA_BLUE] = overWhite(p[2], t, back);
            }
        }
    }
    return image;
}

bool Layer::saveImage(const std::string& path, bool withAlpha) const {
    std::unique_ptr<fipImage> image = toFreeImage(withAlpha);
    return image && G3D::Image::saveFile(*image, path);
}

void Layer::cropLayer(int left, int top, int right, int bottom) {
    // Keys are collected first and removed after the loop, since removing a tile while iterating
    // over the map could invalidate the iterator.
    std::vector<int32_t> outside;
    for (const auto& [key, tile] : d->tiles) {
        if (!tile || !tile->pixels || tile->empty)
            continue;
        const long long squareLeft = (long long)Tile::keyX(key) * Tile::kSize;
        const long long squareTop = (long long)Tile::keyY(key) * Tile::kSize;
        const long long squareRight = squareLeft + Tile::kSize;
        const long long squareBottom = squareTop + Tile::kSize;
        // Edges that merely touch do not overlap: with right = 128, the tile starting at 128 is
        // outside and is removed whole.
        if (!(left < squareRight && top < squareBottom && squareLeft < right && squareTop < bottom)) {
            outside.push_back(key);
            continue;
        }
        // The part of the tile inside the rectangle, in tile pixels.
        const int keepLeft = static_cast<int>(std::clamp<long long>(left - squareLeft, 0, Tile::kSize));
        // For left = 200 and right = 300, the tile covering 128 to 255 keeps its columns 72 to
        // 127, as 300 - 128 = 172 is clamped to 128.
        const int keepTop = static_cast<int>(std::clamp<long long>(top - squareTop, 0, Tile::kSize));
        const int keepRight = static_cast<int>(std::clamp<long long>(right - squareLeft, 0, Tile::kSize));
        const int keepBottom = static_cast<int>(std::clamp<long long>(bottom - squareTop, 0, Tile::kSize));
        for (int py = 0; py < Tile::kSize; ++py) {
            uint8_t* row = tile->pixels + size_t(py) * Tile::kRowBytes;
            if (py < keepTop || py >= keepBottom) {
                G3D::System::memset(row, 0, Tile::kRowBytes);
                continue;
            }
            G3D::System::memset(row, 0, size_t(keepLeft) * Tile::kBytesPerPixel);
            G3D::System::memset(row + size_t(keepRight) * Tile::kBytesPerPixel, 0,
                                size_t(Tile::kSize - keepRight) * Tile::kBytesPerPixel);
        }
    }
    for (const int32_t key : outside)
        removeTile(Tile::keyX(key), Tile::keyY(key));
    // Must come last, once pixels are zeroed and outside tiles are gone, so that the box is made
    // from what remains.
    generateBoundingBox();
}

// Replaces pixels instead of blending, so alpha 0 erases. planFill makes all the changes to the
// tile map on this thread; the parallel tasks then write to one tile each and need no lock.
void Layer::fillColorLayer(int left, int top, int right, int bottom, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    FillPlan plan;
    planFill({left, top, right, bottom, {r, g, b, a}}, plan);
    // The tasks refer to plan on this stack frame, so this relies on apply returning only after
    // every part is done.
    Dispatch::apply(plan.parts.size(), [&](size_t index) { fillPart(plan, plan.parts[index]); });
}

void Layer::planFill(const ColourFill& fill, FillPlan& plan) {
    // Floor, not integer division, which rounds towards zero: left = -1 belongs to column -1, not
    // 0.
    const int firstColumn = clampTileIndex(std::floor(double(fill.left) / Tile::kSize));
    // The right edge is exclusive, so right = 128 ends in column 0 and right = 129 in column 1. A
    // reversed rectangle can give last below first, and then no tile is visited.
    const int lastColumn = clampTileIndex(std::ceil(double(fill.right) / Tile::kSize) - 1);
    const int firstRow = clampTileIndex(std::floor(double(fill.top) / Tile::kSize));
    const int lastRow = clampTileIndex(std::ceil(double(fill.bottom) / Tile::kSize) - 1);
    // One row of a tile in the colour, copied into each row filled.
    for (size_t i = 0; i < Tile::kRowBytes; i += 4)
        std::memcpy(plan.row + i, fill.colour, 4);
    plan.parts.clear();
    const size_t parts = size_t(std::max(0, lastColumn - firstColumn + 1)) * size_t(std::max(0, lastRow - firstRow + 1));
    plan.parts.reserve(parts);
    // The map grows once, not step by step as the tiles are made.
    d->tiles.reserve(d->tiles.size() + parts);
    for (int ty = firstRow; ty <= lastRow; ++ty) {
        for (int tx = firstColumn; tx <= lastColumn; ++tx) {
            const long long squareLeft = (long long)tx * Tile::kSize;
            const long long squareTop = (long long)ty * Tile::kSize;
            FillPart part{nullptr, tx, ty, 0, 0, 0, 0, false};
            part.fromX = static_cast<int>(std::clamp<long long>(fill.left - squareLeft, 0, Tile::kSize));
            part.toX = static_cast<int>(std::clamp<long long>(fill.right - squareLeft, 0, Tile::kSize));
            part.fromY = static_cast<int>(std::clamp<long long>(fill.top - squareTop, 0, Tile::kSize));
            part.toY = static_cast<int>(std::clamp<long long>(fill.bottom - squareTop, 0, Tile::kSize));
            auto& slot = d->tiles[Tile::key(tx, ty)];
            if (!slot) {
                // Every byte of a new tile is written once, in its task: the
                // part in the colour and the rest zero. Zeroing the partly
                // covered ones here would keep this thread busy while the
                // others wait.
                slot = Tile::unwritten(tx, ty);
                // Set for new tiles only, whose bytes are still unwritten. A tile that already
                // existed keeps its pixels outside the rectangle.
                part.zeroRest =
                    !(part.fromX == 0 && part.toX == Tile::kSize && part.fromY == 0 && part.toY == Tile::kSize);
            }
            // Points at the map's own entry, so entries must not be moved or erased until fillPart
            // has used it.
            part.slot = &slot;
            plan.parts.push_back(part);
        }
    }
    d->boundingBox.add(G3D::Vector2(float(fill.left), float(fill.top)));
    d->boundingBox.add(G3D::Vector2(float(fill.right), float(fill.bottom)));
}

// Runs alongside other parts, so it may write only to its own tile and must leave the plan and the
// map alone.
void Layer::fillPart(const FillPlan& plan, const FillPart& part) {
    Tile& tile = **part.slot;
    tile.empty = false;
    if (!tile.pixels)
        return;
    const bool filled = part.fromX < part.toX && part.fromY < part.toY;
    if (part.zeroRest) {
        // With nothing to colour both bounds become kSize: the first memset then clears the whole
        // tile, the second has length 0 and the loop does not run.
        const int fromY = filled ? part.fromY : Tile::kSize;
        const int toY = filled ? part.toY : Tile::kSize;
        std::memset(tile.pixels, 0, size_t(fromY) * Tile::kRowBytes);
        std::memset(tile.pixels + size_t(toY) * Tile::kRowBytes, 0, size_t(Tile::kSize - toY) * Tile::kRowBytes);
        for (int py = fromY; py < toY; ++py) {
            uint8_t* row = tile.pixels + size_t(py) * Tile::kRowBytes;
            std::memset(row, 0, size_t(part.fromX) * Tile::kBytesPerPixel);
            std::memset(row + size_t(part.toX) * Tile::kBytesPerPixel, 0,
                        size_t(Tile::kSize - part.toX) * Tile::kBytesPerPixel);
        }
    }
    if (!filled)
        return;
    // The copy starts at the beginning of plan.row whatever fromX is, because every pixel in that
    // row is the same.
    for (int py = part.fromY; py < part.toY; ++py)
        std::memcpy(tile.pixels + size_t(py) * Tile::kRowBytes + size_t(part.fromX) * Tile::kBytesPerPixel,
                    plan.row, size_t(part.toX - part.fromX) * Tile::kBytesPerPixel);
}
