// Writing and reading the canvas stream of a 4096 x 4096 canvas of four
// full layers (1024 tiles each), each time into a new stream, beside a plain
// copy of the same bytes into memory that is already touched; and the
// bounding box search a loaded layer needs.

#include "Core/Canvas.h"
#include "Core/Layer.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace CanvasStreamBenchCases {

namespace {

constexpr int kCanvasSize = 4096;
constexpr int kLayerCount = 4;

// Four layers over the whole canvas (the first is "Layer 1"), each tile
// holding a pattern with alpha in every pixel.
std::unique_ptr<Canvas> fullCanvas() {
    auto canvas = std::make_unique<Canvas>(kCanvasSize, kCanvasSize);
    for (int i = 1; i < kLayerCount; ++i)
        canvas->addLayer(std::make_shared<Layer>("Layer " + std::to_string(i + 1)), "", false, false);
    const int tiles = kCanvasSize / Tile::kSize;
    for (int i = 0; i < kLayerCount; ++i) {
        const auto layer = canvas->getLayer(i);
        for (int tx = 0; tx < tiles; ++tx) {
            for (int ty = 0; ty < tiles; ++ty) {
                const auto tile = layer->getTileCreateIfNull(tx, ty);
                for (int p = 0; p < Tile::kSize * Tile::kSize * 4; ++p)
                    tile->pixels[p] = static_cast<uint8_t>(p * 7 + tx + ty + i) | 1;
                tile->empty = false;
            }
        }
        layer->generateBoundingBox();
    }
    return canvas;
}

std::vector<uint8_t> streamOf(const Canvas& canvas) {
    G3D::BinaryOutput output;
    std::string error;
    canvas.streamOut(output, error);
    return output.buffer();
}

// Writes the canvas into a new stream each time; warm first writes and frees
// one stream of the same size, as in a program that has saved before.
void writeCanvasStreams(benchmark::State& state, bool warm) {
    const auto canvas = fullCanvas();
    if (warm)
        streamOf(*canvas);
    int64_t bytes = 0;
    for (auto _ : state) {
        G3D::BinaryOutput output;
        std::string error;
        benchmark::DoNotOptimize(canvas->streamOut(output, error));
        bytes = output.size();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_CanvasStreamOut4096x4(benchmark::State& state) { writeCanvasStreams(state, true); }

// The first stream of the process: every page is new to it.
void BM_CanvasStreamOutFirst4096x4(benchmark::State& state) { writeCanvasStreams(state, false); }

void BM_CanvasStreamIn4096x4(benchmark::State& state) {
    const std::vector<uint8_t> bytes = streamOf(*fullCanvas());
    for (auto _ : state) {
        G3D::BinaryInput input(bytes.data(), static_cast<G3D::int64>(bytes.size()), G3D::G3D_LITTLE_ENDIAN, false,
                               false);
        auto canvas = std::make_unique<Canvas>();
        std::string error;
        benchmark::DoNotOptimize(canvas->streamIn(input, error));
        state.PauseTiming();
        canvas.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

void BM_CanvasStreamMemcpy(benchmark::State& state) {
    const std::vector<uint8_t> source = streamOf(*fullCanvas());
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(source.size()));
}

// The bounding box a loaded layer needs, over layers like the loaded
// panels' (a 512 x 512 area filled 100 pixels in and 50 down per layer),
// 192 of them so that their tiles are not in the caches, asked for one
// layer after the other: with its four sides searched in parallel (1) or on
// this thread (0), as a load does beside other panels' loads.
void BM_BoundingBoxOfLoadedLayers(benchmark::State& state) {
    constexpr int kLayers = 192;
    std::vector<std::unique_ptr<Layer>> layers;
    for (int i = 0; i < kLayers; ++i) {
        auto layer = std::make_unique<Layer>("Layer");
        const int k = i % 3;
        layer->fillColorLayer(100 * k, 50 * k, 100 * k + 512, 50 * k + 512, uint8_t(40 * k), 90, 200, 255);
        layers.push_back(std::move(layer));
    }
    for (auto _ : state)
        for (const auto& layer : layers)
            layer->generateBoundingBox(state.range(0) != 0);
    benchmark::DoNotOptimize(layers.back()->boundingBox());
    state.SetItemsProcessed(state.iterations() * kLayers);
}

} // namespace

BENCHMARK(BM_CanvasStreamOutFirst4096x4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CanvasStreamOut4096x4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CanvasStreamIn4096x4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CanvasStreamMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoundingBoxOfLoadedLayers)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace CanvasStreamBenchCases
