// Whole-layer compositing and flood fill, beside a plain copy of the same
// bytes as the floor to compare against and, when it is installed, pixman's
// source-over of the same pixels. The cases taking an argument run on that
// many threads, 0 meaning all. On more than one thread the timing starts
// with the worker threads awake, as in a run of operations one after the
// other; BM_CompositeNormalWaking4096 shows what waking them costs.

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/Dispatch.h"
#include "Base/System.h"
#include "Base/VectorClones.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/LayerUtils.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#if defined(QUARVEL_BENCH_PIXMAN)
#include <pixman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace LayerBenchCases {

namespace {

constexpr int kCompositeSize = 4096;
constexpr int kFillSize = 2048;

// The allocator as the program sets it up at start, before any case runs:
// whether freed tiles stay mapped decides what the next layer made costs.
const bool kProgramHeap = [] {
    G3D::System::createBufferPool();
    return true;
}();

// A layer of size x size pixels in full tiles, every pixel half-transparent
// with a colour pattern, so neither compositing shortcut applies everywhere.
std::shared_ptr<Layer> patternLayer(int size, uint8_t alpha) {
    auto layer = std::make_shared<Layer>("bench");
    const int tiles = size / Tile::kSize;
    for (int tx = 0; tx < tiles; ++tx) {
        for (int ty = 0; ty < tiles; ++ty) {
            auto tile = layer->getTileCreateIfNull(tx, ty);
            for (int i = 0; i < Tile::kSize * Tile::kSize; ++i) {
                tile->pixels[i * 4 + 0] = static_cast<uint8_t>(i * 7 + tx);
                tile->pixels[i * 4 + 1] = static_cast<uint8_t>(i * 13 + ty);
                tile->pixels[i * 4 + 2] = static_cast<uint8_t>(i * 3);
                tile->pixels[i * 4 + 3] = alpha;
            }
            tile->empty = false;
        }
    }
    layer->generateBoundingBox();
    return layer;
}

// Writes bytes back to memory and drops them from every cache, so that a
// timing after a copy finds its destination in memory, as a layer that was
// not just written is: 64 MiB copied leaves half in the last-level cache.
void evictFromCaches(const void* bytes, size_t size) {
#if defined(__SSE2__)
    constexpr size_t kLine = 64;
    const auto* at = static_cast<const char*>(bytes);
    for (size_t offset = 0; offset < size; offset += kLine)
        _mm_clflush(at + offset);
    _mm_mfence();
#else
    (void)bytes;
    (void)size;
#endif
}

void evictFromCaches(const Layer& layer) {
    for (const auto& [key, tile] : layer.tiles()) {
        if (tile && tile->pixels)
            evictFromCaches(tile->pixels, size_t(tile->size) * size_t(tile->size) * 4);
    }
}

// The threads the parallel loops may use: the usable cores, under the limit
// a case sets.
size_t loopThreads() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const size_t usable = ::sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? size_t(CPU_COUNT(&cpus))
                                                                          : size_t(std::thread::hardware_concurrency());
    return std::min(usable, tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
}

// Returns once every thread the loops may use has taken a part of one loop,
// or after 5 ms. Between timings the workers fall asleep, and here a
// sleeping thread takes 0.1 to 0.4 ms to wake: a good part of a 2 ms loop.
// The loop is one of Dispatch's, whose workers the timed loops use.
void wakeWorkers() {
    const size_t threads = loopThreads();
    if (threads < 2)
        return;
    std::atomic<size_t> arrived{0};
    Dispatch::apply(threads, [&](size_t) {
        ++arrived;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
        while (arrived.load() < threads && std::chrono::steady_clock::now() < deadline) {
        }
    });
}

// Times apply(destination, source) with destination a fresh copy of a
// layer of alpha 200 (or backdropAlpha), made, sent out of the caches and
// freed outside the timing, and source a layer of the given alpha.
template <class Apply>
void onFreshBackdrop(benchmark::State& state, int sourceAlpha, const Apply& apply, bool waking = false,
                     uint8_t backdropAlpha = 200) {
    const auto source = patternLayer(kCompositeSize, sourceAlpha);
    const auto backdrop = patternLayer(kCompositeSize, backdropAlpha);
    for (auto _ : state) {
        state.PauseTiming();
        auto destination = std::make_shared<Layer>(*backdrop, true, false);
        evictFromCaches(*destination);
        if (!waking)
            wakeWorkers();
        state.ResumeTiming();
        apply(*destination, source);
        benchmark::DoNotOptimize(destination->getTile(0, 0)->pixels[3]);
        state.PauseTiming();
        destination.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kCompositeSize) * kCompositeSize * 4);
}

