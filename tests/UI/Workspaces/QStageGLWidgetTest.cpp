// The stage views in a real workspace: the mode switch commands and the
// Window menu's "View Mode" entries, the pixel-doubled paint filling the
// whole view, the keys (nudges and Delete) and the asset drops.

#include "UI/Workspaces/QStageGLWidget.h"

#include "../Stage/StageCubeScene.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/GL/StageTexture.h"
#include "Commands-Qt/Stage/ImportGeometryCommand.h"
#include "Commands-Qt/WorkspaceModeCommands.h"
#include "Core/AssetEntry.h"
#include "Core/Canvas.h"
#include "Base/FileSystem.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "Core/StageToolsSettings.h"
#include "UI/QCustomApplication.h"
#include "UI/Stage/StageLumbrelApp.h"
#include "UI/Stage/StageRendererWarmUp.h"
#include "UI/Workspaces/CanvasAssetsPayload.h"
#include "UI/Workspaces/QLoadStageModelReferencesProgressBarThread.h"
#include "UI/Workspaces/QStageToolbarWidget.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceToolbarWidget.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "UI/Workspaces/QWorkspaceWindowMenu.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QFile>
#include <QMimeData>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QLabel>
#include <QtTest/QTest>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace QStageGLWidgetTestCases {

namespace {

// Each test gets a real window, a workspace and a new project in a temporary folder. Message boxes
// and dialogs are answered by callbacks, so nothing waits for a user. Settings and assets belong
// to the application and outlive a test, which is why the fixture saves and restores them.
class StageViewsTest : public ::testing::Test {
protected:
    // The order matters: the application has to know the workspace, and both callbacks must be in
    // place, before the new project opens its dialog.
    void SetUp() override {
        // A skip leaves this method at once, but the teardown still runs. The pointers set further
        // down are then null, and the teardown tests them.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the stage views need the X display (run under xvfb-run -a)";
        ASSERT_TRUE(folder.isValid());
        // Closing stores the layout it closes in (an earlier test's stage):
        // each test opens its project in the default layout.
        QSettings().remove(QStringLiteral("UI/") + QString::fromStdString(g_customApplication->currentWorkspaceUI()));
        g_customApplication->setWorkspace(&window, &workspace);
        // Boxes are recorded as title, text and, if there is one, informative text, joined by
        // bars, and answered with their default button. Tests count the entries and compare their
        // text.
        workspace.setMessageBoxAnswerer([this](QMessageBox& box) -> QAbstractButton* {
            // A command's messages (a failed import's files) only when there are some.
            boxes.push_back(box.windowTitle() + "|" + box.text() +
                            (box.informativeText().isEmpty() ? QString() : "|" + box.informativeText()));
            return box.defaultButton();
        });
        window.resize(900, 700);
        window.setCentralWidget(&workspace);
        window.show();
        // Stands in for the user in the new project dialog. The canvas is 64 by 32, a size the
        // pixel loops and the centre pixel (32, 16) in the tests rely on.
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
        stage = workspace.panel()->stage(true);
        ASSERT_TRUE(stage);
        tools = g_customApplication->stageToolsSettings().get();
        // Tool and pixel doubling are application settings; the values found here are written back
        // afterwards so that the next test does not inherit a change.
        savedTool = tools->currentTool();
        stagePrefs = g_customApplication->preferences()->stage().get();
        savedDoubling = stagePrefs->pixelDoubling();
    }
    // Runs after skipped and failed tests too, so each part checks that what it undoes was set up.
    void TearDown() override {
        if (stagePrefs)
            stagePrefs->setPixelDoubling(savedDoubling);
        if (tools)
            tools->setCurrentTool(savedTool);
        // Erasing a key that was not added does nothing, so tests without assets need no special
        // case. Assets under other keys have to be erased by the test that adds them.
        g_customApplication->assets().erase("{cube-asset}");
        g_customApplication->assets().erase("{image-asset}");
        if (g_customApplication->projectPanelManager()) {
            if (Project* open = g_customApplication->project()) {
                // With no panel and no project marked as changed there is nothing left to save
                // when the project closes.
                for (const auto& panel : open->panels())
                    if (panel)
                        panel->setChangedSinceSave(false);
                open->setChangedSinceSave(false);
            }
            workspace.closeProject(false, false);
        }
        // Done while window and workspace still exist, as the application would otherwise keep
        // pointers to destroyed members.
        g_customApplication->setWorkspace(nullptr, nullptr);
        // A main window owns its central widget and deletes it. This one is a member of the
        // fixture, so it is taken back first.
        window.takeCentralWidget();
    }

    // Adds a white cube to whatever stage the member points to, so a test can aim it at another
    // panel by changing that pointer. The camera is left in the fast render mode; a test that
    // wants another mode sets it after the call. No undo step is made, as the entry is added
    // directly.
    std::shared_ptr<StageEntryModel> addCube() {
        auto cube = std::make_shared<StageEntryModel>("cube");
        cube->setArticulatedModel(StageCube::cubeModel(G3D::Color3(1, 1, 1)));
        stage->addEntryToRoot(cube);
        // Called after the entry is added, so that the scene is built with the cube in it.
        stage->addStagetoLumbrelScene();
        StageCube::placeCamera(*stage->panelCamera());
        stage->panelCamera()->cameraRenderMode = StageEntryCameraRenderModeFast;
        return cube;
    }
    // Goes through the undoable commands and not the viewport setter, so each call adds a step the
    // tests can count, name and undo.
    void switchMode(bool toStage) {
        if (toStage)
            workspace.execAndAddUndoPoint(new SwitchToStageModeCommand(), "");
        else
            workspace.execAndAddUndoPoint(new SwitchToCanvasModeCommand(), "");
    }
    // The queue grows at its back. An empty queue gives an empty label, so a comparison with an
    // expected name fails cleanly.
    std::string newestUndoLabel() {
        if (workspace.undoQueue().empty())
            return {};
        std::string label;
        workspace.undoQueue().back()->label(label);
        return label;
    }
    // Null as long as the workspace has no GL hub, so a test asserts on it before using the view.
    QStageViewWidget* stageView() const { return workspace.gl() ? workspace.gl()->stageViewWidget() : nullptr; }
    // Registers an asset of the primitive library under a key that also serves as its file path. A
    // dropped payload names assets by this key.
    void addAsset(const std::string& key, AssetEntryType type, const std::string& path) {
        auto entry = std::make_shared<AssetEntry>();
        entry->libraryId = "primitive";
        entry->relativePath = path;
        entry->filePath = key;
        entry->type = type;
        g_customApplication->assets()[key] = entry;
    }
    // Counts models alone: the cast gives null for cameras and other entries, so a new stage
    // counts 0 whatever it holds by default.
    int modelCount() const {
        int n = 0;
        for (const auto& [uuid, entry] : stage->stageEntries())
            n += std::dynamic_pointer_cast<StageEntryModel>(entry) ? 1 : 0;
        return n;
    }

