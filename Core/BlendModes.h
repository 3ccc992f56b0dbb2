#pragma once
// The layer blend modes, their 16-bit channel functions and the per-pixel
// compositing rule that applies one of them.
//
// Channel values are 16-bit: an 8-bit value times 256, so 0 to 65280 in
// practice; a is the backdrop channel, b the source channel. All arithmetic
// is unsigned 32-bit with integer division rounding down.

#include <algorithm>
#include <cstddef>
#include <cstdint>

enum class LayerBlendType : uint32_t {
    Normal = 0,
    Darken = 1,
    Multiply = 2,
    ColorBurn = 3,
    LinearBurn = 4,
    Lighten = 5,
    Screen = 6,
    ColorDodge = 7,
    Overlay = 8,
    SoftLight = 9,
    HardLight = 10,
    VividLight = 11,
    LinearLight = 12,
    PinLight = 13,
    HardMix = 14,
    Difference = 15,
    Exclusion = 16,
    Substract = 17,
};

namespace BlendModes {

using Function = unsigned int (*)(unsigned int a, unsigned int b);

// A full alpha on the 16-bit scale (255 x 256).
constexpr unsigned int kFullAlpha16 = 65280;
// opacity16 of a layer at opacity 1.
constexpr unsigned int kFullOpacity16 = 65535;

// Every lane helper is forced inline, so that it takes the instruction set
// of the loop it lands in (Base/VectorClones.h). The address-sanitizer build
// defines QUARVEL_LANE_INLINE_CHOSEN for the kernel files whose functions are
// all built for one instruction set, where no call can cross from one set to
// another: there the compiler may keep a helper out of line, which keeps the
// instrumented loops small enough to optimise in seconds instead of a
// quarter of an hour. Every other build forces them, so its code is the same.
#if defined(__GNUC__) && !defined(QUARVEL_LANE_INLINE_CHOSEN)
#define QUARVEL_LANE_INLINE inline __attribute__((always_inline))
#else
#define QUARVEL_LANE_INLINE inline
#endif

// The lane code is built once for the baseline and once, in its own source
// file, for AVX-512; each build sits in an inline namespace of its own, so
// that the linker never takes an inline function of one for the other.
#ifndef QUARVEL_LANE_TARGET
#define QUARVEL_LANE_TARGET forBaseline
#endif

// The rules are written once over a lane type U: either unsigned int, one
// channel, or Wide below, eight channels side by side. Both arms of a rule's
// choice are worked out and select picks one per lane, so a rule has no
// branch and reads the same for one channel and for eight.
namespace lane {
inline namespace QUARVEL_LANE_TARGET {

QUARVEL_LANE_INLINE unsigned int select(bool pick, unsigned int x, unsigned int y) { return pick ? x : y; }
QUARVEL_LANE_INLINE unsigned int min(unsigned int a, unsigned int b) { return a < b ? a : b; }
QUARVEL_LANE_INLINE unsigned int max(unsigned int a, unsigned int b) { return a > b ? a : b; }

// min(x / d, 65536), and 65536 when d is 0: the rules only ask whether a
// quotient is above 65535, so the cap changes no result, and a zero divisor
// reads as "far above" without a special case.
QUARVEL_LANE_INLINE unsigned int quotient(unsigned int x, unsigned int d) {
    return d == 0 ? 65536u : min(x / d, 65536u);
}

#if defined(__GNUC__)

// N 32-bit lanes in the compiler's generic vectors, so that one source gives
// SSE2 code on the baseline, AVX2 code in a function built for it and, with
// sixteen lanes, AVX-512 code in one built for that. Every helper is forced
// inline: it then takes the instruction set of the loop it lands in. The
// operators are friends of the lane types, so a plain number beside lanes
// becomes lanes of that number.
constexpr int kWideLanes = 8;

// The vector types of each lane count, spelt out: GCC loses a vector size
// that depends on a template parameter.
template <int N>
struct LaneTypes;
template <>
struct LaneTypes<4> {
    typedef uint16_t U16s __attribute__((vector_size(16)));
    typedef uint32_t U32s __attribute__((vector_size(16)));
    typedef int32_t I32s __attribute__((vector_size(16)));
    typedef float F32s __attribute__((vector_size(16)));
};
template <>
struct LaneTypes<8> {
    typedef uint16_t U16s __attribute__((vector_size(32)));
    typedef uint32_t U32s __attribute__((vector_size(32)));
    typedef int32_t I32s __attribute__((vector_size(32)));
    typedef float F32s __attribute__((vector_size(32)));
};
template <>
struct LaneTypes<16> {
    typedef uint16_t U16s __attribute__((vector_size(64)));
    typedef uint32_t U32s __attribute__((vector_size(64)));
    typedef int32_t I32s __attribute__((vector_size(64)));
    typedef float F32s __attribute__((vector_size(64)));
};

template <int N>
struct MaskOf;
template <int N>
struct WideFloatOf;

template <int N>
struct WideOf {
    using U32s = typename LaneTypes<N>::U32s;
    using I32s = typename LaneTypes<N>::I32s;
    using F32s = typename LaneTypes<N>::F32s;
    static constexpr int kLanes = N;

    U32s v;
    WideOf() = default;
    QUARVEL_LANE_INLINE WideOf(uint32_t value) : v(U32s{} + value) {}
    QUARVEL_LANE_INLINE explicit WideOf(const U32s& raw) : v(raw) {}
    QUARVEL_LANE_INLINE uint32_t operator[](int i) const { return v[i]; }

    QUARVEL_LANE_INLINE friend WideOf operator+(const WideOf& a, const WideOf& b) { return WideOf(a.v + b.v); }
    QUARVEL_LANE_INLINE friend WideOf operator-(const WideOf& a, const WideOf& b) { return WideOf(a.v - b.v); }
    QUARVEL_LANE_INLINE friend WideOf operator*(const WideOf& a, const WideOf& b) { return WideOf(a.v * b.v); }
    QUARVEL_LANE_INLINE friend WideOf operator&(const WideOf& a, const WideOf& b) { return WideOf(a.v & b.v); }
    QUARVEL_LANE_INLINE friend WideOf operator|(const WideOf& a, const WideOf& b) { return WideOf(a.v | b.v); }
    QUARVEL_LANE_INLINE friend WideOf operator^(const WideOf& a, const WideOf& b) { return WideOf(a.v ^ b.v); }
    QUARVEL_LANE_INLINE friend WideOf operator>>(const WideOf& a, int n) { return WideOf(a.v >> n); }
    QUARVEL_LANE_INLINE friend WideOf operator<<(const WideOf& a, int n) { return WideOf(a.v << n); }
    QUARVEL_LANE_INLINE friend MaskOf<N> operator==(const WideOf& a, const WideOf& b) { return {a.v == b.v}; }
    QUARVEL_LANE_INLINE friend MaskOf<N> operator!=(const WideOf& a, const WideOf& b) { return {a.v != b.v}; }
    QUARVEL_LANE_INLINE friend MaskOf<N> operator<(const WideOf& a, const WideOf& b) { return {a.v < b.v}; }
    QUARVEL_LANE_INLINE friend MaskOf<N> operator<=(const WideOf& a, const WideOf& b) { return {a.v <= b.v}; }
    QUARVEL_LANE_INLINE friend MaskOf<N> operator>(const WideOf& a, const WideOf& b) { return {a.v > b.v}; }
    QUARVEL_LANE_INLINE friend MaskOf<N> operator>=(const WideOf& a, const WideOf& b) { return {a.v >= b.v}; }
    QUARVEL_LANE_INLINE friend WideOf min(const WideOf& a, const WideOf& b) { return WideOf(a.v < b.v ? a.v : b.v); }
    QUARVEL_LANE_INLINE friend WideOf max(const WideOf& a, const WideOf& b) { return WideOf(a.v > b.v ? a.v : b.v); }
    // Lanes below 2^31 as floats (exact below 2^24).
    QUARVEL_LANE_INLINE friend WideFloatOf<N> toFloat(const WideOf& a) {
        const auto i = reinterpret_cast<I32s>(a.v);
        return WideFloatOf<N>(__builtin_convertvector(i, F32s));
    }
};

// Per lane all ones (true) or zero.
template <int N>
struct MaskOf {
    typename WideOf<N>::I32s bits;

    QUARVEL_LANE_INLINE friend MaskOf operator&(const MaskOf& a, const MaskOf& b) { return {a.bits & b.bits}; }
    QUARVEL_LANE_INLINE friend MaskOf operator|(const MaskOf& a, const MaskOf& b) { return {a.bits | b.bits}; }
    QUARVEL_LANE_INLINE friend MaskOf operator~(const MaskOf& a) { return {~a.bits}; }
    // A mask as numbers: all ones (minus one) where true.
    QUARVEL_LANE_INLINE friend WideOf<N> lanesOf(const MaskOf& m) {
        return WideOf<N>(reinterpret_cast<typename WideOf<N>::U32s>(m.bits));
    }
    QUARVEL_LANE_INLINE friend WideOf<N> select(const MaskOf& pick, const WideOf<N>& x, const WideOf<N>& y) {
        return WideOf<N>(pick.bits ? x.v : y.v);
    }
    QUARVEL_LANE_INLINE friend WideFloatOf<N> selectFloat(const MaskOf& pick, const WideFloatOf<N>& x,
                                                          const WideFloatOf<N>& y) {
        return WideFloatOf<N>(pick.bits ? x.v : y.v);
    }
    // Whether every lane is true: the 64-bit words of the mask folded in
    // halves down to one.
    // Built for AVX-512, sixteen lanes read the mask register the
    // comparisons made instead.
    // Four lanes read the sign bits in one instruction.
    QUARVEL_LANE_INLINE friend bool allLanes(const MaskOf& m) {
#if defined(__AVX512DQ__)
        if constexpr (N == 16)
            return __builtin_ia32_cvtd2mask512(m.bits) == 0xffff;
#endif
#if defined(__SSE__)
        if constexpr (N == 4)
            return __builtin_ia32_movmskps(__builtin_bit_cast(typename LaneTypes<4>::F32s, m.bits)) == 0xf;
#endif
        return foldedAnd(m) == ~uint64_t(0);
    }

private:
    using U64x2 = uint64_t __attribute__((vector_size(16)));
    using U64x4 = uint64_t __attribute__((vector_size(32)));
    using U64x8 = uint64_t __attribute__((vector_size(64)));
    static QUARVEL_LANE_INLINE U64x4 quarterWords(const MaskOf& m, bool all) {
        if constexpr (N == 8) {
            (void)all;
            return __builtin_bit_cast(U64x4, m.bits);
        } else {
            const auto w = __builtin_bit_cast(U64x8, m.bits);
            const U64x4 low = __builtin_shufflevector(w, w, 0, 1, 2, 3);
            const U64x4 high = __builtin_shufflevector(w, w, 4, 5, 6, 7);
            return all ? (low & high) : (low | high);
        }
    }
    static QUARVEL_LANE_INLINE uint64_t foldedAnd(const MaskOf& m) {
        if constexpr (N == 4) {
            const auto half = __builtin_bit_cast(U64x2, m.bits);
            return half[0] & half[1];
        } else {
            const U64x4 w = quarterWords(m, true);
            const U64x2 half = __builtin_shufflevector(w, w, 0, 1) & __builtin_shufflevector(w, w, 2, 3);
            return half[0] & half[1];
        }
    }
};

template <int N>
struct WideFloatOf {
    using F32s = typename WideOf<N>::F32s;
    using I32s = typename WideOf<N>::I32s;
    F32s v;
    WideFloatOf() = default;
    QUARVEL_LANE_INLINE WideFloatOf(float value) : v(F32s{} + value) {}
    QUARVEL_LANE_INLINE explicit WideFloatOf(const F32s& raw) : v(raw) {}

    QUARVEL_LANE_INLINE friend WideFloatOf operator+(const WideFloatOf& a, const WideFloatOf& b) {
        return WideFloatOf(a.v + b.v);
    }
    QUARVEL_LANE_INLINE friend WideFloatOf operator-(const WideFloatOf& a, const WideFloatOf& b) {
        return WideFloatOf(a.v - b.v);
    }
    QUARVEL_LANE_INLINE friend WideFloatOf operator*(const WideFloatOf& a, const WideFloatOf& b) {
        return WideFloatOf(a.v * b.v);
    }
    QUARVEL_LANE_INLINE friend WideFloatOf operator/(const WideFloatOf& a, const WideFloatOf& b) {
        return WideFloatOf(a.v / b.v);
    }
    QUARVEL_LANE_INLINE friend MaskOf<N> operator<(const WideFloatOf& a, const WideFloatOf& b) {
        return {a.v < b.v};
    }
    QUARVEL_LANE_INLINE friend MaskOf<N> operator>=(const WideFloatOf& a, const WideFloatOf& b) {
        return {a.v >= b.v};
    }
    QUARVEL_LANE_INLINE friend WideFloatOf min(const WideFloatOf& a, const WideFloatOf& b) {
        return WideFloatOf(a.v < b.v ? a.v : b.v);
    }
    QUARVEL_LANE_INLINE friend WideFloatOf max(const WideFloatOf& a, const WideFloatOf& b) {
        return WideFloatOf(a.v > b.v ? a.v : b.v);
    }
    // Non-negative floats below 2^31, rounded toward zero.
    QUARVEL_LANE_INLINE friend WideOf<N> truncate(const WideFloatOf& a) {
        const I32s i = __builtin_convertvector(a.v, I32s);
        return WideOf<N>(reinterpret_cast<typename WideOf<N>::U32s>(i));
    }
    QUARVEL_LANE_INLINE friend WideFloatOf capped(const WideFloatOf& estimate, float cap) {
        // NaN fails the comparison and takes the cap.
        return WideFloatOf(estimate.v < cap ? estimate.v : cap);
    }
};

using Wide = WideOf<kWideLanes>;
using Mask = MaskOf<kWideLanes>;
using WideFloat = WideFloatOf<kWideLanes>;

// The lanes from 4 x N bytes at any address, and back.
template <int N = kWideLanes>
QUARVEL_LANE_INLINE WideOf<N> load(const void* p) {
    typename WideOf<N>::U32s v;
    __builtin_memcpy(&v, p, sizeof v);
    return WideOf<N>(v);
}
template <int N>
QUARVEL_LANE_INLINE void store(void* p, const WideOf<N>& w) {
    __builtin_memcpy(p, &w.v, sizeof w.v);
}

// floor(n / d) for n below 2^24 and d from 1 to 2^24, d given as a float:
// the float quotient truncated. Both are exact as floats and the division
// rounds to nearest; where n / d is k + j / d with 0 < j < d, it lies at
// least 1 / d below k + 1, while half a unit in the last place of a float
// below 2^(e+1) is 2^(e-24) <= (n / d) x 2^-24 < 1 / d, so the rounding
// never reaches k + 1 (nor falls below k, itself a float).
template <int N>
QUARVEL_LANE_INLINE WideOf<N> exactQuotient(const WideOf<N>& n, const WideFloatOf<N>& d) {
    return truncate(toFloat(n) / d);
}

// The capped quotient of the rules, for any x and d below 2^17 (every
// divisor the rules make from 16-bit channels). x may not fit a float
// exactly, so the float quotient is an estimate, moved by one where the
// remainder x - q x d shows it too high or too low. x reaches float as
// x >> 1 doubled: x or x - 1, rounded by at most 2^-24 of itself, so with the
// division the estimate is within 1 / d + 2^-22 x / d of x / d (and exact to
// x or x - 1 for d = 1 up to the cap), which keeps its truncation within one
// of the quotient up to the cap; above it the estimate is capped at 65537. Near the cap the remainder lies between -d
// and 2d and fits a signed lane; past it only its sign may be wrong, which
// moves a result of 65537 to 65536 or 65538, and all three read as the cap.
// A zero divisor gives infinity or NaN, which the cap (written so that NaN
// fails the comparison) turns into 65537 as well.
template <int N>
QUARVEL_LANE_INLINE WideOf<N> quotient(const WideOf<N>& x, const WideOf<N>& d) {
    using I32s = typename WideOf<N>::I32s;
    const WideFloatOf<N> estimate = toFloat(x >> 1) * 2.0f / toFloat(d);
    const WideOf<N> q = truncate(capped(estimate, 65537.0f));
    const auto r = reinterpret_cast<I32s>((x - q * d).v);
    const WideOf<N> corrected =
        q + lanesOf(MaskOf<N>{r < 0}) - lanesOf(MaskOf<N>{r >= reinterpret_cast<I32s>(d.v)});
    return min(corrected, WideOf<N>(65536u));
}

template <int N>
QUARVEL_LANE_INLINE MaskOf<N> nonNegative(const WideOf<N>& x) {
    return {reinterpret_cast<typename WideOf<N>::I32s>(x.v) >= 0};
}

// a x b for lanes whose product is below 2^16: one 16-bit multiply, the
// upper halves of both being 0.
template <int N>
QUARVEL_LANE_INLINE WideOf<N> productBelow2p16(const WideOf<N>& a, const WideOf<N>& b) {
    using U16s = typename LaneTypes<N>::U16s;
    return WideOf<N>(__builtin_bit_cast(typename WideOf<N>::U32s,
                                        __builtin_bit_cast(U16s, a.v) * __builtin_bit_cast(U16s, b.v)));
}

// a x b for lanes below 2^16. SSE2 has no 32-bit multiply: the low and high
// halves of the 16-bit products make it in four instructions, fewer than
// GCC's stand-in; the wider builds have the multiply.
template <int N>
QUARVEL_LANE_INLINE WideOf<N> productOf16s(const WideOf<N>& a, const WideOf<N>& b) {
#if defined(__SSE2__)
    if constexpr (N == 4) {
        using I16s = short __attribute__((vector_size(16)));
        using U16s = typename LaneTypes<N>::U16s;
        const auto x = __builtin_bit_cast(I16s, a.v);
        const auto y = __builtin_bit_cast(I16s, b.v);
        // The low halves wrap: multiplied as unsigned, where that is defined.
        const auto low = __builtin_bit_cast(typename WideOf<N>::U32s,
                                            __builtin_bit_cast(U16s, a.v) * __builtin_bit_cast(U16s, b.v));
        const auto high = __builtin_bit_cast(typename WideOf<N>::U32s,
                                             __builtin_ia32_pmulhuw128(x, y));
        return WideOf<N>(low | (high << 16));
    }
#endif
    return a * b;
}
#endif


// One-channel forms of the same helpers.
QUARVEL_LANE_INLINE float toFloat(unsigned int a) { return float(static_cast<int32_t>(a)); }
QUARVEL_LANE_INLINE unsigned int truncate(float a) { return static_cast<unsigned int>(static_cast<int32_t>(a)); }
QUARVEL_LANE_INLINE bool nonNegative(unsigned int x) { return static_cast<int32_t>(x) >= 0; }
QUARVEL_LANE_INLINE float selectFloat(bool pick, float x, float y) { return pick ? x : y; }
QUARVEL_LANE_INLINE unsigned int lanesOf(bool pick) { return pick ? ~0u : 0u; }
QUARVEL_LANE_INLINE float capped(float estimate, float cap) { return estimate < cap ? estimate : cap; }

// The weight of the source's alpha: (alpha x 256 x opacity16) / 65535, exact
// for every alpha up to 255 and opacity16 up to 65535 (x stays below 2^32).
template <class U>
QUARVEL_LANE_INLINE U sourceWeight(const U& sourceAlpha, const U& opacity16) {
    const U x = sourceAlpha * 256u * opacity16;
    return (x + (x >> 16) + 1u) >> 16;
}

// The backdrop's remaining weight: (backdropAlpha x 256 x (65280 - as)) /
// 65280, which is (backdropAlpha x (65280 - as)) / 255. For n up to
// 255 x 65280 the shift-adds give floor(n / 255) exactly (every such n is
// checked by the tests), in 32 bits so that eight lanes can do it at once.
template <class U>
QUARVEL_LANE_INLINE U backdropWeight(const U& as, const U& backdropAlpha) {
    U m = backdropAlpha * (kFullAlpha16 - as) + 1u;
    m = m + (m >> 8);
    m = m + (m >> 16);
    return m >> 8;
}

template <class U>
QUARVEL_LANE_INLINE U darken(const U& a, const U& b) {
    return min(a, b);
}

template <class U>
QUARVEL_LANE_INLINE U multiple16(const U& a, const U& b) {
    return (a * b) >> 16;
}

// 0 when b is 0 (the capped quotient is then 65536).
template <class U>
QUARVEL_LANE_INLINE U colorburn16(const U& a, const U& b) {
    const U q = quotient((65535u - a) * 65536u, b);
    return select(q <= 65535u, 65535u - q, 0u);
}

template <class U>
QUARVEL_LANE_INLINE U linearburn16(const U& a, const U& b) {
    return select(a + b >= 65535u, a + b - 65535u, 0u);
}

template <class U>
QUARVEL_LANE_INLINE U lighten(const U& a, const U& b) {
    return max(a, b);
}

template <class U>
QUARVEL_LANE_INLINE U screen16(const U& a, const U& b) {
    return (4294967295u - (65535u - a) * (65535u - b)) >> 16;
}

// 65535 when b is 65535 (a zero divisor).
template <class U>
QUARVEL_LANE_INLINE U colordodge16(const U& a, const U& b) {
    return min(quotient(a * 65536u, 65535u - b), 65535u);
}

template <class U>
QUARVEL_LANE_INLINE U overlay16(const U& a, const U& b) {
    return select(a <= 32767u, (a * b * 2u) >> 16, (4294967295u - (131070u - 2u * a) * (65535u - b)) >> 16);
}

template <class U>
QUARVEL_LANE_INLINE U softLight16(const U& a, const U& b) {
    return select(b <= 32767u, (a * (b + 32768u)) >> 16, 65535u - (((98303u - b) * (65535u - a)) >> 16));
}

template <class U>
QUARVEL_LANE_INLINE U hardLight16(const U& a, const U& b) {
    return select(b <= 32767u, (a * b * 2u) >> 16, (4294967295u - (131071u - 2u * b) * (65535u - a)) >> 16);
}

// Below the middle the colour burn of (a, 2b), above it a dodge; both arms
// share one division, its operands picked per lane first.
template <class U>
QUARVEL_LANE_INLINE U vividLight16(const U& a, const U& b) {
    const auto low = b <= 32767u;
    const U q = quotient(select(low, (65535u - a) * 65536u, a * 65536u), select(low, 2u * b, 131071u - 2u * b));
    return select(low, select(q <= 65535u, 65535u - q, 0u), min(q, 65535u));
}

template <class U>
QUARVEL_LANE_INLINE U linearLight16(const U& a, const U& b) {
    const U sum = a + 2u * b;
    return select(b <= 32767u, select(sum >= 65535u, sum - 65535u, 0u), min(65535u, sum - 65536u));
}

template <class U>
QUARVEL_LANE_INLINE U pinLight16(const U& a, const U& b) {
    return select(b <= 32767u, min(a, 2u * b), max(a, 2u * b - 65536u));
}

// 65535 where the vivid light of (a, b) is above 32767. With x and d the
// vivid light's dividend and divisor, that is floor(x / d) < 32768 below the
// middle and floor(x / d) >= 32768 above it, so x is set against 32768 x d
// (below 2^32 for every divisor up to 131071) instead of dividing: the same
// for every channel value up to 65535. b = 0 gives d = 0 and 0.
template <class U>
QUARVEL_LANE_INLINE U hardMix16(const U& a, const U& b) {
    const auto low = b <= 32767u;
    const U x = select(low, (65535u - a) * 65536u, a * 65536u);
    const U limit = select(low, 2u * b, 131071u - 2u * b) * 32768u;
    return select(low, select(x < limit, 65535u, 0u), select(x >= limit, 65535u, 0u));
}

template <class U>
QUARVEL_LANE_INLINE U difference(const U& a, const U& b) {
    return select(a > b, a - b, b - a);
}

template <class U>
QUARVEL_LANE_INLINE U exclusion16(const U& a, const U& b) {
    return a + b - 2u * ((a * b) >> 16);
}

template <class U>
QUARVEL_LANE_INLINE U subtract(const U& a, const U& b) {
    return select(a >= b, a - b, 0u);
}

// The rule of a layer blend mode other than Normal.
template <LayerBlendType Type, class U>
QUARVEL_LANE_INLINE U rule(const U& a, const U& b) {
    if constexpr (Type == LayerBlendType::Darken)
        return darken(a, b);
    else if constexpr (Type == LayerBlendType::Multiply)
        return multiple16(a, b);
    else if constexpr (Type == LayerBlendType::ColorBurn)
        return colorburn16(a, b);
    else if constexpr (Type == LayerBlendType::LinearBurn)
        return linearburn16(a, b);
    else if constexpr (Type == LayerBlendType::Lighten)
        return lighten(a, b);
    else if constexpr (Type == LayerBlendType::Screen)
        return screen16(a, b);
    else if constexpr (Type == LayerBlendType::ColorDodge)
        return colordodge16(a, b);
    else if constexpr (Type == LayerBlendType::Overlay)
        return overlay16(a, b);
    else if constexpr (Type == LayerBlendType::SoftLight)
        return softLight16(a, b);
    else if constexpr (Type == LayerBlendType::HardLight)
        return hardLight16(a, b);
    else if constexpr (Type == LayerBlendType::VividLight)
        return vividLight16(a, b);
    else if constexpr (Type == LayerBlendType::LinearLight)
        return linearLight16(a, b);
    else if constexpr (Type == LayerBlendType::PinLight)
        return pinLight16(a, b);
    else if constexpr (Type == LayerBlendType::HardMix)
        return hardMix16(a, b);
    else if constexpr (Type == LayerBlendType::Difference)
        return difference(a, b);
    else if constexpr (Type == LayerBlendType::Exclusion)
        return exclusion16(a, b);
    else {
        static_assert(Type == LayerBlendType::Substract);
        return subtract(a, b);
    }
}

// The rules as the tile loops use them: a and b 8-bit values, the rule
// taken of a x 256 and b x 256. Colour burn, colour dodge and vivid light
// have one float division there in place of the capped quotient (the tests
// hold them to the rule for every pair of bytes).
//
// Colour burn: (65535 - 256 a) x 65536 / (256 b) is A x 256 / b with
// A = 65535 - 256 a, a dividend below 2^24, so the float quotient truncates
// to the exact one (as in exactQuotient); b = 0 gives infinity, capped.
template <class U>
QUARVEL_LANE_INLINE U colorburnBytes(const U& a, const U& b) {
    // Truncated at 65535, whose burn is 0 as well; 65535 - q is then q ^ 65535.
    return truncate(capped(toFloat((65535u - (a << 8)) << 8) / toFloat(b), 65535.0f)) ^ 65535u;
}

// a x 2^24 less 2^-20 of itself: the dividend of the dodge forms as a float,
// lowered so that their float quotient stays below the true one.
constexpr float kDodgeScale = 16777216.0f - 16.0f;

// x / d for x below 2^32 and d from 1 to 2^17, given an estimate below x / d
// (or x / d exactly where that is whole) by less than one up to the cap:
// the truncated estimate is the quotient or one under it, and the remainder
// shows which. Past the cap every outcome is at least 65535. The dodge forms'
// estimate, a x kDodgeScale / d, lies within (1 - 2^-20) (1 +- 2^-24)^2 of
// x / d: below it, and by less than 65537 x 2^-19 < 1 up to the cap.
template <class U, class F>
QUARVEL_LANE_INLINE U correctedQuotient(const U& x, const U& d, const F& estimate) {
    const U q = truncate(capped(estimate, 65536.0f));
    return q - lanesOf(nonNegative(x - q * d - d));
}

// Colour dodge: (256 a) x 65536 / (65535 - 256 b); the divisor is at least 255.
template <class U>
QUARVEL_LANE_INLINE U colordodgeBytes(const U& a, const U& b) {
    const U d = 65535u - (b << 8);
    return min(correctedQuotient(a << 24, d, toFloat(a) * kDodgeScale / toFloat(d)), 65535u);
}

// Vivid light: below the middle the burn of (256 a, 512 b), A x 128 / b as
// in colour burn (exact, or infinity for b = 0); above it the dodge's form
// with divisor 131071 - 512 b.
template <class U>
QUARVEL_LANE_INLINE U vividLightBytes(const U& a, const U& b) {
    const auto low = b <= 127u;
    const U lowDividend = (65535u - (a << 8)) << 7;
    const U x = select(low, lowDividend, a << 24);
    const U d = select(low, b, 131071u - (b << 9));
    const auto dividend = selectFloat(low, toFloat(lowDividend), toFloat(a) * kDodgeScale);
    // Below the middle 65535 - min(q, 65535), which is min(q, 65535) ^ 65535.
    return min(correctedQuotient(x, d, dividend / toFloat(d)), 65535u) ^ (lanesOf(low) & 65535u);
}

template <LayerBlendType Type, class U>
QUARVEL_LANE_INLINE U byteRule(const U& a, const U& b) {
    if constexpr (Type == LayerBlendType::ColorBurn)
        return colorburnBytes(a, b);
    else if constexpr (Type == LayerBlendType::ColorDodge)
        return colordodgeBytes(a, b);
    else if constexpr (Type == LayerBlendType::VividLight)
        return vividLightBytes(a, b);
    else
        return rule<Type>(a << 8, b << 8);
}

} // namespace QUARVEL_LANE_TARGET
} // namespace lane

// The channel functions, one channel at a time.
inline unsigned int darken(unsigned int a, unsigned int b) { return lane::darken(a, b); }
inline unsigned int multiple16(unsigned int a, unsigned int b) { return lane::multiple16(a, b); }
inline unsigned int colorburn16(unsigned int a, unsigned int b) { return lane::colorburn16(a, b); }
inline unsigned int linearburn16(unsigned int a, unsigned int b) { return lane::linearburn16(a, b); }
inline unsigned int lighten(unsigned int a, unsigned int b) { return lane::lighten(a, b); }
inline unsigned int screen16(unsigned int a, unsigned int b) { return lane::screen16(a, b); }
inline unsigned int colordodge16(unsigned int a, unsigned int b) { return lane::colordodge16(a, b); }
inline unsigned int overlay16(unsigned int a, unsigned int b) { return lane::overlay16(a, b); }
inline unsigned int softLight16(unsigned int a, unsigned int b) { return lane::softLight16(a, b); }
inline unsigned int hardLight16(unsigned int a, unsigned int b) { return lane::hardLight16(a, b); }
inline unsigned int vividLight16(unsigned int a, unsigned int b) { return lane::vividLight16(a, b); }
inline unsigned int linearLight16(unsigned int a, unsigned int b) { return lane::linearLight16(a, b); }
inline unsigned int pinLight16(unsigned int a, unsigned int b) { return lane::pinLight16(a, b); }
inline unsigned int hardMix16(unsigned int a, unsigned int b) { return lane::hardMix16(a, b); }
inline unsigned int difference(unsigned int a, unsigned int b) { return lane::difference(a, b); }
inline unsigned int exclusion16(unsigned int a, unsigned int b) { return lane::exclusion16(a, b); }
inline unsigned int subtract(unsigned int a, unsigned int b) { return lane::subtract(a, b); }

// The channel functions of the layer blend modes, indexed by
// LayerBlendType - 1 in the order of the enumeration; Normal has its own rule.
inline constexpr Function kLayerFunctions[] = {
    darken,      multiple16,   colorburn16,   linearburn16, lighten,   screen16,   colordodge16, overlay16, softLight16,
    hardLight16, vividLight16, linearLight16, pinLight16,   hardMix16, difference, exclusion16,  subtract,
};
static_assert(sizeof(kLayerFunctions) / sizeof(kLayerFunctions[0]) == static_cast<size_t>(LayerBlendType::Substract));

// The channel function of a layer blend mode; null for Normal (which has its
// own rule) and for values past the last mode.
Function layerFunction(LayerBlendType type);

// floor(n / (256 x ao)) for 0 < ao <= 65280 and n < 65536 x ao, without a
// division, given reciprocal = reciprocalOf(ao): floor(n / 256) x
// (floor(2^40 / ao) + 1) >> 40. The multiplier's excess over 2^40 / ao adds
// less than (256 ao) x 1 / 2^40 < 1 / ao to the true quotient, which is
// never within 1 / ao below the next whole number, so the floor is exact.
inline uint64_t reciprocalOf(uint32_t ao) { return (uint64_t(1) << 40) / ao + 1u; }

inline uint32_t quotientBelow256(uint32_t n, uint64_t reciprocal) {
    return static_cast<uint32_t>((uint64_t(n >> 8) * reciprocal) >> 40);
}

// The source-over weights of one pair of source and backdrop alphas (the
// backdrop alpha not zero) at one opacity, on the 16-bit scale: the
// source's, the backdrop's, the output alpha byte, and the reciprocal of
// the output alpha that turns a weighted 16-bit sum into a colour byte.
struct OverWeights {
    uint32_t source;
    uint32_t backdrop;
    uint64_t reciprocal;
    uint8_t alpha;
};

// The source weight: (alpha x 256 x opacity16) / 65535.
inline uint32_t sourceWeight(uint32_t sourceAlpha, uint32_t opacity16) {
    return lane::sourceWeight(sourceAlpha, opacity16);
}

inline OverWeights overWeights(uint32_t as, uint32_t backdropAlpha) {
    const uint32_t ab = lane::backdropWeight(as, backdropAlpha);
    // Never 0: a visible backdrop keeps a weight when the source has none.
    const uint32_t ao = as + ab;
    return {as, ab, reciprocalOf(ao), ao >= 65536u ? uint8_t(255) : static_cast<uint8_t>(ao >> 8)};
}

// One colour byte: (blended x as + backdrop x ab) / ao, taken >> 8.
inline uint8_t overChannel(const OverWeights& w, uint32_t blended, uint32_t backdrop16) {
    return static_cast<uint8_t>(quotientBelow256(blended * w.source + backdrop16 * w.backdrop, w.reciprocal));
}

} // namespace BlendModes

