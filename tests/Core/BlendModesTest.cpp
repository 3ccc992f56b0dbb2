/*
 * Checks the 16-bit layer blend functions and the compositing rule alphaComp in a chain, where
 * each link relies on the one before. Hand-worked tables fix the one-channel functions and the
 * composited pixels. Plain integer divisions then check the helpers that avoid dividing, and the
 * one-channel forms in turn serve as the expected values for the eight-lane and byte forms. A
 * deliberate change to a blend formula therefore needs new numbers in the tables, while the
 * comparisons further down follow the one-channel function by themselves.
 */
#include "Core/BlendModes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace BlendModesTestCases {

namespace {

// Backdrop a and source b of every row below, on the 16-bit scale (8-bit x 256
// where it matters); the middle pairs sit on both sides of the 32767 split.
constexpr std::array<std::pair<unsigned int, unsigned int>, 9> kInputs = {{
    {0, 0},
    {65280, 65280},
    {32768, 16384},
    {16384, 49152},
    {51200, 12800},
    {40000, 32767},
    {40000, 32768},
    {32767, 40000},
    {32768, 40000},
}};

// One function with its results, where expected[i] belongs to kInputs[i]. The array takes its size
// from kInputs, so a new input pair needs a new number in every row.
struct FunctionRow {
    const char* name;
    BlendModes::Function function;
    std::array<unsigned int, kInputs.size()> expected;
};

// Worked from the formulas in unsigned 32-bit arithmetic, e.g. screen16(0, 0)
// = (4294967295 - 65535 x 65535) >> 16 = 131070 >> 16 = 1 and
// overlay16(65280, 65280) = (4294967295 - 510 x 255) >> 16 = 65534.
const FunctionRow kFunctionRows[] = {
    {"darken", BlendModes::darken, {0u, 65280u, 16384u, 16384u, 12800u, 32767u, 32768u, 32767u, 32768u}},
    {"multiple16", BlendModes::multiple16, {0u, 65025u, 8192u, 12288u, 10000u, 19999u, 20000u, 19999u, 20000u}},
    {"colorburn16", BlendModes::colorburn16, {0u, 65279u, 0u, 1u, 0u, 14464u, 14465u, 11848u, 11850u}},
    {"linearburn16", BlendModes::linearburn16, {0u, 65025u, 0u, 1u, 0u, 7232u, 7233u, 7232u, 7233u}},
    {"lighten", BlendModes::lighten, {0u, 65280u, 32768u, 49152u, 51200u, 40000u, 40000u, 40000u, 40000u}},
    {"screen16", BlendModes::screen16, {1u, 65535u, 40961u, 53248u, 54001u, 52768u, 52768u, 52768u, 52768u}},
    {"colordodge16", BlendModes::colordodge16, {0u, 65535u, 43691u, 65535u, 63628u, 65535u, 65535u, 65535u, 65535u}},
    {"overlay16", BlendModes::overlay16, {0u, 65534u, 16386u, 24576u, 42466u, 40000u, 40001u, 39998u, 40001u}},
    {"softLight16", BlendModes::softLight16, {0u, 65407u, 24576u, 28673u, 35600u, 39999u, 40001u, 36384u, 36385u}},
    {"hardLight16", BlendModes::hardLight16, {0u, 65534u, 16384u, 40961u, 20000u, 39998u, 40001u, 40000u, 40001u}},
    {"vividLight16", BlendModes::vividLight16, {0u, 65535u, 1u, 32769u, 28838u, 40000u, 40000u, 42047u, 42048u}},
    {"linearLight16", BlendModes::linearLight16, {0u, 65535u, 1u, 49152u, 11265u, 39999u, 40000u, 47231u, 47232u}},
    {"pinLight16", BlendModes::pinLight16, {0u, 65280u, 32768u, 32768u, 25600u, 40000u, 40000u, 32767u, 32768u}},
    {"hardMix16", BlendModes::hardMix16, {0u, 65535u, 0u, 65535u, 0u, 65535u, 65535u, 65535u, 65535u}},
    {"difference", BlendModes::difference, {0u, 0u, 16384u, 32768u, 38400u, 7233u, 7232u, 7233u, 7232u}},
    {"exclusion16", BlendModes::exclusion16, {0u, 510u, 32768u, 40960u, 44000u, 32769u, 32768u, 32769u, 32768u}},
    {"subtract", BlendModes::subtract, {0u, 0u, 16384u, 0u, 38400u, 7233u, 7232u, 0u, 0u}},
};

} // namespace

