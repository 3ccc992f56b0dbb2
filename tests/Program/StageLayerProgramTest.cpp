// The canvas's "Stage" layer in the running program, driven from outside as
// a user would: a project whose panel has a cube on its stage (its stage
// layer never drawn) opens in the canvas, Project > Project Settings > Panel
// View... opens the view settings window, and its "Current Panel" button
// draws the cube into the layer where the canvas shows it; "All Panels"
// asks first and draws the layers again once the user continues.

#include "StageProgram.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace StageLayerProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

struct Rgb {
    int r, g, b;
};

Rgb rgb(quint32 c) { return {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)}; }

bool white(const Rgb& c) { return c.r >= 245 && c.g >= 245 && c.b >= 245; }

// The cube the stage layer shows is neutral grey: darker than the white
// canvas and without the hue of the canvas's red safe-region frame.
bool cubeGrey(const Rgb& c) {
    const int hi = std::max({c.r, c.g, c.b});
    const int lo = std::min({c.r, c.g, c.b});
    return hi < 235 && hi - lo < 30;
}

// The shown canvas, row by row: a row that crosses the white canvas has
// more than 200 white pixels; counted are the grey pixels between its first
// and last white ones. Rows of the window that do not cross the canvas (the
// chrome, the palettes' previews) count as much before as after a change of
// the layer, so the count is only compared with an earlier one.
struct CanvasCount {
    int canvasRows = 0;
    int greyPixels = 0;
};

CanvasCount countCanvas(const QuarvelProcess& quarvel, const QRect& frame) {
    CanvasCount count;
    for (int y = frame.top(); y < frame.bottom(); y += 2) {
        const QList<quint32> row = quarvel.screenRow(frame.left(), y, frame.width());
        int first = -1, last = -1, whites = 0;
        for (int x = 0; x < row.size(); ++x)
            if (white(rgb(row[x]))) {
                if (first < 0)
                    first = x;
                last = x;
                ++whites;
            }
        if (whites <= 200)
            continue;
        ++count.canvasRows;
        for (int x = first; x <= last; ++x)
            count.greyPixels += cubeGrey(rgb(row[x])) ? 1 : 0;
    }
    return count;
}

// The pixels the stage layer of the project's first panel covers in its
// file; -1 when the file cannot be read.
long stageLayerPixelsOnDisk(const std::string& file, std::string& errors) {
    Project project(320, 180);
    project.setCurrentFilePath(file);
    errors.clear();
    if (!project.load(errors, nullptr) || project.panelCount() < 1)
        return -1;
    std::shared_ptr<Panel> panel = project.panel(size_t(0));
    if (!panel || !panel->loadCanvas(errors) || !panel->canvas())
        return -1;
    const Canvas& canvas = *panel->canvas();
    const std::shared_ptr<Layer> layer = canvas.getStageLayer();
    if (!layer)
        return -1;
    long covered = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (const uint8_t* pixel = layer->getPixel(x, y); pixel && pixel[3] != 0)
                ++covered;
    return covered;
}

bool isButton(const AccessibleWidget& w, const QString& name) {
    return w.role == "push button" && QString(w.name).remove('&') == name;
}

} // namespace

class StageLayerProgramTest : public StageProgram::StagedProgramTest {};

TEST_F(StageLayerProgramTest, TheViewSettingsButtonsDrawTheStageIntoTheCanvasStageLayer) {

    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto logCount = [&](const QString& line) { return int(quarvel.standardError().count(line)); };
    const auto waitForLog = [&](const QString& line, int count) {
        return quarvel.pollUntil([&] { return logCount(line) >= count; }, kTimeoutMs);
    };
    ASSERT_TRUE(waitForLog("QWorkspaceWidget::openProject DONE!", 1)) << quarvel.standardError().toStdString();
    const QRect frame = quarvel.windowGeometry(window);
    ASSERT_FALSE(frame.isEmpty());

    // The canvas shows, its stage layer still empty.
    CanvasCount before;
    ASSERT_TRUE(quarvel.pollUntil(
        [&] {
            before = countCanvas(quarvel, frame);
            return before.canvasRows > 40;
        },
        kTimeoutMs))
        << "no canvas on the screen";
    EXPECT_TRUE(StageProgram::screenshot("stage-layer-before"));
    const QString drawn = "generateStageLayer P1 Stage";
    ASSERT_EQ(logCount(drawn), 0) << "the stage layer was drawn before it was asked for";

    // Project > Project Settings > Panel View... by the mouse.
    const auto openViewSettings = [&]() -> QString {
        const AccessibleWidget menu = StageProgram::waitFor(
            quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "Project" && w.role.contains("menu"); },
            kTimeoutMs);
        if (menu.extents.isEmpty())
            return {};
        quarvel.click(menu.extents.center());
        const AccessibleWidget sub = StageProgram::waitFor(
            quarvel, widgets,
            [](const AccessibleWidget& w) { return w.name == "Project Settings" && w.role.contains("menu"); },
            kTimeoutMs);
        if (sub.extents.isEmpty())
            return {};
        quarvel.click(sub.extents.center());
        const AccessibleWidget item = StageProgram::waitFor(
            quarvel, widgets,
            [&](const AccessibleWidget& w) {
                return QString(w.name).remove('&') == "Panel View..." && w.role.contains("menu item") &&
                       w.extents.left() >= sub.extents.right() - 4;
            },
            kTimeoutMs);
        if (item.extents.isEmpty())
            return {};
        quarvel.click(item.extents.center());
        return quarvel.waitForWindow("Project View Settings", kTimeoutMs);
    };
    const auto pressButton = [&](const QString& name) {
        const AccessibleWidget button = StageProgram::waitFor(
            quarvel, widgets, [&](const AccessibleWidget& w) { return isButton(w, name); }, kTimeoutMs);
        if (button.extents.isEmpty())
            return false;
        quarvel.click(button.extents.center());
        return true;
    };
    // The window is closed again so that it does not hide the canvas.
    const auto closeViewSettings = [&](const QString& id) {
        quarvel.requestClose(id);
        return quarvel.pollUntil([&] { return quarvel.visibleWindows("Project View Settings").isEmpty(); },
                                 kTimeoutMs);
    };

    // "Current Panel" draws the layer at once, without a question.
    QString settings = openViewSettings();
    ASSERT_FALSE(settings.isEmpty()) << describe();
    ASSERT_TRUE(pressButton("Current Panel")) << describe();
    ASSERT_TRUE(waitForLog(drawn, 1)) << quarvel.standardError().toStdString();
    ASSERT_TRUE(closeViewSettings(settings));
    // The cube shows in the middle of the canvas.
    CanvasCount after;
    const bool shown = quarvel.pollUntil(
        [&] {
            after = countCanvas(quarvel, frame);
            return after.canvasRows > 40 && after.greyPixels > before.greyPixels + 100;
        },
        kTimeoutMs);
    EXPECT_TRUE(StageProgram::screenshot("stage-layer-after"));
    EXPECT_TRUE(shown) << "grey pixels on the canvas before " << before.greyPixels << ", after " << after.greyPixels;

    // "All Panels" asks; going on draws the layer again.
    settings = openViewSettings();
    ASSERT_FALSE(settings.isEmpty()) << describe();
    ASSERT_TRUE(pressButton("All Panels")) << describe();
    const QString question = quarvel.waitForWindow(": Generate Stage Layer", kTimeoutMs);
    ASSERT_FALSE(question.isEmpty()) << describe();
    ASSERT_TRUE(pressButton("Continue")) << describe();
    EXPECT_TRUE(waitForLog(drawn, 2)) << quarvel.standardError().toStdString();
    EXPECT_EQ(logCount("QGenerateStageLayerProgressBarThread::exec "), 2);

    // The drawn layer changed the panel: the close asks to save; the test
    // leaves without saving.
    quarvel.requestClose(window);
}

