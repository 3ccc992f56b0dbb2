#include "Core/BrushRendering.h"

#include "Base/Dispatch.h"
#include "Base/ImageOps.h"
#include "Base/Random.h"
#include "Base/VectorClones.h"
#include "Core/BlendModes.h"
#include "Core/BrushPreset.h"
#include "Core/Layer.h"
#include "Core/SimpleImage.h"
#include "Core/Tile.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
// The full coverage and the full 8-bit alpha on the 16-bit scale.
constexpr uint32_t kFullCoverage = 65535;
constexpr uint32_t kFullColorCap = 65280;
// Divisors of the dither tables and of a tile's dither start.
constexpr uint32_t kDitherTableDivisor = 8388607;
constexpr uint32_t kDitherStartDivisor = 2097151;
constexpr int kDitherMask = BrushRendering::kDitherTableSize - 1;
// The tables come from a sequence of their own, so they are the same in
// every run whichever call builds them.
constexpr uint32_t kDitherSeed = 0x5EEDD17Eu;
// A dab wider or higher than this (a radius of about 8000 pixels) is not
// drawn: its tiles alone would exhaust memory.
constexpr int64_t kMaxDabSide = 16384;
// Beyond this a dab centre cannot give a rectangle in int coordinates.
constexpr float kMaxCentre = 4.0e9f;

// The process-wide jitter sequence.
G3D::Random randomGen(BrushRendering::kProcessSeed, true);
// Held for a whole call that draws from randomGen, so that the draws of two
// calls never interleave.
std::mutex randomGenMutex;

// Written once under ditherLookupInit, read-only afterwards.
uint32_t ditherLookupMultTable[BrushRendering::kDitherTableSize];
uint32_t ditherLookupAddTable[BrushRendering::kDitherTableSize];
// The tables folded into one per entry: the low byte of a coverage rounds
// its alpha up exactly when it reaches the entry's threshold, as
// low x mult + add >= 32768 says (256: never).
uint32_t ditherThresholdTable[BrushRendering::kDitherTableSize];
// Pixels the plain row loop takes at a time.
constexpr int kBlendBlock = 8;
// The thresholds again, with the last kBlendBlock of them before and the
// first kBlendBlock after, so that the entries of a block of written pixels
// are one read whichever index and lane it starts from.
uint32_t ditherThresholdRun[kBlendBlock + BrushRendering::kDitherTableSize + kBlendBlock];
std::once_flag ditherLookupInit;

void buildDitherTables() {
    G3D::Random gen(kDitherSeed, false);
    for (int i = 0; i < BrushRendering::kDitherTableSize; ++i) {
        const uint32_t r1 = static_cast<uint32_t>(gen.integer(0, INT_MAX));
        const uint32_t r2 = static_cast<uint32_t>(gen.integer(0, INT_MAX));
        const uint32_t r3 = static_cast<uint32_t>(gen.integer(0, INT_MAX));
        ditherLookupMultTable[i] = r1 / kDitherTableDivisor;
        const uint32_t b = r2 / kDitherTableDivisor;
        const uint32_t e = r3 / kDitherTableDivisor;
        ditherLookupAddTable[i] = (10u * b * e) / 15u;
        const uint32_t mult = ditherLookupMultTable[i];
        const uint32_t add = ditherLookupAddTable[i];
        if (add >= 32768u)
            ditherThresholdTable[i] = 0;
        else if (mult == 0)
            ditherThresholdTable[i] = 256;
        else
            ditherThresholdTable[i] = std::min((32768u - add + mult - 1) / mult, 256u);
    }
    for (int i = 0; i < BrushRendering::kDitherTableSize + 2 * kBlendBlock; ++i)
        ditherThresholdRun[i] = ditherThresholdTable[(i - kBlendBlock) & (BrushRendering::kDitherTableSize - 1)];
}

void ensureDitherTables() { std::call_once(ditherLookupInit, buildDitherTables); }

// A float fraction 0 to 1 on the 0 to 65279 scale, truncated; values outside
// (and NaN) are held to the ends.
uint32_t toFraction(float value) {
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return BrushRendering::kFractionScale;
    return static_cast<uint32_t>(value * float(BrushRendering::kFractionScale));
}

uint8_t toByte(float channel) {
    if (!(channel > 0.0f))
        return 0;
    if (channel >= 1.0f)
        return 255;
    return static_cast<uint8_t>(channel * 255.0f);
}

// The paper combine of each BrushPatternBlendMode; the height modes are not
// supported and multiply.
constexpr BlendModes::Function kPaperCombine[] = {
    BlendModes::multiple16,   BlendModes::subtract,    BlendModes::darken,       BlendModes::overlay16,
    BlendModes::colordodge16, BlendModes::colorburn16, BlendModes::linearburn16, BlendModes::hardMix16,
    BlendModes::multiple16,   BlendModes::multiple16,
};
constexpr int kPaperCombineCount = sizeof(kPaperCombine) / sizeof(kPaperCombine[0]);

// A mode a file may hold beyond the known ones multiplies, like the
// unsupported ones.
BlendModes::Function paperCombine(int mode) {
    return mode >= 0 && mode < kPaperCombineCount ? kPaperCombine[mode] : BlendModes::multiple16;
}

// One 8-bit channel of a texture: the image's own bytes when it has one
// channel, its first channel copied out when it has more.
struct GreyPlane {
    std::vector<uint8_t> copy;
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// False when the image's buffer does not hold its whole pixels.
bool greyPlane(const SimpleImage& image, GreyPlane& plane) {
    plane.width = std::max(image.width, 0);
    plane.height = std::max(image.height, 0);
    const uint64_t count = uint64_t(plane.width) * uint64_t(plane.height);
    if (count == 0)
        return true;
    if (!image.data || image.size < count)
        return false;
    const uint64_t channels = image.size / count;
    if (channels == 1) {
        plane.pixels = image.data;
        return true;
    }
    plane.copy.resize(count);
    for (uint64_t i = 0; i < count; ++i)
        plane.copy[i] = image.data[i * channels];
    plane.pixels = plane.copy.data();
    return true;
}

// What every tile job of a call shares, fixed at set-up.
struct RenderSetup {
    uint8_t paint[3] = {0, 0, 0};
    bool hasLock = false;
    bool lockByColor = false;
    uint8_t lock[3] = {0, 0, 0};
    bool flowFollowsPressure = false;
    bool flowJitter = false;
    uint32_t minFlow16 = 0;
    // Null when no paper texture applies.
    const uint8_t* paper = nullptr;
    int paperWidth = 0;
    int paperHeight = 0;
    uint32_t paperOpacity16 = 0;
    BlendModes::Function combine = BlendModes::multiple16;
};

// The procedural dab's distance constants, derived once per dab.
struct Ellipse {
    float cosR = 1.0f;
    float sinR = 0.0f;
    bool round = true;
    float shape = 1.0f;
    // O, F x O, 1 / O and 1 / (1 - F); a dab with O = 0 covers nothing.
    float outer = 0.0f;
    float core = 0.0f;
    float invOuter = 0.0f;
    float fallOff = 0.0f;
    float invEdge = 0.0f;
};

Ellipse ellipseOf(const SampleInfo& info) {
    Ellipse e;
    e.cosR = std::cos(info.rotation);
    e.sinR = std::sin(info.rotation);
    e.round = info.shape == 1.0f;
    e.shape = info.shape;
    const float axis = info.shape * info.radius;
    e.outer = axis * axis;
    e.fallOff = info.fallOff;
    e.core = info.fallOff * e.outer;
    e.invOuter = e.outer > 0.0f ? 1.0f / e.outer : 0.0f;
    // From F = 1 on the dab is hard and the edge ramp never runs.
    e.invEdge = info.fallOff < 1.0f ? 1.0f / (1.0f - info.fallOff) : 0.0f;
    return e;
}

// Coverage of the squared distance value w, without branches so that a row
// of them is computed a vector at a time.
inline QUARVEL_ALWAYS_INLINE uint32_t ellipseCoverage(float w, const Ellipse& e) {
    float t = (w * e.invOuter - e.fallOff) * e.invEdge;
    // Also keeps a NaN from bad preset values out of the conversion.
    t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
    // The product lies in 0 to kFractionScale, where the signed conversion
    // (one instruction on every vector width) gives the same value.
    const uint32_t edge =
        kFullCoverage - static_cast<uint32_t>(static_cast<int32_t>(float(BrushRendering::kFractionScale) * t));
    const uint32_t inside = w < e.core ? kFullCoverage : edge;
    return w > e.outer ? 0u : inside;
}

// The pixels of a row a dab may cover, counted from the row's first.
struct CoveredRun {
    int first = 0;
    int count = 0;
};

// Coverage of n pixels of row py from column x0 of a procedural dab, the
// distances measured from the pixels' integer corners. Only the run
// returned is written: every pixel outside it has no coverage.
QUARVEL_WIDE_VECTOR_CLONES CoveredRun ellipseRow(const SampleInfo& info, const Ellipse& e, int py, int x0, int n,
                                                 uint32_t* coverage) {
    if (!(e.outer > 0.0f))
        return {};
    const float dy = info.position.y - float(py);
    if (e.round) {
        const float dy2 = dy * dy;
        int first = 0;
        int last = n;
        if (std::isfinite(info.position.x) && std::isfinite(dy2)) {
            // The squared distance is a rounded sum with dy2 in it, never
            // below dy2: past the outer value the whole row is outside.
            if (dy2 > e.outer)
                return {};
            // The chord at this row, widened well beyond what rounding can
            // move the squared distances by.
            const double slack = double(e.outer) * 0x1p-20 + 1.0;
            const double reach = std::sqrt(double(e.outer) - double(dy2) + slack) + 1.0;
            const double centre = double(info.position.x) - double(x0);
            first = int(std::clamp(std::floor(centre - reach), 0.0, double(n)));
            last = int(std::clamp(std::ceil(centre + reach) + 1.0, double(first), double(n)));
        }
        // A block of pixels at a time, each lane doing the one-pixel
        // operations of ellipseCoverage in the same order. The columns are
        // whole numbers below 2^24, so x0 + i + k as a float is exact either
        // way.
        using Floats = float __attribute__((vector_size(4 * kBlendBlock)));
        using Ints = int32_t __attribute__((vector_size(4 * kBlendBlock)));
        using Words = uint32_t __attribute__((vector_size(4 * kBlendBlock)));
        static_assert(kBlendBlock == 8);
        const Floats lane = {0, 1, 2, 3, 4, 5, 6, 7};
        const Floats zero = Floats{} + 0.0f;
        const Floats one = Floats{} + 1.0f;
        for (int i = first; i < last; i += kBlendBlock) {
            const Floats dx = info.position.x - (float(x0 + i) + lane);
            const Floats w = dx * dx + dy2;
            Floats t = (w * e.invOuter - e.fallOff) * e.invEdge;
            // A NaN compares false and becomes 0, as in ellipseCoverage.
            const Ints positive = t > zero;
            t = t < one ? t : one;
            t = positive ? t : zero;
            const Ints scaled = __builtin_convertvector(float(BrushRendering::kFractionScale) * t, Ints);
            const Words edge = kFullCoverage - reinterpret_cast<const Words&>(scaled);
            const Words inside = w < e.core ? Words{} + kFullCoverage : edge;
            const Words out = w > e.outer ? Words{} : inside;
            if (i + kBlendBlock <= last) {
                std::memcpy(coverage + i, &out, sizeof(out));
            } else {
                for (int k = 0; k < last - i; ++k)
                    coverage[i + k] = out[k];
            }
        }
        return {first, last - first};
    }
    for (int i = 0; i < n; ++i) {
        const float dx = info.position.x - float(x0 + i);
        const float u = dy * e.cosR + dx * e.sinR;
        const float v = (dx * e.cosR - dy * e.sinR) * e.shape;
        coverage[i] = ellipseCoverage(u * u + v * v, e);
    }
    return {0, n};
}

// How a tile job limits the pixels a dab reaches.
enum class LockMode { None, Alpha, Color };

// An RGBA8 pixel as the word its four bytes make in memory.
constexpr uint32_t packPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if constexpr (std::endian::native == std::endian::little)
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    else
        return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | uint32_t(a);
}

