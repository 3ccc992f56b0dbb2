// The "Stage Object Attributes" palette in the running program, driven from
// outside as a user would: a project whose panel has a selected cube opens,
// Window > View Mode > Stage shows the stage, the "Stage 3D Layout" docks
// the palette with the cube's label and position, and a position typed into
// the X field moves the cube out of the middle of the stage view at once,
// as one undo point, and the save writes it.

#include "StageProgram.h"

#include "Core/Panel.h"
#include "Core/Stage.h"
#include "Core/StageEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace StageObjectAttributesProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

// Pixels of the stage background (0.1, 0.12, 0.2) along a screen row.
int backgroundPixels(const QList<quint32>& row)
{
    return int(std::count_if(row.begin(), row.end(), [](quint32 c) {
        const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
        return std::abs(r - 26) <= 3 && std::abs(g - 31) <= 3 && std::abs(b - 51) <= 3;
    }));
}

// Pixels of the cube and its manipulator: coloured, where the background
// is dark blue-grey and the grid white or black.
bool coloured(quint32 c)
{
    const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
    const bool background = std::abs(r - 26) <= 3 && std::abs(g - 31) <= 3 && std::abs(b - 51) <= 3;
    return !background && std::max({r, g, b}) - std::min({r, g, b}) > 24;
}

bool overlapVertically(const QRect& a, const QRect& b)
{
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// The position X field: the first spin box right of "Position:".
AccessibleWidget positionXField(const QList<AccessibleWidget>& all)
{
    AccessibleWidget field;
    const int row = findWidget(all, [](const AccessibleWidget& w) { return w.name == "Position:"; });
    if (row < 0)
        return field;
    for (const AccessibleWidget& w : all)
        if (w.role == "spin box" && !w.extents.isEmpty() && overlapVertically(w.extents, all[row].extents) &&
            w.extents.left() > all[row].extents.left() &&
            (field.extents.isEmpty() || w.extents.left() < field.extents.left()))
            field = w;
    return field;
}

} // namespace

class StageObjectAttributesProgramTest : public StageProgram::StagedProgramTest {};

TEST_F(StageObjectAttributesProgramTest, ATypedPositionMovesTheCubeInTheView) {
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError().toStdString(); };
    const auto waitForLog = [&](const QString& line) {
        return quarvel.pollUntil([&] { return quarvel.standardError().contains(line); }, kTimeoutMs);
    };
    ASSERT_TRUE(waitForLog("QWorkspaceWidget::openProject DONE!")) << log();

    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs)) << describe();
    ASSERT_TRUE(waitForLog("Run Command: \"Stage Workspace Mode\"")) << log();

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
    ASSERT_TRUE(StageProgram::bringPaletteToFront(quarvel, widgets, "Stage Object Attributes", kTimeoutMs))
        << describe();

    // The palette shows the selected cube: its label, and its position X
    // field, the first field right of "Position:".
    const AccessibleWidget label = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.role == "text" && w.text == "Cube"; }, kTimeoutMs);
    ASSERT_FALSE(label.extents.isEmpty()) << describe();
    AccessibleWidget positionX;
    quarvel.pollUntil([&] { return !(positionX = positionXField(widgets.showing(quarvel.pid()))).extents.isEmpty(); },
                      kTimeoutMs);
    ASSERT_FALSE(positionX.extents.isEmpty()) << describe();

    // The cube fills the middle of the stage view.
    AccessibleWidget view = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name.startsWith("Stage view "); }, kTimeoutMs);
    ASSERT_FALSE(view.extents.isEmpty()) << describe();
    const QRect v = view.extents;
    // Coloured pixels in the rows through the middle of the view.
    const auto colouredAtMiddle = [&] {
        int count = 0;
        for (int y = v.center().y() - 60; y <= v.center().y() + 60; y += 4)
            for (quint32 c : quarvel.screenRow(v.center().x() - 100, y, 200))
                count += coloured(c) ? 1 : 0;
        return count;
    };
    const bool cubeDrawn = quarvel.pollUntil(
        [&] {
            return backgroundPixels(quarvel.screenRow(v.left(), v.center().y(), v.width())) > v.width() / 4 &&
                   colouredAtMiddle() > 20;
        },
        kTimeoutMs);
    StageProgram::screenshot("stage-object-attributes-before");
    ASSERT_TRUE(cubeDrawn) << describe();

    quarvel.click(positionX.extents.center());
    quarvel.pressKey(window, "ctrl+a");
    quarvel.typeText(window, "300");
    quarvel.pressKey(window, "Return");
    ASSERT_TRUE(waitForLog("addSetStageEntryTransformUndoPoint positionX")) << log();

    // The field ends on the typed value once Return is in. It is found
    // again: the docks fit the palette to its page after the edit, which
    // may move it.
    const bool shown = quarvel.pollUntil(
        [&] { return positionXField(widgets.showing(quarvel.pid())).text == "300.00"; }, kTimeoutMs);
    EXPECT_TRUE(shown) << describe();
    // The view shows the cube's new place at once: gone from the middle.
    const bool moved = quarvel.pollUntil([&] { return colouredAtMiddle() == 0; }, kTimeoutMs);
    StageProgram::screenshot("stage-object-attributes-after");
    EXPECT_TRUE(moved) << describe();
    EXPECT_EQ(quarvel.standardError().count("addSetStageEntryTransformUndoPoint "), 1) << log();

    // Saved, the window closes without a question, and the panel file holds
    // the typed position.
    quarvel.pressKey(window, "ctrl+s");
    ASSERT_TRUE(waitForLog("QSaveAllProgressBarThread::exec")) << log();
    ASSERT_TRUE(quarvel.requestClose(window));
    ASSERT_TRUE(quarvel.waitForExit(kTimeoutMs)) << log();
    EXPECT_EQ(quarvel.exitCode(), 0) << log();
    Panel saved;
    saved.setCurrentFilePath((quarvel.home() + "/Staged/Panels/P1.zqn").toStdString());
    std::string errors;
    ASSERT_TRUE(saved.loadHeader(errors) && saved.loadStage(errors)) << errors;
    std::shared_ptr<StageEntry> cube = saved.stage(false)->stageEntryFromlabel("Cube", false);
    ASSERT_TRUE(cube);
    EXPECT_FLOAT_EQ(cube->translation().x, 300.0f);
}

} // namespace StageObjectAttributesProgramTestCases
