#include "Core/TileUtils.h"

#include "Base/VectorClones.h"
#include "Core/BlendModes.h"
#include "Core/Tile.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace TileUtils {

namespace {

size_t pixelCount(const Tile& tile) {
    return tile.size > 0 ? static_cast<size_t>(tile.size) * static_cast<size_t>(tile.size) : 0;
}

// The mask mix of whole pixels, as 32-bit words (R in the low byte), over a
// lane type U: one pixel as unsigned int, or eight as BlendModes::lane::Wide.
// m is the mask alpha of each pixel.
static_assert(std::endian::native == std::endian::little);

// The source is missing or empty: only the alpha falls, to
// ((255 - m) x alpha) >> 8.
template <class U>
QUARVEL_LANE_INLINE U lowerAlpha(const U& d, const U& m) {
    using namespace BlendModes::lane;
    const U lowered = (d & 0xffffffu) | (min(((255u - m) * (d >> 24)) >> 8, 255u) << 24);
    return select(m == 0u, d, lowered);
}

// A visible source byte adds (S x m) >> 8 to ((D x (255 - m)) >> 8), and at
// m = 255 the source pixel is taken as it is; a transparent source adds m to
// each colour byte instead, pulling it towards white, and nothing to alpha.
template <class U>
QUARVEL_LANE_INLINE U mixPixel(const U& d, const U& s, const U& m) {
    using namespace BlendModes::lane;
    const U keep = 255u - m;
    const auto transparent = (s >> 24) == 0u;
    U out = 0u;
    for (int c = 0; c < 4; ++c) {
        const U dc = (d >> (8 * c)) & 0xffu;
        const U sc = (s >> (8 * c)) & 0xffu;
        // sc is 0 in a transparent source's alpha byte, so it adds nothing.
        const U weighted = (sc * m) >> 8;
        const U add = c < 3 ? select(transparent, m, weighted) : weighted;
        out = out | (min(((dc * keep) >> 8) + add, 255u) << (8 * c));
    }
    return select(m == 0u, d, select(transparent, out, select(m == 255u, s, out)));
}

uint32_t word(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

void putWord(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }

// Both mixes over count pixels: eight at a time, then one at a time.
template <bool SourceEmpty>
QUARVEL_LANE_INLINE void mixPixels(uint8_t* d, const uint8_t* s, const uint8_t* m, size_t count) {
    using BlendModes::lane::Wide;
    constexpr size_t kLanes = BlendModes::lane::kWideLanes;
    size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        const Wide strength = BlendModes::lane::load(m + i * 4) >> 24;
        if (allLanes(strength == 0u))
            continue;
        const Wide dw = BlendModes::lane::load(d + i * 4);
        if constexpr (SourceEmpty)
            store(d + i * 4, lowerAlpha(dw, strength));
        else
            store(d + i * 4, mixPixel(dw, BlendModes::lane::load(s + i * 4), strength));
    }
    for (; i < count; ++i) {
        const uint32_t strength = m[i * 4 + 3];
        if constexpr (SourceEmpty)
            putWord(d + i * 4, lowerAlpha(word(d + i * 4), strength));
        else
            putWord(d + i * 4, mixPixel(word(d + i * 4), word(s + i * 4), strength));
    }
}

// Built for AVX2 beside the baseline, as the compositing loops are.

QUARVEL_WIDE_VECTOR_CLONES void mixTile(uint8_t* d, const uint8_t* s, const uint8_t* m, size_t count) {
    if (s)
        mixPixels<false>(d, s, m, count);
    else
        mixPixels<true>(d, nullptr, m, count);
}

// The alpha under the mask's alpha m: keep = 255 - m (m when invert) leaves
// it at 255 and makes it (keep x alpha) >> 8 otherwise, which is 0 at
// keep 0. Whether some pixel was visible and not cleared outright.
template <class U>
QUARVEL_LANE_INLINE U lowered(const U& d, const U& keep) {
    using namespace BlendModes::lane;
    return select(keep == 255u, d, (d & 0xffffffu) | (((keep * (d >> 24)) >> 8) << 24));
}

QUARVEL_WIDE_VECTOR_CLONES bool lowerTile(uint8_t* d, const uint8_t* m, size_t count, bool invert) {
    using BlendModes::lane::Wide;
    constexpr size_t kLanes = BlendModes::lane::kWideLanes;
    // 0 or all ones: keep is m ^ flip, which is 255 - m when flip is 255.
    const uint32_t flip = invert ? 0u : 255u;
    Wide kept(0u);
    size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        const Wide dw = BlendModes::lane::load(d + i * 4);
        const Wide keep = (BlendModes::lane::load(m + i * 4) >> 24) ^ Wide(flip);
        kept = kept | select((dw >> 24) != 0u, keep, Wide(0u));
        store(d + i * 4, lowered(dw, keep));
    }
    bool visible = false;
    for (int k = 0; k < int(kLanes); ++k)
        visible = visible || kept[k] != 0;
    for (; i < count; ++i) {
        const uint32_t dw = word(d + i * 4);
        const uint32_t keep = uint32_t(m[i * 4 + 3]) ^ flip;
        visible = visible || ((dw >> 24) != 0 && keep != 0);
        putWord(d + i * 4, lowered(dw, keep));
    }
    return visible;
}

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
