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
#include <memory>
#include <thread>
#include <unordered_set>
#include <vector>

#ifdef QUARVEL_BENCH_LIBMYPAINT
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
#endif

namespace {

constexpr int kLayerSize = 4096;
constexpr int kDabs = 2000;
constexpr float kRadius = 40.0f;
constexpr float kHardness = 0.8f;
constexpr int kTipSize = 64;

// A soft round tip: grey falling from 255 at the centre to 0 at the edge.
std::shared_ptr<SimpleImage> roundTip() {
    auto tip = std::make_shared<SimpleImage>(kTipSize, kTipSize, 1);
    const float centre = (kTipSize - 1) / 2.0f;
    for (int y = 0; y < kTipSize; ++y) {
        for (int x = 0; x < kTipSize; ++x) {
            const float d = std::hypot(x - centre, y - centre) / centre;
            tip->data[y * kTipSize + x] = static_cast<unsigned char>(d < 1.0f ? 255.0f * (1.0f - d) : 0.0f);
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
}

// The textured tip, turned by a little rotation jitter, flow by pressure.
void BM_BrushStrokeTexturedTip(benchmark::State& state) {
    auto preset = std::make_shared<BrushPreset>("bench");
    preset->setRadius(kRadius);
    preset->setRotationJitter(0.2f);
    preset->setFlowDynamics(BrushDynamicsPressure);
    preset->setSampleTexture("tip", roundTip());
    renderStroke(state, preset);
}

// The procedural round dab with the hardness libmypaint is given.
void BM_BrushStrokeProcedural(benchmark::State& state) {
    auto preset = std::make_shared<BrushPreset>("bench");
    preset->setRadius(kRadius);
    preset->setFallOff(1.0f - kHardness);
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
    mypaint_surface_unref(surface);
}
#endif

} // namespace

BENCHMARK(BM_BrushStrokeTexturedTip)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(allCores())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BrushStrokeProcedural)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(allCores())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BrushStrokePreview)
    ->ArgNames({"ratio10", "textured"})
    ->ArgsProduct({{10, 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#ifdef QUARVEL_BENCH_LIBMYPAINT
BENCHMARK(BM_LibMyPaintStroke)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