void compositeBench(benchmark::State& state, LayerBlendType blend, float opacity = 0.8f, bool behind = false,
                    bool waking = false, uint8_t backdropAlpha = 200) {
    onFreshBackdrop(
        state, 160,
        [&](Layer& destination, const std::shared_ptr<Layer>& source) {
            destination.compositeLayer(source, behind, opacity, blend);
        },
        waking, backdropAlpha);
}

std::unique_ptr<tbb::global_control> threadLimit(const benchmark::State& state) {
    if (state.range(0) <= 0)
        return nullptr;
    return std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                 static_cast<size_t>(state.range(0)));
}

// Source alpha 160 over backdrop alpha 200: neither copy shortcut applies.
void compositeThreadsBench(benchmark::State& state, LayerBlendType blend, float opacity) {
    const auto limit = threadLimit(state);
    compositeBench(state, blend, opacity);
}

void BM_CompositeNormalOpaque4096(benchmark::State& state) {
    compositeThreadsBench(state, LayerBlendType::Normal, 1.0f);
}

void BM_CompositeNormalHalf4096(benchmark::State& state) { compositeThreadsBench(state, LayerBlendType::Normal, 0.5f); }

void BM_CompositeMultiplyOpaque4096(benchmark::State& state) {
    compositeThreadsBench(state, LayerBlendType::Multiply, 1.0f);
}

void BM_CompositeScreenOpaque4096(benchmark::State& state) {
    compositeThreadsBench(state, LayerBlendType::Screen, 1.0f);
}

// Normal at opacity 1 on all cores, the workers asleep when the timing starts.
void BM_CompositeNormalWaking4096(benchmark::State& state) {
    compositeBench(state, LayerBlendType::Normal, 1.0f, false, true);
}

// The source behind the backdrop, at opacity 1.
void BM_CompositeBehind4096(benchmark::State& state) {
    const auto limit = threadLimit(state);
    compositeBench(state, LayerBlendType::Normal, 1.0f, true);
}

// Holds the tile loops to a vector width (0 baseline, 1 AVX2, 2 AVX-512)
// while it lives; false, with the case skipped, where the processor lacks it.
class WidthLimit {
public:
    WidthLimit(benchmark::State& state, int64_t width) : m_width(static_cast<VectorClones::Width>(width)) {
        if (m_width > VectorClones::supportedWidth()) {
            state.SkipWithError("this processor lacks that width");
            return;
        }
        m_before = VectorClones::limitWidth(m_width);
        m_held = true;
    }
    ~WidthLimit() {
        if (m_held)
            VectorClones::limitWidth(m_before);
    }
    WidthLimit(const WidthLimit&) = delete;
    WidthLimit& operator=(const WidthLimit&) = delete;
    explicit operator bool() const { return m_held; }

private:
    VectorClones::Width m_width;
    VectorClones::Width m_before = VectorClones::Width::Baseline;
    bool m_held = false;
};

// Normal on one thread with the tile loops held to each vector width this
// processor has.
void compositeNormalByWidth(benchmark::State& state, float opacity, uint8_t backdropAlpha = 200) {
    const WidthLimit width(state, state.range(0));
    if (!width)
        return;
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 1);
    compositeBench(state, LayerBlendType::Normal, opacity, false, false, backdropAlpha);
}

void BM_CompositeNormalByWidth4096(benchmark::State& state) { compositeNormalByWidth(state, 1.0f); }

void BM_CompositeNormalHalfByWidth4096(benchmark::State& state) { compositeNormalByWidth(state, 0.5f); }

