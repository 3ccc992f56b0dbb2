// Opening the Brush Editor palette as the user does: the Canvas Tools
// palette's " Editor..." button of the paint brush page, in the interface
// the program builds (prepareGUI, showGUI, a new project), timed from the
// click until the editor's window is shown and painted; the same button
// then closes it, untimed. The first opening of the process and the later
// ones apart; the counter longest_stall_ms is the longest click, in which
// the interface thread does not turn its event loop (what the development
// build's watchdog reports). Reference, in the same run: the page's
// " Presets..." button opening and painting the Brush Presets palette, a
// palette of the same framework.
//
// Needs the interface's application object, which a process holds once:
// run it alone, --benchmark_filter=BrushEditor (offscreen without a display).

#include "bench/UI/BenchApplication.h"
#include "Core/Project.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QProjectPanelManager.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace BrushEditorOpenBenchCases {

namespace {

struct Interface {
    QPaletteWidget* tools = nullptr;
    bool ok = false;
    std::string error;
};

Interface* interface()
{
    static Interface* s = [] {
        auto* i = new Interface();
        if (qApp && !g_customApplication) {
            i->error = "the palettes need this process's application object (run it alone)";
            return i;
        }
        BenchApplication::make();
        g_customApplication->prepareGUI();
        g_customApplication->showGUI();
        QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget();
        if (!workspace || !QTest::qWaitForWindowExposed(workspace->window())) {
            i->error = "the main window was not shown";
            return i;
        }
        auto* project = new Project(1920, 1080);
        g_customApplication->setProjectPanelManager(new QProjectPanelManager(workspace, project), true);
        g_customApplication->updateUI_projectChanged();
        QCoreApplication::processEvents();
        i->tools = g_customApplication->paletteWidget(QStringLiteral("Canvas Tools"));
        i->ok = i->tools != nullptr;
        if (!i->ok)
            i->error = "no Canvas Tools palette";
        return i;
    }();
    return s;
}

// The paint brush page's button that toggles the palette named.
QPushButton* button(Interface* i, const char* name)
{
    for (QPushButton* b : i->tools->findChildren<QPushButton*>(QLatin1String(name)))
        return b;
    return nullptr;
}

// Seconds from the click until the palette's window is shown and painted;
// stalled: the click's own part, in which the event loop does not turn.
double open(QPushButton* toggle, QPaletteWidget* palette, double& stalled)
{
    QElapsedTimer clock;
    clock.start();
    toggle->click();
    stalled = double(clock.nsecsElapsed()) * 1e-9;
    QCoreApplication::processEvents();
    if (!palette->isVisible() || !QTest::qWaitForWindowExposed(palette->window()))
        return -1.0;
    palette->window()->repaint();
    return double(clock.nsecsElapsed()) * 1e-9;
}

void closeAgain(QPushButton* toggle, QPaletteWidget* palette)
{
    toggle->click();
    QCoreApplication::processEvents();
    if (palette->isVisible())
        palette->hide();
    QCoreApplication::processEvents();
}

void opening(benchmark::State& state, const char* paletteName, const char* buttonName)
{
    Interface* i = interface();
    if (!i->ok) {
        state.SkipWithError(i->error.c_str());
        return;
    }
    QPaletteWidget* palette = g_customApplication->paletteWidget(QLatin1String(paletteName));
    QPushButton* toggle = button(i, buttonName);
    if (!palette || !toggle) {
        state.SkipWithError("the palette or its button is missing");
        return;
    }
    double longestStall = 0.0;
    for (auto _ : state) {
        double stalled = 0.0;
        const double seconds = open(toggle, palette, stalled);
        if (seconds < 0) {
            state.SkipWithError("the palette was not shown");
            return;
        }
        state.SetIterationTime(seconds);
        longestStall = std::max(longestStall, stalled);
        closeAgain(toggle, palette);
    }
    state.counters["longest_stall_ms"] = longestStall * 1000.0;
}

// The first opening of the process: what the editor builds once.
void BM_BrushEditorFirstOpening(benchmark::State& state)
{
    opening(state, "Brush Editor", "brushEditorPushButton");
}
BENCHMARK(BM_BrushEditorFirstOpening)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BrushEditorOpening(benchmark::State& state)
{
    opening(state, "Brush Editor", "brushEditorPushButton");
}
BENCHMARK(BM_BrushEditorOpening)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_BrushPresetsOpeningReference(benchmark::State& state)
{
    opening(state, "Brush Presets", "brushPresetsPushButton");
}
BENCHMARK(BM_BrushPresetsOpeningReference)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace BrushEditorOpenBenchCases
