// The viewport modes of the workspace layouts in the running program: a
// layout keeps the mode it was left in, so that after quitting the project
// opens in the mode the user last saw, whether that was the canvas of a
// layout the user made or the stage looked at inside "Canvas Drawing"
// (Window > View Mode > Stage).

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"
#include "StageProgram.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

AccessibleWidget waitForWidget(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const Match& matches) {
    return StageProgram::waitFor(quarvel, widgets, matches, kTimeoutMs);
}

Match named(const QString& role, const QString& name) {
    return [role, name](const AccessibleWidget& w) { return w.role == role && w.name == name; };
}

Match button(const QString& name) {
    return [name](const AccessibleWidget& w) {
        return w.role.contains("button") && QString(w.name).remove('&') == name;
    };
}

// The canvas tools palette's heading of the brush settings, which takes
// input only in the canvas mode.
const Match kCanvasToolSettings = [](const AccessibleWidget& w) {
    return w.role == "push button" && w.name == "Paint Brush Tool Settings:";
};

const Match kStageView = [](const AccessibleWidget& w) {
    return w.name.startsWith("Stage view ") && !w.extents.isEmpty();
};

// The mode shown, as the user sees it: the canvas with its tools palette
// taking input and no stage view, or a stage view with that palette greyed.
bool showsMode(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, bool canvas) {
    return quarvel.pollUntil(
        [&] {
            const QList<AccessibleWidget> showing = widgets.showing(quarvel.pid());
            const int tools = findWidget(showing, kCanvasToolSettings);
            const bool stageShown = findWidget(showing, kStageView) >= 0;
            return tools >= 0 && showing[tools].enabled == canvas && stageShown != canvas;
        },
        kTimeoutMs);
}

std::string describe(QuarvelProcess& quarvel, const AccessibleWidgets& widgets) {
    return describeWidgets(widgets.showing(quarvel.pid())).toStdString();
}

// Picks an entry of the workspace box that shows from.
void chooseLayout(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const QString& from, const QString& to) {
    const AccessibleWidget box = waitForWidget(quarvel, widgets, named("combo box", from));
    ASSERT_FALSE(box.extents.isEmpty()) << describe(quarvel, widgets);
    quarvel.click(box.extents.center());
    const AccessibleWidget entry = waitForWidget(quarvel, widgets, named("list item", to));
    ASSERT_FALSE(entry.extents.isEmpty()) << describe(quarvel, widgets);
    ASSERT_TRUE(quarvel.clickInPopup(entry.extents.center(), kTimeoutMs));
}

void clickWidget(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const Match& matches) {
    const AccessibleWidget found = waitForWidget(quarvel, widgets, matches);
    ASSERT_FALSE(found.extents.isEmpty()) << describe(quarvel, widgets);
    quarvel.click(found.extents.center());
}

// The settings the first run left, in a second run of the program on the
// same project; the window's id, empty when it never showed.
QString startAgain(const QuarvelProcess& first, QuarvelProcess& again, AccessibleWidgets& widgets,
                   const QString& file) {
    QDir().mkpath(again.configFolder());
    if (QProcess::execute("cp", {"-a", first.configFolder() + "/.", again.configFolder()}) != 0)
        return QString();
    QString reason;
    if (!widgets.start(again.environment(), reason))
        return QString();
    again.start({file});
    return again.waitForWindow("Modes.zqz", kTimeoutMs);
}

