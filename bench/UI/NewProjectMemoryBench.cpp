// The memory a new project of the largest panel size New Project accepts
// takes: the project, its first empty panel and that panel's preview made by
// the canvas view's GL road at the dialog's default preview size (50% of the
// long side), as the workspace's new-project operation makes them. Figures:
// the growth of the resident set while one project is made ("rss_MiB"), the
// peak above the start ("peak_MiB"), and for reference the bytes of one
// full-size RGBA image of the panel ("image_MiB"). Run alone under
// xvfb-run -a -s "-screen 0 1280x1024x24" with
// --benchmark_filter=NewProject (it makes its own application object).

#include "App/App/ProjectPanelManager.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/Dialogs/CanvasSizeLimits.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "tests/Support/TestApplication.h"
#include "tests/Support/TestPanelManager.h"
#include "tests/Support/TestWorkspace.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace NewProjectMemoryBenchCases {

namespace {

class MemoryToolsSettings : public CanvasToolsSettings {
public:
    void load(const std::string&) override {}
    void save(const std::string&) override {}
};

// Kilobytes of a "Vm...:" line of /proc/self/status.
double statusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtod(line.c_str() + prefix.size(), nullptr);
    return 0.0;
}

// Starts a new peak-resident count from the present resident set.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Host {
    TestApplication* app = nullptr;
    TestWorkspace workspace;
    QWidget* window = nullptr;
    WorkspaceGL* hub = nullptr;
    bool ok = false;
};

Host* host() {
    static Host* h = [] {
        auto* made = new Host();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display || QCoreApplication::instance() || Application::current())
            return made;
        static int argc = 1;
        static char a0[] = "QuarvelQtBench";
        static char* argv[] = {a0, nullptr};
        new QApplication(argc, argv);
        made->app = new TestApplication();
        made->app->setWorkspace(&made->workspace);
        made->app->canvasToolsSettings() = std::make_shared<MemoryToolsSettings>();
        made->window = new QWidget();
        made->window->resize(800, 600);
        made->hub = new WorkspaceGL(5, made->window, nullptr);
        QCanvasViewWidget* view = made->hub->canvasViewWidget();
        made->window->show();
        view->setGeometry(0, 0, 800, 600);
        view->showAll();
        view->updateUI();
        made->ok = QTest::qWaitForWindowExposed(view->activeGLWidget(), 5000);
        return made;
    }();
    return h;
}

void BM_NewProjectOfTheLargestSize(benchmark::State& state) {
    Host* h = host();
    if (!h->ok) {
        state.SkipWithError("needs an X display with OpenGL 3.3 and a process of its own (--benchmark_filter)");
        return;
    }
    constexpr int kSide = CanvasSizeLimits::kMaximumSide;
    double rss = 0.0, peak = 0.0;
    for (auto _ : state) {
        const double before = statusKiB("VmRSS");
        resetPeak();
        auto* project = new Project(kSide, kSide);
        project->setPreviewSize(50.0f);
        project->setPreviewUnits(PreviewUnit(1));
        h->app->setProjectPanelManager(new TestPanelManager(project, nullptr, &h->workspace), false);
        auto panel = std::make_shared<Panel>("Panel 1", kSide, kSide, project->defaults());
        project->panels().push_back(panel);
        project->setCurrentPanelUuid(panel->uuid(), false, true);
        const bool made = h->hub->generatePanelPreview(panel, false);
        rss = (statusKiB("VmRSS") - before) / 1024.0;
        peak = (statusKiB("VmHWM") - before) / 1024.0;
        state.PauseTiming();
        if (!made)
            state.SkipWithError("the panel preview was not made");
        h->app->setProjectPanelManager(nullptr, true);
        panel.reset();
        delete project;
        state.ResumeTiming();
    }
    state.counters["rss_MiB"] = rss;
    state.counters["peak_MiB"] = peak;
    state.counters["image_MiB"] = double(kSide) * kSide * 4.0 / (1024.0 * 1024.0);
}
BENCHMARK(BM_NewProjectOfTheLargestSize)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

} // namespace NewProjectMemoryBenchCases
