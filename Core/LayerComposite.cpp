// Compositing one layer onto another (Layer::compositeLayer) and mixing one
// into another through a mask (Layer::blendLayer), tile-parallel.

#include "Core/Layer.h"

#include "Base/Dispatch.h"
#include "Core/BlendModes.h"
#include "Core/TileUtils.h"

#include <algorithm>
#include <array>
#include <iterator>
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

// The source behind the existing pixels, in single precision.
void compositeBehindTile(uint8_t* dst, const uint8_t* src, float opacity) {
    for (int i = 0; i < kTilePixels; ++i, dst += 4, src += 4) {
        if (src[3] == 0)
            continue;
        const float d = dst[3] / 255.0f;
        const float e = (1.0f - d) * ((src[3] / 255.0f) * opacity);
        const float total = d + e;
        if (!(total > 0.0f))
            continue;
        for (int c = 0; c < 3; ++c)
            dst[c] = static_cast<uint8_t>((src[c] * e + dst[c] * d) / total);
        dst[3] = static_cast<uint8_t>(std::min(total * 255.0f, 255.0f));
    }
}

// Source-over of a tile with one blend mode, the mode's channel rule
// compiled into the loop. The weights depend only on the pair of alphas, so
// they are worked out again only when the pair changes, which in flat areas
// is rarely. At full opacity in Normal mode an opaque source pixel is copied
// as it is, which is what the formula gives.
template <bool NormalMode, class Blend>
void compositeTile(uint8_t* dst, const uint8_t* src, unsigned int opacity16, const Blend& blend) {
    const bool copyOpaque = NormalMode && opacity16 == BlendModes::kFullOpacity16;
    uint32_t pair = 0; // source alpha 0 never reaches the weights
    BlendModes::OverWeights weights{};
    for (int i = 0; i < kTilePixels; ++i, dst += 4, src += 4) {
        const uint32_t sourceAlpha = src[3];
        if (sourceAlpha == 0)
            continue;
        const uint32_t backdropAlpha = dst[3];
        if (backdropAlpha == 0 || (copyOpaque && sourceAlpha == 255)) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = static_cast<uint8_t>(BlendModes::sourceWeight(sourceAlpha, opacity16) >> 8);
            continue;
        }
        const uint32_t key = (sourceAlpha << 8) | backdropAlpha;
        if (key != pair) {
            pair = key;
            weights = BlendModes::overWeights(BlendModes::sourceWeight(sourceAlpha, opacity16), backdropAlpha);
        }
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            const uint32_t d = uint32_t(dst[c]) * 256u;
            dst[c] = BlendModes::overChannel(weights, blend(d, uint32_t(src[c]) * 256u), d);
        }
        dst[3] = weights.alpha;
    }
}

void compositeNormalTile(uint8_t* dst, const uint8_t* src, unsigned int opacity16) {
    compositeTile<true>(dst, src, opacity16, [](unsigned int, unsigned int s) { return s; });
}

template <BlendModes::Function Function>
void compositeModeTile(uint8_t* dst, const uint8_t* src, unsigned int opacity16) {
    // A lambda, not the pointer, so the rule is inlined rather than called.
    compositeTile<false>(dst, src, opacity16, [](unsigned int a, unsigned int b) { return Function(a, b); });
}

// One tile loop per mode, indexed by LayerBlendType, made from the table of
// channel functions so the two cannot drift apart.
using TileKernel = void (*)(uint8_t*, const uint8_t*, unsigned int);

template <size_t... Index>
constexpr std::array<TileKernel, sizeof...(Index) + 1> makeTileKernels(std::index_sequence<Index...>) {
    return {compositeNormalTile, compositeModeTile<BlendModes::kLayerFunctions[Index]>...};
}

constexpr auto kTileKernels = makeTileKernels(std::make_index_sequence<std::size(BlendModes::kLayerFunctions)>());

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
    // Values past the last mode composite nothing.
    const TileKernel kernel =
        static_cast<uint32_t>(blend) < kTileKernels.size() ? kTileKernels[static_cast<uint32_t>(blend)] : nullptr;
    Dispatch::apply(pairs.size(), [&](size_t index) {
        // Each task writes its own destination tile only.
        Tile& destination = *pairs[index].destination;
        const uint8_t* src = pairs[index].source->pixels;
        if (behind)
            compositeBehindTile(destination.pixels, src, opacity);
        else if (kernel)
            kernel(destination.pixels, src, opacity16);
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