// Coverage c of a pixel through the dab's flow and pressure, raised to the
// minimum flow; 0 (skip the pixel) when c is 0 or ends up 0.
template <bool FlowPressure>
inline uint32_t scaleCoverage(uint32_t c, uint32_t flow16, uint32_t pressure16, uint32_t minFlow16) {
    if (c == 0)
        return 0;
    c = (c * flow16) >> 16;
    if constexpr (FlowPressure)
        c = (c * pressure16) >> 16;
    return std::max(c, minFlow16);
}

// The coverage of n pixels of one row of one dab: 16-bit values, or tip
// bytes that stand for 256 times themselves.
struct RowCoverage {
    const uint32_t* values = nullptr;
    const uint8_t* tipBytes = nullptr;
    // For the pixel by pixel loop without paper, the coverage after flow and
    // pressure of each tip byte (0: the pixel is skipped).
    const uint32_t* tipScaled = nullptr;
    // The column of the first pixel in its tile.
    int tileColumn = 0;
};

// One row of one dab in one tile: the coverage of n pixels, already through
// the tip or the ellipse, written into row (the tile's pixels under the
// first) by the accumulate-and-dither rule. lockRow is the lock tile's row
// at the same place, paperRow the paper row under the pixels with
// paperColumn the column under the first. Returns the dither index after the
// last written pixel.
template <LockMode Lock, bool Paper, bool FlowPressure, bool TipBytes>
uint32_t blendRow(const RenderSetup& setup, RowCoverage coverage, int n, uint8_t* row, const uint8_t* lockRow,
                  const uint8_t* paperRow, int paperColumn, uint32_t flow16, uint32_t pressure16,
                  uint32_t ditherIndex) {
    const uint32_t* threshold = ditherThresholdTable;
    const uint32_t paperOpacity16 = setup.paperOpacity16;
    // Without flow jitter the minimum is 0 and raising to it changes nothing.
    const uint32_t minFlow16 = setup.flowJitter ? setup.minFlow16 : 0u;
    // The paint bytes in their places of a pixel read as one word.
    const uint32_t paint = packPixel(setup.paint[0], setup.paint[1], setup.paint[2], 0);
    for (int i = 0; i < n; ++i) {
        // The paper moves on with every pixel, written or not.
        int column = 0;
        if constexpr (Paper) {
            column = paperColumn;
            paperColumn = paperColumn + 1 == setup.paperWidth ? 0 : paperColumn + 1;
        }
        [[maybe_unused]] uint32_t cap = kFullCoverage;
        if constexpr (Lock == LockMode::Color) {
            const uint8_t* lock = lockRow + 4 * i;
            if (lock[0] != setup.lock[0] || lock[1] != setup.lock[1] || lock[2] != setup.lock[2])
                continue;
            cap = kFullColorCap;
        } else if constexpr (Lock == LockMode::Alpha) {
            const uint32_t lockAlpha = lockRow[4 * i + 3];
            if (lockAlpha == 0)
                continue;
            cap = lockAlpha * 256u;
        }
        uint32_t c;
        if constexpr (TipBytes && !Paper) {
            c = coverage.tipScaled[coverage.tipBytes[i]];
        } else {
            if constexpr (TipBytes)
                c = uint32_t(coverage.tipBytes[i]) * 256u;
            else
                c = coverage.values[i];
            if constexpr (Paper) {
                if (c != 0) {
                    const uint32_t t = paperRow[column];
                    const uint32_t b = kFullCoverage - paperOpacity16 + ((t * paperOpacity16 * 256u) >> 16);
                    c = setup.combine(c, b);
                }
            }
            c = scaleCoverage<FlowPressure>(c, flow16, pressure16, minFlow16);
        }
        if (c == 0)
            continue;
        uint8_t* pixel = row + 4 * i;
        const uint32_t a = pixel[3];
        uint32_t v = c + (((kFullCoverage - c) * a * 256u) >> 16);
        ditherIndex = (ditherIndex + 1) & kDitherMask;
        if constexpr (Lock != LockMode::None)
            v = std::min(v, cap);
        const uint32_t alpha8 = (v >> 8) + ((v & 255u) >= threshold[ditherIndex] ? 1u : 0u);
        const uint32_t written = paint | packPixel(0, 0, 0, uint8_t(std::min(alpha8, 255u)));
        std::memcpy(pixel, &written, 4);
    }
    return ditherIndex;
}

// The loops below have an AVX2 version beside the baseline
// (Base/VectorClones.h). The baseline of x86-64 lacks the 32-bit lane
// multiplies and unsigned compares they use, so there the pixel by pixel
// loop is quicker without AVX2 and takes its place.
// Those loops run only where AVX2 is, so they are built for it alone and may
// use its lane masks, gathers and lane permutes directly.
#if QUARVEL_HAS_WIDE_VECTOR_CLONES
#define QUARVEL_BLOCK_ROWS_AVX2 1
#define QUARVEL_BLOCK_ROWS_TARGET __attribute__((target("avx2")))
bool blockRowsPayOff() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#else
#define QUARVEL_BLOCK_ROWS_AVX2 0
#define QUARVEL_BLOCK_ROWS_TARGET
bool blockRowsPayOff() { return true; }
#endif

// (a x b) >> 16 of two 16-bit values, in the form the vectoriser makes one
// high-half multiply of.
inline QUARVEL_ALWAYS_INLINE uint16_t mulHigh16(uint16_t a, uint16_t b) {
    return static_cast<uint16_t>((uint32_t(a) * uint32_t(b)) >> 16);
}

// Where the alpha byte sits in a pixel read as one word.
constexpr int kAlphaShift = std::endian::native == std::endian::little ? 24 : 0;

// A block's lanes, for the block loop below; the compiler splits them into
// the registers the target has.
using Lanes = uint32_t __attribute__((vector_size(4 * kBlendBlock)));
using LaneMask = int32_t __attribute__((vector_size(4 * kBlendBlock)));
static_assert(sizeof(Lanes) % sizeof(uint64_t) == 0);

// Bit k set where lane k of mask is (lanes are 0 or all ones).
QUARVEL_BLOCK_ROWS_TARGET inline QUARVEL_ALWAYS_INLINE uint32_t laneBits(LaneMask mask) {
#if QUARVEL_BLOCK_ROWS_AVX2
    using Signs = float __attribute__((vector_size(sizeof(LaneMask))));
    return uint32_t(__builtin_ia32_movmskps256(std::bit_cast<Signs>(mask)));
#else
    uint32_t bits = 0;
    for (int k = 0; k < kBlendBlock; ++k)
        bits |= (mask[k] != 0 ? 1u : 0u) << k;
    return bits;
#endif
}

// For each set of written lanes, the dither entry each lane takes among the
// consecutive ones of the block: as many as the written lanes before it
// (the lanes not written take any).
struct DitherPicks {
    alignas(sizeof(Lanes)) uint32_t lanes[1 << kBlendBlock][kBlendBlock];
};

constexpr DitherPicks ditherPicks() {
    DitherPicks picks{};
    for (uint32_t bits = 0; bits < (1u << kBlendBlock); ++bits) {
        uint32_t before = 0;
        for (int k = 0; k < kBlendBlock; ++k) {
            picks.lanes[bits][k] = before & uint32_t(kBlendBlock - 1);
            before += (bits >> k) & 1u;
        }
    }
    return picks;
}

constexpr DitherPicks kDitherPicks = ditherPicks();

