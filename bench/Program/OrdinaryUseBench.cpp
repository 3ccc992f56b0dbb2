// The built program's resident memory and threads over ordinary use. The
// program is started on a project of 20 panels of 1920 x 1080 with three
// painted layers each and driven from outside as a user drives it, cycle
// after cycle: three brush strokes, an undo, a new panel and its removal,
// Stage view mode and back, a play preview, a save. Figures: the resident
// set after the first cycles, about a minute of use ("rss_first_MiB"), and
// after all of them ("rss_last_MiB"), their ratio ("growth"); then, once the
// program has idled for 15 s, its threads ("threads_at_rest"), of which
// Mesa's llvmpipe software renderer's ("threads_llvmpipe", absent on a real
// GPU) and the others ("threads_without_llvmpipe"); each thread name's count
// is printed. Mesa's other threads (its shader queue, unnamed, and its disk
// cache's) carry the program's name: QUARVEL_DRIVER_STACKS=file writes every
// thread's stack there (gdb) to tell them apart. Run under
// scripts/with-display, e.g.
//   build/bin/QuarvelProgramBench --benchmark_filter=OrdinaryUse/60
// (the argument is the number of cycles; 60 is an hour's use or more).

#include "tests/Program/AccessibleWidgets.h"
#include "tests/Program/QuarvelProcess.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

constexpr int kPanels = 20;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kTimeoutMs = 120000;
// The cycles counted as the first minute of use.
constexpr int kFirstCycles = 3;

std::string makeProject(const QString& folder) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/Story.zqz").toStdString();
    Project project(kWidth, kHeight);
    project.setCurrentFilePath(file);
    project.settings()->setFramesPerSecond(24);
    project.settings()->setPlaybackType(ProjectPlaybackTypeCustom);
    project.settings()->setPlaybackLoop(false);
    // Every panel file carries its preview, as a saved panel's does.
    SimpleImage white(kWidth / 4, kHeight / 4, 4);
    std::fill(white.data, white.data + size_t(kWidth / 4) * (kHeight / 4) * 4, static_cast<unsigned char>(255));
    const auto preview = white.compressJPEG(90);
    std::string errors;
    for (int i = 0; i < kPanels; ++i) {
        const std::string name = "P" + std::to_string(i + 1);
        auto panel = std::make_shared<Panel>(name, kWidth, kHeight, nullptr);
        panel->setPreviewImageCompressed(preview);
        Canvas* canvas = panel->canvas();
        for (int l = 1; l < 3; ++l)
            canvas->addLayer(std::make_shared<Layer>("Layer " + std::to_string(l + 1)), "", false, false);
        for (int l = 0; l < 3; ++l)
            canvas->getLayer(l)->fillColorLayer(100 * l, 50 * l, 100 * l + 700, 50 * l + 500, uint8_t(40 * l), 90,
                                                200, 255);
        if (!panel->saveAs(errors, name, (folder + "/Panels/" + QString::fromStdString(name) + ".zqn").toStdString(),
                           false))
            return std::string();
        panel->closeCanvas();
        project.panelPushBack(panel);
        project.settings()->setCustomTimingPanelDuration(panel->uuid(), 4);
    }
    return project.save(errors, false, false) ? file : std::string();
}

// A "Vm...:" line of the process's status, in kibibytes.
double statusKiB(qint64 pid, const char* key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtod(line.c_str() + prefix.size(), nullptr);
    return 0.0;
}

