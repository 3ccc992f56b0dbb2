// The Edit XML imports in the running program, driven from outside: File >
// Import > Edit XML Panel Track... builds a project from an edit's stills,
// Edit XML Panel Timing... re-times it from the same edit, and Edit XML
// Audio Tracks... brings in its audio track.

#include "ProgramRoad.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace EditXMLImportRoadTestCases {

namespace {

using ProgramRoad::kTimeoutMs;
using ProgramRoad::named;
using ProgramRoad::waitForWindow;

// The place of the first showing widget that matches; empty when none came.
QRect waitForWidget(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const ProgramRoad::Match& matches) {
    return ProgramRoad::waitForWidget(quarvel, widgets, matches).extents;
}

// An edit of two stills (25 frames per second, 32 x 16) and one audio clip.
void writeEdit(const QString& path, const QString& media) {
    const QString xml =
        "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence id=\"s\"><name>Cut</name><media><video><format>"
        "<samplecharacteristics><width>32</width><height>16</height><rate><timebase>25</timebase></rate>"
        "</samplecharacteristics></format><track>"
        "<clipitem id=\"a\"><name>a.png</name><start>0</start><end>10</end><file id=\"fa\"><pathurl>file://localhost" +
        media +
        "/a.png</pathurl></file><itemhistory><uuid>0A0A0A0A-0000-4000-8000-000000000001</uuid>"
        "</itemhistory></clipitem>"
        "<clipitem id=\"b\"><name>b.png</name><start>20</start><end>45</end><file id=\"fb\"><pathurl>"
        "file://localhost" +
        media +
        "/b.png</pathurl></file><itemhistory><uuid>0A0A0A0A-0000-4000-8000-000000000002</uuid>"
        "</itemhistory></clipitem>"
        "</track></video><audio><track><clipitem id=\"v\"><name>voice</name><start>0</start><end>25</end>"
        "<in>0</in><duration>25</duration><file id=\"fv\"><pathurl>file://localhost" +
        media + "/voice.wav</pathurl></file></clipitem></track></audio></media></sequence></xmeml>\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml.toUtf8());
}

// The imports' own steps on the shared road.
class EditXMLImportRoad : public Road {
public:
    using Road::Road;

    // File > Import > entry, each clicked once; true once the entry was clicked.
    bool openImport(const QString& entry) const { return menu({"File", "Import", entry}); }

    // Types the path into the file dialog the import opens.
    bool chooseFile(const QString& path) const { return Road::chooseFile("Import Final Cut 7 XML Sequence:", path); }
};

} // namespace

TEST(EditXMLImportRoadTest, FileImportBuildsRetimesAndAddsAudioFromAnEdit) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    if (QProcess::execute("sh", {"-c", "command -v convert >/dev/null && command -v sox >/dev/null"}) != 0)
        GTEST_SKIP() << "ImageMagick and sox make the edit's media";
    QuarvelProcess quarvel;
    const QString documents = quarvel.home() + "/Documents";
    const QString media = documents + "/media";
    ASSERT_TRUE(QDir().mkpath(media));
    ASSERT_EQ(QProcess::execute("convert", {"-size", "8x4", "xc:red", media + "/a.png"}), 0);
    ASSERT_EQ(QProcess::execute("convert", {"-size", "8x4", "xc:blue", media + "/b.png"}), 0);
    ASSERT_EQ(
        QProcess::execute("sox", {"-n", "-r", "48000", "-c", "2", media + "/voice.wav", "synth", "1", "sine", "440"}),
        0);
    const QString edit = media + "/edit.xml";
    writeEdit(edit, media);

    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({});
    ASSERT_FALSE(waitForWindow(quarvel, "Welcome").isEmpty()) << quarvel.standardError().toStdString();
    EditXMLImportRoad road(quarvel, widgets);

    // A new project from the still-image track.
    ASSERT_TRUE(road.openImport("Edit XML Panel Track..."))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(road.chooseFile(edit)) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(road.answer("Select Track To Import:"))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(road.answer("New Project from 'Final Cut Pro 7' XML"))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    const QString project = documents + "/Cut/Cut.zqz";
    const QString panels = documents + "/Cut/Panels";
    EXPECT_TRUE(quarvel.pollUntil(
        [&] {
            return QFileInfo::exists(project) && QFileInfo::exists(panels + "/a.zqn") &&
                   QFileInfo::exists(panels + "/b.zqn") && QFileInfo::exists(panels + "/Blank Panel 1.zqn");
        },
        kTimeoutMs))
        << QDir(panels).entryList().join(", ").toStdString() << "\n"
        << quarvel.standardError().toStdString();
    const QString window = waitForWindow(quarvel, "Cut.zqz");
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();

    // The same edit as timing: the question, the file, the track, the
    // mapping, and the closing message.
    ASSERT_TRUE(road.openImport("Edit XML Panel Timing..."));
    ASSERT_TRUE(road.waitForLabel("The updating of a project timing is not undoable.\n\nDo you wish to continue?"))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(road.press("Yes"));
    ASSERT_TRUE(road.chooseFile(edit));
    ASSERT_TRUE(road.answer("Select Track To Import:"));
    ASSERT_TRUE(road.answer("Manage Final Cut Pro 7 XML file Import"))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    // The gap gets a blank panel of its own: the earlier one is unused and
    // goes.
    ASSERT_TRUE(road.waitForLabel("Unused Panels exist. Do you wish to retain the following unused panels:"))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(road.press("No"));
    ASSERT_TRUE(road.waitForLabel("Timing updated successfully."))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString() << quarvel.standardError().toStdString();
    ASSERT_TRUE(road.press("OK"));

    // The audio track.
    ASSERT_TRUE(road.openImport("Edit XML Audio Tracks..."));
    ASSERT_TRUE(road.chooseFile(edit));
    ASSERT_TRUE(road.answer("Select Clip Import Locations:"))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    EXPECT_TRUE(road.waitForLabel("Import Successful."))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString() << quarvel.standardError().toStdString();
    EXPECT_TRUE(road.press("OK"));
    EXPECT_TRUE(quarvel.visibleWindows("Error").isEmpty());

    quarvel.requestClose(window);
    // Closing asks to save the new audio track; the default saves.
    quarvel.pollUntil([&] { return !quarvel.visibleWindows("Save changes").isEmpty() || !quarvel.running(); },
                      kTimeoutMs);
    if (quarvel.running())
        road.answer("Save changes");
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs));
}