// Lane k of the result is lane pick[k] of values.
inline QUARVEL_ALWAYS_INLINE Lanes pickLanes(Lanes values, Lanes pick) {
#if defined(__clang__)
    // clang has no shuffle by a vector of lane numbers.
    Lanes picked;
    for (int k = 0; k < kBlendBlock; ++k)
        picked[k] = values[pick[k]];
    return picked;
#else
    return __builtin_shuffle(values, pick);
#endif
}

// What the plain block loop holds fixed over one row of one dab.
struct PlainRow {
    // The tile's pixels under the row's first pixel.
    uint8_t* pixels = nullptr;
    // The furthest right a block may start, counted from the row's first
    // pixel, and stay in the tile row.
    int lastStart = 0;
    uint32_t flow16 = 0;
    uint32_t pressure16 = 0;
    uint32_t minFlow16 = 0;
    uint32_t paint = 0;
};

inline QUARVEL_ALWAYS_INLINE PlainRow plainRow(const RenderSetup& setup, uint8_t* pixels, int tileColumn,
                                               uint32_t flow16, uint32_t pressure16) {
    PlainRow row;
    row.pixels = pixels;
    row.lastStart = int(Tile::kSize) - kBlendBlock - tileColumn;
    row.flow16 = flow16;
    row.pressure16 = pressure16;
    // Without flow jitter the minimum is 0 and raising to it changes nothing.
    row.minFlow16 = setup.flowJitter ? setup.minFlow16 : 0u;
    row.paint = packPixel(setup.paint[0], setup.paint[1], setup.paint[2], 0);
    return row;
}

// The coverage after flow and pressure of input raw, raised to the minimum
// flow; 0 where the input is. Without a minimum (MinFlow false: row.minFlow16 is 0) a zero input
// gives 0 by itself.
template <bool FlowPressure, bool MinFlow = true>
inline QUARVEL_ALWAYS_INLINE Lanes scaleBlock(const PlainRow& row, Lanes raw) {
    Lanes scaled = (raw * row.flow16) >> 16;
    if constexpr (FlowPressure)
        scaled = (scaled * row.pressure16) >> 16;
    if constexpr (!MinFlow)
        return scaled;
    scaled = scaled > row.minFlow16 ? scaled : row.minFlow16;
    return raw != 0 ? scaled : Lanes{};
}

// The pixels of one block at pixels (a whole block of the tile row) with
// their coverage cover after flow and pressure (0: left as they are) by the
// accumulate-and-dither rule, the written ones taking the dither entries
// after ditherIndex in lane order. Returns the dither index after them.
QUARVEL_BLOCK_ROWS_TARGET inline QUARVEL_ALWAYS_INLINE uint32_t writeBlock(const PlainRow& row, uint8_t* pixels,
                                                                           Lanes cover, uint32_t ditherIndex) {
    const LaneMask written = cover != 0;
    const uint32_t bits = laneBits(written);
    if (bits == 0)
        return ditherIndex;
    Lanes entries;
    std::memcpy(&entries, ditherThresholdRun + kBlendBlock + ditherIndex + 1, sizeof(entries));
    Lanes pick;
    std::memcpy(&pick, kDitherPicks.lanes[bits], sizeof(pick));
    const Lanes threshold = pickLanes(entries, pick);
    Lanes in;
    std::memcpy(&in, pixels, sizeof(in));
    const Lanes a = (in >> kAlphaShift) & 255u;
    const Lanes v = cover + (((kFullCoverage - cover) * (a << 8)) >> 16);
    Lanes alpha8 = (v >> 8) + ((v & 255u) >= threshold ? 1u : 0u);
    alpha8 = alpha8 > 255u ? 255u : alpha8;
    const Lanes out = written ? ((Lanes{} + row.paint) | (alpha8 << kAlphaShift)) : in;
    std::memcpy(pixels, &out, sizeof(out));
    return (ditherIndex + uint32_t(std::popcount(bits))) & kDitherMask;
}

// A whole block of the tile row at pixels under one coverage, after flow and
// pressure and not 0: writeBlock with every lane written.
inline QUARVEL_ALWAYS_INLINE uint32_t writeFullBlock(const PlainRow& row, uint8_t* pixels, Lanes cover, Lanes uncovered,
                                                     uint32_t ditherIndex) {
    Lanes threshold;
    std::memcpy(&threshold, ditherThresholdRun + kBlendBlock + ditherIndex + 1, sizeof(threshold));
    Lanes in;
    std::memcpy(&in, pixels, sizeof(in));
    const Lanes a = (in >> kAlphaShift) & 255u;
    const Lanes v = cover + ((uncovered * (a << 8)) >> 16);
    Lanes alpha8 = (v >> 8) + ((v & 255u) >= threshold ? 1u : 0u);
    alpha8 = alpha8 > 255u ? 255u : alpha8;
    const Lanes out = (Lanes{} + row.paint) | (alpha8 << kAlphaShift);
    std::memcpy(pixels, &out, sizeof(out));
    return (ditherIndex + uint32_t(kBlendBlock)) & kDitherMask;
}

// Pixels i to i + m - 1 of a row (m from 1 to kBlendBlock) by the
// accumulate-and-dither rule, their 16-bit input coverage in lanes 0 to
// m - 1 of raw, the lanes past them ignored (no product overflows:
// coverage, flow and pressure are at most 65535). A pixel of zero input
// writes nothing and moves no dither entry on. A block always reads and
// writes whole pixels of the tile row, moved left at the tile's edge, and
// writes back the pixels it does not cover as it read them; the tile is
// this job's alone. Returns the dither index after the block.
template <bool FlowPressure>
QUARVEL_BLOCK_ROWS_TARGET inline QUARVEL_ALWAYS_INLINE uint32_t blendPlainBlock(const PlainRow& row, Lanes raw, int i,
                                                                                int m, uint32_t ditherIndex) {
    static_assert(kBlendBlock == 8);
    const Lanes lane = {0, 1, 2, 3, 4, 5, 6, 7};
    const LaneMask inBlock = lane < uint32_t(m);
    Lanes cover = inBlock ? scaleBlock<FlowPressure>(row, raw) : Lanes{};
    // Lanes lo to lo + m - 1 of the block read are this block's; the lanes
    // moved round from its end are past m and zero.
    const int start = std::min(i, row.lastStart);
    const uint32_t lo = uint32_t(i - start);
    if (lo != 0)
        cover = pickLanes(cover, (lane - lo) & uint32_t(kBlendBlock - 1));
    return writeBlock(row, row.pixels + 4 * start, cover, ditherIndex);
}

// blendRow without a lock or paper, the common case, giving the same bytes,
// a block of pixels at a time. The zero input at the row's ends is cut off
// first.
template <bool FlowPressure, bool TipBytes>
QUARVEL_BLOCK_ROWS_TARGET inline QUARVEL_ALWAYS_INLINE uint32_t blendPlainRow(const RenderSetup& setup,
                                                                              RowCoverage coverage, int n, uint8_t* row,
                                                                              uint32_t flow16, uint32_t pressure16,
                                                                              uint32_t ditherIndex) {
    n = std::clamp(n, 0, int(Tile::kSize) - coverage.tileColumn);
    auto input = [&](int j) { return TipBytes ? uint32_t(coverage.tipBytes[j]) : coverage.values[j]; };
    // Tip bytes are skipped a block at a time while a whole block is zero.
    auto zeroBytes = [&](int j) {
        uint64_t word;
        std::memcpy(&word, coverage.tipBytes + j, sizeof(word));
        return word == 0;
    };
    int first = 0;
    if constexpr (TipBytes) {
        while (first + kBlendBlock <= n && zeroBytes(first))
            first += kBlendBlock;
    }
    while (first < n && input(first) == 0)
        ++first;
    int last = n;
    if constexpr (TipBytes) {
        while (last - kBlendBlock >= first && zeroBytes(last - kBlendBlock))
            last -= kBlendBlock;
    }
    while (last > first && input(last - 1) == 0)
        --last;

    const PlainRow plain = plainRow(setup, row, coverage.tileColumn, flow16, pressure16);
    for (int i = first; i < last; i += kBlendBlock) {
        // The coverage of pixels i to i + 7; the input is read in whole
        // blocks (the caller's buffers have room).
        Lanes raw;
        if constexpr (TipBytes) {
            // Each lane takes its byte of the two words the eight make (a
            // conversion of the bytes would go lane by lane).
            uint32_t words[2];
            std::memcpy(words, coverage.tipBytes + i, sizeof(words));
            const Lanes spread = {words[0], words[0], words[0], words[0], words[1], words[1], words[1], words[1]};
            constexpr Lanes kByteShift = std::endian::native == std::endian::little ? Lanes{0, 8, 16, 24, 0, 8, 16, 24}
                                                                                    : Lanes{24, 16, 8, 0, 24, 16, 8, 0};
            raw = ((spread >> kByteShift) & 255u) << 8;
        } else {
            std::memcpy(&raw, coverage.values + i, sizeof(raw));
        }
        ditherIndex = blendPlainBlock<FlowPressure>(plain, raw, i, std::min(kBlendBlock, last - i), ditherIndex);
    }
    return ditherIndex;
}

#define QUARVEL_PLAIN_ROW(name, flowPressure, tipBytes)                                                                \
    QUARVEL_BLOCK_ROWS_TARGET uint32_t name(const RenderSetup& setup, RowCoverage coverage, int n, uint8_t* row,       \
                                            const uint8_t*, const uint8_t*, int, uint32_t flow16, uint32_t pressure16, \
                                            uint32_t ditherIndex) {                                                    \
        return blendPlainRow<flowPressure, tipBytes>(setup, coverage, n, row, flow16, pressure16, ditherIndex);        \
    }