// Source-over of one RGBA8 source pixel onto one RGBA8 destination pixel, in
// place, the colour the source contributes being blend(backdrop, source) per
// channel. opacity16 is the layer opacity on 0 to 65535 (larger values count
// as 65535). The weights are scaled against the true full values (65535 for
// the opacity, 65280 for alpha), so an opaque backdrop, or an opaque source
// at full opacity, stays exactly opaque.
// Blend is any callable (unsigned int, unsigned int) -> unsigned int.
template <class Blend>
inline void alphaComp(unsigned char* dst, const unsigned char* src, unsigned int opacity16, const Blend& blend) {
    if (opacity16 > BlendModes::kFullOpacity16)
        opacity16 = BlendModes::kFullOpacity16;
    const uint32_t as = BlendModes::sourceWeight(src[3], opacity16);
    if (dst[3] == 0) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = static_cast<unsigned char>(as >> 8);
        return;
    }
    const BlendModes::OverWeights w = BlendModes::overWeights(as, dst[3]);
    for (int c = 0; c < 3; ++c) {
        const uint32_t d = uint32_t(dst[c]) * 256u;
        dst[c] = BlendModes::overChannel(w, blend(d, uint32_t(src[c]) * 256u), d);
    }
    dst[3] = w.alpha;
}
