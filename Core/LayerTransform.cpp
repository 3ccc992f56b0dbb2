#include "Core/Layer.h"
#include "Core/LayerTransform.h"

#include "Base/Dispatch.h"
#include "Base/ImageOps.h"
#include "Core/BlendModes.h"
#include "Core/LayerPixelGrid.h"
#include "Core/LayerText.h"
#include "Core/Matrix2D.h"
#include "Core/Tile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kTile = Tile::kSize;
constexpr size_t kTileStride = size_t(Tile::kSize) * 4;
// What a missing pixel, or one beyond the grid, reads as.
constexpr unsigned char kTransparentWhite[4] = {255, 255, 255, 0};
// The margin around the mapped box that the transform also fills.
constexpr float kDestinationMargin = 5.0f;
// Offsets and destination areas must stay inside the tile key range.
constexpr float kTileKeyLimit = 32767.0f * kTile;
// The most target tiles a transform makes (4 GiB of pixels); a matrix that
// blows the layer up further is refused rather than exhausting memory.
constexpr long long kMaxTransformTiles = 65536;

void resetRecord(Layer::TransformUpdatedTiles& updated) {
    updated.running = false;
    updated.tileKeys.clear();
}

void publishTile(Layer::TransformUpdatedTiles& updated, int key) {
    std::lock_guard<std::mutex> lock(updated.mutex);
    updated.tileKeys.push_back(key);
}

void finishRecord(Layer::TransformUpdatedTiles& updated) {
    std::lock_guard<std::mutex> lock(updated.mutex);
    updated.running = false;
}

// A selection strength applied to an alpha: exact at 0 and 255.
unsigned char maskedAlpha(unsigned int m, unsigned int alpha) { return static_cast<unsigned char>((m * alpha) / 255u); }

// The Normal rule at full opacity: a transparent destination takes the
// source as it is.
void compositeOver(unsigned char* dst, const unsigned char* src) {
    alphaComp(dst, src, BlendModes::kFullOpacity16, [](unsigned int, unsigned int b) { return b; });
}

// The layer's non-empty tiles, copied, in a fresh map.
TileMap deepCopies(const TileMap& tiles) {
    TileMap copies;
    copies.max_load_factor(1.0f);
    for (const auto& entry : tiles) {
        if (entry.second && entry.second->pixels && !entry.second->empty)
            copies.emplace(entry.first, std::make_shared<Tile>(*entry.second));
    }
    return copies;
}

bool usable(const std::shared_ptr<Tile>& tile) { return tile && tile->pixels && !tile->empty; }

double cubic(double p0, double p1, double p2, double p3, double t) {
    return (((p1 - p0 - p2 + p3) * t + (2.0 * (p0 - p1) + p2 - p3)) * t + (p2 - p0)) * t + p1;
}

unsigned char clampTruncate(double v) {
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255 : static_cast<unsigned char>(v);
}

const unsigned char* gridPixel(const unsigned char** pixels, int width, int height, int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return kTransparentWhite;
    const unsigned char* p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    return p ? p : kTransparentWhite;
}

// floor() to int for a value known to lie within a grid's range.
int floorInt(double v) { return static_cast<int>(std::floor(v)); }

} // namespace

bool bicubicFilterRGBA(const unsigned char** pixels, int width, int height, unsigned char* out, double x, double y) {
    if (!(x >= 0.0 && x <= width && y >= 0.0 && y <= height))
        return false;
    const int ix = floorInt(x - 0.5);
    const int iy = floorInt(y - 0.5);
    const double tx = (x - 0.5) - ix;
    const double ty = (y - 0.5) - iy;
    for (int k = 0; k < 4; ++k) {
        double rows[4];
        for (int r = 0; r < 4; ++r) {
            const int row = iy - 1 + r;
            if (row < 0 || row >= height) {
                rows[r] = kTransparentWhite[k];
                continue;
            }
            double p[4];
            for (int c = 0; c < 4; ++c)
                p[c] = gridPixel(pixels, width, height, ix - 1 + c, row)[k];
            rows[r] = cubic(p[0], p[1], p[2], p[3], tx);
        }
        out[k] = clampTruncate(cubic(rows[0], rows[1], rows[2], rows[3], ty));
    }
    return true;
}

