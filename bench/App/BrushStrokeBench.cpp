// A brush stroke of 2,000 dabs at radius 40 along the whole road a pen
// stroke takes: sampling the pointer samples into dabs, rendering the dabs
// into the panel's draw-overlay layer through the brush tool, executing the
// stroke command (undo record) and compositing the overlay into the layer.
// The reference is the dab rendering alone, the same dabs in one call.

#include "Commands/Canvas/ApplyBrushStrokeCommand.h"
#include "Commands/Tools/CanvasBrushTool.h"
#include "App/App/ProjectPanelManager.h"
#include "Core/BrushPreset.h"
#include "Core/BrushRendering.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "tests/Support/TestApplication.h"
#include "tests/Support/TestWorkspace.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using G3D::Vector2;

constexpr int kCanvasSize = 2048;
constexpr float kRadius = 40.0f;
// 0.05 of the 80-pixel diameter: a dab every 4 pixels.
constexpr float kSpacing = 0.05f;
constexpr size_t kDabs = 2000;

class NamingFreePanelManager : public ProjectPanelManager {
public:
    using ProjectPanelManager::ProjectPanelManager;
    bool renamePanelName(const std::string&, const std::string&, PanelIncrement, bool) override { return false; }
    bool advancePanelNames(const std::string&, int, PanelIncrement, bool, bool) override { return false; }
    bool reorderPanelsNames(const std::string&, const std::vector<std::string>&, bool) override { return false; }
};

std::shared_ptr<BrushPreset> preset() {
    auto p = std::make_shared<BrushPreset>("Bench");
    p->setRadius(kRadius);
    p->setSpacing(kSpacing);
    p->setFlow(0.5f);
    p->setFallOff(0.5f);
    p->setOpacity(0.9f);
    p->setSmoothing(true);
    return p;
}

// Pointer samples every 10 pixels of x along a wave that runs back and
// forth across the canvas, 400 pixels lower each pass, enough for kDabs dabs
// (the road stops sampling once it has them).
std::vector<Vector2> pointerSamples() {
    std::vector<Vector2> samples;
    for (int i = 0; i < 4000; ++i) {
        const float t = float(i) * 10.0f;
        const float row = std::floor(t / 1800.0f);
        const float along = std::fmod(t, 1800.0f);
        const float x = 120.0f + (int(row) % 2 == 0 ? along : 1800.0f - along);
        // Drifting down steadily, so the turns are as smooth as the rows.
        const float y = 200.0f + t * (400.0f / 1800.0f) + 120.0f * std::sin(x / 90.0f);
        samples.emplace_back(x, y);
    }
    return samples;
}

struct Road {
    TestWorkspace workspace;
    TestApplication app;
    Project project{kCanvasSize, kCanvasSize};
    std::shared_ptr<Panel> panel;
    std::shared_ptr<Layer> layer;
    std::shared_ptr<BrushPreset> brush = preset();
    std::vector<Vector2> samples = pointerSamples();

    Road() {
        app.setWorkspace(&workspace);
        panel = std::make_shared<Panel>("PN010", kCanvasSize, kCanvasSize, project.defaults());
        project.panels().push_back(panel);
        app.setProjectPanelManager(new NamingFreePanelManager(&workspace, &project), true);
        layer = panel->canvas(false)->getCurrentLayer();
    }
    ~Road() { app.setProjectPanelManager(nullptr, true); }

    // One stroke through the tool into the overlay; the dabs it rendered.
    size_t paint(std::vector<Vector2>* points, std::vector<float>* pressures, std::vector<Vector2>* tilts) {
        std::shared_ptr<Layer>& overlay = project.getDrawOverlayLayer(panel->uuid(), true);
        CanvasBrushTool tool;
        std::unordered_set<int> changed;
        size_t dabs = 0;
        Vector2 previous = samples.front();
        for (const Vector2& p : samples) {
            if (dabs >= kDabs)
                break;
            tool.brushEvaluation(overlay, nullptr, changed, brush, CanvasToolBrushFreeform, false,
                                 G3D::Color3(0.2f, 0.3f, 0.8f), G3D::Color3(0, 0, 0), p, previous, Vector2(0, 0), 1.0f,
                                 1.0f, Vector2(0, 0), Vector2(0, 0), false);
            dabs += tool.points().size();
            if (points) {
                points->insert(points->end(), tool.points().begin(), tool.points().end());
                pressures->insert(pressures->end(), tool.pressures().begin(), tool.pressures().end());
                tilts->insert(tilts->end(), tool.tilts().begin(), tool.tilts().end());
            }
            previous = p;
        }
        tool.resetStoke();
        return dabs;
    }

