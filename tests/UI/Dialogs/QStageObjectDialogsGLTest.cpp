// The tween job in a workspace with its OpenGL views: the changed panel's
// "Stage" layer is drawn on the GUI thread after the change, through the
// workspace's request slot, while the job waits on its own thread.

#include "UI/Dialogs/QStageObjectTweenDialog.h"

#include "../Stage/StageCubeScene.h"
#include "../TestFileAccessUtils.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "UI/QCustomApplication.h"
#include "UI/QProjectPanelManager.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

namespace QStageObjectDialogsGLTestCases {

namespace {

// Builds a three-panel project in a shown window, with a cube on each stage, and gives the test a
// workspace whose message boxes and dialogs are answered by code. SetUp places the cube so that
// the middle panel differs visibly from the tween's result. The test body then runs the job and
// reads pixels from the layer. TearDown closes the project and detaches the workspace from the
// global application.
class TweenStageLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp here, before anything is registered. GoogleTest still runs
        // TearDown, which therefore has to cope with no project being open.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "the stage layer needs a display for OpenGL";
        ASSERT_TRUE(folder.isValid());
        g_customApplication->setWorkspace(&window, &workspace);
        g_customApplication->setFileAccess(access);
        // Records the text of each box and presses its default button, so that no modal box can
        // block the job and the test can assert that none came up.
        workspace.setMessageBoxAnswerer([this](QMessageBox& box) -> QAbstractButton* {
            boxes.push_back(box.text() + "\n" + box.informativeText());
            return box.defaultButton();
        });
        window.resize(800, 600);
        window.setCentralWidget(&workspace);
        window.show();
        // Answers the new-project dialog without showing it. The 64 x 32 resolution matters: the
        // pixel columns and the centre (32, 16) checked in the test rest on it.
        workspace.setDialogRunner([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Stage");
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("64");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("32");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(24.0);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(workspace.newProject());
        auto* manager = dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager());
        ASSERT_TRUE(manager);
        Project* project = g_customApplication->project();
        // Each new panel is made from the one before it, panel 0 then panel 1, which gives three
        // panels in all.
        for (int i = 1; i < 3; ++i)
            ASSERT_TRUE(manager->newPanel(project->panel(size_t(i - 1)), PanelIncrementPanel, false, false, true));
        for (size_t i = 0; i < 3; ++i) {
            std::string errors;
            std::shared_ptr<Panel> panel = manager->loadPanel(project->panel(i)->uuid(), true, true, errors);
            ASSERT_TRUE(panel && panel->stage(true) && panel->canvas(true)) << errors;
            Stage& stage = *panel->stage(true);
            auto cube = std::make_shared<StageEntryModel>("cube");
            cube->setArticulatedModel(StageCube::cubeModel(G3D::Color3(1, 1, 1)));
            // The first key is at x = -3 and the last at x = 3, so halfway is x = 0. The middle
            // panel starts at 3 too, so a cube seen in the centre must come from the tween.
            cube->setTranslation(G3D::Vector3(i == 0 ? -3.0f : 3.0f, 0, 0));
            stage.addEntryToRoot(cube);
            StageCube::placeCamera(*stage.panelCamera());
            stage.panelCamera()->cameraRenderMode = StageEntryCameraRenderModeFast;
            project->currentSelectedPanelsUuids()[panel->uuid()] = true;
        }
    }
    void TearDown() override {
        if (g_customApplication->projectPanelManager()) {
            if (Project* open = g_customApplication->project()) {
                // The change marks are cleared before the close, so that it finds no unsaved work.
                for (const auto& panel : open->panels())
                    if (panel)
                        panel->setChangedSinceSave(false);
                open->setChangedSinceSave(false);
            }
            workspace.closeProject(false, false);
        }
        g_customApplication->setFileAccess(nullptr);
        g_customApplication->setWorkspace(nullptr, nullptr);
        // setCentralWidget gave the window ownership of a widget that is a member of this fixture.
        // Taking it back leaves the fixture as its one owner.
        window.takeCentralWidget();
    }

    QTemporaryDir folder;
    std::shared_ptr<TestFileAccessUtils> access = std::make_shared<TestFileAccessUtils>();
    QWorkspaceWindow window;
    // Declared after the window because it is built with its address; members are destroyed in
    // reverse order, so it also goes first.
    QWorkspaceWidget workspace{&window};
    QStringList boxes;
};

TEST_F(TweenStageLayerTest, TheMiddlePanelsStageLayerShowsTheCubeWhereTheTweenPutIt) {
    QStageObjectTweenDialog dialog(nullptr);
    QComboBox* objects = dialog.findChild<QComboBox*>("objectComboBox");
    ASSERT_TRUE(objects);
    objects->setCurrentIndex(objects->findText("cube"));
    // findText gives -1 for an absent label, which would leave the box empty; this stops the test
    // before a job runs on no object.
    ASSERT_EQ(objects->currentText(), "cube");
    dialog.tweenObject(&workspace, false);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();

    std::shared_ptr<Panel> middle = g_customApplication->project()->panel(1);
    Canvas* canvas = middle->canvas();
    ASSERT_TRUE(canvas);
    std::shared_ptr<Layer> layer = canvas->getStageLayer();
    ASSERT_TRUE(layer);
    // At the origin the front face spans columns 32 +- 14.2, as in the
    // stage layer road's own test; at x = 3 it would not reach the middle.
    ASSERT_FALSE(layer->boundingBox().isEmpty());
    // The left edge is expected at 32 - 14.2 = 17.8, well within 1.5 columns of 18.
    EXPECT_NEAR(layer->boundingBox().x0(), 18.0f, 1.5f);
    const uint8_t* centre = layer->getPixel(32, 16);
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre[3], 255);
}

} // namespace

} // namespace QStageObjectDialogsGLTestCases