// A cube added in the stage, then the canvas reached through the
// workspace box instead of View Mode: the canvas's stage layer shows the
// stage as it is, drawn once for the change.
TEST_F(StageLayerProgramTest, TheWorkspaceBoxBringsTheCanvasWithTheStageAsItIs) {
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError().toStdString(); };
    const auto logCount = [&](const QString& line) { return int(quarvel.standardError().count(line)); };
    const auto waitForLog = [&](const QString& line, int count) {
        return quarvel.pollUntil([&] { return logCount(line) >= count; }, kTimeoutMs);
    };
    ASSERT_TRUE(waitForLog("QWorkspaceWidget::openProject DONE!", 1)) << log();
    const QRect frame = quarvel.windowGeometry(window);
    ASSERT_FALSE(frame.isEmpty());
    CanvasCount before;
    ASSERT_TRUE(quarvel.pollUntil(
        [&] {
            before = countCanvas(quarvel, frame);
            return before.canvasRows > 40;
        },
        kTimeoutMs))
        << "no canvas on the screen";
    const QString drawn = "generateStageLayer P1 Stage";

    // The workspace box, from the layout shown to the one named.
    const auto chooseLayout = [&](const QString& from, const QString& to) {
        const AccessibleWidget box = StageProgram::waitFor(
            quarvel, widgets, [&](const AccessibleWidget& w) { return w.role == "combo box" && w.name == from; },
            kTimeoutMs);
        if (box.extents.isEmpty())
            return false;
        quarvel.click(box.extents.center());
        const AccessibleWidget item = StageProgram::waitFor(
            quarvel, widgets, [&](const AccessibleWidget& w) { return w.name == to && w.role != "combo box"; },
            kTimeoutMs);
        if (item.extents.isEmpty())
            return false;
        quarvel.click(item.extents.center());
        return true;
    };

    ASSERT_TRUE(chooseLayout("Canvas Drawing", "Stage 3D Layout")) << describe();
    ASSERT_TRUE(waitForLog("QWorkspaceWidget::setViewportMode 2 1", 1)) << log();
    // Stage > Duplicate Objects adds a second cube beside the selected one.
    ASSERT_TRUE(waitForLog("QStageGLWidget::initializeGL", 1)) << log();
    quarvel.pressKey(window, "ctrl+shift+d");
    ASSERT_TRUE(waitForLog("Run Command: \"Duplicate", 1)) << log();
    EXPECT_EQ(logCount(drawn), 0) << "the stage layer was drawn in the stage";

    ASSERT_TRUE(chooseLayout("Stage 3D Layout", "Canvas Drawing")) << describe();
    ASSERT_TRUE(waitForLog(drawn, 1)) << log();
    CanvasCount after;
    const bool shown = quarvel.pollUntil(
        [&] {
            after = countCanvas(quarvel, frame);
            return after.canvasRows > 40 && after.greyPixels > before.greyPixels + 100;
        },
        kTimeoutMs);
    EXPECT_TRUE(StageProgram::screenshot("stage-layer-workspace-box"));
    EXPECT_TRUE(shown) << "grey pixels on the canvas before " << before.greyPixels << ", after " << after.greyPixels;
    // Once for the change, not once a frame; the canvas's overlays take the
    // panel camera's focal length with it.
    EXPECT_EQ(logCount(drawn), 1) << log();
    EXPECT_EQ(logCount("X cameraFocalLength "), 1) << log();

    quarvel.requestClose(window);
}

