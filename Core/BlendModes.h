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

// Inline so that the tile loops, which take the mode as a template
// parameter, compile each rule into their body.
inline unsigned int darken(unsigned int a, unsigned int b) { return std::min(a, b); }

inline unsigned int multiple16(unsigned int a, unsigned int b) { return (a * b) >> 16; }

inline unsigned int colorburn16(unsigned int a, unsigned int b) {
    if (b == 0)
        return 0;
    const unsigned int q = ((65535u - a) * 65536u) / b;
    return q <= 65535u ? 65535u - q : 0;
}

inline unsigned int linearburn16(unsigned int a, unsigned int b) { return a + b >= 65535u ? a + b - 65535u : 0; }

inline unsigned int lighten(unsigned int a, unsigned int b) { return std::max(a, b); }

inline unsigned int screen16(unsigned int a, unsigned int b) { return (4294967295u - (65535u - a) * (65535u - b)) >> 16; }

inline unsigned int colordodge16(unsigned int a, unsigned int b) {
    if (b == 65535u)
        return 65535u;
    return std::min(65535u, (a * 65536u) / (65535u - b));
}

inline unsigned int overlay16(unsigned int a, unsigned int b) {
    if (a <= 32767u)
        return (a * b * 2u) >> 16;
    return (4294967295u - (131070u - 2u * a) * (65535u - b)) >> 16;
}

inline unsigned int softLight16(unsigned int a, unsigned int b) {
    if (b <= 32767u)
        return (a * (b + 32768u)) >> 16;
    return 65535u - (((98303u - b) * (65535u - a)) >> 16);
}

inline unsigned int hardLight16(unsigned int a, unsigned int b) {
    if (b <= 32767u)
        return (a * b * 2u) >> 16;
    return (4294967295u - (131071u - 2u * b) * (65535u - a)) >> 16;
}

inline unsigned int vividLight16(unsigned int a, unsigned int b) {
    if (b <= 32767u)
        return colorburn16(a, 2u * b);
    return std::min(65535u, (a * 65536u) / (131071u - 2u * b));
}

inline unsigned int linearLight16(unsigned int a, unsigned int b) {
    if (b <= 32767u)
        return a + 2u * b >= 65535u ? a + 2u * b - 65535u : 0;
    return std::min(65535u, a + 2u * b - 65536u);
}

inline unsigned int pinLight16(unsigned int a, unsigned int b) {
    if (b <= 32767u)
        return std::min(a, 2u * b);
    return std::max(a, 2u * b - 65536u);
}

inline unsigned int hardMix16(unsigned int a, unsigned int b) {
    if (b == 0)
        return 0;
    return vividLight16(a, b) > 32767u ? 65535u : 0;
}

inline unsigned int difference(unsigned int a, unsigned int b) { return a > b ? a - b : b - a; }

inline unsigned int exclusion16(unsigned int a, unsigned int b) { return a + b - 2u * ((a * b) >> 16); }

inline unsigned int subtract(unsigned int a, unsigned int b) { return a >= b ? a - b : 0; }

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

// A full alpha on the 16-bit scale (255 x 256).
constexpr unsigned int kFullAlpha16 = 65280;
// opacity16 of a layer at opacity 1.
constexpr unsigned int kFullOpacity16 = 65535;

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

// The source weight: (alpha x 256 x opacity16) / 65535, exact for every
// alpha and opacity16 up to 65535.
inline uint32_t sourceWeight(uint32_t sourceAlpha, uint32_t opacity16) {
    const uint32_t x = sourceAlpha * 256u * opacity16;
    return (x + (x >> 16) + 1u) >> 16;
}

inline OverWeights overWeights(uint32_t as, uint32_t backdropAlpha) {
    // (backdropAlpha x 256 x (kFullAlpha16 - as)) / kFullAlpha16, which is
    // (backdropAlpha x (kFullAlpha16 - as)) / 255, by an exact multiply-shift.
    const uint64_t n = backdropAlpha * (kFullAlpha16 - as);
    const auto ab = static_cast<uint32_t>((n * 0x80808081ull) >> 39);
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
