#include "Core/TileUtils.h"

#include "Base/VectorClones.h"
#include "Core/LayerKernels.h"
#include "Core/Tile.h"

#include <cstddef>
#include <cstdint>

namespace TileUtils {

namespace {

size_t pixelCount(const Tile& tile) {
    return tile.size > 0 ? static_cast<size_t>(tile.size) * static_cast<size_t>(tile.size) : 0;
}

// The loops at each vector width (Base/VectorClones.h).
QUARVEL_VECTOR_WIDTHS(void, mixTile, LayerKernels::mixTileAvx512, LayerKernels::mixLanes,
                      (uint8_t * d, const uint8_t* s, const uint8_t* m, size_t count), (d, s, m, count))
QUARVEL_VECTOR_WIDTHS(bool, lowerTile, LayerKernels::lowerTileAvx512, LayerKernels::lowerLanes,
                      (uint8_t * d, const uint8_t* m, size_t count, bool invert), (d, m, count, invert))

} // namespace

void clear(std::shared_ptr<Tile> tile, std::shared_ptr<Tile> mask, bool invert) {
    if (!tile || !tile->pixels || !mask || !mask->pixels || mask->size != tile->size)
        return;
    tile->empty = !lowerTile(tile->pixels, mask->pixels, pixelCount(*tile), invert);
}

void blend(std::shared_ptr<Tile> dst, std::shared_ptr<Tile> src, std::shared_ptr<Tile> mask) {
    if (!dst || !dst->pixels || !mask || !mask->pixels || mask->size != dst->size)
        return;
    const bool sourceEmpty = !src || !src->pixels || src->empty;
    if (!sourceEmpty && src->size != dst->size)
        return;
    mixTile(dst->pixels, sourceEmpty ? nullptr : src->pixels, mask->pixels, pixelCount(*dst));
    dst->empty = false;
}

} // namespace TileUtils
