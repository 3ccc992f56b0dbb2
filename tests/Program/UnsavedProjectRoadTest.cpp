// A project without a file in the running program, driven from outside: the
// project a cancelled Edit XML panel-track import leaves open has no folder.
// Started in a folder that holds another project, the roads that save its
// panels ask where the project goes or are refused with the reason, and
// that folder stays byte for byte as it was; with no panel it closes and
// quits without the save question.

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"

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

const int kTimeoutMs = 60000;

std::function<bool(const AccessibleWidget&)> named(const QString& role, const QString& name) {
    return [role, name](const AccessibleWidget& w) { return w.role == role && w.name == name; };
}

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

class Road {
public:
    Road(QuarvelProcess& quarvel, AccessibleWidgets& widgets) : m_quarvel(quarvel), m_widgets(widgets) {}

    QRect waitForWidget(const std::function<bool(const AccessibleWidget&)>& matches) {
        QRect place;
        m_quarvel.pollUntil(
            [&] {
                const QList<AccessibleWidget> showing = m_widgets.showing(m_quarvel.pid());
                const int index = findWidget(showing, matches);
                if (index >= 0 && !showing[index].extents.isEmpty())
                    place = showing[index].extents;
                return !place.isEmpty();
            },
            kTimeoutMs);
        return place;
    }

    QString waitForWindow(const QString& name) {
        QString window;
        m_quarvel.pollUntil(
            [&] {
                const QStringList found = m_quarvel.visibleWindows(name);
                window = found.isEmpty() ? QString() : found.first();
                return !window.isEmpty();
            },
            kTimeoutMs);
        return window;
    }

    // Clicks the menu entries in order, each once; true once the last was.
    bool menu(const QStringList& entries) {
        for (const QString& entry : entries) {
            const QRect place = waitForWidget(named("menu item", entry));
            if (place.isEmpty())
                return false;
            m_quarvel.click(place.center());
        }
        return true;
    }

    // Clicks the push button with the text (with or without its mnemonic).
    bool press(const QString& button) {
        const QRect place = waitForWidget([&](const AccessibleWidget& w) {
            return w.role == "push button" && QString(w.name).remove('&') == button;
        });
        if (place.isEmpty())
            return false;
        m_quarvel.click(place.center());
        return true;
    }

    // The panel-track import cancelled at its new-project dialog: the window
    // of the project it leaves, without a file and without panels.
    QString cancelledImport(const QString& edit) {
        if (!menu({"File", "Import", "Edit XML Panel Track..."}))
            return {};
        const QString files = waitForWindow("Import Final Cut 7 XML Sequence:");
        if (files.isEmpty())
            return {};
        m_quarvel.typeText(files, edit);
        m_quarvel.pressKey(files, "Return");
        if (waitForWidget(named("dialog", "Select Track To Import:")).isEmpty() || !press("OK"))
            return {};
        if (waitForWidget(named("dialog", "New Project from 'Final Cut Pro 7' XML")).isEmpty() || !press("Cancel"))
            return {};
        return waitForWindow("Quarvel:  \"*\"");
    }

    // Waits for "Save As All", the question where the project goes, and
    // cancels it; true once it has gone.
    bool cancelWhere() {
        const QString where = waitForWindow("Save As All");
        if (where.isEmpty())
            return false;
        m_quarvel.pressKey(where, "Escape");
        return m_quarvel.pollUntil([&] { return m_quarvel.visibleWindows("Save As All").isEmpty(); }, kTimeoutMs);
    }

    QString describe() const { return describeWidgets(m_widgets.showing(m_quarvel.pid())); }

private:
    QuarvelProcess& m_quarvel;
    AccessibleWidgets& m_widgets;
};

// Starts the program in folder: a file named without a folder lands there.
void startIn(QuarvelProcess& quarvel, const QString& folder) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    quarvel.start({});
    QDir::setCurrent(before);
}

} // namespace

// Rename with "Save and Rename", Remove Panels, Panel Resolution Resize and
// Copy to Default Panel each ask where the project goes first, and cancelled
// there do nothing; a panel-file import, whose save comes inside its job, is
// refused with the reason. The other project in the program's folder is left
// as it was, and nothing is written anywhere else.
TEST(UnsavedProjectRoadTest, RoadsOfAProjectWithoutAFileWriteNothingBesideTheProgram) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const QString documents = quarvel.home() + "/Documents";
    const QString beside = quarvel.home() + "/Beside";
    const QString media = documents + "/media";
    ASSERT_TRUE(QDir().mkpath(media));
    writeOtherProject(beside);
    const QString edit = media + "/edit.xml";
    writeEdit(edit, media);
    // A panel file to import, outside both.
    {
        std::string errors;
        auto panel = std::make_shared<Panel>("Incoming", 32, 16, nullptr);
        ASSERT_TRUE(panel->saveAs(errors, "Incoming", (media + "/Incoming.zqn").toStdString(), false)) << errors;
    }
    const QMap<QString, QByteArray> before = snapshot(beside);
    const QMap<QString, QByteArray> documentsBefore = snapshot(documents);
    ASSERT_GE(before.size(), 6);

    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    startIn(quarvel, beside);
    Road road(quarvel, widgets);
    ASSERT_FALSE(road.waitForWindow("Welcome").isEmpty()) << quarvel.standardError().toStdString();
    const QString window = road.cancelledImport(edit);
    ASSERT_FALSE(window.isEmpty()) << road.describe().toStdString() << quarvel.standardError().toStdString();

    // Two new panels, unsaved, named as the other project's first two.
    quarvel.pressKey(window, "ctrl+n");
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.windowName(window).contains("PN010"); }, kTimeoutMs))
        << quarvel.windowName(window).toStdString();
    quarvel.pressKey(window, "ctrl+n");
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.windowName(window).contains("PN020"); }, kTimeoutMs))
        << quarvel.windowName(window).toStdString();

    // Rename: "Save and Rename", then where.
    ASSERT_TRUE(road.menu({"Project", "Rename Panel..."})) << road.describe().toStdString();
    const QString rename = road.waitForWindow("Rename Panel");
    ASSERT_FALSE(rename.isEmpty()) << quarvel.visibleWindows().join(", ").toStdString();
    quarvel.pressKey(rename, "ctrl+a");
    quarvel.typeText(rename, "EP010_SC010_SH010_PN030");
    quarvel.pressKey(rename, "Return");
    ASSERT_TRUE(road.press("Save and Rename")) << road.describe().toStdString();
    ASSERT_TRUE(road.cancelWhere()) << quarvel.visibleWindows().join(", ").toStdString();
    EXPECT_TRUE(quarvel.windowName(window).contains("PN020")) << quarvel.windowName(window).toStdString();

    // Remove Panels: where, before the waste bin's notice.
    ASSERT_TRUE(road.menu({"Project", "Remove Panels"})) << road.describe().toStdString();
    ASSERT_TRUE(road.cancelWhere()) << quarvel.visibleWindows().join(", ").toStdString();

    // Panel Resolution Resize: the dialog, its question, then where.
    ASSERT_TRUE(road.menu({"Project", "Project Settings", "Panel Resolution Resize..."}))
        << road.describe().toStdString();
    ASSERT_FALSE(road.waitForWindow("Set Project Panel Resolution").isEmpty())
        << quarvel.visibleWindows().join(", ").toStdString();
    ASSERT_TRUE(road.press("OK")) << road.describe().toStdString();
    ASSERT_FALSE(road.waitForWidget(named("label", "This operation is not undoable.\nDo you wish to continue?"))
                     .isEmpty())
        << road.describe().toStdString();
    ASSERT_TRUE(road.press("Yes")) << road.describe().toStdString();
    ASSERT_TRUE(road.cancelWhere()) << quarvel.visibleWindows().join(", ").toStdString();

    // The template beside the project file: where, first.
    ASSERT_TRUE(road.menu({"Project", "Project Panel Defaults", "Copy 'Current Panel' to 'Default Panel'..."}))
        << road.describe().toStdString();
    ASSERT_TRUE(road.cancelWhere()) << quarvel.visibleWindows().join(", ").toStdString();

    // A panel file imported: its save inside the job is refused, with why.
    ASSERT_TRUE(road.menu({"File", "Import", "Panel Files..."})) << road.describe().toStdString();
    const QString files = road.waitForWindow("Open Panel Files:");
    ASSERT_FALSE(files.isEmpty()) << quarvel.visibleWindows().join(", ").toStdString();
    quarvel.typeText(files, media + "/Incoming.zqn");
    quarvel.pressKey(files, "Return");
    const QRect refusal = road.waitForWidget([](const AccessibleWidget& w) {
        return w.name.contains("not saved: the Project has no file yet, so there is no folder to save into");
    });
    EXPECT_FALSE(refusal.isEmpty()) << road.describe().toStdString() << quarvel.standardError().toStdString();
    if (!qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS").isEmpty())
        QProcess::execute("import", {"-window", "root",
                                     qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS") + "/unsaved-refused.png"});
    ASSERT_TRUE(road.press("OK")) << road.describe().toStdString();

    // The panels are the user's: quitting asks, and Discard leaves them.
    quarvel.pressKey(window, "ctrl+q");
    ASSERT_FALSE(road.waitForWindow("Save changes").isEmpty()) << quarvel.standardError().toStdString();
    ASSERT_TRUE(road.press("Discard")) << road.describe().toStdString();
    ASSERT_TRUE(quarvel.waitForExit(kTimeoutMs)) << quarvel.standardError().toStdString();
    EXPECT_EQ(quarvel.exitCode(), 0);

    EXPECT_EQ(snapshot(beside), before) << QStringList(snapshot(beside).keys()).join(", ").toStdString();
    EXPECT_EQ(snapshot(documents), documentsBefore)
        << QStringList(snapshot(documents).keys()).join(", ").toStdString();
}

// With no panel and no file there is nothing to keep: Close Project and Quit
// go on without the save question and write nothing.
TEST(UnsavedProjectRoadTest, AnEmptyProjectWithoutAFileClosesAndQuitsWithoutTheQuestion) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const QString documents = quarvel.home() + "/Documents";
    const QString beside = quarvel.home() + "/Beside";
    const QString media = documents + "/media";
    ASSERT_TRUE(QDir().mkpath(media));
    writeOtherProject(beside);
    const QString edit = media + "/edit.xml";
    writeEdit(edit, media);
    const QMap<QString, QByteArray> before = snapshot(beside);
    const QMap<QString, QByteArray> documentsBefore = snapshot(documents);

    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    startIn(quarvel, beside);
    Road road(quarvel, widgets);
    ASSERT_FALSE(road.waitForWindow("Welcome").isEmpty()) << quarvel.standardError().toStdString();

    // Close Project: the welcome page comes back, nothing asked.
    QString window = road.cancelledImport(edit);
    ASSERT_FALSE(window.isEmpty()) << road.describe().toStdString() << quarvel.standardError().toStdString();
    quarvel.pressKey(window, "ctrl+w");
    const QString welcome = road.waitForWindow("Welcome");
    EXPECT_FALSE(welcome.isEmpty()) << quarvel.visibleWindows().join(", ").toStdString();
    EXPECT_TRUE(quarvel.visibleWindows("Save changes").isEmpty());
    EXPECT_TRUE(quarvel.visibleWindows("Save As All").isEmpty());

    // Quit: the program ends, nothing asked.
    window = road.cancelledImport(edit);
    ASSERT_FALSE(window.isEmpty()) << road.describe().toStdString() << quarvel.standardError().toStdString();
    quarvel.pressKey(window, "ctrl+q");
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs)) << quarvel.visibleWindows().join(", ").toStdString();
    EXPECT_EQ(quarvel.exitCode(), 0);
    EXPECT_FALSE(quarvel.standardError().contains("Project::save\n"))
        << "a save was started for a project with nothing to keep";

    EXPECT_EQ(snapshot(beside), before);
    EXPECT_EQ(snapshot(documents), documentsBefore)
        << QStringList(snapshot(documents).keys()).join(", ").toStdString();
}

} // namespace UnsavedProjectRoadTestCases
