// The roads that read a user's picture, each in the running program with a
// picture reader that is slow to answer standing in for the real one (it
// waits 8 s, then runs the build's reader with its arguments and
// descriptors, so the answer is real): the main window answers a ping every
// 50 ms within a second all along, the road's result comes once the reader
// has answered, and a cancelled read leaves nothing. The Stage view's first
// show, with a reader that never answers, waits for no reader at all, and
// a stage material's map shows once its slow read has answered.

#include "CopiedProgram.h"
#include "PingProbe.h"
#include "ProgramRoad.h"
#include "StageProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/Support/ClipboardOwner.h"

namespace PictureRoadsProgramTestCases {

namespace {

const int kTimeoutMs = 90000;
// How long the stand-in reader waits before it reads.
const int kReaderWaitMs = 8000;
const char* const kHostile = QUARVEL_SOURCE_DIR "/tests/fixtures/hostile/";

// What a row's road can reach: the program with its road, its log and the
// folders of its files.
struct Running {
    QuarvelProcess& quarvel;
    const AccessibleWidgets& widgets;
    Road& road;
    PingProbe& probe;
    QString window;
    QString pictures;
    QString project;
    QString log() { return quarvel.standardError(); }
};

struct Row {
    const char* name;
    // The stand-in's body after its first line.
    QString reader;
    // Drives the road and checks what it leaves; the pings are checked by
    // the table's loop.
    std::function<void(Running&)> drive;
    // The longest the window may leave a ping unanswered.
    double longestPingMs = 1000.0;
    // Whether the stage's cube wears a picture as its diffuse map.
    bool mappedCube = false;
};

QString slowReader() {
    return "sleep " + QString::number(kReaderWaitMs / 1000) + "\nexec '" +
           CopiedProgram::built("QuarvelPictureReader") + "' \"$@\"\n";
}

// The slow stand-in, recording in $HOME/reader-pids its process id as it
// starts and "woke" once its wait is over.
const char* const kReaderPids = "/reader-pids";
QString recordingSlowReader() {
    return QString("echo $$ >> \"$HOME") + kReaderPids + "\"\nsleep " + QString::number(kReaderWaitMs / 1000) +
           "\necho woke >> \"$HOME" + kReaderPids + "\"\nexec '" + CopiedProgram::built("QuarvelPictureReader") +
           "' \"$@\"\n";
}

// What the recording stand-ins wrote: their process ids, and whether one
// woke from its wait.
struct RecordedReaders {
    std::vector<pid_t> pids;
    bool woke = false;
};
RecordedReaders recordedReaders(const QString& home) {
    RecordedReaders out;
    QFile file(home + kReaderPids);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        bool number = false;
        const long pid = line.trimmed().toLong(&number);
        if (number && pid > 0)
            out.pids.push_back(pid_t(pid));
        out.woke = out.woke || line.trimmed() == "woke";
    }
    return out;
}

bool alive(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

int panelFiles(const QString& folder) { return QDir(folder).entryList({"*.zqn"}, QDir::Files).size(); }

const QString kLayerImported = "Run Command: \"New Layer From Image File\"";

// No undo step: the Edit menu's first entry is a plain "Undo", as on a
// project just opened, not "Undo \"...\"".
void expectNoUndoStep(Running& run) {
    ASSERT_TRUE(run.road.menu({"Edit"})) << run.road.describe();
    const QRect undo = run.road.waitForWidget([](const AccessibleWidget& w) {
        return w.role == "menu item" && QString(w.name).remove('&').startsWith("Undo");
    });
    ASSERT_FALSE(undo.isEmpty()) << run.road.describe();
    EXPECT_TRUE(run.road.waitForWidget(ProgramRoad::named("menu item", "Undo"), 0).contains(undo.center()))
        << run.road.describe();
    run.quarvel.pressKey("Escape");
}

// File > Import > Image Files As Layers... of a picture.
void importAsLayer(Running& run, const QString& name) {
    ASSERT_TRUE(run.road.menu({"File", "Import", "Image Files As Layers..."})) << run.road.describe();
    ASSERT_TRUE(run.road.chooseFile("Open Image File:", run.pictures + "/" + name)) << run.road.describe();
}

void layerImport(Running& run) {
    run.probe.setAction("importing a 4032 x 3024 photo as a layer");
    QElapsedTimer clock;
    clock.start();
    importAsLayer(run, "camera.jpg");
    ASSERT_TRUE(run.quarvel.pollUntil([&] { return run.log().contains(kLayerImported); }, kTimeoutMs))
        << run.log().toStdString();
    // The layer came from the stand-in's answer, after its wait.
    EXPECT_GE(clock.elapsed(), kReaderWaitMs);
    EXPECT_FALSE(run.log().contains("The following Errors occurred")) << run.log().toStdString();
    // Its undo step, as the import always left.
    ASSERT_TRUE(run.road.menu({"Edit"})) << run.road.describe();
    EXPECT_FALSE(
        run.road.waitForWidget(ProgramRoad::named("menu item", "Undo \"New Layer From Image File\"")).isEmpty())
        << run.road.describe();
    run.quarvel.pressKey("Escape");
    StageProgram::screenshot("picture-road-layer-imported");
}

// The two hostile pictures the header check admits, each slow to decode
// even in the real reader, imported and cancelled one after the other:
// each Cancel stops the reader at once, before its stand-in's wait is over,
// and the next picture has a reader of its own.
void layerImportCancelled(Running& run) {
    run.probe.setAction("a layer import cancelled");
    const QString home = run.quarvel.home();
    int cancelled = 0;
    for (const char* name : {"bitfields.bmp", "scans.jpg"}) {
        SCOPED_TRACE(name);
        importAsLayer(run, name);
        ASSERT_FALSE(run.road.waitForWindow("Processing...").isEmpty()) << run.road.describe();
        ASSERT_TRUE(run.quarvel.pollUntil([&] { return int(recordedReaders(home).pids.size()) == cancelled + 1; },
                                          kTimeoutMs))
            << "the import's reader did not start";
        StageProgram::screenshot("picture-road-reading");
        ASSERT_TRUE(run.road.press("Cancel")) << run.road.describe();
        ++cancelled;
        ASSERT_TRUE(run.quarvel.pollUntil([&] { return run.log().count("Read cancelled: ") == cancelled; }, kTimeoutMs))
            << run.log().toStdString();
        const pid_t reader = recordedReaders(home).pids.back();
        EXPECT_TRUE(run.quarvel.pollUntil([&] { return !alive(reader); }, kTimeoutMs)) << "the reader was left running";
        EXPECT_FALSE(recordedReaders(home).woke) << "the reader ran on after the Cancel";
    }
    // The reads end on their workers; what they read goes nowhere.
    ASSERT_TRUE(run.quarvel.pollUntil([&] { return run.log().count("A cancelled read ended.") == 2; }, kTimeoutMs))
        << run.log().toStdString();
    EXPECT_FALSE(run.log().contains(kLayerImported)) << run.log().toStdString();
    expectNoUndoStep(run);
}

// Images As Panels: the photo becomes a saved panel.
void imagesAsPanels(Running& run) {
    run.probe.setAction("importing images as panels");
    const int before = panelFiles(run.project + "/Panels");
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(run.road.menu({"File", "Import", "Image Files As Panels..."})) << run.road.describe();
    ASSERT_TRUE(run.road.chooseFile("Open Image Files:", run.pictures + "/camera.jpg")) << run.road.describe();
    EXPECT_TRUE(run.quarvel.pollUntil([&] { return panelFiles(run.project + "/Panels") == before + 1; }, kTimeoutMs))
        << QDir(run.project + "/Panels").entryList().join(", ").toStdString();
    EXPECT_GE(clock.elapsed(), kReaderWaitMs);
    StageProgram::screenshot("picture-road-images-as-panels");
}

// Edit > Paste of a picture another application copied, which it sends in
// pieces, as large pictures come.
void pasteFromAnotherApplication(Running& run) {
    run.probe.setAction("pasting another application's picture");
    const QString png = run.pictures + "/copied.png";
    ASSERT_EQ(QProcess::execute("convert", {"-size", "320x240", "plasma:", png}), 0);
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray picture = file.readAll();
    const int pieceBytes = 16384;
    ASSERT_GT(picture.size(), 2 * pieceBytes);
    ClipboardOwner owner(picture, {.pieceBytes = pieceBytes});
    ASSERT_TRUE(owner.owning());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(run.road.menu({"Edit", "Paste"})) << run.road.describe();
    ASSERT_TRUE(run.quarvel.pollUntil([&] { return run.log().contains("Run Command: \"Paste Image\""); }, kTimeoutMs))
        << run.log().toStdString();
    EXPECT_GE(clock.elapsed(), kReaderWaitMs);
    EXPECT_EQ(owner.pictureRequests(), 1);
    EXPECT_TRUE(owner.sentAll());
    EXPECT_EQ(owner.piecesSent(), (picture.size() + pieceBytes - 1) / pieceBytes + 1);
    StageProgram::screenshot("picture-road-pasted");
}

// Edit > Paste of a picture whose application never sends it: the window
// answers under the paste's sheet while the program waits for the bytes,
// then the paste is said to have had nothing, with no layer and no undo
// step.
void pasteNeverSent(Running& run) {
    run.probe.setAction("pasting a picture that never comes");
    ClipboardOwner owner(QByteArray(), {.sends = false});
    ASSERT_TRUE(owner.owning());
    ASSERT_TRUE(run.road.menu({"Edit", "Paste"})) << run.road.describe();
    EXPECT_FALSE(run.road.waitForWindow("Processing...").isEmpty()) << run.road.describe();
    const QRect said = run.road.waitForWidget([](const AccessibleWidget& w) {
        return w.name.contains("The clipboard's picture could not be had from the application that copied it.");
    });
    EXPECT_FALSE(said.isEmpty()) << run.road.describe();
    EXPECT_EQ(owner.pictureRequests(), 1);
    StageProgram::screenshot("picture-road-paste-never-sent");
    ASSERT_TRUE(run.road.press("OK")) << run.road.describe();
    EXPECT_FALSE(run.log().contains("Run Command: \"Paste Image\""));
    expectNoUndoStep(run);
}

// The Asset Libraries palette previews a picture of the project's library
// while Refresh lays the palette out again: the preview is made outside the
// entry's lock, which the palette takes, and shows once it is made.
void assetPreview(Running& run) {
    run.probe.setAction("previewing a library picture");
    ASSERT_TRUE(QDir().mkpath(run.project + "/Assets"));
    ASSERT_TRUE(QFile::copy(run.pictures + "/camera.jpg", run.project + "/Assets/photo.jpg"));
    // The editing layout shows the palette; the library opens with a double
    // click on its row.
    ASSERT_TRUE(run.road.click(ProgramRoad::named("combo box", "Canvas Drawing"))) << run.road.describe();
    ASSERT_TRUE(run.road.click([](const AccessibleWidget& w) {
        return w.name == "Editing Timeline" && w.role != "combo box";
    })) << run.road.describe();
    const QRect library =
        run.road.waitForWidget([](const AccessibleWidget& w) { return w.name == "Current Project's Asset Library"; });
    ASSERT_FALSE(library.isEmpty()) << run.road.describe();
    run.quarvel.click(library.center());
    run.quarvel.click(library.center());
    ASSERT_TRUE(run.quarvel.pollUntil([&] { return run.log().contains("generateAssetPreview: photo"); }, kTimeoutMs))
        << run.log().toStdString();
    ASSERT_TRUE(run.road.click([](const AccessibleWidget& w) { return w.name == "Refresh"; })) << run.road.describe();
    ASSERT_TRUE(run.road.click([](const AccessibleWidget& w) { return w.name == "photo.jpg"; })) << run.road.describe();
    EXPECT_FALSE(
        run.road.waitForWidget([](const AccessibleWidget& w) { return w.name == "4032 x 3024 pixels"; }).isEmpty())
        << run.road.describe();
    StageProgram::screenshot("picture-road-asset-preview");

    // Dragged onto the middle of the window's right half, away from the
    // palette: a layer once its own read has answered.
    run.probe.setAction("dropping a library picture on the canvas");
    const QRect asset = run.road.waitForWidget([](const AccessibleWidget& w) { return w.name == "photo.jpg"; });
    ASSERT_FALSE(asset.isEmpty()) << run.road.describe();
    const QRect frame = run.quarvel.windowGeometry(run.window);
    const QPoint target(frame.left() + frame.width() * 3 / 4, frame.top() + frame.height() / 3);
    QList<QPoint> path;
    for (int step = 0; step <= 20; ++step)
        path << asset.center() + (target - asset.center()) * step / 20;
    path << target;
    run.quarvel.drag(path);
    ASSERT_TRUE(run.quarvel.pollUntil([&] { return run.log().contains(kLayerImported); }, kTimeoutMs))
        << run.log().toStdString();
    StageProgram::screenshot("picture-road-asset-dropped");
}

// The Brush Editor's Textures page imports the photo as the paint brush's
// tip texture, whose picture then shows beside the page's first Import...
// button, where an empty label stood.
void brushTexture(Running& run) {
    run.probe.setAction("importing a brush texture");
    ASSERT_TRUE(run.road.click([](const AccessibleWidget& w) { return w.name.trimmed() == "Editor..."; }))
        << run.road.describe();
    // The floating editor may still move after it first shows: its tab is
    // clicked once two looks agree on its place and the editor's window is
    // the one the X server shows there.
    const auto isTexturesTab = [](const AccessibleWidget& w) {
        return w.role == "page tab" && w.name.trimmed() == "Textures";
    };
    QRect tab;
    QRect lastSeen;
    ASSERT_TRUE(run.quarvel.pollUntil(
        [&] {
            tab = run.road.waitForWidget(isTexturesTab, 0);
            const bool same = !tab.isEmpty() && tab == lastSeen;
            lastSeen = tab;
            return same && run.quarvel.windowName(run.quarvel.windowAt(tab.center())) == "Brush Editor";
        },
        kTimeoutMs))
        << run.road.describe();
    run.quarvel.click(tab.center());
    const QRect import =
        run.road.waitForWidget([](const AccessibleWidget& w) { return w.name.trimmed() == "Import..."; });
    ASSERT_FALSE(import.isEmpty()) << run.road.describe();
    const auto tipPicture = [&](const AccessibleWidget& w) {
        return w.role == "graphic" && w.extents.right() < import.left() && w.extents.top() >= import.top() - 8 &&
               w.extents.top() <= import.top() + 8;
    };
    EXPECT_TRUE(run.road.waitForWidget(tipPicture, 0).isEmpty()) << run.road.describe();
    QElapsedTimer clock;
    clock.start();
    run.quarvel.click(import.center());
    ASSERT_TRUE(run.road.chooseFile("Open Image File:", run.pictures + "/camera.jpg")) << run.road.describe();
    EXPECT_FALSE(run.road.waitForWidget(tipPicture).isEmpty()) << run.road.describe();
    EXPECT_GE(clock.elapsed(), kReaderWaitMs);
    StageProgram::screenshot("picture-road-brush-texture");
}

// Window > View Mode > Stage of the stage whose cube wears a picture as its
// material's diffuse map: the map is read by the slow reader, the window
// answering and the material showing none meanwhile, and its texture is
// made of the answer's pixels once it comes.
void stageMaterialMap(Running& run) {
    run.probe.setAction("reading a stage material's diffuse map");
    const QString map = run.pictures + "/map.jpg";
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(StageProgram::chooseViewMode(run.quarvel, run.widgets, "Stage", kTimeoutMs)) << run.road.describe();
    ASSERT_TRUE(run.quarvel.pollUntil([&] { return run.log().contains("loadDiffuse:  : " + map); }, kTimeoutMs))
        << run.log().toStdString();
    const QString applied = "Material map read: Photo " + map + " 640 x 480";
    EXPECT_FALSE(run.log().contains(applied)) << "before the reader answered";
    ASSERT_TRUE(run.quarvel.pollUntil([&] { return run.log().contains(applied); }, kTimeoutMs))
        << run.log().toStdString();
    EXPECT_GE(clock.elapsed(), kReaderWaitMs);
    // Read once: the updates meanwhile left the read under way alone.
    EXPECT_EQ(run.log().count("loadDiffuse:  : " + map), 1) << run.log().toStdString();
    EXPECT_FALSE(run.log().contains("Material map read replaced")) << run.log().toStdString();
    StageProgram::screenshot("picture-road-stage-material-map");
}

// Window > View Mode > Stage for the first time: the cube map is ours.
void stageFirstShow(Running& run) {
    run.probe.setAction("the Stage view's first show");
    ASSERT_TRUE(StageProgram::chooseViewMode(run.quarvel, run.widgets, "Stage", kTimeoutMs)) << run.road.describe();
    ASSERT_TRUE(run.quarvel.pollUntil([&] { return run.log().contains("+ Set Env Maps: "); }, kTimeoutMs))
        << run.log().toStdString();
    EXPECT_FALSE(run.log().contains("Texture::fromFile")) << run.log().toStdString();
    StageProgram::screenshot("picture-road-stage-first-show");
}

} // namespace

TEST(PictureRoadsProgramTest, EveryPictureRoadLeavesTheWindowAnsweringWhileItsReaderWaits) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    if (QProcess::execute("sh", {"-c", "command -v convert >/dev/null"}) != 0)
        GTEST_SKIP() << "ImageMagick makes the photo";

