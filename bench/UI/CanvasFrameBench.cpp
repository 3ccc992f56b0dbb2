// One frame of the canvas view on a 1920 x 1080 canvas of 10 layers, shown
// at zoom 1 in a 1920 x 1080 view: after one changed tile, after a full
// refresh (every tile texture drawn again) and after a full rebuild (every
// tile composited again, on the road the compositor chooses and on the
// shader). Reference: a memcpy of the frame's bytes. Run under
// xvfb-run -a -s "-screen 0 2000x1200x24" (llvmpipe).

#include "App/App/ProjectPanelManager.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Tile.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "Viewport/DrawGLCanvas.h"
#include "Viewport/GenerateGLCanvasTileTextures.h"
#include "tests/Support/TestApplication.h"
#include "tests/Support/TestPanelManager.h"
#include "tests/Support/TestWorkspace.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace CanvasFrameBenchCases {

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kLayers = 10;

class MemoryToolsSettings : public CanvasToolsSettings {
public:
    void load(const std::string&) override {}
    void save(const std::string&) override {}
};

// The view and everything it reads, made once and kept to process end.
struct Scene {
    TestApplication* app = nullptr;
    TestWorkspace workspace;
    Project* project = nullptr;
    std::shared_ptr<Panel> panel;
    QWidget* host = nullptr;
    WorkspaceGL* hub = nullptr;
    QCanvasGLWidget* gl = nullptr;
    bool ok = false;
};

Scene* scene() {
    static Scene* s = [] {
        auto* sc = new Scene();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return sc;
        static int argc = 1;
        static char a0[] = "QuarvelQtBench";
        static char* argv[] = {a0, nullptr};
        new QApplication(argc, argv);
        sc->app = new TestApplication();
        sc->app->setWorkspace(&sc->workspace);
        sc->app->canvasToolsSettings() = std::make_shared<MemoryToolsSettings>();
        sc->project = new Project(kWidth, kHeight);
        sc->app->setProjectPanelManager(new TestPanelManager(sc->project, nullptr, &sc->workspace), false);
        sc->panel = std::make_shared<Panel>("P1", kWidth, kHeight, sc->project->defaults());
        sc->project->panels().push_back(sc->panel);
        Canvas* canvas = sc->panel->canvas(true);
        std::shared_ptr<Layer> root = canvas->getRootLayerGroup();
        for (int i = 0; i < kLayers; ++i) {
            auto layer = std::make_shared<Layer>("L" + std::to_string(i), LayerType::Bitmap);
            for (int y = 0; y < kHeight; y += 2)
                for (int x = (i * 37) % 200; x < kWidth; x += 3) {
                    uint8_t* p = layer->getPixel(x, y, true, true);
                    p[0] = uint8_t(x * (i + 1));
                    p[1] = uint8_t(y * 3);
                    p[2] = uint8_t(i * 25);
                    p[3] = uint8_t(128 + i * 12);
                }
            layer->generateBoundingBox();
            root->children().push_front(layer);
        }
        Layer::updateParents(root);
        canvas->updateLayersOrderFromHierarchy();
        sc->project->setCurrentPanelUuid(sc->panel->uuid(), false, true);
        sc->host = new QWidget();
        sc->host->resize(kWidth + 15, kHeight + 47);
        sc->hub = new WorkspaceGL(5, sc->host, nullptr);
        QCanvasViewWidget* view = sc->hub->canvasViewWidget();
        sc->gl = view->activeGLWidget();
        sc->host->show();
        view->setGeometry(0, 0, kWidth + 15, kHeight + 47);
        view->showAll();
        view->updateUI();
        if (!QTest::qWaitForWindowExposed(sc->gl, 5000))
            return sc;
        sc->gl->resizeGL(sc->gl->geometry().width(), sc->gl->geometry().height());
        CanvasGLSettings& settings = sc->hub->glWidgetCanvasGLSettings("Canvas");
        settings.setFitView(false);
        settings.setZoom(1.0f, true);
        sc->ok = sc->gl->viewWidth() == kWidth && sc->gl->viewHeight() == kHeight;
        return sc;
    }();
    return s;
}

// One frame body with the view's context current, finished on the GPU.
void frame(Scene& s) {
    QOpenGLContext* ctx = s.hub->canvasGLContext();
    ctx->makeCurrent(s.gl);
    s.gl->paintCoreGL();
    ctx->functions()->glFinish();
    ctx->doneCurrent();
}

