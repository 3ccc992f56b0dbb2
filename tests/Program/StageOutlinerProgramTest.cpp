// The "Stage Objects" palette in the running program, driven from outside as
// a user would: a staged panel opens in the stage view, the "Stage 3D
// Layout" docks the outliner, its buttons make a group and, from the add
// menu, a locator, and dragging the locator's row onto the group's label
// moves it under the group, which the tree then shows.

#include "StageProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace StageOutlinerProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

bool isTreeRow(const AccessibleWidget& w, const QString& name) {
    return w.name == name && !w.extents.isEmpty() && (w.role.contains("cell") || w.role.contains("item"));
}

AccessibleWidget rowNamed(const QList<AccessibleWidget>& all, const QString& name) {
    const int at = findWidget(all, [&](const AccessibleWidget& w) { return isTreeRow(w, name); });
    return at >= 0 ? all[at] : AccessibleWidget();
}

// The outliner's tool bar buttons, left to right: the unnamed buttons on
// the row just below the tree whose first row is the panel camera.
QList<AccessibleWidget> toolBarButtons(const QList<AccessibleWidget>& all) {
    QList<AccessibleWidget> buttons;
    const AccessibleWidget camera = rowNamed(all, "panelCamera");
    if (camera.extents.isEmpty())
        return buttons;
    int treeIndex = -1;
    for (int i = 0; i < all.size(); ++i)
        if ((all[i].role == "tree" || all[i].role == "tree table") && all[i].extents.contains(camera.extents.center()))
            treeIndex = i;
    if (treeIndex < 0)
        return buttons;
    const QRect tree = all[treeIndex].extents;
    for (const AccessibleWidget& w : all)
        if (w.role.contains("button") && w.name.isEmpty() && w.extents.top() > tree.bottom() &&
            w.extents.top() < tree.bottom() + 30 && w.extents.left() >= tree.left() - 2 &&
            w.extents.right() <= tree.right() + 2)
            buttons.push_back(w);
    std::sort(buttons.begin(), buttons.end(),
              [](const AccessibleWidget& a, const AccessibleWidget& b) { return a.extents.left() < b.extents.left(); });
    return buttons;
}

} // namespace

class StageOutlinerProgramTest : public StageProgram::StagedProgramTest {};

TEST_F(StageOutlinerProgramTest, ALocatorDraggedOntoAGroupMovesUnderIt) {
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs));
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError().toStdString(); };

    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs)) << describe();
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("Run Command: \"Stage Workspace Mode\""); }, kTimeoutMs))
        << log();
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
    ASSERT_TRUE(StageProgram::bringPaletteToFront(quarvel, widgets, "Stage Objects", kTimeoutMs)) << describe();

    // The outliner shows the cameras first and the staged cube.
    const AccessibleWidget camera = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return isTreeRow(w, "panelCamera"); }, kTimeoutMs);
    ASSERT_FALSE(camera.extents.isEmpty()) << describe();
    QList<AccessibleWidget> buttons;
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return (buttons = toolBarButtons(widgets.showing(quarvel.pid()))).size() == 5; }, kTimeoutMs))
        << describe();

    // New Group, the second button.
    quarvel.click(buttons[1].extents.center());
    const AccessibleWidget group = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return isTreeRow(w, "Untitled Group"); }, kTimeoutMs);
    ASSERT_FALSE(group.extents.isEmpty()) << describe() << log();

    // The group, now selected, changes the attributes palette's page and
    // the docks fit their palettes again, moving the outliner's buttons:
    // they are read again once two reads in a row agree.
    ASSERT_TRUE(quarvel.pollUntil(
        [&] {
            const QList<AccessibleWidget> previous = buttons;
            buttons = toolBarButtons(widgets.showing(quarvel.pid()));
            if (buttons.size() != 5 || previous.size() != 5)
                return false;
            for (int i = 0; i < 5; ++i)
                if (buttons[i].extents != previous[i].extents)
                    return false;
            return true;
        },
        kTimeoutMs))
        << describe();

    // Add > New Locator, the first entry of the last button's menu, by the
    // keys. The menu's entries are not on the accessibility bus: wait until
    // the strips beside the button change as the menu opens.
    const QRect add = buttons[4].extents;
    const auto strips = [&] {
        return quarvel.screenRow(add.left() - 60, add.top() - 12, 80) +
               quarvel.screenRow(add.left() - 60, std::min(add.bottom() + 12, 1023), 80);
    };
    const QList<quint32> closed = strips();
    ASSERT_FALSE(closed.isEmpty());
    const QStringList popups = quarvel.popupWindows();
    quarvel.click(add.center());
    ASSERT_TRUE(quarvel.pollUntil([&] { return strips() != closed; }, kTimeoutMs));
    quarvel.pressKey("Down");
    quarvel.pressKey("Return");
    const AccessibleWidget locator = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return isTreeRow(w, "Untitled Locator"); }, kTimeoutMs);
    ASSERT_FALSE(locator.extents.isEmpty()) << describe() << log();
    // The rows are pressed once the menu, which holds the pointer until the
    // program has added the locator, has gone.
    ASSERT_TRUE(quarvel.waitUntilPopupsGone(popups, kTimeoutMs)) << "the add menu stayed";

    // Both rows again, now that the tree has its final rows.
    QRect groupRow, locatorRow;
    {
        const QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
        groupRow = rowNamed(all, "Untitled Group").extents;
        locatorRow = rowNamed(all, "Untitled Locator").extents;
    }
    ASSERT_FALSE(groupRow.isEmpty());
    ASSERT_FALSE(locatorRow.isEmpty());
    StageProgram::screenshot("stage-outliner-before-drag");

    // The locator row, selected by the command that made it, dragged onto
    // the group's label in small steps, as a hand moves.
    const QPoint from(locatorRow.left() + 30, locatorRow.center().y());
    const QPoint to(groupRow.left() + 30, groupRow.center().y());
    QList<QPoint> path{from};
    for (int step = 1; step <= 12; ++step)
        path.push_back(QPoint(from.x() + step * 2, from.y() + (to.y() - from.y()) * step / 12));
    path.push_back(to);
    path.push_back(to);
    quarvel.drag(path);

    // The tree follows: the locator's row sits indented right below its
    // group's.
    const bool nested = quarvel.pollUntil(
        [&] {
            const QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
            const QRect g = rowNamed(all, "Untitled Group").extents;
            const QRect l = rowNamed(all, "Untitled Locator").extents;
            return !g.isEmpty() && !l.isEmpty() && l.top() > g.top() && l.top() - g.top() < 2 * g.height() &&
                   l.left() > g.left();
        },
        kTimeoutMs);
    StageProgram::screenshot("stage-outliner-after-drag");
    EXPECT_TRUE(nested) << describe();

    // Saved, the window closes without asking.
    quarvel.pressKey(window, "ctrl+s");
    ASSERT_TRUE(
        quarvel.pollUntil([&] { return quarvel.standardError().contains("QSaveAllProgressBarThread::exec"); }, kTimeoutMs))
        << log();
    ASSERT_TRUE(quarvel.requestClose(window));
    ASSERT_TRUE(quarvel.waitForExit(kTimeoutMs)) << log();
    EXPECT_EQ(quarvel.exitCode(), 0) << log();
}

} // namespace StageOutlinerProgramTestCases