// The same over an opaque backdrop, the bottom of most composites; beside
// BM_PixmanOverOpaque4096/1 and BM_PixmanOverOpaqueHalf4096/1.
void BM_CompositeNormalOverOpaqueByWidth4096(benchmark::State& state) { compositeNormalByWidth(state, 1.0f, 255); }

void BM_CompositeNormalHalfOverOpaqueByWidth4096(benchmark::State& state) { compositeNormalByWidth(state, 0.5f, 255); }

// Every blend mode by its LayerBlendType value, on one thread at opacity 1,
// to set each beside Normal.
void BM_CompositeEveryMode4096(benchmark::State& state) {
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 1);
    compositeBench(state, static_cast<LayerBlendType>(state.range(0)), 1.0f);
}

// The same on all cores.
void BM_CompositeEveryModeAllCores4096(benchmark::State& state) {
    compositeBench(state, static_cast<LayerBlendType>(state.range(0)), 1.0f);
}

// The mask mix of a whole layer into another (the mask's alpha 100, so
// every pixel is mixed).
void BM_BlendLayerThreads4096(benchmark::State& state) {
    const auto limit = threadLimit(state);
    const auto mask = patternLayer(kCompositeSize, 100);
    onFreshBackdrop(state, 160, [&](Layer& destination, const std::shared_ptr<Layer>& source) {
        destination.blendLayer(source, mask);
    });
}

// Erasing (at strength 0.5) and removing a whole stroke layer of alpha 160
// from a layer of alpha 200, and cutting and masking that layer through it
// as a mask, on one thread as the composite cases above.
template <class Apply>
void eraseBench(benchmark::State& state, const Apply& apply) {
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 1);
    onFreshBackdrop(state, 160, apply);
}

void BM_EraseLayer4096(benchmark::State& state) {
    eraseBench(state, [](Layer& layer, const std::shared_ptr<Layer>& stroke) { layer.eraseLayer(stroke, 0.5f); });
}

void BM_RemoveLayer4096(benchmark::State& state) {
    eraseBench(state, [](Layer& layer, const std::shared_ptr<Layer>& stroke) { layer.removeLayer(stroke); });
}

// The cut's target layer is made and freed inside the timing.
void BM_CutToLayer4096(benchmark::State& state) {
    eraseBench(state, [](Layer& layer, const std::shared_ptr<Layer>& mask) {
        auto target = std::make_shared<Layer>("target");
        layer.cutToLayerWithMask(target, mask);
        benchmark::DoNotOptimize(target->tileCount());
    });
}

void BM_MaskLayer4096(benchmark::State& state) {
    eraseBench(state, [](Layer& layer, const std::shared_ptr<Layer>& mask) { layer.maskLayer(mask); });
}