// The settings file a run left in its configuration folder; empty when none.
QString settingsFile(const QuarvelProcess& quarvel) {
    QDirIterator files(quarvel.configFolder(), {"*.ini"}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

void quit(QuarvelProcess& quarvel, const QString& window) {
    quarvel.requestClose(window);
    ASSERT_TRUE(quarvel.waitForExit(kTimeoutMs)) << quarvel.standardError().toStdString();
    EXPECT_EQ(quarvel.exitCode(), 0) << quarvel.standardError().toStdString();
}

// Rows of the window that cross the shown white canvas (more than 200
// white pixels).
int whiteCanvasRows(const QuarvelProcess& quarvel, const QRect& frame) {
    int rows = 0;
    for (int y = frame.top(); y < frame.bottom(); y += 4) {
        const QList<quint32> row = quarvel.screenRow(frame.left(), y, frame.width());
        rows += std::count_if(row.begin(), row.end(), [](quint32 c) {
                    return (c >> 16 & 255) >= 245 && (c >> 8 & 255) >= 245 && (c & 255) >= 245;
                }) > 200;
    }
    return rows;
}

// Pixels of the staged project's stage background (0.1, 0.12, 0.2) on the
// middle row of the stage view.
int stageBackgroundPixels(const QuarvelProcess& quarvel, const AccessibleWidgets& widgets) {
    const QList<AccessibleWidget> showing = widgets.showing(quarvel.pid());
    const int view = findWidget(showing, kStageView);
    if (view < 0)
        return 0;
    const QRect extents = showing[view].extents;
    const QList<quint32> row = quarvel.screenRow(extents.left(), extents.center().y(), extents.width());
    return int(std::count_if(row.begin(), row.end(), [](quint32 c) {
        return std::abs(int(c >> 16 & 255) - 26) <= 3 && std::abs(int(c >> 8 & 255) - 31) <= 3 &&
               std::abs(int(c & 255) - 51) <= 3;
    }));
}

class WorkspaceModesProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_PROGRAM();
        QString reason;
        if (!AccessibleWidgets::canRun(reason))
            GTEST_SKIP() << reason.toStdString();
        file = QString::fromStdString(makeProject(first.home() + "/Documents/Modes"));
        ASSERT_TRUE(firstWidgets.start(first.environment(), reason)) << reason.toStdString();
        first.start({file});
        window = first.waitForWindow("Modes.zqz", kTimeoutMs);
        ASSERT_FALSE(window.isEmpty()) << first.standardError().toStdString();
        ASSERT_TRUE(showsMode(first, firstWidgets, true)) << describe(first, firstWidgets);
    }

    QuarvelProcess first;
    AccessibleWidgets firstWidgets;
    QString file;
    QString window;
};

} // namespace