TEST(BlendModesTest, FunctionsFollowTheirFormulas) {
    for (const FunctionRow& row : kFunctionRows) {
        // Results are truncated, not rounded. For example multiple16(32768, 16384) is 536870912 >>
        // 16 = 8192, and multiple16(40000, 32767) is 19999 although the exact value is a little
        // above that.
        for (size_t i = 0; i < kInputs.size(); ++i) {
            EXPECT_EQ(row.function(kInputs[i].first, kInputs[i].second), row.expected[i])
                << row.name << "(" << kInputs[i].first << ", " << kInputs[i].second << ")";
        }
    }
}

TEST(BlendModesTest, DivisionEdgesGiveTheirFixedValues) {
    // These sources would make the divisor 0: color burn divides by b, color dodge by 65535 - b
    // and the lower vivid light branch by 2 x b. Each has to return a fixed end of the range and
    // not divide.
    EXPECT_EQ(BlendModes::colorburn16(12345, 0), 0u);
    EXPECT_EQ(BlendModes::colordodge16(12345, 65535), 65535u);
    EXPECT_EQ(BlendModes::vividLight16(12345, 0), 0u);
    EXPECT_EQ(BlendModes::hardMix16(65280, 0), 0u);
    // The largest divisor argument of the upper vivid light branch: 131071 - 2 x 65535 = 1.
    EXPECT_EQ(BlendModes::vividLight16(1, 65535), 65535u);
}

TEST(BlendModesTest, LayerTableFollowsTheEnumeration) {
    const std::pair<LayerBlendType, BlendModes::Function> rows[] = {
        {LayerBlendType::Darken, BlendModes::darken},
        {LayerBlendType::Multiply, BlendModes::multiple16},
        {LayerBlendType::ColorBurn, BlendModes::colorburn16},
        {LayerBlendType::LinearBurn, BlendModes::linearburn16},
        {LayerBlendType::Lighten, BlendModes::lighten},
        {LayerBlendType::Screen, BlendModes::screen16},
        {LayerBlendType::ColorDodge, BlendModes::colordodge16},
        {LayerBlendType::Overlay, BlendModes::overlay16},
        {LayerBlendType::SoftLight, BlendModes::softLight16},
        {LayerBlendType::HardLight, BlendModes::hardLight16},
        {LayerBlendType::VividLight, BlendModes::vividLight16},
        {LayerBlendType::LinearLight, BlendModes::linearLight16},
        {LayerBlendType::PinLight, BlendModes::pinLight16},
        {LayerBlendType::HardMix, BlendModes::hardMix16},
        {LayerBlendType::Difference, BlendModes::difference},
        {LayerBlendType::Exclusion, BlendModes::exclusion16},
        {LayerBlendType::Substract, BlendModes::subtract},
    };
    for (const auto& [type, function] : rows)
        EXPECT_EQ(BlendModes::layerFunction(type), function) << static_cast<int>(type);
    // Normal has no function, and null says so; a caller has to test for it before calling. The
    // null blend in the compositing rows below stands for the same case.
    EXPECT_EQ(BlendModes::layerFunction(LayerBlendType::Normal), nullptr);
    // 18 is one past the 17 modes above, and the next value is the largest 32-bit one. Both have
    // to give null, so the lookup must check the range before it reads its table.
    EXPECT_EQ(BlendModes::layerFunction(static_cast<LayerBlendType>(18)), nullptr);
    EXPECT_EQ(BlendModes::layerFunction(static_cast<LayerBlendType>(0xffffffffu)), nullptr);
}