// The same 64 MiB copied in 64 KiB pieces through the tile dispatch.
void BM_MemcpyThreads4096(benchmark::State& state) {
    const auto limit = threadLimit(state);
    const size_t bytes = size_t(kCompositeSize) * kCompositeSize * 4;
    const size_t piece = size_t(Tile::kSize) * Tile::kSize * 4;
    std::vector<uint8_t> source(bytes, 1);
    std::vector<uint8_t> destination(bytes, 0);
    for (auto _ : state) {
        Dispatch::apply(bytes / piece, [&](size_t i) {
            std::memcpy(destination.data() + i * piece, source.data() + i * piece, piece);
        });
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

// The floor of a composite: the same tiles read from both layers and the
// destination written back, with the words merely added, on the fresh
// backdrop as the composite cases. What a tile loop costs beyond this is
// its arithmetic.
void BM_TileReadTwoWriteOne4096(benchmark::State& state) {
    const auto limit = threadLimit(state);
    onFreshBackdrop(state, 160, [](Layer& destination, const std::shared_ptr<Layer>& source) {
        std::vector<std::pair<uint32_t*, const uint32_t*>> pairs;
        for (const auto& [key, tile] : source->tiles()) {
            const auto target = destination.getTile(Tile::keyX(key), Tile::keyY(key));
            pairs.emplace_back(reinterpret_cast<uint32_t*>(target->pixels),
                               reinterpret_cast<const uint32_t*>(tile->pixels));
        }
        Dispatch::apply(pairs.size(), [&](size_t index) {
            uint32_t* d = pairs[index].first;
            const uint32_t* s = pairs[index].second;
            for (int i = 0; i < Tile::kSize * Tile::kSize; ++i)
                d[i] += s[i];
        });
    });
}

// A stroke-sized piece: a source drawn only inside width x kPartRows pixels
// from (kPartOrigin, kPartOrigin), so its tiles are partly covered and the
// piece is aligned to no tile, composited with Normal at opacity 1 on one
// thread onto full tiles of the backdrop alpha (200, or 255 for an opaque
// backdrop), the tile loops held to the vector width given last.
// BM_PixmanOverPart does the same pixels.
constexpr int kPartRows = 256;
constexpr int kPartOrigin = 40;

std::shared_ptr<Layer> partLayer(int width, int height, uint8_t alpha) {
    auto layer = std::make_shared<Layer>("part");
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int px = kPartOrigin + x;
            const int py = kPartOrigin + y;
            auto tile = layer->getTileCreateIfNull(px >> Tile::kShift, py >> Tile::kShift);
            uint8_t* p = tile->pixels + Tile::pixelOffset(px, py);
            p[0] = static_cast<uint8_t>(x * 7 + y);
            p[1] = static_cast<uint8_t>(x * 13 + y * 3);
            p[2] = static_cast<uint8_t>(x * 3 + y * 5);
            p[3] = alpha;
            tile->empty = false;
        }
    }
    layer->generateBoundingBox();
    return layer;
}

// Full tiles of the given alpha under every tile of source.
std::shared_ptr<Layer> backdropUnder(const Layer& source, uint8_t alpha) {
    auto layer = std::make_shared<Layer>("backdrop");
    for (const auto& [key, tile] : source.tiles()) {
        auto target = layer->getTileCreateIfNull(Tile::keyX(key), Tile::keyY(key));
        for (int i = 0; i < Tile::kSize * Tile::kSize; ++i) {
            target->pixels[i * 4 + 0] = static_cast<uint8_t>(i * 5);
            target->pixels[i * 4 + 1] = static_cast<uint8_t>(i * 11);
            target->pixels[i * 4 + 2] = static_cast<uint8_t>(i * 17);
            target->pixels[i * 4 + 3] = alpha;
        }
        target->empty = false;
    }
    layer->generateBoundingBox();
    return layer;
}

void BM_CompositeNormalPart(benchmark::State& state) {
    const WidthLimit vectorWidth(state, state.range(2));
    if (!vectorWidth)
        return;
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 1);
    const int width = int(state.range(0));
    const auto source = partLayer(width, kPartRows, 160);
    const auto backdrop = backdropUnder(*source, static_cast<uint8_t>(state.range(1)));
    // One pause an iteration, as BM_PixmanOverPart has: the last copy is
    // freed where the next is made.
    std::shared_ptr<Layer> destination;
    for (auto _ : state) {
        state.PauseTiming();
        destination.reset();
        destination = std::make_shared<Layer>(*backdrop, true, false);
        state.ResumeTiming();
        destination->compositeLayer(source, false, 1.0f, LayerBlendType::Normal);
        benchmark::DoNotOptimize(destination->getTile(0, 0)->pixels[3]);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(width) * kPartRows * 4);
}

// A whole panel as the canvas flattens it: white paper under three painted
// Normal layers, the middle one at opacity 0.5. Each layer is drawn over all
// of the panel in bands at its own slant: transparent, a soft edge, opaque,
// a soft edge and transparent again, so that every shortcut and the general
// rule all take part. BM_PixmanPanel composites the same layers the same way.
constexpr int kPanelWidth = 1920;
constexpr int kPanelHeight = 1080;
constexpr float kPanelOpacities[] = {1.0f, 0.5f, 1.0f};

