// The panel camera in the running program, driven from outside as a user
// does: the stage views from Window > View Mode, an Alt drag that orbits
// the camera, a wheel notch that zooms, each undone from the Edit menu, and
// a view switched to the top camera from its toolbar's chooser (found on
// the accessibility bus). Each step is seen in the program's log.

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"
#include "StageProgram.h"

#include "Core/Canvas.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace StageCameraProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

// A project folder with one saved panel.
std::string makeProject(const QString& folder, const std::string& name) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/").toStdString() + name + ".zqz";
    Project project(320, 180);
    project.setCurrentFilePath(file);
    auto panel = std::make_shared<Panel>("P1", 320, 180, nullptr);
    SimpleImage white(320, 180, 4);
    std::fill(white.data, white.data + size_t(320) * 180 * 4, static_cast<unsigned char>(255));
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    std::string errors;
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

void xdotool(const QStringList& arguments) { QProcess::execute("xdotool", arguments); }


} // namespace

TEST(StageCameraProgramTest, AltDragOrbitsTheWheelZoomsEachUndoneAndTheToolbarSwitchesToTheTopCamera) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const std::string file = makeProject(quarvel.home() + "/Documents/Story", "Story");
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto logged = [&](const QString& line, int count) {
        return quarvel.pollUntil([&] { return quarvel.standardError().count(line) >= count; }, kTimeoutMs);
    };

    // The project is open once the canvas view is built and the progress
    // sheet is gone.
    ASSERT_TRUE(logged("QWorkspaceWidget::buildGLWidgets()", 1)) << quarvel.standardError().toStdString();
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.visibleWindows().size() == 1; }, kTimeoutMs));

    // Window > View Mode > Stage, each menu clicked once it shows; the
    // choice returns once the menus have gone, since until then they take
    // the pointer and the keys.
    const QStringList popups = quarvel.popupWindows();
    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    if (!qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS").isEmpty())
        QProcess::execute("import", {"-window", "root", qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS") + "/stage-mode.png"});
    ASSERT_TRUE(logged("QStageGLWidget::initializeGL", 1)) << quarvel.standardError().toStdString();
    const QPoint centre = quarvel.windowGeometry(window).center();
    ASSERT_TRUE(
        quarvel.pollUntil([&] { return StageProgram::stageViewPlaced(quarvel, quarvel.standardError(), centre); }, kTimeoutMs))
        << "the stage view never got its place";

    // A click into the view gives it the keyboard, as a user's first click
    // does; whatever it records is counted before the gesture.
    quarvel.click(centre);
    ASSERT_TRUE(logged("QStageGLWidget::mouseReleaseEvent", 1)) << quarvel.standardError().toStdString();
    const auto undoCount = [&] {
        const QString log = quarvel.standardError();
        const int at = log.lastIndexOf("Undo Count ");
        return at < 0 ? 0 : log.mid(at + 11).section(' ', 0, 0).toInt();
    };
    const int before = undoCount();

    // Alt with the left button orbits the panel camera: one step.
    xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
    xdotool({"keydown", "alt"});
    xdotool({"mousedown", "1"});
    for (int i = 1; i <= 6; ++i)
        xdotool({"mousemove", QString::number(centre.x() + 10 * i), QString::number(centre.y())});
    xdotool({"mouseup", "1"});
    xdotool({"keyup", "alt"});
    EXPECT_TRUE(logged("QStageGLWidget::mousePressOverlay modifier mode 2", 1)) << quarvel.standardError().toStdString();
    EXPECT_TRUE(logged("Run Command: \"Panel Camera Transform\"", 1));

    // One wheel notch: a scroll step.
    xdotool({"click", "4"});
    EXPECT_TRUE(logged("addSetStagePanelCameraScrollValueUndoPoint wheelEvent", 1));

    // Edit > Undo, its first entry, for each step: the scroll, then the
    // camera transform. Return goes to the menu once it shows.
    for (int step : {2, 1}) {
        quarvel.pressKey(window, "alt+e");
        const QString editMenu = quarvel.waitForNewPopup(popups, kTimeoutMs);
        ASSERT_FALSE(editMenu.isEmpty()) << "the Edit menu never showed";
        quarvel.pressKey("Return");
        EXPECT_TRUE(logged(QString("undoCommand %1").arg(before + step), 1)) << quarvel.standardError().toStdString();
        ASSERT_TRUE(quarvel.waitUntilPopupsGone(popups, kTimeoutMs)) << "the Edit menu stayed";
    }

    // A view's camera chooser, then "Top Camera" in its list.
    const auto waitFor = [&](const std::function<bool(const AccessibleWidget&)>& matches) {
        AccessibleWidget found;
        quarvel.pollUntil(
            [&] {
                const QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
                const int at = findWidget(all, matches);
                if (at >= 0 && !all[at].extents.isEmpty())
                    found = all[at];
                return !found.extents.isEmpty();
            },
            kTimeoutMs);
        return found;
    };
    const AccessibleWidget chooser =
        waitFor([](const AccessibleWidget& w) { return w.role == "combo box" && w.name == "Panel Camera"; });
    ASSERT_FALSE(chooser.extents.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    quarvel.click(chooser.extents.center());
    const AccessibleWidget top = waitFor([](const AccessibleWidget& w) { return w.name == "Top Camera"; });
    ASSERT_FALSE(top.extents.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    quarvel.click(top.extents.center());
    EXPECT_TRUE(logged("QStageViewToolbarWidget::setStageCameraComboBox 4", 1));

    const QString folder = qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS");
    if (!folder.isEmpty())
        QProcess::execute("import", {"-window", "root", folder + "/stage-camera.png"});

    // Saved, the window closes without a question; a close asked while the
    // save still runs is kept until the save is done.
    quarvel.pressKey(window, "ctrl+s");
    ASSERT_TRUE(
        quarvel.pollUntil([&] { return quarvel.standardError().contains("QSaveAllProgressBarThread::exec"); }, kTimeoutMs))
        << quarvel.standardError().toStdString();
    ASSERT_TRUE(quarvel.requestClose(window));
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs)) << quarvel.standardError().toStdString();
    EXPECT_EQ(quarvel.exitCode(), 0);
}

// The first press into the stage is an Alt drag: the view has not had the
// keyboard, the press gives it, and it still orbits rather than selects.
TEST(StageCameraProgramTest, AnAltDragIntoTheStageBeforeAnyClickOrbits) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const std::string file = makeProject(quarvel.home() + "/Documents/Story", "Story");
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto logged = [&](const QString& line, int count) {
        return quarvel.pollUntil([&] { return quarvel.standardError().count(line) >= count; }, kTimeoutMs);
    };
    ASSERT_TRUE(logged("QWorkspaceWidget::buildGLWidgets()", 1)) << quarvel.standardError().toStdString();
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.visibleWindows().size() == 1; }, kTimeoutMs));
    // Window > View Mode > Stage, as above, and the drag once the menus
    // have gone.
    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs))
        << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(logged("QStageGLWidget::initializeGL", 1)) << quarvel.standardError().toStdString();
    ASSERT_TRUE(logged("QStageGLWidget::showEvent", 1)) << quarvel.standardError().toStdString();
    const QPoint centre = quarvel.windowGeometry(window).center();
    ASSERT_TRUE(
        quarvel.pollUntil([&] { return StageProgram::stageViewPlaced(quarvel, quarvel.standardError(), centre); }, kTimeoutMs))
        << "the stage view never got its place";
    ASSERT_EQ(quarvel.standardError().count("QStageGLWidget::mousePressEvent"), 0);

    xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
    xdotool({"keydown", "alt"});
    xdotool({"mousedown", "1"});
    for (int i = 1; i <= 6; ++i)
        xdotool({"mousemove", QString::number(centre.x() + 10 * i), QString::number(centre.y())});
    xdotool({"mouseup", "1"});
    xdotool({"keyup", "alt"});
    EXPECT_TRUE(logged("QStageGLWidget::mousePressOverlay modifier mode 2", 1)) << quarvel.standardError().toStdString();
    EXPECT_TRUE(logged("Run Command: \"Panel Camera Transform\"", 1)) << quarvel.standardError().toStdString();
    EXPECT_EQ(quarvel.standardError().count("Run Command: \"Select"), 0) << quarvel.standardError().toStdString();
    quarvel.requestClose(window);
}

} // namespace StageCameraProgramTestCases
