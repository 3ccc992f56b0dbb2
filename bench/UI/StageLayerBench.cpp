// The workspace GL hub's stage layer of a 1920 x 1080 panel: nine cubes
// seen through the panel camera in high quality (the deferred road with
// ambient occlusion and film), rendered offscreen, read back and written
// into the panel's Stage layer, as a panel step in the Stage view does for
// the panel it leaves.
//
// StageLayerRender/0 renders with the stage preference
// persistentStageLayerBuffer off (the default), StageLayerRender/1 with it
// on. StageLayerSizeChange renders the same panel at two canvas sizes in
// turn, so each render meets buffers of the other size. Each iteration is
// one whole render; the hub's buffers are made once before the timing.
//
// Run under xvfb-run -a -s "-screen 0 2000x1200x24" (llvmpipe) or
// scripts/with-display, e.g.
//   build/bin/QuarvelQtBench --benchmark_filter=StageLayer

#include "BenchApplication.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "Base/ArticulatedModel.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryModel.h"
#include "tests/Support/TestPanelManager.h"
#include "tests/UI/Stage/StageCubeScene.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace StageLayerBenchCases {

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// The hub and a panel with its stage, made once and kept to process end.
struct Scene {
    Project* project = nullptr;
    TestPanelManager* manager = nullptr;
    QWidget* host = nullptr;
    WorkspaceGL* hub = nullptr;
    std::shared_ptr<Panel> panel;
    std::shared_ptr<Panel> small;
    std::shared_ptr<Layer> layer;
    std::shared_ptr<Layer> smallLayer;
    bool ok = false;
};

std::shared_ptr<Panel> stagedPanel(Project* project, const std::string& name, int width, int height) {
    auto panel = std::make_shared<Panel>(name, width, height, project->defaults());
    Stage* stage = panel->stage(false);
    if (!stage)
        return nullptr;
    for (int i = 0; i < 9; ++i) {
        auto model = std::make_shared<StageEntryModel>("cube" + std::to_string(i));
        model->setArticulatedModel(StageCube::cubeModel(G3D::Color3(0.3f + 0.07f * float(i), 0.5f, 0.8f)));
        model->setTranslation(G3D::Vector3(float(i % 3) * 1.5f - 1.5f, float(i / 3) * 1.5f - 1.5f, 0.0f));
        stage->addEntryToRoot(model);
    }
    stage->addStagetoLumbrelScene();
    StageEntryCamera& camera = *stage->panelCamera();
    camera.cameraType = StageEntryCameraTypePerspective;
    camera.cameraRenderMode = StageEntryCameraRenderModeHigh;
    camera.cameraNearClip = 1.0f;
    camera.cameraFarClip = 100.0f;
    camera.camera()->setFrame(G3D::CoordinateFrame(G3D::Vector3(0, 0, 9)));
    camera.camera()->setLookAtPoint(G3D::Vector3(0, 0, 0));
    return panel;
}

Scene* scene() {
    static Scene* s = [] {
        auto* sc = new Scene();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display || (qApp && !g_customApplication))
            return sc;
        if (!g_customApplication)
            BenchApplication::make();
        if (QGuiApplication::platformName() == "offscreen")
            return sc;
        sc->project = new Project(kWidth, kHeight);
        sc->manager = new TestPanelManager(sc->project);
        g_customApplication->setProjectPanelManager(sc->manager, false);
        sc->host = new QWidget();
        sc->hub = new WorkspaceGL(5, sc->host, nullptr);
        if (!sc->hub->stageGLContext() || !sc->hub->stageGLContext()->isValid())
            return sc;
        sc->panel = stagedPanel(sc->project, "1", kWidth, kHeight);
        sc->small = stagedPanel(sc->project, "2", 1280, 720);
        sc->layer = std::make_shared<Layer>("Stage");
        sc->smallLayer = std::make_shared<Layer>("Stage");
        sc->ok = sc->panel && sc->small;
        return sc;
    }();
    return s;
}

void setPersistent(bool on) {
    if (g_customApplication && g_customApplication->preferences())
        g_customApplication->preferences()->stage()->setPersistentStageLayerBuffer(on);
}

void BM_StageLayerRender(benchmark::State& state) {
    Scene* s = scene();
    if (!s->ok) {
        state.SkipWithError("no display or no stage context");
        return;
    }
    setPersistent(state.range(0) != 0);
    if (!s->hub->generateStageLayer(s->panel, s->layer)) {
        state.SkipWithError("the stage layer was not rendered");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(s->hub->generateStageLayer(s->panel, s->layer));
    setPersistent(false);
}
BENCHMARK(BM_StageLayerRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StageLayerSizeChange(benchmark::State& state) {
    Scene* s = scene();
    if (!s->ok) {
        state.SkipWithError("no display or no stage context");
        return;
    }
    setPersistent(false);
    bool large = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(large ? s->hub->generateStageLayer(s->panel, s->layer)
                                       : s->hub->generateStageLayer(s->small, s->smallLayer));
        large = !large;
    }
}
BENCHMARK(BM_StageLayerSizeChange)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace StageLayerBenchCases