bool ready(benchmark::State& state, Scene*& s) {
    s = scene();
    if (!s->ok) {
        state.SkipWithError("needs an X display of at least 1935 x 1127 with OpenGL 3.3");
        return false;
    }
    frame(*s);
    return true;
}

void BM_CanvasFrameAfterOneChangedTile(benchmark::State& state) {
    Scene* s = nullptr;
    if (!ready(state, s))
        return;
    std::shared_ptr<Layer> layer = s->panel->canvas()->getLayers().front();
    int n = 0;
    for (auto _ : state) {
        uint8_t* p = layer->getPixel(700, 500, true, true);
        p[0] = uint8_t(++n);
        s->hub->generateGLCanvasTileTextures()->addToQueue(Tile::key(700 / Tile::kSize, 500 / Tile::kSize));
        frame(*s);
    }
}
BENCHMARK(BM_CanvasFrameAfterOneChangedTile)->Unit(benchmark::kMillisecond);

// The fixed cost of a frame: nothing pending, only the frame body and the GPU wait.
void BM_CanvasFrameNothingPending(benchmark::State& state) {
    Scene* s = nullptr;
    if (!ready(state, s))
        return;
    for (auto _ : state)
        frame(*s);
}
BENCHMARK(BM_CanvasFrameNothingPending)->Unit(benchmark::kMillisecond);

// The same idle frame while a selection is held: the marching-ants pass over
// the whole view is drawn on top (the idle frame above has none).
void BM_CanvasFrameNothingPendingWithSelection(benchmark::State& state) {
    Scene* s = nullptr;
    if (!ready(state, s))
        return;
    Canvas* canvas = s->panel->canvas();
    std::shared_ptr<Layer> before = canvas->getQuickMaskLayer();
    const CanvasSelectionMode modeBefore = canvas->selectionMode();
    auto mask = std::make_shared<Layer>(Canvas::kQuickMaskLabel, LayerType::Bitmap);
    for (int y = 300; y < 700; ++y)
        for (int x = 500; x < 1400; ++x)
            mask->getPixel(x, y, true, true)[3] = 255;
    mask->generateBoundingBox();
    canvas->setQuickMaskLayer(mask);
    canvas->setSelectionMode(CanvasSelectionMode::QuickMask);
    s->gl->setCanvasMaskNeedsRebuild(std::string());
    frame(*s);
    for (auto _ : state)
        frame(*s);
    canvas->setSelectionMode(modeBefore);
    canvas->setQuickMaskLayer(before);
    frame(*s);
}
BENCHMARK(BM_CanvasFrameNothingPendingWithSelection)->Unit(benchmark::kMillisecond);

void BM_CanvasFrameAfterFullRefresh(benchmark::State& state) {
    Scene* s = nullptr;
    if (!ready(state, s))
        return;
    for (auto _ : state) {
        s->hub->canvasGLRenderer()->setNeedsRefresh();
        frame(*s);
    }
}
BENCHMARK(BM_CanvasFrameAfterFullRefresh)->Unit(benchmark::kMillisecond);

void BM_CanvasFrameAfterFullRebuild(benchmark::State& state) {
    Scene* s = nullptr;
    if (!ready(state, s))
        return;
    for (auto _ : state) {
        s->hub->generateGLCanvasTileTextures()->setNeedsRebuild();
        s->hub->canvasGLRenderer()->setNeedsRefresh();
        frame(*s);
    }
}
BENCHMARK(BM_CanvasFrameAfterFullRebuild)->Unit(benchmark::kMillisecond);

// The same with the compositing shader forced, the road a hardware GL takes.
void BM_CanvasFrameAfterFullRebuildOnTheShader(benchmark::State& state) {
    Scene* s = nullptr;
    if (!ready(state, s))
        return;
    const std::shared_ptr<GenerateGLCanvasTileTextures> compositor = s->hub->generateGLCanvasTileTextures();
    const bool chosen = compositor->cpuCompositing();
    compositor->setCpuCompositing(false);
    for (auto _ : state) {
        compositor->setNeedsRebuild();
        s->hub->canvasGLRenderer()->setNeedsRefresh();
        frame(*s);
    }
    compositor->setCpuCompositing(chosen);
}
BENCHMARK(BM_CanvasFrameAfterFullRebuildOnTheShader)->Unit(benchmark::kMillisecond);

// Reference: copying the bytes of one 1920 x 1080 RGBA frame.
void BM_CopyFrameBytes(benchmark::State& state) {
    std::vector<uint8_t> a(size_t(kWidth) * kHeight * 4, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrameBytes)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace CanvasFrameBenchCases
