// A long brush stroke into a canvas-sized layer: the per-dab cost that
// decides whether painting stays interactive. Each case runs on one thread
// and on every core; when libmypaint was found at configure time the same
// points are also painted by its tiled surface, for comparison.

#include "Core/BrushPreset.h"
#include "Core/BrushPreview.h"
#include "Core/BrushRendering.h"
#include "Core/Layer.h"
#include "Core/SimpleImage.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <unordered_set>
#include <vector>

#ifdef QUARVEL_BENCH_LIBMYPAINT
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
#include <mypaint-tiled-surface.h>

namespace BrushRenderBenchCases {

#endif

namespace {

constexpr int kLayerSize = 4096;
constexpr int kDabs = 2000;
constexpr float kRadius = 40.0f;
constexpr float kHardness = 0.8f;
constexpr int kTipSize = 64;
// Our dab is opaque out to a squared distance of kCore x r^2 (a preset's
// fall-off is 1 - kCore) and falls linearly in the squared distance beyond,
// so it paints (1 + kCore) / 2 of its disc; libmypaint's dab of hardness
// kHardness paints 0.8 of it. With this core and full flow at pressure 1 one
// dab of each paints the same alpha, which the dabAlpha/libmypaint counter
// shows.
constexpr float kCore = 0.6f;

// A soft round tip of the procedural dab's profile: 255 out to the core,
// then falling to 0 at the edge.
std::shared_ptr<SimpleImage> roundTip() {
    auto tip = std::make_shared<SimpleImage>(kTipSize, kTipSize, 1);
    const float centre = kTipSize / 2.0f;
    for (int y = 0; y < kTipSize; ++y) {
        for (int x = 0; x < kTipSize; ++x) {
            const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre) / centre;
            const float u = d * d;
            const float cover = u < kCore ? 1.0f : (u < 1.0f ? 1.0f - (u - kCore) / (1.0f - kCore) : 0.0f);
            tip->data[y * kTipSize + x] = static_cast<unsigned char>(255.0f * cover + 0.5f);
        }
    }
    return tip;
}

struct StrokePoints {
    std::vector<G3D::Vector2> points;
    std::vector<float> pressures;
};

// Back-and-forth rows across the layer, dabs 8 pixels apart, pressure ramping.
const StrokePoints& strokePoints() {
    static const StrokePoints stroke = [] {
        StrokePoints s;
        const float span = kLayerSize - 200.0f;
        for (int i = 0; i < kDabs; ++i) {
            const float along = 8.0f * i;
            const int row = int(along / span);
            const float x = 100.0f + (row % 2 == 0 ? std::fmod(along, span) : span - std::fmod(along, span));
            const float y = 300.0f + 900.0f * row + 120.0f * std::sin(x / 300.0f);
            s.points.emplace_back(x, y);
            s.pressures.push_back(0.3f + 0.7f * float(i % 100) / 100.0f);
        }
        return s;
    }();
    return stroke;
}

int allCores() { return int(std::max(1u, std::thread::hardware_concurrency())); }

// The alpha of one dab at pressure 1 summed over its pixels, in full pixels,
// so that the cases can show they paint as much as libmypaint's dab.
double oneDabAlpha(const std::shared_ptr<BrushPreset>& preset) {
    auto layer = std::make_shared<Layer>("dab");
    std::unordered_set<int> keys;
    const std::vector<G3D::Vector2> point = {G3D::Vector2(1000.3f, 1000.7f)};
    BrushRendering::brushRender(layer, keys, point, {1.0f}, {}, point.front(), G3D::Vector2(1.0f, 0.0f), nullptr, false,
                                G3D::Color3(0.1f, 0.2f, 0.3f), G3D::Color3::black(), preset, 1986);
    double sum = 0.0;
    for (const auto& [key, tile] : layer->tiles()) {
        if (!tile || !tile->pixels)
            continue;
        for (int i = 0; i < tile->size * tile->size; ++i)
            sum += tile->pixels[i * 4 + 3];
    }
    return sum / 255.0;
}

#ifdef QUARVEL_BENCH_LIBMYPAINT
// A fixed surface starts with every 16-bit channel at 0xffff: made
// transparent here, as our layers start. Its tiles hold premultiplied RGBA,
// alpha 1 << 15 at full.
void clearSurface(MyPaintSurface* surface, int size) {
    auto* tiled = reinterpret_cast<MyPaintTiledSurface*>(surface);
    const int tiles = (size + MYPAINT_TILE_SIZE - 1) / MYPAINT_TILE_SIZE;
    for (int ty = 0; ty < tiles; ++ty) {
        for (int tx = 0; tx < tiles; ++tx) {
            MyPaintTileRequest request;
            mypaint_tile_request_init(&request, 0, tx, ty, FALSE);
            mypaint_tiled_surface_tile_request_start(tiled, &request);
            if (request.buffer)
                std::memset(request.buffer, 0, sizeof(uint16_t) * 4 * MYPAINT_TILE_SIZE * MYPAINT_TILE_SIZE);
            mypaint_tiled_surface_tile_request_end(tiled, &request);
        }
    }
}

double libMyPaintDabAlpha() {
    constexpr int kSize = 2048;
    MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kSize, kSize);
    if (!fixed)
        return 0.0;
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
    clearSurface(surface, kSize);
    mypaint_surface_begin_atomic(surface);
    mypaint_surface_draw_dab(surface, 1000.3f, 1000.7f, kRadius, 0.1f, 0.2f, 0.3f, 1.0f, kHardness, 1.0f, 1.0f, 0.0f,
                             0.0f, 0.0f);
    MyPaintRectangle changed;
    mypaint_surface_end_atomic(surface, &changed);
    auto* tiled = reinterpret_cast<MyPaintTiledSurface*>(surface);
    double sum = 0.0;
    const int first = int(1000.0f - kRadius) / MYPAINT_TILE_SIZE - 1;
    const int last = int(1000.0f + kRadius) / MYPAINT_TILE_SIZE + 1;
    for (int ty = first; ty <= last; ++ty) {
        for (int tx = first; tx <= last; ++tx) {
            MyPaintTileRequest request;
            mypaint_tile_request_init(&request, 0, tx, ty, TRUE);
            mypaint_tiled_surface_tile_request_start(tiled, &request);
            if (request.buffer) {
                for (int i = 0; i < MYPAINT_TILE_SIZE * MYPAINT_TILE_SIZE; ++i)
                    sum += request.buffer[i * 4 + 3];
            }
            mypaint_tiled_surface_tile_request_end(tiled, &request);
        }
    }
    mypaint_surface_unref(surface);
    return sum / double(1 << 15);
}
#endif

