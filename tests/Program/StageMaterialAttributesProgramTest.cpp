// The "Stage Material Attributes" palette in the running program, driven
// from outside as a user would: the stage layout docks it on the stage's
// selected material, a click on the diffuse colour opens the colour dialog,
// a colour typed there becomes the material's, and the saved project holds
// it when its files are read again.

#include "StageProgram.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "Core/StageMaterial.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace StageMaterialAttributesProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

// One panel whose stage holds a cube and a selected white material "Paint".
std::string makeProject(const QString& folder, std::string& materialUuid) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/").toStdString() + "Painted.zqz";
    Project project(320, 180);
    project.setCurrentFilePath(file);
    auto panel = std::make_shared<Panel>("P1", 320, 180, project.defaults());
    Stage* stage = panel->stage(false);
    EXPECT_TRUE(stage);
    auto cube = std::make_shared<StageEntryModel>("Cube");
    cube->referenceLibrary = "primitive";
    cube->referenceFilename = "Cube.obj";
    stage->addEntryToRoot(cube);
    auto paint = std::make_shared<StageMaterial>("Paint");
    paint->setDiffuseColor(G3D::Color3(1, 1, 1));
    stage->addStageMaterial(paint);
    stage->setStageMaterialSelected(paint->uuid());
    materialUuid = paint->uuid();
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

TEST(StageMaterialAttributesProgramTest, TheDiffuseColourChosenInTheDialogIsSavedWithTheMaterial) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    std::string materialUuid;
    const std::string file = makeProject(quarvel.home() + "/Painted", materialUuid);
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Painted.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError().toStdString(); };
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs))
        << log();

    ASSERT_TRUE(StageProgram::chooseViewMode(quarvel, widgets, "Stage", kTimeoutMs)) << describe();
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("Run Command: \"Stage Workspace Mode\""); }, kTimeoutMs))
        << log();

    // The stage layout docks the palette.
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
    // The layout docks it in one tab group with the object attributes.
    ASSERT_TRUE(StageProgram::bringPaletteToFront(quarvel, widgets, "Stage Material Attributes", kTimeoutMs))
        << describe();

    // The material's row: the colour button sits right of its label.
    const AccessibleWidget label = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "Diffuse Colour:"; }, kTimeoutMs);
    ASSERT_FALSE(label.extents.isEmpty()) << describe();
    StageProgram::screenshot("stage-material-attributes");
    quarvel.click(QPoint(label.extents.right() + 30, label.extents.center().y()));

    // The colour dialog: a colour typed into its HTML field, then OK.
    const QString dialog = quarvel.waitForWindow("Select Color", kTimeoutMs);
    ASSERT_FALSE(dialog.isEmpty()) << describe() << log();
    const AccessibleWidget html = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "HTML:" && w.role.contains("text"); },
        kTimeoutMs);
    ASSERT_FALSE(html.extents.isEmpty()) << describe();
    quarvel.click(html.extents.center());
    quarvel.pressKey(dialog, "ctrl+a");
    quarvel.typeText(dialog, "#3366cc");
    quarvel.pressKey(dialog, "Return");
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("addSetStageMaterialValueUndoPoint setDiffuseColor"); },
        kTimeoutMs))
        << log();
    StageProgram::screenshot("stage-material-colour");

    quarvel.pressKey(window, "ctrl+s");
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.standardError().contains("QSaveAllProgressBarThread::exec"); },
                                  kTimeoutMs))
        << log();
    ASSERT_TRUE(quarvel.requestClose(window));
    ASSERT_TRUE(quarvel.waitForExit(kTimeoutMs)) << log();
    EXPECT_EQ(quarvel.exitCode(), 0);

    // The project read again with its own loaders.
    Project project(320, 180);
    project.setCurrentFilePath(file);
    std::string errors;
    ASSERT_TRUE(project.load(errors, nullptr)) << errors;
    ASSERT_EQ(project.panelCount(), 1u);
    Stage* stage = project.panel(size_t(0))->stage(true);
    ASSERT_TRUE(stage);
    std::shared_ptr<StageMaterial> paint = stage->stageMaterial(materialUuid);
    ASSERT_TRUE(paint);
    EXPECT_NEAR(paint->diffuseColor().r, 0x33 / 255.0f, 1e-6f);
    EXPECT_NEAR(paint->diffuseColor().g, 0x66 / 255.0f, 1e-6f);
    EXPECT_NEAR(paint->diffuseColor().b, 0xcc / 255.0f, 1e-6f);
}

} // namespace StageMaterialAttributesProgramTestCases