uint8_t paintedAlpha(int x, int y, int layer) {
    const int v = (x * (layer + 1) + y * (3 - layer) + layer * 150) & 511;
    if (v < 200)
        return 0;
    if (v < 264)
        return static_cast<uint8_t>((v - 200) * 4);
    if (v < 400)
        return 255;
    if (v < 464)
        return static_cast<uint8_t>((463 - v) * 4);
    return 0;
}

std::shared_ptr<Canvas> paintedPanel() {
    auto canvas = std::make_shared<Canvas>(kPanelWidth, kPanelHeight);
    for (int layerIndex = 0; layerIndex < 3; ++layerIndex) {
        std::shared_ptr<Layer> layer = layerIndex == 0 ? canvas->getLayer(0) : std::make_shared<Layer>("paint");
        if (layerIndex > 0)
            canvas->addLayer(layer, "", false, false);
        layer->setOpacity(kPanelOpacities[layerIndex]);
        for (int y = 0; y < kPanelHeight; ++y) {
            for (int x = 0; x < kPanelWidth; ++x) {
                const uint8_t alpha = paintedAlpha(x, y, layerIndex);
                if (alpha == 0)
                    continue;
                uint8_t* p = layer->getPixel(x, y, true, false);
                p[0] = static_cast<uint8_t>(x * 7 + layerIndex * 80);
                p[1] = static_cast<uint8_t>(y * 5 + x);
                p[2] = static_cast<uint8_t>(layerIndex * 90 + y);
                p[3] = alpha;
            }
        }
        for (const auto& [key, tile] : layer->tiles())
            tile->empty = false;
        layer->generateBoundingBox();
    }
    return canvas;
}

// The panel flattened by the canvas, on the given number of threads.
void BM_FlattenPanel(benchmark::State& state) {
    const auto limit = threadLimit(state);
    const auto canvas = paintedPanel();
    const G3D::Color3 white(1.0f, 1.0f, 1.0f);
    for (auto _ : state) {
        state.PauseTiming();
        wakeWorkers();
        state.ResumeTiming();
        auto flattened = canvas->compositedImage(false, white, true, false, true);
        benchmark::DoNotOptimize(flattened->getTile(0, 0)->pixels[3]);
        state.PauseTiming();
        flattened.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kPanelWidth) * kPanelHeight * 4);
}

#if defined(QUARVEL_BENCH_PIXMAN)
// The pixels of a layer of pattern tiles, premultiplied, as one image of
// 32-bit a8r8g8b8 words in rows.
std::vector<uint32_t> premultipliedImage(const Layer& layer) {
    std::vector<uint32_t> image(size_t(kCompositeSize) * kCompositeSize);
    for (int y = 0; y < kCompositeSize; ++y) {
        for (int x = 0; x < kCompositeSize; ++x) {
            const uint8_t* p = layer.getPixel(x, y);
            const uint32_t a = p[3];
            const auto times = [a](uint32_t c) { return (c * a + 127u) / 255u; };
            image[size_t(y) * kCompositeSize + size_t(x)] =
                (a << 24) | (times(p[0]) << 16) | (times(p[1]) << 8) | times(p[2]);
        }
    }
    return image;
}