    // Release: the command records the tiles, then the overlay goes into the layer.
    void commit() {
        std::shared_ptr<Layer>& overlay = project.getDrawOverlayLayer(panel->uuid(), true);
        std::deque<Command*> children = {new ApplyBrushStrokeCommand(panel->uuid(), layer->uuid(), overlay,
                                                                     CanvasToolPaint)};
        workspace.execAndAddUndoPoint(std::make_shared<CompoundCommand>(children, "Paint Brush Stroke", false), "");
        overlay->generateBoundingBox();
        layer->compositeLayer(overlay, brush->behind(), overlay->opacity(), LayerBlendType::Normal);
        overlay->clearLayer();
    }
};

void BM_BrushStrokeWholeRoad(benchmark::State& state) {
    Road road;
    size_t dabs = 0;
    for (auto _ : state) {
        dabs += road.paint(nullptr, nullptr, nullptr);
        road.commit();
        state.PauseTiming();
        road.workspace.undoQueue().clear();
        road.layer->clearLayer();
        state.ResumeTiming();
    }
    state.counters["dabs"] = double(dabs) / double(state.iterations());
    state.counters["dabs_per_second"] = benchmark::Counter(double(dabs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BrushStrokeWholeRoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same dabs, rendered straight into a layer in one call: into fresh
// tiles as the road's overlay gets them (argument 0), or into tiles kept and
// zeroed between strokes, which leaves the tile allocation out (argument 1).
void BM_BrushDabsRenderingAlone(benchmark::State& state) {
    const bool keepTiles = state.range(0) != 0;
    Road road;
    std::vector<Vector2> points, tilts;
    std::vector<float> pressures;
    road.paint(&points, &pressures, &tilts);
    auto target = std::make_shared<Layer>("Target");
    for (auto _ : state) {
        std::unordered_set<int> keys;
        BrushRendering::brushRender(target, keys, points, pressures, tilts, points.front(), Vector2(0, 0), nullptr,
                                    false, G3D::Color3(0.2f, 0.3f, 0.8f), G3D::Color3(0, 0, 0), road.brush,
                                    BrushRendering::kContinueSequence);
        state.PauseTiming();
        if (keepTiles) {
            for (auto& [key, tile] : target->tiles())
                tile->clear();
        } else {
            target->clearLayer();
        }
        state.ResumeTiming();
    }
    state.counters["dabs"] = double(points.size());
    state.counters["dabs_per_second"] =
        benchmark::Counter(double(points.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BrushDabsRenderingAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sampling alone: the pointer samples of the stroke turned into dab lists.
void BM_BrushStrokeSamplingAlone(benchmark::State& state) {
    Road road;
    const float spacing = CanvasBrushTool::dabSpacing(*road.brush);
    size_t dabs = 0;
    for (auto _ : state) {
        CanvasBrushTool tool;
        std::vector<Vector2> points, tilts;
        std::vector<float> pressures;
        size_t n = 0;
        Vector2 previous = road.samples.front();
        for (const Vector2& p : road.samples) {
            if (n >= kDabs)
                break;
            points.clear();
            pressures.clear();
            tilts.clear();
            tool.brushFreeformInterpolation(points, pressures, tilts, false, false, true, spacing, p, previous, 1.0f,
                                            1.0f, Vector2(0, 0), Vector2(0, 0));
            n += points.size();
            previous = p;
        }
        benchmark::DoNotOptimize(n);
        dabs += n;
    }
    state.counters["dabs_per_second"] = benchmark::Counter(double(dabs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BrushStrokeSamplingAlone)->UseRealTime();

} // namespace
