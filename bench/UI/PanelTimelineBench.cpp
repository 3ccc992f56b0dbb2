// The Panel Timeline palette's timeline over a project of 500, 1,000 and
// 5,000 panels and 10 audio tracks of 100 clips each: one frame of the view
// at 1920 x 400, with every thumbnail and waveform already made, scrolled to
// the start and to the end. A frame is due within 8 ms. Reference, in the
// same run: the Panel Organiser's first paint of the same panels (the set-up
// of BM_PanelOrganiserFirstPaint).
//
// Both need the interface's application object, which a process holds once:
// run them alone, --benchmark_filter=PanelTimeline (offscreen without a
// display).

#include "bench/UI/BenchApplication.h"
#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "Core/Track.h"
#include "UI/Palettes/QPanelThumbnailsPaletteWidget.h"
#include "UI/Palettes/QPanelThumbnailsScrollArea.h"
#include "UI/Palettes/QPanelTimelineArea.h"
#include "UI/Palettes/QPanelTimelinePaletteWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QProjectPanelManager.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace PanelTimelineBenchCases {

namespace {

// The cases share one project, its timeline palette and an organiser palette, built once at
// kFirstPanels panels. Each case first asks resizeProject for its own panel count, which trims or
// extends that project and waits for the timeline's previews at both ends, all outside the clock.
// The timed loops then only repaint. A failed set-up leaves a message in the shared state, and
// every case then skips with it.
constexpr int kFirstPanels = 1000;
constexpr int kTracks = 10;
constexpr int kClipsPerTrack = 100;
constexpr int kFramesPerPanel = 25;
// Ten seconds, the length writeWav gives each file, so a clip covers its whole file; 100 of them
// make a track of 1000 seconds.
constexpr long long kClipMicroseconds = 10000000;
constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 400;

// A 10-second mono 16-bit sine at 44.1 kHz as a plain PCM WAV file.
bool writeWav(const QString& path, double frequency)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // 441,000 samples of two bytes each, 882,000 bytes of sound.
    const quint32 rate = 44100, samples = rate * 10, bytes = samples * 2;
    QDataStream out(&file);
    // WAV numbers are little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus the samples, 882,036 here.
    out << quint32(36 + bytes);
    out.writeRawData("WAVEfmt ", 8);
    // The integer types set the width of each field, so they matter as much as the values: chunk
    // size 16, PCM, one channel, sample rate, 88,200 bytes a second, 2 bytes a frame, 16 bits a
    // sample.
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << bytes;
    // The peak of 12000 is well inside the 16-bit range, so the cast cannot overflow.
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(std::lround(12000.0 * std::sin(2.0 * M_PI * frequency * double(i) / rate)));
    return out.status() == QDataStream::Ok;
}

// A JPEG preview of one colour, as a saved panel carries.
std::shared_ptr<SimpleImage> preview()
{
    SimpleImage raw(160, 90, 4);
    // The first byte follows the column and the third the row, so the picture is a gradient: pixel
    // 161 is column 1, row 1. The other two bytes are constant.
    for (int i = 0; i < 160 * 90; ++i) {
        raw.data[4 * i + 0] = uint8_t(i % 160);
        raw.data[4 * i + 1] = 120;
        raw.data[4 * i + 2] = uint8_t(i / 160);
        raw.data[4 * i + 3] = 255;
    }
    return raw.compressJPEG(90);
}

// When ok is false, error holds the reason that the cases report.
struct Storyboard {
    QWorkspaceWindow* window = nullptr;
    QWorkspaceWidget* workspace = nullptr;
    Project* project = nullptr;
    QPanelTimelinePaletteWidget* timelinePalette = nullptr;
    QPanelThumbnailsPaletteWidget* organiser = nullptr;
    bool ok = false;
    std::string error;
};

QPanelTimelineArea* view(Storyboard* s)
{
    return s->timelinePalette->timeline();
}

// Paints until the drawer has made every thumbnail and waveform it shows.
bool settle(Storyboard* s)
{
    // Paints at least once before asking, so the answer is about what is in view now. It gives up
    // after two minutes and returns false.
    QElapsedTimer clock;
    clock.start();
    do {
        view(s)->repaint();
        if (!view(s)->previewsPending())
            return true;
        // Runs the event loop while waiting, so events sent to this thread are handled between
        // paints.
        QTest::qWait(20);
    } while (clock.elapsed() < 120000);
    return false;
}