// The process's threads by name.
std::map<std::string, int> threadNames(qint64 pid) {
    std::map<std::string, int> names;
    const QDir tasks(QString("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream comm((tasks.path() + "/" + task + "/comm").toStdString());
        std::string name;
        std::getline(comm, name);
        ++names[name];
    }
    return names;
}

QList<QPoint> strokePoints(QPoint from, QPoint to) {
    QList<QPoint> points;
    for (int i = 0; i <= 20; ++i)
        points << from + (to - from) * i / 20;
    return points;
}

class Driver {
public:
    Driver(QuarvelProcess& quarvel, const AccessibleWidgets& widgets) : m_quarvel(quarvel), m_widgets(widgets) {}

    // Waits until the log holds the line more often than it did when
    // counted last.
    bool waitForLine(const QString& line) {
        const int seen = m_seen[line];
        const bool found =
            m_quarvel.pollUntil([&] { return m_quarvel.standardError().count(line) > seen; }, kTimeoutMs);
        m_seen[line] = int(m_quarvel.standardError().count(line));
        return found;
    }
    void count(const QString& line) { m_seen[line] = int(m_quarvel.standardError().count(line)); }

    // Clicks the showing menu or menu entry of that name, waiting for it.
    bool click(const QString& name) {
        QRect place;
        m_quarvel.pollUntil(
            [&] {
                const QList<AccessibleWidget> all = m_widgets.showing(m_quarvel.pid());
                const int at = findWidget(
                    all, [&](const AccessibleWidget& w) { return w.name == name && w.role.contains("menu"); });
                if (at >= 0 && !all[at].extents.isEmpty())
                    place = all[at].extents;
                return !place.isEmpty();
            },
            15000);
        if (place.isEmpty())
            return false;
        m_quarvel.click(place.center());
        return true;
    }

    bool cycle(const QString& window) {
        const QPoint centre = m_quarvel.windowGeometry(window).center();
        const QString stroke = "Run Command: \"Paint Brush Stroke\"";
        for (int i = 0; i < 3; ++i) {
            m_quarvel.drag(strokePoints(centre + QPoint(-150, -60 + 40 * i), centre + QPoint(150, -40 + 40 * i)));
            if (!waitForLine(stroke))
                return fail("stroke");
        }
        m_quarvel.pressKey(window, "ctrl+z");
        if (!waitForLine("Undo: \"Paint Brush Stroke\""))
            return fail("undo");
        m_quarvel.pressKey(window, "ctrl+n");
        if (!waitForLine("Run Command: \"New Panel\""))
            return fail("new panel");
        m_quarvel.drag(strokePoints(centre + QPoint(-100, 0), centre + QPoint(100, 20)));
        if (!waitForLine(stroke))
            return fail("stroke on the new panel");
        if (!click("Project") || !click("Remove Panels"))
            return fail("Project > Remove Panels");
        if (!m_removedOnce) {
            // The first removal says where the panels go.
            const QString box = m_quarvel.waitForWindow("Remove Panels", 15000);
            if (!box.isEmpty())
                m_quarvel.pressKey(box, "Return");
            m_removedOnce = true;
        }
        if (!waitForLine("Run Command: \"Remove Panels\""))
            return fail("remove panels");
        const QString mode = "QWorkspaceWidget::setViewportMode ";
        // Window > View Mode > Stage, then Canvas, from the keyboard: View
        // Mode follows Minimize and Zoom, Canvas comes first in it.
        for (const bool stage : {true, false}) {
            count(mode);
            for (const char* key : {"alt+w", "Down", "Down", "Right"})
                m_quarvel.pressKey(window, key);
            if (stage)
                m_quarvel.pressKey(window, "Down");
            m_quarvel.pressKey(window, "Return");
            if (!waitForLine(mode))
                return fail(stage ? "Window > View Mode > Stage" : "Window > View Mode > Canvas");
        }
        if (!click("Playback") || !click("Play Preview") || !waitForLine("TimeLinePlayback: play\n") ||
            !waitForLine("Set playbackCurrentPanelIdx E -1"))
            return fail("Playback > Play Preview");
        m_quarvel.pressKey(window, "ctrl+s");
        if (!m_quarvel.pollUntil([&] { return !m_quarvel.windowName(window).contains('*'); }, kTimeoutMs))
            return fail("save");
        return true;
    }

    const std::string& failure() const { return m_failure; }

private:
    bool fail(const std::string& step) {
        m_failure = "ordinary use stopped at: " + step;
        if (const char* shot = std::getenv("QUARVEL_DRIVER_SCREENSHOT"))
            QProcess::execute("import", {"-window", "root", shot});
        return false;
    }

    QuarvelProcess& m_quarvel;
    const AccessibleWidgets& m_widgets;
    std::map<QString, int> m_seen;
    bool m_removedOnce = false;
    std::string m_failure;
};

void BM_OrdinaryUse(benchmark::State& state) {
    QString reason;
    if (!QuarvelProcess::canRun(reason) || !AccessibleWidgets::canRun(reason)) {
        state.SkipWithError(reason.toStdString().c_str());
        return;
    }
    const int cycles = int(state.range(0));
    for (auto _ : state) {
        QuarvelProcess quarvel;
        const std::string file = makeProject(quarvel.home() + "/Story");
        if (file.empty()) {
            state.SkipWithError("could not make the project");
            return;
        }
        // No sound server: playback runs on its silent clock.
        const QString alsa = quarvel.home() + "/asound.conf";
        QFile(alsa).open(QIODevice::WriteOnly);
        quarvel.environment().insert("PULSE_SERVER", "unix:" + quarvel.home() + "/no-pulse-server");
        quarvel.environment().insert("ALSA_CONFIG_PATH", alsa);
        quarvel.environment().insert("JACK_NO_START_SERVER", "1");
        AccessibleWidgets widgets;
        if (!widgets.start(quarvel.environment(), reason)) {
            state.SkipWithError(reason.toStdString().c_str());
            return;
        }
        quarvel.start({QString::fromStdString(file)});
        const QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
        Driver driver(quarvel, widgets);
        if (window.isEmpty() || !driver.waitForLine("QWorkspaceWidget::buildGLWidgets()") ||
            !quarvel.pollUntil([&] { return quarvel.visibleWindows().size() == 1; }, kTimeoutMs)) {
            std::fprintf(stderr, "%s\n", quarvel.standardError().right(4000).toLocal8Bit().constData());
            state.SkipWithError("the project did not open");
            return;
        }
        double first = 0.0;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < cycles; ++i) {
            if (!driver.cycle(window)) {
                std::fprintf(stderr, "%s\n", quarvel.standardError().right(4000).toLocal8Bit().constData());
                state.SkipWithError(driver.failure().c_str());
                quarvel.kill();
                return;
            }
            if (i + 1 == std::min(kFirstCycles, cycles))
                first = statusKiB(quarvel.pid(), "VmRSS") / 1024.0;
        }
        const double last = statusKiB(quarvel.pid(), "VmRSS") / 1024.0;
        const double seconds = double(clock.elapsed()) / 1000.0;
        // Past every pool's idle limit.
        quarvel.pollUntil([] { return false; }, 15000);
        const std::map<std::string, int> names = threadNames(quarvel.pid());
        int all = 0, llvmpipe = 0;
        for (const auto& [name, n] : names) {
            all += n;
            llvmpipe += name.rfind("llvmpipe", 0) == 0 ? n : 0;
            std::printf("thread %-20s %d\n", name.c_str(), n);
        }
        // Where each thread at rest waits, for telling unnamed ones apart.
        if (const char* stacks = std::getenv("QUARVEL_DRIVER_STACKS")) {
            QProcess gdb;
            gdb.setStandardOutputFile(QString::fromLocal8Bit(stacks));
            gdb.start("gdb", {"-p", QString::number(quarvel.pid()), "-batch", "-ex", "thread apply all bt 12"});
            gdb.waitForFinished(120000);
        }
        const double rested = statusKiB(quarvel.pid(), "VmRSS") / 1024.0;
        quarvel.kill();
        state.counters["rss_first_MiB"] = first;
        state.counters["rss_last_MiB"] = last;
        state.counters["rss_rested_MiB"] = rested;
        state.counters["growth"] = first > 0.0 ? last / first : 0.0;
        state.counters["seconds_per_cycle"] = seconds / cycles;
        state.counters["threads_at_rest"] = all;
        state.counters["threads_llvmpipe"] = llvmpipe;
        state.counters["threads_without_llvmpipe"] = all - llvmpipe;
    }
}
BENCHMARK(BM_OrdinaryUse)->Arg(6)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