// A damaged edit says what is wrong and where, and no project is made.
TEST(EditXMLImportRoadTest, ADamagedEditIsReportedWithItsLineAndNothingIsImported) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const QString documents = quarvel.home() + "/Documents";
    const QString media = documents + "/media";
    ASSERT_TRUE(QDir().mkpath(media));
    const QString edit = media + "/edit.xml";
    writeEdit(edit, media);
    QFile file(edit);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    ASSERT_TRUE(file.resize(whole.size() - 60));
    file.close();

    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({});
    ASSERT_FALSE(waitForWindow(quarvel, "Welcome").isEmpty()) << quarvel.standardError().toStdString();
    EditXMLImportRoad road(quarvel, widgets);
    ASSERT_TRUE(road.openImport("Edit XML Panel Track..."))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(road.chooseFile(edit)) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    const QRect message = waitForWidget(quarvel, widgets, [](const AccessibleWidget& w) {
        return w.role == "label" && w.name.contains("nothing was imported") &&
               w.name.contains("XML error: Qt's XML reader refused the file: Premature end of document. (line ") &&
               w.name.contains(", column ");
    });
    EXPECT_FALSE(message.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    EXPECT_FALSE(quarvel.visibleWindows("Error").isEmpty());
    if (!qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS").isEmpty())
        QProcess::execute("import", {"-window", "root",
                                     qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS") + "/edit-xml-damaged.png"});
    EXPECT_TRUE(road.press("OK"));
    // No track question came, and no project was made.
    EXPECT_TRUE(quarvel.visibleWindows("Select Track To Import:").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(documents + "/Cut"));
    ASSERT_FALSE(waitForWindow(quarvel, "Welcome").isEmpty());
    quarvel.requestClose(waitForWindow(quarvel, "Welcome"));
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs));
}

// Cancelling the new-project dialog of the panel-track import leaves the
// new, empty project open: the window shows it, not the welcome page, and
// Save asks where it goes instead of failing on a file it never had.
// Cancelling that question keeps the project as it was.
TEST(EditXMLImportRoadTest, ACancelledNewProjectStaysOpenAndASaveWritesItWhereAsked) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const QString documents = quarvel.home() + "/Documents";
    const QString media = documents + "/media";
    ASSERT_TRUE(QDir().mkpath(media));
    const QString edit = media + "/edit.xml";
    writeEdit(edit, media);

    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({});
    ASSERT_FALSE(waitForWindow(quarvel, "Welcome").isEmpty()) << quarvel.standardError().toStdString();
    EditXMLImportRoad road(quarvel, widgets);
    ASSERT_TRUE(road.openImport("Edit XML Panel Track..."))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(road.chooseFile(edit)) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(road.answer("Select Track To Import:"))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(road.answer("New Project from 'Final Cut Pro 7' XML", "Cancel"))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();

    // The open project has no file yet: its title names none and is marked
    // unsaved.
    const QString window = waitForWindow(quarvel, "Quarvel:  \"*\"");
    ASSERT_FALSE(window.isEmpty()) << quarvel.visibleWindows().join(", ").toStdString() << "\n"
                                   << quarvel.standardError().toStdString();
    EXPECT_TRUE(quarvel.visibleWindows("Welcome").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(documents + "/Cut"));
    if (!qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS").isEmpty())
        QProcess::execute("import", {"-window", "root",
                                     qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS") + "/edit-xml-cancelled.png"});

    // Save asks where; cancelling that keeps the project without a file.
    quarvel.pressKey(window, "ctrl+s");
    QString where = waitForWindow(quarvel, "Save As All");
    ASSERT_FALSE(where.isEmpty()) << quarvel.visibleWindows().join(", ").toStdString();
    quarvel.pressKey(where, "Escape");
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.visibleWindows("Save As All").isEmpty(); }, kTimeoutMs));
    EXPECT_TRUE(quarvel.running()) << "cancelling where to save ended the program";
    EXPECT_TRUE(quarvel.visibleWindows("Error").isEmpty());
    EXPECT_FALSE(waitForWindow(quarvel, "Quarvel:  \"*\"").isEmpty());

    quarvel.pressKey(window, "ctrl+s");
    where = waitForWindow(quarvel, "Save As All");
    ASSERT_FALSE(where.isEmpty()) << quarvel.visibleWindows().join(", ").toStdString();
    quarvel.typeText(where, "Kept");
    quarvel.pressKey(where, "Return");
    // A project without panels saves, and says it will not be valid.
    const QRect remark = waitForWidget(quarvel, widgets, [](const AccessibleWidget& w) {
        return w.role == "label" && w.name.startsWith("Project has no Panels (Saved Project will not be valid).");
    });
    EXPECT_FALSE(remark.isEmpty())
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString() << quarvel.standardError().toStdString();
    EXPECT_TRUE(quarvel.visibleWindows("Error").isEmpty());
    EXPECT_TRUE(road.press("OK"));
    // Saved, the project has its file, and the quit has nothing to ask.
    EXPECT_FALSE(waitForWindow(quarvel, "Kept.zqz").isEmpty()) << quarvel.visibleWindows().join(", ").toStdString();
    quarvel.pressKey(window, "ctrl+q");
    ASSERT_TRUE(quarvel.waitForExit(kTimeoutMs)) << quarvel.standardError().toStdString();
    EXPECT_EQ(quarvel.exitCode(), 0);
    EXPECT_FALSE(quarvel.standardError().contains("Error occured finalizing Project file"));

    QFile saved(documents + "/Kept/Kept.zqz");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << QDir(documents).entryList().join(", ").toStdString();
    EXPECT_TRUE(saved.read(8).startsWith("ZQZ"));
    EXPECT_GT(saved.size(), 1024);
    EXPECT_TRUE(QFileInfo(documents + "/Kept/Panels").isDir());
}