QUARVEL_PLAIN_ROW(blendPlainValues, false, false)
QUARVEL_PLAIN_ROW(blendPlainValuesPressure, true, false)
QUARVEL_PLAIN_ROW(blendPlainTip, false, true)
QUARVEL_PLAIN_ROW(blendPlainTipPressure, true, true)
#undef QUARVEL_PLAIN_ROW

// Where a tip may give a sample above zero: bounds over the centres of its
// pixels that are not zero in four directions of the tip's plane (x, y,
// x + y, x - y), widened by what a sample reaches. The four pixels a
// bilinear sample blends lie within one pixel of it along each axis (the
// repeated edge too), and half a pixel more covers the rounding of the
// sampler's float coordinates: a sample outside the bounds blends zeros.
struct TipReach {
    static constexpr int kDirections = 4;
    // False when every pixel is zero.
    bool any = false;
    double lo[kDirections] = {};
    double hi[kDirections] = {};
    // Bounds in the same directions of a regular octagon inside which every
    // sample is coreValue: its four pixels all hold that value, which the
    // blend gives back exactly. False when there is none.
    bool core = false;
    uint8_t coreValue = 0;
    double coreLo[kDirections] = {};
    double coreHi[kDirections] = {};
};

TipReach tipReach(const GreyPlane& tip) {
    constexpr double kDirectionX[TipReach::kDirections] = {1.0, 0.0, 1.0, 1.0};
    constexpr double kDirectionY[TipReach::kDirections] = {0.0, 1.0, 1.0, -1.0};
    TipReach reach;
    for (int k = 0; k < TipReach::kDirections; ++k) {
        reach.lo[k] = HUGE_VAL;
        reach.hi[k] = -HUGE_VAL;
    }
    for (int y = 0; y < tip.height; ++y) {
        const uint8_t* row = tip.pixels + size_t(y) * size_t(tip.width);
        for (int x = 0; x < tip.width; ++x) {
            if (row[x] == 0)
                continue;
            reach.any = true;
            for (int k = 0; k < TipReach::kDirections; ++k) {
                const double along = kDirectionX[k] * (x + 0.5) + kDirectionY[k] * (y + 0.5);
                reach.lo[k] = std::min(reach.lo[k], along);
                reach.hi[k] = std::max(reach.hi[k], along);
            }
        }
    }
    for (int k = 0; k < TipReach::kDirections; ++k) {
        const double margin = 1.5 * (std::fabs(kDirectionX[k]) + std::fabs(kDirectionY[k]));
        reach.lo[k] -= margin;
        reach.hi[k] += margin;
    }
    if (!reach.any)
        return reach;

    // The core: the largest pixel value, around the centre of the pixels
    // that hold it, out to the nearest pixel that does not, measured by the
    // octagon's norm max(|x|, |y|, |x + y| / sqrt 2, |x - y| / sqrt 2), and
    // kept a pixel inside the image so that no sample in it reads the
    // repeated edge.
    uint8_t top = 0;
    for (int y = 0; y < tip.height; ++y) {
        const uint8_t* row = tip.pixels + size_t(y) * size_t(tip.width);
        top = std::max(top, *std::max_element(row, row + tip.width));
    }
    double sumX = 0.0;
    double sumY = 0.0;
    double count = 0.0;
    for (int y = 0; y < tip.height; ++y) {
        const uint8_t* row = tip.pixels + size_t(y) * size_t(tip.width);
        for (int x = 0; x < tip.width; ++x) {
            if (row[x] == top) {
                sumX += x + 0.5;
                sumY += y + 0.5;
                count += 1.0;
            }
        }
    }
    const double cx = sumX / count;
    const double cy = sumY / count;
    constexpr double kRootHalf = 0.70710678118654752;
    double radius = std::min({cx - 1.0, double(tip.width) - 1.0 - cx, cy - 1.0, double(tip.height) - 1.0 - cy});
    for (int y = 0; y < tip.height; ++y) {
        const uint8_t* row = tip.pixels + size_t(y) * size_t(tip.width);
        for (int x = 0; x < tip.width; ++x) {
            if (row[x] == top)
                continue;
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            const double norm = std::max(
                {std::fabs(dx), std::fabs(dy), std::fabs(dx + dy) * kRootHalf, std::fabs(dx - dy) * kRootHalf});
            radius = std::min(radius, norm);
        }
    }
    // A sample's four pixels lie within the norm of (1, 1), sqrt 2, of it;
    // the rest of the 2 covers the rounding of the sampler's coordinates.
    const double inner = radius - 2.0;
    if (!(inner > 0.0))
        return reach;
    reach.core = true;
    reach.coreValue = top;
    const double centre[TipReach::kDirections] = {cx, cy, cx + cy, cx - cy};
    const double extent[TipReach::kDirections] = {inner, inner, inner / kRootHalf, inner / kRootHalf};
    for (int k = 0; k < TipReach::kDirections; ++k) {
        reach.coreLo[k] = centre[k] - extent[k];
        reach.coreHi[k] = centre[k] + extent[k];
    }
    return reach;
}

// A tip's reach in one dab's rectangle: direction k at the centre (x, y) of
// a dab pixel is alpha x + gamma y + delta.
struct DabReach {
    bool any = false;
    bool core = false;
    uint8_t coreValue = 0;
    double coreLo[TipReach::kDirections] = {};
    double coreHi[TipReach::kDirections] = {};
    double alpha[TipReach::kDirections] = {};
    double inverseAlpha[TipReach::kDirections] = {};
    double gamma[TipReach::kDirections] = {};
    double delta[TipReach::kDirections] = {};
    double lo[TipReach::kDirections] = {};
    double hi[TipReach::kDirections] = {};
};

// The reach of tip through the warp coeffs (tip to dab); the warp is known
// to be invertible.
DabReach dabReach(const TipReach& tip, const double coeffs[2][3]) {
    constexpr double kDirectionX[TipReach::kDirections] = {1.0, 0.0, 1.0, 1.0};
    constexpr double kDirectionY[TipReach::kDirections] = {0.0, 1.0, 1.0, -1.0};
    DabReach reach;
    reach.any = tip.any;
    const double det = coeffs[0][0] * coeffs[1][1] - coeffs[0][1] * coeffs[1][0];
    // The tip position of a dab point p is A (p - t).
    const double a00 = coeffs[1][1] / det;
    const double a01 = -coeffs[0][1] / det;
    const double a10 = -coeffs[1][0] / det;
    const double a11 = coeffs[0][0] / det;
    for (int k = 0; k < TipReach::kDirections; ++k) {
        reach.alpha[k] = kDirectionX[k] * a00 + kDirectionY[k] * a10;
        reach.gamma[k] = kDirectionX[k] * a01 + kDirectionY[k] * a11;
        reach.delta[k] = -(reach.alpha[k] * coeffs[0][2] + reach.gamma[k] * coeffs[1][2]);
        reach.inverseAlpha[k] = reach.alpha[k] != 0.0 ? 1.0 / reach.alpha[k] : 0.0;
        reach.lo[k] = tip.lo[k];
        reach.hi[k] = tip.hi[k];
        reach.coreLo[k] = tip.coreLo[k];
        reach.coreHi[k] = tip.coreHi[k];
    }
    reach.core = tip.core;
    reach.coreValue = tip.coreValue;
    return reach;
}

// Rows a bound is worked for at once, side by side.
constexpr int kBoundRows = 4;
using Rows = double __attribute__((vector_size(sizeof(double) * kBoundRows)));
using RowMask = int64_t __attribute__((vector_size(sizeof(double) * kBoundRows)));
using RowInts = int32_t __attribute__((vector_size(sizeof(int32_t) * kBoundRows)));

// The columns of a few rows of a dab.
struct RowColumns {
    // Empty where first > last.
    int first[kBoundRows];
    int last[kBoundRows];
};

// The dab columns of rows v to v + kBoundRows - 1 whose pixel centres lie
// within the bounds lo and hi of the reach's directions: every column with
// its centre inside them (outward) or only such columns (not). The rows are
// worked side by side, each by the operations one row alone would take:
// the largest of the directions' lower bounds and the smallest of their
// upper ones.
QUARVEL_BLOCK_ROWS_TARGET inline QUARVEL_ALWAYS_INLINE void
boundedColumns(const DabReach& reach, const double* lo, const double* hi, int v, bool outward, RowColumns& columns) {
    static_assert(kBoundRows == 4);
    const Rows y = double(v) + Rows{0.5, 1.5, 2.5, 3.5};
    const Rows none = Rows{} - HUGE_VAL;
    Rows low = none;
    Rows high = -none;
    RowMask fail = {};
    for (int k = 0; k < TipReach::kDirections; ++k) {
        const Rows at = reach.gamma[k] * y + reach.delta[k];
        // A direction a row's pixels all share is passed or failed by the
        // row.
        if (reach.alpha[k] == 0.0) {
            fail |= ~((at >= lo[k]) & (at <= hi[k]));
            continue;
        }
        const Rows from = (lo[k] - at) * reach.inverseAlpha[k];
        const Rows to = (hi[k] - at) * reach.inverseAlpha[k];
        const RowMask swap = from > to;
        Rows lower = swap ? to : from;
        Rows upper = swap ? from : to;
        // A NaN bound (an infinite inverse times zero) limits nothing, which
        // only the outward bounds may take.
        const RowMask lowerNaN = lower != lower;
        const RowMask upperNaN = upper != upper;
        if (!outward)
            fail |= lowerNaN | upperNaN;
        lower = lowerNaN ? none : lower;
        upper = upperNaN ? -none : upper;
        low = low > lower ? low : lower;
        high = high < upper ? high : upper;
    }
    fail |= ~(low <= high);
    // Pixel u has its centre at u + 0.5. Outward the bounds are rounded out
    // to whole columns (their reach already covers the rounding of the
    // sampler and of these products); inward a column each side is dropped
    // beyond rounding in.
    constexpr double kFar = double(1 << 30);
    const double spare = outward ? 0.0 : -1.0;
    Rows left = low - 0.5;
    Rows right = high - 0.5;
#if QUARVEL_BLOCK_ROWS_AVX2
    left = __builtin_ia32_roundpd256(left, 0x9);
    right = __builtin_ia32_roundpd256(right, 0xA);
#else
    for (int r = 0; r < kBoundRows; ++r) {
        left[r] = std::floor(left[r]);
        right[r] = std::ceil(right[r]);
    }
#endif
    left -= spare;
    right += spare;
    left = left > -kFar ? (left < kFar ? left : kFar) : -kFar;
    right = right > -kFar ? (right < kFar ? right : kFar) : -kFar;
    // A row that fails holds (in range) nothing.
    left = fail ? Rows{} + 1.0 : left;
    right = fail ? Rows{} : right;
    const RowInts first = __builtin_convertvector(left, RowInts);
    const RowInts last = __builtin_convertvector(right, RowInts);
    std::memcpy(columns.first, &first, sizeof(first));
    std::memcpy(columns.last, &last, sizeof(last));
}

