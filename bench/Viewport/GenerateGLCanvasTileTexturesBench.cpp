// Compositing a 1920 x 1080 canvas of 10 layers (every blend mode among
// them) into tile textures, on whatever GL the display gives (llvmpipe under
// xvfb-run; LP_NUM_THREADS sets its threads): the full recomposite, the
// recomposite after one changed tile and a frame with nothing pending, and,
// as the reference measured in the same run, the CPU compositing of the same
// layers with Layer::compositeLayer. The CPU column is the calling thread's.
// Argument 1 takes the road the compositor chooses for the renderer (on a
// software renderer the CPU kernels), 0 forces the compositing shader.

#include "Base/GL/GLFunctions.h"
#include "Base/GL/RenderDevice.h"
#include "Core/Layer.h"
#include "Viewport/CanvasGLLayersSettings.h"
#include "Viewport/CanvasGLSettings.h"
#include "Viewport/GenerateGLCanvasTileTextures.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QSurfaceFormat>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLayers = 10;

// A 3.3 core context current on this thread, or null; kept to process end.
QOpenGLContext* benchContext() {
    static QOpenGLContext* context = [] () -> QOpenGLContext* {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return nullptr;
        static int argc = 3;
        static char a0[] = "QuarvelViewportBench", a1[] = "-platform", a2[] = "xcb";
        static char* argv[] = {a0, a1, a2, nullptr};
        new QGuiApplication(argc, argv);
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        auto* c = new QOpenGLContext();
        c->setFormat(format);
        if (!c->create())
            return nullptr;
        auto* surface = new QOffscreenSurface();
        surface->setFormat(c->format());
        surface->create();
        if (!c->makeCurrent(surface))
            return nullptr;
        return c;
    }();
    return context;
}

// The bench canvas, top layer first, made once: half-transparent pixels of
// varied colours so no compositing shortcut applies everywhere.
const CanvasLayersView& benchCanvas() {
    static const CanvasLayersView canvas = [] {
        CanvasLayersView view;
        view.uuid = "{bench}";
        view.width = kWidth;
        view.height = kHeight;
        for (int i = 0; i < kLayers; ++i) {
            auto layer = std::make_shared<Layer>("layer " + std::to_string(i), LayerType::Bitmap);
            // Blend modes 0 to 17 spread over the ten layers.
            layer->setBlendType(LayerBlendType((i * 7) % 18));
            layer->setOpacity(0.9f);
            for (int row = 0; row * 128 < kHeight; ++row)
                for (int column = 0; column * 128 < kWidth; ++column) {
                    auto tile = layer->getTileCreateIfNull(column, row);
                    for (int p = 0; p < 128 * 128; ++p) {
                        tile->pixels[p * 4 + 0] = uint8_t(p * 3 + i);
                        tile->pixels[p * 4 + 1] = uint8_t(p >> 7);
                        tile->pixels[p * 4 + 2] = uint8_t(i * 25);
                        tile->pixels[p * 4 + 3] = uint8_t(128 + (p & 127));
                    }
                    tile->empty = false;
                }
            layer->generateBoundingBox();
            view.layers.push_back(layer);
        }
        return view;
    }();
    return canvas;
}

struct GLBench {
    CanvasGLLayersSettings list{false};
    CanvasGLSettings settings;
    G3D::Core::RenderDevice device;
    GenerateGLCanvasTileTextures compositor{1028};

    // withOnion adds the first and last layers again as the previous and
    // next panels' onion layers, tinted.
    explicit GLBench(bool chosenRoad, bool withOnion = false) {
        if (!chosenRoad)
            compositor.setCpuCompositing(false);
        list.setCanvas(benchCanvas(), CanvasGLLayersSettings::LightBoxOff, false, "");
        if (withOnion) {
            list.addOnionLayer(benchCanvas().layers.front(), -1, false);
            list.addOnionLayer(benchCanvas().layers.back(), 1, false);
        }
        settings.setWidth(kWidth);
        settings.setHeight(kHeight);
        device.initGL();
    }
    ~GLBench() {
        compositor.deleteGL();
        device.deleteGL();
    }
    // One frame's pass, waited for to its end.
    void pass() {
        compositor.updateDrawQueue(list, settings);
        G3D::Rect2D area;
        compositor.generateDrawTextures(list, settings, area, &device);
        G3D::Core::glFunctions()->glFinish();
    }
};

bool haveGL(benchmark::State& state) {
    if (benchContext() && G3D::Core::glFunctions())
        return true;
    state.SkipWithError("no OpenGL 3.3 core context (run under xvfb-run -a)");
    return false;
}

void BM_GLFullRecomposite(benchmark::State& state) {
    benchCanvas();
    if (!haveGL(state))
        return;
    GLBench bench(state.range(0) != 0);
    bench.pass(); // compiles the shader variant and makes the textures
    for (auto _ : state) {
        bench.compositor.setNeedsRebuild();
        bench.pass();
    }
    state.counters["tiles"] = double(bench.compositor.glTiles().size());
    state.counters["gpuMiB"] = double(bench.compositor.gpuMemoryBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_GLFullRecomposite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The same with two tinted onion layers.
void BM_GLFullRecompositeWithOnion(benchmark::State& state) {
    benchCanvas();
    if (!haveGL(state))
        return;
    GLBench bench(state.range(0) != 0, true);
    bench.pass();
    for (auto _ : state) {
        bench.compositor.setNeedsRebuild();
        bench.pass();
    }
    state.counters["tiles"] = double(bench.compositor.glTiles().size());
}
BENCHMARK(BM_GLFullRecompositeWithOnion)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_GLRecompositeOneChangedTile(benchmark::State& state) {
    benchCanvas();
    if (!haveGL(state))
        return;
    GLBench bench(state.range(0) != 0);
    bench.pass();
    for (auto _ : state) {
        bench.compositor.addToQueue(Tile::key(7, 4));
        bench.pass();
    }
    state.counters["tiles"] = double(bench.compositor.glTiles().size());
}
BENCHMARK(BM_GLRecompositeOneChangedTile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// A frame's pass with nothing pending, the reference of the one changed tile.
void BM_GLIdleFrame(benchmark::State& state) {
    benchCanvas();
    if (!haveGL(state))
        return;
    GLBench bench(true);
    bench.pass();
    for (auto _ : state)
        bench.pass();
    state.counters["tiles"] = double(bench.compositor.glTiles().size());
}
BENCHMARK(BM_GLIdleFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

// The same layers over a white background, bottom first, on the CPU.
void BM_CPUCompositeLayer(benchmark::State& state) {
    const CanvasLayersView& canvas = benchCanvas();
    auto background = std::make_shared<Layer>("background", LayerType::Bitmap);
    for (int row = 0; row * 128 < kHeight; ++row)
        for (int column = 0; column * 128 < kWidth; ++column) {
            auto tile = background->getTileCreateIfNull(column, row);
            for (int p = 0; p < 128 * 128 * 4; ++p)
                tile->pixels[p] = 255;
            tile->empty = false;
        }
    background->generateBoundingBox();
    for (auto _ : state) {
        state.PauseTiming();
        auto result = std::make_shared<Layer>(*background, true, false);
        state.ResumeTiming();
        for (auto it = canvas.layers.rbegin(); it != canvas.layers.rend(); ++it)
            result->compositeLayer(*it, false, (*it)->opacity(), (*it)->blendType());
        benchmark::DoNotOptimize(result->getTile(0, 0)->pixels[0]);
        state.PauseTiming();
        result.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CPUCompositeLayer)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace
