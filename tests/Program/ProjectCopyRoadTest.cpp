// The project copy of File > Export... in the running program, driven from
// outside: a second copy into the folder of the first, after its warning, is
// the project as it was saved, whatever the first copy held.

#include "ProgramRoad.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace ProjectCopyRoadTestCases {

namespace {

using ProgramRoad::kTimeoutMs;
using ProgramRoad::named;

// A project folder with one saved panel, written with the document model.
std::string makeProject(const QString& folder, const std::string& name) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/").toStdString() + name + ".zqz";
    Project project(640, 360);
    project.setCurrentFilePath(file);
    auto panel = std::make_shared<Panel>("P1", 640, 360, nullptr);
    SimpleImage white(64, 36, 4);
    std::fill(white.data, white.data + size_t(64) * 36 * 4, static_cast<unsigned char>(255));
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    std::string errors;
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    EXPECT_TRUE(project.save(errors, false, true)) << errors;
    return file;
}

QByteArray md5(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
}

// The files below folder by their path in it, with their MD5.
QMap<QString, QByteArray> files(const QString& folder) {
    QMap<QString, QByteArray> found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        found.insert(QDir(folder).relativeFilePath(path), md5(path));
    }
    return found;
}

// The project copy's steps on the shared road.
class CopyRoad : public Road {
public:
    using Road::Road;

    // File > Export..., the project copy ticked alone, Export; with
    // folderExists, OK to the warning that files will be overridden.
    bool exportCopy(bool folderExists) const {
        if (!menu({"File", "Export..."}) || waitForWindow("Export Panels").isEmpty())
            return false;
        if (!click(named("page tab", "Project")))
            return false;
        // The tick box sits at the left of the group's title.
        if (!click([](const AccessibleWidget& w) { return w.name == "Export Quarvel Project:" && w.role != "page tab"; },
                   QPoint(8, 9)))
            return false;
        if (!click(named("push button", "Export")))
            return false;
        if (folderExists) {
            if (waitForWidget([](const AccessibleWidget& w) {
                    return w.role == "label" &&
                           w.name.contains("Existing files with the same file names as this export will be overridden.");
                }).isEmpty())
                return false;
            if (!press("OK"))
                return false;
        }
        return true;
    }
};

// Points a pointer passes through, every 6 screen pixels.
QList<QPoint> strokePoints(QPoint from, QPoint to) {
    QList<QPoint> points;
    const int steps = std::max(1, std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())) / 6);
    for (int i = 0; i <= steps; ++i)
        points << from + (to - from) * i / steps;
    return points;
}

} // namespace

// Export the copy, paint on the panel, save, export again into the same
// folder: the copy's project file and panel are the project's (a link planted
// at the panel's name is replaced and what it led to is untouched), and a
// file only the first copy had stays.
TEST(ProjectCopyRoadTest, ASecondCopyIntoTheSameFolderIsTheSavedProject) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const QString documents = quarvel.home() + "/Documents";
    const QString projectFolder = documents + "/Story";
    const std::string file = makeProject(projectFolder, "Story");
    const QString copy = documents + "/Story Export/Story_project";
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs))
        << quarvel.standardError().toStdString();
    CopyRoad road(quarvel, widgets);

    ASSERT_TRUE(road.exportCopy(false)) << road.describe();
    ASSERT_TRUE(quarvel.pollUntil([&] { return files(copy) == files(projectFolder); }, kTimeoutMs))
        << QStringList(files(copy).keys()).join(", ").toStdString();
    const QByteArray firstPanel = md5(copy + "/Panels/P1.zqn");

    // A stroke across the middle of the window, where the canvas is, then Save.
    const QPoint centre = quarvel.windowGeometry(window).center();
    quarvel.drag(strokePoints(centre - QPoint(120, 20), centre + QPoint(120, 20)));
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("Run Command: \"Paint Brush Stroke\""); }, kTimeoutMs))
        << quarvel.standardError().toStdString();
    quarvel.pressKey(window, "ctrl+s");
    ASSERT_TRUE(quarvel.pollUntil([&] { return md5(projectFolder + "/Panels/P1.zqn") != firstPanel; }, kTimeoutMs));
    ASSERT_TRUE(quarvel.pollUntil([&] { return !quarvel.windowName(window).contains('*'); }, kTimeoutMs))
        << quarvel.windowName(window).toStdString();

    // What the first copy holds that the project does not, and a link at the
    // panel's name leading out of the copy.
    const QString outside = documents + "/outside.zqn";
    {
        QFile planted(outside);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("outside");
        QFile gone(copy + "/Panels/Gone.zqn");
        ASSERT_TRUE(gone.open(QIODevice::WriteOnly));
        gone.write("old");
    }
    ASSERT_TRUE(QFile::remove(copy + "/Panels/P1.zqn"));
    ASSERT_TRUE(QFile::link(outside, copy + "/Panels/P1.zqn"));

    ASSERT_TRUE(road.exportCopy(true)) << road.describe();
    QMap<QString, QByteArray> expected = files(projectFolder);
    expected.insert("Panels/Gone.zqn", md5(copy + "/Panels/Gone.zqn"));
    EXPECT_TRUE(quarvel.pollUntil(
        [&] { return !QFileInfo(copy + "/Panels/P1.zqn").isSymLink() && files(copy) == expected; }, kTimeoutMs))
        << QStringList(files(copy).keys()).join(", ").toStdString();
    EXPECT_EQ(md5(copy + "/Story.zqz"), md5(projectFolder + "/Story.zqz"));
    EXPECT_EQ(md5(copy + "/Panels/P1.zqn"), md5(projectFolder + "/Panels/P1.zqn"));
    EXPECT_NE(md5(copy + "/Panels/P1.zqn"), firstPanel);
    QFile kept(outside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("outside"));
    EXPECT_TRUE(quarvel.visibleWindows("Export Error").isEmpty());
    if (!qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS").isEmpty())
        QProcess::execute("import", {"-window", "root",
                                     qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS") + "/project-copy-again.png"});

    quarvel.requestClose(window);
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs)) << quarvel.visibleWindows().join(", ").toStdString();
}

} // namespace ProjectCopyRoadTestCases