// The lanes of the sampler below.
using TipFloats = float __attribute__((vector_size(4 * kBlendBlock)));
using TipInts = int32_t __attribute__((vector_size(4 * kBlendBlock)));
using TipHalves = uint16_t __attribute__((vector_size(4 * kBlendBlock)));

// What the sampler holds fixed over one dab.
struct TipSampler {
    // The neighbour words from the padding's corner.
    const uint32_t* padded = nullptr;
    int step = 0;
    float width = 0.0f;
    float height = 0.0f;
};

// Pixels i to i + m - 1 of a row of a dab (m from 1 to kBlendBlock), the
// tip sampled where their centres map (fu: their dab columns, origin: the
// row's) and blended: the bytes sampleRow and blendPlainRow give them.
template <bool FlowPressure, bool MinFlow>
QUARVEL_BLOCK_ROWS_TARGET inline QUARVEL_ALWAYS_INLINE uint32_t
sampledBlock(const TipSampler& tip, const ImageOps::AffineLinearWarp1::RowOrigin& origin, const PlainRow& row,
             TipFloats fu, int i, int m, uint32_t ditherIndex) {
    using Floats = TipFloats;
    using Ints = TipInts;
    using Halves = TipHalves;
    const float width = tip.width;
    const float height = tip.height;
    const int step = tip.step;
    const uint32_t* padded = tip.padded;
    const Floats sx = origin.x + origin.xStep * fu;
    const Floats sy = origin.y + origin.yStep * fu;
    const Ints inside = (sx >= 0.0f) & (sx < width) & (sy >= 0.0f) & (sy < height);
    // Outside the tip a lane is held to its repeated edge, so that it reads
    // inside the neighbour words (a NaN too); its sample is dropped.
    Floats cx = sx > -0.5f ? sx : -0.5f;
    cx = cx < width ? cx : width;
    Floats cy = sy > -0.5f ? sy : -0.5f;
    cy = cy < height ? cy : height;
    const Ints fixedX = __builtin_convertvector((cx + 0.5f) * 256.0f, Ints);
    const Ints fixedY = __builtin_convertvector((cy + 0.5f) * 256.0f, Ints);
    // Not negative: unsigned, the offsets need no widening.
    const Lanes index = Lanes((fixedY >> 8) * step + (fixedX >> 8));
    Ints quad;
    for (int k = 0; k < kBlendBlock; ++k)
        quad[k] = int32_t(padded[index[k]]);
    const Ints fx = fixedX & 255;
    const Ints fy = fixedY & 255;
    // The upper pair t00, t01 and the lower t10, t11 mixed along x at once,
    // each in a 16-bit half of the lane: t0 x 256 + (t1 - t0) x fx lies in
    // 0 to 65280, so the sums taken modulo 2^16 are exact.
    const Lanes words = reinterpret_cast<const Lanes&>(quad);
    const Halves left = std::bit_cast<Halves>(words & 0x00FF00FFu);
    const Halves right = std::bit_cast<Halves>((words >> 8) & 0x00FF00FFu);
    const Halves weight = std::bit_cast<Halves>(Lanes(fx) * 0x00010001u);
    const Lanes mixed = std::bit_cast<Lanes>(Halves(left << 8) + Halves((right - left) * weight));
    const Ints upper = Ints(mixed & 0xFFFFu);
    const Ints lower = Ints(mixed >> 16);
    const Ints sample = (upper * 256 + (lower - upper) * fy + 32768) >> 16;
    const Lanes raw = reinterpret_cast<const Lanes&>(sample) << 8;
    // A whole block lies in the tile row (no lanes past the pixels, none
    // moved round).
    if (m == kBlendBlock)
        return writeBlock(row, row.pixels + 4 * i, scaleBlock<FlowPressure, MinFlow>(row, inside ? raw : Lanes{}),
                          ditherIndex);
    return blendPlainBlock<FlowPressure>(row, inside ? raw : Lanes{}, i, m, ditherIndex);
}

// The rows y0 to y1 - 1 and columns x0 to x1 - 1 (canvas pixels, inside one
// tile) of a dab with a resampled tip whose warp reads neighbour words, the
// tip sampled and blended a block of pixels at a time as sampleRow and
// blendPlainRow do it, with the same bytes: the columns whose centre maps
// outside the tip take no paint, as those sampleRow leaves unwritten.
// Columns beyond the tip's reach are not visited: they sample zero, which
// paints nothing and moves no dither entry on. Returns the dither index
// after the last written pixel.
template <bool FlowPressure, bool MinFlow>
QUARVEL_BLOCK_ROWS_TARGET inline QUARVEL_ALWAYS_INLINE uint32_t tipRows(const RenderSetup& setup,
                                                                        const SampleInfo& info, const DabReach& reach,
                                                                        uint8_t* tilePixels, int x0, int x1, int y0,
                                                                        int y1, uint32_t flow16, uint32_t pressure16,
                                                                        uint32_t ditherIndex) {
    const ImageOps::AffineLinearWarp1& warp = info.tipWarp;
    TipSampler sampler;
    sampler.step = warp.sourceWidth() + 2;
    sampler.padded = warp.quads() - sampler.step - 1;
    sampler.width = float(warp.sourceWidth());
    sampler.height = float(warp.sourceHeight());
    static_assert(kBlendBlock == 8);
    const TipFloats lane = {0, 1, 2, 3, 4, 5, 6, 7};
    const Lanes core = Lanes{} + uint32_t(reach.coreValue) * 256u;
    // A whole block in the core writes every pixel under the core's
    // coverage, the same for the dab (none where that comes to 0).
    const uint32_t coreScaled = scaleCoverage<FlowPressure>(uint32_t(reach.coreValue) * 256u, flow16, pressure16,
                                                            setup.flowJitter ? setup.minFlow16 : 0u);
    const Lanes coreCover = Lanes{} + coreScaled;
    const Lanes coreUncovered = Lanes{} + (kFullCoverage - coreScaled);
    if (!reach.any)
        return ditherIndex;
    RowColumns reached;
    RowColumns cored;
    for (int py = y0; py < y1; ++py) {
        const int v = py - info.y;
        const int r = (py - y0) % kBoundRows;
        if (r == 0) {
            boundedColumns(reach, reach.lo, reach.hi, v, true, reached);
            if (reach.core)
                boundedColumns(reach, reach.coreLo, reach.coreHi, v, false, cored);
        }
        int first = reached.first[r];
        int last = reached.last[r];
        if (first > last)
            continue;
        first = std::max(first, x0 - info.x);
        last = std::min(last, x1 - 1 - info.x);
        if (first > last)
            continue;
        const ImageOps::AffineLinearWarp1::RowOrigin origin = warp.rowOrigin(v);
        const int px = info.x + first;
        const PlainRow row =
            plainRow(setup, tilePixels + Tile::pixelOffset(px, py), px & (Tile::kSize - 1), flow16, pressure16);
        const int n = last - first + 1;
        // Blocks from coreFirst to coreLast (counted from first) lie in the
        // core.
        int coreFirst = n;
        int coreLast = -1;
        if (reach.core && cored.first[r] <= cored.last[r]) {
            coreFirst = cored.first[r] - first;
            coreLast = cored.last[r] - (first + kBlendBlock - 1);
        }
        // The blocks (at multiples of kBlendBlock) before the core's first,
        // those in the core up to coreEnd, and those after.
        int coreBegin = n;
        int coreEnd = n;
        if (coreFirst <= coreLast) {
            coreBegin = std::clamp((coreFirst + kBlendBlock - 1) & ~(kBlendBlock - 1), 0, n);
            coreEnd = std::min(n, coreLast + 1);
        }
        // Dab columns are whole numbers below 2^24: exact as floats, and so
        // are their sums.
        TipFloats fu = float(first) + lane;
        int i = 0;
        for (; i < coreBegin; i += kBlendBlock, fu += float(kBlendBlock))
            ditherIndex = sampledBlock<FlowPressure, MinFlow>(sampler, origin, row, fu, i, std::min(kBlendBlock, n - i),
                                                              ditherIndex);
        for (; i < coreEnd; i += kBlendBlock, fu += float(kBlendBlock)) {
            const int m = std::min(kBlendBlock, n - i);
            if (m < kBlendBlock)
                ditherIndex = blendPlainBlock<FlowPressure>(row, core, i, m, ditherIndex);
            else if (coreScaled != 0)
                ditherIndex = writeFullBlock(row, row.pixels + 4 * i, coreCover, coreUncovered, ditherIndex);
        }
        for (; i < n; i += kBlendBlock, fu += float(kBlendBlock))
            ditherIndex = sampledBlock<FlowPressure, MinFlow>(sampler, origin, row, fu, i, std::min(kBlendBlock, n - i),
                                                              ditherIndex);
    }
    return ditherIndex;
}