    QTemporaryDir folder;
    // Declared before the workspace, which takes it as parent in its constructor; members are
    // destroyed in reverse, so the workspace goes first.
    QWorkspaceWindow window;
    QWorkspaceWidget workspace{&window};
    // Belongs to the panel that was current at setup; a test working on another panel points it
    // there itself.
    Stage* stage = nullptr;
    StageToolsSettings* tools = nullptr;
    StageToolMode savedTool = StageToolModeMove;
    StagePreferences* stagePrefs = nullptr;
    PixelDoubling savedDoubling = PixelDoublingOff;
    std::vector<QString> boxes;
};

TEST_F(StageViewsTest, TheStageSwitchShowsTheViewsAndUndoReturnsToTheWelcomePage) {
    // Opening the project leaves a viewport mode behind, so the welcome page is set directly,
    // without a step that the undo below could run into.
    workspace.setViewportMode(ViewportModeNone);
    ASSERT_EQ(workspace.viewportMode(), ViewportModeNone);
    switchMode(true);
    EXPECT_EQ(workspace.viewportMode(), ViewportModeStage);
    EXPECT_EQ(newestUndoLabel(), "Stage Workspace Mode");
    ASSERT_TRUE(stageView());
    EXPECT_TRUE(stageView()->isVisible());
    EXPECT_TRUE(stageView()->primaryGLWidget()->isVisible());
    // The hub draws stage layers through the views' renderer.
    EXPECT_EQ(workspace.gl()->stageRenderer(), stageView()->lumbrelApp());

    workspace.undoCommand();
    // Undo returns to the mode from before the switch, here none, and not to some default mode.
    EXPECT_EQ(workspace.viewportMode(), ViewportModeNone);
    EXPECT_FALSE(stageView()->isVisible());
    workspace.redoCommand();
    EXPECT_EQ(workspace.viewportMode(), ViewportModeStage);

    switchMode(false);
    EXPECT_EQ(workspace.viewportMode(), ViewportModeCanvas);
    EXPECT_EQ(newestUndoLabel(), "Canvas Workspace Mode");
    EXPECT_FALSE(stageView()->isVisible());
    workspace.undoCommand();
    EXPECT_EQ(workspace.viewportMode(), ViewportModeStage);
}

// A changed stage is drawn into its canvas layer on the way back to the canvas. The second half
// makes the same trip without a change and expects the layer to be left alone.
TEST_F(StageViewsTest, LeavingTheStageAfterAChangeDrawsTheStageLayerAndCopiesTheFocalLength) {
    switchMode(true);
    addCube();
    stage->panelCamera()->cameraFocalLength = 50.0f;
    std::shared_ptr<Panel> panel = workspace.panel();
    std::shared_ptr<Layer> layer = panel->canvas(true)->getStageLayer();
    ASSERT_TRUE(layer);
    // This mark asks for the drawing; it is set by hand because the cube was added without a
    // command.
    panel->setStagePreviewChanged(true);
    switchMode(false);
    EXPECT_FLOAT_EQ(panel->stageCameraFocalLength(), 50.0f);
    // The middle of the 64 by 32 canvas, where the cube lies. The pointer is to four bytes, the
    // last of them the alpha.
    const uint8_t* centre = layer->getPixel(32, 16);
    ASSERT_TRUE(centre) << "the stage layer was not drawn";
    EXPECT_EQ(centre[3], 255);

    // Without a stage change the layer is left as it is.
    layer->clearLayer();
    panel->setStagePreviewChanged(false);
    switchMode(true);
    switchMode(false);
    const uint8_t* untouched = layer->getPixel(32, 16);
    // A layer may have no memory for an empty place, so a null pointer and an alpha of 0 both mean
    // that nothing was drawn.
    EXPECT_TRUE(!untouched || untouched[3] == 0);
}

// Stepping to another panel while the stage is shown draws the layer of the panel being left. Two
// panels with equal scenes step back and forth, and the pointer to the G-buffer shows whether the
// second step used the first one's buffers.
TEST_F(StageViewsTest, PanelStepsInTheStageViewsDrawTheLayerLeftBehindOnTheBuffersOfTheFirstStep) {
    const bool savedPersistent = stagePrefs->persistentStageLayerBuffer();
    // With the preference off, the buffers have to be kept by the steps themselves. The old value
    // goes back at the end, as the teardown does not restore it.
    stagePrefs->setPersistentStageLayerBuffer(false);
    addCube();
    // Set after adding the cube, which chose the fast mode; this test looks at the G-buffer of the
    // high one.
    stage->panelCamera()->cameraRenderMode = StageEntryCameraRenderModeHigh;
    std::shared_ptr<Panel> first = workspace.panel();
    Project* project = g_customApplication->project();
    g_customApplication->projectPanelManager()->newPanel(first->uuid(), PanelIncrementPanel, "", false);
    // The new panel comes after the first and is the last of the project.
    std::shared_ptr<Panel> second = project->panels().back();
    ASSERT_NE(second, first);
    // The same scene on the second panel: the same picture is wanted.
    stage = second->stage(true);
    ASSERT_TRUE(stage);
    addCube();
    stage->panelCamera()->cameraRenderMode = StageEntryCameraRenderModeHigh;
    std::shared_ptr<Layer> firstLayer = first->canvas(true)->getStageLayer();
    std::shared_ptr<Layer> secondLayer = second->canvas(true)->getStageLayer();
    ASSERT_TRUE(firstLayer && secondLayer);

    switchMode(true);
    WorkspaceGL* hub = workspace.gl();
    ASSERT_TRUE(hub);
    // Marks the panel about to be left; its layer is drawn during the step that follows.
    first->setStagePreviewChanged(true);
    workspace.setPanel(second, true, false, false, false);
    ASSERT_EQ(workspace.panel(), second);
    // Kept as a bare address for comparison and not followed, as the buffer belongs to the hub.
    const G3D::GBuffer* made = hub->stageLayerGBuffer();
    ASSERT_TRUE(made) << "the first step made no buffers or did not keep them";
    const uint8_t* centre = firstLayer->getPixel(32, 16);
    ASSERT_TRUE(centre) << "the layer left behind was not drawn";
    EXPECT_EQ(centre[3], 255);

    second->setStagePreviewChanged(true);
    workspace.setPanel(first, true, false, false, false);
    ASSERT_EQ(workspace.panel(), first);
    EXPECT_EQ(hub->stageLayerGBuffer(), made);
    // Drawn on the kept buffers, the second layer is the first's picture.
    int differing = 0, covered = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t* a = firstLayer->getPixel(x, y);
            const uint8_t* b = secondLayer->getPixel(x, y);
            const bool aCovered = a && a[3] > 0;
            covered += aCovered ? 1 : 0;
            if (aCovered != (b && b[3] > 0) || (a && b && std::memcmp(a, b, 4) != 0))
                ++differing;
        }
    // Two empty layers would also be equal. More than 100 of the 2048 pixels must be covered for
    // the comparison to mean anything.
    EXPECT_GT(covered, 100);
    EXPECT_EQ(differing, 0);

    // Leaving the stage views keeps them for the next switch; closing the
    // project gives them back.
    switchMode(false);
    EXPECT_EQ(hub->stageLayerGBuffer(), made);
    ASSERT_TRUE(workspace.closeProject(false, false));
    // The buffers last beyond a mode switch but not beyond the project.
    EXPECT_EQ(hub->stageLayerGBuffer(), nullptr);
    stagePrefs->setPersistentStageLayerBuffer(savedPersistent);
}

