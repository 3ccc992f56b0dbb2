// Pins the bytes of whole-tile compositing for every blend mode: each mode is
// run over every pair of source and backdrop alpha and over a grid of colour
// values at the ends and the middle of the range, at several opacities, and
// compared byte for byte with the plain per-pixel formula written out below.
// The kernels may be rewritten for speed; these bytes may not change.

#include "Core/BlendModes.h"
#include "Core/Layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kTilePixels = Tile::kSize * Tile::kSize;

// The channel rules, one plain line per mode.
unsigned int referenceChannel(LayerBlendType type, unsigned int a, unsigned int b) {
    switch (type) {
    case LayerBlendType::Darken:
        return std::min(a, b);
    case LayerBlendType::Multiply:
        return (a * b) >> 16;
    case LayerBlendType::ColorBurn: {
        if (b == 0)
            return 0;
        const unsigned int q = ((65535u - a) * 65536u) / b;
        return q <= 65535u ? 65535u - q : 0;
    }
    case LayerBlendType::LinearBurn:
        return a + b >= 65535u ? a + b - 65535u : 0;
    case LayerBlendType::Lighten:
        return std::max(a, b);
    case LayerBlendType::Screen:
        return (4294967295u - (65535u - a) * (65535u - b)) >> 16;
    case LayerBlendType::ColorDodge:
        return b == 65535u ? 65535u : std::min(65535u, (a * 65536u) / (65535u - b));
    case LayerBlendType::Overlay:
        return a <= 32767u ? (a * b * 2u) >> 16 : (4294967295u - (131070u - 2u * a) * (65535u - b)) >> 16;
    case LayerBlendType::SoftLight:
        return b <= 32767u ? (a * (b + 32768u)) >> 16 : 65535u - (((98303u - b) * (65535u - a)) >> 16);
    case LayerBlendType::HardLight:
        return b <= 32767u ? (a * b * 2u) >> 16 : (4294967295u - (131071u - 2u * b) * (65535u - a)) >> 16;
    case LayerBlendType::VividLight:
        if (b <= 32767u)
            return referenceChannel(LayerBlendType::ColorBurn, a, 2u * b);
        return std::min(65535u, (a * 65536u) / (131071u - 2u * b));
    case LayerBlendType::LinearLight:
        if (b <= 32767u)
            return a + 2u * b >= 65535u ? a + 2u * b - 65535u : 0;
        return std::min(65535u, a + 2u * b - 65536u);
    case LayerBlendType::PinLight:
        return b <= 32767u ? std::min(a, 2u * b) : std::max(a, 2u * b - 65536u);
    case LayerBlendType::HardMix:
        if (b == 0)
            return 0;
        return referenceChannel(LayerBlendType::VividLight, a, b) > 32767u ? 65535u : 0;
    case LayerBlendType::Difference:
        return a > b ? a - b : b - a;
    case LayerBlendType::Exclusion:
        return a + b - 2u * ((a * b) >> 16);
    case LayerBlendType::Substract:
        return a >= b ? a - b : 0;
    case LayerBlendType::Normal:
        break;
    }
    return b;
}

// Source-over of one pixel as compositeLayer does it, with three divisions
// by the output alpha and none of the kernels' shortcuts.
void referencePixel(uint8_t* dst, const uint8_t* src, float opacity, LayerBlendType type) {
    if (src[3] == 0)
        return;
    if (type == LayerBlendType::Normal && opacity == 1.0f && (dst[3] == 0 || src[3] == 255)) {
        std::copy(src, src + 4, dst);
        return;
    }
    const auto opacity16 = static_cast<unsigned int>(65535.0f * opacity);
    const uint32_t as = (uint32_t(src[3]) * 256u * opacity16) / 65535u;
    if (dst[3] == 0) {
        std::copy(src, src + 3, dst);
        dst[3] = as >= 65536u ? 255 : static_cast<uint8_t>(as >> 8);
        return;
    }
    const uint32_t ab = (uint32_t(dst[3]) * 256u * (65280u - as)) / 65280u;
    const uint32_t ao = as + ab;
    if (ao == 0) {
        dst[3] = 0;
        return;
    }
    for (int c = 0; c < 3; ++c) {
        const uint32_t d = uint32_t(dst[c]) * 256u;
        const uint32_t value = (referenceChannel(type, d, uint32_t(src[c]) * 256u) * as + d * ab) / ao;
        dst[c] = static_cast<uint8_t>((value >> 8) & 0xff);
    }
    dst[3] = ao >= 65536u ? 255 : static_cast<uint8_t>(ao >> 8);
}