#define QUARVEL_TIP_ROWS(name, flowPressure, minFlow)                                                                  \
    QUARVEL_BLOCK_ROWS_TARGET uint32_t name(const RenderSetup& setup, const SampleInfo& info, const DabReach& reach,   \
                                            uint8_t* tilePixels, int x0, int x1, int y0, int y1, uint32_t flow16,      \
                                            uint32_t pressure16, uint32_t ditherIndex) {                               \
        return tipRows<flowPressure, minFlow>(setup, info, reach, tilePixels, x0, x1, y0, y1, flow16, pressure16,      \
                                              ditherIndex);                                                            \
    }
QUARVEL_TIP_ROWS(blendTipRows, false, false)
QUARVEL_TIP_ROWS(blendTipRowsPressure, true, false)
QUARVEL_TIP_ROWS(blendTipRowsMinFlow, false, true)
QUARVEL_TIP_ROWS(blendTipRowsPressureMinFlow, true, true)
#undef QUARVEL_TIP_ROWS

using TipRowsFunction = uint32_t (*)(const RenderSetup&, const SampleInfo&, const DabReach&, uint8_t*, int, int, int,
                                     int, uint32_t, uint32_t, uint32_t);

using BlendRowFunction = uint32_t (*)(const RenderSetup&, RowCoverage, int, uint8_t*, const uint8_t*, const uint8_t*,
                                      int, uint32_t, uint32_t, uint32_t);

// The row loops of a call's set-up, for coverage values and for tip bytes.
struct BlendRows {
    BlendRowFunction values = nullptr;
    BlendRowFunction tipBytes = nullptr;
    // Whether tipBytes reads RowCoverage::tipScaled.
    bool tipScaled = false;
    // The whole of a dab in a tile for a tip read from neighbour words, or
    // null where the row loops take it.
    TipRowsFunction tipRows = nullptr;
};

template <LockMode Lock, bool Paper, bool FlowPressure>
BlendRows blendRowsFor() {
    BlendRows rows;
    rows.values = blendRow<Lock, Paper, FlowPressure, false>;
    rows.tipBytes = blendRow<Lock, Paper, FlowPressure, true>;
    rows.tipScaled = !Paper;
    return rows;
}

template <LockMode Lock, bool Paper>
BlendRows blendRowsFor(bool flowPressure) {
    return flowPressure ? blendRowsFor<Lock, Paper, true>() : blendRowsFor<Lock, Paper, false>();
}

template <LockMode Lock>
BlendRows blendRowsFor(bool paper, bool flowPressure) {
    return paper ? blendRowsFor<Lock, true>(flowPressure) : blendRowsFor<Lock, false>(flowPressure);
}

// Chosen once per call so that no pixel tests what the whole call has fixed.
BlendRows blendRowsFor(const RenderSetup& setup) {
    const bool paper = setup.paper != nullptr;
    if (!setup.hasLock && !paper && blockRowsPayOff()) {
        BlendRows rows;
        rows.values = setup.flowFollowsPressure ? blendPlainValuesPressure : blendPlainValues;
        rows.tipBytes = setup.flowFollowsPressure ? blendPlainTipPressure : blendPlainTip;
        // Flow jitter raises every coverage to the minimum flow.
        if (setup.flowJitter)
            rows.tipRows = setup.flowFollowsPressure ? blendTipRowsPressureMinFlow : blendTipRowsMinFlow;
        else
            rows.tipRows = setup.flowFollowsPressure ? blendTipRowsPressure : blendTipRows;
        return rows;
    }
    if (!setup.hasLock)
        return blendRowsFor<LockMode::None>(paper, setup.flowFollowsPressure);
    if (setup.lockByColor)
        return blendRowsFor<LockMode::Color>(paper, setup.flowFollowsPressure);
    return blendRowsFor<LockMode::Alpha>(paper, setup.flowFollowsPressure);
}

// A dab and what its tile jobs derive from it, worked out once per dab.
struct Dab {
    SampleInfo info;
    Ellipse ellipse;
    // For a resampled tip read from neighbour words.
    DabReach reach;
};

// One tile of one dab: tile column tx and row ty; lockTile is the lock
// layer's tile at the same key (null when there is none).
void renderTile(const RenderSetup& setup, const BlendRows& blend, const Dab& dab, Tile& tile, int tx, int ty,
                const Tile* lockTile, uint32_t ditherIndex) {
    tile.empty = false;
    if (!tile.pixels)
        return;
    if (setup.hasLock && (!lockTile || !lockTile->pixels))
        return;
    const SampleInfo& info = dab.info;
    const int ox = tx * Tile::kSize;
    const int oy = ty * Tile::kSize;
    const int x0 = std::max(info.x, ox);
    const int x1 = std::min(info.x + info.width, ox + Tile::kSize);
    const int y0 = std::max(info.y, oy);
    const int y1 = std::min(info.y + info.height, oy + Tile::kSize);
    if (x0 >= x1 || y0 >= y1)
        return;
    const int n = x1 - x0;
    const uint32_t flow16 = static_cast<uint32_t>(info.flow);
    const uint32_t pressure16 = static_cast<uint32_t>(info.pressure);
    // A block more than a row, which the plain row loop may read (and
    // ignore) past the pixels it is given.
    // Only the one in use is cleared: the row loops write values up to n
    // for every row, the warp only its run.
    uint32_t values[Tile::kSize + kBlendBlock];
    uint8_t tipBytes[Tile::kSize + kBlendBlock];
    RowCoverage coverage;
    BlendRowFunction blendRow = blend.values;
    if (info.tip == DabTip::Resampled && blend.tipRows && info.tipWarp.quads()) {
        blend.tipRows(setup, info, dab.reach, tile.pixels, x0, x1, y0, y1, flow16, pressure16, ditherIndex);
        return;
    }
    uint32_t tipScaled[256];
    if (info.tip == DabTip::Resampled) {
        std::fill(std::begin(tipBytes), std::end(tipBytes), uint8_t(0));
        coverage.tipBytes = tipBytes;
        blendRow = blend.tipBytes;
        if (blend.tipScaled) {
            const uint32_t minFlow16 = setup.flowJitter ? setup.minFlow16 : 0u;
            for (uint32_t b = 0; b < 256; ++b) {
                tipScaled[b] = setup.flowFollowsPressure
                                   ? scaleCoverage<true>(b * 256u, flow16, pressure16, minFlow16)
                                   : scaleCoverage<false>(b * 256u, flow16, pressure16, minFlow16);
            }
            coverage.tipScaled = tipScaled;
        }
    } else {
        coverage.values = values;
        std::fill(values + n, std::end(values), 0u);
        if (info.tip == DabTip::Solid)
            std::fill(values, values + n, uint32_t(info.tipGrey) * 256u);
    }

    for (int py = y0; py < y1; ++py) {
        // Pixels first to first + count - 1 of the row can be covered.
        int first = 0;
        int count = n;
        if (info.tip == DabTip::Resampled) {
            // Beyond the run the warp writes the tip is transparent.
            const ImageOps::AffineLinearWarp1::Run run = info.tipWarp.sampleRow(py - info.y, x0 - info.x, n, tipBytes);
            first = run.first - (x0 - info.x);
            count = run.count;
            if (count <= 0)
                continue;
        } else if (info.tip == DabTip::None) {
            const CoveredRun run = ellipseRow(info, dab.ellipse, py, x0, n, values);
            first = run.first;
            count = run.count;
            if (count <= 0)
                continue;
        }
        const int px = x0 + first;
        uint8_t* row = tile.pixels + Tile::pixelOffset(px, py);
        const uint8_t* lockRow = setup.hasLock ? lockTile->pixels + Tile::pixelOffset(px, py) : nullptr;
        // The paper is anchored to the canvas origin, so it repeats with
        // non-negative remainders.
        const uint8_t* paperRow = nullptr;
        int paperColumn = 0;
        if (setup.paper) {
            const int paperY = ((py % setup.paperHeight) + setup.paperHeight) % setup.paperHeight;
            paperRow = setup.paper + size_t(paperY) * size_t(setup.paperWidth);
            paperColumn = ((px % setup.paperWidth) + setup.paperWidth) % setup.paperWidth;
        }
        RowCoverage rowCoverage = coverage;
        rowCoverage.tileColumn = px & (Tile::kSize - 1);
        if (rowCoverage.values)
            rowCoverage.values += first;
        if (rowCoverage.tipBytes)
            rowCoverage.tipBytes += first;
        ditherIndex =
            blendRow(setup, rowCoverage, count, row, lockRow, paperRow, paperColumn, flow16, pressure16, ditherIndex);
    }
}

// The tip's warp by M = Ro x Sc moved to the positive quadrant, its
// coefficients and the size of the rectangle it fills; false when the warp
// cannot be made.
bool tipWarp(const GreyPlane& tip, const uint8_t* padded, const uint32_t* quads, float scaleX, float scaleY,
             float rotation, ImageOps::AffineLinearWarp1& warp, int& w, int& h, double (&coeffs)[2][3]) {
    const float c = std::cos(rotation);
    const float s = std::sin(rotation);
    coeffs[0][0] = double(c * scaleX);
    coeffs[0][1] = double(s * scaleY);
    coeffs[0][2] = 0.0;
    coeffs[1][0] = double(-s * scaleX);
    coeffs[1][1] = double(c * scaleY);
    coeffs[1][2] = 0.0;
    double bound[2][2];
    ImageOps::affineBound(tip.width, tip.height, coeffs, bound);
    const double width = std::ceil(bound[1][0] - bound[0][0]);
    const double height = std::ceil(bound[1][1] - bound[0][1]);
    if (!(width >= 1.0 && height >= 1.0 && width <= double(kMaxDabSide) && height <= double(kMaxDabSide)))
        return false;
    coeffs[0][2] = -std::ceil(bound[0][0]);
    coeffs[1][2] = -std::ceil(bound[0][1]);
    w = int(width);
    h = int(height);
    return warp.init(tip.pixels, size_t(tip.width), tip.width, tip.height, w, coeffs, padded, quads);
}