// Each render mode makes the trip to the stage and back twice. The first trip may create buffers;
// the second must create none and still give the same bytes.
TEST_F(StageViewsTest, ASecondSwitchBackToTheCanvasDrawsTheSameLayerOnTheBuffersOfTheFirst) {
    const bool savedPersistent = stagePrefs->persistentStageLayerBuffer();
    stagePrefs->setPersistentStageLayerBuffer(false);
    addCube();
    std::shared_ptr<Panel> panel = workspace.panel();
    std::shared_ptr<Layer> layer = panel->canvas(true)->getStageLayer();
    ASSERT_TRUE(layer);
    WorkspaceGL* hub = nullptr;
    // Copies the layer into 64 * 32 * 4 = 8192 bytes, row by row. Places without memory stay 0, so
    // a later comparison needs no null checks; pixel (32, 16) starts at byte 4224.
    const auto pixels = [&] {
        std::vector<uint8_t> all(64 * 32 * 4, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                if (const uint8_t* p = layer->getPixel(x, y))
                    std::memcpy(&all[size_t(y * 64 + x) * 4], p, 4);
        return all;
    };
    // A stage change, then Stage and back to the canvas by the commands.
    const auto visitTheStage = [&] {
        switchMode(true);
        panel->setStagePreviewChanged(true);
        switchMode(false);
        hub = workspace.gl();
    };
    // The deferred road reads coverage from the G-buffer, the fast one from
    // depth: each keeps what it reads.
    for (auto mode : {StageEntryCameraRenderModeHigh, StageEntryCameraRenderModeFast}) {
        stage->panelCamera()->cameraRenderMode = mode;
        visitTheStage();
        ASSERT_TRUE(hub);
        const std::vector<uint8_t> first = pixels();
        int covered = 0;
        // Starts at byte 3 and steps by 4, so it looks at alpha values alone.
        for (size_t i = 3; i < first.size(); i += 4)
            covered += first[i] == 255 ? 1 : 0;
        EXPECT_GT(covered, 100) << "mode " << mode << ": the stage layer was not drawn";
        // Taken after the first trip, so buffers made for this mode are already counted and any
        // later one raises the number.
        const int made = hub->stageBufferCreations();
        const G3D::GBuffer* gbuffer = hub->stageLayerGBuffer();
        ASSERT_TRUE(gbuffer) << "mode " << mode;

        // Without this the old picture would still be in the layer, and a second trip that drew
        // nothing would pass.
        layer->clearLayer();
        visitTheStage();
        EXPECT_EQ(hub->stageBufferCreations(), made) << "mode " << mode;
        EXPECT_EQ(hub->stageLayerGBuffer(), gbuffer) << "mode " << mode;
        EXPECT_TRUE(pixels() == first) << "mode " << mode << ": the second switch drew another layer";
        // Drawing the layer uses up the mark, which is why each visit sets it again.
        EXPECT_FALSE(panel->stagePreviewChanged());
    }
    stagePrefs->setPersistentStageLayerBuffer(savedPersistent);
}

TEST_F(StageViewsTest, TheViewModeEntriesSwitchAndNeedACurrentPanel) {
    QWorkspaceWindowMenu* menu = workspace.workspaceMenuBar()->windowMenu();
    ASSERT_TRUE(menu);
    // Enabled and checked states are brought up to date when the menu is about to show. Nobody
    // opens the menu here, so the tests ask for that before reading them.
    menu->updateMenuShow();
    EXPECT_TRUE(menu->viewportModeStageAction()->isEnabled());
    EXPECT_TRUE(menu->viewportModeCanvasAction()->isChecked());
    menu->viewportModeStageAction()->trigger();
    EXPECT_EQ(workspace.viewportMode(), ViewportModeStage);
    menu->updateMenuShow();
    EXPECT_TRUE(menu->viewportModeStageAction()->isChecked());
    EXPECT_FALSE(menu->viewportModeCanvasAction()->isChecked());
    // Choosing the checked entry runs the switch again.
    const size_t steps = workspace.undoQueue().size();
    menu->viewportModeStageAction()->trigger();
    EXPECT_EQ(workspace.undoQueue().size(), steps + 1);
    EXPECT_EQ(workspace.viewportMode(), ViewportModeStage);

    workspace.closeProject(false, false);
    menu->updateMenuShow();
    // With the project closed there is no current panel, and both entries must be off.
    EXPECT_FALSE(menu->viewportModeCanvasAction()->isEnabled());
    EXPECT_FALSE(menu->viewportModeStageAction()->isEnabled());
}

TEST_F(StageViewsTest, SwitchingViewsAndLayoutsIsAStepYetLeavesASavedProjectUnchanged) {
    // Starts from a saved state, so a mark found at the end can only come from the switches.
    ASSERT_TRUE(workspace.saveAll(false, true));
    Project* project = g_customApplication->project();
    ASSERT_FALSE(project->changedSinceSave());
    ASSERT_FALSE(workspace.panel()->changedSinceSave());
    QWorkspaceWindowMenu* menu = workspace.workspaceMenuBar()->windowMenu();
    const size_t steps = workspace.undoQueue().size();
    // Two rounds of two switches make four steps; the two layout changes further down bring the
    // six expected at the end.
    for (int round = 0; round < 2; ++round) {
        menu->viewportModeStageAction()->trigger();
        ASSERT_EQ(workspace.viewportMode(), ViewportModeStage);
        menu->viewportModeCanvasAction()->trigger();
        ASSERT_EQ(workspace.viewportMode(), ViewportModeCanvas);
    }
    // The workspace layouts too are views.
    const std::string layout = g_customApplication->currentWorkspaceUI();
    // Picks whichever of the two layouts is not the current one, so that the switch really changes
    // something.
    workspace.switchWorkspaceUI(layout == "Thumbnailing" ? "Canvas" : "Thumbnailing");
    EXPECT_NE(g_customApplication->currentWorkspaceUI(), layout);
    workspace.switchWorkspaceUI(layout);
    EXPECT_EQ(g_customApplication->currentWorkspaceUI(), layout);
    EXPECT_EQ(workspace.undoQueue().size(), steps + 6);
    EXPECT_FALSE(project->changedSinceSave());
    EXPECT_FALSE(workspace.panel()->changedSinceSave());
    // The title shows unsaved changes to the user with an asterisk, so it is checked along with
    // the flags behind it.
    EXPECT_FALSE(window.windowTitle().contains('*')) << window.windowTitle().toStdString();
}

// The window's pixels after one paint of the view, rows bottom first.
std::vector<uint8_t> paintAndRead(QStageGLWidget* view, int& W, int& H) {
    // The calls below act on the current context, so the view's own is made current first. If that
    // fails the result is empty and both sizes stay as the caller set them; callers start them at
    // 0 and test them.
    QOpenGLContext* ctx = view->context();
    if (!ctx->makeCurrent(view))
        return {};
    // Painted directly and not through an update, so the picture is complete when the call returns
    // and is read back before any swap.
    view->paintCompatibilityGL();
    const float ratio = view->stagePixelRatio();
    // The window's own width is named explicitly, because the view's method of that name gives the
    // render size, which is half as large with pixel doubling.
    W = int(float(view->QWindow::width()) * ratio);
    H = int(float(view->QWindow::height()) * ratio);
    std::vector<uint8_t> pixels(size_t(W) * size_t(H) * 4);
    QOpenGLFunctions* f = ctx->functions();
    // Painting may have left another framebuffer bound; 0 is the one that belongs to the window.
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Rows then follow each other without padding, so pixel (x, y) starts at byte (y * W + x) * 4.
    f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    ctx->extraFunctions()->glReadBuffer(GL_BACK);
    f->glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Released again, since the test goes on to make calls that choose a context themselves.
    ctx->doneCurrent();
    return pixels;
}

// The same scene is painted at full size and then doubled, and the two pictures are compared pixel
// by pixel in window coordinates. Sizes are checked as well, since halving twice would give a
// quarter of the window and could still look plausible.
TEST_F(StageViewsTest, APixelDoubledViewFillsItsWholeWindow) {
    addCube();
    switchMode(true);
    QStageGLWidget* view = stageView()->primaryGLWidget();
    // A window that is not exposed has no reliable pixels to read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 5000));
    // Lets the display and the event queue settle, so that a late resize does not change the size
    // between the two paintings.
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    int W = 0, H = 0;
    const std::vector<uint8_t> full = paintAndRead(view, W, H);
    ASSERT_GT(W, 40);
    ASSERT_GT(H, 40);
    // Switched after the first picture. The view takes the preference up at the next painting,
    // with no other call.
    stagePrefs->setPixelDoubling(PixelDoublingOn);
    int w2 = 0, h2 = 0;
    const std::vector<uint8_t> doubled = paintAndRead(view, w2, h2);
    // The window keeps its size; only the picture inside is rendered smaller.
    ASSERT_EQ(w2, W);
    ASSERT_EQ(h2, H);

    // Render size is half the window; the target is that rounded up to 4.
    EXPECT_EQ(view->width(), W / 2);
    EXPECT_EQ(view->height(), H / 2);
    ASSERT_TRUE(view->exposureTexture());
    EXPECT_EQ(view->exposureTexture()->width(), QStageGLWidget::exposureSize(W / 2));
    EXPECT_EQ(view->exposureTexture()->height(), QStageGLWidget::exposureSize(H / 2));
    // The renderer's buffers are the render size, not a quarter of the window.
    ASSERT_TRUE(stageView()->lumbrelApp()->colorBuffer());
    EXPECT_EQ(stageView()->lumbrelApp()->colorBuffer()->width(), W / 2);
    EXPECT_EQ(stageView()->lumbrelApp()->colorBuffer()->height(), H / 2);

    // The doubled picture covers the window as the full-size one does: the
    // same colours near every corner and the lit cube in the middle. A
    // picture drawn into part of the target leaves the far corners black.
    auto at = [&](const std::vector<uint8_t>& p, int x, int y) { return &p[(size_t(y) * size_t(W) + size_t(x)) * 4]; };
    for (auto [x, y] : {std::pair{4, 4}, {W - 5, 4}, {4, H - 5}, {W - 5, H - 5}}) {
        const uint8_t* a = at(full, x, y);
        const uint8_t* b = at(doubled, x, y);
        // The full-size picture must itself be brighter than black there, or a black corner in the
        // doubled one would match it and pass.
        EXPECT_GT(int(a[0]) + a[1] + a[2], 30) << x << "," << y;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(b[c], a[c], 2) << x << "," << y << " channel " << c;
    }
    // Off the grid's axis line, which crosses the middle edge-on.
    for (const auto* p : {&full, &doubled})
        for (int y : {H / 2 - H / 10, H / 2 + H / 10}) {
            // A tenth of the height above and below the middle, both still on the face of the
            // cube. Its three channels must average more than 120.
            const uint8_t* face = at(*p, W / 2, y);
            EXPECT_GT(int(face[0]) + face[1] + face[2], 3 * 120) << (p == &full ? "full " : "doubled ") << y;
        }
}

// The stage renderer's shader code is made on a worker with a context of
// its own (the program starts that with the interface): meanwhile the views
// draw a plain frame, its end draws them again by itself, and they then draw
// what they drew before.
TEST_F(StageViewsTest, WhileTheRendererWarmsUpTheViewsArePlainAndItsEndDrawsThemAsBefore) {
    // The picture before the warm-up is the yardstick for the one after it, so the cube is painted
    // and read before the worker starts.
    addCube();
    switchMode(true);
    QStageGLWidget* view = stageView()->primaryGLWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 5000));
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    int W = 0, H = 0;
    const std::vector<uint8_t> before = paintAndRead(view, W, H);
    ASSERT_GT(W, 40);
    ASSERT_GT(H, 40);
    auto at = [&](const std::vector<uint8_t>& p, int x, int y) { return &p[(size_t(y) * size_t(W) + size_t(x)) * 4]; };
    // The lit cube in the middle.
    EXPECT_GT(int(at(before, W / 2, H / 2 + H / 10)[0]), 120);

    // From here until the worker ends, painting the view must not touch the stage renderer.
    g_customApplication->startStageRendererWarmUp();
    // Its worker is still making its context.
    ASSERT_TRUE(StageRendererWarmUp::running());
    // Counts frames with the stage in them. The plain frame painted next must leave it as it is,
    // which is what lets the wait below recognise the real redraw.
    const uint64_t drawn = view->paintedFrames();
    int w = 0, h = 0;
    const std::vector<uint8_t> plain = paintAndRead(view, w, h);
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    EXPECT_EQ(view->paintedFrames(), drawn);
    // One place on the cube and two near opposite corners: all must show the same grey, so neither
    // cube nor grid shines through.
    for (auto [x, y] : {std::pair{W / 2, H / 2 + H / 10}, {4, 4}, {W - 5, H - 5}})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at(plain, x, y)[c], 50, 1) << x << "," << y << " channel " << c;

    // Waiting for the end alone would not do. The frame count must also rise without the test
    // painting, which shows that the views are redrawn by themselves. The long limit of 120
    // seconds allows for slow shader builds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !StageRendererWarmUp::running() && view->paintedFrames() > drawn; },
                                120000));
    const std::vector<uint8_t> after = paintAndRead(view, w, h);
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    // Counts single bytes that are off by more than 1, so rounding is forgiven and everything else
    // is not.
    for (size_t i = 0; i < after.size(); ++i)
        differing += std::abs(int(after[i]) - int(before[i])) > 1 ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