void renderStroke(benchmark::State& state, const std::shared_ptr<BrushPreset>& preset) {
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, size_t(state.range(0)));
    const StrokePoints& stroke = strokePoints();
    auto layer = std::make_shared<Layer>("canvas");
    std::unordered_set<int> keys;
    auto paint = [&] {
        BrushRendering::brushRender(layer, keys, stroke.points, stroke.pressures, {}, stroke.points.front(),
                                    G3D::Vector2(1.0f, 0.0f), nullptr, false, G3D::Color3(0.1f, 0.2f, 0.3f),
                                    G3D::Color3::black(), preset, 1986);
    };
    // Once untimed, so that the tiles exist and their memory is mapped: the
    // cases measure painting, not the first touch of fresh pages.
    paint();
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(layer->tileCount());
    }
    state.counters["dabs/s"] = benchmark::Counter(double(kDabs), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["tiles"] = double(keys.size());
    state.counters["dabAlpha"] = oneDabAlpha(preset);
#ifdef QUARVEL_BENCH_LIBMYPAINT
    // This dab's alpha over libmypaint's: 1 when both paint as much.
    static const double reference = libMyPaintDabAlpha();
    if (reference > 0.0)
        state.counters["dabAlpha/libmypaint"] = state.counters["dabAlpha"] / reference;
#endif
}

