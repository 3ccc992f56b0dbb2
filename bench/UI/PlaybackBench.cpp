// Playback of a 100-panel 1920 x 1080 project at 24 fps, every panel two
// frames long, on the silent clock (audio muted), through the Playback
// menu's Play Preview in a shown workspace window. For each frame the bench
// notes the clock's tick (the frame's start; the reference, from the same
// run) and each frame the canvas view presents with the panel it painted.
// A frame is late when its panel appears more than one frame period after
// the frame's start, and skipped when its panel never appears.
//
// PLAYBACK_BENCH_DUMP=1 writes every tick and presentation to stderr.
//
// Needs the interface's application object, which a process holds once, and
// an X display with GL: run it alone,
//   xvfb-run -a -s "-screen 0 2000x1200x24" QuarvelQtBench --benchmark_filter=Playback

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/QCustomApplication.h"
#include "UI/TimeLinePlaybackCubeb.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspacePlaybackMenu.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace PlaybackBenchCases {

namespace {

using Clock = std::chrono::steady_clock;

// One shown workspace window is set up once, with a new project whose panels are made through the
// menu. The measured run puts its own listener in front of the workspace's on the playback clock,
// starts play from the menu and waits in an event loop until the clock reports the end. Ticks and
// presentations are only recorded during play; matching them frame by frame comes afterwards, so
// the sums do not disturb the playback. The 200 frames last about 8.3 seconds.
constexpr int kPanels = 100;
constexpr int kFramesPerPanel = 2;
constexpr int kFrames = kPanels * kFramesPerPanel;
constexpr double kFps = 24.0;

struct Player {
    QWorkspaceWindow* window = nullptr;
    QWorkspaceWidget* workspace = nullptr;
    bool ok = false;
    std::string error;
};

// Looked up on each call, and null until the application object exists.
Project* project()
{
    return g_customApplication ? g_customApplication->project() : nullptr;
}

// Null if the workspace has no GL part, no canvas view or no active widget, so set-up checks it
// before any case relies on it.
QCanvasGLWidget* canvasView(Player* p)
{
    QCanvasViewWidget* view = p->workspace->gl() ? p->workspace->gl()->canvasViewWidget() : nullptr;
    return view ? view->activeGLWidget() : nullptr;
}

Player* player()
{
    // Static and outside the lambda, so the dialog runner below can use it without a capture, and
    // the folder lasts as long as the process.
    static QTemporaryDir home;
    static Player* s = [] {
        auto* p = new Player();
        if (qApp && !g_customApplication) {
            p->error = "playback needs this process's application object (run it alone)";
            return p;
        }
        const char* display = std::getenv("DISPLAY");
        // An empty DISPLAY counts as none. The check comes before the application is made, so the
        // case can skip with a message.
        if (!display || !*display) {
            p->error = "playback paints the canvas view's GL: run under a display";
            return p;
        }
        // Set before the application object is made, so that whatever it looks up under the home
        // or configuration folder lands in the temporary one.
        setenv("HOME", home.path().toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit().constData(), 1);
        static int argc = 1;
        static char a0[] = "QuarvelQtBench";
        static char* argv[] = {a0, nullptr};
        g_customApplication = new QCustomApplication(argc, argv);
        p->window = new QWorkspaceWindow();
        p->workspace = new QWorkspaceWidget(p->window);
        p->window->setCentralWidget(p->workspace);
        g_customApplication->setWorkspace(p->window, p->workspace);
        // Nobody is there to click, so each message box gets its default button.
        p->workspace->setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* { return box.defaultButton(); });
        // Stands in for the user in the new project dialog, so it must be in place before
        // newProject() is called. The fields are found by object name and used unchecked: renaming
        // one in the dialog must be followed here.
        p->workspace->setDialogRunner([](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Playback");
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(home.path());
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("1920");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("1080");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(kFps);
            return int(QDialog::Accepted);
        });
        p->window->resize(1600, 1000);
        p->window->show();
        if (!QTest::qWaitForWindowExposed(p->window, 10000)) {
            p->error = "the workspace window was not shown";
            return p;
        }
        if (!p->workspace->newProject()) {
            p->error = "the new project was not made";
            return p;
        }
        auto* bar = qobject_cast<QWorkspaceMenuBar*>(p->window->menuBar());
        if (!bar) {
            p->error = "the window has no menu bar";
            return p;
        }
        while (project()->panelCount() < size_t(kPanels)) {
            // If the action adds no panel the count stays put and the loop would never end, so
            // that is reported as an error.
            const size_t before = project()->panelCount();
            bar->projectMenu()->newPanelAction(PanelIncrementPanel)->trigger();
            if (project()->panelCount() == before) {
                p->error = "a new panel was not made";
                return p;
            }
        }
        std::shared_ptr<ProjectSettings> settings = project()->settings();
        for (size_t i = 0; i < project()->panelCount(); ++i)
            settings->setCustomTimingPanelDuration(project()->panel(i)->uuid(), kFramesPerPanel);
        settings->setPlaybackType(ProjectPlaybackTypeCustom);
        settings->setAudioMute(true);
        // With looping off, play runs to the end and stops, which is what the measured run waits
        // for.
        settings->setPlaybackLoop(false);
        QCoreApplication::processEvents();
        // Gives the window half a second to finish work left from set-up before anything is timed.
        QTest::qWait(500);
        p->ok = canvasView(p) != nullptr && p->workspace->viewportMode() == ViewportModeCanvas;
        if (!p->ok)
            p->error = "no canvas view";
        return p;
    }();
    return s;
}