namespace {

// One composited pixel. The four bytes are red, green, blue and alpha, and opacity16 runs from 0
// to 65535 for full, with larger values treated as full.
struct CompRow {
    const char* name;
    BlendModes::Function blend; // null: the source colour itself
    std::array<unsigned char, 4> dst;
    std::array<unsigned char, 4> src;
    unsigned int opacity16;
    std::array<unsigned char, 4> expected;
};

// Stands in for a null blend: it ignores the backdrop and returns the source, which turns
// alphaComp into plain source-over. The backdrop is the first argument and the source the second,
// an order that matters for modes such as subtract.
unsigned int sourceColour(unsigned int, unsigned int s) { return s; }

// as = Sa x 256 x opacity16 / 65535; over Da = 0 the source colour with alpha
// as >> 8; otherwise ab = Da x 256 x (65280 - as) / 65280, ao = as + ab,
// C = (blend x as + D x 256 x ab) / ao, byte C >> 8, alpha ao >> 8.
// E.g. the first row: as = 32768, ab = 32512, ao = 65280; blue
// (12800 x 32768 + 65280 x 32512) / 65280 = 38937, >> 8 = 152.
const CompRow kCompRows[] = {
    {"source over opaque", nullptr, {0, 0, 255, 255}, {200, 100, 50, 128}, 65535, {100, 50, 152, 255}},
    {"half opacity over opaque", nullptr, {0, 0, 255, 255}, {200, 100, 50, 128}, 32767, {50, 25, 203, 255}},
    {"half opacity over empty", nullptr, {0, 0, 0, 0}, {200, 100, 50, 128}, 32767, {200, 100, 50, 63}},
    {"quarter over half", nullptr, {100, 150, 200, 128}, {50, 60, 70, 64}, 16383, {94, 139, 184, 135}},
    {"opaque at half over half", nullptr, {100, 150, 200, 128}, {50, 60, 70, 255}, 32767, {66, 90, 113, 191}},
    {"multiply opaque over opaque",
     BlendModes::multiple16,
     {128, 64, 255, 255},
     {200, 100, 50, 255},
     65535,
     {100, 25, 49, 255}},
    {"multiply over empty", BlendModes::multiple16, {0, 0, 0, 0}, {200, 100, 50, 255}, 65535, {200, 100, 50, 255}},
    {"screen half over half",
     BlendModes::screen16,
     {100, 150, 200, 128},
     {50, 60, 70, 128},
     65535,
     {120, 166, 210, 191}},
    {"difference at half opacity",
     BlendModes::difference,
     {100, 150, 200, 200},
     {50, 160, 70, 100},
     32767,
     {88, 116, 183, 210}},
    {"color burn at three quarters",
     BlendModes::colorburn16,
     {128, 64, 255, 255},
     {200, 100, 50, 255},
     49151,
     {101, 16, 251, 255}},
    {"subtract opaque over half",
     BlendModes::subtract,
     {100, 150, 200, 128},
     {50, 160, 70, 255},
     65535,
     {50, 0, 130, 255}},
    {"opacity above full counts as full",
     BlendModes::multiple16,
     {128, 64, 255, 255},
     {200, 100, 50, 255},
     200000,
     {100, 25, 49, 255}},
};

} // namespace

TEST(BlendModesTest, AlphaCompFollowsSourceOverFormulas) {
    for (const CompRow& row : kCompRows) {
        // alphaComp writes its result over the backdrop, so it works on a copy and the table row
        // stays as it is.
        std::array<unsigned char, 4> pixel = row.dst;
        if (row.blend)
            alphaComp(pixel.data(), row.src.data(), row.opacity16, row.blend);
        else
            alphaComp(pixel.data(), row.src.data(), row.opacity16, sourceColour);
        EXPECT_EQ(pixel, row.expected) << row.name;
    }
}

TEST(BlendModesTest, AlphaCompAcceptsStdFunction) {
    const std::function<unsigned int(unsigned int, unsigned int)> multiply = BlendModes::multiple16;
    unsigned char pixel[4] = {128, 64, 255, 255};
    const unsigned char source[4] = {200, 100, 50, 255};
    // Opaque over opaque leaves the bare product. Blue is 65280 x 12800 >> 16 = 12750, and 12750
    // >> 8 = 49, where rounding would have given 50.
    alphaComp(pixel, source, 65535, multiply);
    EXPECT_EQ(pixel[0], 100);
    EXPECT_EQ(pixel[1], 25);
    EXPECT_EQ(pixel[2], 49);
    EXPECT_EQ(pixel[3], 255);
}