    const Row rows[] = {
        {"layer import", slowReader(), layerImport},
        {"layer import cancelled", recordingSlowReader(), layerImportCancelled},
        {"images as panels", slowReader(), imagesAsPanels},
        {"paste from another application", slowReader(), pasteFromAnotherApplication},
        {"paste never sent", slowReader(), pasteNeverSent},
        {"asset preview", slowReader(), assetPreview},
        {"brush texture", slowReader(), brushTexture},
        // A program of its own: the readers that answered a row's earlier
        // pictures stay warm and answer at once.
        {"stage material map", slowReader(), stageMaterialMap, 1000.0, true},
        {"stage first show", "exec sleep 120\n", stageFirstShow},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QuarvelProcess quarvel;
        const QString home = quarvel.home();
        CopiedProgram copied;
        ASSERT_TRUE(copied.make(home + "/program", "QuarvelPictureReader", row.reader, reason)) << reason.toStdString();
        const QString pictures = home + "/Documents/pictures";
        ASSERT_TRUE(QDir().mkpath(pictures));
        ASSERT_EQ(
            QProcess::execute("convert", {"-size", "4032x3024", "plasma:", "-quality", "90", pictures + "/camera.jpg"}),
            0);
        ASSERT_TRUE(QFile::copy(QString(kHostile) + "picture-bmp-bitfields-16384-no-pixels-66b.bmp",
                                pictures + "/bitfields.bmp"));
        ASSERT_TRUE(QFile::copy(QString(kHostile) + "picture-jpeg-16384-200-scans-6683b.jpg", pictures + "/scans.jpg"));
        const QString folder = home + "/Staged";
        const QString map = pictures + "/map.jpg";
        if (row.mappedCube) {
            ASSERT_EQ(QProcess::execute("convert", {"-size", "640x480", "plasma:", "-quality", "80", map}), 0);
        }
        const std::string file = StageProgram::makeProject(folder, row.mappedCube ? map : QString());
        AccessibleWidgets widgets;
        ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
        quarvel.start(copied.program(), {QString::fromStdString(file)});
        const QString window = quarvel.waitForWindow("Staged.zqz", kTimeoutMs);
        ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
        ASSERT_TRUE(quarvel.pollUntil(
            [&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs))
            << quarvel.standardError().toStdString();

        Road road(quarvel, widgets);
        PingProbe probe(window, 50);
        Running run{quarvel, widgets, road, probe, window, pictures, folder};
        row.drive(run);
        // The window answers once the road is over.
        const PingProbe::Clock::time_point ended = PingProbe::Clock::now();
        probe.pingSoon();
        EXPECT_TRUE(quarvel.pollUntil([&] { return bool(probe.answeredSince(ended)); }, kTimeoutMs));
        probe.stop();
        const PingProbe::Figures figures = probe.figures();
        std::printf("%s: %d pings, the longest %.0f ms (during %s)\n", row.name, figures.pings, figures.longestMs,
                    figures.longestDuring.c_str());
        EXPECT_GT(figures.pings, 0);
        EXPECT_LT(figures.longestMs, PingProbe::allowed(row.longestPingMs)) << figures.longestDuring;
        EXPECT_TRUE(quarvel.running()) << quarvel.standardError().toStdString();
        quarvel.kill();
    }
}

} // namespace PictureRoadsProgramTestCases