// The dabs queued on one tile: entries first to first + count - 1 of the
// grouped queue, in stroke order.
struct TileQueue {
    int key = 0;
    Tile* tile = nullptr;
    const Tile* lock = nullptr;
    uint32_t first = 0;
    uint32_t count = 0;
};

// One dab on one tile, with the dither start drawn for it.
struct QueuedDab {
    uint32_t queue = 0;
    uint32_t dab = 0;
    uint32_t ditherStart = 0;
};

// What a call works in, kept by each thread from call to call so that a
// stroke's dabs allocate nothing once the buffers have grown to its size.
struct RenderScratch {
    std::vector<Dab> dabs;
    std::vector<int> dabKeys;
    std::vector<TileQueue> queues;
    // Every dab on every tile in the order the dabs came.
    std::vector<QueuedDab> issued;
    // The same grouped by tile, stroke order kept within each tile.
    std::vector<QueuedDab> grouped;
    // Open-addressing map from tile key to queue index + 1 (0: free); its
    // size is a power of two at least twice the queue count.
    std::vector<uint32_t> queueSlots;
    // The call's tip with its edges repeated, as bytes or as neighbour words.
    std::vector<uint8_t> paddedTip;
    std::vector<uint32_t> tipQuads;

    void clear() {
        dabs.clear();
        queues.clear();
        issued.clear();
        std::fill(queueSlots.begin(), queueSlots.end(), 0u);
    }

    // A call far larger than strokes usually are gives its memory back.
    void trim() {
        constexpr size_t kKeptEntries = size_t(1) << 18;
        if (issued.capacity() > kKeptEntries || dabs.capacity() > kKeptEntries / 16) {
            dabs = {};
            queues = {};
            issued = {};
            grouped = {};
            queueSlots = {};
            paddedTip = {};
            tipQuads = {};
        }
    }

    static size_t slotOf(int key, size_t mask) { return (uint32_t(key) * 2654435761u) & mask; }

    void growSlots() {
        std::vector<uint32_t> slots(std::max<size_t>(64, queueSlots.size() * 2), 0u);
        const size_t mask = slots.size() - 1;
        for (size_t q = 0; q < queues.size(); ++q) {
            size_t i = slotOf(queues[q].key, mask);
            while (slots[i] != 0)
                i = (i + 1) & mask;
            slots[i] = uint32_t(q + 1);
        }
        queueSlots.swap(slots);
    }

    // The queue of the tile at key, made (with its tile) when it is new.
    uint32_t queueOf(int key, Layer& target, const Layer* lockLayer) {
        if ((queues.size() + 1) * 2 > queueSlots.size())
            growSlots();
        const size_t mask = queueSlots.size() - 1;
        size_t i = slotOf(key, mask);
        while (queueSlots[i] != 0) {
            const uint32_t q = queueSlots[i] - 1;
            if (queues[q].key == key)
                return q;
            i = (i + 1) & mask;
        }
        TileQueue queue;
        queue.key = key;
        queue.tile = target.getTileCreateIfNull(Tile::keyX(key), Tile::keyY(key)).get();
        queue.lock = lockLayer ? lockLayer->getTile(Tile::keyX(key), Tile::keyY(key)).get() : nullptr;
        queues.push_back(queue);
        queueSlots[i] = uint32_t(queues.size());
        return uint32_t(queues.size() - 1);
    }

    // Groups the issued entries by tile, keeping their order within a tile.
    void group() {
        uint32_t next = 0;
        for (TileQueue& queue : queues) {
            queue.first = next;
            next += queue.count;
            queue.count = 0;
        }
        grouped.resize(issued.size());
        for (const QueuedDab& entry : issued) {
            TileQueue& queue = queues[entry.queue];
            grouped[queue.first + queue.count++] = entry;
        }
    }
};

// Scratch buffers of finished calls, lent to the next ones. A lease rather
// than one per thread: a thread waiting for its tile jobs may run another
// call's work meanwhile, and a call must never share its buffers.
// Guards scratchPool and scratchCount.
std::mutex scratchPoolMutex;
std::vector<std::unique_ptr<RenderScratch>> scratchPool;
// Every scratch ever made; the pool keeps room for all of them, so that
// giving one back never allocates.
size_t scratchCount = 0;

class ScratchLease {
public:
    ScratchLease() {
        std::lock_guard<std::mutex> lock(scratchPoolMutex);
        if (!scratchPool.empty()) {
            m_scratch = std::move(scratchPool.back());
            scratchPool.pop_back();
        } else {
            scratchPool.reserve(scratchCount + 1);
            m_scratch = std::make_unique<RenderScratch>();
            scratchCount += 1;
        }
        m_scratch->clear();
    }
    ~ScratchLease() {
        m_scratch->trim();
        std::lock_guard<std::mutex> lock(scratchPoolMutex);
        scratchPool.push_back(std::move(m_scratch));
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    RenderScratch& operator*() { return *m_scratch; }

private:
    std::unique_ptr<RenderScratch> m_scratch;
};

} // namespace

const uint32_t* BrushRendering::ditherLookupMult() {
    ensureDitherTables();
    return ditherLookupMultTable;
}

const uint32_t* BrushRendering::ditherLookupAdd() {
    ensureDitherTables();
    return ditherLookupAddTable;
}

uint8_t BrushRendering::ditherAlpha(uint32_t v, int index) {
    ensureDitherTables();
    const int i = index & kDitherMask;
    const uint32_t alpha8 = (v >> 8) + ((v & 255u) >= ditherThresholdTable[i] ? 1u : 0u);
    return static_cast<uint8_t>(std::min(alpha8, 255u));
}