using Pixels = std::vector<uint8_t>;

// Source and backdrop pixels for a number of whole tiles: first every pair of
// alphas with seeded random colours, then a grid of colour pairs under a grid
// of alphas, then seeded random pixels filling the last tile.
struct Fixture {
    Pixels source;
    Pixels backdrop;
};

Fixture makeFixture() {
    Fixture f;
    std::mt19937 random(25);
    const auto push = [&](const std::array<uint8_t, 4>& s, const std::array<uint8_t, 4>& d) {
        f.source.insert(f.source.end(), s.begin(), s.end());
        f.backdrop.insert(f.backdrop.end(), d.begin(), d.end());
    };
    const auto any = [&] { return static_cast<uint8_t>(random() & 0xff); };
    for (int sa = 0; sa < 256; ++sa)
        for (int da = 0; da < 256; ++da)
            push({any(), any(), any(), uint8_t(sa)}, {any(), any(), any(), uint8_t(da)});
    const uint8_t colours[] = {0, 1, 2, 63, 64, 127, 128, 129, 191, 192, 253, 254, 255};
    const uint8_t alphas[] = {1, 2, 64, 127, 128, 160, 200, 254, 255};
    for (uint8_t sa : alphas)
        for (uint8_t da : alphas)
            for (uint8_t s : colours)
                for (uint8_t d : colours)
                    push({s, uint8_t(255 - s), any(), sa}, {d, d, uint8_t(255 - d), da});
    while (f.source.size() % (kTilePixels * 4) != 0)
        push({any(), any(), any(), any()}, {any(), any(), any(), any()});
    return f;
}

// A layer whose tiles, in a row, hold the pixels in order.
std::shared_ptr<Layer> layerOf(const Pixels& pixels) {
    auto layer = std::make_shared<Layer>("fixture");
    const size_t tileBytes = size_t(kTilePixels) * 4;
    for (size_t t = 0; t * tileBytes < pixels.size(); ++t) {
        auto tile = layer->getTileCreateIfNull(int(t), 0);
        std::copy_n(pixels.begin() + std::ptrdiff_t(t * tileBytes), tileBytes, tile->pixels);
        tile->empty = false;
    }
    layer->generateBoundingBox();
    return layer;
}

Pixels bytesOf(const Layer& layer, size_t size) {
    Pixels out(size);
    const size_t tileBytes = size_t(kTilePixels) * 4;
    for (size_t t = 0; t * tileBytes < size; ++t)
        std::copy_n(layer.getTile(int(t), 0)->pixels, tileBytes, out.begin() + std::ptrdiff_t(t * tileBytes));
    return out;
}

// The first differing pixel, or -1.
long firstDifference(const Pixels& a, const Pixels& b) {
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin());
    return mismatch.first == a.end() ? -1 : long((mismatch.first - a.begin()) / 4);
}

} // namespace

TEST(LayerCompositeBytesTest, EveryModeGivesTheBytesOfThePlainFormula) {
    const Fixture fixture = makeFixture();
    const auto source = layerOf(fixture.source);
    const auto backdrop = layerOf(fixture.backdrop);
    const float opacities[] = {1.0f, 0.999f, 0.8f, 0.5f, 0.2f, 0.003f};
    for (uint32_t mode = 0; mode <= uint32_t(LayerBlendType::Substract); ++mode) {
        const auto type = static_cast<LayerBlendType>(mode);
        for (float opacity : opacities) {
            Pixels expected = fixture.backdrop;
            for (size_t i = 0; i < expected.size(); i += 4)
                referencePixel(&expected[i], &fixture.source[i], opacity, type);
            auto destination = std::make_shared<Layer>(*backdrop, true, false);
            destination->compositeLayer(source, false, opacity, type);
            const Pixels actual = bytesOf(*destination, expected.size());
            const long at = firstDifference(actual, expected);
            ASSERT_EQ(at, -1) << "mode " << mode << " opacity " << opacity << " source "
                              << int(fixture.source[size_t(at) * 4 + 3]) << " backdrop "
                              << int(fixture.backdrop[size_t(at) * 4 + 3]);
        }
    }
}
