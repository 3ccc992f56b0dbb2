// The Panel Organiser over a project of 500 panels: the first paint of the
// grid after the palette is shown (layout and every visible cell), and a full
// scroll from top to bottom one page per paint. Reference: filling the same
// surface with one colour, the floor any paint of the view pays.
//
// The organiser needs the interface's application object, which a process
// holds once: run it alone, --benchmark_filter=PanelOrganiser (offscreen
// without a display).

#include "bench/UI/BenchApplication.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/Palettes/QPanelThumbnailsPaletteWidget.h"
#include "UI/Palettes/QPanelThumbnailsScrollArea.h"
#include "UI/QCustomApplication.h"
#include "UI/QProjectPanelManager.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"

#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace PanelOrganiserBenchCases {

namespace {

// One organiser palette over one project is built on first use and shared by the cases below. The
// first two drive its grid view, by resetting it or by moving its scroll bar, and the third fills
// an image of the grid's size. Each case checks the shared ok flag first and skips with an error
// if the set-up did not finish.
constexpr int kPanels = 500;

// The objects are never deleted here, so the pointers stay good for every case. ok stays false
// until the palette has been exposed.
struct Organiser {
    QWorkspaceWindow* window = nullptr;
    QWorkspaceWidget* workspace = nullptr;
    Project* project = nullptr;
    QPanelThumbnailsPaletteWidget* palette = nullptr;
    bool ok = false;
};

Organiser* organiser()
{
    static Organiser* o = [] {
        auto* org = new Organiser();
        // An application object that is not the interface's own is already there, and a second
        // cannot be made. Returning now leaves ok false and the pointers null.
        if (qApp && !g_customApplication)
            return org;
        BenchApplication::make();
        org->window = new QWorkspaceWindow();
        org->workspace = new QWorkspaceWidget(org->window);
        g_customApplication->setWorkspace(org->window, org->workspace);
        org->project = new Project(1920, 1080);
        auto* manager = new QProjectPanelManager(org->workspace, org->project);
        g_customApplication->setProjectPanelManager(manager, true);
        for (int i = 0; i < kPanels; ++i) {
            // Twenty-five panels to a scene, in steps of ten: panel 0 is scene 10 number 10, panel
            // 24 is number 250, panel 25 is scene 20 number 10, and panel 499 is scene 200 number
            // 250.
            const int scene = 10 + (i / 25) * 10, number = 10 + (i % 25) * 10;
            auto panel = std::make_shared<Panel>(manager->utils()->generateName(10, scene, 10, number), 1920, 1080,
                                                 org->project->defaults());
            org->project->panelPushBack(panel);
        }
        org->project->setCurrentPanelUuid(org->project->panel(size_t(0))->uuid(), false, true);
        org->palette = new QPanelThumbnailsPaletteWidget(nullptr);
        org->palette->resize(1000, 600);
        org->palette->show();
        // False if the window is not exposed in time, which makes every case skip.
        org->ok = QTest::qWaitForWindowExposed(org->palette);
        return org;
    }();
    return o;
}

void BM_PanelOrganiserFirstPaint(benchmark::State& state)
{
    Organiser* org = organiser();
    if (!org->ok) {
        state.SkipWithError("the organiser needs this process's application object (run it alone)");
        return;
    }
    QPanelThumbnailsScrollArea* grid = org->palette->gridView();
    for (auto _ : state) {
        grid->resetView();
        org->palette->updateUI(true);
        // repaint() paints before it returns, where update() would only queue a paint, so the cost
        // falls inside the iteration.
        grid->repaint();
    }
    // Both indices are inclusive, hence the 1: cells 0 to 19 are 20.
    state.counters["visibleCells"] = grid->lastVisibleIndex() - grid->firstVisibleIndex() + 1;
}
BENCHMARK(BM_PanelOrganiserFirstPaint)->Unit(benchmark::kMillisecond);

void BM_PanelOrganiserFullScroll(benchmark::State& state)
{
    Organiser* org = organiser();
    if (!org->ok) {
        state.SkipWithError("the organiser needs this process's application object (run it alone)");
        return;
    }
    QPanelThumbnailsScrollArea* grid = org->palette->gridView();
    // Brings the grid up to date and paints it once outside the clock.
    org->palette->updateUI(true);
    grid->repaint();
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        QScrollBar* bar = grid->scrollBar();
        // The test comes after the paint, so the bottom is painted too. With a page step of 500
        // and a maximum of 1200, v takes 0, 500, 1000 and 1500, the bar holds the last at 1200,
        // and 4 pages are counted. A maximum of 0 gives one paint. The page step must be above 0
        // for the loop to end.
        for (int v = 0;; v += bar->pageStep()) {
            bar->setValue(v);
            grid->repaint();
            ++pages;
            if (v >= bar->maximum())
                break;
        }
        // The next iteration starts from the top again.
        bar->setValue(0);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PanelOrganiserFullScroll)->Unit(benchmark::kMillisecond);

void BM_PanelOrganiserReferenceFill(benchmark::State& state)
{
    Organiser* org = organiser();
    if (!org->ok) {
        state.SkipWithError("the organiser needs this process's application object (run it alone)");
        return;
    }
    // Allocated before the clock starts, so only the painter and the fill are timed.
    QImage surface(org->palette->gridView()->size(), QImage::Format_RGBA8888_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&surface);
        painter.fillRect(surface.rect(), QColor(0x50, 0x50, 0x50));
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_PanelOrganiserReferenceFill)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace PanelOrganiserBenchCases
