// The preferences in the running program, driven from outside the way a
// user does it: Edit > Preferences..., a new maximum of open panels chosen
// in its box, OK, and the value in the settings file.

#include "ProgramRoad.h"

#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

namespace PreferencesProgramTestCases {

namespace {

using ProgramRoad::kTimeoutMs;

using ProgramRoad::named;

// The place of the first showing widget that matches; empty when none came.
QRect waitForWidget(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const ProgramRoad::Match& matches) {
    // The extents of a default AccessibleWidget come back after a timeout, so the callers test
    // isEmpty() before they click.
    return ProgramRoad::waitForWidget(quarvel, widgets, matches).extents;
}

} // namespace

// Each step waits for a widget or window, asserts that it came, and clicks the centre of its
// place. The asserts must stand before the clicks, since an empty place has no point worth
// clicking. A failed one prints the widgets then showing or the program's error output.
TEST(PreferencesProgramTest, EditPreferencesStoresTheChosenMaximumOfOpenPanels) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    AccessibleWidgets widgets;
    // The widget reader gets the program's environment before the program itself starts. A failure
    // here ends the test with its reason, not later as a widget that never came.
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({});
    QString window = quarvel.waitForWindow("Quarvel", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();

    const QRect editMenu = waitForWidget(quarvel, widgets, named("menu item", "Edit"));
    ASSERT_FALSE(editMenu.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    quarvel.click(editMenu.center());
    // This entry is looked for only after the click on Edit, and the wait covers the time the menu
    // takes to open. The dots belong to the name, as named() compares whole strings.
    const QRect entry = waitForWidget(quarvel, widgets, named("menu item", "Preferences..."));
    ASSERT_FALSE(entry.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    quarvel.click(entry.center());
    QString dialog = quarvel.waitForWindow("Quarvel: Preferences", kTimeoutMs);
    ASSERT_FALSE(dialog.isEmpty()) << quarvel.standardError().toStdString();

    // The first box showing "20" is the maximum of open panels.
    const QRect box = waitForWidget(quarvel, widgets, [](const AccessibleWidget& w) {
        // The value may stand in the name or in the text, so either one will do. Both are compared
        // whole: "200" does not match.
        return w.role == "combo box" && (w.name == "20" || w.text == "20");
    });
    ASSERT_FALSE(box.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    quarvel.click(box.center());
    const QRect five = waitForWidget(quarvel, widgets, [](const AccessibleWidget& w) {
        // The entry of the opened box is accepted under either role. The exact name keeps "15" or
        // "50" from being taken for "5".
        return (w.role == "list item" || w.role == "menu item") && w.name == "5";
    });
    ASSERT_FALSE(five.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    quarvel.click(five.center());
    // An unset variable reads as empty and skips the picture. execute() blocks until the command
    // ends, so the picture is taken before OK is clicked.
    if (!qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS").isEmpty())
        QProcess::execute("import",
                          {"-window", "root", qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS") + "/preferences.png"});
    const QRect ok = waitForWidget(quarvel, widgets, named("push button", "OK"));
    ASSERT_FALSE(ok.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    quarvel.click(ok.center());

    // From here on the checks are EXPECTs, so a failure still lets the test go on to close the
    // program.
    EXPECT_TRUE(quarvel.pollUntil([&] { return quarvel.visibleWindows("Quarvel: Preferences").isEmpty(); }, kTimeoutMs));
    const QString file = quarvel.configFolder() + "/org.quarvel.Quarvel.settings/Quarvel Ltd/Quarvel.ini";
    // Each try opens the file through a new QSettings, as another process writes it and the value
    // may come late. A missing key gives 0 from toInt(), which is not 5, so polling goes on.
    EXPECT_TRUE(quarvel.pollUntil(
        [&] { return QSettings(file, QSettings::IniFormat).value("Preferences/General/maximumOpenPanels").toInt() == 5; },
        kTimeoutMs))
        << QSettings(file, QSettings::IniFormat).value("Preferences/General/maximumOpenPanels").toString().toStdString();
    quarvel.requestClose(window);
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs));
}

} // namespace PreferencesProgramTestCases
