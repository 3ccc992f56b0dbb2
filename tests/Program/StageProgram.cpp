/*
 * Writes a small staged project to disk, starts the program on it for the fixture's tests, and
 * supplies the steps that stage tests share, from waiting for a widget to taking a screenshot.
 * Widgets are found by polling what accessibility reports, and clicks go to the centre of the
 * extents found there. Empty extents therefore mean "not found" throughout. The steps return that
 * failure instead of asserting, so each caller can print its own diagnosis.
 */
#include "StageProgram.h"

#include "Core/Canvas.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "Core/StageMaterial.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace StageProgram {

// Returns the project's path even when a save failed, which is recorded as a test failure. With an
// empty diffuseMap the cube gets no material.
std::string makeProject(const QString& folder, const QString& diffuseMap) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/").toStdString() + "Staged.zqz";
    Project project(320, 180);
    project.setCurrentFilePath(file);
    project.settings()->setStageBackgroundColor(G3D::Color3(0.1f, 0.12f, 0.2f));
    auto panel = std::make_shared<Panel>("P1", 320, 180, project.defaults());
    Stage* stage = panel->stage(false);
    EXPECT_TRUE(stage);
    auto cube = std::make_shared<StageEntryModel>("Cube");
    cube->referenceLibrary = "primitive";
    cube->referenceFilename = "Cube.obj";
    cube->setScale(G3D::Vector3(8, 8, 8));
    stage->addEntryToRoot(cube);
    // Tests rely on this selection: they copy the cube's transform or edit its position without
    // selecting it first.
    stage->stageEntriesSelected() = {cube->uuid()};
    if (!diffuseMap.isEmpty()) {
        auto photo = std::make_shared<StageMaterial>("Photo");
        photo->setDiffuseFilename(diffuseMap.toStdString());
        stage->addStageMaterial(photo);
        // The cube refers to its material by uuid, so the material itself has to be added to the
        // stage as well.
        cube->material = photo->uuid();
    }
    SimpleImage white(320, 180, 4);
    std::fill(white.data, white.data + size_t(320) * 180 * 4, static_cast<unsigned char>(255));
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    std::string errors;
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

// Polls until a match has non-empty extents. On timeout it returns a default widget, so callers
// must check the extents before clicking.
AccessibleWidget waitFor(QuarvelProcess& quarvel, const AccessibleWidgets& widgets,
                         const std::function<bool(const AccessibleWidget&)>& matches, int timeoutMs) {
    AccessibleWidget found;
    quarvel.pollUntil(
        [&] {
            const QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
            // Only the one match findWidget returns is considered in each poll, so the predicate
            // has to be narrow enough to single out its widget.
            const int at = findWidget(all, matches);
            if (at >= 0 && !all[at].extents.isEmpty())
                found = all[at];
            return !found.extents.isEmpty();
        },
        timeoutMs);
    return found;
}

// Needs both a logged resize of view 0 to at least 200 by 200 and a window that large under the
// point now. A logged "640 360" passes the first check, while "640 100" is passed over.
bool stageViewPlaced(const QuarvelProcess& quarvel, const QString& log, const QPoint& point) {
    static const QRegularExpression resized("QStageGLWidget::resizeEvent GLWidgets\\[0\\] (\\d+) (\\d+)");
    for (auto it = resized.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).toInt() >= 200 && m.captured(2).toInt() >= 200) {
            // The log only proves the view was once large enough, so the answer comes from the
            // window as it is now. Later log lines could not change it.
            const QRect view = quarvel.innerWindowAt(point);
            return view.width() >= 200 && view.height() >= 200;
        }
    }
    return false;
}

bool chooseViewMode(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const QString& entry, int timeoutMs) {
    const AccessibleWidget menu = waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "Window" && w.role.contains("menu"); },
        timeoutMs);
    if (menu.extents.isEmpty())
        return false;
    // Taken before the click, so the Window menu is not in the list that the final wait compares
    // against.
    const QStringList popups = quarvel.popupWindows();
    quarvel.click(menu.extents.center());
    const AccessibleWidget sub = waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "View Mode"; }, timeoutMs);
    if (sub.extents.isEmpty())
        return false;
    if (!quarvel.clickInPopup(sub.extents.center(), timeoutMs))
        return false;
    // The entry of the submenu, right of "View Mode" (the menu bar has
    // entries of the same names elsewhere).
    const AccessibleWidget item = waitFor(
        quarvel, widgets,
        [&](const AccessibleWidget& w) {
            // The 4 pixels allow a slight overlap: if "View Mode" ends at x 300, an entry starting
            // at 296 still counts.
            return w.name == entry && w.role.contains("menu item") && w.extents.left() >= sub.extents.right() - 4;
        },
        timeoutMs);
    if (item.extents.isEmpty())
        return false;
    // The program runs the mode switch before the Window menu leaves the
    // screen, and until then the menu takes the keys: the next input waits.
    return quarvel.clickInPopup(item.extents.center(), timeoutMs) && quarvel.waitUntilPopupsGone(popups, timeoutMs);
}

bool bringPaletteToFront(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const QString& paletteName,
                         int timeoutMs) {
    const auto isTab = [&](const AccessibleWidget& w) { return w.role == "page tab" && w.name == paletteName; };
    const AccessibleWidget tab = waitFor(quarvel, widgets, isTab, timeoutMs);
    if (tab.extents.isEmpty())
        return false;
    if (!tab.selected)
        quarvel.click(tab.extents.center());
    // The tab is looked up again because the earlier copy holds its state from before the click.
    return !waitFor(quarvel, widgets, [&](const AccessibleWidget& w) { return isTab(w) && w.selected; }, timeoutMs)
                .extents.isEmpty();
}

bool screenshot(const QString& name) {
    QString folder = qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS");
    // Without a folder asked for, one of this test process's own, removed
    // when it ends: the same test run side by side in another process
    // writes the same names, and its truncation would make this shot look
    // empty.
    if (folder.isEmpty()) {
        // Static, so all shots of the process share one folder that outlives each call.
        static const QTemporaryDir own;
        folder = own.path();
    }
    const QString path = folder + "/" + name + ".png";
    QProcess import;
    import.start("import", {"-window", "root", path});
    const bool finished = import.waitForFinished(30000);
    // An exit code of 0 is not enough: the file must also have content.
    const bool written = finished && import.exitCode() == 0 && QFileInfo(path).size() > 0;
    if (!written)
        fprintf(stderr, "import -window root %s %s: %s\n", qPrintable(path),
                finished ? qPrintable(QString("ended with %1").arg(import.exitCode())) : "did not finish in 30 s",
                import.readAllStandardError().constData());
    return written;
}

// A skip or failed assertion here keeps the test body from running, so tests can use the window
// without checking it.
void StagedProgramTest::SetUp() {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    projectFile = makeProject(quarvel.home() + "/Staged");
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(projectFile)});
    window = quarvel.waitForWindow("Staged.zqz", 60000);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
}

} // namespace StageProgram