TEST(BlendModesTest, AlphaCompKeepsOpaqueBackdropOpaque) {
    const unsigned int opacities[] = {1, 16383, 32767, 49151, 65535};
    for (unsigned int opacity16 : opacities) {
        for (int sa = 0; sa <= 255; ++sa) {
            // With an opaque backdrop ab is exactly 65280 - as, so ao is 65280 for every source
            // alpha and opacity and the alpha byte stays 255. A weight rounded down by even 1
            // would show here as 254.
            unsigned char pixel[4] = {10, 20, 30, 255};
            const unsigned char source[4] = {200, 100, 50, static_cast<unsigned char>(sa)};
            alphaComp(pixel, source, opacity16, BlendModes::screen16);
            EXPECT_EQ(pixel[3], 255) << "opacity16 " << opacity16 << " source alpha " << sa;
        }
    }
}

TEST(BlendModesTest, AlphaCompOpaqueSourceAtFullOpacityIsOpaque) {
    for (int da = 0; da <= 255; ++da) {
        unsigned char pixel[4] = {10, 20, 30, static_cast<unsigned char>(da)};
        const unsigned char source[4] = {200, 100, 50, 255};
        // Here as is 65280, which leaves a backdrop weight of 0, so the alpha is 65280 >> 8 = 255.
        // Backdrop alpha 0 takes the other path, where as >> 8 gives the same 255.
        alphaComp(pixel, source, 65535, BlendModes::multiple16);
        EXPECT_EQ(pixel[3], 255) << "backdrop alpha " << da;
    }
}

// The division-free forms inside the compositing rule against the divisions
// they stand for, over every input the rule can give them.
TEST(BlendModesTest, SourceWeightIsTheDivisionForEveryAlphaAndOpacity) {
    // Mismatches are counted and checked once at the end, since one expectation for each of the
    // 16.7 million combinations would be slow and could flood the output. The largest product,
    // 65280 x 65535, still fits in 32 bits.
    long wrong = 0;
    for (uint32_t alpha = 0; alpha <= 255; ++alpha)
        for (uint32_t opacity16 = 0; opacity16 <= BlendModes::kFullOpacity16; ++opacity16)
            wrong += BlendModes::sourceWeight(alpha, opacity16) != (alpha * 256u * opacity16) / 65535u;
    EXPECT_EQ(wrong, 0);
}

