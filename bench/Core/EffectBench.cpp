// A Gaussian blur of radius 20 and a bicubic rotation of a 2048 x 2048
// layer: the two heaviest pixel loops of the effects and transforms.

#include "Core/EffectGaussianBlur.h"
#include "Core/Layer.h"
#include "Core/Matrix2D.h"
#include "Core/Tile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace EffectBenchCases {

namespace {

// Has to be a multiple of Tile::kSize: patternLayer divides by it in whole numbers and would leave
// out a partial tile at the edge.
constexpr int kSize = 2048;

// kSize x kSize pixels in full tiles with a colour pattern and varied alpha.
std::shared_ptr<Layer> patternLayer() {
    auto layer = std::make_shared<Layer>("bench");
    const int tiles = kSize / Tile::kSize;
    for (int tx = 0; tx < tiles; ++tx) {
        for (int ty = 0; ty < tiles; ++ty) {
            auto tile = layer->getTileCreateIfNull(tx, ty);
            for (int i = 0; i < Tile::kSize * Tile::kSize; ++i) {
                // The cast keeps the low 8 bits, so the colours wrap: i = 40 in column 0 gives
                // 280, stored as 24.
                tile->pixels[i * 4 + 0] = static_cast<uint8_t>(i * 7 + tx);
                tile->pixels[i * 4 + 1] = static_cast<uint8_t>(i * 13 + ty);
                tile->pixels[i * 4 + 2] = static_cast<uint8_t>(i * 3);
                // Runs from 128 to 255 and starts again every 128 pixels, so alpha varies but no
                // pixel is fully transparent.
                tile->pixels[i * 4 + 3] = static_cast<uint8_t>(128 + (i & 127));
            }
            tile->empty = false;
        }
    }
    layer->generateBoundingBox();
    return layer;
}

void BM_GaussianBlurRadius20(benchmark::State& state) {
    const auto source = patternLayer();
    for (auto _ : state) {
        // A new target for each pass, so none blurs into the tiles of the one before; making and
        // freeing it is timed too.
        auto target = std::make_shared<Layer>("target");
        EffectGaussianBlur(20.0f, source, target, nullptr).process();
        benchmark::DoNotOptimize(target->getTile(0, 0)->pixels[0]);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
}
BENCHMARK(BM_GaussianBlurRadius20)->Unit(benchmark::kMillisecond);

void BM_BicubicRotation(benchmark::State& state) {
    const auto source = patternLayer();
    // 30 degrees about the layer's centre.
    const float angle = 30.0f * 3.14159265f / 180.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float half = kSize * 0.5f;
    // The translation terms keep the centre (1024, 1024) in place: with c = 0.866 and s = 0.5 they
    // are about 649.2 and -374.8, and 886.8 - 512 + 649.2 = 1024.
    const G3D::Matrix2D rotation(c, -s, half - c * half + s * half, s, c, half - s * half - c * half, 0, 0, 1);
    for (auto _ : state) {
        auto target = std::make_shared<Layer>("target");
        Layer::TransformUpdatedTiles record;
        record.running = true;
        source->transformCopy(target, record, rotation, nullptr, Layer::TransformFilterBicubic, false, true);
        benchmark::DoNotOptimize(record.tileKeys.size());
    }
    // Counts the pixels of the source, not those the rotated layer covers.
    state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
}
BENCHMARK(BM_BicubicRotation)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace EffectBenchCases