bool bilinearFilterRGBA(const unsigned char** pixels, int width, int height, unsigned char* out, double x, double y) {
    if (!(x >= 0.0 && x <= width && y >= 0.0 && y <= height))
        return false;
    const int ix = floorInt(x - 0.5);
    const int iy = floorInt(y - 0.5);
    const double tx = (x - 0.5) - ix;
    const double ty = (y - 0.5) - iy;
    const unsigned char* a = gridPixel(pixels, width, height, ix, iy);
    const unsigned char* b = gridPixel(pixels, width, height, ix + 1, iy);
    const unsigned char* c = gridPixel(pixels, width, height, ix, iy + 1);
    const unsigned char* d = gridPixel(pixels, width, height, ix + 1, iy + 1);
    for (int k = 0; k < 4; ++k) {
        const double top = a[k] + (b[k] - a[k]) * tx;
        const double bottom = c[k] + (d[k] - c[k]) * tx;
        out[k] = clampTruncate(top + (bottom - top) * ty + 0.5);
    }
    return true;
}

void Layer::translate(const G3D::Vector2& offset, bool keep) { translate(nullptr, offset, keep); }

void Layer::translate(std::shared_ptr<Layer> mask, const G3D::Vector2& offset, bool keep) {
    if (d->type == LayerType::Text && d->layerText)
        d->layerText->setTransform(G3D::Matrix2D(G3D::Matrix2::identity(), offset) * d->layerText->transform());
    auto fresh = std::make_shared<Layer>();
    TransformUpdatedTiles record;
    record.running = true;
    translateCopy(fresh, record, offset, mask, keep, true);
    d->tiles = fresh->tiles();
    d->boundingBox = fresh->boundingBox();
}

void Layer::transform(const G3D::Matrix2D& matrix) { transform(nullptr, matrix); }

void Layer::transform(std::shared_ptr<Layer> mask, const G3D::Matrix2D& matrix) {
    if (d->type == LayerType::Group)
        return;
    if (d->type == LayerType::Text && d->layerText) {
        d->layerText->setTransform(matrix * d->layerText->transform());
        d->layerText->setNeedsRedraw(true);
        return;
    }
    auto fresh = std::make_shared<Layer>();
    TransformUpdatedTiles record;
    record.running = true;
    transformCopy(fresh, record, matrix, mask, TransformFilterBicubic, false, true);
    d->tiles = fresh->tiles();
    d->boundingBox = fresh->boundingBox();
}

