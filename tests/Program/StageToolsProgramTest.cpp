// The "Stage Tools" palette in the running program, driven from outside as
// a user would: a project with a staged panel opens, Window > View Mode >
// Stage shows the stage, the Workspace chooser's "Stage 3D Layout" docks
// the palette on the move tool, a click on the scale button shows the scale
// tool's settings in its place, and the program keeps the scale tool as
// that layout's tool when it closes.

#include "StageProgram.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace StageToolsProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

// The palette's tool buttons are checkable: "check box" to the reader.
bool isButton(const AccessibleWidget& w) { return w.role.contains("button") || w.role == "check box"; }

bool showingNamed(const QList<AccessibleWidget>& all, const QString& name) {
    return findWidget(all, [&](const AccessibleWidget& w) { return w.name == name && !w.extents.isEmpty(); }) >= 0;
}

// A checked tool button is drawn with a grey (#7a7a7a) border; an
// unchecked one with none: most of its top row is that grey.
bool drawnChecked(const QuarvelProcess& quarvel, const AccessibleWidget& button) {
    const QList<quint32> row = quarvel.screenRow(button.extents.left(), button.extents.top(), button.extents.width());
    const auto grey = std::count_if(row.begin(), row.end(), [](quint32 c) {
        return std::abs(int(c >> 16 & 255) - 0x7a) <= 3 && std::abs(int(c >> 8 & 255) - 0x7a) <= 3 &&
               std::abs(int(c & 255) - 0x7a) <= 3;
    });
    return grey > button.extents.width() / 2;
}

} // namespace

class StageToolsProgramTest : public StageProgram::StagedProgramTest {};

TEST_F(StageToolsProgramTest, TheScaleButtonShowsTheScalePageAndTheToolIsKept) {
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError().toStdString(); };

    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs)) << describe();
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("Run Command: \"Stage Workspace Mode\""); }, kTimeoutMs))
        << log();

    // The stage's own workspace layout docks the palette, from the
    // toolbar's Workspace chooser.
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

    // The palette opens on the move tool, whose settings name the World
    // space.
    const AccessibleWidget moveHeader = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "Move Tool Settings:"; }, kTimeoutMs);
    ASSERT_FALSE(moveHeader.extents.isEmpty()) << describe();
    EXPECT_TRUE(showingNamed(widgets.showing(quarvel.pid()), "World")) << describe();

    // The move and scale buttons: the "T" and "S" beside the palette's "MP"
    // (the stage toolbar has an "S" of its own).
    AccessibleWidget move, scale;
    {
        const QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
        const int pivot = findWidget(all, [](const AccessibleWidget& w) { return w.name == "MP" && isButton(w); });
        ASSERT_GE(pivot, 0) << describe();
        const auto besidePivot = [&](const QString& name) {
            return findWidget(all, [&](const AccessibleWidget& w) {
                return w.name == name && isButton(w) && w.extents.top() == all[pivot].extents.top() &&
                       w.extents.right() < all[pivot].extents.left();
            });
        };
        ASSERT_GE(besidePivot("T"), 0) << describe();
        ASSERT_GE(besidePivot("S"), 0) << describe();
        move = all[besidePivot("T")];
        scale = all[besidePivot("S")];
    }
    // On the screen, not only on the bus: the move button drawn checked.
    const bool moveDrawn =
        quarvel.pollUntil([&] { return drawnChecked(quarvel, move) && !drawnChecked(quarvel, scale); }, kTimeoutMs);
    StageProgram::screenshot("stage-tools-move");
    ASSERT_TRUE(moveDrawn);

    quarvel.click(scale.extents.center());

    // The scale page takes the move page's place: its single space and
    // multiple-object buttons, no World and no nudge plane.
    const AccessibleWidget scaleHeader = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "Scale Tool Settings:"; }, kTimeoutMs);
    ASSERT_FALSE(scaleHeader.extents.isEmpty()) << describe();
    const bool moveGone = quarvel.pollUntil(
        [&] {
            const QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
            return !showingNamed(all, "World") && !showingNamed(all, "XZ") &&
                   !showingNamed(all, "Move Tool Settings:") && drawnChecked(quarvel, scale) &&
                   !drawnChecked(quarvel, move);
        },
        kTimeoutMs);
    StageProgram::screenshot("stage-tools-scale");
    EXPECT_TRUE(moveGone) << describe();
    {
        const QList<AccessibleWidget> all = widgets.showing(quarvel.pid());
        const int header = findWidget(all, [](const AccessibleWidget& w) { return w.name == "Scale Tool Settings:"; });
        ASSERT_GE(header, 0);
        for (const char* name : {"Object", "As Objects", "Last Selected", "Selection Centre "}) {
            const int at = findWidget(
                all, [&](const AccessibleWidget& w) { return w.name == name && isButton(w); }, header);
            EXPECT_GE(at, 0) << name << "\n" << describe();
            if (at >= 0) {
                EXPECT_GT(all[at].extents.top(), all[header].extents.top()) << name;
            }
        }
    }

    // The scale tool is the stage layout's tool: the program keeps it when
    // it closes.
    ASSERT_TRUE(quarvel.requestClose(window));
    ASSERT_TRUE(quarvel.waitForExit(kTimeoutMs)) << log();
    EXPECT_EQ(quarvel.exitCode(), 0) << log();
    const QSettings settings(quarvel.configFolder() + "/org.quarvel.Quarvel.settings/Quarvel Ltd/Quarvel.ini",
                             QSettings::IniFormat);
    EXPECT_EQ(settings.value("UI/Stage/Stage Tools/currentTool").toInt(), 4) << log();
}

} // namespace StageToolsProgramTestCases
