// The Stage and stage View menus in the running program, driven from
// outside as a user would: in stage mode Edit > Copy Special > Object
// Transform copies the selected cube's transform, Stage > Nulls > New
// Locator adds a locator that becomes the selection, Paste puts the cube's
// transform on it, View > Layout Mode > Quad splits the stage into four
// views, and the key "4" in a view makes it look through the top camera.

#include "StageProgram.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>

namespace StageMenusProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

// Chooses a menu path by the mouse: the bar's entry (the highest widget of
// that name), then each item, a drop-down below the bar and each sub-menu
// right of the item that opened it. False when an entry never showed.
bool chooseMenu(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const QStringList& path) {
    AccessibleWidget previous;
    for (int i = 0; i < path.size(); ++i) {
        const QString& name = path[i];
        AccessibleWidget found;
        quarvel.pollUntil(
            [&] {
                const QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
                for (const AccessibleWidget& w : all) {
                    if (w.name != name || !w.role.contains("menu") || w.extents.isEmpty())
                        continue;
                    if (i == 0) {
                        if (found.extents.isEmpty() || w.extents.top() < found.extents.top())
                            found = w;
                    } else if (i == 1 ? w.extents.top() > previous.extents.top()
                                      : w.extents.left() >= previous.extents.right() - 4) {
                        found = w;
                        break;
                    }
                }
                return !found.extents.isEmpty();
            },
            kTimeoutMs);
        if (found.extents.isEmpty())
            return false;
        // The bar's entry is in the main window; each item after it in a popup.
        if (i == 0)
            quarvel.click(found.extents.center());
        else if (!quarvel.clickInPopup(found.extents.center(), kTimeoutMs))
            return false;
        previous = found;
    }
    return true;
}

// The camera choosers of the stage views, by the camera they show.
int choosersShowing(const QList<AccessibleWidget>& all, const QString& camera) {
    int count = 0;
    for (const AccessibleWidget& w : all)
        if (w.role == "combo box" && w.name == camera && !w.extents.isEmpty())
            ++count;
    return count;
}

int cameraChoosers(const QList<AccessibleWidget>& all) {
    int count = 0;
    for (const char* camera : {"Panel Camera", "Editing Camera", "Top Camera", "Left Camera", "Front Camera"})
        count += choosersShowing(all, camera);
    return count;
}

} // namespace

class StageMenusProgramTest : public StageProgram::StagedProgramTest {};

TEST_F(StageMenusProgramTest, StageAndViewMenusAddALocatorSplitTheViewsAndPasteATransform) {
    const auto log = [&] { return quarvel.standardError().toStdString(); };
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto logged = [&](const QString& line, int count) {
        return quarvel.pollUntil([&] { return quarvel.standardError().count(line) >= count; }, kTimeoutMs);
    };
    ASSERT_TRUE(logged("QWorkspaceWidget::openProject DONE!", 1)) << log();

    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs)) << describe();
    ASSERT_TRUE(logged("Run Command: \"Stage Workspace Mode\"", 1)) << log();

    // The cube is selected: its transform goes to the clipboard.
    ASSERT_TRUE(chooseMenu(quarvel, widgets, {"Edit", "Copy Special", "Object Transform"})) << describe();

    // A new locator replaces the selection.
    ASSERT_TRUE(chooseMenu(quarvel, widgets, {"Stage", "Nulls", "New Locator"})) << describe();
    ASSERT_TRUE(logged("Run Command: \"New Stage Locator\"", 1)) << log();

    // Paste applies the eight transform entries to the locator.
    ASSERT_TRUE(chooseMenu(quarvel, widgets, {"Edit", "Paste"})) << describe();
    ASSERT_TRUE(logged("Run Command: \"Paste Stage Entry Attributes\"", 1)) << log();
    EXPECT_TRUE(logged("attributeCount 8", 1)) << log();
    EXPECT_TRUE(logged(" :: translation vector3", 1)) << log();
    EXPECT_TRUE(logged(" :: scale vector3", 1)) << log();

    // The stage View menu splits the stage into four views, each with its
    // camera chooser.
    ASSERT_TRUE(chooseMenu(quarvel, widgets, {"View", "Layout Mode", "Quad"})) << describe();
    ASSERT_TRUE(quarvel.pollUntil([&] { return cameraChoosers(widgets.showing(quarvel.pid())) >= 4; }, kTimeoutMs))
        << describe();
    const int topBefore = choosersShowing(widgets.showing(quarvel.pid()), "Top Camera");

    // A click into the view under the first chooser gives it the keys; "4"
    // makes it look through the top camera.
    AccessibleWidget chooser = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.role == "combo box" && w.name == "Panel Camera"; },
        kTimeoutMs);
    ASSERT_FALSE(chooser.extents.isEmpty()) << describe();
    quarvel.click(chooser.extents.center() + QPoint(0, 120));
    quarvel.pressKey(window, "4");
    const bool top = quarvel.pollUntil(
        [&] { return choosersShowing(widgets.showing(quarvel.pid()), "Top Camera") == topBefore + 1; }, kTimeoutMs);
    StageProgram::screenshot("stage-menus-quad-top");
    EXPECT_TRUE(top) << describe();

    quarvel.pressKey(window, "ctrl+s");
    ASSERT_TRUE(
        quarvel.pollUntil([&] { return quarvel.standardError().contains("QSaveAllProgressBarThread::exec"); }, kTimeoutMs))
        << log();
    ASSERT_TRUE(quarvel.requestClose(window));
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs)) << log();
    EXPECT_EQ(quarvel.exitCode(), 0) << log();
}

} // namespace StageMenusProgramTestCases