void Layer::translateCopy(std::shared_ptr<Layer> target, TransformUpdatedTiles& updated, const G3D::Vector2& offset,
                          std::shared_ptr<Layer> mask, bool keep, bool updateBoundingBox) const {
    std::unique_lock<std::mutex> lock(updated.mutex);
    if (d->boundingBox.isEmpty() || !target || target.get() == this || !(std::fabs(offset.x) < kTileKeyLimit) ||
        !(std::fabs(offset.y) < kTileKeyLimit)) {
        resetRecord(updated);
        return;
    }
    const int ix = static_cast<int>(std::floor(offset.x));
    const int iy = static_cast<int>(std::floor(offset.y));
    const int ox = ix & (kTile - 1);
    const int oy = iy & (kTile - 1);

    // The target starts as this layer (keep), this layer without the moving
    // part (mask), or empty.
    if (mask || keep) {
        target->d->tiles = deepCopies(d->tiles);
        if (!keep)
            target->clearLayer(mask, false, false);
    } else {
        target->clearLayer();
    }
    for (const auto& entry : d->tiles) {
        if (!usable(entry.second))
            continue;
        const int tx = Tile::keyX(entry.first) * kTile;
        const int ty = Tile::keyY(entry.first) * kTile;
        const int columns[2] = {(tx + ix) >> Tile::kShift, (tx + kTile - 1 + ix) >> Tile::kShift};
        const int rows[2] = {(ty + iy) >> Tile::kShift, (ty + kTile - 1 + iy) >> Tile::kShift};
        for (int column : columns)
            for (int row : rows)
                target->getTileCreateIfNull(column, row)->empty = false;
    }
    lock.unlock();

    std::vector<std::pair<int, Tile*>> targets;
    targets.reserve(target->d->tiles.size());
    for (const auto& entry : target->d->tiles)
        targets.emplace_back(entry.first, entry.second.get());

    const bool overlay = mask || keep;
    Dispatch::apply(targets.size(), [&](size_t index) {
        const int key = targets[index].first;
        Tile* tile = targets[index].second;
        if (!tile || !tile->pixels)
            return;
        const int tx = Tile::keyX(key) * kTile;
        const int ty = Tile::keyY(key) * kTile;
        const int sx0 = (tx - ix) >> Tile::kShift;
        const int sx1 = (tx + kTile - 1 - ix) >> Tile::kShift;
        const int sy0 = (ty - iy) >> Tile::kShift;
        const int sy1 = (ty + kTile - 1 - iy) >> Tile::kShift;
        // Source tile, block origin in it, block size and place in the target.
        struct Piece {
            int sx, sy, fromX, fromY, width, height, toX, toY;
        };
        const Piece pieces[4] = {
            {sx0, sy0, kTile - ox, kTile - oy, ox, oy, 0, 0},
            {sx1, sy0, 0, kTile - oy, kTile - ox, oy, ox, 0},
            {sx0, sy1, kTile - ox, 0, ox, kTile - oy, 0, oy},
            {sx1, sy1, 0, 0, kTile - ox, kTile - oy, ox, oy},
        };
        std::vector<unsigned char> scratch;
        std::vector<unsigned char> maskAlpha;
        if (overlay) {
            scratch.assign(Tile::kBytes, 0);
            if (mask)
                maskAlpha.assign(size_t(kTile) * kTile, 0);
        }
        bool taken = false;
        for (const Piece& piece : pieces) {
            if (piece.width <= 0 || piece.height <= 0)
                continue;
            const std::shared_ptr<Tile> source = getTile(piece.sx, piece.sy);
            if (!usable(source))
                continue;
            std::shared_ptr<Tile> maskTile;
            if (mask) {
                maskTile = mask->getTile(piece.sx, piece.sy);
                if (!usable(maskTile))
                    continue;
            }
            const size_t from = size_t(piece.fromY) * kTileStride + size_t(piece.fromX) * 4;
            const size_t to = size_t(piece.toY) * kTileStride + size_t(piece.toX) * 4;
            unsigned char* destination = overlay ? scratch.data() : tile->pixels;
            ImageOps::copy(source->pixels + from, kTileStride, destination + to, kTileStride, piece.width, piece.height,
                           4);
            if (maskTile)
                ImageOps::copyChannel4To1(maskTile->pixels + from, kTileStride, 3,
                                          maskAlpha.data() + size_t(piece.toY) * kTile + size_t(piece.toX), kTile,
                                          piece.width, piece.height);
            taken = true;
        }
        if (!taken)
            return;
        if (overlay) {
            for (size_t i = 0; i < size_t(kTile) * kTile; ++i) {
                unsigned char* s = scratch.data() + i * 4;
                unsigned char* dst = tile->pixels + i * 4;
                if (s[3] == 0)
                    continue;
                if (mask) {
                    const unsigned int m = maskAlpha[i];
                    if (m == 0)
                        continue;
                    if (m == 255 && s[3] == 255) {
                        std::memcpy(dst, s, 4);
                        continue;
                    }
                    s[3] = maskedAlpha(m, s[3]);
                    if (s[3] == 0)
                        continue;
                } else if (s[3] == 255) {
                    std::memcpy(dst, s, 4);
                    continue;
                }
                compositeOver(dst, s);
            }
        }
        publishTile(updated, key);
    });

    if (updateBoundingBox) {
        const G3D::Rect2D moved = d->boundingBox + offset;
        if (mask) {
            target->generateBoundingBox();
        } else if (!keep) {
            target->d->boundingBox = moved;
        } else {
            G3D::Rect2D box = target->d->boundingBox;
            box.merge(d->boundingBox);
            box.merge(moved);
            target->d->boundingBox = box;
        }
    }
    finishRecord(updated);
}