// pixman's OVER of the same source onto the same backdrop (of alpha 200, or
// backdropAlpha) at opacity 1 (or through a solid mask of the given alpha on
// 0 to 65535), in bands of one tile row, one task per band, as the layer's
// tiles are.
void pixmanOver(benchmark::State& state, uint16_t maskAlpha, uint8_t backdropAlpha = 200) {
    const auto limit = threadLimit(state);
    pixman_image_t* mask = nullptr;
    if (maskAlpha != 0xffff) {
        const pixman_color_t colour = {0, 0, 0, maskAlpha};
        mask = pixman_image_create_solid_fill(&colour);
    }
    const std::vector<uint32_t> source = premultipliedImage(*patternLayer(kCompositeSize, 160));
    const std::vector<uint32_t> backdrop = premultipliedImage(*patternLayer(kCompositeSize, backdropAlpha));
    std::vector<uint32_t> destination(backdrop.size());
    constexpr int kBandRows = Tile::kSize;
    constexpr int kBands = kCompositeSize / kBandRows;
    constexpr int kStride = kCompositeSize * 4;
    std::vector<pixman_image_t*> sources;
    std::vector<pixman_image_t*> destinations;
    for (int band = 0; band < kBands; ++band) {
        const size_t first = size_t(band) * kBandRows * kCompositeSize;
        sources.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kCompositeSize, kBandRows,
                                                   const_cast<uint32_t*>(source.data() + first), kStride));
        destinations.push_back(
            pixman_image_create_bits(PIXMAN_a8r8g8b8, kCompositeSize, kBandRows, destination.data() + first, kStride));
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(destination.data(), backdrop.data(), backdrop.size() * 4);
        evictFromCaches(destination.data(), destination.size() * 4);
        wakeWorkers();
        state.ResumeTiming();
        Dispatch::apply(size_t(kBands), [&](size_t band) {
            pixman_image_composite32(PIXMAN_OP_OVER, sources[band], mask, destinations[band], 0, 0, 0, 0, 0, 0,
                                     kCompositeSize, kBandRows);
        });
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    for (int band = 0; band < kBands; ++band) {
        pixman_image_unref(sources[size_t(band)]);
        pixman_image_unref(destinations[size_t(band)]);
    }
    if (mask)
        pixman_image_unref(mask);
    state.SetBytesProcessed(state.iterations() * int64_t(kCompositeSize) * kCompositeSize * 4);
}

void BM_PixmanOver4096(benchmark::State& state) { pixmanOver(state, 0xffff); }

// Beside Normal at opacity 0.5.
void BM_PixmanOverHalf4096(benchmark::State& state) { pixmanOver(state, 0x8000); }

// Onto an opaque destination.
void BM_PixmanOverOpaque4096(benchmark::State& state) { pixmanOver(state, 0xffff, 255); }

void BM_PixmanOverOpaqueHalf4096(benchmark::State& state) { pixmanOver(state, 0x8000, 255); }
// pixman's OVER of the piece of BM_CompositeNormalPart: width x kPartRows
// premultiplied pixels onto as many, on one thread.
void BM_PixmanOverPart(benchmark::State& state) {
    const int width = int(state.range(0));
    const auto layer = partLayer(width, kPartRows, 160);
    const auto under = backdropUnder(*layer, static_cast<uint8_t>(state.range(1)));
    const auto premultiplied = [width](const Layer& from) {
        std::vector<uint32_t> image(size_t(width) * kPartRows);
        for (int y = 0; y < kPartRows; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = from.getPixel(kPartOrigin + x, kPartOrigin + y);
                const uint32_t a = p[3];
                const auto times = [a](uint32_t c) { return (c * a + 127u) / 255u; };
                image[size_t(y) * size_t(width) + size_t(x)] =
                    (a << 24) | (times(p[0]) << 16) | (times(p[1]) << 8) | times(p[2]);
            }
        }
        return image;
    };
    std::vector<uint32_t> source = premultiplied(*layer);
    const std::vector<uint32_t> backdrop = premultiplied(*under);
    std::vector<uint32_t> destination(backdrop.size());
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, kPartRows, source.data(), width * 4);
    pixman_image_t* onto = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, kPartRows, destination.data(), width * 4);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(destination.data(), backdrop.data(), backdrop.size() * 4);
        state.ResumeTiming();
        pixman_image_composite32(PIXMAN_OP_OVER, from, nullptr, onto, 0, 0, 0, 0, 0, 0, width, kPartRows);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(from);
    pixman_image_unref(onto);
    state.SetBytesProcessed(state.iterations() * int64_t(width) * kPartRows * 4);
}

