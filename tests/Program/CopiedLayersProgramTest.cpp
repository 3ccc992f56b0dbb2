// Layers cut in one running program and pasted into another on the same
// display, through the X clipboard they share: the second program reads the
// first one's layer-data record and adds the layers, pixels, names and
// nesting, to its own panel, which its save then holds.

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

// A project folder with one saved panel. With a group, its current layer is
// the group "Box Group" holding "Red Box", a red rectangle, both selected:
// their cut writes the layer-data record (a single bitmap layer would go to
// the clipboard as a picture).
std::string makeProject(const QString& folder, const std::string& name, bool group) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/").toStdString() + name + ".zqz";
    Project project(320, 180);
    project.setCurrentFilePath(file);
    auto panel = std::make_shared<Panel>("P1", 320, 180, nullptr);
    Canvas* canvas = panel->canvas();
    canvas->getCurrentLayer()->setLabel("Blank");
    if (group) {
        auto boxes = std::make_shared<Layer>("Box Group", LayerType::Group);
        canvas->addLayer(boxes, "", false, false);
        auto box = std::make_shared<Layer>("Red Box");
        box->fillColorLayer(20, 20, 120, 90, 200, 30, 10, 255);
        canvas->addLayer(box, boxes->uuid(), false, true);
        // Both selected: a group's record holds only the group itself.
        canvas->setCurrentLayer(boxes, true);
        canvas->currentSelectedtLayerUuids()[box->uuid()] = true;
    }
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

TEST(CopiedLayersProgramTest, LayersCutInOneRunningProgramPasteIntoAnother) {
    SKIP_WITHOUT_PROGRAM();
    Running source;
    Running target;
    const std::string sourceFile = makeProject(source.quarvel.home() + "/Documents/Source", "Source", true);
    const std::string targetFile = makeProject(target.quarvel.home() + "/Documents/Target", "Target", false);

    ASSERT_NO_FATAL_FAILURE(source.open(sourceFile, "Source.zqz"));
    source.quarvel.pressKey(source.window, "ctrl+x");
    ASSERT_TRUE(source.ran("Cut Layers")) << source.quarvel.standardError().toStdString();

    // The second program starts while the first holds the clipboard.
    ASSERT_NO_FATAL_FAILURE(target.open(targetFile, "Target.zqz"));
    target.quarvel.pressKey(target.window, "ctrl+v");
    ASSERT_TRUE(target.ran("Add Layers")) << target.quarvel.standardError().toStdString();
    target.quarvel.pressKey(target.window, "ctrl+s");
    ASSERT_TRUE(target.quarvel.pollUntil(
        [&] { return target.quarvel.standardError().contains("QSaveAllProgressBarThread::exec"); }, kTimeoutMs))
        << target.quarvel.standardError().toStdString();
    // Saved, the target closes without a question; the source, whose cut
    // is not saved, is not asked about it.
    ASSERT_TRUE(target.quarvel.requestClose(target.window));
    EXPECT_TRUE(target.quarvel.waitForExit(kTimeoutMs)) << target.quarvel.standardError().toStdString();
    EXPECT_EQ(target.quarvel.exitCode(), 0);
    source.quarvel.kill();

    // The target's saved panel holds its own layer and the pasted one.
    Project project(320, 180);
    project.setCurrentFilePath(targetFile);
    std::string errors;
    ASSERT_TRUE(project.load(errors, nullptr)) << errors;
    ASSERT_EQ(project.panelCount(), 1u);
    std::shared_ptr<Panel> panel = project.panel(size_t(0));
    ASSERT_TRUE(panel && panel->loadCanvas(errors)) << errors;
    // Its own layer, and the group with the red box inside.
    std::shared_ptr<Layer> pastedGroup;
    bool blank = false;
    std::string labels;
    for (const std::shared_ptr<Layer>& layer : panel->canvas()->getLayers()) {
        labels += "\"" + layer->label() + "\" ";
        if (layer->label() == "Box Group")
            pastedGroup = layer;
        blank = blank || layer->label() == "Blank";
    }
    EXPECT_TRUE(blank) << labels;
    ASSERT_TRUE(pastedGroup) << labels;
    EXPECT_EQ(pastedGroup->type(), LayerType::Group);
    ASSERT_EQ(pastedGroup->children().size(), 1u) << labels;
    const std::shared_ptr<Layer> pasted = pastedGroup->children().front();
    EXPECT_EQ(pasted->label(), "Red Box");
    const uint8_t* inside = pasted->getPixel(60, 60);
    ASSERT_TRUE(inside);
    EXPECT_EQ((std::array<int, 4>{inside[0], inside[1], inside[2], inside[3]}), (std::array<int, 4>{200, 30, 10, 255}));
    const uint8_t* outside = pasted->getPixel(5, 5);
    EXPECT_TRUE(!outside || outside[3] == 0);
}

} // namespace CopiedLayersProgramTestCases
