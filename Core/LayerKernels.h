#pragma once
// The per-pixel loops over tiles, over N lanes: compositing, erasing,
// cutting and masking, and the mask mix and clear of TileUtils. Built
// for the baseline and AVX2 in the files that use them, the composite's
// AVX2 ones in Core/LayerKernelsAvx2.cpp, and for AVX-512 in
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

// The part of a tile a composite visits: columns x0 to x1 - 1 of rows y0 to
// y1 - 1, all within the tile. Outside it the source is transparent, which
// changes no destination pixel in any mode. Shared by every lane build, so
// it is a plain aggregate: no member function for one build to lend another.
struct TileSpan {
    int x0;
    int y0;
    int x1;
    int y1;
};

constexpr TileSpan kWholeTile = {0, 0, 128, 128};

// One layer of a stack of Normal layers composited onto a tile in one pass:
// the source tile's pixels and the opacity on 0 to 65535.
struct NormalLayer {
    const uint8_t* pixels;
    unsigned int opacity16;
};

inline namespace QUARVEL_LANE_TARGET {

// The pixels of a tile (Tile::kSize squared).
constexpr int kTileSide = 128;
constexpr int kTilePixels = kTileSide * kTileSide;
static_assert(kWholeTile.x1 == kTileSide && kWholeTile.y1 == kTileSide);

// Lane helpers that take an instruction of their own where the file is
// built for AVX2 (Core/LayerKernelsAvx2.cpp): GCC cannot tell at compile
// time that a function is only marked for it, so the eight lanes built in
// the baseline file keep the portable forms.
// Eight lanes as the 64-bit words vptest takes.
typedef long long Words256 __attribute__((vector_size(32)));

// Whether every lane of m is true: one vptest at eight lanes.
template <int N>
QUARVEL_LANE_INLINE bool everyLane(const BlendModes::lane::MaskOf<N>& m) {
#if defined(__AVX2__)
    if constexpr (N == 8)
        return __builtin_ia32_ptestc256(__builtin_bit_cast(Words256, m.bits), Words256{} - 1);
#endif
    return allLanes(m);
}

// Whether every lane of w is 0.
template <int N>
QUARVEL_LANE_INLINE bool allZero(const BlendModes::lane::WideOf<N>& w) {
#if defined(__AVX2__)
    if constexpr (N == 8) {
        const auto words = __builtin_bit_cast(Words256, w.v);
        return __builtin_ia32_ptestz256(words, words);
    }
#endif
    return allLanes(w == 0u);
}

// Whether every pixel of w is transparent: its alpha bytes tested in place.
template <int N>
QUARVEL_LANE_INLINE bool noneVisible(const BlendModes::lane::WideOf<N>& w) {
#if defined(__AVX2__)
    if constexpr (N == 8)
        return __builtin_ia32_ptestz256(__builtin_bit_cast(Words256, w.v),
                                        __builtin_bit_cast(Words256, typename BlendModes::lane::WideOf<8>::U32s{} + 0xff000000u));
#endif
    return allLanes((w >> 24) == 0u);
}

// Byte C of each lane of w, as a number: one byte shuffle at eight lanes.
template <int N, int C>
QUARVEL_LANE_INLINE BlendModes::lane::WideOf<N> byteOf(const BlendModes::lane::WideOf<N>& w) {
    static_assert(C >= 0 && C < 4);
#if defined(__AVX2__)
    if constexpr (N == 8 && (C == 1 || C == 2)) {
        using Bytes = char __attribute__((vector_size(32)));
        // Each lane's byte C to its low byte; -128 clears the other three.
        constexpr char k = -128;
        const Bytes pick = {C,      k, k, k, 4 + C,  k, k, k, 8 + C,  k, k, k, 12 + C, k, k, k,
                            C,      k, k, k, 4 + C,  k, k, k, 8 + C,  k, k, k, 12 + C, k, k, k};
        return BlendModes::lane::WideOf<N>(__builtin_bit_cast(
            typename BlendModes::lane::WideOf<N>::U32s,
            __builtin_ia32_pshufb256(__builtin_bit_cast(Bytes, w.v), pick)));
    }
#endif
    return (w >> (8 * C)) & 0xffu;
}

// floor(p / 255) for every p up to 255 x 255: the high half of the 16-bit
// product p x 0x8081, shifted by 7 (exact for every p below 2^16), where
// the lanes have that multiply, else shift-adds. p below 2^16 leaves the
// upper half of each lane 0, and its product too.
template <int N>
QUARVEL_LANE_INLINE BlendModes::lane::WideOf<N> by255(const BlendModes::lane::WideOf<N>& p) {
#if defined(__AVX2__)
    if constexpr (N == 8) {
        using Shorts = short __attribute__((vector_size(32)));
        const auto high = __builtin_ia32_pmulhuw256(__builtin_bit_cast(Shorts, p.v), Shorts{} + short(0x8081));
        return BlendModes::lane::WideOf<N>(__builtin_bit_cast(typename BlendModes::lane::WideOf<N>::U32s, high) >> 7);
    }
#endif
#if defined(__SSE2__)
    if constexpr (N == 4) {
        using Shorts = short __attribute__((vector_size(16)));
        const auto high = __builtin_ia32_pmulhuw128(__builtin_bit_cast(Shorts, p.v), Shorts{} + short(0x8081));
        return BlendModes::lane::WideOf<N>(__builtin_bit_cast(typename BlendModes::lane::WideOf<N>::U32s, high) >> 7);
    }
#endif
    return (p + (p >> 8) + 1u) >> 8;
}

// Whether every pixel of w is opaque: its alpha bytes all ones, tested in
// place at eight lanes.
template <int N>
QUARVEL_LANE_INLINE bool allOpaque(const BlendModes::lane::WideOf<N>& w) {
#if defined(__AVX2__)
    if constexpr (N == 8)
        return __builtin_ia32_ptestc256(
            __builtin_bit_cast(Words256, w.v),
            __builtin_bit_cast(Words256, typename BlendModes::lane::WideOf<8>::U32s{} + 0xff000000u));
#endif
    return allLanes(w >= 0xff000000u);
}

// The lanes of N pixels seen as 2N 16-bit halves, for the loops over an
// opaque backdrop: there every weighted sum fits 16 bits, so one multiply
// serves two channels of a pixel.
template <int N>
using Halves = typename BlendModes::lane::LaneTypes<N>::U16s;

template <int N>
QUARVEL_LANE_INLINE Halves<N> halvesOf(const BlendModes::lane::WideOf<N>& w) {
    return __builtin_bit_cast(Halves<N>, w.v);
}

template <int N>
QUARVEL_LANE_INLINE BlendModes::lane::WideOf<N> wordsOf(const Halves<N>& h) {
    return BlendModes::lane::WideOf<N>(__builtin_bit_cast(typename BlendModes::lane::WideOf<N>::U32s, h));
}

// The high 16 bits of each product of two halves, as unsigned numbers or,
// with Signed, as two's complement ones (that is floor(a x b / 65536)).
template <int N, bool Signed>
QUARVEL_LANE_INLINE Halves<N> highProducts(const Halves<N>& a, const Halves<N>& b) {
#if defined(__AVX512BW__)
    if constexpr (N == 16) {
        using Shorts = short __attribute__((vector_size(64)));
        const auto x = __builtin_bit_cast(Shorts, a);
        const auto y = __builtin_bit_cast(Shorts, b);
        if constexpr (Signed)
            return __builtin_bit_cast(Halves<N>, __builtin_ia32_pmulhw512_mask(x, y, Shorts{}, ~0u));
        else
            return __builtin_bit_cast(Halves<N>, __builtin_ia32_pmulhuw512_mask(x, y, Shorts{}, ~0u));
    }
#endif
#if defined(__AVX2__)
    if constexpr (N == 8) {
        using Shorts = short __attribute__((vector_size(32)));
        const auto x = __builtin_bit_cast(Shorts, a);
        const auto y = __builtin_bit_cast(Shorts, b);
        if constexpr (Signed)
            return __builtin_bit_cast(Halves<N>, __builtin_ia32_pmulhw256(x, y));
        else
            return __builtin_bit_cast(Halves<N>, __builtin_ia32_pmulhuw256(x, y));
    }
#endif
#if defined(__SSE2__)
    if constexpr (N == 4) {
        using Shorts = short __attribute__((vector_size(16)));
        const auto x = __builtin_bit_cast(Shorts, a);
        const auto y = __builtin_bit_cast(Shorts, b);
        if constexpr (Signed)
            return __builtin_bit_cast(Halves<N>, __builtin_ia32_pmulhw128(x, y));
        else
            return __builtin_bit_cast(Halves<N>, __builtin_ia32_pmulhuw128(x, y));
    }
#endif
    Halves<N> high;
    for (int k = 0; k < 2 * N; ++k) {
        if constexpr (Signed)
            high[k] = static_cast<uint16_t>((int32_t(int16_t(a[k])) * int32_t(int16_t(b[k]))) >> 16);
        else
            high[k] = static_cast<uint16_t>((uint32_t(a[k]) * uint32_t(b[k])) >> 16);
    }
    return high;
}

// floor(p / 255) for halves p below 2^16: as by255, in both halves at once.
template <int N>
QUARVEL_LANE_INLINE Halves<N> halvesBy255(const Halves<N>& p) {
    return highProducts<N, false>(p, Halves<N>{} + uint16_t(0x8081)) >> 7;
}

// Normal over N opaque backdrop pixels d. Over an opaque backdrop ab is
// 65280 - as and ao 65280, so each colour byte is floor((S x as + D x (65280
// - as)) / 65280) and the alpha 255. With as = 256 h + l (l below 256) that
// numerator is 256 (D x 255 + (S - D) x h) + (S - D) x l, whose floor by 256
// is D x 255 + (S - D) x h + floor((S - D) x l / 256); that lies between 0
// and 255 x 255, so it is made in 16-bit halves (wrapping on the way, right
// at the end), its floor by 255 giving the byte. The weights come per pixel
// spread to both halves of its word: h, and 2 l for the signed high product
// (S - D) x 128 x 2 l / 65536. The red and blue bytes of each pixel sit in
// one pair of halves, green and alpha in the other. A transparent source
// gives as = 0 and D back; at full opacity as = 256 Sa, so l is 0.
template <int N, bool FullOpacity>
QUARVEL_LANE_INLINE BlendModes::lane::WideOf<N> normalOverOpaque(const BlendModes::lane::WideOf<N>& s,
                                                                 const BlendModes::lane::WideOf<N>& d,
                                                                 const BlendModes::lane::WideOf<N>& h,
                                                                 const BlendModes::lane::WideOf<N>& l) {
    using Wide = BlendModes::lane::WideOf<N>;
    const Halves<N> hh = halvesOf<N>(h | (h << 16));
    Halves<N> ll{};
    if constexpr (!FullOpacity)
        ll = halvesOf<N>((l | (l << 16)) << 1);
    const auto pair = [&](const Wide& sp, const Wide& dp) QUARVEL_ALWAYS_INLINE {
        const Halves<N> dh = halvesOf<N>(dp);
        const Halves<N> diff = halvesOf<N>(sp) - dh;
        Halves<N> m = (dh << 8) - dh + diff * hh;
        if constexpr (!FullOpacity)
            m = m + highProducts<N, true>(diff << 7, ll);
        return halvesBy255<N>(m);
    };
    const Halves<N> redBlue = pair(s & 0xff00ffu, d & 0xff00ffu);
    const Halves<N> greenAlpha = pair((s >> 8) & 0xff00ffu, (d >> 8) & 0xff00ffu);
    return wordsOf<N>(redBlue) | (wordsOf<N>(greenAlpha) << 8) | 0xff000000u;
}


// The span with its columns widened to whole blocks of N, which start at
// multiples of N.
template <int N>
QUARVEL_LANE_INLINE TileSpan blockSpan(const TileSpan& span) {
    static_assert(kTileSide % N == 0);
    return {span.x0 & ~(N - 1), span.y0, (span.x1 + N - 1) & ~(N - 1), span.y1};
}

// Calls visit(i) for the first pixel i of every block of N that meets the
// span; blocks start at multiples of N, so the columns are widened to them
// (the pixels added have a transparent source). A span as wide as the tile
// is one run of rows.
template <int N, class Visit>
QUARVEL_LANE_INLINE void forEachBlock(const TileSpan& span, const Visit& visit) {
    // Read once: the stores of visit might otherwise alias the span.
    const auto [x0, y0, x1, y1] = blockSpan<N>(span);
    if (x0 >= x1 || y0 >= y1)
        return;
    if (x0 == 0 && x1 == kTileSide) {
        for (int i = y0 * kTileSide; i < y1 * kTileSide; i += N)
            visit(i);
        return;
    }
    for (int y = y0; y < y1; ++y) {
        const int row = y * kTileSide;
        for (int i = row + x0; i < row + x1; i += N)
            visit(i);
    }
}

// The pixels of a cache line, and how many rows ahead of a loop's loads
// the lines it is about to read are fetched: two, 1 KiB, measured best of
// 512 B to 4 KiB on all cores, where memory is what the loop waits on.
constexpr int kLinePixels = 64 / 4;
constexpr int kFetchRows = 2;

// Runs the blocks of pixels begin to end - 1 through overOpaque(i) for as
// long as it finds the backdrop opaque (returning true once it has done the
// block, or found nothing to do), and the rest through general(i), which
// asks nothing of the backdrop and holds none of the other's code. A run
// that turns from opaque to not gives the same bytes either way.
template <int N, class OverOpaque, class General>
QUARVEL_LANE_INLINE void overBackdropRun(int begin, int end, const OverOpaque& overOpaque, const General& general) {
    int i = begin;
    while (i < end && overOpaque(i))
        i += N;
    for (; i < end; i += N)
        general(i);
}

// overBackdropRun over the span, widened to whole blocks as forEachBlock
// widens it. A span of whole rows is one run, so the backdrop is tested once
// for the span (until a block is not opaque), not once a block; the rows of
// a narrower one are runs of their own.
template <int N, class OverOpaque, class General>
QUARVEL_LANE_INLINE void overBackdropSpan(const TileSpan& span, const OverOpaque& overOpaque,
                                          const General& general) {
    const auto [x0, y0, x1, y1] = blockSpan<N>(span);
    if (x0 >= x1 || y0 >= y1)
        return;
    if (x0 == 0 && x1 == kTileSide) {
        overBackdropRun<N>(y0 * kTileSide, y1 * kTileSide, overOpaque, general);
        return;
    }
    for (int y = y0; y < y1; ++y)
        overBackdropRun<N>(y * kTileSide + x0, y * kTileSide + x1, overOpaque, general);
}

// The source behind the existing pixels, in single precision, N
// pixels at a time: per pixel d = Da / 255, e = (1 - d) x (Sa / 255 x
// opacity), total = d + e, each colour byte (S x e + D x d) / total and the
// alpha total x 255 (at most 255), both truncated. Pixels whose source is
// transparent, or whose total is not above 0, stay as they are. The lanes do
// the one-pixel float operations in the same order (nothing is contracted),
// so the bytes are the same.
template <int N>
QUARVEL_LANE_INLINE void compositeBehindLanes(uint8_t* dst, const uint8_t* src, float opacity, const TileSpan& span) {
    using Mask = BlendModes::lane::MaskOf<N>;
    using Wide = BlendModes::lane::WideOf<N>;
    using WideFloat = BlendModes::lane::WideFloatOf<N>;
    const WideFloat zero(0.0f);
    forEachBlock<N>(span, [&](int i) QUARVEL_ALWAYS_INLINE {
        const Wide s = BlendModes::lane::load<N>(src + i * 4);
        const Wide dw = BlendModes::lane::load<N>(dst + i * 4);
        const Wide sa = s >> 24;
        const Mask hidden = sa == 0u;
        if (everyLane<N>(hidden))
            return;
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
    });
}

// Source-over of a tile, N pixels at a time, the mode's rule compiled
// into the loop (Normal has its own loop, compositeNormalLanesAt below).
// Per pixel: as = sourceWeight(Sa, opacity16), ab = backdropWeight(as, Da),
// ao = as + ab, and each colour byte floor((blend x as + D x 256 x ab) /
// (256 ao)), which is floor((((blend x as) >> 8) + D x ab) / ao); the
// numerator stays below 2^24. Lanes whose source is transparent keep the
// backdrop; over an empty backdrop the source colour is copied with alpha
// as >> 8, as the formula gives there.
struct SourceColour {};

template <int N, class Rule, bool FullOpacity>
QUARVEL_LANE_INLINE void compositeTileLanesAt(uint8_t* dst, const uint8_t* src, unsigned int opacity16,
                                              const TileSpan& span) {
    using Mask = BlendModes::lane::MaskOf<N>;
    using Wide = BlendModes::lane::WideOf<N>;
    using WideFloat = BlendModes::lane::WideFloatOf<N>;
    const Wide opacity(opacity16);
    // At full opacity the source weight is the alpha times 256 exactly.
    const auto weightOf = [&](const Wide& sa) QUARVEL_ALWAYS_INLINE {
        return FullOpacity ? sa << 8 : BlendModes::lane::sourceWeight(sa, opacity);
    };
    // Over an opaque backdrop ab is 65280 - as and ao 65280: the numerator's
    // floor by 256 lies below 2^16 and its floor by 255 is the byte, with no
    // division; a transparent source (as = 0) gives D, and a block of them
    // is left as it is.
    const auto overOpaque = [&](int i) QUARVEL_ALWAYS_INLINE {
        const Wide s = BlendModes::lane::load<N>(src + i * 4);
        const Wide sa = s >> 24;
        if (everyLane<N>(sa == 0u))
            return true;
        const Wide d = BlendModes::lane::load<N>(dst + i * 4);
        if (!allOpaque<N>(d))
            return false;
        const Wide as = weightOf(sa);
        const Wide backdrop = Wide(BlendModes::kFullAlpha16) - as;
        const auto opaqueChannel = [&](auto c) QUARVEL_ALWAYS_INLINE {
            const Wide sc = (s >> (8 * c)) & 0xffu;
            const Wide dc = (d >> (8 * c)) & 0xffu;
            const Wide n = ((BlendModes::lane::byteRule<Rule::kType>(dc, sc) * as) >> 8) + dc * backdrop;
            return by255<N>(n >> 8) << (8 * c);
        };
        store(dst + i * 4, opaqueChannel(std::integral_constant<int, 0>()) |
                               opaqueChannel(std::integral_constant<int, 1>()) |
                               opaqueChannel(std::integral_constant<int, 2>()) | 0xff000000u);
        return true;
    };
    const auto general = [&](int i) QUARVEL_ALWAYS_INLINE {
        const Wide s = BlendModes::lane::load<N>(src + i * 4);
        const Wide d = BlendModes::lane::load<N>(dst + i * 4);
        const Wide sa = s >> 24;
        const Wide da = d >> 24;
        const Wide as = weightOf(sa);
        const Mask hidden = sa == 0u;
        const Mask copy = da == 0u;
        // At full opacity as >> 8 is the source alpha itself.
        const Wide copied = FullOpacity ? s : (s & 0xffffffu) | ((as << 16) & 0xff000000u);
        // Pixels that are all skipped or copied need no weights.
        if (everyLane<N>(copy | hidden)) {
            store(dst + i * 4, select(hidden, d, copied));
            return;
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
            const Wide n = ((BlendModes::lane::byteRule<Rule::kType>(dc, sc) * as) >> 8) + dc * ab;
            return BlendModes::lane::exactQuotient(n, divisor) << (8 * c);
        };
        out = out | channel(std::integral_constant<int, 0>()) | channel(std::integral_constant<int, 1>()) |
              channel(std::integral_constant<int, 2>());
        store(dst + i * 4, select(hidden, d, select(copy, copied, out)));
    };
    overBackdropSpan<N>(span, overOpaque, general);
}

// Normal, the same bytes by a shorter road. At full opacity as = 256 Sa, so
// Da x (65280 - as) is 256 p with p = Da x (255 - Sa) below 2^16 (one 16-bit
// multiply) and the backdrop weight 256 p / 255 is p + p / 255; p is 0
// exactly where the backdrop is empty or the source opaque, and there the
// formula itself gives the copy (the source colour over ab = 0), so only the
// transparent source needs picking out. On four lanes each colour is divided
// where it lies in its word: the masked byte is S x 2^(8c) as a float, and
// the numerator and divisor scaled by the same power of two give the same
// float quotient. normalBlock gives the N pixels of source s over backdrop d
// (normalOverOpaque's road being the callers' to take).
template <int N, bool FullOpacity>
QUARVEL_LANE_INLINE BlendModes::lane::WideOf<N> normalBlock(const BlendModes::lane::WideOf<N>& s,
                                                            const BlendModes::lane::WideOf<N>& d,
                                                            const BlendModes::lane::WideOf<N>& opacity) {
    using Mask = BlendModes::lane::MaskOf<N>;
    using Wide = BlendModes::lane::WideOf<N>;
    using WideFloat = BlendModes::lane::WideFloatOf<N>;
    using BlendModes::lane::productBelow2p16;
    using BlendModes::lane::productOf16s;
    // SSE2 lacks a 32-bit multiply and an unsigned minimum: there the
    // numerator is made in floats (exact: every product and sum is an
    // integer below 2^24). The wider builds measured faster with the
    // integer products.
    constexpr bool kWideLanes = N > 4;
    const Wide sa = s >> 24;
    const Mask hidden = sa == 0u;
    const Wide da = d >> 24;
    Wide as;
    Wide ab;
    // Used below opacity 1 only.
    Mask copy{};
    Wide copied(0u);
    if constexpr (FullOpacity) {
        as = sa << 8;
        const Wide p = productBelow2p16(sa ^ 255u, da);
        // Every lane copied or skipped: p or Sa is 0 in each.
        if constexpr (kWideLanes) {
            if (allZero<N>(min(p, sa)))
                return select(hidden, d, s);
        } else {
            if (everyLane<N>((p == 0u) | hidden))
                return select(hidden, d, s);
        }
        ab = p + by255<N>(p);
    } else {
        // sourceWeight and backdropWeight with the products of 16-bit lanes.
        const Wide x = productOf16s(sa, opacity) << 8;
        as = (x + (x >> 16) + 1u) >> 16;
        Wide m = productOf16s(da, Wide(BlendModes::kFullAlpha16) - as) + 1u;
        m = m + (m >> 8);
        m = m + (m >> 16);
        ab = m >> 8;
        copy = da == 0u;
        copied = (s & 0xffffffu) | ((as << 16) & 0xff000000u);
        if (everyLane<N>(copy | hidden))
            return select(hidden, d, copied);
    }
    const Wide ao = as + ab;
    // At most 65280, so its alpha byte needs no cap; two shifts need no
    // constant of their own.
    Wide out = kWideLanes ? (ao >> 8) << 24 : (ao << 16) & 0xff000000u;
    // ao is 0 only in lanes picked out below; a 1 there keeps the
    // division clear of zero.
    WideFloat divisor;
    if constexpr (kWideLanes && FullOpacity) {
        divisor = toFloat(max(ao, Wide(1u)));
    } else {
        const Mask picked = FullOpacity ? hidden : (hidden | copy);
        divisor = toFloat(ao | (lanesOf(picked) >> 31));
    }
    const WideFloat asFloat = toFloat(as);
    const WideFloat abFloat = toFloat(ab);
    const auto channel = [&](auto c) QUARVEL_ALWAYS_INLINE {
        if constexpr (kWideLanes) {
            const Wide n = byteOf<N, c>(s) * as + byteOf<N, c>(d) * ab;
            return BlendModes::lane::exactQuotient(n, divisor) << (8 * c);
        } else {
            constexpr uint32_t kByte = 0xffu << (8 * c);
            const WideFloat n = toFloat(s & kByte) * asFloat + toFloat(d & kByte) * abFloat;
            const WideFloat scaled = c == 0 ? divisor : divisor * WideFloat(float(1u << (8 * c)));
            return truncate(n / scaled) << (8 * c);
        }
    };
    out = out | channel(std::integral_constant<int, 0>()) | channel(std::integral_constant<int, 1>()) |
          channel(std::integral_constant<int, 2>());
    if constexpr (FullOpacity)
        return select(hidden, d, out);
    else
        return select(hidden, d, select(copy, copied, out));
}

// Normal over N opaque backdrop pixels d, the source weight made as
// normalBlock makes it.
template <int N, bool FullOpacity>
QUARVEL_LANE_INLINE BlendModes::lane::WideOf<N> normalOpaqueBlock(const BlendModes::lane::WideOf<N>& s,
                                                                  const BlendModes::lane::WideOf<N>& d,
                                                                  const BlendModes::lane::WideOf<N>& opacity) {
    using Wide = BlendModes::lane::WideOf<N>;
    const Wide sa = s >> 24;
    if constexpr (FullOpacity) {
        return normalOverOpaque<N, true>(s, d, sa, Wide(0u));
    } else {
        const Wide x = BlendModes::lane::productOf16s(sa, opacity) << 8;
        const Wide as = (x + (x >> 16) + 1u) >> 16;
        return normalOverOpaque<N, false>(s, d, as >> 8, as & 0xffu);
    }
}

// fromMemory says the composite is too large for its tiles to be found in
// the cache (see Layer::compositeSteps).
template <int N, bool FullOpacity>
QUARVEL_LANE_INLINE void compositeNormalLanesAt(uint8_t* dst, const uint8_t* src, unsigned int opacity16,
                                                const TileSpan& span, bool fromMemory) {
    using Wide = BlendModes::lane::WideOf<N>;
    const Wide opacity(opacity16);
    // Where the source is transparent the backdrop stays as it is: it is
    // neither read nor written, so a tile the source only partly covers
    // costs little more than the pixels it covers.
    const auto overOpaque = [&](int i) QUARVEL_ALWAYS_INLINE {
        const Wide s = BlendModes::lane::load<N>(src + i * 4);
        if (noneVisible<N>(s))
            return true;
        const Wide d = BlendModes::lane::load<N>(dst + i * 4);
        if (!allOpaque<N>(d))
            return false;
        store(dst + i * 4, normalOpaqueBlock<N, FullOpacity>(s, d, opacity));
        return true;
    };
    const auto general = [&](int i) QUARVEL_ALWAYS_INLINE {
        const Wide s = BlendModes::lane::load<N>(src + i * 4);
        if (noneVisible<N>(s))
            return;
        const Wide d = BlendModes::lane::load<N>(dst + i * 4);
        store(dst + i * 4, normalBlock<N, FullOpacity>(s, d, opacity));
    };
    // Streaming whole rows from memory, the loads wait on it for most of the
    // loop's time, the arithmetic being the lesser part: ahead of each row
    // the lines two rows on are asked for, so that the loads find them in
    // the cache and the arithmetic overlaps the fetching (not past the
    // span's last row, where nothing reads them). Where the tiles are in the
    // cache that only costs time, so it is left out there, as it is for a
    // narrower span, which a stroke's mostly is.
    const auto [x0, y0, x1, y1] = blockSpan<N>(span);
    if (!fromMemory || x0 != 0 || x1 != kTileSide) {
        overBackdropSpan<N>(span, overOpaque, general);
        return;
    }
    for (int y = y0; y < y1; ++y) {
        const int begin = y * kTileSide;
        if (y + kFetchRows < y1) {
            const int ahead = begin + kFetchRows * kTileSide;
            for (int i = ahead; i < ahead + kTileSide; i += kLinePixels) {
                __builtin_prefetch(src + i * 4, 0, 3);
                __builtin_prefetch(dst + i * 4, 1, 3);
            }
        }
        overBackdropRun<N>(begin, begin + kTileSide, overOpaque, general);
    }
}

// Several Normal layers onto one tile in one pass, bottom first: each block
// of the destination is read once (or, under a colour, not at all, span
// then being the whole tile), taken through every layer in registers and
// written once, giving the bytes of the layers composited one after the
// other. Each layer's source must be transparent outside span, as
// compositeNormalLanesAt takes it. Normal over an opaque backdrop leaves it
// opaque, so one test of the backdrop serves every layer of a block, and
// none is needed under an opaque colour.
template <int N>
QUARVEL_LANE_INLINE void compositeNormalStackAt(uint8_t* dst, const uint32_t* under, const NormalLayer* layers,
                                                int count, const TileSpan& span) {
    using Wide = BlendModes::lane::WideOf<N>;
    const Wide colour(under ? *under : 0u);
    const bool opaqueColour = under && (*under >> 24) == 0xffu;
    forEachBlock<N>(span, [&](int i) QUARVEL_ALWAYS_INLINE {
        Wide d = under ? colour : BlendModes::lane::load<N>(dst + i * 4);
        const bool opaque = under ? opaqueColour : allOpaque<N>(d);
        bool changed = under != nullptr;
        for (int k = 0; k < count; ++k) {
            const Wide s = BlendModes::lane::load<N>(layers[k].pixels + i * 4);
            if (noneVisible<N>(s))
                continue;
            const unsigned int opacity16 = layers[k].opacity16;
            const Wide opacity(opacity16);
            const bool full = opacity16 == BlendModes::kFullOpacity16;
            if (opaque)
                d = full ? normalOpaqueBlock<N, true>(s, d, opacity) : normalOpaqueBlock<N, false>(s, d, opacity);
            else
                d = full ? normalBlock<N, true>(s, d, opacity) : normalBlock<N, false>(s, d, opacity);
            changed = true;
        }
        if (changed)
            store(dst + i * 4, d);
    });
}

template <int N, class Rule>
QUARVEL_LANE_INLINE void compositeTileLanes(uint8_t* dst, const uint8_t* src, unsigned int opacity16,
                                            const TileSpan& span, bool fromMemory) {
    constexpr bool kNormal = std::is_same_v<Rule, SourceColour>;
    if (opacity16 == BlendModes::kFullOpacity16) {
        if constexpr (kNormal)
            compositeNormalLanesAt<N, true>(dst, src, opacity16, span, fromMemory);
        else
            compositeTileLanesAt<N, Rule, true>(dst, src, opacity16, span);
    } else {
        if constexpr (kNormal)
            compositeNormalLanesAt<N, false>(dst, src, opacity16, span, fromMemory);
        else
            compositeTileLanesAt<N, Rule, false>(dst, src, opacity16, span);
    }
}

template <LayerBlendType Type>
struct ModeRule {
    static constexpr LayerBlendType kType = Type;
};

// One tile loop per mode behind one switch.

template <int N, size_t... Index>
QUARVEL_LANE_INLINE void compositeModeTile(uint32_t mode, uint8_t* dst, const uint8_t* src, unsigned int opacity16,
                                           const TileSpan& span, std::index_sequence<Index...>) {
    (void)((mode == Index + 1 &&
            (compositeTileLanes<N, ModeRule<static_cast<LayerBlendType>(Index + 1)>>(dst, src, opacity16, span, false),
             true)) ||
           ...);
}

// Values past the last mode composite nothing. fromMemory as
// compositeNormalLanesAt takes it.
template <int N>
QUARVEL_LANE_INLINE void compositeTileAt(uint32_t mode, uint8_t* dst, const uint8_t* src, unsigned int opacity16,
                                         const TileSpan& span, bool fromMemory) {
    if (mode == 0)
        compositeTileLanes<N, SourceColour>(dst, src, opacity16, span, fromMemory);
    else
        compositeModeTile<N>(mode, dst, src, opacity16, span,
                             std::make_index_sequence<size_t(LayerBlendType::Substract)>());
}

// Erasing, removing, cutting and masking whole tiles (Core/LayerErase.cpp).
// Pixels are read as 32-bit words, R in the low byte and alpha in the top.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

// Erasing a tile: where the stroke's alpha Sa is not 0 the alpha becomes
// Da x ((Sa / -255) x strength + 1), truncated to a byte (0 for anything not
// above 0, NaN included, 255 from 255 up). The lanes do those float
// operations in that order and nothing is contracted, so each byte is what
// the one-pixel form gives.
template <int N>
QUARVEL_LANE_INLINE void eraseLanes(uint8_t* dst, const uint8_t* src, float strength) {
    using Mask = BlendModes::lane::MaskOf<N>;
    using Wide = BlendModes::lane::WideOf<N>;
    using WideFloat = BlendModes::lane::WideFloatOf<N>;
    const WideFloat zero(0.0f);
    for (int i = 0; i < kTilePixels; i += N) {
        const Wide sa = BlendModes::lane::load<N>(src + i * 4) >> 24;
        const Mask untouched = sa == 0u;
        if (allLanes(untouched))
            continue;
        const Wide dw = BlendModes::lane::load<N>(dst + i * 4);
        const WideFloat factor = (toFloat(sa) / WideFloat(-255.0f)) * WideFloat(strength) + WideFloat(1.0f);
        const WideFloat alpha = toFloat(dw >> 24) * factor;
        // Only lanes above 0 are truncated, each at most 255.
        const Wide byte = truncate(selectFloat(zero < alpha, min(alpha, WideFloat(255.0f)), zero));
        store(dst + i * 4, select(untouched, dw, (dw & 0xffffffu) | (byte << 24)));
    }
}

// Removing a tile: where the source's alpha is not 0 each byte of the
// destination, alpha too, loses the source's byte, stopping at 0.
template <int N>
QUARVEL_LANE_INLINE void removeLanes(uint8_t* dst, const uint8_t* src) {
    using Mask = BlendModes::lane::MaskOf<N>;
    using Wide = BlendModes::lane::WideOf<N>;
    for (int i = 0; i < kTilePixels; i += N) {
        const Wide s = BlendModes::lane::load<N>(src + i * 4);
        const Mask untouched = (s >> 24) == 0u;
        if (allLanes(untouched))
            continue;
        const Wide dw = BlendModes::lane::load<N>(dst + i * 4);
        Wide out(0u);
        for (int c = 0; c < 4; ++c) {
            const Wide dc = (dw >> (8 * c)) & 0xffu;
            const Wide sc = (s >> (8 * c)) & 0xffu;
            out = out | ((dc - min(dc, sc)) << (8 * c));
        }
        store(dst + i * 4, select(untouched, dw, out));
    }
}

// floor(n / 255) for n up to 255 x 255.
template <int N>
QUARVEL_LANE_INLINE BlendModes::lane::WideOf<N> byFullAlpha(const BlendModes::lane::WideOf<N>& n) {
    return (n + 1u + (n >> 8)) >> 8;
}

// Cutting or copying a tile through a mask of alpha m: where the source's
// alpha Sa is not 0 the target takes the source's colour with alpha
// (m x Sa) / 255, and a cut leaves the source ((255 - m) x Sa) / 255.
template <int N, bool Cut>
QUARVEL_LANE_INLINE void transferPixels(uint8_t* source, const uint8_t* mask, uint8_t* target) {
    using Mask = BlendModes::lane::MaskOf<N>;
    using Wide = BlendModes::lane::WideOf<N>;
    for (int i = 0; i < kTilePixels; i += N) {
        const Wide s = BlendModes::lane::load<N>(source + i * 4);
        const Wide sa = s >> 24;
        const Mask untouched = sa == 0u;
        if (allLanes(untouched))
            continue;
        const Wide m = BlendModes::lane::load<N>(mask + i * 4) >> 24;
        const Wide colour = s & 0xffffffu;
        const Wide t = BlendModes::lane::load<N>(target + i * 4);
        store(target + i * 4, select(untouched, t, colour | (byFullAlpha(m * sa) << 24)));
        if constexpr (Cut)
            store(source + i * 4, select(untouched, s, colour | (byFullAlpha((255u - m) * sa) << 24)));
    }
}

template <int N>
QUARVEL_LANE_INLINE void transferLanes(uint8_t* source, const uint8_t* mask, uint8_t* target, bool cut) {
    if (cut)
        transferPixels<N, true>(source, mask, target);
    else
        transferPixels<N, false>(source, mask, target);
}

// Masking a tile: under a mask alpha m that is not 0 the alpha becomes
// (m x alpha) >> 8; where m is 0 the pixel is cleared.
template <int N>
QUARVEL_LANE_INLINE void maskLanes(uint8_t* pixels, const uint8_t* mask) {
    using Wide = BlendModes::lane::WideOf<N>;
    for (int i = 0; i < kTilePixels; i += N) {
        const Wide p = BlendModes::lane::load<N>(pixels + i * 4);
        const Wide m = BlendModes::lane::load<N>(mask + i * 4) >> 24;
        const Wide kept = (p & 0xffffffu) | (((m * (p >> 24)) >> 8) << 24);
        store(pixels + i * 4, select(m == 0u, Wide(0u), kept));
    }
}

// The mask mix and the clear of TileUtils, over any number of pixels.

// The mask mix of whole pixels, as 32-bit words (R in the low byte), over a
// lane type U: one pixel as unsigned int, or eight as BlendModes::lane::Wide.
// m is the mask alpha of each pixel.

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

QUARVEL_LANE_INLINE uint32_t word(const uint8_t* p) {
    uint32_t w;
    __builtin_memcpy(&w, p, 4);
    return w;
}

QUARVEL_LANE_INLINE void putWord(uint8_t* p, uint32_t w) { __builtin_memcpy(p, &w, 4); }

// Both mixes over count pixels: N at a time, then one at a time.
template <int N, bool SourceEmpty>
QUARVEL_LANE_INLINE void mixPixels(uint8_t* d, const uint8_t* s, const uint8_t* m, size_t count) {
    using Wide = BlendModes::lane::WideOf<N>;
    constexpr size_t kLanes = N;
    size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        const Wide strength = BlendModes::lane::load<N>(m + i * 4) >> 24;
        if (allLanes(strength == 0u))
            continue;
        const Wide dw = BlendModes::lane::load<N>(d + i * 4);
        if constexpr (SourceEmpty)
            store(d + i * 4, lowerAlpha(dw, strength));
        else
            store(d + i * 4, mixPixel(dw, BlendModes::lane::load<N>(s + i * 4), strength));
    }
    for (; i < count; ++i) {
        const uint32_t strength = m[i * 4 + 3];
        if constexpr (SourceEmpty)
            putWord(d + i * 4, lowerAlpha(word(d + i * 4), strength));
        else
            putWord(d + i * 4, mixPixel(word(d + i * 4), word(s + i * 4), strength));
    }
}

