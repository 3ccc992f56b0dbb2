// Compositing one layer onto another (Layer::compositeLayer) and mixing one
// into another through a mask (Layer::blendLayer), tile-parallel.

#include "Core/Layer.h"

#include "Base/Dispatch.h"
#include "Base/VectorClones.h"
#include "Core/LayerKernels.h"
#include "Core/TileUtils.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr int kTilePixels = Tile::kSize * Tile::kSize;

struct TilePair {
    Tile* source;
    Tile* destination;
};

bool hasPixels(const std::shared_ptr<Tile>& tile) { return tile && tile->pixels && !tile->empty; }

G3D::Rect2D tileSquare(int32_t key) {
    return G3D::Rect2D::xywh(float(Tile::keyX(key) * Tile::kSize), float(Tile::keyY(key) * Tile::kSize),
                             float(Tile::kSize), float(Tile::kSize));
}

// The tile loops at each vector width (Base/VectorClones.h).
static_assert(LayerKernels::kTilePixels == kTilePixels);
QUARVEL_VECTOR_WIDTHS(void, compositeBehindTile, LayerKernels::compositeBehindTileAvx512,
                      LayerKernels::compositeBehindLanes,
                      (uint8_t * dst, const uint8_t* src, float opacity), (dst, src, opacity))
QUARVEL_VECTOR_WIDTHS(void, compositeTile, LayerKernels::compositeTileAvx512, LayerKernels::compositeTileAt,
                      (uint32_t mode, uint8_t* dst, const uint8_t* src, unsigned int opacity16),
                      (mode, dst, src, opacity16))

} // namespace

void Layer::compositeLayer(std::shared_ptr<Layer> source, bool behind, float opacity, LayerBlendType blend) {
    compositeLayer(std::move(source), G3D::Rect2D::inf(), behind, opacity, blend);
}

void Layer::compositeLayer(std::shared_ptr<Layer> source, const G3D::Rect2D& rect, bool behind, float opacity,
                           LayerBlendType blend) {
    // NaN counts as no opacity.
    if (!source || !(opacity > 0.0f))
        return;
    opacity = std::min(opacity, 1.0f);

    const bool clipped = rect.isFinite();
    G3D::Rect2D mergedBox = source->boundingBox();
    if (clipped)
        mergedBox = mergedBox.intersect(rect);

    std::vector<std::pair<int32_t, Tile*>> sources;
    sources.reserve(source->tileCount());
    for (const auto& [key, tile] : source->tiles()) {
        if (!hasPixels(tile))
            continue;
        if (clipped && !tileSquare(key).intersects(rect, false))
            continue;
        sources.emplace_back(key, tile.get());
    }
    // Every destination tile is made here, before any task runs, so the
    // tasks never change the tile map.
    std::vector<TilePair> pairs;
    pairs.reserve(sources.size());
    for (const auto& [key, tile] : sources) {
        const auto destination = getTileCreateIfNull(Tile::keyX(key), Tile::keyY(key));
        if (destination->pixels && destination->size == tile->size)
            pairs.push_back({tile, destination.get()});
    }

    const auto opacity16 = static_cast<unsigned int>(65535.0f * opacity);
    Dispatch::apply(pairs.size(), [&](size_t index) {
        // Each task writes its own destination tile only.
        Tile& destination = *pairs[index].destination;
        const uint8_t* src = pairs[index].source->pixels;
        if (behind)
            compositeBehindTile(destination.pixels, src, opacity);
        else
            compositeTile(static_cast<uint32_t>(blend), destination.pixels, src, opacity16);
        destination.empty = false;
    });

    G3D::Rect2D box = boundingBox();
    box.merge(mergedBox);
    setBoundingBox(box);
}

void Layer::blendLayer(std::shared_ptr<Layer> source, std::shared_ptr<Layer> mask) {
    if (!source || !mask)
        return;
    struct MaskedTile {
        int32_t key;
        std::shared_ptr<Tile> mask;
        std::shared_ptr<Tile> destination;
    };
    std::vector<MaskedTile> work;
    work.reserve(mask->tileCount());
    for (const auto& [key, tile] : mask->tiles()) {
        if (hasPixels(tile))
            work.push_back({key, tile, nullptr});
    }
    // Made on this thread before the tasks run; see compositeLayer.
    for (auto& item : work)
        item.destination = getTileCreateIfNull(Tile::keyX(item.key), Tile::keyY(item.key));
    Dispatch::apply(work.size(), [&](size_t index) {
        // Each task writes its own destination tile; the stamp comes from the
        // atomic change counter.
        const MaskedTile& item = work[index];
        TileUtils::blend(item.destination, source->getTile(Tile::keyX(item.key), Tile::keyY(item.key)), item.mask);
        item.destination->empty = false;
        updateTile(item.destination);
    });
    generateBoundingBox();
}