TEST_F(WorkspaceModesProgramTest, ALayoutOfTheUsersQuitOnTheCanvasReopensOnTheCanvasWithItsPalettesLive) {
    quit(first, window);
    // A copy of "Canvas Drawing" as the workspace manager's Duplicate and
    // Set Primary store it: the layout's group copied under a new id, listed
    // with its label, the layout the program starts with.
    const QString ini = settingsFile(first);
    ASSERT_FALSE(ini.isEmpty());
    {
        QSettings settings(ini, QSettings::IniFormat);
        for (const QString& key : settings.allKeys())
            if (key.startsWith("UI/Canvas/"))
                settings.setValue("UI/Mine/" + key.mid(QStringLiteral("UI/Canvas/").size()), settings.value(key));
        settings.beginGroup("UI/Workspaces");
        const int n = int(settings.childGroups().size());
        settings.setValue(QString::number(n) + "/id", "Mine");
        settings.setValue(QString::number(n) + "/label", "My Drawing");
        settings.setValue("currentWorkspace", "Mine");
        settings.setValue("primaryWorkspace", "Mine");
        settings.endGroup();
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

    QuarvelProcess second;
    AccessibleWidgets secondWidgets;
    const QString shown = startAgain(first, second, secondWidgets, file);
    ASSERT_FALSE(shown.isEmpty()) << second.standardError().toStdString();
    ASSERT_FALSE(waitForWidget(second, secondWidgets, named("combo box", "My Drawing")).extents.isEmpty())
        << describe(second, secondWidgets);
    ASSERT_TRUE(showsMode(second, secondWidgets, true)) << describe(second, secondWidgets);

    // One visit to the stage: the layout is left on it for another layout
    // and shows it again when chosen; Window > View Mode > Canvas is the way
    // back.
    ASSERT_TRUE(StageProgram::chooseViewMode(second, secondWidgets, "Stage", kTimeoutMs));
    ASSERT_TRUE(showsMode(second, secondWidgets, false)) << describe(second, secondWidgets);
    chooseLayout(second, secondWidgets, "My Drawing", "Canvas Drawing");
    ASSERT_FALSE(waitForWidget(second, secondWidgets, named("combo box", "Canvas Drawing")).extents.isEmpty());
    chooseLayout(second, secondWidgets, "Canvas Drawing", "My Drawing");
    EXPECT_TRUE(showsMode(second, secondWidgets, false)) << describe(second, secondWidgets);
    ASSERT_TRUE(StageProgram::chooseViewMode(second, secondWidgets, "Canvas", kTimeoutMs));
    ASSERT_TRUE(showsMode(second, secondWidgets, true)) << describe(second, secondWidgets);
    quit(second, shown);

    QuarvelProcess again;
    AccessibleWidgets widgets;
    const QString reopened = startAgain(second, again, widgets, file);
    ASSERT_FALSE(reopened.isEmpty()) << again.standardError().toStdString();
    EXPECT_FALSE(waitForWidget(again, widgets, named("combo box", "My Drawing")).extents.isEmpty())
        << describe(again, widgets);
    EXPECT_TRUE(showsMode(again, widgets, true))
        << "the layout did not reopen on the canvas with its palettes live\n" << describe(again, widgets);
    quit(again, reopened);
}

// The timeline of "Editing Timeline" shows each panel's own duration: a
// Fixed project (as this one is) switched to that layout gets one "Set
// Playback Type" step, run once the layout's command has returned, never
// as a command nested in it.
TEST_F(WorkspaceModesProgramTest, TheEditingTimelineLayoutSetsTheCustomTimingOnceAfterItsCommand) {
    const int before = first.standardError().size();
    ASSERT_NO_FATAL_FAILURE(chooseLayout(first, firstWidgets, "Canvas Drawing", "Editing Timeline"));
    ASSERT_FALSE(waitForWidget(first, firstWidgets, named("combo box", "Editing Timeline")).extents.isEmpty())
        << describe(first, firstWidgets);
    const QString step = "Run Command: \"Set Playback Type\"";
    ASSERT_TRUE(first.pollUntil([&] { return first.standardError().mid(before).contains(step); }, kTimeoutMs))
        << first.standardError().mid(before).toStdString();
    // The step changed the project: closing asks, and Discard ends the run.
    first.requestClose(window);
    ASSERT_FALSE(first.waitForWindow("Save changes", kTimeoutMs).isEmpty()) << first.standardError().toStdString();
    clickWidget(first, firstWidgets, button("Discard"));
    ASSERT_TRUE(first.waitForExit(kTimeoutMs)) << first.standardError().toStdString();
    EXPECT_EQ(first.exitCode(), 0);
    const QString log = first.standardError().mid(before);
    EXPECT_EQ(log.count(step), 1) << log.toStdString();
    EXPECT_FALSE(log.contains("NESTED COMMAND")) << log.toStdString();
}

// A layout of the user's, switched to for the first time in a run while
// the pointer rests outside the window, shows its canvas drawn and fitted:
// no pointer has to enter the view to end the loading picture.
TEST_F(WorkspaceModesProgramTest, AUsersLayoutSwitchedToWithThePointerAwayDrawsItsCanvas) {
    quit(first, window);
    // A copy of "Canvas Drawing" as the workspace manager's Duplicate
    // stores it; "Canvas Drawing" stays the layout the program starts with.
    const QString ini = settingsFile(first);
    ASSERT_FALSE(ini.isEmpty());
    {
        QSettings settings(ini, QSettings::IniFormat);
        for (const QString& key : settings.allKeys())
            if (key.startsWith("UI/Canvas/"))
                settings.setValue("UI/Mine/" + key.mid(QStringLiteral("UI/Canvas/").size()), settings.value(key));
        settings.beginGroup("UI/Workspaces");
        const int n = int(settings.childGroups().size());
        settings.setValue(QString::number(n) + "/id", "Mine");
        settings.setValue(QString::number(n) + "/label", "My Drawing");
        settings.endGroup();
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

    QuarvelProcess second;
    AccessibleWidgets widgets;
    const QString shown = startAgain(first, second, widgets, file);
    ASSERT_FALSE(shown.isEmpty()) << second.standardError().toStdString();
    ASSERT_TRUE(showsMode(second, widgets, true)) << describe(second, widgets);
    const QRect frame = second.windowGeometry(shown);
    ASSERT_TRUE(second.pollUntil([&] { return whiteCanvasRows(second, frame) > 20; }, kTimeoutMs));

    // The box's list opened by a click; the pointer then leaves the window
    // and the entry is chosen by its name on the keyboard.
    const AccessibleWidget box = waitForWidget(second, widgets, named("combo box", "Canvas Drawing"));
    ASSERT_FALSE(box.extents.isEmpty()) << describe(second, widgets);
    second.click(box.extents.center());
    ASSERT_FALSE(waitForWidget(second, widgets, named("list item", "My Drawing")).extents.isEmpty())
        << describe(second, widgets);
    const QPoint away(frame.right() + 10, frame.bottom() + 10);
    ASSERT_TRUE(away.x() < 1280 || away.y() < 1024) << "the window fills the screen";
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(std::min(away.x(), 1279)),
                                            QString::number(std::min(away.y(), 1023))}),
              0);
    const qsizetype before = second.standardError().size();
    for (const char* key : {"M", "y", "Return"})
        second.pressKey(key);
    ASSERT_FALSE(waitForWidget(second, widgets, named("combo box", "My Drawing")).extents.isEmpty())
        << describe(second, widgets);
    const bool drawn = second.pollUntil([&] { return whiteCanvasRows(second, frame) > 20; }, kTimeoutMs);
    EXPECT_TRUE(StageProgram::screenshot("users-layout-first-switch"));
    EXPECT_TRUE(drawn) << "the canvas of the layout switched to is not drawn\n"
                       << second.standardError().mid(before).right(20000).toStdString();
    EXPECT_FALSE(second.standardError().mid(before).contains("QCanvasGLWidget::enterEvent"))
        << "the pointer entered the view";
    quit(second, shown);
}

