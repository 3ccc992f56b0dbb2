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
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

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
    QString window;
    ASSERT_TRUE(quarvel.pollUntil(
        [&] {
            const QStringList found = quarvel.visibleWindows("Story.zqz");
            window = found.isEmpty() ? QString() : found.first();
            return !window.isEmpty();
        },
        kTimeoutMs))
        << quarvel.standardError().toStdString();

    const QString folder = qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS");
    std::map<QString, int> seen;
    const auto ran = [&](const QString& label) {
        const QString line = "Run Command: \"" + label + "\"";
        const bool found =
            quarvel.pollUntil([&] { return quarvel.standardError().count(line) > seen[label]; }, kTimeoutMs);
        seen[label] = int(quarvel.standardError().count(line));
        return found;
    };
    // The user takes the hand tool and clicks into the canvas, which makes
    // its view the active window; the first key is sent again only when it
    // was not taken, as a user presses it again.
    bool first = false;
    for (int attempt = 0; attempt < 5 && !first; ++attempt) {
        quarvel.pressKey(window, "h");
        quarvel.click(quarvel.windowGeometry(window).center());
        quarvel.pressKey(window, "ctrl+shift+n");
        first = quarvel.pollUntil([&] { return quarvel.standardError().contains("Run Command: \"New Layer\""); },
                                  attempt < 4 ? 5000 : kTimeoutMs);
    }
    ASSERT_TRUE(first) << quarvel.standardError().toStdString();
    seen["New Layer"] = 1;
    quarvel.pressKey(window, "ctrl+a");
    EXPECT_TRUE(ran("Rectangle Selection"));
    quarvel.pressKey(window, "ctrl+d");
    EXPECT_TRUE(ran("Deselect Selection"));
    quarvel.pressKey(window, "ctrl+x");
    EXPECT_TRUE(ran("Cut Layer")) << quarvel.standardError().toStdString();

    // The menu opens on the canvas with its entries.
    quarvel.pressKey(window, "alt+c");
    if (!folder.isEmpty()) {
        quarvel.pollUntil([&] { return quarvel.visibleWindows().size() > 1; }, 5000);
        QProcess::execute("import", {"-window", "root", folder + "/canvas-menu.png"});
    }
    quarvel.pressKey(window, "Escape");

    // Saved, the window closes without a question, as often as the user
    // has to ask while the save is still running.
    quarvel.pressKey(window, "ctrl+s");
    QElapsedTimer clock;
    clock.start();
    qint64 lastAsked = -2000;
    quarvel.pollUntil(
        [&] {
            if (clock.elapsed() - lastAsked >= 2000) {
                quarvel.requestClose(window);
                lastAsked = clock.elapsed();
            }
            return false;
        },
        kTimeoutMs);
    EXPECT_TRUE(quarvel.waitForExit(1000));
    EXPECT_EQ(quarvel.exitCode(), 0);
}
