// A project without a file in the running program, driven from outside: the
// project a cancelled Edit XML panel-track import leaves open has no folder.
// Started in a folder that holds another project, the roads that save its
// panels ask where the project goes or are refused with the reason, and
// that folder stays byte for byte as it was; with no panel it closes and
// quits without the save question.

#include "ProgramRoad.h"

#include "Core/Panel.h"
#include "Core/Project.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace UnsavedProjectRoadTestCases {

namespace {

using ProgramRoad::kTimeoutMs;
using ProgramRoad::named;

// Every file below folder with the MD5 of its bytes (links by their target).
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray digest = info.isDir() ? QByteArray("folder") : QByteArray();
        if (info.isSymLink()) {
            digest = "link " + info.symLinkTarget().toUtf8();
        } else if (info.isFile()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
        }
        files.insert(QDir(folder).relativeFilePath(path), digest);
    }
    return files;
}

// Another project in folder: its file, its template and panels named as the
// first panels of a new project are, each written with the document model.
void writeOtherProject(const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder + "/Panels/WasteBin"));
    Project project(32, 16);
    project.setCurrentFilePath((folder + "/Other.zqz").toStdString());
    std::string errors;
    for (const char* name : {"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020", "EP010_SC010_SH010_PN030"}) {
        auto panel = std::make_shared<Panel>(name, 32, 16, nullptr);
        ASSERT_TRUE(panel->saveAs(errors, name, (folder + "/Panels/" + name + ".zqn").toStdString(), false)) << errors;
        project.panelPushBack(panel);
    }
    auto templatePanel = std::make_shared<Panel>("DefaultPanel", 32, 16, nullptr);
    ASSERT_TRUE(templatePanel->saveAs(errors, "DefaultPanel", (folder + "/DefaultPanel.zqn").toStdString(), false))
        << errors;
    ASSERT_TRUE(project.save(errors, false, true)) << errors;
}

// An edit of one still, enough to reach the import's new-project dialog.
void writeEdit(const QString& path, const QString& media) {
    const QString xml =
        "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence id=\"s\"><name>Cut</name><media><video><format>"
        "<samplecharacteristics><width>32</width><height>16</height><rate><timebase>25</timebase></rate>"
        "</samplecharacteristics></format><track>"
        "<clipitem id=\"a\"><name>a.png</name><start>0</start><end>10</end><file id=\"fa\"><pathurl>file://localhost" +
        media + "/a.png</pathurl></file></clipitem></track></video></media></sequence></xmeml>\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml.toUtf8());
}

// The panel-track import cancelled at its new-project dialog: the window
// of the project it leaves, without a file and without panels.
QString cancelledImport(const Road& road, const QString& edit) {
    if (!road.menu({"File", "Import", "Edit XML Panel Track..."}) ||
        !road.chooseFile("Import Final Cut 7 XML Sequence:", edit))
        return {};
    if (!road.answer("Select Track To Import:") || !road.answer("New Project from 'Final Cut Pro 7' XML", "Cancel"))
        return {};
    return road.waitForWindow("Quarvel:  \"*\"");
}

// Waits for "Save As All", the question where the project goes, and
// cancels it; true once it has gone.
bool cancelWhere(const Road& road) { return road.escape("Save As All"); }

// Starts the program in folder: a file named without a folder lands there.
void startIn(QuarvelProcess& quarvel, const QString& folder) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    quarvel.start({});
    QDir::setCurrent(before);
}