// New Panel on the project a cancelled panel-track import leaves shows the
// canvas view with the canvas toolbar, and a stroke paints on it: the views
// that were hidden while the project had no panel come back.
TEST(EditXMLImportRoadTest, ANewPanelInTheCancelledNewProjectShowsItsCanvasAndDraws) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const QString media = quarvel.home() + "/Documents/media";
    ASSERT_TRUE(QDir().mkpath(media));
    const QString edit = media + "/edit.xml";
    writeEdit(edit, media);

    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({});
    ASSERT_FALSE(waitForWindow(quarvel, "Welcome").isEmpty()) << quarvel.standardError().toStdString();
    EditXMLImportRoad road(quarvel, widgets);
    ASSERT_TRUE(road.openImport("Edit XML Panel Track..."))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(road.chooseFile(edit)) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(road.answer("Select Track To Import:"))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(road.answer("New Project from 'Final Cut Pro 7' XML", "Cancel"))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    const QString window = waitForWindow(quarvel, "Quarvel:  \"*\"");
    ASSERT_FALSE(window.isEmpty()) << quarvel.visibleWindows().join(", ").toStdString() << "\n"
                                   << quarvel.standardError().toStdString();
    // No panel yet: no canvas toolbar (its save button) to press.
    const auto saveButton = named("push button", "Sv");
    EXPECT_LT(findWidget(widgets.showing(quarvel.pid()), saveButton), 0)
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();

    quarvel.pressKey(window, "ctrl+n");
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.windowName(window).contains("EP010_SC010_SH010_PN010"); },
                                  kTimeoutMs))
        << quarvel.windowName(window).toStdString();
    EXPECT_FALSE(waitForWidget(quarvel, widgets, saveButton).isEmpty())
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();

    // The new panel's white canvas fills the middle of the window, where
    // the empty area was grey.
    const QPoint centre = quarvel.windowGeometry(window).center();
    const auto whitePixels = [&](int y) {
        const QList<quint32> row = quarvel.screenRow(centre.x() - 150, y, 300);
        return int(std::count(row.begin(), row.end(), 0xffffffu));
    };
    EXPECT_TRUE(quarvel.pollUntil([&] { return whitePixels(centre.y()) > 250; }, kTimeoutMs))
        << "white pixels across the middle: " << whitePixels(centre.y());
    if (!qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS").isEmpty())
        QProcess::execute("import", {"-window", "root",
                                     qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS") + "/edit-xml-new-panel.png"});

    // A stroke across the middle is a brush stroke, and it shows.
    QList<QPoint> stroke;
    for (int x = -100; x <= 100; x += 6)
        stroke << centre + QPoint(x, 0);
    quarvel.drag(stroke);
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("Run Command: \"Paint Brush Stroke\""); }, kTimeoutMs))
        << quarvel.standardError().toStdString();
    EXPECT_TRUE(quarvel.pollUntil([&] { return whitePixels(centre.y()) < 150; }, kTimeoutMs))
        << "white pixels along the stroke: " << whitePixels(centre.y());
    quarvel.kill();
}

} // namespace EditXMLImportRoadTestCases
