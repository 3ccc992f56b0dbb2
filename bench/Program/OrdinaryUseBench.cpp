// The built program's resident memory, threads and answers over use. The
// program is started on a project of 20 panels of 1920 x 1080 with three
// painted layers each and driven from outside as a user drives it.
//
// OrdinaryUse/N runs N cycles of ordinary use: three brush strokes, an undo,
// a new panel, a stroke on it and its removal, Stage view mode and back, a
// play preview, a save. The resident set is printed after every cycle
// ("cycle 12 rss_MiB 512.3"). Figures: the resident set after the first
// cycles, about a minute of use ("rss_first_MiB"), after cycle 10
// ("rss_cycle10_MiB"), after all of them ("rss_last_MiB") and their ratios;
// the least-squares slope of the last 100 cycles, or of the second half of a
// shorter run ("slope_MiB_per_cycle"); then, once the program has idled for
// 15 s, its threads ("threads_at_rest"), of which Mesa's llvmpipe software
// renderer's ("threads_llvmpipe", absent on a real GPU) and the others
// ("threads_without_llvmpipe"); each thread name's count is printed. Mesa's
// other threads (its shader queue, unnamed, and its disk cache's) carry the
// program's name: QUARVEL_DRIVER_STACKS=file writes every thread's stack
// there (gdb) to tell them apart; QUARVEL_DRIVER_SCREENSHOT=file.png and
// QUARVEL_DRIVER_LOG=file keep the screen and the program's whole log where
// the use stops. Last the project is closed
// ("rss_closed_MiB"); before the cycles it was closed once after a first
// cycle and opened again, which gives the program's resident set without a
// project once every part was used ("rss_empty_MiB"); "kept_after_close_MiB"
// is the difference.
// QUARVEL_DRIVER_HEAP=1 prints the C library's heap figures after the close
// (gdb calls malloc_stats in the program).
//
// RandomUse/S drives the program for S seconds with actions drawn from a
// seeded generator (QUARVEL_DRIVER_SEED, 1 unless set; the seed is printed):
// strokes, undos, panels added and removed, view mode switches, saves and
// play previews, each action printed with the resident set after it.
//
// LayoutSwitch/N goes N times round the four built-in layouts (Canvas
// Drawing, Canvas Thumbnailing, Stage 3D Layout, Editing Timeline and back
// to Canvas Drawing), each chosen in the Workspace menu, with every thread
// of the program held to one core (QUARVEL_DRIVER_CORE, else the last one).
// Figures per layout and over all switches: the switch's time, from the
// click on the menu entry to the window's first answer once the switch has
// ended ("switch_ms_median", "switch_ms_longest"); the longest turn of the
// event loop the program's interface watchdog reported meanwhile
// ("turn_ms_longest"; 0 when no turn passed its 250 ms threshold). Last the
// project is closed: "close_ms" (from the key to the title's change) and
// "close_turn_ms_longest". QUARVEL_DRIVER_STALLS=file keeps the watchdog's
// reports with their stacks; QUARVEL_DRIVER_PERF=file records the switches
// with perf (with the DWARF unwinder: the Qt libraries keep no frame pointers).
//
// StageUse/S drives a working day's mix for S seconds from the Stage 3D
// Layout (chosen in the Workspace menu) on a project of 4 panels. First each
// panel gets 3 primitives from the Asset Libraries palette (Assets > Show
// 'Assets Libraries' Palette Window, then the primitive and Add), which are
// dragged apart and fitted into the view (View > View Fit > All Objects).
// Then a seeded mix (QUARVEL_DRIVER_SEED, 1 unless set; the seed is
// printed) weighted as twenty minutes of a user's day held it: 254 brush
// strokes, 85 undos and 60 redos of them, 59 New Panel (Ctrl+N, from the
// last panel) and 34 Project > Remove Panels (of a panel New Panel made),
// 47 switches by Window > View Mode, 39 play previews, 52 saves, 31 next
// and 28 previous panels (Ctrl+Right, Ctrl+Left), and in the Stage view 92
// camera drags (Alt drags that orbit, Alt+Ctrl drags that track, Alt+Shift
// drags that dolly), 73 Stage > Nulls > New Locator and 77 object drags
// with the move tool (the object chosen in Stage Objects, pressed at its
// pivot, where the move manipulator's free-move square is, moved a few
// times and released; View > View Fit > Selected Objects first when no
// manipulator is in sight, counted in "fits_before_a_drag"; on a panel
// without objects a new locator instead, "drags_as_locators"), at that
// day's pace (an action waits for its time when the program was quicker;
// QUARVEL_DRIVER_UNPACED=1 drives them as fast as it answers). Strokes and
// their undos come in the canvas, the stage's kinds in the Stage view; each
// action waits for its effect (its command or log line, the panel in the
// window's title) and is printed with the current panel, the longest
// event-loop turn the interface watchdog reported during it
// ("longest_turn_ms", 0 under its 250 ms threshold) and the resident set; a
// panel change also with its time from the input to the title's change
// ("change_ms") and, for Remove Panels, how many panel files it wrote
// ("saves"); a View Mode switch with its time from the key that chose the
// mode to the window's first answer once it has ended ("switch_ms").
// Figures: how many of each kind were done ("done_<kind>"),
// "turn_ms_longest", "turns_over_2s", for each kind of panel change its
// longest time and turn ("<kind>_ms_longest", "<kind>_turn_ms_longest"),
// the longest View Mode switch each way ("view_mode_canvas_ms_longest",
// "view_mode_stage_ms_longest") and "switches_over_1s", the longest turn
// of every kind of action ("<kind>_turn_ms"), the resident set each minute
// with its parts by kind of mapping and the threads (printed, "minute 3
// rss_MiB 512.0 heap_MiB ...") and its least-squares slope from the fifth minute on
// ("rss_MiB_per_minute_after_5"), and the pings below; QUARVEL_DRIVER_HEAP
// prints the C library's heap figures at the end.
// QUARVEL_DRIVER_STALLS=file keeps the watchdog's reports with
// their stacks; QUARVEL_DRIVER_SCREENSHOT and QUARVEL_DRIVER_LOG keep the
// screen and the log where the use ends; QUARVEL_DRIVER_HEAPTRACK=fifo
// records the program's heap with heaptrack's preloaded recorder, e.g.
//   mkfifo ht && (heaptrack_interpret < ht | zstd -o ht.zst &)
// (heaptrack_interpret is in /usr/lib/heaptrack/libexec), then
// heaptrack_print ht.zst.
//
// Every mode pings the program's main window all the time, as a window
// manager does (_NET_WM_PING: the interface thread answers it from its event
// loop), and give the longest wait for an answer ("ping_longest_ms"), the
// action running when that ping was sent, and how many waits were longer
// than 0.5 s and 2 s. Run under scripts/with-display, e.g.
//   build/bin/QuarvelProgramBench --benchmark_filter=OrdinaryUse/6/     (a minute)
//   build/bin/QuarvelProgramBench --benchmark_filter=OrdinaryUse/200/  (about 25 minutes)
//   QUARVEL_DRIVER_SEED=7 build/bin/QuarvelProgramBench --benchmark_filter=RandomUse/1200/
//   build/bin/QuarvelProgramBench --benchmark_filter=LayoutSwitch/5/
//   QUARVEL_DRIVER_STALLS=stalls.log build/bin/QuarvelProgramBench --benchmark_filter=StageUse/1200/
//   build/bin/QuarvelProgramBench --benchmark_filter=StageUse/300/    (five minutes)

#include "tests/Program/AccessibleWidgets.h"
#include "tests/Program/PingProbe.h"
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
#include <QRegularExpression>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <benchmark/benchmark.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPanels = 20;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kTimeoutMs = 120000;
// The cycles counted as the first minute of use.
constexpr int kFirstCycles = 3;
// The program's default undo limit: older commands are gone.
constexpr int kUndoLimit = 20;
// The Stage session's project: a few panels, each with a few objects.
constexpr int kStagePanels = 4;
constexpr int kStageObjects = 3;