TEST(BlendModesTest, OverWeightsAreTheDivisionsForEveryVisibleBackdrop) {
    long wrong = 0;
    // Alpha 0 is left out because the rule then takes the source colour without these weights.
    // From 1 on, as + ab is never 0, so the reciprocal is defined: at alpha 1 and as 0, for
    // instance, ab is 256.
    for (uint32_t backdropAlpha = 1; backdropAlpha <= 255; ++backdropAlpha) {
        for (uint32_t as = 0; as <= BlendModes::kFullAlpha16; ++as) {
            const BlendModes::OverWeights w = BlendModes::overWeights(as, backdropAlpha);
            // The largest product here is 65280 x 65280 = 4261478400, just below 2^32, so the
            // unsigned division is exact about its input.
            const uint32_t ab = (backdropAlpha * 256u * (BlendModes::kFullAlpha16 - as)) / BlendModes::kFullAlpha16;
            wrong += w.source != as || w.backdrop != ab || w.reciprocal != BlendModes::reciprocalOf(as + ab) ||
                     w.alpha != ((as + ab) >> 8);
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(BlendModesTest, QuotientIsExactForEveryOutputAlpha) {
    // The product only grows with n, so a right answer at the first and the
    // last n of every quotient proves every n between them.
    long wrong = 0;
    for (uint32_t ao = 1; ao <= BlendModes::kFullAlpha16; ++ao) {
        const uint64_t reciprocal = BlendModes::reciprocalOf(ao);
        // Dividing by ao and then shifting right by 8 equals one division by ao x 256, which is
        // what the reciprocal replaces.
        const uint32_t d = ao * 256u;
        // A colour byte is at most 255, so these are all the quotients needed. For ao = 65280 the
        // quotient 1 is tried at 16711680 and at 33423359, and the largest dividend of all still
        // fits in 32 bits.
        for (uint32_t q = 0; q < 256; ++q) {
            wrong += BlendModes::quotientBelow256(q * d, reciprocal) != q;
            wrong += BlendModes::quotientBelow256(q * d + d - 1, reciprocal) != q;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The lane forms used by the tile loops, eight channels at a time, against
// the one-channel forms.
namespace {

using BlendModes::lane::kWideLanes;
using BlendModes::lane::Wide;

// Runs f over the inputs eight at a time and counts the lanes that differ
// from expected, the inputs padded with the last one.
template <class Inputs, class Lanes, class Expected>
long wrongLanes(const Inputs& inputs, const Lanes& lanes, const Expected& expected) {
    long wrong = 0;
    // Each round takes one group of lanes, runs the wide form once and then the one-channel form
    // for each lane. An empty list runs no round and returns 0, so callers have to fill it for the
    // result to mean anything.
    for (size_t i = 0; i < inputs.size(); i += kWideLanes) {
        uint32_t x[kWideLanes], y[kWideLanes];
        for (int k = 0; k < kWideLanes; ++k) {
            // The index stops at the last input: with 10 inputs the second group reads 8, 9 and
            // then 9 six more times. A wrong last input may thus count more than once, which is
            // harmless because the callers only compare the sum with 0.
            const auto& input = inputs[std::min(i + size_t(k), inputs.size() - 1)];
            x[k] = input.first;
            y[k] = input.second;
        }
        const Wide result = lanes(BlendModes::lane::load(x), BlendModes::lane::load(y));
        for (int k = 0; k < kWideLanes; ++k)
            wrong += result[k] != expected(x[k], y[k]);
    }
    return wrong;
}

// Gives each mode's rule a function with one fixed signature, so that the table in the next test
// can hold their addresses side by side.
template <LayerBlendType Type>
Wide wideRule(const Wide& a, const Wide& b) {
    return BlendModes::lane::rule<Type>(a, b);
}

} // namespace

TEST(BlendModesTest, WideRulesMatchTheChannelFunctions) {
    // Every pair of 8-bit values on the 16-bit scale, as the tile loops give
    // them, then seeded pairs over the whole 16-bit range and its ends.
    std::vector<std::pair<uint32_t, uint32_t>> inputs;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t b = 0; b < 256; ++b)
            inputs.emplace_back(a * 256u, b * 256u);
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i)
        inputs.emplace_back(random() & 0xffffu, random() & 0xffffu);
    // 0 and 65535 are where divisors vanish or results reach their cap, and 32767 and 32768 lie on
    // either side of the split between the two branches. Their neighbours at 1 and 65534 catch
    // results that are off by one.
    for (uint32_t a : {0u, 1u, 32767u, 32768u, 65534u, 65535u})
        for (uint32_t b : {0u, 1u, 32767u, 32768u, 65534u, 65535u})
            inputs.emplace_back(a, b);
    using Lanes = Wide (*)(const Wide&, const Wide&);
    const std::pair<LayerBlendType, Lanes> rows[] = {
        {LayerBlendType::Darken, wideRule<LayerBlendType::Darken>},
        {LayerBlendType::Multiply, wideRule<LayerBlendType::Multiply>},
        {LayerBlendType::ColorBurn, wideRule<LayerBlendType::ColorBurn>},
        {LayerBlendType::LinearBurn, wideRule<LayerBlendType::LinearBurn>},
        {LayerBlendType::Lighten, wideRule<LayerBlendType::Lighten>},
        {LayerBlendType::Screen, wideRule<LayerBlendType::Screen>},
        {LayerBlendType::ColorDodge, wideRule<LayerBlendType::ColorDodge>},
        {LayerBlendType::Overlay, wideRule<LayerBlendType::Overlay>},
        {LayerBlendType::SoftLight, wideRule<LayerBlendType::SoftLight>},
        {LayerBlendType::HardLight, wideRule<LayerBlendType::HardLight>},
        {LayerBlendType::VividLight, wideRule<LayerBlendType::VividLight>},
        {LayerBlendType::LinearLight, wideRule<LayerBlendType::LinearLight>},
        {LayerBlendType::PinLight, wideRule<LayerBlendType::PinLight>},
        {LayerBlendType::HardMix, wideRule<LayerBlendType::HardMix>},
        {LayerBlendType::Difference, wideRule<LayerBlendType::Difference>},
        {LayerBlendType::Exclusion, wideRule<LayerBlendType::Exclusion>},
        {LayerBlendType::Substract, wideRule<LayerBlendType::Substract>},
    };
    for (const auto& [type, lanes] : rows)
        EXPECT_EQ(wrongLanes(inputs, lanes, BlendModes::layerFunction(type)), 0) << static_cast<int>(type);
}

TEST(BlendModesTest, WideQuotientIsTheCappedDivisionForEveryDivisor) {
    // Every divisor below 2^17, each with the dividends at both ends of
    // quotients where a float estimate is closest to going wrong: small ones,
    // those around the cap and the largest dividends.
    const uint32_t quotients[] = {0, 1, 2, 255, 256, 4097, 65534, 65535, 65536, 65537, 65538};
    std::vector<std::pair<uint32_t, uint32_t>> inputs;
    // Divisor 0 is included: lanes cannot skip it one by one, so the wide form has to return what
    // the one-channel form does.
    for (uint32_t d = 0; d < (1u << 17); ++d) {
        for (uint32_t q : quotients) {
            // 64 bits are needed, since 65538 x 131071 is about twice 2^32. Dividends that do not
            // fit in 32 bits are dropped below.
            const uint64_t low = uint64_t(q) * d;
            // These are the first dividend of quotient q, its last one, and the last one of the
            // quotient before. For d = 3 and q = 2 they are 6, 8 and 5. The two conditions keep a
            // 0 from wrapping round to a huge number.
            for (uint64_t x : {low, low + (d ? d - 1 : 0), low ? low - 1 : 0})
                if (x <= 0xffffffffu)
                    inputs.emplace_back(uint32_t(x), d);
        }
        inputs.emplace_back(0xffffffffu, d);
    }
    // The two lambdas call the same name and differ in argument type, which selects the wide form
    // here and the one-channel form for the expected value.
    const auto lanes = [](const Wide& x, const Wide& d) { return BlendModes::lane::quotient(x, d); };
    const auto expected = [](uint32_t x, uint32_t d) { return BlendModes::lane::quotient(x, d); };
    EXPECT_EQ(wrongLanes(inputs, lanes, expected), 0);
}

TEST(BlendModesTest, ExactQuotientIsTheDivisionForEveryOutputAlpha) {
    // The float quotient only grows with n, so a right answer at the first
    // and the last n of every quotient proves every n between them.
    const auto lanes = [](const Wide& n, const Wide& d) { return exactQuotient(n, toFloat(d)); };
    const auto division = [](uint32_t n, uint32_t d) { return n / d; };
    long wrong = 0;
    std::vector<std::pair<uint32_t, uint32_t>> inputs;
    for (uint32_t d = 1; d <= BlendModes::kFullAlpha16; ++d) {
        inputs.clear();
        // The largest dividend is 256 x 65280 - 1 = 16711679. That is below 2^24, so a float holds
        // each of them exactly and only the division itself can round.
        for (uint32_t q = 0; q < 256; ++q) {
            inputs.emplace_back(q * d, d);
            inputs.emplace_back(q * d + d - 1, d);
        }
        wrong += wrongLanes(inputs, lanes, division);
    }
    EXPECT_EQ(wrong, 0);
}

TEST(BlendModesTest, WideWeightsMatchTheOneChannelWeights) {
    const auto sourceLanes = [](const Wide& a, const Wide& o) { return BlendModes::lane::sourceWeight(a, o); };
    const auto backdropLanes = [](const Wide& as, const Wide& da) { return BlendModes::lane::backdropWeight(as, da); };
    const auto backdropDivision = [](uint32_t as, uint32_t da) {
        return (da * 256u * (BlendModes::kFullAlpha16 - as)) / BlendModes::kFullAlpha16;
    };
    long wrong = 0;
    std::vector<std::pair<uint32_t, uint32_t>> inputs;
    for (uint32_t alpha = 0; alpha <= 255; ++alpha) {
        inputs.clear();
        // Every seventh opacity is enough work here, because the one-channel form used as the
        // expected value is compared with the division at every opacity in an earlier test.
        for (uint32_t opacity16 = 0; opacity16 <= BlendModes::kFullOpacity16; opacity16 += 7)
            inputs.emplace_back(alpha, opacity16);
        wrong += wrongLanes(inputs, sourceLanes, BlendModes::sourceWeight);
    }
    // Unlike in the one-channel test, alpha 0 is included: the lanes of one group may mix empty
    // and visible backdrops, and an empty one has to get weight 0.
    for (uint32_t backdropAlpha = 0; backdropAlpha <= 255; ++backdropAlpha) {
        inputs.clear();
        for (uint32_t as = 0; as <= BlendModes::kFullAlpha16; ++as)
            inputs.emplace_back(as, backdropAlpha);
        wrong += wrongLanes(inputs, backdropLanes, backdropDivision);
    }
    EXPECT_EQ(wrong, 0);
}

TEST(BlendModesTest, HardMixIsTheVividLightThreshold) {
    // Every source value against backdrop values at the ends, the middle and
    // seeded ones.
    std::vector<uint32_t> backdrops = {0, 1, 255, 256, 32767, 32768, 65279, 65280, 65534, 65535};
    std::mt19937 random(11);
    for (int i = 0; i < 54; ++i)
        backdrops.push_back(random() & 0xffffu);
    long wrong = 0;
    // The threshold is strict. In the table above, vividLight16(16384, 49152) is 32769 and hard
    // mix gives 65535, while vividLight16(51200, 12800) is 28838 and hard mix gives 0.
    for (uint32_t a : backdrops)
        for (uint32_t b = 0; b <= 65535u; ++b)
            wrong += BlendModes::hardMix16(a, b) != (BlendModes::vividLight16(a, b) > 32767u ? 65535u : 0u);
    EXPECT_EQ(wrong, 0);
}

namespace {

// Lanes that differ from the mode's channel function over every pair of
// bytes, the byte rule taken both one channel and eight at a time.
template <LayerBlendType Type>
long wrongByteRules() {
    // Type has to be a mode with a channel function, as the pointer is called without a test for
    // null.
    const BlendModes::Function function = BlendModes::layerFunction(Type);
    std::vector<std::pair<uint32_t, uint32_t>> inputs;
    long wrong = 0;
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t b = 0; b < 256; ++b) {
            inputs.emplace_back(a, b);
            // The byte rule takes plain bytes but answers on the 16-bit scale, so the channel
            // function gets the same bytes times 256. The pairs are kept as bytes for the wide
            // pass, where the expected lambda does the same scaling.
            wrong += BlendModes::lane::byteRule<Type>(a, b) != function(a * 256u, b * 256u);
        }
    }
    const auto lanes = [](const Wide& a, const Wide& b) { return BlendModes::lane::byteRule<Type>(a, b); };
    const auto expected = [function](uint32_t a, uint32_t b) { return function(a * 256u, b * 256u); };
    return wrong + wrongLanes(inputs, lanes, expected);
}

template <size_t... Index>
std::array<long, sizeof...(Index)> wrongByteRulesOfEveryMode(std::index_sequence<Index...>) {
    // The mode is a template argument, so a run-time loop cannot supply it; the index pack expands
    // to one call for each mode. Index 0 stands for mode 1, which keeps value 0 out.
    return {wrongByteRules<static_cast<LayerBlendType>(Index + 1)>()...};
}

} // namespace

TEST(BlendModesTest, ByteRulesMatchTheChannelFunctionsForEveryPairOfBytes) {
    // The number of modes comes from the size of the function table, so a mode added there is
    // tested without a change here, provided it has a byte rule to compile against.
    const auto wrong =
        wrongByteRulesOfEveryMode(std::make_index_sequence<std::size(BlendModes::kLayerFunctions)>());
    // The message adds 1 to undo the shift of the index, so it prints the value of the failing
    // mode in the enumeration.
    for (size_t mode = 0; mode < wrong.size(); ++mode)
        EXPECT_EQ(wrong[mode], 0) << "mode " << mode + 1;
}

} // namespace BlendModesTestCases