// pixman flattening the panel of BM_FlattenPanel: its destination filled
// white, then OVER of each layer premultiplied, bottom first, the middle one
// through a solid mask of alpha 0.5; in bands of rows as even as they come,
// one task per band. The second argument is the number of bands, 0 meaning
// as many as the loops have threads, so that every thread has one.
void BM_PixmanPanel(benchmark::State& state) {
    const auto limit = threadLimit(state);
    const auto canvas = paintedPanel();
    const size_t pixels = size_t(kPanelWidth) * kPanelHeight;
    std::vector<std::vector<uint32_t>> layers;
    // Bottom first: the canvas lists its layers topmost first.
    for (int index = 2; index >= 0; --index) {
        const Layer& layer = *canvas->getLayer(index);
        std::vector<uint32_t> image(pixels);
        for (int y = 0; y < kPanelHeight; ++y) {
            for (int x = 0; x < kPanelWidth; ++x) {
                const uint8_t* p = layer.getPixel(x, y);
                const uint32_t a = p ? p[3] : 0;
                const auto times = [a](uint32_t c) { return (c * a + 127u) / 255u; };
                image[size_t(y) * kPanelWidth + size_t(x)] =
                    p ? (a << 24) | (times(p[0]) << 16) | (times(p[1]) << 8) | times(p[2]) : 0u;
            }
        }
        layers.push_back(std::move(image));
    }
    const pixman_color_t half = {0, 0, 0, 0x8000};
    pixman_image_t* halfMask = pixman_image_create_solid_fill(&half);
    std::vector<uint32_t> destination(pixels);
    const int bands = int(std::clamp<int64_t>(state.range(1) > 0 ? state.range(1) : int64_t(loopThreads()), 1,
                                              kPanelHeight));
    const int bandRows = (kPanelHeight + bands - 1) / bands;
    constexpr int kStride = kPanelWidth * 4;
    // Bands of bandRows rows from the top; the last may be shorter, and with
    // rows that do not divide evenly fewer than asked may be needed.
    const int used = (kPanelHeight + bandRows - 1) / bandRows;
    const auto rowsOf = [&](int band) { return std::min(bandRows, kPanelHeight - band * bandRows); };
    std::vector<pixman_image_t*> images;
    std::vector<pixman_image_t*> destinations;
    for (int band = 0; band < used; ++band) {
        const size_t first = size_t(band) * size_t(bandRows) * kPanelWidth;
        for (auto& layer : layers)
            images.push_back(
                pixman_image_create_bits(PIXMAN_a8r8g8b8, kPanelWidth, rowsOf(band), layer.data() + first, kStride));
        destinations.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kPanelWidth, rowsOf(band),
                                                        destination.data() + first, kStride));
    }
    for (auto _ : state) {
        state.PauseTiming();
        wakeWorkers();
        state.ResumeTiming();
        Dispatch::apply(size_t(used), [&](size_t band) {
            const int rows = rowsOf(int(band));
            pixman_fill(destination.data() + band * size_t(bandRows) * kPanelWidth, kPanelWidth, 32, 0, 0,
                        kPanelWidth, rows, 0xffffffffu);
            for (size_t layer = 0; layer < layers.size(); ++layer) {
                pixman_image_composite32(PIXMAN_OP_OVER, images[band * layers.size() + layer],
                                         kPanelOpacities[layer] < 1.0f ? halfMask : nullptr, destinations[band], 0, 0,
                                         0, 0, 0, 0, kPanelWidth, rows);
            }
        });
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    for (pixman_image_t* image : images)
        pixman_image_unref(image);
    for (pixman_image_t* image : destinations)
        pixman_image_unref(image);
    pixman_image_unref(halfMask);
    // A label, not a counter: a counter that only some cases have breaks
    // the table reporters.
    state.SetLabel(std::to_string(used) + " bands");
    state.SetBytesProcessed(state.iterations() * int64_t(pixels) * 4);
}
#endif

void BM_CompositeNormal4096(benchmark::State& state) { compositeBench(state, LayerBlendType::Normal); }

