// The Help menu in the running program, driven from outside the way a user
// does it: Help > System Information... shows the report with the OpenGL
// driver the display gives (llvmpipe on the virtual display), and Close
// ends it.

#include "ProgramRoad.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace HelpMenuProgramTestCases {

namespace {

using ProgramRoad::kTimeoutMs;
using ProgramRoad::named;
using ProgramRoad::waitForWidget;

} // namespace

// Each step waits for the window or widget that the step before it brings up. Steps the next one
// depends on use ASSERT, which ends the test at once, while checks of the content use EXPECT, so
// the road still goes on to close the program.
TEST(HelpMenuProgramTest, SystemInformationShowsTheDisplaysOpenGLRenderer) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({});
    const QString window = quarvel.waitForWindow("Quarvel", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();

    // A widget that did not appear in time comes back with empty extents, so the extents are
    // checked before their centre is clicked.
    const AccessibleWidget help = waitForWidget(quarvel, widgets, named("menu item", "Help"));
    ASSERT_FALSE(help.extents.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    quarvel.click(help.extents.center());
    const AccessibleWidget entry = waitForWidget(quarvel, widgets, named("menu item", "System Information..."));
    ASSERT_FALSE(entry.extents.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    quarvel.click(entry.extents.center());
    const QString dialog = quarvel.waitForWindow("Quarvel: System Information", kTimeoutMs);
    ASSERT_FALSE(dialog.isEmpty()) << quarvel.standardError().toStdString();

    // Found by a heading inside its text, so neither the role nor the name of the report's widget
    // matters here.
    const AccessibleWidget report = waitForWidget(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.text.contains("Current GPU Info (via OpenGL):"); });
    ASSERT_FALSE(report.extents.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    EXPECT_TRUE(report.text.contains("    Driver Renderer: llvmpipe")) << report.text.toStdString();
    // The match runs over the line break, so the heading alone is not enough: a first monitor, #0,
    // must follow it directly.
    EXPECT_TRUE(report.text.contains("  Monitors:\n    #0: ")) << report.text.toStdString();
    // Optional picture: execute blocks until the tool ends, so the dialog is still open in it, and
    // its result is ignored, so a failed capture does not fail the test.
    if (!qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS").isEmpty())
        QProcess::execute("import", {"-window", "root",
                                     qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS") + "/system-information.png"});

    const AccessibleWidget close = waitForWidget(quarvel, widgets, named("push button", "Close"));
    ASSERT_FALSE(close.extents.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    quarvel.click(close.extents.center());
    EXPECT_TRUE(
        quarvel.pollUntil([&] { return quarvel.visibleWindows("Quarvel: System Information").isEmpty(); }, kTimeoutMs));
    quarvel.requestClose(window);
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs));
}

} // namespace HelpMenuProgramTestCases