// The stage of P1 changed in the Stage view, then New Panel: the stage
// layer of the panel left is drawn after the step, and a save that comes
// first draws it before writing. With "auto save on panel change" the step
// itself saves P1 before the drawing's turn; with Save All the save comes
// after it. Either way P1's file holds the stage, drawn once.
TEST(StageLayerStepProgramTest, ThePanelLeftInTheStageViewIsSavedWithItsStageLayer) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    for (const bool autoSaveOnPanelChange : {true, false}) {
        SCOPED_TRACE(autoSaveOnPanelChange ? "auto save on panel change" : "Save All");
        QuarvelProcess quarvel;
        const std::string file = StageProgram::makeProject(quarvel.home() + "/Staged");
        std::string errors;
        ASSERT_EQ(stageLayerPixelsOnDisk(file, errors), 0) << errors;
        if (autoSaveOnPanelChange) {
            // A first run writes the settings file; the preference goes in.
            QuarvelProcess first;
            first.environment() = quarvel.environment();
            first.start({});
            const QString welcome = first.waitForWindow("Quarvel", kTimeoutMs);
            ASSERT_FALSE(welcome.isEmpty()) << first.standardError().toStdString();
            EXPECT_TRUE(first.requestClose(welcome));
            ASSERT_TRUE(first.waitForExit(kTimeoutMs)) << first.standardError().toStdString();
            QSettings settings(quarvel.configFolder() + "/org.quarvel.Quarvel.settings/Quarvel Ltd/Quarvel.ini",
                               QSettings::IniFormat);
            ASSERT_TRUE(settings.contains("Preferences/Files/autoSaveOnPanelChange"));
            settings.setValue("Preferences/Files/autoSaveOnPanelChange", true);
        }
        AccessibleWidgets widgets;
        ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
        quarvel.start({QString::fromStdString(file)});
        const QString window = quarvel.waitForWindow("Staged.zqz", kTimeoutMs);
        ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
        const auto log = [&] { return quarvel.standardError().toStdString(); };
        const auto logCount = [&](const QString& line) { return int(quarvel.standardError().count(line)); };
        const auto waitForLog = [&](const QString& line, int count) {
            return quarvel.pollUntil([&] { return logCount(line) >= count; }, kTimeoutMs);
        };
        ASSERT_TRUE(waitForLog("QWorkspaceWidget::openProject DONE!", 1)) << log();

        ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs))
            << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
        ASSERT_TRUE(waitForLog("QWorkspaceWidget::setViewportMode 2 1", 1)) << log();
        ASSERT_TRUE(waitForLog("QStageGLWidget::initializeGL", 1)) << log();
        const QPoint centre = quarvel.windowGeometry(window).center();
        ASSERT_TRUE(quarvel.pollUntil(
            [&] { return StageProgram::stageViewPlaced(quarvel, quarvel.standardError(), centre); }, kTimeoutMs))
            << log();
        // The cube is taken into the stage's scene once its file is read;
        // until then there is nothing to duplicate.
        ASSERT_TRUE(waitForLog("StageEntryTypeModel!", 1)) << log();
        // Stage > Duplicate Objects: a second cube beside the first.
        quarvel.pressKey(window, "ctrl+shift+d");
        ASSERT_TRUE(waitForLog("Run Command: \"Duplicate", 1)) << log();

        const QString drawn = "generateStageLayer P1 Stage";
        EXPECT_EQ(logCount(drawn), 0) << "the stage layer was drawn in the stage";
        quarvel.pressKey(window, "ctrl+n");
        ASSERT_TRUE(quarvel.pollUntil(
            [&] {
                const QString title = quarvel.windowName(window);
                return title.contains(" | ") && !title.contains("\"P1");
            },
            kTimeoutMs))
            << quarvel.windowName(window).toStdString();
        if (autoSaveOnPanelChange) {
            ASSERT_TRUE(waitForLog("Auto Save On Panel Change: P1", 1)) << log();
        } else {
            ASSERT_TRUE(waitForLog(drawn, 1)) << log();
            quarvel.pressKey(window, "ctrl+s");
        }
        // P1's file gets the stage layer with both cubes, drawn once.
        long covered = 0;
        EXPECT_TRUE(quarvel.pollUntil(
            [&] {
                covered = stageLayerPixelsOnDisk(file, errors);
                return covered > 100;
            },
            kTimeoutMs))
            << "pixels of the stage layer in P1's file: " << covered << " " << errors << "\n"
            << log();
        EXPECT_EQ(logCount(drawn), 1) << log();
        quarvel.kill();
    }
}

} // namespace StageLayerProgramTestCases