// Normal with a source read back from a packed stream, as a loaded canvas
// is: its tiles' pixels lie in the expanded block, not on cache lines.
// Beside BM_CompositeNormalHalf4096 at the same thread count.
void BM_CompositeNormalHalfLoadedSource4096(benchmark::State& state) {
    const auto limit = threadLimit(state);
    G3D::BinaryOutput output;
    std::string error;
    patternLayer(kCompositeSize, 160)->streamOut(output, error);
    output.compress("", 1);
    G3D::BinaryInput input(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN, true);
    auto source = std::make_shared<Layer>();
    if (!input.ok() || !source->streamIn(input, error)) {
        state.SkipWithError("the layer does not read back");
        return;
    }
    const auto backdrop = patternLayer(kCompositeSize, 200);
    for (auto _ : state) {
        state.PauseTiming();
        auto destination = std::make_shared<Layer>(*backdrop, true, false);
        wakeWorkers();
        state.ResumeTiming();
        destination->compositeLayer(source, false, 0.5f, LayerBlendType::Normal);
        benchmark::DoNotOptimize(destination->getTile(0, 0)->pixels[3]);
        state.PauseTiming();
        destination.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kCompositeSize) * kCompositeSize * 4);
}

void BM_CompositeMultiply4096(benchmark::State& state) { compositeBench(state, LayerBlendType::Multiply); }

void BM_Memcpy4096(benchmark::State& state) {
    const size_t bytes = size_t(kCompositeSize) * kCompositeSize * 4;
    std::vector<uint8_t> source(bytes, 1);
    std::vector<uint8_t> destination(bytes, 0);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

void BM_FloodFill2048(benchmark::State& state) {
    // An empty sample: the fill spreads over the whole 2048 x 2048 bounds.
    const auto sample = std::make_shared<Layer>("sample");
    const G3D::Rect2D bounds = G3D::Rect2D::xyxy(0, 0, kFillSize, kFillSize);
    LayerUtils::FloodFill fill;
    for (auto _ : state) {
        auto target = std::make_shared<Layer>("target");
        fill.floodFill(sample, nullptr, target, bounds, 0.0f, G3D::Color3(1, 0, 0), kFillSize / 2, kFillSize / 2);
        benchmark::DoNotOptimize(target->tileCount());
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFillSize) * kFillSize * 4);
}

void BM_Memcpy2048(benchmark::State& state) {
    const size_t bytes = size_t(kFillSize) * kFillSize * 4;
    std::vector<uint8_t> source(bytes, 1);
    std::vector<uint8_t> destination(bytes, 0);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

} // namespace

BENCHMARK(BM_CompositeNormal4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositeMultiply4096)->Unit(benchmark::kMillisecond)->UseRealTime();
// Width, backdrop alpha, vector width.
BENCHMARK(BM_CompositeNormalPart)
    ->ArgsProduct({{16, 64, 128, 1000, 4096}, {200, 255}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositeNormalOpaque4096)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(6)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CompositeNormalWaking4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositeNormalHalf4096)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositeNormalHalfLoadedSource4096)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositeMultiplyOpaque4096)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositeScreenOpaque4096)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositeBehind4096)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositeNormalByWidth4096)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositeNormalHalfByWidth4096)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositeNormalOverOpaqueByWidth4096)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositeNormalHalfOverOpaqueByWidth4096)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlattenPanel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositeEveryMode4096)
    ->DenseRange(0, int(LayerBlendType::Substract))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CompositeEveryModeAllCores4096)
    ->DenseRange(0, int(LayerBlendType::Substract))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BlendLayerThreads4096)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EraseLayer4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoveLayer4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CutToLayer4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskLayer4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TileReadTwoWriteOne4096)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyThreads4096)->Arg(1)->Arg(2)->Arg(4)->Arg(6)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#if defined(QUARVEL_BENCH_PIXMAN)
BENCHMARK(BM_PixmanOver4096)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanOverHalf4096)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanOverOpaque4096)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanOverOpaqueHalf4096)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// Width, backdrop alpha.
BENCHMARK(BM_PixmanOverPart)->ArgsProduct({{16, 64, 128, 1000, 4096}, {200, 255}})->Unit(benchmark::kMicrosecond);
// Threads, bands.
BENCHMARK(BM_PixmanPanel)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({0, 9})
    ->Args({0, 15})
    ->Args({0, 30})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif
BENCHMARK(BM_FloodFill2048)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy2048)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace LayerBenchCases