// The program started in a folder that holds another project, with an edit
// in Documents, and the project a cancelled panel-track import leaves open:
// what every road of a project without a file starts from. The folder and
// Documents are taken down as they were, to be compared at the end.
class UnsavedProjectRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString reason;
        if (!QuarvelProcess::canRun(reason) || !AccessibleWidgets::canRun(reason))
            GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(QDir().mkpath(media));
        writeOtherProject(beside);
        writeEdit(edit, media);
    }

    // Takes both folders down, starts the program beside the other project
    // and leaves it at the welcome page.
    void start() {
        before = snapshot(beside);
        documentsBefore = snapshot(documents);
        QString reason;
        ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
        startIn(quarvel, beside);
        ASSERT_FALSE(road.waitForWindow("Welcome").isEmpty()) << quarvel.standardError().toStdString();
    }

    // Two new panels, unsaved, named as the other project's first two.
    void addTwoPanels(const QString& window) {
        quarvel.pressKey(window, "ctrl+n");
        ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.windowName(window).contains("PN010"); }, kTimeoutMs))
            << quarvel.windowName(window).toStdString();
        quarvel.pressKey(window, "ctrl+n");
        ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.windowName(window).contains("PN020"); }, kTimeoutMs))
            << quarvel.windowName(window).toStdString();
    }

    // Quitting asks about the unsaved panels; Discard ends the program.
    void quitDiscarding(const QString& window) {
        quarvel.pressKey(window, "ctrl+q");
        ASSERT_FALSE(road.waitForWindow("Save changes").isEmpty()) << log();
        ASSERT_TRUE(road.press("Discard")) << road.describe();
        ASSERT_TRUE(quarvel.waitForExit(kTimeoutMs)) << log();
        EXPECT_EQ(quarvel.exitCode(), 0);
    }

    // Both folders are as they were taken down.
    void expectNothingWritten() {
        EXPECT_EQ(snapshot(beside), before) << QStringList(snapshot(beside).keys()).join(", ").toStdString();
        EXPECT_EQ(snapshot(documents), documentsBefore)
            << QStringList(snapshot(documents).keys()).join(", ").toStdString();
    }

    std::string log() { return quarvel.standardError().toStdString(); }

    QuarvelProcess quarvel;
    AccessibleWidgets widgets;
    Road road{quarvel, widgets};
    const QString documents = quarvel.home() + "/Documents";
    const QString beside = quarvel.home() + "/Beside";
    const QString media = documents + "/media";
    const QString edit = media + "/edit.xml";
    QMap<QString, QByteArray> before;
    QMap<QString, QByteArray> documentsBefore;
};

} // namespace