// Appends panels of kFramesPerPanel frames up to count.
void addPanels(Storyboard* b, int count)
{
    // Compressed once and given to every panel, so adding thousands of panels does not compress
    // thousands of pictures.
    static const std::shared_ptr<SimpleImage> jpeg = preview();
    // The cast relies on storyboard() having installed a QProjectPanelManager, so this may only
    // run after that.
    auto* manager = static_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager());
    std::shared_ptr<ProjectSettings> settings = b->project->settings();
    // Continues from the panels already there: going from 500 to 1000 adds indices 500 to 999.
    // Names come from the index, so panels dropped and added again get the same scene and number.
    for (int i = int(b->project->panelCount()); i < count; ++i) {
        const int scene = 10 + (i / 25) * 10, number = 10 + (i % 25) * 10;
        auto panel = std::make_shared<Panel>(manager->utils()->generateName(10, scene, 10, number), 1920, 1080,
                                             b->project->defaults());
        panel->setPreviewImageCompressed(jpeg);
        b->project->panelPushBack(panel);
        settings->setCustomTimingPanelDuration(panel->uuid(), kFramesPerPanel);
    }
    settings->updateTimingPanelDurationsList();
}

// Built once, and a failure is kept as well: later calls return the same object with the same
// error and do not try again.
Storyboard* storyboard()
{
    static Storyboard* s = [] {
        auto* b = new Storyboard();
        if (qApp && !g_customApplication) {
            b->error = "the palettes need this process's application object (run them alone)";
            return b;
        }
        BenchApplication::make();
        b->window = new QWorkspaceWindow();
        b->workspace = new QWorkspaceWidget(b->window);
        g_customApplication->setWorkspace(b->window, b->workspace);
        b->project = new Project(1920, 1080);
        auto* manager = new QProjectPanelManager(b->workspace, b->project);
        g_customApplication->setProjectPanelManager(manager, true);
        b->project->settings()->setPlaybackType(ProjectPlaybackTypeCustom);
        addPanels(b, kFirstPanels);
        for (int t = 0; t < kTracks; ++t) {
            const QString path = BenchApplication::home().path() + QString("/track%1.wav").arg(t);
            // Each track has its own tone, from 110 Hz for the first to 1100 Hz for the tenth, so
            // the files differ.
            if (!writeWav(path, 110.0 * (t + 1))) {
                b->error = "cannot write " + path.toStdString();
                return b;
            }
            auto data = std::make_shared<ClipData>(path.toStdString());
            data->loadClip();
            data->bufferClip();
            if (!data->isLoaded()) {
                b->error = "cannot decode " + path.toStdString();
                return b;
            }
            b->project->addClipData(data);
            std::shared_ptr<Track> track;
            // A track the project already has is used as the first, so a project that starts with
            // one ends with ten and not eleven.
            if (t == 0 && !b->project->tracks().empty()) {
                track = b->project->tracks().front();
            } else {
                track = std::make_shared<Track>("Audio Track " + std::to_string(t + 1));
                b->project->addTrack(track, -1);
            }
            for (int c = 0; c < kClipsPerTrack; ++c) {
                auto clip = std::make_shared<Clip>("", path.toStdString());
                clip->setFullFilepath(path.toStdString());
                clip->setDuration(data->duration());
                // Clips lie end to end without sharing a microsecond: clip 0 runs from 0 to
                // 9,999,999 and clip 1 starts at 10,000,000.
                clip->setTimelineIn(c * kClipMicroseconds);
                clip->setTimelineOut((c + 1) * kClipMicroseconds - 1);
                b->project->addClip(clip);
                track->addClip(clip->uuid());
            }
        }
        b->project->setCurrentPanelUuid(b->project->panel(size_t(0))->uuid(), false, true);

        b->timelinePalette = new QPanelTimelinePaletteWidget(nullptr);
        // The extra 40 and 80 are a first allowance for what surrounds the timeline; the exact
        // size is set below from what the timeline really got.
        b->timelinePalette->resize(kViewWidth + 40, kViewHeight + 80);
        b->timelinePalette->show();
        if (!QTest::qWaitForWindowExposed(b->timelinePalette)) {
            b->error = "the timeline palette was not shown";
            return b;
        }
        b->timelinePalette->setTimelineToolButton(true);
        // Lets the layout settle, since the next step measures the timeline.
        QCoreApplication::processEvents();
        QPanelTimelineArea* area = view(b);
        // Grows or shrinks the palette by what the timeline is off. If it came out 1900 wide in a
        // palette of 1960, the palette becomes 1980.
        b->timelinePalette->resize(b->timelinePalette->width() + kViewWidth - area->width(),
                                   b->timelinePalette->height() + kViewHeight - area->height());
        QCoreApplication::processEvents();
        // The layout need not grant the size asked for, and a frame of another size would not be
        // the one the bench reports on.
        if (area->size() != QSize(kViewWidth, kViewHeight)) {
            b->error = "the timeline is not 1920 x 400";
            return b;
        }
        // Every thumbnail and waveform shown at the start and at the end.
        if (!settle(b)) {
            b->error = "the previews at the start were not made";
            return b;
        }
        area->horizontalScrollBar->setValue(area->horizontalScrollBar->maximum());
        if (!settle(b)) {
            b->error = "the previews at the end were not made";
            return b;
        }
        area->horizontalScrollBar->setValue(0);
        area->repaint();

        b->organiser = new QPanelThumbnailsPaletteWidget(nullptr);
        b->organiser->resize(1000, 600);
        b->organiser->show();
        // The only place ok is set, so each early return above leaves it false.
        b->ok = QTest::qWaitForWindowExposed(b->organiser);
        if (!b->ok)
            b->error = "the organiser was not shown";
        return b;
    }();
    return s;
}

