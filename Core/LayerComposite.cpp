// Compositing one layer onto another (Layer::compositeLayer) and mixing one
// into another through a mask (Layer::blendLayer), tile-parallel.

#include "Core/Layer.h"

#include "Base/Dispatch.h"
#include "Base/VectorClones.h"
#include "Core/BlendModes.h"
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

// The source behind the existing pixels, in single precision, kWideLanes
// pixels at a time: per pixel d = Da / 255, e = (1 - d) x (Sa / 255 x
// opacity), total = d + e, each colour byte (S x e + D x d) / total and the
// alpha total x 255 (at most 255), both truncated. Pixels whose source is
// transparent, or whose total is not above 0, stay as they are. The lanes do
// the one-pixel float operations in the same order (nothing is contracted),
// so the bytes are the same.
QUARVEL_WIDE_VECTOR_CLONES void compositeBehindTile(uint8_t* dst, const uint8_t* src, float opacity) {
    using BlendModes::lane::Mask;
    using BlendModes::lane::Wide;
    using BlendModes::lane::WideFloat;
    const WideFloat zero(0.0f);
    for (int i = 0; i < kTilePixels; i += BlendModes::lane::kWideLanes) {
        const Wide s = BlendModes::lane::load(src + i * 4);
        const Wide dw = BlendModes::lane::load(dst + i * 4);
        const Wide sa = s >> 24;
        const Mask hidden = sa == 0u;
        if (allLanes(hidden))
            continue;
        const WideFloat d = toFloat(dw >> 24) / WideFloat(255.0f);
        const WideFloat e = (WideFloat(1.0f) - d) * ((toFloat(sa) / WideFloat(255.0f)) * WideFloat(opacity));
        const WideFloat total = d + e;
        const Mask keep = hidden | ~(zero < total);
        Wide out = truncate(min(total * WideFloat(255.0f), WideFloat(255.0f))) << 24;
        for (int c = 0; c < 3; ++c) {
            const WideFloat sc = toFloat((s >> (8 * c)) & 0xffu);
            const WideFloat dc = toFloat((dw >> (8 * c)) & 0xffu);
            out = out | (truncate((sc * e + dc * d) / total) << (8 * c));
        }
        store(dst + i * 4, select(keep, dw, out));
    }
}

// Source-over of a tile, kWideLanes pixels at a time, the mode's rule compiled
// into the loop (Rule is null_t for Normal, whose colour is the source's).
// Per pixel: as = sourceWeight(Sa, opacity16), ab = backdropWeight(as, Da),
// ao = as + ab, and each colour byte floor((blend x as + D x 256 x ab) /
// (256 ao)), which is floor((((blend x as) >> 8) + D x ab) / ao); the
// numerator stays below 2^24. Lanes whose source is transparent keep the
// backdrop; over an empty backdrop, and in Normal at full opacity for an
// opaque source, the source colour is copied with alpha as >> 8 (for the
// opaque source that is 255 again), as the formula gives there.
struct SourceColour {};

template <class Rule, bool FullOpacity>
QUARVEL_LANE_INLINE void compositeTileLanesAt(uint8_t* dst, const uint8_t* src, unsigned int opacity16) {
    using BlendModes::lane::Mask;
    using BlendModes::lane::Wide;
    using BlendModes::lane::WideFloat;
    constexpr bool kNormal = std::is_same_v<Rule, SourceColour>;
    const Wide opacity(opacity16);
    static_assert(kTilePixels % BlendModes::lane::kWideLanes == 0);
    for (int i = 0; i < kTilePixels; i += BlendModes::lane::kWideLanes) {
        const Wide s = BlendModes::lane::load(src + i * 4);
        const Wide d = BlendModes::lane::load(dst + i * 4);
        const Wide sa = s >> 24;
        const Wide da = d >> 24;
        // At full opacity the source weight is the alpha times 256 exactly.
        const Wide as = FullOpacity ? sa << 8 : BlendModes::lane::sourceWeight(sa, opacity);
        const Mask hidden = sa == 0u;
        // In Normal at full opacity an opaque source is copied as well.
        const Mask copy = kNormal && FullOpacity ? (da == 0u) | (sa == 255u) : da == 0u;
        // At full opacity as >> 8 is the source alpha itself.
        const Wide copied = FullOpacity ? s : (s & 0xffffffu) | ((as << 16) & 0xff000000u);
        // Pixels that are all skipped or copied need no weights.
        if (allLanes(copy | hidden)) {
            store(dst + i * 4, select(hidden, d, copied));
            continue;
        }
        const Wide ab = BlendModes::lane::backdropWeight(as, da);
        // At most 65280, so its alpha byte needs no cap.
        const Wide ao = as + ab;
        // Over an empty backdrop ao may be 0; those lanes are copied, so one
        // is added there to keep the division clear of zero.
        const WideFloat divisor = toFloat(ao - lanesOf(da == 0u));
        Wide out = (ao << 16) & 0xff000000u;
        const auto channel = [&](auto c) QUARVEL_ALWAYS_INLINE {
            const Wide sc = (s >> (8 * c)) & 0xffu;
            const Wide dc = (d >> (8 * c)) & 0xffu;
            Wide n;
            if constexpr (kNormal)
                n = sc * as + dc * ab;
            else
                n = ((BlendModes::lane::byteRule<Rule::kType>(dc, sc) * as) >> 8) + dc * ab;
            return BlendModes::lane::exactQuotient(n, divisor) << (8 * c);
        };
        out = out | channel(std::integral_constant<int, 0>()) | channel(std::integral_constant<int, 1>()) |
              channel(std::integral_constant<int, 2>());
        store(dst + i * 4, select(hidden, d, select(copy, copied, out)));
    }
}

template <class Rule>
QUARVEL_LANE_INLINE void compositeTileLanes(uint8_t* dst, const uint8_t* src, unsigned int opacity16) {
    if (opacity16 == BlendModes::kFullOpacity16)
        compositeTileLanesAt<Rule, true>(dst, src, opacity16);
    else
        compositeTileLanesAt<Rule, false>(dst, src, opacity16);
}

template <LayerBlendType Type>
struct ModeRule {
    static constexpr LayerBlendType kType = Type;
};

// One tile loop per mode behind one switch, with an AVX2 version beside the
// baseline (Base/VectorClones.h).

template <size_t... Index>
QUARVEL_LANE_INLINE void compositeModeTile(uint32_t mode, uint8_t* dst, const uint8_t* src, unsigned int opacity16,
                                           std::index_sequence<Index...>) {
    (void)((mode == Index + 1 &&
            (compositeTileLanes<ModeRule<static_cast<LayerBlendType>(Index + 1)>>(dst, src, opacity16), true)) ||
           ...);
}

// Values past the last mode composite nothing.
QUARVEL_WIDE_VECTOR_CLONES void compositeTile(uint32_t mode, uint8_t* dst, const uint8_t* src,
                                              unsigned int opacity16) {
    if (mode == 0)
        compositeTileLanes<SourceColour>(dst, src, opacity16);
    else
        compositeModeTile(mode, dst, src, opacity16,
                          std::make_index_sequence<std::size(BlendModes::kLayerFunctions)>());
}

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