// Canvas pictures are added as plain red and green, so that the colour of one pixel beside the
// cube and one on it tells the order of drawing.
TEST_F(StageViewsTest, ThePanelCameraShowsTheCanvasPicturesBelowAndAboveTheStage) {
    addCube();
    std::shared_ptr<Panel> panel = workspace.panel();
    Canvas* canvas = panel->canvas(true);
    ASSERT_TRUE(canvas);
    const std::shared_ptr<Layer> stageLayer = canvas->getStageLayer();
    ASSERT_TRUE(stageLayer);
    std::shared_ptr<ProjectSettings> settings = g_customApplication->project()->settings();
    // A grid line crossing the pixel beside the cube would disturb its colour.
    settings->setShowStageGrid(false);
    switchMode(true);
    QStageGLWidget* view = stageView()->primaryGLWidget();
    view->setActiveCameraType(StageCameraPanel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 5000));
    WorkspaceGL* hub = workspace.gl();

    // A red layer below the stage layer and a green one above it, each
    // covering the whole 64 x 32 canvas.
    auto below = std::make_shared<Layer>("Below");
    below->fillColorLayer(0, 0, panel->canvasWidth(), panel->canvasHeight(), 200, 10, 10, 255);
    // The first flag tells the two calls apart: set, the new layer goes below the stage layer;
    // clear, it goes above.
    canvas->addLayer(below, stageLayer->uuid(), true, false);
    auto above = std::make_shared<Layer>("Above");
    above->fillColorLayer(0, 0, panel->canvasWidth(), panel->canvasHeight(), 10, 200, 10, 255);
    canvas->addLayer(above, stageLayer->uuid(), false, false);
    // The pictures are made by hand here, as the layers were added without a command that would
    // ask for them.
    hub->generateCanvasStageOverlays(panel, panel->canvasWidth(), panel->canvasHeight());
    // OpenGL never gives out 0 as a texture name, so a value other than 0 means that a texture was
    // made.
    ASSERT_NE(hub->glStageCanvasBelowTexture(), 0u);
    ASSERT_NE(hub->glStageCanvasAboveTexture(), 0u);
    EXPECT_EQ(view->stageCanvasBelowTexture(), hub->glStageCanvasBelowTexture());
    EXPECT_EQ(view->stageCanvasAboveTexture(), hub->glStageCanvasAboveTexture());

    struct Case {
        bool showBelow;
        bool showAbove;
        const char* what;
    } cases[] = {{false, false, "none"}, {true, false, "below"}, {true, true, "both"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings are read when the view paints, so changing them before each painting is
        // enough.
        settings->setShowStageCanvasBackgroundOverlay(c.showBelow);
        settings->setShowStageCanvasForgroundOverlay(c.showAbove);
        int W = 0, H = 0;
        const std::vector<uint8_t> pixels = paintAndRead(view, W, H);
        ASSERT_GT(W, 100);
        ASSERT_GT(H, 100);
        // The 2:1 canvas fits the view's width (the view is less wide than
        // that), so the row through the middle lies inside it: a pixel near
        // its left end away from the cube, and one on the cube.
        ASSERT_LT(W, 2 * H);
        const uint8_t* side = &pixels[(size_t(H / 2 + H / 10) * size_t(W) + size_t(W / 20)) * 4];
        const uint8_t* cube = &pixels[(size_t(H / 2 + H / 10) * size_t(W) + size_t(W / 2)) * 4];
        const bool sideRed = side[0] > 180 && side[1] < 40 && side[2] < 40;
        const bool cubeGreen = cube[1] > 180 && cube[0] < 40 && cube[2] < 40;
        // The green layer covers the whole canvas, so with both shown the red one is hidden beside
        // the cube too.
        EXPECT_EQ(sideRed, c.showBelow && !c.showAbove) << int(side[0]) << "," << int(side[1]) << "," << int(side[2]);
        // Green on the cube shows that this picture is drawn over the stage and not behind it.
        EXPECT_EQ(cubeGreen, c.showAbove) << int(cube[0]) << "," << int(cube[1]) << "," << int(cube[2]);
        if (!c.showAbove) {
            EXPECT_GT(int(cube[0]) + cube[1] + cube[2], 3 * 120) << "the lit cube is drawn over the picture below";
        }
    }
    // Another camera of the stage shows neither picture.
    view->setActiveCameraType(StageCameraEdit);
    int W = 0, H = 0;
    const std::vector<uint8_t> edit = paintAndRead(view, W, H);
    ASSERT_GT(W, 100);
    const uint8_t* side = &edit[(size_t(H / 2 + H / 10) * size_t(W) + size_t(W / 20)) * 4];
    EXPECT_FALSE(side[1] > 180 && side[0] < 40) << "the edit camera shows the canvas above";
}