template <int N>
QUARVEL_LANE_INLINE void mixLanes(uint8_t* d, const uint8_t* s, const uint8_t* m, size_t count) {
    if (s)
        mixPixels<N, false>(d, s, m, count);
    else
        mixPixels<N, true>(d, nullptr, m, count);
}

// The alpha under the mask's alpha m: keep = 255 - m (m when invert) leaves
// it at 255 and makes it (keep x alpha) >> 8 otherwise, which is 0 at
// keep 0. Whether some pixel was visible and not cleared outright.
template <class U>
QUARVEL_LANE_INLINE U lowered(const U& d, const U& keep) {
    using namespace BlendModes::lane;
    return select(keep == 255u, d, (d & 0xffffffu) | (((keep * (d >> 24)) >> 8) << 24));
}

template <int N>
QUARVEL_LANE_INLINE bool lowerLanes(uint8_t* d, const uint8_t* m, size_t count, bool invert) {
    using Wide = BlendModes::lane::WideOf<N>;
    constexpr size_t kLanes = N;
    // 0 or all ones: keep is m ^ flip, which is 255 - m when flip is 255.
    const uint32_t flip = invert ? 0u : 255u;
    Wide kept(0u);
    size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        const Wide dw = BlendModes::lane::load<N>(d + i * 4);
        const Wide keep = (BlendModes::lane::load<N>(m + i * 4) >> 24) ^ Wide(flip);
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

} // namespace QUARVEL_LANE_TARGET

