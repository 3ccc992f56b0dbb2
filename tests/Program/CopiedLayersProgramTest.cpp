// A layer cut in one running program and pasted into another on the same
// display, through the X clipboard they share: the second program reads the
// first one's layer record and adds the layer, pixels and name, to its own
// panel, which its save then holds.

#include "QuarvelProcess.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace CopiedLayersProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

// A project folder with one saved panel; its current layer is named and,
// when painted, holds a red rectangle.
std::string makeProject(const QString& folder, const std::string& name, const std::string& layerName, bool painted) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/").toStdString() + name + ".zqz";
    Project project(320, 180);
    project.setCurrentFilePath(file);
    auto panel = std::make_shared<Panel>("P1", 320, 180, nullptr);
    std::shared_ptr<Layer> layer = panel->canvas()->getCurrentLayer();
    layer->setLabel(layerName);
    if (painted)
        layer->fillColorLayer(20, 20, 120, 90, 200, 30, 10, 255);
    SimpleImage white(320, 180, 4);
    std::fill(white.data, white.data + size_t(320) * 180 * 4, static_cast<unsigned char>(255));
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    std::string errors;
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

// One program opened on its project, its canvas taking the keys.
struct Running {
    QuarvelProcess quarvel;
    QString window;
    std::map<QString, int> seen;

    void open(const std::string& file, const QString& title) {
        quarvel.start({QString::fromStdString(file)});
        window = quarvel.waitForWindow(title, kTimeoutMs);
        ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
        // The window shows while the project still opens behind a modal
        // progress dialog, which takes the keys.
        ASSERT_TRUE(quarvel.pollUntil(
            [&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs))
            << quarvel.standardError().toStdString();
        // The hand tool, and a click that makes the canvas's view active.
        quarvel.pressKey(window, "h");
        quarvel.click(quarvel.windowGeometry(window).center());
    }
    // True once the program has run the command once more than before.
    bool ran(const QString& label) {
        const QString line = "Run Command: \"" + label + "\"";
        const bool found =
            quarvel.pollUntil([&] { return quarvel.standardError().count(line) > seen[label]; }, kTimeoutMs);
        seen[label] = int(quarvel.standardError().count(line));
        return found;
    }
};

} // namespace

TEST(CopiedLayersProgramTest, ALayerCutInOneRunningProgramPastesIntoAnother) {
    SKIP_WITHOUT_PROGRAM();
    Running source;
    Running target;
    const std::string sourceFile = makeProject(source.quarvel.home() + "/Documents/Source", "Source", "Red Box", true);
    const std::string targetFile = makeProject(target.quarvel.home() + "/Documents/Target", "Target", "Blank", false);

    ASSERT_NO_FATAL_FAILURE(source.open(sourceFile, "Source.zqz"));
    source.quarvel.pressKey(source.window, "ctrl+x");
    ASSERT_TRUE(source.ran("Cut Layer")) << source.quarvel.standardError().toStdString();

    // The second program starts while the first holds the clipboard.
    ASSERT_NO_FATAL_FAILURE(target.open(targetFile, "Target.zqz"));
    target.quarvel.pressKey(target.window, "ctrl+v");
    ASSERT_TRUE(target.ran("Add Layers")) << target.quarvel.standardError().toStdString();
    target.quarvel.pressKey(target.window, "ctrl+s");
    ASSERT_TRUE(target.quarvel.pollUntil(
        [&] { return target.quarvel.standardError().contains("QSaveAllProgressBarThread::exec"); }, kTimeoutMs))
        << target.quarvel.standardError().toStdString();
    for (Running* running : {&target, &source}) {
        ASSERT_TRUE(running->quarvel.requestClose(running->window));
        EXPECT_TRUE(running->quarvel.waitForExit(kTimeoutMs)) << running->quarvel.standardError().toStdString();
    }
    EXPECT_EQ(target.quarvel.exitCode(), 0);

    // The target's saved panel holds its own layer and the pasted one.
    Project project(320, 180);
    project.setCurrentFilePath(targetFile);
    std::string errors;
    ASSERT_TRUE(project.load(errors, nullptr)) << errors;
    ASSERT_EQ(project.panelCount(), 1u);
    std::shared_ptr<Panel> panel = project.panel(size_t(0));
    ASSERT_TRUE(panel && panel->loadCanvas(errors)) << errors;
    std::shared_ptr<Layer> pasted;
    bool blank = false;
    for (const std::shared_ptr<Layer>& layer : panel->canvas()->getLayers()) {
        if (layer->label() == "Red Box")
            pasted = layer;
        blank = blank || layer->label() == "Blank";
    }
    EXPECT_TRUE(blank);
    ASSERT_TRUE(pasted);
    const uint8_t* inside = pasted->getPixel(60, 60);
    ASSERT_TRUE(inside);
    EXPECT_EQ((std::array<int, 4>{inside[0], inside[1], inside[2], inside[3]}), (std::array<int, 4>{200, 30, 10, 255}));
    const uint8_t* outside = pasted->getPixel(5, 5);
    EXPECT_TRUE(!outside || outside[3] == 0);
}

} // namespace CopiedLayersProgramTestCases
