// The scene dump entries of the File menu in the running program, with
// development features on: a dump typed into the import's file dialog
// arrives in the shown panel's stage, and the export writes that stage as a
// dump of its own that names the imported entry and the panel's cube.

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"
#include "StageProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

namespace SceneDumpProgramTestCases {

namespace {

// One minute for each single wait; the waits don't share it, so a slow run can take much longer in
// all.
const int kTimeoutMs = 60000;

// The name is captured by copy because the returned predicate outlives the argument, often a
// temporary. The match is exact, so an entry's trailing dots belong in the name.
std::function<bool(const AccessibleWidget&)> menuItem(const QString& name) {
    return [name](const AccessibleWidget& w) { return w.role == "menu item" && w.name == name; };
}

// File > (Import >) entry by the mouse, each clicked once; true once the
// entry was clicked.
bool chooseFileEntry(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const QString& submenu,
                     const QString& entry) {
    // Empty extents stand for an entry that did not show in time. Each click needs the rectangle
    // of an entry on the screen, hence a wait before each one.
    const AccessibleWidget file = StageProgram::waitFor(quarvel, widgets, menuItem("File"), kTimeoutMs);
    if (file.extents.isEmpty())
        return false;
    quarvel.click(file.extents.center());
    // An empty submenu skips this step, for entries that sit directly in the File menu, as the
    // export does.
    if (!submenu.isEmpty()) {
        const AccessibleWidget sub = StageProgram::waitFor(quarvel, widgets, menuItem(submenu), kTimeoutMs);
        if (sub.extents.isEmpty())
            return false;
        quarvel.click(sub.extents.center());
    }
    const AccessibleWidget item = StageProgram::waitFor(quarvel, widgets, menuItem(entry), kTimeoutMs);
    if (item.extents.isEmpty())
        return false;
    // True says only that the click was sent; the caller has to look for the dialog that should
    // follow.
    quarvel.click(item.extents.center());
    return true;
}

// False means that no window with the title came up. True doesn't tell whether the program
// accepted the path, so the test checks the log or the disk afterwards.
bool typeIntoDialog(QuarvelProcess& quarvel, const QString& title, const QString& path) {
    const QString dialog = quarvel.waitForWindow(title, kTimeoutMs);
    if (dialog.isEmpty())
        return false;
    quarvel.typeText(dialog, path);
    quarvel.pressKey(dialog, "Return");
    return true;
}

} // namespace

TEST(SceneDumpProgramTest, TheFileMenuImportsADumpIntoTheStageAndExportsItAgain) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const QString settings = quarvel.configFolder() + "/org.quarvel.Quarvel.settings/Quarvel Ltd/Quarvel.ini";
    {
        // The inner scope destroys the QSettings object, which writes the value to disk before the
        // program starts and reads it.
        QSettings ini(settings, QSettings::IniFormat);
        ini.setValue("Preferences/Development/showDevelopmentFeatures", true);
    }
    const QString documents = quarvel.home() + "/Documents";
    const std::string project = StageProgram::makeProject(documents + "/Staged");
    const QString dump = documents + "/dump.any";
    {
        // Leaving the scope closes the file, so the whole dump is on disk before the import opens
        // it.
        QFile file(dump);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One entity with an identity rotation, moved 3 along the second axis; its label is the
        // text looked for in the export.
        file.write("Scene { entities = { marker = Entity { sceneLabel = \"Dumped Marker\",\n"
                   "  frame = CFrame(Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1), Vector3(0, 3, 0)) } } }\n");
    }
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(project)});
    const QString window = quarvel.waitForWindow("Staged.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    // Searches all the error output so far, so a line logged before the call counts too. It can't
    // tell a second occurrence from the first.
    const auto logged = [&](const QString& line) {
        return quarvel.pollUntil([&] { return quarvel.standardError().contains(line); }, kTimeoutMs);
    };
    ASSERT_TRUE(logged("QWorkspaceWidget::openProject DONE!")) << quarvel.standardError().toStdString();
    // A single visible window means that no other window is left over the main one when the menus
    // are clicked.
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.visibleWindows().size() == 1; }, kTimeoutMs));
    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(logged("QStageGLWidget::initializeGL")) << quarvel.standardError().toStdString();

    ASSERT_TRUE(chooseFileEntry(quarvel, widgets, "Import", "Lumbrel Scene Dump..."))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    // The title's quotes would be escaped into anchors of the window search:
    // its first word is enough, no other window names it.
    ASSERT_TRUE(typeIntoDialog(quarvel, "Lumbrel ", dump)) << quarvel.standardError().toStdString();
    // The expected directory is the dump's path without its suffix: dump.any gives dump.
    ASSERT_TRUE(logged("+ DataDirectory: " + documents + "/dump")) << quarvel.standardError().toStdString();

    const QString out = documents + "/written.any";
    ASSERT_TRUE(chooseFileEntry(quarvel, widgets, QString(), "Current Panel Stage As Lumbrel Scene Dump..."))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(typeIntoDialog(quarvel, "Save Lumbrel Scene Dump:", out)) << quarvel.standardError().toStdString();
    // The export runs in another process, so the file is polled for before it is opened here.
    ASSERT_TRUE(quarvel.pollUntil([&] { return QFileInfo::exists(out); }, kTimeoutMs))
        << quarvel.standardError().toStdString();
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.contains("sceneLabel = \"Dumped Marker\"")) << text.toStdString();
    // The input dump holds no such label, so finding it shows that the export took in the panel's
    // own stage as well as the imported entry.
    EXPECT_TRUE(text.contains("sceneLabel = \"Cube\"")) << text.toStdString();
    // The export also leaves a directory named after its file: written.any gives written.
    EXPECT_TRUE(QFileInfo(documents + "/written").isDir());
}

} // namespace SceneDumpProgramTestCases