TEST_F(WorkspaceModesProgramTest, QuitOnTheStageInsideCanvasDrawingReopensOnTheStage) {
    ASSERT_TRUE(StageProgram::chooseViewMode(first, firstWidgets, "Stage", kTimeoutMs));
    ASSERT_TRUE(showsMode(first, firstWidgets, false)) << describe(first, firstWidgets);
    quit(first, window);

    QuarvelProcess again;
    AccessibleWidgets widgets;
    const QString reopened = startAgain(first, again, widgets, file);
    ASSERT_FALSE(reopened.isEmpty()) << again.standardError().toStdString();
    EXPECT_FALSE(waitForWidget(again, widgets, named("combo box", "Canvas Drawing")).extents.isEmpty())
        << describe(again, widgets);
    EXPECT_TRUE(showsMode(again, widgets, false))
        << "the layout did not reopen on the stage\n" << describe(again, widgets);
    // The layout's canvas palettes are live again on its canvas.
    ASSERT_TRUE(StageProgram::chooseViewMode(again, widgets, "Canvas", kTimeoutMs));
    EXPECT_TRUE(showsMode(again, widgets, true)) << describe(again, widgets);
    quit(again, reopened);
}

// The views' GL objects go when a project closes; the next project opened
// in the same run draws its stage and its canvas again, and the program
// still ends cleanly.
TEST(WorkspaceModesReopenProgramTest, AProjectClosedAndOpenedAgainInTheSameRunDrawsItsStageAndCanvas) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    AccessibleWidgets widgets;
    const QString file = QString::fromStdString(StageProgram::makeProject(quarvel.home() + "/Staged"));
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({file});
    const QString window = quarvel.waitForWindow("Staged.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const QRect frame = quarvel.windowGeometry(window);
    ASSERT_TRUE(showsMode(quarvel, widgets, true)) << describe(quarvel, widgets);
    ASSERT_TRUE(quarvel.pollUntil([&] { return whiteCanvasRows(quarvel, frame) > 20; }, kTimeoutMs));
    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs));
    ASSERT_TRUE(showsMode(quarvel, widgets, false)) << describe(quarvel, widgets);
    ASSERT_TRUE(quarvel.pollUntil([&] { return stageBackgroundPixels(quarvel, widgets) > 50; }, kTimeoutMs));

    // File > Close Project, then the welcome page's entry of the project.
    clickWidget(quarvel, widgets, named("menu item", "File"));
    const AccessibleWidget close = waitForWidget(quarvel, widgets, named("menu item", "Close Project"));
    ASSERT_FALSE(close.extents.isEmpty()) << describe(quarvel, widgets);
    ASSERT_TRUE(quarvel.clickInPopup(close.extents.center(), kTimeoutMs));
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.windowName(window).contains("Welcome"); }, kTimeoutMs))
        << quarvel.windowName(window).toStdString();
    ASSERT_TRUE(quarvel.standardError().contains("closeProject\n"));
    clickWidget(quarvel, widgets, button("Staged..."));
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.windowName(window).contains("Staged.zqz"); }, kTimeoutMs))
        << quarvel.windowName(window).toStdString();

    // Closed on the stage, opened on the stage, drawn again.
    ASSERT_TRUE(showsMode(quarvel, widgets, false)) << describe(quarvel, widgets);
    const bool stageDrawn =
        quarvel.pollUntil([&] { return stageBackgroundPixels(quarvel, widgets) > 50; }, kTimeoutMs);
    EXPECT_TRUE(StageProgram::screenshot("reopened-stage"));
    EXPECT_TRUE(stageDrawn) << "the reopened project's stage is not drawn";
    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Canvas", kTimeoutMs));
    ASSERT_TRUE(showsMode(quarvel, widgets, true)) << describe(quarvel, widgets);
    const bool canvasDrawn = quarvel.pollUntil([&] { return whiteCanvasRows(quarvel, frame) > 20; }, kTimeoutMs);
    EXPECT_TRUE(StageProgram::screenshot("reopened-canvas"));
    EXPECT_TRUE(canvasDrawn) << "the reopened project's canvas is not drawn";
    quit(quarvel, window);
}

} // namespace WorkspaceModesProgramTestCases