// newPanelFrames, when positive, is how long a panel made in the program
// plays.
std::string makeProject(const QString& folder, int panels, int newPanelFrames = 0) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/Story.zqz").toStdString();
    Project project(kWidth, kHeight);
    project.setCurrentFilePath(file);
    project.settings()->setFramesPerSecond(24);
    project.settings()->setPlaybackType(ProjectPlaybackTypeCustom);
    project.settings()->setPlaybackLoop(false);
    if (newPanelFrames > 0)
        project.settings()->setCustomTimingDefaultDuration(newPanelFrames);
    // Every panel file carries its preview, as a saved panel's does.
    SimpleImage white(kWidth / 4, kHeight / 4, 4);
    std::fill(white.data, white.data + size_t(kWidth / 4) * (kHeight / 4) * 4, static_cast<unsigned char>(255));
    const auto preview = white.compressJPEG(90);
    std::string errors;
    for (int i = 0; i < panels; ++i) {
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

double rssMiB(qint64 pid) { return statusKiB(pid, "VmRSS") / 1024.0; }

// The least-squares slope of the values over their index.
double slope(const std::vector<double>& values) {
    const double n = double(values.size());
    if (values.size() < 2)
        return 0.0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double x = double(i);
        sx += x;
        sy += values[i];
        sxx += x * x;
        sxy += x * values[i];
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// The resident set by kind of mapping (/proc/<pid>/smaps): the C library's
// first heap; anonymous mappings (its other heaps and mapped blocks, thread
// stacks, what the GL driver allocates itself); shared memory (the X
// server's shared images, memfd); the GPU device's mappings; files
// (libraries, shader caches).
struct MemoryParts {
    double heapMiB = 0, anonymousMiB = 0, sharedMiB = 0, gpuMiB = 0, filesMiB = 0;
};
MemoryParts memoryParts(qint64 pid) {
    MemoryParts parts;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    double* current = nullptr;
    static const std::regex header("^[0-9a-f]+-[0-9a-f]+ \\S+ \\S+ \\S+ \\S+\\s*(.*)$");
    std::smatch match;
    while (std::getline(smaps, line)) {
        if (line.compare(0, 4, "Rss:") == 0) {
            if (current)
                *current += std::strtod(line.c_str() + 4, nullptr) / 1024.0;
            continue;
        }
        if (line.empty() || !std::isxdigit(static_cast<unsigned char>(line[0])) || !std::regex_match(line, match, header))
            continue;
        const std::string path = match[1].str();
        if (path.empty())
            current = &parts.anonymousMiB;
        else if (path == "[heap]")
            current = &parts.heapMiB;
        else if (path.rfind("/SYSV", 0) == 0 || path.rfind("/dev/shm", 0) == 0 || path.find("memfd:") != std::string::npos)
            current = &parts.sharedMiB;
        else if (path.rfind("/dev/dri", 0) == 0)
            current = &parts.gpuMiB;
        else if (path[0] == '/')
            current = &parts.filesMiB;
        else
            current = nullptr;
    }
    return parts;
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

// The interface watchdog's reports (QUARVEL_STALL_LOG) that came since the
// last look: the longest turn of the event loop they name, in ms.
class StallLog {
public:
    explicit StallLog(QString path) : m_path(std::move(path)) {}
    double longestSinceLastLook() {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return 0.0;
        file.seek(m_read);
        const std::string text = file.readAll().toStdString();
        m_read += qint64(text.size());
        // The line written once the loop turns again holds the whole stall;
        // a stall still going at the last look is named by its stack's header.
        static const std::regex turn("(?:no event loop turn for|has not turned its event loop for|"
                                     "still stalled after) ([0-9]+) ms");
        double longest = 0.0;
        for (std::sregex_iterator it(text.begin(), text.end(), turn), end; it != end; ++it)
            longest = std::max(longest, std::stod((*it)[1].str()));
        static const std::regex ended("no event loop turn for ([0-9]+) ms");
        for (std::sregex_iterator it(text.begin(), text.end(), ended), end; it != end; ++it)
            m_ended.push_back(std::stod((*it)[1].str()));
        return longest;
    }
    // How many of the turns that ended so far took longer than ms.
    int turnsOver(double ms) {
        longestSinceLastLook();
        return int(std::count_if(m_ended.begin(), m_ended.end(), [ms](double t) { return t > ms; }));
    }

private:
    const QString m_path;
    qint64 m_read = 0;
    std::vector<double> m_ended;
};

double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Where a drive stops, QUARVEL_DRIVER_SCREENSHOT=file keeps the screen and
// QUARVEL_DRIVER_LOG=file the program's log.
void keepFailureEvidence(QuarvelProcess& quarvel) {
    if (const char* shot = std::getenv("QUARVEL_DRIVER_SCREENSHOT"))
        QProcess::execute("import", {"-window", "root", shot});
    if (const char* log = std::getenv("QUARVEL_DRIVER_LOG")) {
        QFile file(QString::fromLocal8Bit(log));
        if (file.open(QIODevice::WriteOnly))
            file.write(quarvel.standardError().toUtf8());
    }
}

class Driver {
public:
    Driver(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const QString& window, PingProbe& probe)
        : m_quarvel(quarvel), m_widgets(widgets), m_window(window), m_probe(probe) {}

    // Waits until the log holds the line more often than it did when
    // counted last; each action counts its line before it acts.
    bool waitForLine(const QString& line) {
        const int seen = m_seen[line];
        const bool found = m_quarvel.pollUntil([&] { return occurrences(line) > seen; }, kTimeoutMs);
        m_seen[line] = occurrences(line);
        return found;
    }
    void count(const QString& line) { m_seen[line] = occurrences(line); }
    // How often the log holds the line so far. The log of a long session
    // runs to many megabytes and is asked many times a second: only what
    // came since the last look is searched.
    int occurrences(const QString& line) {
        Tally& tally = m_tallies[line];
        const QString& log = m_quarvel.standardError();
        qsizetype at = tally.searched;
        while ((at = log.indexOf(line, at)) >= 0) {
            ++tally.count;
            at += line.size();
            tally.searched = at;
        }
        tally.searched = std::max(tally.searched, log.size() - line.size() + 1);
        return tally.count;
    }

    // Clicks the showing menu or menu entry of that name, waiting for it.
    bool click(const QString& name) { return click(name, "menu"); }
    // The place of the showing object of that name whose role holds the
    // text, once it shows; empty when it has not shown within 15 s.
    QRect placeOf(const QString& name, const QString& role) {
        QRect place;
        m_quarvel.pollUntil(
            [&] {
                const QList<AccessibleWidget> all = m_widgets.showing(m_quarvel.pid());
                const int at = findWidget(
                    all, [&](const AccessibleWidget& w) { return w.name == name && w.role.contains(role); });
                if (at >= 0 && !all[at].extents.isEmpty())
                    place = all[at].extents;
                return !place.isEmpty();
            },
            15000);
        if (place.isEmpty() && std::getenv("QUARVEL_DRIVER_LOG"))
            std::fprintf(stderr, "no \"%s\" (%s) among:\n%s\n", qPrintable(name), qPrintable(role),
                         qPrintable(describeWidgets(m_widgets.showing(m_quarvel.pid()))));
        return place;
    }
    // Clicks the showing object of that name whose role holds the text.
    bool click(const QString& name, const QString& role) {
        const QRect place = placeOf(name, role);
        if (place.isEmpty())
            return false;
        m_quarvel.click(place.center());
        return true;
    }

    QPoint centre() const { return m_quarvel.windowGeometry(m_window).center(); }

    bool stroke(QPoint from, QPoint to) {
        m_probe.setAction("a brush stroke");
        // The command runs at the press; the stroke is done when the
        // release has completed it, which the next action must not overtake.
        count("Run Command: \"Paint Brush Stroke\"");
        count("+++++ Start timer +++++");
        m_quarvel.drag(strokePoints(from, to));
        return (waitForLine("Run Command: \"Paint Brush Stroke\"") && waitForLine("+++++ Start timer +++++")) ||
               fail("stroke");
    }
    bool undo() {
        m_probe.setAction("an undo");
        count("Undo: \"");
        m_quarvel.pressKey(m_window, "ctrl+z");
        return waitForLine("Undo: \"") || fail("undo");
    }
    bool newPanel() {
        m_probe.setAction("a new panel");
        count("Run Command: \"New Panel\"");
        m_quarvel.pressKey(m_window, "ctrl+n");
        return waitForLine("Run Command: \"New Panel\"") || fail("new panel");
    }
    bool removePanel() {
        m_probe.setAction("a panel removal");
        count("Run Command: \"Remove Panels\"");
        if (!click("Project") || !click("Remove Panels"))
            return fail("Project > Remove Panels");
        if (!m_removedOnce) {
            // The first removal says where the panels go.
            const QString box = m_quarvel.waitForWindow("Remove Panels", 15000);
            if (!box.isEmpty())
                m_quarvel.pressKey(box, "Return");
            m_removedOnce = true;
        }
        return waitForLine("Run Command: \"Remove Panels\"") || fail("remove panels");
    }
    // Window > View Mode > Stage or Canvas, from the keyboard: View Mode
    // follows Minimize and Zoom, Canvas comes first in it.
    // chosen, when given, receives the time of the key that chose the mode.
    bool viewMode(bool stage, PingProbe::Clock::time_point* chosen = nullptr) {
        m_probe.setAction(stage ? "a switch to Stage view mode" : "a switch to Canvas view mode");
        const QString mode = "QWorkspaceWidget::setViewportMode ";
        count(mode);
        // Each key waits for the menu it is meant for: a key sent before the
        // menu shows goes to the view, where the arrows nudge stage objects.
        m_quarvel.pressKey(m_window, "alt+w");
        if (placeOf("View Mode", "menu").isEmpty())
            return fail("Window menu");
        for (const char* key : {"Down", "Down", "Right"})
            m_quarvel.pressKey(m_window, key);
        if (placeOf("Canvas", "menu item").isEmpty())
            return fail("Window > View Mode");
        if (stage)
            m_quarvel.pressKey(m_window, "Down");
        if (chosen)
            *chosen = PingProbe::Clock::now();
        m_quarvel.pressKey(m_window, "Return");
        return waitForLine(mode) || fail(stage ? "Window > View Mode > Stage" : "Window > View Mode > Canvas");
    }
    // From the Playback menu, or from the panel timeline's Play button.
    bool playPreview(bool fromTimeline = false) {
        m_probe.setAction("a play preview");
        // A play stops the clock first, then plays; its end stops it again
        // and then lets the view show the panel it ended on.
        const QString stop = "TimeLinePlayback::stop\n";
        const int stops = occurrences(stop);
        count("TimeLinePlayback: play\n");
        if (fromTimeline && !click("Play", "check box"))
            return fail("the panel timeline's Play");
        if (!fromTimeline && (!click("Playback") || !click("Play Preview")))
            return fail("Playback > Play Preview");
        if (!waitForLine("TimeLinePlayback: play\n"))
            return fail("the start of a play preview");
        count("Set playbackCurrentPanelIdx E -1");
        return (m_quarvel.pollUntil([&] { return occurrences(stop) >= stops + 2; }, kTimeoutMs) &&
                waitForLine("Set playbackCurrentPanelIdx E -1")) ||
               fail("the end of a play preview");
    }
    bool save() {
        m_probe.setAction("a save");
        // Done once the program says the save has ended: the title's mark
        // and the modal progress window come later than the key, so both
        // can look done before the save has written anything. Input sent
        // before that window closes is refused, as a user's would be.
        const QString done = "QWorkspaceWidget::saveAll DONE!";
        count(done);
        m_quarvel.pressKey(m_window, "ctrl+s");
        return (waitForLine(done) && m_quarvel.pollUntil(
                                         [&] {
                                             return !m_quarvel.windowName(m_window).contains('*') &&
                                                    m_quarvel.visibleWindows(": Processing...").isEmpty();
                                         },
                                         kTimeoutMs)) ||
               fail("save");
    }
    // File > Close Project, the project being saved.
    bool closeProject() {
        m_probe.setAction("closing the project");
        count("closeProject\n");
        m_quarvel.pressKey(m_window, "ctrl+w");
        return (waitForLine("closeProject\n") &&
                m_quarvel.pollUntil([&] { return !m_quarvel.windowName(m_window).contains("Story.zqz"); },
                                    kTimeoutMs)) ||
               fail("close project");
    }
    // File > Open Recent > the project.
    bool openRecent(const QString& file) {
        m_probe.setAction("opening the project");
        return (click("File") && click("Open Recent") && click(file) &&
                m_quarvel.pollUntil([&] { return m_quarvel.windowName(m_window).contains("Story.zqz"); },
                                    kTimeoutMs)) ||
               fail("File > Open Recent");
    }
    void idle() { m_probe.setAction("idling"); }
    // Workspace > the layout's entry. The time from the click on the entry
    // to the window's first answer once the switch has ended, in ms;
    // negative when the switch did not happen.
    double switchLayout(const QString& label) {
        m_probe.setAction("a layout switch");
        const QString done = "SetWorkspaceUICommand::setWorkspaceUI done ";
        count(done);
        if (!click("Workspace"))
            return fail("Workspace menu"), -1.0;
        const QRect entry = placeOf(label, "menu item");
        if (entry.isEmpty())
            return fail("Workspace > " + label.toStdString()), -1.0;
        const PingProbe::Clock::time_point clicked = PingProbe::Clock::now();
        m_quarvel.click(entry.center());
        if (!waitForLine(done))
            return fail("the end of the switch to " + label.toStdString()), -1.0;
        const PingProbe::Clock::time_point ended = PingProbe::Clock::now();
        m_probe.pingSoon();
        std::optional<PingProbe::Clock::time_point> answered;
        if (!m_quarvel.pollUntil([&] { return bool(answered = m_probe.answeredSince(ended)); }, kTimeoutMs))
            return fail("the window's answer after the switch to " + label.toStdString()), -1.0;
        return std::chrono::duration<double, std::milli>(*answered - clicked).count();
    }

    bool cycle() {
        const QPoint middle = centre();
        for (int i = 0; i < 3; ++i)
            if (!stroke(middle + QPoint(-150, -60 + 40 * i), middle + QPoint(150, -40 + 40 * i)))
                return false;
        return undo() && newPanel() && stroke(middle + QPoint(-100, 0), middle + QPoint(100, 20)) &&
               removePanel() && viewMode(true) && viewMode(false) && playPreview() && save();
    }

    const std::string& failure() const { return m_failure; }
    void printLogTail() { std::fprintf(stderr, "%s\n", m_quarvel.standardError().right(4000).toLocal8Bit().constData()); }

private:
    bool fail(const std::string& step) {
        if (m_failure.empty())
            m_failure = "use stopped at: " + step;
        keepFailureEvidence(m_quarvel);
        return false;
    }

    QuarvelProcess& m_quarvel;
    const AccessibleWidgets& m_widgets;
    const QString m_window;
    PingProbe& m_probe;
    std::map<QString, int> m_seen;
    struct Tally {
        int count = 0;
        qsizetype searched = 0;
    };
    std::map<QString, Tally> m_tallies;
    bool m_removedOnce = false;
    std::string m_failure;
};

// One started program on a fresh project, its window and its probe.
struct Session {
    QuarvelProcess quarvel;
    AccessibleWidgets widgets;
    std::string file;
    QString window;
    std::unique_ptr<PingProbe> probe;
    std::unique_ptr<Driver> driver;
    int panels = kPanels;
    // How long a panel New Panel makes plays; the program's default when 0.
    int newPanelFrames = 0;
    // Given to the program alone, not to the accessibility buses.
    std::map<QString, QString> programOnly;

    bool start(benchmark::State& state) {
        QString reason;
        if (!QuarvelProcess::canRun(reason) || !AccessibleWidgets::canRun(reason))
            return skip(state, reason.toStdString());
        file = makeProject(quarvel.home() + "/Story", panels, newPanelFrames);
        if (file.empty())
            return skip(state, "could not make the project");
        // No sound server: playback runs on its silent clock.
        const QString alsa = quarvel.home() + "/asound.conf";
        QFile(alsa).open(QIODevice::WriteOnly);
        quarvel.environment().insert("PULSE_SERVER", "unix:" + quarvel.home() + "/no-pulse-server");
        quarvel.environment().insert("ALSA_CONFIG_PATH", alsa);
        quarvel.environment().insert("JACK_NO_START_SERVER", "1");
        if (!widgets.start(quarvel.environment(), reason))
            return skip(state, reason.toStdString());
        for (const auto& [name, value] : programOnly)
            quarvel.environment().insert(name, value);
        quarvel.start({QString::fromStdString(file)});
        window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
        if (!window.isEmpty()) {
            probe = std::make_unique<PingProbe>(window);
            driver = std::make_unique<Driver>(quarvel, widgets, window, *probe);
        }
        if (window.isEmpty() || !driver->waitForLine("QWorkspaceWidget::buildGLWidgets()") ||
            !quarvel.pollUntil([&] { return quarvel.visibleWindows().size() == 1; }, kTimeoutMs)) {
            std::fprintf(stderr, "%s\n", quarvel.standardError().right(4000).toLocal8Bit().constData());
            return skip(state, "the project did not open");
        }
        return true;
    }
    bool stop(benchmark::State& state) {
        driver->printLogTail();
        state.SkipWithError(driver->failure().c_str());
        probe->stop();
        quarvel.kill();
        return false;
    }
    void rest(int ms) {
        driver->idle();
        quarvel.pollUntil([] { return false; }, ms);
    }
    // With QUARVEL_DRIVER_HEAP, what the C library's heap holds, in all
    // its arenas: in use against taken from the system.
    void printHeap(const char* when) {
        if (!std::getenv("QUARVEL_DRIVER_HEAP"))
            return;
        const qsizetype from = quarvel.standardError().size();
        QProcess::execute("gdb", {"-p", QString::number(quarvel.pid()), "-batch", "-ex", "call (void)malloc_stats()"});
        rest(1000);
        const QString stats = quarvel.standardError().mid(from);
        const qsizetype total = stats.indexOf("Total (incl. mmap):");
        std::printf("heap %s: %s\n", when, qPrintable(stats.mid(total, 200).simplified()));
    }
    void addPingFigures(benchmark::State& state) {
        probe->stop();
        const PingProbe::Figures ping = probe->figures();
        std::printf("longest wait for the window's answer: %.0f ms, during %s%s\n", ping.longestMs,
                    ping.longestDuring.c_str(), ping.unanswered ? " (still unanswered at the end)" : "");
        state.counters["ping_longest_ms"] = ping.longestMs;
        state.counters["pings"] = ping.pings;
        state.counters["pings_over_500ms"] = ping.over500Ms;
        state.counters["pings_over_2s"] = ping.over2000Ms;
    }

private:
    static bool skip(benchmark::State& state, const std::string& reason) {
        state.SkipWithError(reason.c_str());
        return false;
    }
};

void BM_OrdinaryUse(benchmark::State& state) {
    const int cycles = int(state.range(0));
    for (auto _ : state) {
        Session session;
        if (!session.start(state))
            return;
        QuarvelProcess& quarvel = session.quarvel;
        Driver& driver = *session.driver;
        // One cycle, then closed and opened again: what the program holds
        // without a project once each part of it has been used (the Stage
        // view's buffers, the brushes, the player are made on first use and
        // kept for the next project).
        if (!driver.cycle() || !driver.closeProject())
            return void(session.stop(state));
        session.rest(5000);
        const double empty = rssMiB(quarvel.pid());
        session.printHeap("without a project");
        if (!driver.openRecent(QString::fromStdString(session.file)) ||
            !driver.waitForLine("QWorkspaceWidget::setViewportMode "))
            return void(session.stop(state));
        session.rest(2000);
        std::printf("opened rss_MiB %.1f (without a project %.1f)\n", rssMiB(quarvel.pid()), empty);
        std::vector<double> rss;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < cycles; ++i) {
            if (!driver.cycle())
                return void(session.stop(state));
            rss.push_back(rssMiB(quarvel.pid()));
            std::printf("cycle %d rss_MiB %.1f\n", i + 1, rss.back());
            std::fflush(stdout);
        }
        const double seconds = double(clock.elapsed()) / 1000.0;
        const double first = rss[size_t(std::min(kFirstCycles, cycles)) - 1];
        const double tenth = rss[size_t(std::min(10, cycles)) - 1];
        const double last = rss.back();
        const size_t window = std::min<size_t>(100, std::max<size_t>(2, rss.size() / 2));
        const double trend =
            slope(std::vector<double>(rss.end() - std::ptrdiff_t(std::min(window, rss.size())), rss.end()));
        std::printf("slope of the last %zu cycles: %.3f MiB a cycle\n", std::min(window, rss.size()), trend);
        // Past every pool's idle limit.
        session.rest(15000);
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
        const double rested = rssMiB(quarvel.pid());
        if (!driver.closeProject())
            return void(session.stop(state));
        session.rest(5000);
        const double closed = rssMiB(quarvel.pid());
        session.printHeap("closed");
        std::printf("closed rss_MiB %.1f, kept %.1f of the %.1f the project took\n", closed, closed - empty,
                    rested - empty);
        session.addPingFigures(state);
        quarvel.kill();
        state.counters["rss_first_MiB"] = first;
        state.counters["rss_cycle10_MiB"] = tenth;
        state.counters["rss_last_MiB"] = last;
        state.counters["rss_rested_MiB"] = rested;
        state.counters["growth"] = first > 0.0 ? last / first : 0.0;
        state.counters["growth_from_cycle10"] = tenth > 0.0 ? last / tenth : 0.0;
        state.counters["slope_MiB_per_cycle"] = trend;
        state.counters["rss_empty_MiB"] = empty;
        state.counters["rss_closed_MiB"] = closed;
        state.counters["kept_after_close_MiB"] = closed - empty;
        state.counters["seconds_per_cycle"] = seconds / cycles;
        state.counters["threads_at_rest"] = all;
        state.counters["threads_llvmpipe"] = llvmpipe;
        state.counters["threads_without_llvmpipe"] = all - llvmpipe;
    }
}
BENCHMARK(BM_OrdinaryUse)->Arg(6)->Arg(60)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// What a random session does next.
enum class Action { Stroke, Undo, NewPanel, RemovePanel, ViewMode, Save, Play };

void BM_RandomUse(benchmark::State& state) {
    const int seconds = int(state.range(0));
    const char* seedText = std::getenv("QUARVEL_DRIVER_SEED");
    const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 1u;
    std::printf("seed %u\n", seed);
    for (auto _ : state) {
        Session session;
        if (!session.start(state))
            return;
        QuarvelProcess& quarvel = session.quarvel;
        Driver& driver = *session.driver;
        std::mt19937 random(seed);
        // Weights out of 100, near an artist's mix: mostly drawing.
        const std::vector<std::pair<Action, int>> weights = {
            {Action::Stroke, 40}, {Action::Undo, 12}, {Action::NewPanel, 10}, {Action::RemovePanel, 5},
            {Action::ViewMode, 8}, {Action::Save, 15}, {Action::Play, 10}};
        std::vector<double> chances;
        for (const auto& [action, weight] : weights)
            chances.push_back(weight);
        std::discrete_distribution<int> pick(chances.begin(), chances.end());
        // The driver's commands the program can still undo, newest last, as
        // the program keeps them: the undo limit drops the oldest. View mode
        // switches and the end of a play are commands of their own, whose
        // undo changes the view: the driver undoes none of them, so they
        // end the run of commands it undoes.
        std::deque<Action> undoable;
        int panels = kPanels;
        bool stage = false;
        std::map<Action, int> done;
        const char* names[] = {"stroke", "undo", "new_panel", "remove_panel", "view_mode", "save", "play_preview"};
        QElapsedTimer clock;
        clock.start();
        const double opened = rssMiB(quarvel.pid());
        std::printf("opened rss_MiB %.1f\n", opened);
        int n = 0;
        while (clock.elapsed() < qint64(seconds) * 1000) {
            Action action = weights[size_t(pick(random))].first;
            // What cannot be done now becomes something that can: Stage view
            // mode takes no strokes, the last panels stay.
            if (stage && (action == Action::Stroke || action == Action::NewPanel || action == Action::RemovePanel ||
                          action == Action::Play || action == Action::Undo))
                action = Action::ViewMode;
            if (action == Action::Undo && undoable.empty())
                action = Action::Stroke;
            if (action == Action::RemovePanel && panels <= 2)
                action = Action::NewPanel;
            const QPoint middle = driver.centre();
            bool ok = true;
            auto remember = [&](Action command) {
                undoable.push_back(command);
                if (undoable.size() > size_t(kUndoLimit))
                    undoable.pop_front();
            };
            switch (action) {
            case Action::Stroke: {
                // Inside the canvas as the window first shows it.
                std::uniform_int_distribution<int> x(-250, 250), y(-200, 60);
                const QPoint from = middle + QPoint(x(random), y(random));
                const QPoint to = middle + QPoint(x(random), y(random));
                ok = driver.stroke(from, to == from ? to + QPoint(40, 10) : to);
                remember(action);
                break;
            }
            case Action::Undo:
                ok = driver.undo();
                if (undoable.back() == Action::NewPanel)
                    --panels;
                if (undoable.back() == Action::RemovePanel)
                    ++panels;
                undoable.pop_back();
                break;
            case Action::NewPanel:
                ok = driver.newPanel();
                ++panels;
                remember(action);
                break;
            case Action::RemovePanel:
                ok = driver.removePanel();
                --panels;
                remember(action);
                break;
            case Action::ViewMode:
                stage = !stage;
                ok = driver.viewMode(stage);
                undoable.clear();
                break;
            case Action::Save: ok = driver.save(); break;
            // From the panel timeline's Play; the cycles take the Playback
            // menu's road.
            case Action::Play:
                ok = driver.playPreview(true);
                undoable.clear();
                break;
            }
            if (!ok)
                return void(session.stop(state));
            ++done[action];
            ++n;
            std::printf("action %d %s rss_MiB %.1f\n", n, names[int(action)], rssMiB(quarvel.pid()));
            std::fflush(stdout);
        }
        const double last = rssMiB(quarvel.pid());
        for (const auto& [action, times] : done)
            state.counters[std::string("done_") + names[int(action)]] = times;
        state.counters["actions"] = n;
        state.counters["rss_opened_MiB"] = opened;
        state.counters["rss_last_MiB"] = last;
        session.addPingFigures(state);
        quarvel.kill();
    }
}
BENCHMARK(BM_RandomUse)->Arg(60)->Arg(1200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_LayoutSwitch(benchmark::State& state) {
    const int rounds = int(state.range(0));
    const char* coreText = std::getenv("QUARVEL_DRIVER_CORE");
    const int core = coreText ? std::atoi(coreText) : QThread::idealThreadCount() - 1;
    std::printf("one core: %d of %d\n", core, QThread::idealThreadCount());
    // The round starts where the program starts: in Canvas Drawing.
    const std::vector<std::pair<QString, const char*>> layouts = {{"Canvas Thumbnailing", "thumbnailing"},
                                                                  {"Stage 3D Layout", "stage"},
                                                                  {"Editing Timeline", "edit"},
                                                                  {"Canvas Drawing", "canvas"}};
    for (auto _ : state) {
        Session session;
        const QString stalls = session.quarvel.home() + "/stalls.log";
        session.quarvel.environment().insert("QUARVEL_STALL_LOG", stalls);
        if (!session.start(state))
            return;
        QuarvelProcess& quarvel = session.quarvel;
        Driver& driver = *session.driver;
        // Every thread the program has now; the ones it starts later are
        // started by these and keep their core.
        QProcess taskset;
        taskset.setStandardOutputFile(QProcess::nullDevice());
        taskset.start("taskset", {"-a", "-p", "-c", QString::number(core), QString::number(quarvel.pid())});
        taskset.waitForFinished(10000);
        // QUARVEL_DRIVER_PERF=file records where the program spends the switches (perf record -g).
        QProcess perf;
        if (const char* perfFile = std::getenv("QUARVEL_DRIVER_PERF")) {
            perf.setStandardOutputFile(QProcess::nullDevice());
            perf.setStandardErrorFile(QProcess::nullDevice());
            perf.start("perf", {"record", "--call-graph", "dwarf,16384", "-F", "400", "-o", QString::fromLocal8Bit(perfFile), "-p", QString::number(quarvel.pid())});
            perf.waitForStarted(10000);
        }
        session.rest(3000);
        StallLog stallLog(stalls);
        stallLog.longestSinceLastLook();
        std::map<std::string, std::vector<double>> times, turns;
        std::vector<double> all, allTurns;
        for (int round = 0; round < rounds; ++round) {
            for (const auto& [label, name] : layouts) {
                const double ms = driver.switchLayout(label);
                if (ms < 0.0)
                    return void(session.stop(state));
                const double turn = stallLog.longestSinceLastLook();
                times[name].push_back(ms);
                turns[name].push_back(turn);
                all.push_back(ms);
                allTurns.push_back(turn);
                std::printf("round %d to %-12s %6.0f ms, longest turn %6.0f ms\n", round + 1, name, ms, turn);
                std::fflush(stdout);
                session.rest(500);
            }
        }
        for (const auto& [label, name] : layouts) {
            state.counters[std::string("switch_ms_median_") + name] = median(times[name]);
            state.counters[std::string("turn_ms_longest_") + name] =
                *std::max_element(turns[name].begin(), turns[name].end());
        }
        state.counters["switch_ms_median"] = median(all);
        state.counters["switch_ms_longest"] = *std::max_element(all.begin(), all.end());
        state.counters["turn_ms_longest"] = *std::max_element(allTurns.begin(), allTurns.end());

        if (perf.state() != QProcess::NotRunning) {
            perf.terminate();
            perf.waitForFinished(60000);
        }

        // Closing saves the layout it leaves once more.
        stallLog.longestSinceLastLook();
        const PingProbe::Clock::time_point closing = PingProbe::Clock::now();
        if (!driver.closeProject())
            return void(session.stop(state));
        const double closeMs =
            std::chrono::duration<double, std::milli>(PingProbe::Clock::now() - closing).count();
        session.rest(1000);
        const double closeTurn = stallLog.longestSinceLastLook();
        std::printf("close %6.0f ms, longest turn %6.0f ms\n", closeMs, closeTurn);
        state.counters["close_ms"] = closeMs;
        state.counters["close_turn_ms_longest"] = closeTurn;
        session.addPingFigures(state);
        quarvel.kill();
        // QUARVEL_DRIVER_STALLS=file keeps the watchdog's reports, with the
        // interface thread's stack in each long turn.
        if (const char* keep = std::getenv("QUARVEL_DRIVER_STALLS")) {
            QFile::remove(QString::fromLocal8Bit(keep));
            QFile::copy(stalls, QString::fromLocal8Bit(keep));
        }
    }
}
BENCHMARK(BM_LayoutSwitch)->Arg(1)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The screen's pixels in a rectangle, as 0xRRGGBB, row by row.
struct ScreenPixels {
    QRect place;
    std::vector<quint32> pixels;
    quint32 at(int x, int y) const {
        return pixels[size_t(y - place.top()) * size_t(place.width()) + size_t(x - place.left())];
    }
};

ScreenPixels grabScreen(const QRect& place) {
    ScreenPixels grab;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return grab;
    XImage* image = XGetImage(display, DefaultRootWindow(display), place.left(), place.top(), unsigned(place.width()),
                              unsigned(place.height()), AllPlanes, ZPixmap);
    if (image) {
        grab.place = place;
        grab.pixels.reserve(size_t(place.width()) * size_t(place.height()));
        for (int y = 0; y < place.height(); ++y)
            for (int x = 0; x < place.width(); ++x)
                grab.pixels.push_back(quint32(XGetPixel(image, x, y) & 0xffffff));
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return grab;
}

int red(quint32 c) { return int(c >> 16 & 255); }
int green(quint32 c) { return int(c >> 8 & 255); }
int blue(quint32 c) { return int(c & 255); }

// The move manipulator's arrows: red (0.9, 0, 0), green (0, 0.9, 0.1) and
// blue (0, 0.4, 1), which the view shows as about (202, 0, 0), (0, 202, 2)
// and (0, 34, 255); the stage's objects and grids are grey, the selection's
// outline orange.
bool arrowRed(quint32 c) { return red(c) > 150 && green(c) < 90 && blue(c) < 90; }
bool arrowGreen(quint32 c) { return green(c) > 150 && red(c) < 90 && blue(c) < 110; }
bool arrowBlue(quint32 c) { return blue(c) > 190 && red(c) < 90 && green(c) < 160; }
bool manipulatorColour(quint32 c) { return arrowRed(c) || arrowGreen(c) || arrowBlue(c); }

// Where the three arrows of the move manipulator meet, in the area: the
// object's pivot, inside the manipulator's free-move square. Found as the
// points with all three colours within r pixels (summed-area tables of
// each colour); none when no such point is there.
std::optional<QPoint> arrowsMeet(const ScreenPixels& grab, const QRect& area, const QRect& excluded, int r) {
    if (grab.pixels.empty())
        return std::nullopt;
    const int w = grab.place.width(), h = grab.place.height();
    std::vector<int> sums[3];
    bool (*const colours[3])(quint32) = {arrowRed, arrowGreen, arrowBlue};
    for (int k = 0; k < 3; ++k) {
        std::vector<int>& sum = sums[k];
        sum.assign(size_t(w + 1) * size_t(h + 1), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                sum[size_t(y + 1) * size_t(w + 1) + size_t(x + 1)] =
                    int(colours[k](grab.pixels[size_t(y) * size_t(w) + size_t(x)])) +
                    sum[size_t(y) * size_t(w + 1) + size_t(x + 1)] + sum[size_t(y + 1) * size_t(w + 1) + size_t(x)] -
                    sum[size_t(y) * size_t(w + 1) + size_t(x)];
    }
    const auto inBox = [&](const std::vector<int>& sum, int x0, int y0, int x1, int y1) {
        return sum[size_t(y1) * size_t(w + 1) + size_t(x1)] - sum[size_t(y0) * size_t(w + 1) + size_t(x1)] -
               sum[size_t(y1) * size_t(w + 1) + size_t(x0)] + sum[size_t(y0) * size_t(w + 1) + size_t(x0)];
    };
    std::vector<double> xs, ys;
    const QRect inside = area.intersected(grab.place.adjusted(r, r, -r, -r));
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int x0 = x - grab.place.left() - r, y0 = y - grab.place.top() - r;
            bool all = !excluded.contains(x, y);
            for (int k = 0; k < 3 && all; ++k)
                all = inBox(sums[k], x0, y0, x0 + 2 * r + 1, y0 + 2 * r + 1) > 0;
            if (all) {
                xs.push_back(x);
                ys.push_back(y);
            }
        }
    if (xs.empty())
        return std::nullopt;
    return QPoint(int(median(xs)), int(median(ys)));
}

// What the Stage session does next; panel steps go by the Playback menu's
// keys.
enum class StageAction {
    ObjectDrag,
    Orbit,
    Track,
    Dolly,
    Marquee,
    Wheel,
    NextPanel,
    PreviousPanel,
    LastPanel,
    FirstPanel,
    NewPanel,
    RemovePanels,
    // Window > View Mode > Canvas, a few selections there with their undo
    // and redo, and back to the stage: done as the steps below, each
    // recorded as its own road.
    CanvasVisit,
    ViewModeCanvas,
    RectangleSelect,
    FreeformLasso,
    PolygonLasso,
    MaskTranslate,
    SelectionUndo,
    SelectionRedo,
    ViewModeStage,
    // The working day's mix: strokes with their undos and redos in the
    // canvas, the View Mode switch between the two, play previews, saves,
    // and in the Stage view camera drags and new locators.
    Stroke,
    Undo,
    Redo,
    ViewModeSwitch,
    Playback,
    Save,
    CameraDrag,
    NewLocator
};
const char* const kStageActionNames[] = {
    "object_drag",      "orbit",          "track",          "dolly",          "marquee",
    "wheel",            "next_panel",     "previous_panel", "last_panel",     "first_panel",
    "new_panel",        "remove_panels",  "canvas_visit",   "view_mode_canvas", "rectangle_select",
    "freeform_lasso",   "polygon_lasso",  "mask_translate", "selection_undo", "selection_redo",
    "view_mode_stage",  "stroke",         "undo",           "redo",           "view_mode_switch",
    "playback",         "save",           "camera_drag",    "new_locator"};
const char* const kStageActionLabels[] = {
    "an object drag",       "a camera orbit",          "a camera track",       "a camera dolly",
    "a marquee",            "wheel steps",             "Next Panel",           "Previous Panel",
    "Last Panel",           "First Panel",             "New Panel",            "Remove Panels",
    "a canvas visit",       "View Mode > Canvas",      "a rectangle selection", "a freeform lasso",
    "a polygonal lasso",    "a selection mask's move", "an undo of a selection", "a redo of a selection",
    "View Mode > Stage",    "a brush stroke",          "an undo",              "a redo",
    "a View Mode switch",   "a play preview",          "a save",               "a camera drag",
    "Stage > Nulls > New Locator"};
bool isPanelChange(StageAction action) {
    return int(action) >= int(StageAction::NextPanel) && int(action) <= int(StageAction::RemovePanels);
}

// Drives the Stage 3D Layout: its one stage view, the Stage Objects list
// beside it and the panels by the keyboard, each gesture as real X input.
class StageDriver {
public:
    StageDriver(Session& session, std::mt19937& random)
        : m_session(session), m_quarvel(session.quarvel), m_driver(*session.driver), m_random(random) {}

    int panel() const { return m_panel; }
    // How often an object had to be brought back into the view first.
    int fits() const { return m_fits; }
    const std::string& failure() const { return m_failure; }

    // Workspace > Stage 3D Layout, then its stage view found on the bus.
    bool open() {
        if (m_driver.switchLayout("Stage 3D Layout") < 0)
            return fail("the switch to Stage 3D Layout");
        m_view = m_driver.placeOf("Stage view 1", "filler");
        if (m_view.isEmpty())
            return fail("the stage view");
        m_order.clear();
        for (int i = 1; i <= m_session.panels; ++i)
            m_order << QString("P%1").arg(i);
        m_panel = titlePanel();
        return m_panel > 0 || fail("the panel in the window's title");
    }

    // Each panel gets `count` primitives from the Asset Libraries palette
    // (Assets > Show 'Assets Libraries' Palette Window, Ctrl+Shift+A), each
    // added at the stage's origin, then moved apart by drags.
    bool addObjects(int panels, int count) {
        m_session.probe->setAction("adding stage objects");
        if (m_panel != 1 && !step(StageAction::FirstPanel))
            return false;
        m_quarvel.pressKey(m_session.window, "ctrl+shift+a");
        const QRect library = m_driver.placeOf("Quarvel Primitives Asset Library", "tree item");
        if (library.isEmpty())
            return fail("the primitives in the Asset Libraries palette");
        // The branch's arrow, left of the name.
        m_quarvel.click(QPoint(library.left() - 10, library.center().y()));
        const QStringList primitives = {"Cube.obj", "Sphere.obj", "Cone.obj", "Cylinder.obj"};
        for (int p = 1; p <= panels; ++p) {
            for (int i = 0; i < count; ++i) {
                const QString name = primitives[(p + i) % primitives.size()];
                if (!m_driver.click(name, "tree item"))
                    return fail("the primitive " + name.toStdString());
                m_driver.count("Run Command: \"Add Assets\"");
                if (!m_driver.click("Add", "push button") || !m_driver.waitForLine("Run Command: \"Add Assets\""))
                    return fail("Asset Libraries > Add");
            }
            if (p < panels && !step(StageAction::NextPanel))
                return false;
        }
        m_quarvel.pressKey(m_session.window, "ctrl+shift+a");
        const auto paletteShows = [&] {
            return findWidget(m_session.widgets.showing(m_quarvel.pid()), [](const AccessibleWidget& w) {
                       return w.role == "page tab" && w.name == "Asset Libraries" && !w.extents.isEmpty();
                   }) >= 0;
        };
        if (!m_quarvel.pollUntil([&] { return !paletteShows(); }, kTimeoutMs))
            return fail("closing the Asset Libraries palette");
        for (int p = panels; p >= 1; --p) {
            for (const QString& object : objects())
                if (!objectDrag(object))
                    return false;
            // All of them in the view for a start.
            m_driver.count("QStageGLWidget::cameraLookAllView ");
            if (!chooseMenu({"View", "View Fit", "All Objects"}) ||
                !m_driver.waitForLine("QStageGLWidget::cameraLookAllView "))
                return fail("View > View Fit > All Objects");
            if (p > 1 && !step(StageAction::PreviousPanel))
                return false;
        }
        return true;
    }

    bool act(StageAction action) {
        m_session.probe->setAction(kStageActionLabels[int(action)]);
        m_quarvel.closeQuickStartHints();
        switch (action) {
        case StageAction::ObjectDrag: {
            forgetUndoable();
            const QStringList all = objects();
            // A panel New Panel made has nothing to drag until it has a
            // locator.
            if (all.isEmpty() && m_order.size() > m_session.panels) {
                ++m_dragsAsLocators;
                return newLocator();
            }
            if (all.isEmpty())
                return fail("no stage object listed in Stage Objects");
            return objectDrag(all[pick(0, int(all.size()) - 1)]);
        }
        case StageAction::Orbit: return cameraGesture({"alt"}, "2");
        case StageAction::Track: return cameraGesture({"alt", "ctrl"}, "1");
        case StageAction::Dolly: return cameraGesture({"alt", "shift"}, "3");
        case StageAction::Marquee: return marquee();
        case StageAction::Wheel: return wheel();
        case StageAction::NewPanel: return newPanel();
        case StageAction::RemovePanels: return removePanel();
        case StageAction::CanvasVisit: return canvasVisit();
        case StageAction::Stroke: return stroke();
        case StageAction::Undo: return undoStep(false);
        case StageAction::Redo: return undoStep(true);
        case StageAction::ViewModeSwitch: return switchViewMode();
        // The Stage view's Playback menu has no Play Preview: there the
        // panel timeline's Play plays.
        case StageAction::Playback: return playback();
        case StageAction::Save: return m_driver.save() || fail("File > Save");
        case StageAction::CameraDrag: {
            const int way = pick(0, 2);
            return way == 0 ? cameraGesture({"alt"}, "2")
                            : way == 1 ? cameraGesture({"alt", "ctrl"}, "1") : cameraGesture({"alt", "shift"}, "3");
        }
        case StageAction::NewLocator: return newLocator();
        default: return step(action);
        }
    }

    // Whether the canvas shows (the working day's mix starts in the Stage
    // view).
    bool inCanvas() const { return m_canvas; }
    // How long the last View Mode switch took, from the key that chose the
    // mode to the window's first answer once the switch had ended.
    double lastSwitchMs() const { return m_lastSwitchMs; }
    // Object drags on a panel without objects, done as new locators.
    int dragsAsLocators() const { return m_dragsAsLocators; }

    // One canvas visit by itself (View Mode > Canvas, selections, back).
    bool visitCanvas() { return canvasVisit(); }
    // Called after each step of a canvas visit, which records it as an
    // action of its own.
    void setStepRecorder(std::function<void(StageAction)> record) { m_record = std::move(record); }

    // How long the last panel step, New Panel or Remove Panels took, from
    // the input to the title naming the panel it leads to; and how many
    // panels Remove Panels saved.
    double lastPanelChangeMs() const { return m_lastPanelChangeMs; }
    int lastSaves() const { return m_lastSaves; }

    // The panel the window's title names ("P3", or "P3*" once changed);
    // empty when none.
    QString titleName() const {
        static const QRegularExpression name("\\|\\s*\"(.+?)\\*?\"\\s*$");
        const QRegularExpressionMatch match = name.match(m_quarvel.windowName(m_session.window));
        return match.hasMatch() ? match.captured(1) : QString();
    }
    // Its place in the project's panels, from 1; 0 when none.
    int titlePanel() const { return int(m_order.indexOf(titleName())) + 1; }

    // Where the next step can go from here: a panel step that would not
    // change the panel becomes one that does, Remove Panels without a panel
    // New Panel made becomes New Panel, an undo with nothing of this stay's
    // strokes to undo (or a redo with nothing undone) becomes a stroke.
    StageAction possible(StageAction action) const {
        const int panels = int(m_order.size());
        if (action == StageAction::RemovePanels && panels <= m_session.panels)
            return StageAction::NewPanel;
        if (action == StageAction::Redo && m_redoable == 0)
            action = StageAction::Undo;
        if (action == StageAction::Undo && m_undoable == 0)
            return StageAction::Stroke;
        const bool first = m_panel == 1, last = m_panel == panels;
        if ((action == StageAction::PreviousPanel || action == StageAction::FirstPanel) && first)
            return action == StageAction::PreviousPanel ? StageAction::NextPanel : StageAction::LastPanel;
        if ((action == StageAction::NextPanel || action == StageAction::LastPanel) && last)
            return action == StageAction::NextPanel ? StageAction::PreviousPanel : StageAction::FirstPanel;
        return action;
    }

private:
    static void xdotool(const QStringList& arguments) { QProcess::execute("xdotool", arguments); }
    static QStringList at(QPoint p) { return {"mousemove", QString::number(p.x()), QString::number(p.y())}; }
    // Reads what the program wrote meanwhile, so that a long gesture never
    // leaves it blocked on a full pipe.
    void drain() {
        QCoreApplication::processEvents();
        m_quarvel.standardError();
    }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // Where gestures start and end: inside the view, clear of its edges and
    // of the navigation overlay at its top right.
    QRect freeArea() const { return m_view.adjusted(30, 30, -110, -40); }
    // The view's axes, bottom left.
    QRect axes() const { return QRect(m_view.left(), m_view.bottom() - 110, 110, 111); }
    QPoint somewhere() {
        const QRect area = freeArea();
        return QPoint(pick(area.left(), area.right()), pick(area.top(), area.bottom()));
    }
    QPoint clamped(QPoint p) const {
        const QRect area = freeArea();
        return QPoint(std::clamp(p.x(), area.left(), area.right()), std::clamp(p.y(), area.top(), area.bottom()));
    }
    // The pointer off the view, over the window's title label: the view
    // places the manipulator only while the pointer is outside it, and a
    // pointer over a handle would draw it in its hover colour.
    void parkPointer() {
        const QRect window = m_quarvel.windowGeometry(m_session.window);
        xdotool(at(window.topLeft() + QPoint(60, 40)));
    }

    // The stage objects the Stage Objects list shows, cameras aside. The
    // cameras come first: the list is scrolled to its end, as a user
    // scrolls it to reach the objects below them.
    QStringList objects() {
        const QList<AccessibleWidget> before = m_session.widgets.showing(m_quarvel.pid());
        const int row = findWidget(before, [&](const AccessibleWidget& w) {
            return w.role == "tree item" && !w.extents.isEmpty() && w.extents.left() > m_view.right();
        });
        if (row >= 0) {
            xdotool(at(before[row].extents.center()));
            xdotool({"click", "--repeat", "4", "5"});
        }
        QStringList names;
        for (const AccessibleWidget& w : m_session.widgets.showing(m_quarvel.pid()))
            if (w.role == "tree item" && !w.name.isEmpty() && !w.name.endsWith("Camera") && w.extents.left() > m_view.right())
                names << w.name;
        return names;
    }

    // Waits until the window has answered two pings sent one after the
    // other from now: the view, which draws in the event-loop turn after
    // it was asked to, has drawn what came before.
    bool settle() {
        for (int i = 0; i < 2; ++i) {
            const PingProbe::Clock::time_point since = PingProbe::Clock::now();
            m_session.probe->pingSoon();
            if (!m_quarvel.pollUntil([&] { return m_session.probe->answeredSince(since).has_value(); }, kTimeoutMs))
                return false;
        }
        return true;
    }

    // The centre of the selection's move manipulator, once drawn inside
    // the free area and the same in two looks; the view's axes at its
    // bottom left, in the same colours, are no manipulator.
    std::optional<QPoint> manipulatorCentre(int timeoutMs) {
        parkPointer();
        if (!settle())
            return std::nullopt;
        std::optional<QPoint> found, last;
        m_quarvel.pollUntil(
            [&] {
                // An arrow that points at the camera is a disc over the
                // centre: the other two start at its edge.
                const ScreenPixels grab = grabScreen(m_view);
                found = arrowsMeet(grab, freeArea(), axes(), 5);
                if (!found)
                    found = arrowsMeet(grab, freeArea(), axes(), 16);
                const bool same = found && last && (*found - *last).manhattanLength() <= 2;
                last = found;
                return same;
            },
            timeoutMs);
        return found && last && (*found - *last).manhattanLength() <= 2 ? found : std::nullopt;
    }

    // Chooses the object in Stage Objects, brings it into the view when the
    // camera lost it (View > View Fit > Selected Objects) and drags it by
    // the manipulator's free-move square: the press on the object's pivot.
    bool objectDrag(const QString& object) {
        const QList<AccessibleWidget> all = m_session.widgets.showing(m_quarvel.pid());
        const int row = findWidget(all, [&](const AccessibleWidget& w) {
            return w.role == "tree item" && w.name == object && w.extents.left() > m_view.right();
        });
        if (row < 0)
            return fail("the object " + object.toStdString() + " in Stage Objects");
        if (!all[row].selected) {
            m_driver.count("Run Command: \"Select Stage Entrys\"");
            m_quarvel.click(all[row].extents.center());
            if (!m_driver.waitForLine("Run Command: \"Select Stage Entrys\""))
                return fail("selecting " + object.toStdString() + " in Stage Objects");
        }
        // The view has drawn the selection when the window answers: one
        // look that finds no manipulator finds none later.
        std::optional<QPoint> square = manipulatorCentre(500);
        if (!square) {
            ++m_fits;
            m_driver.count("QStageGLWidget::cameraLookSelectedView ");
            if (!chooseMenu({"View", "View Fit", "Selected Objects"}) ||
                !m_driver.waitForLine("QStageGLWidget::cameraLookSelectedView "))
                return fail("View > View Fit > Selected Objects");
            square = manipulatorCentre(10000);
        }
        // An object the view cannot bring into sight (behind the camera,
        // hidden by another) is left alone: the session goes on.
        if (!square) {
            ++m_dragsSkipped;
            parkPointer();
            return true;
        }
        const QPoint to = clamped(*square + QPoint(pick(-200, 200), pick(-150, 150)));
        m_driver.count("Run Command: \"Transform Stage Entrys\"");
        const QString press = "TransformManipulator::mousePressEvent ";
        m_driver.count(press);
        xdotool(at(*square));
        xdotool({"mousedown", "1"});
        // The press must take a move handle: the free-move square (6), or
        // an arrow (0 to 2) that points at the camera and so covers the
        // centre; a press that takes none would start a marquee.
        if (!m_driver.waitForLine(press)) {
            xdotool({"mouseup", "1"});
            return fail("the press on " + object.toStdString());
        }
        const QString& log = m_quarvel.standardError();
        const int handle = log.mid(log.lastIndexOf(press) + press.size(), 4).section(' ', 0, 0).toInt();
        if (handle != 6 && (handle < 0 || handle > 2)) {
            xdotool({"mouseup", "1"});
            return fail("the press on " + object.toStdString() + " took handle " + std::to_string(handle) +
                        ", no move handle");
        }
        const int steps = pick(4, 8);
        for (int i = 1; i <= steps; ++i) {
            xdotool(at(*square + (to - *square) * i / steps));
            drain();
        }
        xdotool({"mouseup", "1"});
        return m_driver.waitForLine("Run Command: \"Transform Stage Entrys\"") ||
               fail("the drag of " + object.toStdString());
    }

    // A drag with the modifiers held: the view's camera navigation.
    bool cameraGesture(const QStringList& modifiers, const char* mode) {
        const QPoint from = somewhere();
        const QPoint to = clamped(from + QPoint(pick(-120, 120), pick(-60, 60)));
        const QString chosen = QString("QStageGLWidget::mousePressOverlay modifier mode %1\n").arg(mode);
        m_driver.count(chosen);
        m_driver.count("Run Command: \"Panel Camera Transform\"");
        xdotool(at(from));
        for (const QString& key : modifiers)
            xdotool({"keydown", key});
        xdotool({"mousedown", "1"});
        const int steps = pick(4, 8);
        for (int i = 1; i <= steps; ++i) {
            xdotool(at(from + (to - from) * i / steps));
            drain();
        }
        xdotool({"mouseup", "1"});
        for (auto key = modifiers.rbegin(); key != modifiers.rend(); ++key)
            xdotool({"keyup", *key});
        return (m_driver.waitForLine(chosen) && m_driver.waitForLine("Run Command: \"Panel Camera Transform\"")) ||
               fail(std::string("the camera gesture of mode ") + mode);
    }

    // A rubber band from a point of empty stage: no manipulator near it.
    bool marquee() {
        parkPointer();
        if (!settle())
            return fail("the window's answer before a marquee");
        const ScreenPixels grab = grabScreen(m_view);
        QPoint from;
        for (int attempt = 0; attempt < 50 && from.isNull(); ++attempt) {
            const QPoint p = somewhere();
            bool clear = !grab.pixels.empty();
            for (int y = std::max(m_view.top(), p.y() - 30); clear && y <= std::min(m_view.bottom(), p.y() + 30); ++y)
                for (int x = std::max(m_view.left(), p.x() - 30); clear && x <= std::min(m_view.right(), p.x() + 30); ++x)
                    clear = !manipulatorColour(grab.at(x, y));
            if (clear)
                from = p;
        }
        if (from.isNull())
            return fail("a point of empty stage for a marquee");
        const QPoint to = clamped(from + QPoint(pick(-250, 250), pick(-180, 180)));
        m_driver.count("performStageSelection");
        xdotool(at(from));
        xdotool({"mousedown", "1"});
        const int steps = pick(4, 8);
        for (int i = 1; i <= steps; ++i) {
            xdotool(at(from + (to - from) * i / steps));
            drain();
        }
        xdotool({"mouseup", "1"});
        return m_driver.waitForLine("performStageSelection") || fail("the marquee's selection");
    }

    // One to three notches of the wheel over the view, one way.
    bool wheel() {
        const int notches = pick(1, 3);
        const QString button = pick(0, 1) ? "4" : "5";
        const QString line = "QStageGLWidget::wheelEvent ";
        const int before = m_driver.occurrences(line);
        xdotool(at(somewhere()));
        for (int i = 0; i < notches; ++i)
            xdotool({"click", button});
        return m_quarvel.pollUntil([&] { return m_driver.occurrences(line) >= before + notches; }, kTimeoutMs) ||
               fail("the wheel steps");
    }

    // A Playback menu step by its key, done once the title names the panel
    // it goes to.
    bool step(StageAction action) {
        forgetUndoable();
        const int panels = int(m_order.size());
        const char* keys[] = {"ctrl+Right", "ctrl+Left", "ctrl+shift+Right", "ctrl+shift+Left"};
        const int targets[] = {m_panel + 1, m_panel - 1, panels, 1};
        const int index = int(action) - int(StageAction::NextPanel);
        const int target = targets[index];
        QElapsedTimer clock;
        clock.start();
        m_quarvel.pressKey(m_session.window, keys[index]);
        if (!m_quarvel.pollUntil([&] { return titlePanel() == target; }, kTimeoutMs))
            return fail(std::string("Playback > ") + kStageActionLabels[int(action)] + " to " +
                        m_order[target - 1].toStdString() + ", the title naming " + titleName().toStdString());
        m_lastPanelChangeMs = double(clock.elapsed());
        m_panel = target;
        return true;
    }

    // Project > New Panel by its key from the last panel, so that the new
    // one comes last: done once the title names a panel not there before.
    bool newPanel() {
        if (m_panel != int(m_order.size()) && !step(StageAction::LastPanel))
            return false;
        forgetUndoable();
        QElapsedTimer clock;
        clock.start();
        m_quarvel.pressKey(m_session.window, "ctrl+n");
        QString made;
        if (!m_quarvel.pollUntil(
                [&] {
                    made = titleName();
                    return !made.isEmpty() && !m_order.contains(made);
                },
                kTimeoutMs))
            return fail("Project > New Panel");
        m_lastPanelChangeMs = double(clock.elapsed());
        m_order << made;
        m_panel = int(m_order.size());
        return true;
    }

    // Project > Remove Panels on a panel New Panel made, the last one unless
    // one is current (the waste bin's notice answered the first time): done
    // once the title names another of the panels.
    bool removePanel() {
        if (m_panel <= m_session.panels && !step(StageAction::LastPanel))
            return false;
        forgetUndoable();
        const QString removed = m_order[m_panel - 1];
        const QString saved = "Move File: ";
        const int savesBefore = m_driver.occurrences(saved);
        if (!chooseMenu({"Project", "Remove Panels"}))
            return fail("the menu Project > Remove Panels");
        QElapsedTimer clock;
        clock.start();
        const bool back = m_quarvel.pollUntil(
            [&] {
                const QStringList notice = m_quarvel.visibleWindows("Quarvel: Remove Panels.");
                if (!notice.isEmpty())
                    m_quarvel.pressKey(notice.first(), "Return");
                const QString now = titleName();
                return now != removed && m_order.contains(now);
            },
            kTimeoutMs);
        if (!back)
            return fail("Project > Remove Panels of " + removed.toStdString());
        m_lastPanelChangeMs = double(clock.elapsed());
        m_lastSaves = m_driver.occurrences(saved) - savesBefore;
        m_order.removeAt(m_panel - 1);
        m_panel = titlePanel();
        return true;
    }

    // A play preview, which ends on a panel of its own choosing.
    bool playback() {
        forgetUndoable();
        if (!m_driver.playPreview(!m_canvas))
            return fail("a play preview");
        if (!m_quarvel.pollUntil([&] { return titlePanel() > 0; }, kTimeoutMs))
            return fail("a known panel in the title after a play preview");
        m_panel = titlePanel();
        return true;
    }
    // A brush stroke across the canvas, the Paint Brush chosen by its key
    // first.
    bool stroke() {
        if (!m_brushChosen) {
            m_quarvel.pressKey(m_session.window, "b");
            m_brushChosen = true;
        }
        // The canvas takes the press once the window has turned its loop
        // after what came before (a save's progress window, a play's end).
        if (!settle())
            return fail("the window's answer before a brush stroke");
        const QPoint from = somewhere();
        if (!m_driver.stroke(from, awayFrom(from, 80, 300)))
            return fail("a brush stroke");
        m_undoable = std::min(m_undoable + 1, kUndoLimit);
        m_redoable = 0;
        return true;
    }
    // Ctrl+Z or Ctrl+Shift+Z, done once the program has run it.
    bool undoStep(bool redo) {
        const QString line = redo ? "redoCommand" : "undoCommand";
        m_driver.count(line);
        m_quarvel.pressKey(m_session.window, redo ? "ctrl+shift+z" : "ctrl+z");
        if (!m_driver.waitForLine(line))
            return fail(redo ? "a redo" : "an undo");
        m_undoable += redo ? 1 : -1;
        m_redoable += redo ? -1 : 1;
        return true;
    }
    // What an undo or redo of this stay's strokes can reach; any other
    // command puts itself on top of them.
    void forgetUndoable() { m_undoable = m_redoable = 0; }
    // Window > View Mode > the other mode, timed to the window's answer.
    bool switchViewMode() {
        forgetUndoable();
        parkPointer();
        const bool toStage = m_canvas;
        const QString ended = "Undo Count ";
        m_driver.count(ended);
        PingProbe::Clock::time_point chosen;
        if (!m_driver.viewMode(toStage, &chosen) || !m_driver.waitForLine(ended))
            return fail(toStage ? "Window > View Mode > Stage" : "Window > View Mode > Canvas");
        const PingProbe::Clock::time_point done = PingProbe::Clock::now();
        m_session.probe->pingSoon();
        std::optional<PingProbe::Clock::time_point> answered;
        if (!m_quarvel.pollUntil([&] { return bool(answered = m_session.probe->answeredSince(done)); }, kTimeoutMs))
            return fail("the window's answer after a View Mode switch");
        m_lastSwitchMs = std::chrono::duration<double, std::milli>(*answered - chosen).count();
        m_canvas = !toStage;
        if (toStage)
            xdotool(at(m_view.center()));
        return settle() || fail("the window's answer after a View Mode switch");
    }
    // Stage > Nulls > New Locator.
    bool newLocator() {
        forgetUndoable();
        const QString ran = "Run Command: \"New Stage Locator\"";
        m_driver.count(ran);
        if (!chooseMenu({"Stage", "Nulls", "New Locator"}) || !m_driver.waitForLine(ran))
            return fail("Stage > Nulls > New Locator");
        return true;
    }

    // Lines of the log counted before a gesture, to wait for one of them
    // after it.
    struct Marks {
        QStringList lines;
        std::vector<int> counts;
    };
    Marks mark(const QStringList& lines) {
        Marks marks{lines, {}};
        for (const QString& line : lines)
            marks.counts.push_back(m_driver.occurrences(line));
        return marks;
    }
    // Which line came more often than when marked, or -1 after the timeout.
    int waitForAny(const Marks& marks, int timeoutMs) {
        int found = -1;
        m_quarvel.pollUntil(
            [&] {
                for (int i = 0; i < int(marks.lines.size()); ++i)
                    if (m_driver.occurrences(marks.lines[i]) > marks.counts[size_t(i)])
                        found = i;
                return found >= 0;
            },
            timeoutMs);
        return found;
    }
    // The selection commands one canvas selection gesture ends in: a new
    // selection, a move of the one it pressed in, or a deselection.
    Marks markSelection(const QString& made) {
        return mark({"Run Command: \"" + made + "\"", "Run Command: \"Translate Selection Mask\"",
                     "Run Command: \"Deselect Selection\""});
    }
    void recordStep(StageAction action) {
        if (m_record)
            m_record(action);
    }
    // The lasso's mode on the Canvas Tools palette's lasso page; false when
    // the palette does not show it.
    bool chooseLassoMode(const char* mode) {
        const QList<AccessibleWidget> all = m_session.widgets.showing(m_quarvel.pid());
        const int at = findWidget(all, [&](const AccessibleWidget& w) {
            return w.role == "check box" && w.name.trimmed() == QLatin1String(mode) && !w.extents.isEmpty();
        });
        if (at < 0)
            return false;
        // A click on the mode shown checks the other one: only a change
        // is clicked.
        const bool polygonal = QLatin1String(mode) == QLatin1String("Polygonal");
        if (polygonal != m_lassoPolygonal) {
            m_quarvel.click(all[at].extents.center());
            m_lassoPolygonal = polygonal;
        }
        return true;
    }
    // A point that far from the given one, towards the free area's middle
    // so that the area's edge never shortens the way.
    QPoint awayFrom(QPoint from, int least, int most) {
        const QPoint middle = freeArea().center();
        const int dx = pick(least, most) * (from.x() < middle.x() ? 1 : -1);
        const int dy = pick(least, most) * 2 / 3 * (from.y() < middle.y() ? 1 : -1);
        return clamped(from + QPoint(dx, dy));
    }
    bool rectangleSelect() {
        m_session.probe->setAction(kStageActionLabels[int(StageAction::RectangleSelect)]);
        m_quarvel.pressKey(m_session.window, "m");
        const QPoint from = somewhere();
        const QPoint to = awayFrom(from, 60, 250);
        const Marks marks = markSelection("Rectangle Selection");
        xdotool(at(from));
        xdotool({"mousedown", "1"});
        const int steps = pick(8, 20);
        for (int i = 1; i <= steps; ++i) {
            xdotool(at(from + (to - from) * i / steps));
            drain();
        }
        xdotool({"mouseup", "1"});
        if (waitForAny(marks, kTimeoutMs) < 0)
            return fail("the rectangle selection");
        m_selection = QRect(from, to).normalized();
        recordStep(StageAction::RectangleSelect);
        return true;
    }
    bool freeformLasso() {
        m_session.probe->setAction(kStageActionLabels[int(StageAction::FreeformLasso)]);
        m_quarvel.pressKey(m_session.window, "l");
        if (!chooseLassoMode("Freeform"))
            ++m_lassoModeUnavailable;
        const QPoint centre = somewhere();
        const int rx = pick(40, 160), ry = pick(30, 110);
        const int steps = pick(16, 40);
        const auto point = [&](int i) {
            const double a = 6.2831853 * i / steps;
            return clamped(centre + QPoint(int(rx * std::cos(a)), int(ry * std::sin(a))));
        };
        const Marks marks = markSelection("Lasso Selection");
        xdotool(at(point(0)));
        xdotool({"mousedown", "1"});
        for (int i = 1; i <= steps; ++i) {
            xdotool(at(point(i)));
            drain();
        }
        xdotool({"mouseup", "1"});
        if (waitForAny(marks, kTimeoutMs) < 0)
            return fail("the freeform lasso");
        m_selection = QRect(centre - QPoint(rx, ry), centre + QPoint(rx, ry)).intersected(freeArea());
        recordStep(StageAction::FreeformLasso);
        return true;
    }
    bool polygonLasso() {
        m_session.probe->setAction(kStageActionLabels[int(StageAction::PolygonLasso)]);
        m_quarvel.pressKey(m_session.window, "l");
        if (!chooseLassoMode("Polygonal")) {
            ++m_lassoModeUnavailable;
            return freeformLasso();
        }
        const QPoint centre = somewhere();
        const int rx = pick(40, 160), ry = pick(30, 110);
        const int corners = pick(4, 9);
        const Marks marks = markSelection("Lasso Selection");
        for (int i = 0; i < corners; ++i) {
            const double a = 6.2831853 * i / corners;
            const QPoint p = clamped(centre + QPoint(int(rx * std::cos(a)), int(ry * std::sin(a))));
            // The pointer moves there over a few steps, as a hand does.
            for (int k = 1; k <= 4; ++k)
                xdotool(at(p - QPoint(4 - k, 4 - k)));
            xdotool({"click", "1"});
            drain();
        }
        const QPoint last = clamped(centre + QPoint(rx / 2, ry / 3));
        xdotool(at(last));
        xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
        if (waitForAny(marks, kTimeoutMs) < 0)
            return fail("the polygonal lasso");
        m_selection = QRect(centre - QPoint(rx, ry), centre + QPoint(rx, ry)).intersected(freeArea());
        recordStep(StageAction::PolygonLasso);
        return true;
    }
    // A drag from inside the last selection moves the mask.
    bool maskTranslate() {
        m_session.probe->setAction(kStageActionLabels[int(StageAction::MaskTranslate)]);
        m_quarvel.pressKey(m_session.window, "m");
        const QPoint from = m_selection.center();
        const QPoint to = clamped(from + QPoint(pick(-120, 120), pick(-80, 80)));
        const Marks marks = mark({"Run Command: \"Translate Selection Mask\"", "Run Command: \"Rectangle Selection\"",
                                  "Run Command: \"Deselect Selection\""});
        xdotool(at(from));
        xdotool({"mousedown", "1"});
        const int steps = pick(8, 20);
        for (int i = 1; i <= steps; ++i) {
            xdotool(at(from + (to - from) * i / steps));
            drain();
        }
        xdotool({"mouseup", "1"});
        if (waitForAny(marks, kTimeoutMs) < 0)
            return fail("the selection mask's move");
        m_selection.translate(to - from);
        recordStep(StageAction::MaskTranslate);
        return true;
    }
    bool selectionUndo(bool redo) {
        const StageAction kind = redo ? StageAction::SelectionRedo : StageAction::SelectionUndo;
        m_session.probe->setAction(kStageActionLabels[int(kind)]);
        if (!undoStep(redo))
            return false;
        recordStep(kind);
        return true;
    }
    // Window > View Mode > Canvas, a few selections with their undo and
    // redo, now and then a move of the mask, and back to the stage.
    bool canvasVisit() {
        // The visit's selection tools replace the brush.
        m_brushChosen = false;
        parkPointer();
        // The switch is logged as it starts; it has ended once it is on the
        // undo list, and the canvas takes input once the window has turned
        // its loop after that.
        const QString ended = "Undo Count ";
        m_driver.count(ended);
        if (!m_driver.viewMode(false))
            return fail("Window > View Mode > Canvas");
        if (!m_driver.waitForLine(ended) || !settle())
            return fail("the end of View Mode > Canvas");
        m_quarvel.pollUntil([] { return false; }, 300);
        recordStep(StageAction::ViewModeCanvas);
        m_selection = QRect();
        const int gestures = pick(2, 4);
        for (int g = 0; g < gestures; ++g) {
            const int which = pick(0, 2);
            const bool ok = which == 0 ? rectangleSelect() : which == 1 ? freeformLasso() : polygonLasso();
            if (!ok)
                return false;
            if (!m_selection.isEmpty() && pick(0, 2) == 0 && !maskTranslate())
                return false;
            if (pick(0, 1) == 0) {
                if (!selectionUndo(false))
                    return false;
                if (pick(0, 1) == 0 && !selectionUndo(true))
                    return false;
            }
        }
        parkPointer();
        m_driver.count(ended);
        if (!m_driver.viewMode(true))
            return fail("Window > View Mode > Stage");
        if (!m_driver.waitForLine(ended))
            return fail("the end of View Mode > Stage");
        recordStep(StageAction::ViewModeStage);
        // The stage view takes input once it has drawn and has been placed
        // again; the pointer enters it first.
        xdotool(at(m_view.center()));
        return settle() || fail("the window's answer after View Mode > Stage");
    }

    bool titleNamesAPanel() const { return m_quarvel.windowName(m_session.window).contains(" | "); }

    // A menu path by the mouse: the bar's entry (the highest of that name),
    // then each item, below the bar or right of the item that opened it.
    bool chooseMenu(const QStringList& path) {
        QRect previous;
        for (int i = 0; i < path.size(); ++i) {
            QRect found;
            m_quarvel.pollUntil(
                [&] {
                    for (const AccessibleWidget& w : m_session.widgets.showing(m_quarvel.pid())) {
                        if (w.name != path[i] || !w.role.contains("menu") || w.extents.isEmpty())
                            continue;
                        if (i == 0 ? (found.isEmpty() || w.extents.top() < found.top())
                                   : (i == 1 ? w.extents.top() > previous.top()
                                             : w.extents.left() >= previous.right() - 4)) {
                            found = w.extents;
                            if (i > 0)
                                break;
                        }
                    }
                    return !found.isEmpty();
                },
                15000);
            if (found.isEmpty())
                return false;
            if (i == 0)
                m_quarvel.click(found.center());
            else if (!m_quarvel.clickInPopup(found.center(), 15000))
                return false;
            previous = found;
        }
        return true;
    }

    bool fail(const std::string& step) {
        if (m_failure.empty())
            m_failure = "stage use stopped at: " + step;
        keepFailureEvidence(m_quarvel);
        return false;
    }

    Session& m_session;
    QuarvelProcess& m_quarvel;
    Driver& m_driver;
    std::mt19937& m_random;
    QRect m_view;
    // The project's panels by name, in order, and the current one's place
    // among them (from 1).
    QStringList m_order;
    int m_panel = 0;
    int m_fits = 0;
    bool m_canvas = false;
    bool m_brushChosen = false;
    int m_undoable = 0;
    int m_redoable = 0;
    double m_lastSwitchMs = 0.0;
    int m_dragsAsLocators = 0;
    double m_lastPanelChangeMs = 0.0;
    int m_lastSaves = 0;
    QRect m_selection;
    // The program's first lasso mode is the polygonal one.
    bool m_lassoPolygonal = true;
    std::function<void(StageAction)> m_record;
    std::string m_failure;

public:
    // Lasso gestures for which the palette did not show the mode's button.
    int m_lassoModeUnavailable = 0;
    // Object drags left out because no manipulator showed.
    int m_dragsSkipped = 0;
};

void BM_StageUse(benchmark::State& state) {
    const int seconds = int(state.range(0));
    const char* seedText = std::getenv("QUARVEL_DRIVER_SEED");
    const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 1u;
    std::printf("seed %u\n", seed);
    for (auto _ : state) {
        Session session;
        session.panels = kStagePanels;
        // The panels the day adds play as long as the first ones.
        session.newPanelFrames = 4;
        const QString stalls = session.quarvel.home() + "/stalls.log";
        session.quarvel.environment().insert("QUARVEL_STALL_LOG", stalls);
        // QUARVEL_DRIVER_HEAPTRACK=pipe records the program's heap with
        // heaptrack's preloaded recorder into that pipe, which
        // heaptrack_interpret reads.
        if (const char* pipe = std::getenv("QUARVEL_DRIVER_HEAPTRACK")) {
            session.programOnly["LD_PRELOAD"] = "/usr/lib/heaptrack/libheaptrack_preload.so";
            session.programOnly["DUMP_HEAPTRACK_OUTPUT"] = QString::fromLocal8Bit(pipe);
        }
        if (!session.start(state))
            return;
        QuarvelProcess& quarvel = session.quarvel;
        std::mt19937 random(seed);
        StageDriver stage(session, random);
        // QUARVEL_DRIVER_STALLS=file keeps the watchdog's reports, with the
        // interface thread's stack in each long turn.
        const auto keepStalls = [&] {
            if (const char* keep = std::getenv("QUARVEL_DRIVER_STALLS")) {
                QFile::remove(QString::fromLocal8Bit(keep));
                QFile::copy(stalls, QString::fromLocal8Bit(keep));
            }
        };
        const auto stop = [&] {
            session.driver->printLogTail();
            session.addPingFigures(state);
            state.SkipWithError(stage.failure().c_str());
            quarvel.kill();
            keepStalls();
        };
        if (!stage.open() || !stage.addObjects(kStagePanels, kStageObjects))
            return stop();
        std::printf("stage objects added, P%d current, rss_MiB %.1f\n", stage.panel(), rssMiB(quarvel.pid()));
        // The working day's mix, each kind weighted by how often twenty
        // minutes of it held it: 254 strokes, 85 undos and 60 redos, 59 New
        // Panel and 34 Remove Panels, 47 View Mode switches, 39 play
        // previews, 52 saves, 31 next and 28 previous panels, and in the
        // Stage view 92 camera drags, 73 new locators and 77 object drags.
        // Each mode draws its own kinds at those weights, the kinds of
        // either at half of theirs and the switch at half of its count: a
        // stay ends with the switch, and two stays hold the mix's share of
        // each kind.
        const std::vector<std::pair<StageAction, double>> either = {
            {StageAction::NewPanel, 59},     {StageAction::RemovePanels, 34}, {StageAction::Playback, 39},
            {StageAction::Save, 52},         {StageAction::NextPanel, 31},    {StageAction::PreviousPanel, 28},
            {StageAction::ViewModeSwitch, 47}};
        const auto mix = [&](std::vector<std::pair<StageAction, double>> own) {
            for (const auto& [action, count] : either)
                own.emplace_back(action, count / 2.0);
            return own;
        };
        const std::vector<std::pair<StageAction, double>> canvasWeights =
            mix({{StageAction::Stroke, 254}, {StageAction::Undo, 85}, {StageAction::Redo, 60}});
        const std::vector<std::pair<StageAction, double>> stageWeights =
            mix({{StageAction::CameraDrag, 92}, {StageAction::NewLocator, 73}, {StageAction::ObjectDrag, 77}});
        const auto distribution = [](const std::vector<std::pair<StageAction, double>>& weights) {
            std::vector<double> chances;
            for (const auto& [action, weight] : weights)
                chances.push_back(weight);
            return std::discrete_distribution<int>(chances.begin(), chances.end());
        };
        std::discrete_distribution<int> chooseInCanvas = distribution(canvasWeights);
        std::discrete_distribution<int> chooseInStage = distribution(stageWeights);
        StallLog stallLog(stalls);
        stallLog.longestSinceLastLook();
        std::map<StageAction, int> done;
        // Per kind of panel change: the longest time to the title's change
        // and the longest event-loop turn during one.
        std::map<StageAction, double> longestChangeMs, longestChangeTurn;
        // The longest turn of every road, and the resident set each minute.
        std::map<StageAction, double> longestTurnOf;
        // Per way of the View Mode switch: the longest time, and how many
        // took a second or more.
        std::map<StageAction, double> longestSwitchMs;
        int switchesOver1s = 0;
        std::vector<double> rssByMinute;
        double longestTurn = 0.0;
        QElapsedTimer clock;
        clock.start();
        int n = 0;
        const auto everyMinute = [&] {
            while (clock.elapsed() >= qint64(rssByMinute.size() + 1) * 60000) {
                rssByMinute.push_back(rssMiB(quarvel.pid()));
                const MemoryParts parts = memoryParts(quarvel.pid());
                int threads = 0;
                for (const auto& [name, count] : threadNames(quarvel.pid()))
                    threads += count;
                std::printf("minute %d rss_MiB %.1f heap_MiB %.1f anonymous_MiB %.1f shared_MiB %.1f "
                            "gpu_MiB %.1f files_MiB %.1f threads %d\n",
                            int(rssByMinute.size()), rssByMinute.back(), parts.heapMiB, parts.anonymousMiB,
                            parts.sharedMiB, parts.gpuMiB, parts.filesMiB, threads);
                std::fflush(stdout);
            }
        };
        const auto record = [&](StageAction kind) {
            ++done[kind];
            ++n;
            const double turn = stallLog.longestSinceLastLook();
            longestTurn = std::max(longestTurn, turn);
            longestTurnOf[kind] = std::max(longestTurnOf[kind], turn);
            return turn;
        };
        stage.setStepRecorder([&](StageAction step) {
            const double turn = record(step);
            std::printf("action %d %s P%d longest_turn_ms %.0f rss_MiB %.1f\n", n, kStageActionNames[int(step)],
                        stage.panel(), turn, rssMiB(quarvel.pid()));
            std::fflush(stdout);
            everyMinute();
        });
        // At the day's pace: 931 actions in twenty minutes, an action
        // waiting for its time when the program was quicker.
        const bool paced = !std::getenv("QUARVEL_DRIVER_UNPACED");
        constexpr double kDayActionMs = 1200000.0 / 931.0;
        while (clock.elapsed() < qint64(seconds) * 1000) {
            const qint64 due = paced ? qint64(double(n) * kDayActionMs) : 0;
            if (clock.elapsed() < due)
                session.rest(int(due - clock.elapsed()));
            everyMinute();
            const bool canvas = stage.inCanvas();
            const auto& weights = canvas ? canvasWeights : stageWeights;
            const int drawn = canvas ? chooseInCanvas(random) : chooseInStage(random);
            const StageAction action = stage.possible(weights[size_t(drawn)].first);
            if (!stage.act(action))
                return stop();
            everyMinute();
            // A switch is recorded by the way it went.
            const StageAction kind = action != StageAction::ViewModeSwitch ? action
                                     : stage.inCanvas()                     ? StageAction::ViewModeCanvas
                                                                            : StageAction::ViewModeStage;
            const double turn = record(kind);
            if (isPanelChange(action)) {
                longestChangeMs[action] = std::max(longestChangeMs[action], stage.lastPanelChangeMs());
                longestChangeTurn[action] = std::max(longestChangeTurn[action], turn);
                std::printf("action %d %s P%d longest_turn_ms %.0f change_ms %.0f saves %d rss_MiB %.1f\n", n,
                            kStageActionNames[int(action)], stage.panel(), turn, stage.lastPanelChangeMs(),
                            action == StageAction::RemovePanels ? stage.lastSaves() : 0, rssMiB(quarvel.pid()));
            } else if (action == StageAction::ViewModeSwitch) {
                longestSwitchMs[kind] = std::max(longestSwitchMs[kind], stage.lastSwitchMs());
                switchesOver1s += stage.lastSwitchMs() >= 1000.0 ? 1 : 0;
                std::printf("action %d %s P%d longest_turn_ms %.0f switch_ms %.0f rss_MiB %.1f\n", n,
                            kStageActionNames[int(kind)], stage.panel(), turn, stage.lastSwitchMs(),
                            rssMiB(quarvel.pid()));
            } else {
                std::printf("action %d %s P%d longest_turn_ms %.0f rss_MiB %.1f\n", n, kStageActionNames[int(action)],
                            stage.panel(), turn, rssMiB(quarvel.pid()));
            }
            std::fflush(stdout);
        }
        for (const auto& [kind, ms] : longestSwitchMs)
            state.counters[std::string(kStageActionNames[int(kind)]) + "_ms_longest"] = ms;
        state.counters["switches_over_1s"] = switchesOver1s;
        state.counters["turns_over_2s"] = stallLog.turnsOver(2000.0);
        state.counters["drags_as_locators"] = stage.dragsAsLocators();
        for (const auto& [action, times] : done)
            state.counters[std::string("done_") + kStageActionNames[int(action)]] = times;
        for (const auto& [action, ms] : longestChangeMs) {
            state.counters[std::string(kStageActionNames[int(action)]) + "_ms_longest"] = ms;
            state.counters[std::string(kStageActionNames[int(action)]) + "_turn_ms_longest"] =
                longestChangeTurn[action];
        }
        for (const auto& [action, ms] : longestTurnOf)
            state.counters[std::string(kStageActionNames[int(action)]) + "_turn_ms"] = ms;
        // The slope after the fifth minute, when the caches have filled.
        if (rssByMinute.size() > 6) {
            const std::vector<double> later(rssByMinute.begin() + 5, rssByMinute.end());
            state.counters["rss_MiB_per_minute_after_5"] = slope(later);
        }
        if (!rssByMinute.empty())
            state.counters["rss_minute_last_MiB"] = rssByMinute.back();
        state.counters["lasso_mode_unavailable"] = stage.m_lassoModeUnavailable;
        state.counters["drags_skipped"] = stage.m_dragsSkipped;
        state.counters["actions"] = n;
        state.counters["fits_before_a_drag"] = stage.fits();
        state.counters["turn_ms_longest"] = longestTurn;
        state.counters["rss_last_MiB"] = rssMiB(quarvel.pid());
        session.addPingFigures(state);
        session.printHeap("at the end");
        if (const char* shot = std::getenv("QUARVEL_DRIVER_SCREENSHOT"))
            QProcess::execute("import", {"-window", "root", shot});
        if (const char* log = std::getenv("QUARVEL_DRIVER_LOG")) {
            QFile file(QString::fromLocal8Bit(log));
            if (file.open(QIODevice::WriteOnly))
                file.write(quarvel.standardError().toUtf8());
        }
        quarvel.kill();
        keepStalls();
    }
}
BENCHMARK(BM_StageUse)->Arg(60)->Arg(300)->Arg(600)->Arg(1200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// CanvasVisits/N: StageUse's project and layout without its mix: N canvas
// visits one after the other (View Mode > Canvas,
// selections with each tool, the mask's move, undo and redo, View Mode >
// Stage), the resident set printed after each ("visit 12 rss_MiB 512.3").
// Figures: the least-squares slope of the second half ("slope_MiB_per_visit"),
// the first and last resident sets. QUARVEL_DRIVER_HEAPTRACK as StageUse.
void BM_CanvasVisits(benchmark::State& state) {
    const int visits = int(state.range(0));
    for (auto _ : state) {
        Session session;
        session.panels = kStagePanels;
        if (const char* pipe = std::getenv("QUARVEL_DRIVER_HEAPTRACK")) {
            session.programOnly["LD_PRELOAD"] = "/usr/lib/heaptrack/libheaptrack_preload.so";
            session.programOnly["DUMP_HEAPTRACK_OUTPUT"] = QString::fromLocal8Bit(pipe);
        }
        if (!session.start(state))
            return;
        std::mt19937 random(1);
        StageDriver stage(session, random);
        const auto stop = [&] {
            session.driver->printLogTail();
            state.SkipWithError(stage.failure().c_str());
            session.quarvel.kill();
        };
        if (!stage.open())
            return stop();
        std::vector<double> rss;
        for (int i = 1; i <= visits; ++i) {
            if (!stage.visitCanvas())
                return stop();
            rss.push_back(rssMiB(session.quarvel.pid()));
            std::printf("visit %d rss_MiB %.1f\n", i, rss.back());
            std::fflush(stdout);
        }
        state.counters["rss_first_MiB"] = rss.front();
        state.counters["rss_last_MiB"] = rss.back();
        state.counters["slope_MiB_per_visit"] =
            slope(std::vector<double>(rss.begin() + std::ptrdiff_t(rss.size() / 2), rss.end()));
        session.probe->stop();
        session.quarvel.kill();
    }
}
BENCHMARK(BM_CanvasVisits)->Arg(10)->Arg(60)->Arg(300)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

} // namespace

int main(int argc, char** argv) {
    // The probe's thread and the driver both talk to the X server; a window
    // pinged or asked about may be gone by then, which Xlib's default
    // handler would end this process for.
    XInitThreads();
    XSetErrorHandler(ignoreXErrors);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