// Rename with "Save and Rename", Remove Panels, Panel Resolution Resize and
// Copy to Default Panel each ask where the project goes first, and cancelled
// there do nothing; a panel-file import, whose save comes inside its job, is
// refused with the reason. The other project in the program's folder is left
// as it was, and nothing is written anywhere else.
TEST_F(UnsavedProjectRoadTest, RoadsOfAProjectWithoutAFileWriteNothingBesideTheProgram) {
    // A panel file to import, outside both.
    {
        std::string errors;
        auto panel = std::make_shared<Panel>("Incoming", 32, 16, nullptr);
        ASSERT_TRUE(panel->saveAs(errors, "Incoming", (media + "/Incoming.zqn").toStdString(), false)) << errors;
    }
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_GE(before.size(), 6);
    const QString window = cancelledImport(road, edit);
    ASSERT_FALSE(window.isEmpty()) << road.describe() << log();

    ASSERT_NO_FATAL_FAILURE(addTwoPanels(window));

    // Rename: "Save and Rename", then where.
    ASSERT_TRUE(road.menu({"Project", "Rename Panel..."})) << road.describe();
    const QString rename = road.waitForWindow("Rename Panel");
    ASSERT_FALSE(rename.isEmpty()) << quarvel.visibleWindows().join(", ").toStdString();
    quarvel.pressKey(rename, "ctrl+a");
    quarvel.typeText(rename, "EP010_SC010_SH010_PN030");
    quarvel.pressKey(rename, "Return");
    ASSERT_TRUE(road.press("Save and Rename")) << road.describe();
    ASSERT_TRUE(cancelWhere(road)) << quarvel.visibleWindows().join(", ").toStdString();
    EXPECT_TRUE(quarvel.windowName(window).contains("PN020")) << quarvel.windowName(window).toStdString();

    // Remove Panels: where, before the waste bin's notice.
    ASSERT_TRUE(road.menu({"Project", "Remove Panels"})) << road.describe();
    ASSERT_TRUE(cancelWhere(road)) << quarvel.visibleWindows().join(", ").toStdString();

    // Panel Resolution Resize: the dialog, its question, then where.
    ASSERT_TRUE(road.menu({"Project", "Project Settings", "Panel Resolution Resize..."}))
        << road.describe();
    ASSERT_FALSE(road.waitForWindow("Set Project Panel Resolution").isEmpty())
        << quarvel.visibleWindows().join(", ").toStdString();
    ASSERT_TRUE(road.press("OK")) << road.describe();
    ASSERT_FALSE(road.waitForWidget(named("label", "This operation is not undoable.\nDo you wish to continue?"))
                     .isEmpty())
        << road.describe();
    ASSERT_TRUE(road.press("Yes")) << road.describe();
    ASSERT_TRUE(cancelWhere(road)) << quarvel.visibleWindows().join(", ").toStdString();

    // The template beside the project file: where, first.
    ASSERT_TRUE(road.menu({"Project", "Project Panel Defaults", "Copy 'Current Panel' to 'Default Panel'..."}))
        << road.describe();
    ASSERT_TRUE(cancelWhere(road)) << quarvel.visibleWindows().join(", ").toStdString();

    // A panel file imported: its save inside the job is refused, with why.
    ASSERT_TRUE(road.menu({"File", "Import", "Panel Files..."})) << road.describe();
    const QString files = road.waitForWindow("Open Panel Files:");
    ASSERT_FALSE(files.isEmpty()) << quarvel.visibleWindows().join(", ").toStdString();
    quarvel.typeText(files, media + "/Incoming.zqn");
    quarvel.pressKey(files, "Return");
    const QRect refusal = road.waitForWidget([](const AccessibleWidget& w) {
        return w.name.contains("not saved: the Project has no file yet, so there is no folder to save into");
    });
    EXPECT_FALSE(refusal.isEmpty()) << road.describe() << log();
    if (!qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS").isEmpty())
        QProcess::execute("import", {"-window", "root",
                                     qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS") + "/unsaved-refused.png"});
    ASSERT_TRUE(road.press("OK")) << road.describe();

    // The panels are the user's: quitting asks, and Discard leaves them.
    ASSERT_NO_FATAL_FAILURE(quitDiscarding(window));

    expectNothingWritten();
}

// The timing import of an edit that places one of the two panels, the other
// kept when asked: it is renamed "unused_" + its name in memory (its file
// comes at the save the project asks for, cancelled here), no panel file is
// looked for, and nothing is written.
TEST_F(UnsavedProjectRoadTest, TheTimingImportRenamesTheKeptPanelsInMemory) {
    const QString timing = media + "/timing.xml";
    {
        const QString xml =
            "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence id=\"s\"><name>Cut</name><media><video>"
            "<format><samplecharacteristics><width>32</width><height>16</height><rate><timebase>25</timebase>"
            "</rate></samplecharacteristics></format><track><clipitem id=\"a\">"
            "<name>EP010_SC010_SH010_PN010.png</name><start>0</start><end>10</end><file id=\"fa\"><pathurl>"
            "file://localhost" +
            media + "/EP010_SC010_SH010_PN010.png</pathurl></file></clipitem></track></video></media></sequence>"
                    "</xmeml>\n";
        QFile file(timing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
    }
    ASSERT_NO_FATAL_FAILURE(start());
    const QString window = cancelledImport(road, edit);
    ASSERT_FALSE(window.isEmpty()) << road.describe() << log();
    ASSERT_NO_FATAL_FAILURE(addTwoPanels(window));

    ASSERT_TRUE(road.menu({"File", "Import", "Edit XML Panel Timing..."})) << road.describe();
    ASSERT_TRUE(road.waitForLabel("The updating of a project timing is not undoable.\n\nDo you wish to continue?"))
        << road.describe();
    ASSERT_TRUE(road.press("Yes"));
    ASSERT_TRUE(road.chooseFile("Import Final Cut 7 XML Sequence:", timing)) << road.describe();
    ASSERT_TRUE(road.answer("Select Track To Import:")) << road.describe();
    ASSERT_TRUE(road.answer("Manage Final Cut Pro 7 XML file Import")) << road.describe();
    ASSERT_TRUE(road.waitForLabel("Unused Panels exist. Do you wish to retain the following unused panels:"))
        << road.describe() << log();
    ASSERT_TRUE(road.press("Yes"));
    ASSERT_TRUE(cancelWhere(road)) << road.describe() << log();
    const QRect done = road.waitForWidget([](const AccessibleWidget& w) {
        return w.role == "label" &&
               (w.name == "Timing updated successfully." || w.name == "The Following issues occurred during import:");
    });
    ASSERT_FALSE(done.isEmpty()) << road.describe() << log();
    const std::string shown = road.describe();
    EXPECT_EQ(shown.find("Panel file not found"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Timing updated successfully."), std::string::npos) << shown;
    ASSERT_TRUE(road.press("OK")) << road.describe();
    // The kept panel leads the project, under its new name.
    EXPECT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.windowName(window).contains("unused_EP010_SC010_SH010_PN020"); }, kTimeoutMs))
        << quarvel.windowName(window).toStdString() << "\n"
        << log();

    ASSERT_NO_FATAL_FAILURE(quitDiscarding(window));
    expectNothingWritten();
}

// File > Export... of a project without a file proposes a folder named
// "Export", and the project copy says why it cannot be made: the project
// has no file yet. With nothing to write, no folder appears.
TEST_F(UnsavedProjectRoadTest, TheExportOfAProjectWithoutAFileNamesItsFolderAndTheCopysReason) {
    ASSERT_NO_FATAL_FAILURE(start());
    const QString window = cancelledImport(road, edit);
    ASSERT_FALSE(window.isEmpty()) << road.describe() << log();
    ASSERT_NO_FATAL_FAILURE(addTwoPanels(window));

    ASSERT_TRUE(road.menu({"File", "Export..."})) << road.describe();
    // The export reads what is in memory: asked to save first, it goes on.
    ASSERT_FALSE(road.waitForWindow("Save changes").isEmpty()) << log();
    ASSERT_TRUE(road.press("Continue")) << road.describe();
    ASSERT_FALSE(road.waitForWindow("Export Panels").isEmpty()) << quarvel.visibleWindows().join(", ").toStdString();
    const AccessibleWidget folder = ProgramRoad::waitForWidget(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.role == "text" && w.text.endsWith("Export"); });
    ASSERT_FALSE(folder.extents.isEmpty()) << road.describe();
    EXPECT_EQ(folder.text, "Export");
    ASSERT_TRUE(road.click(named("page tab", "Project"))) << road.describe();
    // The tick box sits at the left of the group's title.
    ASSERT_TRUE(road.click(
        [](const AccessibleWidget& w) { return w.name == "Export Quarvel Project:" && w.role != "page tab"; },
        QPoint(8, 9)))
        << road.describe();
    ASSERT_TRUE(road.press("Export")) << road.describe();
    const QRect reason = road.waitForWidget([](const AccessibleWidget& w) {
        return w.name.contains("The project was not copied: the Project has no file yet");
    });
    EXPECT_FALSE(reason.isEmpty()) << road.describe() << log();
    const std::string shown = road.describe();
    EXPECT_EQ(shown.find("The project folder"), std::string::npos) << shown;
    if (!qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS").isEmpty())
        QProcess::execute("import", {"-window", "root",
                                     qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS") + "/unsaved-export.png"});
    // Nothing was written, so no folder was made: neither the one the
    // dialog proposed nor one named with a leading space.
    EXPECT_FALSE(QFileInfo::exists(documents + "/Export"))
        << QDir(documents + "/Export").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(", ").toStdString();
    for (const QString& name : QDir(documents).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        EXPECT_FALSE(name.startsWith(' ')) << name.toStdString();
    ASSERT_TRUE(road.press("OK")) << road.describe();
    ASSERT_NO_FATAL_FAILURE(quitDiscarding(window));
}

// The Asset Libraries palette shown (the Editing Timeline layout), the
// panel-track import run from a project without a file makes a new project:
// its library is listed from its folder, with the folder's time and count,
// not as the empty row from 1970 that the project had before its folder.
TEST_F(UnsavedProjectRoadTest, TheProjectAnImportMakesListsItsLibraryFromItsFolder) {
    if (QProcess::execute("sh", {"-c", "command -v convert >/dev/null"}) != 0)
        GTEST_SKIP() << "ImageMagick makes the edit's still";
    ASSERT_EQ(QProcess::execute("convert", {"-size", "8x4", "xc:red", media + "/a.png"}), 0);
    ASSERT_NO_FATAL_FAILURE(start());
    const QString window = cancelledImport(road, edit);
    ASSERT_FALSE(window.isEmpty()) << road.describe() << log();

    // The layout whose docks hold the Asset Libraries palette.
    ASSERT_TRUE(road.menu({"Workspace", "Editing Timeline"})) << road.describe();
    const auto libraryRow = [](const AccessibleWidget& w) { return w.name == "Current Project's Asset Library"; };

    ASSERT_TRUE(road.menu({"File", "Import", "Edit XML Panel Track..."})) << road.describe();
    ASSERT_TRUE(road.chooseFile("Import Final Cut 7 XML Sequence:", edit)) << road.describe();
    ASSERT_TRUE(road.answer("Select Track To Import:")) << road.describe();
    ASSERT_TRUE(road.answer("New Project from 'Final Cut Pro 7' XML")) << road.describe();
    const QString made = road.waitForWindow("Cut.zqz");
    ASSERT_FALSE(made.isEmpty()) << quarvel.visibleWindows().join(", ").toStdString() << log();
    ASSERT_TRUE(QFileInfo(documents + "/Cut/Assets").isDir())
        << QDir(documents + "/Cut").entryList().join(", ").toStdString();
    ASSERT_FALSE(road.waitForWidget(libraryRow).isEmpty()) << road.describe() << log();
    const std::string shown = road.describe();
    EXPECT_EQ(shown.find("1970"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\"0 Items\""), std::string::npos) << shown;
    // The new project's folder holds nothing but "." and "..".
    EXPECT_NE(shown.find("\"2 Items\""), std::string::npos) << shown;
    if (!qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS").isEmpty())
        QProcess::execute("import", {"-window", "root",
                                     qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS") + "/import-library-row.png"});
    // The import saved what it made: the program ends without a question.
    ASSERT_TRUE(quarvel.requestClose(made));
    ASSERT_TRUE(quarvel.waitForExit(kTimeoutMs)) << road.describe() << log();
    EXPECT_EQ(quarvel.exitCode(), 0);
}

// With no panel and no file there is nothing to keep: Close Project and Quit
// go on without the save question and write nothing.
TEST_F(UnsavedProjectRoadTest, AnEmptyProjectWithoutAFileClosesAndQuitsWithoutTheQuestion) {
    ASSERT_NO_FATAL_FAILURE(start());

    // Close Project: the welcome page comes back, nothing asked.
    QString window = cancelledImport(road, edit);
    ASSERT_FALSE(window.isEmpty()) << road.describe() << log();
    quarvel.pressKey(window, "ctrl+w");
    const QString welcome = road.waitForWindow("Welcome");
    EXPECT_FALSE(welcome.isEmpty()) << quarvel.visibleWindows().join(", ").toStdString();
    EXPECT_TRUE(quarvel.visibleWindows("Save changes").isEmpty());
    EXPECT_TRUE(quarvel.visibleWindows("Save As All").isEmpty());

    // Quit: the program ends, nothing asked.
    window = cancelledImport(road, edit);
    ASSERT_FALSE(window.isEmpty()) << road.describe() << log();
    quarvel.pressKey(window, "ctrl+q");
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs)) << quarvel.visibleWindows().join(", ").toStdString();
    EXPECT_EQ(quarvel.exitCode(), 0);
    EXPECT_FALSE(quarvel.standardError().contains("Project::save\n"))
        << "a save was started for a project with nothing to keep";

    expectNothingWritten();
}

} // namespace UnsavedProjectRoadTestCases