// The colour comes from the material file and has to survive the rebuilding of the stage when its
// views are shown again.
TEST_F(StageViewsTest, AnImportedModelKeepsItsFilesColourAfterTheViewsSwitchAway) {
    // The known cube, red by its own material file.
    const std::string obj = folder.path().toStdString() + "/redcube.obj";
    // The model names its material file without a folder, so the two are written side by side. The
    // temporary streams close at the end of their statements, so the content is on disk before the
    // import reads it.
    std::ofstream(folder.path().toStdString() + "/redcube.mtl") << "newmtl Paint\nKd 1 0 0\n";
    std::ofstream(obj) << "mtllib redcube.mtl\nusemtl Paint\n"
                          "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
                          "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
                          "vn 0 0 1\nvn 0 0 -1\nvn 1 0 0\nvn -1 0 0\nvn 0 1 0\nvn 0 -1 0\n"
                          "f 5//1 6//1 7//1 8//1\nf 2//2 1//2 4//2 3//2\nf 6//3 2//3 3//3 7//3\n"
                          "f 1//4 5//4 8//4 4//4\nf 8//5 7//5 3//5 4//5\nf 1//6 2//6 6//6 5//6\n";
    g_customApplication->project()->settings()->setShowStageGrid(false);
    switchMode(true);
    StageCube::placeCamera(*stage->panelCamera());
    stage->panelCamera()->cameraRenderMode = StageEntryCameraRenderModeFast;
    workspace.execAndAddUndoPoint(new ImportGeometryCommand(workspace.panel()->uuid(), "", obj, G3D::Vector3(),
                                                            G3D::Matrix3(), G3D::Vector3::one(), true),
                                  "");
    // On failure the message carries the last box, which is where the import reports why a file
    // was not taken.
    ASSERT_EQ(modelCount(), 1) << (boxes.empty() ? std::string() : boxes.back().toStdString());
    QStageGLWidget* view = stageView()->primaryGLWidget();
    view->setActiveCameraType(StageCameraPanel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 5000));
    // Paints the view and returns red, green and blue of a point slightly off the middle. An
    // unreadable view gives an empty list, which the size checks below turn into a plain failure.
    auto centre = [&]() {
        int W = 0, H = 0;
        const std::vector<uint8_t> pixels = paintAndRead(view, W, H);
        EXPECT_GT(W, 100);
        const size_t at = (size_t(H / 2 + H / 20) * size_t(W) + size_t(W / 2)) * 4;
        return pixels.size() > at + 2 ? std::vector<int>{pixels[at], pixels[at + 1], pixels[at + 2]} : std::vector<int>{};
    };
    const std::vector<int> before = centre();
    ASSERT_EQ(before.size(), 3u);
    // Clearly red, and not the grey of a model that lost its material.
    EXPECT_GT(before[0], 120);
    EXPECT_LT(before[1], 40);
    EXPECT_LT(before[2], 40);

    // Canvas and back: the stage is built again from what it holds.
    switchMode(false);
    switchMode(true);
    ASSERT_EQ(workspace.viewportMode(), ViewportModeStage);
    // Fetched again and set to the panel camera again, so the test does not depend on what the
    // switch keeps.
    view = stageView()->primaryGLWidget();
    view->setActiveCameraType(StageCameraPanel);
    const std::vector<int> after = centre();
    ASSERT_EQ(after.size(), 3u);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(after[c], before[c], 1) << "channel " << c;
}

TEST_F(StageViewsTest, AnAssetDraggedFromThisApplicationHighlightsTheViewInsetByTenPixels) {
    addCube();
    switchMode(true);
    QStageGLWidget* view = stageView()->primaryGLWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 5000));
    const QPalette previous = QGuiApplication::palette();
    QPalette blue = previous;
    // A pure blue highlight makes the tint easy to predict: it adds to one channel and darkens the
    // other two.
    blue.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 0, 255));
    QGuiApplication::setPalette(blue);
    int W = 0, H = 0;
    const std::vector<uint8_t> plain = paintAndRead(view, W, H);
    ASSERT_GT(W, 40);
    ASSERT_GT(H, 40);

    QMimeData asset;
    asset.setData(QStageGLWidget::kAssetsMimeType, CanvasAssetsPayload::write({{"Geometry", "{cube-asset}"}}));
    QMimeData text;
    text.setText("Cube.obj");
    // From outside the application, or not an asset: no highlight.
    EXPECT_FALSE(view->assetDragMove(&asset, nullptr));
    // The opposite case: a source within the application, but data that is no asset.
    EXPECT_FALSE(view->assetDragMove(&text, view));
    EXPECT_FALSE(view->dropHover());
    ASSERT_TRUE(view->assetDragMove(&asset, view));
    EXPECT_TRUE(view->dropHover());
    int w = 0, h = 0;
    const std::vector<uint8_t> hovered = paintAndRead(view, w, h);
    // Leaving must take the tint away again, so a third picture is made after it.
    view->assetDragLeave();
    EXPECT_FALSE(view->dropHover());
    const std::vector<uint8_t> left = paintAndRead(view, w, h);
    // The palette is shared by the whole application, so it is put back before the comparisons.
    QGuiApplication::setPalette(previous);
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);

    auto at = [&](const std::vector<uint8_t>& p, int x, int y) { return &p[(size_t(y) * size_t(W) + size_t(x)) * 4]; };
    struct Case {
        int x, y;
        bool inside;
    };
    // With an inset of 10, the columns from 10 to W - 11 are tinted; in a view 900 wide that is 10
    // to 889. The cases stand on both sides of each border, so being off by one pixel fails.
    const Case cases[] = {{10, 10, true}, {W - 11, H - 11, true}, {W / 2, H / 2, true}, {9, H / 2, false},
                          {W / 2, 9, false}, {W - 10, H / 2, false}, {W / 2, H - 10, false}};
    for (const Case& c : cases) {
        const uint8_t* before = at(plain, c.x, c.y);
        const uint8_t* during = at(hovered, c.x, c.y);
        const std::string where = std::to_string(c.x) + ", " + std::to_string(c.y);
        // 0.7 of the highlight over the stage as drawn without it.
        const int blend[3] = {int(0.3f * before[0] + 0.5f), int(0.3f * before[1] + 0.5f),
                              int(0.3f * before[2] + 0.7f * 255.0f + 0.5f)};
        for (int k = 0; k < 3; ++k) {
            // A pixel of 101, 101, 101 should turn into 30, 30, 209 inside the border and stay 101
            // outside it. Two levels are allowed for the rounding of the blend.
            EXPECT_NEAR(during[k], c.inside ? blend[k] : before[k], 2) << where << " channel " << k;
            EXPECT_NEAR(at(left, c.x, c.y)[k], before[k], 2) << where << " after leaving, channel " << k;
        }
    }
}

