// The workspace widget's stage layer road: a new project's panel whose stage
// holds a cube gets the cube drawn into its canvas's "Stage" layer through
// generatePanelStageLayer, as the view settings window's stage-layer
// buttons and the panel changes ask for it.

#include "UI/Workspaces/QWorkspaceWidget.h"

#include "../Stage/StageCubeScene.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>

namespace QWorkspaceWidgetStageLayerTestCases {

namespace {

// Opens a new project in SetUp, so a test begins with a current panel in a shown window. The
// drawing needs OpenGL, hence the skip on the offscreen platform before anything is created.
class StageLayerRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "the stage layer needs a display for OpenGL";
        ASSERT_TRUE(folder.isValid());
        g_customApplication->setWorkspace(&window, &workspace);
        workspace.setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* { return box.defaultButton(); });
        window.resize(800, 600);
        window.setCentralWidget(&workspace);
        window.show();
        // The 64 x 32 resolution entered here is what the pixel positions in the test are worked
        // out from.
        workspace.setDialogRunner([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Stage");
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("64");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("32");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(24.0);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(workspace.newProject());
        ASSERT_TRUE(workspace.panel());
    }
    void TearDown() override {
        if (g_customApplication->projectPanelManager()) {
            // The test leaves its panel changed on purpose. Clearing the flags of the panels and
            // then of the project lets the close find no unsaved work.
            if (Project* open = g_customApplication->project()) {
                for (const auto& panel : open->panels())
                    if (panel)
                        panel->setChangedSinceSave(false);
                open->setChangedSinceSave(false);
            }
            workspace.closeProject(false, false);
        }
        g_customApplication->setWorkspace(nullptr, nullptr);
        // Takes the workspace back from the window, which would otherwise own a member of this
        // fixture.
        window.takeCentralWidget();
    }

    QTemporaryDir folder;
    QWorkspaceWindow window;
    QWorkspaceWidget workspace{&window};
};

// Sets up the cube, the camera and the render mode first, then generates once and checks pixels
// inside and outside the cube's outline.
TEST_F(StageLayerRoadTest, ThePanelsStageCubeIsDrawnIntoItsStageLayer) {
    std::shared_ptr<Panel> panel = workspace.panel();
    Stage* stage = panel->stage(true);
    ASSERT_TRUE(stage);
    auto cube = std::make_shared<StageEntryModel>("cube");
    // White, so that a lit front face should come out bright in the red channel tested below.
    cube->setArticulatedModel(StageCube::cubeModel(G3D::Color3(1, 1, 1)));
    stage->addEntryToRoot(cube);
    StageCube::placeCamera(*stage->panelCamera());
    stage->panelCamera()->cameraRenderMode = StageEntryCameraRenderModeFast;
    Canvas* canvas = panel->canvas(true);
    ASSERT_TRUE(canvas);
    // The layer is fetched before the generation, so the checks also show that the pixels arrive
    // in this same layer object and not in a replacement.
    std::shared_ptr<Layer> layer = canvas->getStageLayer();
    ASSERT_TRUE(layer);

    workspace.generatePanelStageLayer(panel);

    // 64 x 32 at the canvas's own aspect: the front face spans columns
    // 32 +- 14.2 and rows 16 +- 14.2 (28 rows less the clipped border).
    const uint8_t* centre = layer->getPixel(32, 16);
    ASSERT_TRUE(centre) << "the cube was not drawn into the layer";
    EXPECT_EQ(centre[3], 255);
    // Only a lower bound, since shading may darken the white face a little, while the alpha must
    // be fully opaque.
    EXPECT_GT(centre[0], 200);
    // Column 4 lies well left of the face, whose edge is near 32 - 14.2 = 17.8. A null pointer
    // counts as empty here, just as a pixel with zero alpha does.
    const uint8_t* outside = layer->getPixel(4, 16);
    EXPECT_TRUE(!outside || outside[3] == 0);
    EXPECT_TRUE(panel->changedSinceSave());
    EXPECT_FALSE(layer->boundingBox().isEmpty());
    // The left edge of about 17.8 is compared with 18, and the tolerance accepts 16.5 to 19.5.
    EXPECT_NEAR(layer->boundingBox().x0(), 18.0f, 1.5f);
}

} // namespace

} // namespace QWorkspaceWidgetStageLayerTestCases
