#pragma once
// The per-pixel loops of compositing a tile onto a tile, over N lanes. Built
// for the baseline and AVX2 in Core/LayerComposite.cpp and for AVX-512 in
// Core/LayerKernelsAvx512.cpp, each in the lane namespace of its build
// (Core/BlendModes.h). Only what the loops need is included here: the
// AVX-512 build must not make inline functions that the rest would share.

#include "Base/VectorClones.h"
#include "Core/BlendModes.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace LayerKernels {
inline namespace QUARVEL_LANE_TARGET {

// The pixels of a tile (Tile::kSize squared).
constexpr int kTilePixels = 128 * 128;

// The source behind the existing pixels, in single precision, N
// pixels at a time: per pixel d = Da / 255, e = (1 - d) x (Sa / 255 x
// opacity), total = d + e, each colour byte (S x e + D x d) / total and the
// alpha total x 255 (at most 255), both truncated. Pixels whose source is
// transparent, or whose total is not above 0, stay as they are. The lanes do
// the one-pixel float operations in the same order (nothing is contracted),
// so the bytes are the same.
template <int N>
QUARVEL_LANE_INLINE void compositeBehindLanes(uint8_t* dst, const uint8_t* src, float opacity) {
    using Mask = BlendModes::lane::MaskOf<N>;
    using Wide = BlendModes::lane::WideOf<N>;
    using WideFloat = BlendModes::lane::WideFloatOf<N>;
    const WideFloat zero(0.0f);
    static_assert(kTilePixels % N == 0);
    for (int i = 0; i < kTilePixels; i += N) {
        const Wide s = BlendModes::lane::load<N>(src + i * 4);
        const Wide dw = BlendModes::lane::load<N>(dst + i * 4);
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

// Source-over of a tile, N pixels at a time, the mode's rule compiled
// into the loop (Rule is null_t for Normal, whose colour is the source's).
// Per pixel: as = sourceWeight(Sa, opacity16), ab = backdropWeight(as, Da),
// ao = as + ab, and each colour byte floor((blend x as + D x 256 x ab) /
// (256 ao)), which is floor((((blend x as) >> 8) + D x ab) / ao); the
// numerator stays below 2^24. Lanes whose source is transparent keep the
// backdrop; over an empty backdrop, and in Normal at full opacity for an
// opaque source, the source colour is copied with alpha as >> 8 (for the
// opaque source that is 255 again), as the formula gives there.
struct SourceColour {};

template <int N, class Rule, bool FullOpacity>
QUARVEL_LANE_INLINE void compositeTileLanesAt(uint8_t* dst, const uint8_t* src, unsigned int opacity16) {
    using Mask = BlendModes::lane::MaskOf<N>;
    using Wide = BlendModes::lane::WideOf<N>;
    using WideFloat = BlendModes::lane::WideFloatOf<N>;
    constexpr bool kNormal = std::is_same_v<Rule, SourceColour>;
    const Wide opacity(opacity16);
    static_assert(kTilePixels % N == 0);
    for (int i = 0; i < kTilePixels; i += N) {
        const Wide s = BlendModes::lane::load<N>(src + i * 4);
        const Wide d = BlendModes::lane::load<N>(dst + i * 4);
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

template <int N, class Rule>
QUARVEL_LANE_INLINE void compositeTileLanes(uint8_t* dst, const uint8_t* src, unsigned int opacity16) {
    if (opacity16 == BlendModes::kFullOpacity16)
        compositeTileLanesAt<N, Rule, true>(dst, src, opacity16);
    else
        compositeTileLanesAt<N, Rule, false>(dst, src, opacity16);
}

template <LayerBlendType Type>
struct ModeRule {
    static constexpr LayerBlendType kType = Type;
};

// One tile loop per mode behind one switch.

template <int N, size_t... Index>
QUARVEL_LANE_INLINE void compositeModeTile(uint32_t mode, uint8_t* dst, const uint8_t* src, unsigned int opacity16,
                                           std::index_sequence<Index...>) {
    (void)((mode == Index + 1 &&
            (compositeTileLanes<N, ModeRule<static_cast<LayerBlendType>(Index + 1)>>(dst, src, opacity16), true)) ||
           ...);
}

// Values past the last mode composite nothing.
template <int N>
QUARVEL_LANE_INLINE void compositeTileAt(uint32_t mode, uint8_t* dst, const uint8_t* src, unsigned int opacity16) {
    if (mode == 0)
        compositeTileLanes<N, SourceColour>(dst, src, opacity16);
    else
        compositeModeTile<N>(mode, dst, src, opacity16,
                             std::make_index_sequence<size_t(LayerBlendType::Substract)>());
}

} // namespace QUARVEL_LANE_TARGET

// One version of each loop per vector width; the AVX-512 ones are defined
// in their own source file.
void compositeBehindTileAvx512(uint8_t* dst, const uint8_t* src, float opacity);
void compositeTileAvx512(uint32_t mode, uint8_t* dst, const uint8_t* src, unsigned int opacity16);

} // namespace LayerKernels
