// The object attributes pages in the running program, driven from outside
// as a user does: a project opens whose stage has the panel camera selected,
// the stage layout docks "Stage Object Attributes", a focal length typed into
// the camera page is one undo step, and the stage view frames the cube
// tighter: the cube covers more of a row through the middle of the view.

#include "StageProgram.h"

#include "Core/Canvas.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryModel.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace StageObjectPagesProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

// One panel whose stage holds the primitive cube, on a background of
// (0.1, 0.12, 0.2), with the stage's panel camera as its selection.
std::string makeProject(const QString& folder) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/").toStdString() + "Lens.zqz";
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
    stage->stageEntriesSelected() = {stage->panelCamera()->uuid()};
    SimpleImage white(320, 180, 4);
    std::fill(white.data, white.data + size_t(320) * 180 * 4, static_cast<unsigned char>(255));
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    std::string errors;
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

// The cube and the grid's lines are drawn in light neutral greys on the
// dark blue background; the axis lines crossing the cube are black.
bool isGrey(quint32 c) {
    const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
    return r >= 120 && r <= 235 && std::abs(r - g) <= 8 && std::abs(g - b) <= 8;
}

// The widest stretch of grey pixels with gaps of at most 3 (an axis line):
// the cube's width on the row, since the grid's lines are only a few pixels
// wide where a row crosses them.
int widestGrey(const QList<quint32>& row) {
    int widest = 0, start = -1, last = -1;
    for (int i = 0; i < row.size(); ++i) {
        if (!isGrey(row[i]))
            continue;
        if (start < 0 || i - last > 4)
            start = i;
        last = i;
        widest = std::max(widest, last - start + 1);
    }
    return widest;
}

} // namespace

TEST(StageObjectPagesProgramTest, AFocalLengthTypedForThePanelCameraFramesTheStageTighter) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const std::string file = makeProject(quarvel.home() + "/Lens");
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Lens.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError().toStdString(); };
    const auto logged = [&](const QString& line) {
        return quarvel.pollUntil([&] { return quarvel.standardError().contains(line); }, kTimeoutMs);
    };
    ASSERT_TRUE(logged("QWorkspaceWidget::openProject DONE!")) << log();

    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs)) << describe();
    ASSERT_TRUE(logged("Run Command: \"Stage Workspace Mode\"")) << log();
    const AccessibleWidget chooser = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.role == "combo box" && w.name == "Canvas Drawing"; },
        kTimeoutMs);
    ASSERT_FALSE(chooser.extents.isEmpty()) << describe();
    quarvel.click(chooser.extents.center());
    const AccessibleWidget stageLayout = StageProgram::waitFor(
        quarvel, widgets,
        [](const AccessibleWidget& w) { return w.name == "Stage 3D Layout" && w.role != "combo box"; }, kTimeoutMs);
    ASSERT_FALSE(stageLayout.extents.isEmpty()) << describe();
    quarvel.click(stageLayout.extents.center());

    // The camera page's focal length: the spin box right of its label.
    const AccessibleWidget label = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "Focal Length:"; }, kTimeoutMs);
    ASSERT_FALSE(label.extents.isEmpty()) << describe();
    const AccessibleWidget focal = StageProgram::waitFor(
        quarvel, widgets,
        [&](const AccessibleWidget& w) {
            return w.role == "spin box" && w.extents.left() >= label.extents.right() - 2 &&
                   std::abs(w.extents.center().y() - label.extents.center().y()) <= 4;
        },
        kTimeoutMs);
    ASSERT_FALSE(focal.extents.isEmpty()) << describe();

    // A row through the middle of the stage view: between its toolbar and
    // the timeline's toolbar below it, left of the docked palette (on the screen of the
    // test display, 1280 x 1024).
    const AccessibleWidget grids = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "Grids:"; }, kTimeoutMs);
    const AccessibleWidget timeline = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "Mode:" && w.role == "label"; }, kTimeoutMs);
    ASSERT_FALSE(grids.extents.isEmpty()) << describe();
    ASSERT_FALSE(timeline.extents.isEmpty()) << describe();
    const QRect frame = quarvel.windowGeometry(window).intersected(QRect(0, 0, 1280, 1024));
    const int left = frame.left() + 10;
    const int right = label.extents.left() - 10;
    const int y = (grids.extents.bottom() + timeline.extents.top()) / 2;
    ASSERT_GT(right - left, 100) << frame.left() << "," << frame.top() << " " << frame.width() << "x"
                                 << frame.height() << " right " << right;
    const auto cubeWidth = [&] { return widestGrey(quarvel.screenRow(left, y, right - left)); };
    // The layout settles over a few frames: the width counts once two
    // readings in a row agree.
    int before = 0;
    ASSERT_TRUE(quarvel.pollUntil(
        [&] {
            const int previous = before;
            before = cubeWidth();
            return before > 20 && before == previous;
        },
        kTimeoutMs))
        << before;
    StageProgram::screenshot("stage-object-pages-before");

    quarvel.click(focal.extents.center());
    quarvel.pressKey(window, "ctrl+a");
    quarvel.typeText(window, "90");
    quarvel.pressKey(window, "Return");
    ASSERT_TRUE(logged("addSetStageCameraValueUndoPoint CameraFocalLength")) << log();
    int after = before;
    const bool tighter = quarvel.pollUntil([&] { return (after = cubeWidth()) > before * 2; }, kTimeoutMs);
    StageProgram::screenshot("stage-object-pages-after");
    EXPECT_TRUE(tighter) << before << " pixels wide before, " << after << " after";
    // The two keystrokes made one step.
    EXPECT_EQ(quarvel.standardError().count("addSetStageCameraValueUndoPoint CameraFocalLength"), 1);

    // Saved, the window closes without a question.
    quarvel.pressKey(window, "ctrl+s");
    ASSERT_TRUE(logged("QSaveAllProgressBarThread::exec")) << log();
    ASSERT_TRUE(quarvel.requestClose(window));
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs)) << log();
    EXPECT_EQ(quarvel.exitCode(), 0);
}

} // namespace StageObjectPagesProgramTestCases