// The project at count panels: the last ones dropped or more appended, the
// previews at both ends made again.
bool resizeProject(Storyboard* s, int count)
{
    // Nothing to do at the same count: the previews at both ends were made when the project got
    // this size.
    if (int(s->project->panelCount()) == count)
        return true;
    if (int(s->project->panelCount()) > count) {
        // Done before the cut, so that the current panel is one that stays. count must be at least
        // 1.
        s->project->setCurrentPanelUuid(s->project->panel(size_t(0))->uuid(), false, true);
        s->project->panels().resize(size_t(count));
        s->project->settings()->updateTimingPanelDurationsList();
    } else {
        addPanels(s, count);
        s->project->setCurrentPanelUuid(s->project->panel(size_t(0))->uuid(), false, true);
    }
    // Comes before the bar's maximum is read below, so that the end scrolled to is that of the
    // resized project.
    s->timelinePalette->updateUI();
    QScrollBar* bar = view(s)->horizontalScrollBar;
    bar->setValue(0);
    if (!settle(s))
        return false;
    bar->setValue(bar->maximum());
    if (!settle(s))
        return false;
    bar->setValue(0);
    return true;
}

// The body of both frame cases, which differ only in where the bar stands. Resizing and scrolling
// happen before the clock starts.
void timelineFrame(benchmark::State& state, bool atEnd)
{
    Storyboard* s = storyboard();
    if (!s->ok) {
        state.SkipWithError(s->error.c_str());
        return;
    }
    if (!resizeProject(s, int(state.range(0)))) {
        state.SkipWithError("the previews were not made");
        return;
    }
    QPanelTimelineArea* area = view(s);
    QScrollBar* bar = area->horizontalScrollBar;
    bar->setValue(atEnd ? bar->maximum() : 0);
    // The first paint after the scroll is left out of the time; the loop measures repeated frames
    // at one position.
    area->repaint();
    bool pending = false;
    for (auto _ : state) {
        area->repaint();
        // One frame with a preview outstanding is enough to fail the whole case, since its time
        // would not be that of a view with everything made.
        pending |= area->previewsPending();
    }
    if (pending)
        state.SkipWithError("a preview was still being made");
    // Shows where the frames were painted, which tells the start case from the end case.
    state.counters["scrollX"] = area->scrollX;
}

void BM_PanelTimelineFrameAtStart(benchmark::State& state)
{
    timelineFrame(state, false);
}
BENCHMARK(BM_PanelTimelineFrameAtStart)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PanelTimelineFrameAtEnd(benchmark::State& state)
{
    timelineFrame(state, true);
}
BENCHMARK(BM_PanelTimelineFrameAtEnd)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The reference: the organiser's first paint of the same panels.
void BM_PanelTimelineOrganiserFirstPaint(benchmark::State& state)
{
    Storyboard* s = storyboard();
    if (!s->ok) {
        state.SkipWithError(s->error.c_str());
        return;
    }
    if (!resizeProject(s, int(state.range(0)))) {
        state.SkipWithError("the previews were not made");
        return;
    }
    // Resizing waited for the timeline's previews only; the organiser takes up the new panel count
    // in updateUI, inside the clock.
    QPanelThumbnailsScrollArea* grid = s->organiser->gridView();
    for (auto _ : state) {
        grid->resetView();
        s->organiser->updateUI(true);
        grid->repaint();
    }
    state.counters["visibleCells"] = grid->lastVisibleIndex() - grid->firstVisibleIndex() + 1;
}
BENCHMARK(BM_PanelTimelineOrganiserFirstPaint)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace PanelTimelineBenchCases