// The textured tip, turned by a little rotation jitter, flow by pressure.
void BM_BrushStrokeTexturedTip(benchmark::State& state) {
    auto preset = std::make_shared<BrushPreset>("bench");
    preset->setRadius(kRadius);
    preset->setFlow(1.0f);
    preset->setRotationJitter(0.2f);
    preset->setFlowDynamics(BrushDynamicsPressure);
    preset->setSampleTexture("tip", roundTip());
    renderStroke(state, preset);
}

// The procedural round dab that paints as much as libmypaint's.
void BM_BrushStrokeProcedural(benchmark::State& state) {
    auto preset = std::make_shared<BrushPreset>("bench");
    preset->setRadius(kRadius);
    preset->setFlow(1.0f);
    preset->setFallOff(1.0f - kCore);
    preset->setFlowDynamics(BrushDynamicsPressure);
    renderStroke(state, preset);
}

// The brush editor's sample stroke at its label's size (a 270-wide palette),
// which the editor waits 21 ms for before it polls: range(0) is the device
// pixel ratio in tenths (below 1.5 it is drawn at twice the size and halved),
// range(1) 1 for the textured tip of BM_BrushStrokeTexturedTip, 0 for the
// procedural dab of BM_BrushStrokeProcedural.
void BM_BrushStrokePreview(benchmark::State& state) {
    constexpr int kLabelWidth = 248;
    constexpr int kLabelHeight = 100;
    const float ratio = float(state.range(0)) / 10.0f;
    auto preset = std::make_shared<BrushPreset>("bench");
    preset->setRadius(kRadius);
    preset->setFlowDynamics(BrushDynamicsPressure);
    if (state.range(1)) {
        preset->setRotationJitter(0.2f);
        preset->setSampleTexture("tip", roundTip());
    } else {
        preset->setFallOff(1.0f - kHardness);
    }
    for (auto _ : state) {
        auto image = std::make_shared<SimpleImage>();
        BrushPreview::strokePreview(image, preset, kLabelWidth, kLabelHeight, ratio, G3D::Color3::black(),
                                    ratio < 1.5f);
        benchmark::DoNotOptimize(image->data);
    }
}

#ifdef QUARVEL_BENCH_LIBMYPAINT
// The same points, radius, hardness and pressure as opacity, painted into a
// libmypaint surface of the same size in one atomic operation per stroke.
void BM_LibMyPaintStroke(benchmark::State& state) {
    const StrokePoints& stroke = strokePoints();
    MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kLayerSize, kLayerSize);
    if (!fixed) {
        state.SkipWithError("no libmypaint surface");
        return;
    }
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
    clearSurface(surface, kLayerSize);
    auto paint = [&] {
        mypaint_surface_begin_atomic(surface);
        for (int i = 0; i < kDabs; ++i) {
            mypaint_surface_draw_dab(surface, stroke.points[size_t(i)].x, stroke.points[size_t(i)].y, kRadius, 0.1f,
                                     0.2f, 0.3f, stroke.pressures[size_t(i)], kHardness, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        }
        MyPaintRectangle changed;
        mypaint_surface_end_atomic(surface, &changed);
        benchmark::DoNotOptimize(changed);
    };
    // Untimed first, as for the cases above.
    paint();
    for (auto _ : state)
        paint();
    state.counters["dabs/s"] = benchmark::Counter(double(kDabs), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["dabAlpha"] = libMyPaintDabAlpha();
    mypaint_surface_unref(surface);
}
#endif

} // namespace

// On one thread the cases are timed by the CPU time of the thread that
// paints (the parallel loops run there at that limit), libmypaint's alike,
// so that their rates compare work done and not what a loaded machine
// leaves to it; on every core the time is the wall clock's.
BENCHMARK(BM_BrushStrokeTexturedTip)->ArgName("threads")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrushStrokeTexturedTip)->ArgName("threads")->Arg(allCores())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BrushStrokeProcedural)->ArgName("threads")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrushStrokeProcedural)->ArgName("threads")->Arg(allCores())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BrushStrokePreview)
    ->ArgNames({"ratio10", "textured"})
    ->ArgsProduct({{10, 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#ifdef QUARVEL_BENCH_LIBMYPAINT
BENCHMARK(BM_LibMyPaintStroke)->Unit(benchmark::kMillisecond);
#endif

} // namespace BrushRenderBenchCases
