// The Canvas menu and the layer cut in the running program, driven from
// outside with the keys a user presses: a new layer, a selection of the whole
// canvas and back, the layer cut with Edit > Cut, and the menu itself opened
// on the canvas. Each step is seen in the program's log of executed commands.

#include "QuarvelProcess.h"

#include "Core/Canvas.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace CanvasMenuProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

// A project folder with one saved panel of one painted layer.
std::string makeProject(const QString& folder, const std::string& name) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/").toStdString() + name + ".zqz";
    Project project(320, 180);
    project.setCurrentFilePath(file);
    auto panel = std::make_shared<Panel>("P1", 320, 180, nullptr);
    panel->canvas()->getCurrentLayer()->fillColorLayer(20, 20, 120, 90, 200, 30, 10, 255);
    SimpleImage white(320, 180, 4);
    std::fill(white.data, white.data + size_t(320) * 180 * 4, static_cast<unsigned char>(255));
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    std::string errors;
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

} // namespace

TEST(CanvasMenuProgramTest, CanvasMenuKeysRunTheirCommandsAndEditCutCutsTheLayer) {
    SKIP_WITHOUT_PROGRAM();
    QuarvelProcess quarvel;
    const std::string file = makeProject(quarvel.home() + "/Documents/Story", "Story");
    quarvel.start({QString::fromStdString(file)});
    QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();

    const QString folder = qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS");
    std::map<QString, int> seen;
    const auto ran = [&](const QString& label) {
        const QString line = "Run Command: \"" + label + "\"";
        const bool found =
            quarvel.pollUntil([&] { return quarvel.standardError().count(line) > seen[label]; }, kTimeoutMs);
        seen[label] = int(quarvel.standardError().count(line));
        return found;
    };
    // The window shows while the project is still opening behind a modal
    // progress dialog, which takes the keys; the user waits for it to go.
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs))
        << quarvel.standardError().toStdString();
    // The user takes the hand tool and clicks into the canvas, which makes
    // its view the active window, then asks for a new layer.
    quarvel.pressKey(window, "h");
    quarvel.click(quarvel.windowGeometry(window).center());
    quarvel.pressKey(window, "ctrl+shift+n");
    const bool first =
        quarvel.pollUntil([&] { return quarvel.standardError().contains("Run Command: \"New Layer\""); }, kTimeoutMs);
    ASSERT_TRUE(first) << quarvel.standardError().toStdString();
    seen["New Layer"] = 1;
    quarvel.pressKey(window, "ctrl+a");
    EXPECT_TRUE(ran("Rectangle Selection"));
    quarvel.pressKey(window, "ctrl+d");
    EXPECT_TRUE(ran("Deselect Selection"));
    quarvel.pressKey(window, "ctrl+x");
    EXPECT_TRUE(ran("Cut Layer")) << quarvel.standardError().toStdString();

    // The menu opens on the canvas with its entries; the save after it waits
    // until it has gone, since until then it holds the keyboard.
    const QStringList popups = quarvel.popupWindows();
    quarvel.pressKey(window, "alt+c");
    const QString menu = quarvel.waitForNewPopup(popups, kTimeoutMs);
    ASSERT_FALSE(menu.isEmpty()) << "the Canvas menu never showed";
    if (!folder.isEmpty())
        QProcess::execute("import", {"-window", "root", folder + "/canvas-menu.png"});
    quarvel.pressKey(window, "Escape");
    ASSERT_TRUE(quarvel.waitUntilGone(menu, kTimeoutMs)) << "the Canvas menu stayed";

    // Saved, the window closes without a question; a close asked while the
    // save still runs is kept until the save is done.
    quarvel.pressKey(window, "ctrl+s");
    ASSERT_TRUE(
        quarvel.pollUntil([&] { return quarvel.standardError().contains("QSaveAllProgressBarThread::exec"); }, kTimeoutMs))
        << quarvel.standardError().toStdString();
    ASSERT_TRUE(quarvel.requestClose(window));
    EXPECT_TRUE(quarvel.waitForExit(kTimeoutMs)) << quarvel.standardError().toStdString();
    EXPECT_EQ(quarvel.exitCode(), 0) << quarvel.standardError().toStdString();
}

} // namespace CanvasMenuProgramTestCases