TEST_F(StageViewsTest, ArrowKeysNudgeTheSelectionAndDeleteRemovesIt) {
    switchMode(true);
    auto cube = addCube();
    // The keys act on the selection, so without this line neither the nudges nor Delete would have
    // anything to work on.
    stage->stageEntriesSelected() = {cube->uuid()};
    tools->setCurrentTool(StageToolModeMove);
    // In this mode the up and down keys work along z and the left and right keys along x, here by
    // half a unit per press.
    tools->setTranslateNudgeMode(StageToolNudgeModeXZ);
    tools->setTranslateNudgeValue(0.5f);
    QStageGLWidget* view = stageView()->primaryGLWidget();
    view->handleKeyPress(Qt::Key_Up, Qt::NoModifier);
    EXPECT_NEAR(cube->translation().z, 0.5f, 1e-6);
    EXPECT_NEAR(cube->translation().x, 0.0f, 1e-6);
    view->handleKeyPress(Qt::Key_Left, Qt::NoModifier);
    EXPECT_NEAR(cube->translation().x, -0.5f, 1e-6);
    // Takes back the last nudge alone; each press is a step of its own.
    workspace.undoCommand();
    EXPECT_NEAR(cube->translation().x, 0.0f, 1e-6);

    // Other tools do not nudge.
    tools->setCurrentTool(StageToolModeSelect);
    view->handleKeyPress(Qt::Key_Up, Qt::NoModifier);
    // Still the 0.5 of the first nudge: it was not undone, and the press with the Select tool
    // added nothing.
    EXPECT_NEAR(cube->translation().z, 0.5f, 1e-6);

    view->handleKeyPress(Qt::Key_Delete, Qt::NoModifier);
    // The entry is looked up by its id, as the test's own pointer keeps the object alive after it
    // has left the stage.
    EXPECT_FALSE(stage->stageEntry(cube->uuid(), false));
    workspace.undoCommand();
    EXPECT_TRUE(stage->stageEntry(cube->uuid(), false));
    // Nothing is selected anew here, so this also shows that undoing a delete leaves the entry
    // ready to be deleted again.
    view->handleKeyPress(Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_FALSE(stage->stageEntry(cube->uuid(), false));
}

// One readable and one broken file are dropped together. The good one must arrive, and the other
// must be reported by its path.
TEST_F(StageViewsTest, ADroppedModelFileThatCannotBeReadIsLeftOutAndNamed) {
    switchMode(true);
    addAsset("{cube-asset}", AssetEntryTypeGeometry, "Cube.obj");
    const QString broken = folder.path() + "/broken.obj";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A vertex with two coordinates and a face that points at vertices the file does not have.
    file.write("v 1 2\nf 9 9 9\n");
    file.close();
    auto entry = std::make_shared<AssetEntry>();
    entry->relativePath = broken.toStdString(); // no library: a full path
    entry->filePath = "{broken-asset}";
    entry->type = AssetEntryTypeGeometry;
    // Filed under the same key that its file path holds, as the payload finds an asset by that
    // key.
    g_customApplication->assets()["{broken-asset}"] = entry;
    QStageGLWidget* view = stageView()->primaryGLWidget();
    QMimeData list;
    list.setData(QStageGLWidget::kAssetsMimeType,
                 CanvasAssetsPayload::write({{"Geometry", "{cube-asset}"}, {"Geometry", "{broken-asset}"}}));
    const size_t steps = workspace.undoQueue().size();
    ASSERT_TRUE(view->importDroppedAssets(&list));
    EXPECT_EQ(modelCount(), 1);
    // One step for the drop, whatever part of it could be read.
    EXPECT_EQ(workspace.undoQueue().size(), steps + 1);
    EXPECT_EQ(newestUndoLabel(), "Import Geometry Assets");
    ASSERT_EQ(boxes.size(), 1u);
    // Exactly one box appears, and it names the file by its full path.
    EXPECT_TRUE(boxes[0].contains(broken)) << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains("\": Could not read model file")) << "the file named twice";
    // The teardown does not know this key, and the asset map outlives the test.
    g_customApplication->assets().erase("{broken-asset}");
}

