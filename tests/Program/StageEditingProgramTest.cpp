// Editing the stage in the running program, driven from outside as a user
// would: a project whose panel has a selected cube opens, Window > View
// Mode > Stage shows it with the move manipulator, a drag of the red X
// arrow moves the cube and its manipulator to the right as one undoable
// step, Undo puts it back, Redo moves it again, and the saved panel holds
// the moved cube.

#include "StageProgram.h"

#include "Core/Panel.h"
#include "Core/Stage.h"
#include "Core/StageEntry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace StageEditingProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

// The X arrow's red (0.9, 0, 0); the stage's background and the white cube
// have no such pixel.
bool manipulatorRed(quint32 c) { return (c >> 16 & 255) > 180 && (c >> 8 & 255) < 60 && (c & 255) < 60; }

// The middle of the widest row of red pixels in the view: on the X arrow's
// shaft, which lies nearly along the screen's x axis. Null when none shows.
QPoint redArrow(const QuarvelProcess& quarvel, const QRect& view) {
    QPoint best;
    int widest = 0;
    for (int y = view.top(); y <= view.bottom(); ++y) {
        const QList<quint32> row = quarvel.screenRow(view.left(), y, view.width());
        int first = -1, last = -1, count = 0;
        for (int x = 0; x < row.size(); ++x)
            if (manipulatorRed(row[x])) {
                if (first < 0)
                    first = x;
                last = x;
                ++count;
            }
        if (count > widest) {
            widest = count;
            best = QPoint(view.left() + (first + last) / 2, y);
        }
    }
    return widest >= 10 ? best : QPoint();
}

} // namespace

TEST(StageEditingProgramTest, DraggingTheXArrowMovesTheCubeAsOneStepThatUndoesAndIsSaved) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const QString folder = quarvel.home() + "/Staged";
    const std::string file = StageProgram::makeProject(folder);
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Staged.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError().toStdString(); };
    const auto waitForLog = [&](const QString& line, int count) {
        return quarvel.pollUntil([&] { return int(quarvel.standardError().count(line)) >= count; }, kTimeoutMs);
    };
    ASSERT_TRUE(waitForLog("QWorkspaceWidget::openProject DONE!", 1)) << log();

    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs)) << describe();
    ASSERT_TRUE(waitForLog("Run Command: \"Stage Workspace Mode\"", 1)) << log();
    const AccessibleWidget view = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name.startsWith("Stage view "); }, kTimeoutMs);
    ASSERT_FALSE(view.extents.isEmpty()) << describe();

    // The selected cube shows the move manipulator.
    QPoint arrow;
    quarvel.pollUntil([&] { return !(arrow = redArrow(quarvel, view.extents)).isNull(); }, kTimeoutMs);
    StageProgram::screenshot("stage-editing-before");
    ASSERT_FALSE(arrow.isNull()) << "no X arrow drawn";

    // A drag along the arrow moves the cube; the manipulator follows.
    quarvel.drag({arrow, arrow + QPoint(10, 0), arrow + QPoint(40, 0), arrow + QPoint(80, 0)});
    ASSERT_TRUE(waitForLog("Run Command: \"Transform Stage Entrys\"", 1)) << log();
    QPoint moved;
    EXPECT_TRUE(quarvel.pollUntil(
        [&] {
            moved = redArrow(quarvel, view.extents);
            return !moved.isNull() && moved.x() > arrow.x() + 30;
        },
        kTimeoutMs))
        << "the arrow was at " << arrow.x() << ", now " << moved.x();
    StageProgram::screenshot("stage-editing-moved");

    // Undo puts the cube back where it was.
    quarvel.pressKey(window, "ctrl+z");
    ASSERT_TRUE(waitForLog("undoCommand", 1)) << log();
    QPoint back;
    EXPECT_TRUE(quarvel.pollUntil(
        [&] {
            back = redArrow(quarvel, view.extents);
            return !back.isNull() && std::abs(back.x() - arrow.x()) <= 3;
        },
        kTimeoutMs))
        << "the arrow was at " << arrow.x() << ", after undo " << back.x();
    StageProgram::screenshot("stage-editing-undone");

    // Redo moves it again, and the save keeps it.
    quarvel.pressKey(window, "ctrl+shift+z");
    ASSERT_TRUE(waitForLog("redoCommand", 1)) << log();
    quarvel.pressKey(window, "ctrl+s");
    ASSERT_TRUE(waitForLog("QSaveAllProgressBarThread::exec", 1)) << log();
    ASSERT_TRUE(quarvel.requestClose(window));
    ASSERT_TRUE(quarvel.waitForExit(kTimeoutMs)) << log();
    EXPECT_EQ(quarvel.exitCode(), 0) << log();

    Panel saved;
    saved.setCurrentFilePath((folder + "/Panels/P1.zqn").toStdString());
    std::string errors;
    ASSERT_TRUE(saved.loadHeader(errors)) << errors;
    ASSERT_TRUE(saved.loadStage(errors)) << errors;
    Stage* stage = saved.stage(false);
    ASSERT_TRUE(stage);
    const auto cube = stage->stageEntryFromlabel("Cube", false);
    ASSERT_TRUE(cube);
    EXPECT_GT(cube->translation().x, 0.1f);
    EXPECT_NEAR(cube->translation().y, 0.0f, 1e-4f);
    EXPECT_NEAR(cube->translation().z, 0.0f, 1e-4f);
}

} // namespace StageEditingProgramTestCases