// One version of each loop per vector width; the AVX-512 ones, and the
// AVX2 ones of the composite, are defined in their own source files.
void compositeBehindTileAvx2(uint8_t* dst, const uint8_t* src, float opacity, const TileSpan& span);
void compositeTileAvx2(uint32_t mode, uint8_t* dst, const uint8_t* src, unsigned int opacity16, const TileSpan& span,
                       bool fromMemory);
void compositeNormalStackAvx2(uint8_t* dst, const uint32_t* under, const NormalLayer* layers, int count,
                              const TileSpan& span);
void compositeBehindTileAvx512(uint8_t* dst, const uint8_t* src, float opacity, const TileSpan& span);
void compositeTileAvx512(uint32_t mode, uint8_t* dst, const uint8_t* src, unsigned int opacity16, const TileSpan& span,
                         bool fromMemory);
void compositeNormalStackAvx512(uint8_t* dst, const uint32_t* under, const NormalLayer* layers, int count,
                                const TileSpan& span);
void eraseTileAvx512(uint8_t* dst, const uint8_t* src, float strength);
void removeFromTileAvx512(uint8_t* dst, const uint8_t* src);
void transferTileAvx512(uint8_t* source, const uint8_t* mask, uint8_t* target, bool cut);
void maskPixelsAvx512(uint8_t* pixels, const uint8_t* mask);
void mixTileAvx512(uint8_t* d, const uint8_t* s, const uint8_t* m, size_t count);
bool lowerTileAvx512(uint8_t* d, const uint8_t* m, size_t count, bool invert);

} // namespace LayerKernels