// Two dropped assets naming one file its reader refuses read it once.
TEST_F(StageViewsTest, DroppedAssetsNamingOneRefusedFileReadItOnce) {
    switchMode(true);
    const QString broken = folder.path() + "/broken.obj";
    std::ofstream(broken.toStdString()) << "v 1 2\nf 9 9 9\n";
    for (const char* key : {"{broken-1}", "{broken-2}"}) {
        auto entry = std::make_shared<AssetEntry>();
        entry->relativePath = broken.toStdString(); // no library: a full path
        entry->filePath = key;
        entry->type = AssetEntryTypeGeometry;
        // Two separate assets, so they cannot be recognised as one by their keys; only the path
        // they share shows that the file was already tried.
        g_customApplication->assets()[key] = entry;
    }
    QMimeData list;
    list.setData(QStageGLWidget::kAssetsMimeType,
                 CanvasAssetsPayload::write({{"Geometry", "{broken-1}"}, {"Geometry", "{broken-2}"}}));
    std::ostringstream log;
    std::ostream* previous = out;
    // The log goes to a local stream for the length of the import. The pointer has to be put back
    // before that stream is destroyed at the end of the test.
    out = &log;
    ASSERT_TRUE(stageView()->primaryGLWidget()->importDroppedAssets(&list));
    out = previous;
    const std::string text = log.str();
    size_t reads = 0;
    // Each search starts one character after the last hit, so every occurrence is counted once.
    for (size_t at = text.find("  Load Ref: " + broken.toStdString()); at != std::string::npos;
         at = text.find("  Load Ref: " + broken.toStdString(), at + 1))
        ++reads;
    EXPECT_EQ(reads, 1u) << text;
    EXPECT_EQ(modelCount(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    // Both assets are counted for the user, though the file was read a single time.
    EXPECT_TRUE(boxes[0].contains("2 model files: ")) << boxes[0].toStdString();
    for (const char* key : {"{broken-1}", "{broken-2}"})
        g_customApplication->assets().erase(key);
}

// Several drops follow one another on the same stage: a mixed list, a single asset, a damaged
// list, an unknown key, plain text and a drop from outside. The counts of models, steps and boxes
// carry over from one to the next.
TEST_F(StageViewsTest, DroppedGeometryAssetsImportAsOneStepAndOtherTypesAreReported) {
    switchMode(true);
    addAsset("{cube-asset}", AssetEntryTypeGeometry, "Cube.obj");
    addAsset("{image-asset}", AssetEntryTypeImage, "Cube.png");
    QStageGLWidget* view = stageView()->primaryGLWidget();

    QMimeData list;
    list.setData(QStageGLWidget::kAssetsMimeType,
                 CanvasAssetsPayload::write({{"Geometry", "{cube-asset}"}, {"Image", "{image-asset}"},
                                             {"Geometry", "{cube-asset}"}}));
    ASSERT_TRUE(view->importDroppedAssets(&list));
    // The same asset listed twice is imported twice; the image between them does not stop the
    // rest.
    EXPECT_EQ(modelCount(), 2);
    EXPECT_EQ(newestUndoLabel(), "Import Geometry Assets");
    ASSERT_EQ(boxes.size(), 1u);
    // Title and text with nothing after them: the box has no informative text, as no file failed
    // to read.
    EXPECT_EQ(boxes[0], "Warning|1 Assets ignored.\n\nUnsupported type for destination.");
    workspace.undoCommand();
    // One undo removes both models, which shows that they were imported as a single step.
    EXPECT_EQ(modelCount(), 0);

    // One asset is the import command itself.
    QMimeData single;
    // The length of 13 takes in the zero byte after the 12 characters of the key, so the view has
    // to cope with a terminated string in this format.
    single.setData(QStageGLWidget::kGeometryAssetMimeType, QByteArray("{cube-asset}\0", 13));
    ASSERT_TRUE(view->importDroppedAssets(&single));
    EXPECT_EQ(modelCount(), 1);
    // A single asset is not wrapped into a group, so its step bears another label than the lists
    // do.
    EXPECT_NE(newestUndoLabel(), "Import Geometry Assets");
    EXPECT_FALSE(newestUndoLabel().empty());

    // A list claiming more entries than its bytes hold imports nothing, and
    // unknown keys are skipped silently.
    const size_t steps = workspace.undoQueue().size();
    QMimeData damaged;
    QByteArray bytes = CanvasAssetsPayload::write({{"Geometry", "{cube-asset}"}});
    // Overwriting the first byte raises the number of entries claimed, while the data still holds
    // one.
    bytes[0] = char(9);
    damaged.setData(QStageGLWidget::kAssetsMimeType, bytes);
    // True says that the format is one the stage takes, not that something was imported.
    EXPECT_TRUE(view->importDroppedAssets(&damaged));
    QMimeData unknown;
    unknown.setData(QStageGLWidget::kGeometryAssetMimeType, QByteArray("{gone}"));
    EXPECT_TRUE(view->importDroppedAssets(&unknown));
    // Still the model from the single drop; the next two lines show that neither a step nor a box
    // was added either.
    EXPECT_EQ(modelCount(), 1);
    EXPECT_EQ(workspace.undoQueue().size(), steps);
    EXPECT_EQ(boxes.size(), 1u);

    // Neither format: not a drop for the stage.
    QMimeData text;
    text.setText("Cube.obj");
    // False, so the caller can leave such a drop to others.
    EXPECT_FALSE(view->importDroppedAssets(&text));

    // A drop from outside this application is refused whatever it carries.
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &single, Qt::LeftButton, Qt::NoModifier);
    // The event carries the asset that was imported above, but it has no source widget. The
    // refusal must therefore come from its origin and not from its data.
    QCoreApplication::sendEvent(view, &drop);
    EXPECT_EQ(modelCount(), 1);
    EXPECT_EQ(workspace.undoQueue().size(), steps);
}

// Three models name two files between them. The progress counter and the project's cache show that
// the shared file was read for one of its two models and reused for the other.
TEST_F(StageViewsTest, ShowingAPanelsStageReadsEachModelFileOnceBehindTheProgressSheet) {
    switchMode(true);
    const std::string shared = folder.path().toStdString() + "/shared.obj";
    const std::string single = folder.path().toStdString() + "/single.obj";
    // One triangle each, the least that still gives a model to load.
    for (const std::string& path : {shared, single})
        std::ofstream(path) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    std::vector<std::shared_ptr<StageEntryModel>> models;
    for (const std::string& path : {shared, shared, single}) {
        auto model = std::make_shared<StageEntryModel>("model");
        // With no library set, the file name is taken as a full path.
        model->referenceLibrary.clear();
        model->referenceFilename = path;
        stage->addEntryToRoot(model);
        models.push_back(model);
    }
    // Set to a value that no finished load leaves, so that the 2 found below must come from this
    // update.
    g_QLoadStageModelReferencesProgressBarThreadProgress = -1;
    workspace.updateStageElements(workspace.panel(), true);
    // Two files, two parallel reads; the second entry of the shared file
    // takes it from the cache.
    EXPECT_EQ(g_QLoadStageModelReferencesProgressBarThreadProgress.load(), 2);
    // All three must hold their geometry, whichever of them caused the read.
    for (const auto& model : models)
        EXPECT_TRUE(model->referenceLoaded());
    Project* project = g_customApplication->project();
    ASSERT_EQ(project->cachedStageModels().count(shared), 1u);
    // The entry is filed under the path, and its number matches the two models that name this
    // file.
    EXPECT_EQ(project->cachedStageModels().at(shared).first, 2);
}

// Eight entries naming one file the reader refuses: one read, the others
// take its refusal, and the box says the reason once for the eight.
TEST_F(StageViewsTest, EntriesSharingARefusedFileReadItOnceAndTheBoxSaysItOnce) {
    switchMode(true);
    const std::string shared = folder.path().toStdString() + "/refused.obj";
    std::ofstream(shared) << "v 1 2\nf 9 9 9\n";
    std::vector<std::shared_ptr<StageEntryModel>> models;
    // Added from 7 down to 0, so that the rising order expected in the details cannot simply be
    // the order of adding.
    for (int i = 7; i >= 0; --i) {
        auto model = std::make_shared<StageEntryModel>("Prop " + std::to_string(i));
        model->referenceLibrary.clear();
        model->referenceFilename = shared;
        stage->addEntryToRoot(model);
        models.push_back(model);
    }
    QString informative, details;
    // Replaces the fixture's callback, because this test needs the informative and the detailed
    // text separately.
    workspace.setMessageBoxAnswerer([&](QMessageBox& box) -> QAbstractButton* {
        boxes.push_back(box.text());
        informative = box.informativeText();
        details = box.detailedText();
        return box.defaultButton();
    });
    std::ostringstream log;
    std::ostream* previous = out;
    // From here until the pointer is put back, the log lines of the load land in the local stream
    // and can be counted.
    out = &log;
    workspace.updateStageElements(workspace.panel(), true);
    out = previous;
    const auto count = [&](const std::string& line) {
        const std::string text = log.str();
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("  Load Ref: " + shared), 1u) << log.str();
    // Eight entries less the one that read the file.
    EXPECT_EQ(count("  Refused in this load: " + shared), 7u) << log.str();
    for (const auto& model : models) {
        EXPECT_FALSE(model->referenceLoaded());
        // The entries that did not read the file carry the same reason as the one that did, not an
        // empty or shortened one.
        EXPECT_EQ(model->loadErrors(), models.front()->loadErrors());
    }
    ASSERT_EQ(boxes.size(), 1u);
    // The box must have as many line breaks as the reason itself, so the sentence about the eight
    // adds no lines and the reason is not repeated.
    EXPECT_EQ(informative.count('\n'), QString::fromStdString(models.front()->loadErrors()).count('\n'))
        << informative.toStdString();
    EXPECT_TRUE(informative.startsWith("8 Stage Assets' reference files could not be read: ")) << informative.toStdString();
    EXPECT_EQ(informative.count(QString::fromStdString(shared)), 1) << informative.toStdString();
    // The eight, in order, in the details.
    qsizetype at = 0;
    for (int i = 0; i < 8; ++i) {
        // Each name is searched from the place of the one before, so names out of order are not
        // found. A missing name gives -1 and fails the check below.
        const qsizetype next = details.indexOf("    Prop " + QString::number(i), at);
        EXPECT_GT(next, at) << i << " " << details.toStdString();
        // Keeps the position from falling back to -1 after a miss, so the later names are still
        // judged from the right place.
        at = std::max(at, next);
    }

    // The next update that asks for them anew does not read the file again.
    boxes.clear();
    workspace.updateStageElements(workspace.panel(), false);
    EXPECT_TRUE(boxes.empty());
}

// Fifty files refused for the one reason (the plug-in that reads them is
// not there) and one for its own: two lines, the fifty counted, their names
// sorted in the details, and the box within the screen.
TEST_F(StageViewsTest, ManyFilesRefusedForOneReasonMakeOneLineInABoxThatFitsTheScreen) {
    switchMode(true);
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) {
        // As 37 and 50 have no common factor, i * 37 % 50 gives every number from 0 to 49 once,
        // but shuffled: 0, 37, 24, 11 and so on. The files are thus added out of order.
        const std::string path = folder.path().toStdString() + "/shot-" + std::to_string(1000 + (i * 37) % 50) + ".abc";
        std::ofstream(path) << "not read";
        // The label is the file name without folder and extension, such as shot-1037.
        auto model = std::make_shared<StageEntryModel>(G3D::FilePath::base(path));
        model->referenceLibrary.clear();
        model->referenceFilename = path;
        stage->addEntryToRoot(model);
        names.push_back(model->label());
    }
    const std::string broken = folder.path().toStdString() + "/broken.obj";
    std::ofstream(broken) << "v 1 2\nf 9 9 9\n";
    // Fails in its own way, through a file whose format can be read but whose content cannot, so
    // it must not be counted with the fifty.
    auto odd = std::make_shared<StageEntryModel>("Odd");
    odd->referenceLibrary.clear();
    odd->referenceFilename = broken;
    stage->addEntryToRoot(odd);
    // All numbers have four digits, so the order of the text is also the order of the numbers.
    std::sort(names.begin(), names.end());

    QString informative, details;
    int height = 0, available = 0;
    workspace.setMessageBoxAnswerer([&](QMessageBox& box) -> QAbstractButton* {
        boxes.push_back(box.text());
        informative = box.informativeText();
        details = box.detailedText();
        // A box has no true frame until it is on the screen. It is shown, events are handled so
        // that the layout is done, then it is measured and hidden before the answer is given.
        box.show();
        QCoreApplication::processEvents();
        height = box.frameGeometry().height();
        available = box.screen()->availableGeometry().height();
        box.hide();
        return box.defaultButton();
    });
    workspace.updateStageElements(workspace.panel(), true);
    ASSERT_EQ(boxes.size(), 1u);
    // Empty lines are dropped, so the count is that of the reasons and not of the spacing between
    // them.
    const QStringList lines = informative.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 2) << informative.toStdString();
    // The path gives way to an ellipsis, as the fifty files share the sentence but not the name.
    EXPECT_TRUE(informative.contains("50 Stage Assets' reference files could not be read: The model parser plug-in "
                                     "QuarvelPluginAlembic is not available; \u2026 was not read."))
        << informative.toStdString();
    EXPECT_TRUE(informative.contains("Stage Asset \"Odd\" reference file could not be read: ")) << informative.toStdString();
    qsizetype at = 0;
    for (const std::string& name : names) {
        // Includes the indent before the name and the bracket after it, so a name cannot match
        // inside a longer one or in a path.
        const qsizetype next = details.indexOf("    " + QString::fromStdString(name) + "  (", at);
        EXPECT_GE(next, at) << name << "\n" << details.toStdString();
        at = std::max(at, next);
    }
    // A height of 0 would mean that no box was measured, and it would pass the comparison with the
    // screen below.
    EXPECT_GT(height, 0);
    EXPECT_LE(height, available);
}