// A tick as the clock's listener received it; a negative frame marks the end of play.
struct Tick {
    int frame;
    Clock::time_point time;
};

// A canvas paint that was noticed, with the index of the panel it showed.
struct Presentation {
    Clock::time_point time;
    int panel;
};

void BM_PlaybackSilentClock100Panels(benchmark::State& state)
{
    Player* p = player();
    if (!p->ok) {
        state.SkipWithError(p->error.c_str());
        return;
    }
    TimeLinePlayback* clock = p->workspace->timeLinePlayback();
    QWorkspacePlaybackMenu* menu = qobject_cast<QWorkspaceMenuBar*>(p->window->menuBar())->playbackMenu();
    // In microseconds, about 41,667, as are the frame starts and lateness below; the counters
    // divide by 1000 for milliseconds.
    const double period = 1e6 / kFps;

    long long late = 0, skipped = 0, missingTicks = 0, presented = 0;
    double worstLateness = 0, sumLateness = 0, worstTickDrift = 0;
    bool ended = true;
    for (auto _ : state) {
        // Guards the ticks, as the clock may call the listener from a thread other than the main
        // one.
        std::mutex mutex;
        std::vector<Tick> ticks;
        std::vector<Presentation> presentations;
        uint64_t lastPainted = 0;
        QEventLoop loop;
        QCanvasGLWidget* view = canvasView(p);
        // What the view presented, noted on the main thread right after the
        // workspace handled the tick (the queue keeps their order).
        auto note = [&]() {
            // No new paint since the last note. Several paints between two notes are recorded as
            // one presentation, the latest.
            if (view->paintedFrames() == lastPainted)
                return;
            lastPainted = view->paintedFrames();
            presentations.push_back({Clock::now(), view->playbackPaintedPanelIdx()});
        };
        // Kept for two reasons: the bench's listener passes each tick on to it, and it must be put
        // back when the run is over.
        const TimeLinePlayback::FrameListener workspaceListener = clock->frameListener();
        clock->setFrameListener([&](int frame) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ticks.push_back({frame, Clock::now()});
            }
            workspaceListener(frame);
            // Queued to the thread of the workspace, where the view may be read and the loop
            // ended. The frame is captured by value because the listener has returned by the time
            // this runs.
            QMetaObject::invokeMethod(
                p->workspace,
                [&, frame]() {
                    if (frame < 0)
                        loop.quit();
                    else
                        note();
                },
                Qt::QueuedConnection);
        });

        project()->settings()->setCurrentFrame(0);
        // Paints made before play are not counted as presentations.
        lastPainted = view->paintedFrames();
        const Clock::time_point start = Clock::now();
        menu->playStopAction()->trigger();
        // Catches a paint made while the action itself was running, before any tick was handled.
        note();
        // A limit for a clock that never reports its end: 60 seconds against some 8.3 of play.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // If play did not start, no end would be reported and the loop would sit out the whole
        // limit.
        if (clock->playing())
            loop.exec();
        // False when the limit ended the loop with play still active; the same action then stops
        // it.
        ended = !p->workspace->playbackActive();
        if (!ended)
            menu->playStopAction()->trigger();
        // Runs calls still in the queue, so the last paints are noted while the locals those calls
        // refer to exist.
        QCoreApplication::processEvents();
        // The bench's listener refers to locals of this iteration, so it must not stay installed
        // past it.
        clock->setFrameListener(workspaceListener);

        // Frame starts: the tick of each frame, the start of play for frame 0.
        std::vector<double> starts(kFrames, -1);
        starts[0] = 0;
        // The end marker and frames out of range are passed over; a frame without a tick keeps its
        // -1.
        for (const Tick& tick : ticks)
            if (tick.frame > 0 && tick.frame < kFrames)
                starts[size_t(tick.frame)] = std::chrono::duration<double, std::micro>(tick.time - start).count();
        // The clock's drift from its own deadlines, taking its start as one
        // period before its first tick.
        if (starts[1] >= 0)
            for (int f = 1; f < kFrames; ++f)
                if (starts[size_t(f)] >= 0)
                    worstTickDrift =
                        std::max(worstTickDrift, std::abs(starts[size_t(f)] - (starts[1] + (f - 1) * period)));
        presented = (long long)presentations.size();
        if (std::getenv("PLAYBACK_BENCH_DUMP")) {
            const auto ms = [&](Clock::time_point t) {
                return std::chrono::duration<double, std::milli>(t - start).count();
            };
            for (const Tick& t : ticks)
                std::fprintf(stderr, "tick %d %.1f\n", t.frame, ms(t.time));
            for (const Presentation& s : presentations)
                std::fprintf(stderr, "shown %d %.1f\n", s.panel, ms(s.time));
        }
        for (int f = 0; f < kFrames; ++f) {
            double s = starts[size_t(f)];
            if (s < 0) {
                // The clock skipped this tick: the frame starts when it was due.
                ++missingTicks;
                // Frame 48, for example, was due at 2,000,000 microseconds.
                s = f * period;
            }
            // Frames 6 and 7 both belong to panel 3.
            const int panel = f / kFramesPerPanel;
            double lateness = -1;
            const Presentation* before = nullptr;
            // Presentations are in time order, so before ends up as the last one at or before the
            // frame's start, and the first later one with the right panel gives the lateness. If
            // frame 10 starts at 416.7 ms and panel 5 appears at 430.0 ms, it is 13.3 ms late.
            for (const Presentation& shown : presentations) {
                const double t = std::chrono::duration<double, std::micro>(shown.time - start).count();
                if (t <= s) {
                    before = &shown;
                } else if (shown.panel == panel) {
                    lateness = t - s;
                    break;
                }
            }
            // The panel was already on view when the frame began, as for the second frame of a
            // panel shown on time.
            if (before && before->panel == panel)
                lateness = 0;
            // Neither on view at the start nor shown later. Skipped frames stay out of the
            // lateness sums.
            if (lateness < 0) {
                ++skipped;
                continue;
            }
            sumLateness += lateness;
            worstLateness = std::max(worstLateness, lateness);
            if (lateness > period)
                ++late;
        }
    }
    state.counters["frames"] = kFrames;
    state.counters["presented"] = double(presented);
    state.counters["late"] = double(late);
    state.counters["skipped"] = double(skipped);
    state.counters["worst_late_ms"] = worstLateness / 1000.0;
    // The mean is over the frames that were shown; the floor of 1 avoids dividing by zero when
    // none was.
    state.counters["mean_late_ms"] = sumLateness / 1000.0 / std::max<long long>(1, kFrames - skipped);
    state.counters["period_ms"] = period / 1000.0;
    state.counters["clock_missing_ticks"] = double(missingTicks);
    state.counters["clock_worst_drift_ms"] = worstTickDrift / 1000.0;
    state.counters["ended_by_itself"] = ended ? 1 : 0;
}

} // namespace

// A single iteration, which the counters rely on: the late and skipped counts add up over
// iterations, while the frame count and the mean's divisor are those of one run.
BENCHMARK(BM_PlaybackSilentClock100Panels)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace PlaybackBenchCases