void BrushRendering::brushRender(std::shared_ptr<Layer> target, std::unordered_set<int>& tileKeys,
                                 const std::vector<G3D::Vector2>& points, const std::vector<float>& pressures,
                                 const std::vector<G3D::Vector2>& tilts, const G3D::Vector2& previousPoint,
                                 const G3D::Vector2& pressDirection, std::shared_ptr<Layer> lockLayer, bool eraser,
                                 const G3D::Color3& paintColor, const G3D::Color3& lockColor,
                                 std::shared_ptr<BrushPreset> preset, int seed) {
    if (!target || !preset || points.empty() || !(preset->radius() > 0.0f))
        return;
    const BrushPreset& brush = *preset;

    // All random numbers of the call come from one state held for the call.
    std::unique_lock<std::mutex> sharedSequence;
    G3D::Random ownSequence(static_cast<uint32_t>(seed), false);
    G3D::Random* random = &ownSequence;
    if (seed == kContinueSequence) {
        sharedSequence = std::unique_lock<std::mutex>(randomGenMutex);
        random = &randomGen;
    }
    ensureDitherTables();

    RenderSetup setup;
    if (!eraser) {
        setup.paint[0] = toByte(paintColor.r);
        setup.paint[1] = toByte(paintColor.g);
        setup.paint[2] = toByte(paintColor.b);
    }
    setup.hasLock = lockLayer != nullptr;
    setup.lock[0] = toByte(lockColor.r);
    setup.lock[1] = toByte(lockColor.g);
    setup.lock[2] = toByte(lockColor.b);
    setup.lockByColor = setup.lock[0] != 0 || setup.lock[1] != 0 || setup.lock[2] != 0;

    const size_t count = points.size();
    const bool withPressure = pressures.size() == count;
    const bool radiusPressure = withPressure && brush.radiusDynamics() == BrushDynamicsPressure;
    const bool shapePressure = withPressure && brush.shapeDynamics() == BrushDynamicsPressure;
    const bool rotationPressure = withPressure && brush.rotationDynamics() == BrushDynamicsPressure;
    const bool positionPressure = withPressure && brush.positionDynamics() == BrushDynamicsPressure;
    setup.flowFollowsPressure = withPressure && brush.flowDynamics() == BrushDynamicsPressure;
    const bool rotationTilt = brush.rotationDynamics() == BrushDynamicsTilt && tilts.size() == count;
    const bool rotationDirection = brush.rotationDynamics() == BrushDynamicsDirection;
    // Every press direction turns the dabs, whichever way it points; a zero
    // direction gives atan2f(0, 0) = 0 and so turns nothing.
    const bool initialAngle = brush.rotationDynamics() == BrushDynamicsInitialDirection;
    const float initialRotation = initialAngle ? std::atan2(pressDirection.x, pressDirection.y) : 0.0f;

    const uint32_t flow16 = toFraction(brush.flow());
    setup.minFlow16 = (toFraction(brush.flowMin()) * flow16) >> 16;
    const uint32_t flowRange = (toFraction(brush.flowJitter()) * flow16) >> 16;
    setup.flowJitter = brush.flowJitter() > 0.0f;
    const float rotationSpan = brush.rotationJitter() * kPi;
    const bool needsDirection = brush.positionXJitter() > 0.0f || brush.positionYJitter() > 0.0f || rotationDirection;

    // Tip and paper are fetched once, on this thread.
    GreyPlane tip;
    bool useTip = false;
    float g = 0.0f;
    float ax = 1.0f;
    float ay = 1.0f;
    std::shared_ptr<SimpleImage> tipImage = brush.sampleTextureActive() ? preset->sampleTextureAdjusted() : nullptr;
    if (tipImage && greyPlane(*tipImage, tip)) {
        useTip = true;
        g = float(brush.sampleTextureAdjustedAverage());
        const float tw0 = float(tip.width);
        const float th0 = float(tip.height);
        if (tw0 < th0)
            ax = tw0 / th0;
        else if (tw0 > 0.0f)
            ay = th0 / tw0;
        else
            ax = ay = 0.0f;
    }
    GreyPlane paper;
    std::shared_ptr<SimpleImage> paperImage = preset->patternTextureAdjusted();
    if (brush.patternTextureActive() && paperImage && greyPlane(*paperImage, paper) && paper.pixels) {
        setup.paper = paper.pixels;
        setup.paperWidth = paper.width;
        setup.paperHeight = paper.height;
        setup.paperOpacity16 = toFraction(brush.patternTextureOpacity());
        setup.combine = paperCombine(brush.patternTextureMode());
    }

    ScratchLease lease;
    RenderScratch& scratch = *lease;
    // The rectangles of the dabs drawn.
    G3D::Rect2D painted;
    // A tip up to this many pixels is resampled from a copy with its edges
    // repeated, which is quicker to read; a larger one would cost more to
    // copy on every call than it saves. Up to the smaller size, and when the
    // call's dabs may sample many times the tip's pixels, the copy holds each
    // pixel's neighbours beside it: quicker again, but slower to make.
    constexpr int64_t kMaxPaddedTip = int64_t(512) * 512;
    constexpr int64_t kMaxQuadTip = int64_t(128) * 128;
    constexpr double kQuadWorkPerTipPixel = 16.0;
    const uint8_t* paddedTip = nullptr;
    const uint32_t* tipQuads = nullptr;
    // Where the tip is not clear, for a tip read from neighbour words.
    TipReach reach;
    const int64_t tipPixels = int64_t(tip.width) * int64_t(tip.height);
    const double dabSide = 2.0 * double(brush.radius()) + 1.0;
    const bool manySamples = double(count) * dabSide * dabSide >= kQuadWorkPerTipPixel * double(tipPixels);
    if (useTip && tip.pixels && tipPixels <= kMaxQuadTip && manySamples) {
        ImageOps::neighbourQuads1(tip.pixels, size_t(tip.width), tip.width, tip.height, scratch.tipQuads);
        tipQuads = scratch.tipQuads.data();
        reach = tipReach(tip);
    } else if (useTip && tip.pixels && tipPixels <= kMaxPaddedTip) {
        ImageOps::padReplicated1(tip.pixels, size_t(tip.width), tip.width, tip.height, scratch.paddedTip);
        paddedTip = scratch.paddedTip.data();
    }

    for (size_t i = 0; i < count; ++i) {
        Dab dab;
        SampleInfo& info = dab.info;
        G3D::Vector2 pos = points[i];
        const float p = withPressure ? pressures[i] : 1.0f;
        info.pressure = int(toFraction(p));

        float r = (radiusPressure ? p : 1.0f) * brush.radius();
        if (brush.radiusJitter() > 0.0f)
            r = r - random->uniform() * r * brush.radiusJitter();
        const float R =
            brush.radiusMin() > 0.0f ? r * (1.0f - brush.radiusMin()) + brush.radius() * brush.radiusMin() : r;
        if (!(R > 0.0f))
            continue;

        G3D::Vector2 d;
        float len = 0.0f;
        if (needsDirection) {
            G3D::Vector2 prev;
            G3D::Vector2 next;
            if (count == 1) {
                prev = previousPoint;
                next = points[0];
            } else {
                prev = i == 0 ? previousPoint : points[i - 1];
                next = i + 1 == count ? points[i] : points[i + 1];
            }
            d = next - prev;
            len = d.length();
            if (len != 0.0f)
                d = d / len;
        }

        float s = (shapePressure ? p : 1.0f) * brush.shape();
        if (brush.shapeJitter() > 0.0f)
            s = s - random->uniform() * s * brush.shapeJitter();
        const float S = brush.shapeMin() > 0.0f ? s * (1.0f - brush.shapeMin()) + brush.shape() * brush.shapeMin() : s;

        float rot = brush.rotation();
        if (rotationSpan > 0.0f)
            rot += random->uniform(-rotationSpan, rotationSpan);
        if (rotationPressure)
            rot = rot * p;
        // A zero tilt (no tilt from the pen) has no direction and turns nothing.
        if (rotationTilt && !tilts[i].isZero()) {
            const G3D::Vector2 t = tilts[i] / tilts[i].length();
            rot = rot - t.angle() + kHalfPi;
        }
        if (initialAngle)
            rot += initialRotation;
        if (rotationDirection && len > 0.0f)
            rot += std::atan2(d.x, d.y);

        uint32_t f16 = flow16;
        if (brush.flowJitter() > 0.0f)
            f16 = (flow16 - flowRange) + uint32_t(random->integer(0, int(flowRange)));

        float F = 1.0f - brush.fallOff();
        if (brush.fallOffJitter() > 0.0f)
            F = random->uniform(-1.0f, 1.0f) * brush.fallOffJitter() + (1.0f - brush.fallOff());

        if (len > 0.0f) {
            const float q = positionPressure ? p : 1.0f;
            if (brush.positionXJitter() > 0.0f)
                pos += G3D::Vector2(d.y, d.x) * (random->uniform(-1.0f, 1.0f) * brush.positionXJitter() * R * q);
            if (brush.positionYJitter() > 0.0f)
                pos += d * (random->uniform(-1.0f, 1.0f) * brush.positionYJitter() * R * q);
        }

        if (!(R < float(kMaxDabSide)))
            continue;
        // The rectangle, in 64 bits until it is known to fit; a centre that
        // no rectangle can hold ends the stroke like one reaching too far.
        if (!(std::fabs(pos.x) < kMaxCentre && std::fabs(pos.y) < kMaxCentre))
            break;
        const int64_t c = int64_t(std::ceil(R));
        const int64_t cx = int64_t(std::floor(pos.x));
        const int64_t cy = int64_t(std::floor(pos.y));
        int64_t x = cx - c;
        int64_t y = cy - c;
        int64_t width = 2 * c + 1;
        int64_t height = 2 * c + 1;
        if (useTip) {
            const float D = 2.0f * R + 1.0f;
            const float TW = ax < 1.0f ? ax * D : D;
            const float TH = ay < 1.0f ? ay * D : D;
            const int64_t W = ax < 1.0f ? int64_t(std::ceil(TW)) : 2 * c + 1;
            const int64_t H = ay < 1.0f ? int64_t(std::ceil(TH)) : 2 * c + 1;
            if (W < 4 || H < 4) {
                info.tip = DabTip::Solid;
                if (W >= 1 && H >= 1) {
                    info.tipGrey = uint8_t(g);
                    width = W;
                    height = H;
                } else {
                    info.tipGrey = uint8_t(std::min(2.0f * R * g, 255.0f));
                    width = height = 1;
                }
            } else {
                int w = 0;
                int h = 0;
                double coeffs[2][3];
                if (!tipWarp(tip, paddedTip, tipQuads, TW / float(tip.width), TH / float(tip.height) * S, rot,
                             info.tipWarp, w, h, coeffs))
                    continue;
                if (info.tipWarp.quads())
                    dab.reach = dabReach(reach, coeffs);
                info.tip = DabTip::Resampled;
                width = w;
                height = h;
            }
            x = cx - width / 2;
            y = cy - height / 2;
        }
        if (width > kMaxDabSide || height > kMaxDabSide)
            continue;
        if (x < INT_MIN || y < INT_MIN || x > INT_MAX || y > INT_MAX)
            break;

        int firstX, firstY, lastX, lastY;
        Layer::rectTileRange(int(x), int(y), int(width), int(height), firstX, firstY, lastX, lastY);
        scratch.dabKeys.clear();
        for (int tx = firstX; tx <= lastX; ++tx) {
            for (int ty = firstY; ty <= lastY; ++ty)
                scratch.dabKeys.push_back(Tile::key(tx, ty));
        }
        tileKeys.insert(scratch.dabKeys.begin(), scratch.dabKeys.end());
        if (x >= INT_MAX - width || y >= INT_MAX - height)
            break;

        info.position = pos;
        info.radius = R;
        info.shape = S;
        info.rotation = rot;
        info.flow = int(f16);
        info.fallOff = F;
        info.x = int(x);
        info.y = int(y);
        info.width = int(width);
        info.height = int(height);
        painted.merge(G3D::Rect2D::xywh(float(info.x), float(info.y), float(info.width), float(info.height)));
        if (info.tip == DabTip::None)
            dab.ellipse = ellipseOf(info);

        // Tiles are made, and dither starts drawn, here in key order, so the
        // jobs only look up and never draw.
        std::sort(scratch.dabKeys.begin(), scratch.dabKeys.end());
        const uint32_t dabIndex = uint32_t(scratch.dabs.size());
        scratch.dabs.push_back(dab);
        for (int key : scratch.dabKeys) {
            const uint32_t queue = scratch.queueOf(key, *target, lockLayer.get());
            uint32_t start = uint32_t(random->integer(0, INT_MAX)) / kDitherStartDivisor;
            if (start == uint32_t(kDitherTableSize))
                start = 0;
            scratch.queues[queue].count += 1;
            scratch.issued.push_back({queue, dabIndex, start});
        }
    }

    // Each tile runs through its dabs in stroke order, the tiles in parallel.
    scratch.group();
    const BlendRows blend = blendRowsFor(setup);
    Dispatch::apply(scratch.queues.size(), [&](size_t q) {
        const TileQueue& queue = scratch.queues[q];
        const int tx = Tile::keyX(queue.key);
        const int ty = Tile::keyY(queue.key);
        for (uint32_t k = 0; k < queue.count; ++k) {
            const QueuedDab& entry = scratch.grouped[queue.first + k];
            renderTile(setup, blend, scratch.dabs[entry.dab], *queue.tile, tx, ty, queue.lock, entry.ditherStart);
        }
    });
    // The layer's box takes in every dab's rectangle, so that it still covers
    // every pixel with alpha: compositing visits only what the box covers.
    if (!painted.isEmpty()) {
        G3D::Rect2D box = target->boundingBox();
        box.merge(painted);
        target->setBoundingBox(box);
    }
}