// Dropping several model files draws the stage once, after the reads,
// though the progress sheet turns the event loop between them.
TEST_F(StageViewsTest, ADropOfSeveralModelFilesDrawsTheStageOnceAfterItsReads) {
    switchMode(true);
    addCube();
    std::vector<CanvasAssetsPayload::Entry> dropped;
    // Four keys for one file of the library, which makes four assets and so four models.
    for (int i = 0; i < 4; ++i) {
        const std::string key = "{drop-" + std::to_string(i) + "}";
        addAsset(key, AssetEntryTypeGeometry, "Cube.obj");
        dropped.push_back({"Geometry", key});
    }
    QMimeData list;
    list.setData(QStageGLWidget::kAssetsMimeType, CanvasAssetsPayload::write(dropped));
    QStageGLWidget* view = stageView()->primaryGLWidget();
    // Every frame asked for before the drop drawn.
    QTRY_VERIFY_WITH_TIMEOUT(!stageView()->framePending(), 10000);
    const int before = stageView()->framesDrawn();
    ASSERT_TRUE(view->importDroppedAssets(&list));
    // The four dropped models and the cube.
    EXPECT_EQ(modelCount(), 5);
    EXPECT_EQ(newestUndoLabel(), "Import Geometry Assets");
    // Compared right after the import returns: the frame it asked for must still be waiting, not
    // drawn already.
    EXPECT_EQ(stageView()->framesDrawn(), before) << "the stage drew between the reads";
    EXPECT_TRUE(stageView()->framePending());
    // The waiting frame comes through the event loop, which this line lets run for up to ten
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(stageView()->framesDrawn() > before, 10000);
    for (int i = 0; i < 4; ++i)
        g_customApplication->assets().erase("{drop-" + std::to_string(i) + "}");
}

TEST_F(StageViewsTest, TheStageToolbarShowsInStageModeAndSetsTheLayout) {
    auto* toolbar = qobject_cast<QStageToolbarWidget*>(workspace.toolbarWidget()->stageToolbarWidget());
    ASSERT_TRUE(toolbar);
    // The project opens on the canvas, where the stage toolbar stays hidden.
    EXPECT_FALSE(toolbar->isVisible());
    switchMode(true);
    EXPECT_TRUE(toolbar->isVisible());
    // Buttons are found by their object names, so renaming one in the toolbar breaks this lookup
    // at run time and not when compiling.
    auto button = [&](const char* name) { return toolbar->findChild<QToolButton*>(name); };
    const struct {
        const char* name;
        QStageViewWidget::LayoutMode mode;
    } rows[] = {{"layoutVerticalToolButton", QStageViewWidget::LayoutVertical},
                {"layoutHorizontalToolButton", QStageViewWidget::LayoutHorizontal},
                {"layoutQuadToolButton", QStageViewWidget::LayoutQuad},
                {"layoutSingleToolButton", QStageViewWidget::LayoutSingle}};
    // After each click all four buttons are looked at, so a second one left checked is noticed as
    // well as the right one missing.
    for (const auto& r : rows) {
        QTest::mouseClick(button(r.name), Qt::LeftButton);
        EXPECT_EQ(stageView()->layoutMode(), r.mode) << r.name;
        for (const auto& other : rows)
            EXPECT_EQ(button(other.name)->isChecked(), other.mode == r.mode) << r.name << " " << other.name;
    }
    // The views of the layout are the ones shown.
    QTest::mouseClick(button("layoutQuadToolButton"), Qt::LeftButton);
    EXPECT_TRUE(stageView()->quaternaryGLWidget()->isVisible());
    EXPECT_EQ(stageView()->quaternaryGLWidget()->activeCameraType(), StageCameraTop);

    toolbar->setShowLabels(false);
    // The setting for the labels is applied by this update, so it has to come before the
    // visibility is read.
    toolbar->updateUI();
    EXPECT_FALSE(toolbar->findChild<QLabel*>("label_24")->isVisible());
    EXPECT_FALSE(toolbar->findChild<QLabel*>("fileLabel")->isVisible());

    // After an edit undo is on; after its undo redo is.
    workspace.undoQueue().clear();
    workspace.redoQueue().clear();
    auto cube = addCube();
    stage->stageEntriesSelected() = {cube->uuid()};
    // Gives a real undoable edit; adding the cube leaves no step.
    stageView()->primaryGLWidget()->handleKeyPress(Qt::Key_Delete, Qt::NoModifier);
    toolbar->updateUI();
    EXPECT_TRUE(button("undoToolButton")->isEnabled());
    EXPECT_FALSE(button("redoToolButton")->isEnabled());
    QTest::mouseClick(button("undoToolButton"), Qt::LeftButton);
    toolbar->updateUI();
    // The only step has moved from the undo queue to the redo queue, so the two buttons trade
    // places.
    EXPECT_FALSE(button("undoToolButton")->isEnabled());
    EXPECT_TRUE(button("redoToolButton")->isEnabled());
}

} // namespace

} // namespace QStageGLWidgetTestCases
