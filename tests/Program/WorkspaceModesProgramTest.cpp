// The viewport modes and the palettes of the built-in layouts in the running
// program: the stage looked at from the canvas layout (Window > View Mode >
// Stage) does not stay with that layout; chosen again, and when the project
// opens next time, it shows its own mode with that mode's palettes taking
// input.

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"
#include "StageProgram.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace WorkspaceModesProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

std::string makeProject(const QString& folder) {
    QDir().mkpath(folder + "/Panels");
    const int width = 320, height = 180;
    const std::string file = (folder + "/Modes.zqz").toStdString();
    Project project(width, height);
    project.setCurrentFilePath(file);
    SimpleImage white(width, height, 4);
    std::fill(white.data, white.data + size_t(width) * size_t(height) * 4, static_cast<unsigned char>(255));
    auto panel = std::make_shared<Panel>("P1", width, height, nullptr);
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    std::string errors;
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

using Match = std::function<bool(const AccessibleWidget&)>;

// The first showing widget that matches once it has a place on the screen.
AccessibleWidget waitForWidget(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const Match& matches) {
    return StageProgram::waitFor(quarvel, widgets, matches, kTimeoutMs);
}

Match named(const QString& role, const QString& name) {
    return [role, name](const AccessibleWidget& w) { return w.role == role && w.name == name; };
}

// The canvas tools palette's heading of the brush settings, which takes
// input only in the canvas mode.
const Match kCanvasToolSettings = [](const AccessibleWidget& w) {
    return w.role == "push button" && w.name == "Paint Brush Tool Settings:";
};

bool canvasToolsEnabled(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, bool enabled) {
    return quarvel.pollUntil(
        [&] {
            const QList<AccessibleWidget> showing = widgets.showing(quarvel.pid());
            const int index = findWidget(showing, kCanvasToolSettings);
            return index >= 0 && showing[index].enabled == enabled;
        },
        kTimeoutMs);
}

// Picks a layout in the workspace box that shows from.
void chooseLayout(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const QString& from, const QString& to) {
    const AccessibleWidget box = waitForWidget(quarvel, widgets, named("combo box", from));
    ASSERT_FALSE(box.extents.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    quarvel.click(box.extents.center());
    const AccessibleWidget entry = waitForWidget(quarvel, widgets, named("list item", to));
    ASSERT_FALSE(entry.extents.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    ASSERT_TRUE(quarvel.clickInPopup(entry.extents.center(), kTimeoutMs));
}

} // namespace

TEST(WorkspaceModesProgramTest, TheCanvasLayoutReopensOnTheCanvasWithItsPalettesLive) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess first;
    const QString file = QString::fromStdString(makeProject(first.home() + "/Documents/Modes"));
    {
        AccessibleWidgets widgets;
        ASSERT_TRUE(widgets.start(first.environment(), reason)) << reason.toStdString();
        first.start({file});
        const QString window = first.waitForWindow("Modes.zqz", kTimeoutMs);
        ASSERT_FALSE(window.isEmpty()) << first.standardError().toStdString();
        ASSERT_TRUE(canvasToolsEnabled(first, widgets, true))
            << describeWidgets(widgets.showing(first.pid())).toStdString();

        const AccessibleWidget menu = waitForWidget(first, widgets, named("menu item", "Window"));
        ASSERT_FALSE(menu.extents.isEmpty()) << describeWidgets(widgets.showing(first.pid())).toStdString();
        first.click(menu.extents.center());
        const AccessibleWidget viewMode = waitForWidget(first, widgets, named("menu item", "View Mode"));
        ASSERT_FALSE(viewMode.extents.isEmpty()) << describeWidgets(widgets.showing(first.pid())).toStdString();
        first.click(viewMode.extents.center());
        // The submenu's entry, not the menu bar's "Stage" menu.
        const AccessibleWidget stage = waitForWidget(first, widgets, [&](const AccessibleWidget& w) {
            return w.role == "menu item" && w.name == "Stage" && w.extents.left() >= viewMode.extents.right() - 4;
        });
        ASSERT_FALSE(stage.extents.isEmpty()) << describeWidgets(widgets.showing(first.pid())).toStdString();
        first.click(stage.extents.center());
        // The stage shows; the canvas layout's canvas palettes rest.
        EXPECT_TRUE(canvasToolsEnabled(first, widgets, false))
            << describeWidgets(widgets.showing(first.pid())).toStdString();

        // Over to the stage layout and back: the canvas layout shows the canvas.
        chooseLayout(first, widgets, "Canvas Drawing", "Stage 3D Layout");
        ASSERT_FALSE(waitForWidget(first, widgets, named("combo box", "Stage 3D Layout")).extents.isEmpty());
        chooseLayout(first, widgets, "Stage 3D Layout", "Canvas Drawing");
        EXPECT_TRUE(canvasToolsEnabled(first, widgets, true))
            << "the canvas layout came back greyed\n" << describeWidgets(widgets.showing(first.pid())).toStdString();

        first.requestClose(window);
        ASSERT_TRUE(first.waitForExit(kTimeoutMs)) << first.standardError().toStdString();
        EXPECT_EQ(first.exitCode(), 0) << first.standardError().toStdString();
    }

    // Started again with what the first run left in its settings.
    QuarvelProcess again;
    QDir().mkpath(again.configFolder());
    ASSERT_EQ(QProcess::execute("cp", {"-a", first.configFolder() + "/.", again.configFolder()}), 0);
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(again.environment(), reason)) << reason.toStdString();
    again.start({file});
    const QString window = again.waitForWindow("Modes.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << again.standardError().toStdString();
    EXPECT_TRUE(canvasToolsEnabled(again, widgets, true))
        << "the canvas palettes are greyed\n" << describeWidgets(widgets.showing(again.pid())).toStdString();
    again.requestClose(window);
    EXPECT_TRUE(again.waitForExit(kTimeoutMs));
    EXPECT_EQ(again.exitCode(), 0) << again.standardError().toStdString();
}

} // namespace WorkspaceModesProgramTestCases