void Layer::transformCopy(std::shared_ptr<Layer> target, TransformUpdatedTiles& updated, const G3D::Matrix2D& matrix,
                          std::shared_ptr<Layer> mask, TransformFilterType filter, bool affine,
                          bool updateBoundingBox) const {
    std::unique_lock<std::mutex> lock(updated.mutex);
    G3D::Rect2D region = d->boundingBox;
    if (mask)
        region = mask->boundingBox().isEmpty() ? G3D::Rect2D() : region.intersect(mask->boundingBox());
    if (region.isEmpty() || !region.isFinite() || !target || target.get() == this) {
        resetRecord(updated);
        return;
    }

    // The destination: the region's corners mapped, with a margin.
    G3D::Rect2D mapped;
    const G3D::Vector2 corners[4] = {region.x0y0(), region.x1y0(), region.x0y1(), region.x1y1()};
    for (G3D::Vector2 corner : corners) {
        if (affine)
            matrix.multiplyAffine(corner);
        else
            corner = matrix * corner;
        mapped.add(corner);
    }
    const bool mappedUsable = mapped.isFinite() && std::fabs(mapped.x0()) < kTileKeyLimit &&
                              std::fabs(mapped.x1()) < kTileKeyLimit && std::fabs(mapped.y0()) < kTileKeyLimit &&
                              std::fabs(mapped.y1()) < kTileKeyLimit;
    int ex0 = 0, ex1 = 0, ey0 = 0, ey1 = 0;
    if (mappedUsable) {
        ex0 = static_cast<int>(mapped.x0() - kDestinationMargin);
        ex1 = static_cast<int>(mapped.x1() + kDestinationMargin);
        ey0 = static_cast<int>(mapped.y0() - kDestinationMargin);
        ey1 = static_cast<int>(mapped.y1() + kDestinationMargin);
    }
    const int tileX0 = ex0 >> Tile::kShift;
    const int tileX1 = ex1 >> Tile::kShift;
    const int tileY0 = ey0 >> Tile::kShift;
    const int tileY1 = ey1 >> Tile::kShift;
    const long long tileCount = (long long)(tileX1 - tileX0 + 1) * (long long)(tileY1 - tileY0 + 1);

    const int sx = static_cast<int>(region.x0());
    const int sy = static_cast<int>(region.y0());
    const int sw = static_cast<int>(region.x1() - float(sx) + 1.0f);
    const int sh = static_cast<int>(region.y1() - float(sy) + 1.0f);
    LayerPixelGrid grid;
    LayerPixelGrid maskGrid;
    if (!mappedUsable || tileCount > kMaxTransformTiles || !grid.build(*this, sx, sy, sw, sh) ||
        (mask && !maskGrid.build(*mask, sx, sy, sw, sh))) {
        resetRecord(updated);
        return;
    }

    if (mask) {
        target->d->tiles = deepCopies(d->tiles);
        target->clearLayer(mask, false, false);
    } else {
        target->clearLayer();
    }
    const G3D::Matrix2D inv = matrix.inverse(1e-6f);
    for (int ty = tileY0; ty <= tileY1; ++ty)
        for (int tx = tileX0; tx <= tileX1; ++tx)
            target->getTileCreateIfNull(tx, ty)->empty = false;
    lock.unlock();

    const unsigned char** pixels = grid.pointers();
    const unsigned char** maskPixels = mask ? maskGrid.pointers() : nullptr;
    // One sample of a grid at (u, v); false when the position is outside
    // its domain (or, for nearest, on a missing pixel).
    auto sample = [&](const unsigned char** source, double u, double v, unsigned char* out) {
        switch (filter) {
        case TransformFilterNearest: {
            if (!(u >= 0.0 && u < sw && v >= 0.0 && v < sh))
                return false;
            const unsigned char* p = source[size_t(floorInt(v)) * size_t(sw) + size_t(floorInt(u))];
            if (!p)
                return false;
            std::memcpy(out, p, 4);
            return true;
        }
        case TransformFilterBilinear: return bilinearFilterRGBA(source, sw, sh, out, u, v);
        default: return bicubicFilterRGBA(source, sw, sh, out, u, v);
        }
    };

    const Layer& targetLayer = *target;
    Dispatch::apply(size_t(tileY1 - tileY0 + 1), [&](size_t rowIndex) {
        const int ty = tileY0 + int(rowIndex);
        for (int tx = tileX0; tx <= tileX1; ++tx) {
            const std::shared_ptr<Tile> tile = targetLayer.getTile(tx, ty);
            if (!tile || !tile->pixels)
                continue;
            for (int j = 0; j < kTile; ++j) {
                // Pixel centres, so the identity and whole-pixel moves land
                // every sample on a source pixel centre.
                const float Y = float(ty * kTile + j) + 0.5f;
                unsigned char* out = tile->pixels + size_t(j) * kTileStride;
                for (int i = 0; i < kTile; ++i, out += 4) {
                    const float X = float(tx * kTile + i) + 0.5f;
                    float x = inv(0, 0) * X + (inv(0, 1) * Y + inv(0, 2));
                    float y = inv(1, 0) * X + (inv(1, 1) * Y + inv(1, 2));
                    if (!affine) {
                        const float w = inv(2, 0) * X + (inv(2, 1) * Y + inv(2, 2));
                        x /= w;
                        y /= w;
                    }
                    const double u = double(x) - sx;
                    const double v = double(y) - sy;
                    unsigned char s[4];
                    if (!sample(pixels, u, v, s) || s[3] == 0)
                        continue;
                    if (!maskPixels) {
                        std::memcpy(out, s, 4);
                        continue;
                    }
                    unsigned char k[4];
                    if (!sample(maskPixels, u, v, k) || k[3] == 0)
                        continue;
                    if (k[3] == 255 && (out[3] == 0 || s[3] == 255)) {
                        std::memcpy(out, s, 4);
                        continue;
                    }
                    s[3] = maskedAlpha(k[3], s[3]);
                    if (s[3] != 0)
                        compositeOver(out, s);
                }
            }
            publishTile(updated, Tile::key(tx, ty));
        }
    });

    if (updateBoundingBox)
        target->generateBoundingBox();
    grid.release();
    maskGrid.release();
    finishRecord(updated);
}
