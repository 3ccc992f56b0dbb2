// Object editing through a real stage view: the manipulator's placement,
// drags with their live preview and single command, a drag whose release
// is lost, picking clicks, overlay drags and the magic transform.

#include "UI/Workspaces/QStageGLWidget.h"

#include "../Stage/StageCubeScene.h"
#include "Base/BinaryOutput.h"
#include "Base/GL/StageRenderDevice.h"
#include "Commands-Qt/Stage/TransformObjectCommand.h"
#include "Commands-Qt/WorkspaceModeCommands.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "Core/StageToolsSettings.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "UI/QCustomApplication.h"
#include "UI/Stage/MagicTransformUtils.h"
#include "UI/Stage/StageCameraNavigation.h"
#include "UI/Stage/StageLumbrelApp.h"
#include "UI/Stage/TransformManipulator.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "Viewport/OpenGLOffscreenBuffer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QOffscreenSurface>
#include <QWheelEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <cmath>
#include <functional>

namespace QStageGLWidgetEditingTestCases {

namespace {

// Each test gets a real window holding a new 64 by 32 project, switched to stage mode, with one
// cube at the origin. The tests send Qt mouse events to the view and compare two states: the frame
// of an entry's entity, which follows a drag at once, and the entry's own transform, which changes
// when the drag ends. The undo queue starts empty, so its size counts the commands a test has
// caused.
class StageEditingTest : public ::testing::Test {
protected:
    // The order matters: the workspace has to be registered and shown before the project is made,
    // the stage comes from the new project's panel, and the view can be used only once it is
    // exposed. After a skip or a failed assertion here the test body is not run, but TearDown is,
    // with some of the pointers still null.
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the stage views need the X display (run under xvfb-run -a)";
        ASSERT_TRUE(folder.isValid());
        g_customApplication->setWorkspace(&window, &workspace);
        // Message boxes are answered with their default button, so none of them waits for a user.
        workspace.setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* { return box.defaultButton(); });
        window.resize(900, 700);
        window.setCentralWidget(&workspace);
        window.show();
        // The new-project dialog is filled in through the object names of its fields and accepted
        // without being run. A field renamed in the dialog makes findChild return null here.
        workspace.setDialogRunner([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Stage");
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("64");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("32");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(24.0);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(workspace.newProject());
        stage = workspace.panel()->stage(true);
        ASSERT_TRUE(stage);
        tools = g_customApplication->stageToolsSettings().get();
        // The tool settings belong to the application and are shared by all tests, so their values
        // are kept for TearDown. The cast selects the assignment of the base class, since
        // SavedTools is a different type from the object copied.
        static_cast<StageToolsSettings&>(saved) = *tools;
        // The tool and the modes that the move tests depend on are set explicitly, so that values
        // left in the settings cannot change their result.
        tools->setCurrentTool(StageToolModeMove);
        tools->setTranslateAxisMode(StageToolAxisModeWorld);
        tools->setTranslateManipTransformMode(StageToolTransformModeAsGroup);
        tools->setTranslateManipLocationMode(StageToolManipLocationModeLastSelected);
        workspace.execAndAddUndoPoint(new SwitchToStageModeCommand(), "");
        cube = std::make_shared<StageEntryModel>("cube");
        cube->setArticulatedModel(StageCube::cubeModel(G3D::Color3(1, 1, 1)));
        stage->addEntryToRoot(cube);
        stage->addStagetoLumbrelScene();
        StageCube::placeCamera(*stage->panelCamera());
        stage->panelCamera()->cameraRenderMode = StageEntryCameraRenderModeFast;
        ASSERT_TRUE(workspace.gl() && workspace.gl()->stageViewWidget());
        view = workspace.gl()->stageViewWidget()->primaryGLWidget();
        // Mouse events and GL drawing need a window that is really on screen. The sync and the
        // event pass after it let the events of showing it be handled before a test starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 5000));
        QGuiApplication::sync();
        QCoreApplication::processEvents();
        // The switch to stage mode was itself added as an undo point. Clearing the queue last lets
        // a test expect exactly one command after one edit.
        workspace.undoQueue().clear();
    }
    // Runs after a skipped or failed SetUp as well, so it must cope with a project that was never
    // made and with tools still null.
    void TearDown() override {
        if (tools)
            *tools = static_cast<const StageToolsSettings&>(saved);
        if (g_customApplication->projectPanelManager()) {
            if (Project* open = g_customApplication->project()) {
                // The test's edits are not to count as unsaved changes, so each panel and then the
                // project are marked unchanged before the project is closed.
                for (const auto& panel : open->panels())
                    if (panel)
                        panel->setChangedSinceSave(false);
                open->setChangedSinceSave(false);
            }
            workspace.closeProject(false, false);
        }
        // The modifiers override lives in the application and would otherwise still hold Shift or
        // no modifier for the next test.
        g_customApplication->setKeyboardModifiersOverride(std::nullopt);
        // The application holds plain pointers to two fixture members, so they are cleared before
        // those members are destroyed.
        g_customApplication->setWorkspace(nullptr, nullptr);
        // setCentralWidget handed the workspace to the window, yet it is a member of the fixture.
        // Taking it back leaves its destruction to the fixture alone.
        window.takeCentralWidget();
    }

    TransformManipulator& manipulator() { return *view->transformManipulator(); }
    // The manipulator as this view shows it: placed and projected.
    void projectManipulator() {
        // Placing the manipulator is not enough for a press: the screen lines of its handles come
        // from the render call below, which needs the view's context current and the camera's
        // projection set. Call this after changing the selection or the tool and before
        // handlePoint.
        view->updateTransformMaipulator();
        QOpenGLContext* ctx = view->context();
        // A failed assertion in a helper returns from the helper only; the test that called it
        // goes on.
        ASSERT_TRUE(ctx->makeCurrent(view));
        G3D::RenderDevice* rd = workspace.gl()->stageRenderDevice().get();
        // The push and the pop must stay paired, so that the window size, viewport and projection
        // set here do not leak into the next frame drawn with the shared device.
        rd->pushState();
        rd->setWindowSize(view->width(), view->height());
        rd->setViewport(G3D::Rect2D::xywh(0, 0, float(view->width()), float(view->height())));
        view->lumbrelApp()->setupCameraProjection(rd, stage->panelCamera(), 64, 32, false);
        manipulator().render(rd, stage->panelCamera(), 1.0f, view->stagePixelRatio(), false);
        rd->popState();
        ctx->doneCurrent();
    }
    // The middle of a handle's screen line, in window coordinates.
    QPoint handlePoint(int handle) {
        // Takes the first segment of the handle's first screen line, so projectManipulator must
        // have run for the current placement. With ends at (200, 100) and (300, 100) and a pixel
        // ratio of 2, the sum is (500, 200), halved to (250, 100) and divided by the ratio to
        // (125, 50).
        const auto& seg = manipulator().geometry(handle).screenPolyLines()[0].segment(0);
        const G3D::Vector2 p = (seg.point(0) + seg.point(1)) * 0.5f / view->stagePixelRatio();
        return QPoint(int(p.x), int(p.y));
    }
    // Projects through the panel camera, the one the view shows, and divides by the pixel ratio as
    // handlePoint does. The fraction is cut off, so the result can lie up to a pixel away from the
    // exact point.
    QPoint windowPoint(const G3D::Vector3& world) {
        G3D::Rect2D viewport = G3D::Rect2D::xywh(0, 0, float(view->width()), float(view->height()));
        const G3D::Vector3 p = stage->panelCamera()->camera()->project(world, viewport) / view->stagePixelRatio();
        return QPoint(int(p.x), int(p.y));
    }
    // The whole stage as it would be written out, used to show that an undo restores everything
    // and not just the translation. A failed write is reported as a test failure, but the bytes
    // written so far are still returned.
    std::vector<uint8_t> streamBytes() {
        G3D::BinaryOutput output;
        std::string errors;
        EXPECT_TRUE(stage->streamOut(output, errors)) << errors;
        return std::vector<uint8_t>(output.getCArray(), output.getCArray() + output.size());
    }
    // Whether the lit cube covers a window point after one paint.
    bool litAt(const QPoint& p) {
        // Paints straight into the view's context instead of waiting for a frame, then reads one
        // pixel from the back buffer of the window. If the context cannot be made current the
        // answer is false, the same as for an unlit point.
        QOpenGLContext* ctx = view->context();
        if (!ctx->makeCurrent(view))
            return false;
        view->paintCompatibilityGL();
        const float ratio = view->stagePixelRatio();
        const int H = int(float(view->QWindow::height()) * ratio);
        uint8_t rgba[4] = {0, 0, 0, 0};
        QOpenGLFunctions* f = ctx->functions();
        f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ctx->extraFunctions()->glReadBuffer(GL_BACK);
        // GL counts rows from the bottom and the window from the top, so the row is flipped. With
        // H at 700 and a ratio of 1, window row 100 is read as GL row 599.
        f->glReadPixels(int(float(p.x()) * ratio), H - 1 - int(float(p.y()) * ratio), 1, 1, GL_RGBA,
                        GL_UNSIGNED_BYTE, rgba);
        ctx->doneCurrent();
        // The white cube faces the headlight; the background is mid grey.
        return int(rgba[0]) + rgba[1] + rgba[2] > 3 * 220;
    }
    // Gives the entries named by the newest command, or null if the queue is empty or that command
    // is not an object transform. An empty list is a different answer: a transform was recorded,
    // but for no entries. The pointer refers into the command, so it is valid only while the
    // command stays in the queue.
    const std::deque<std::string>* recordedUuids() {
        if (workspace.undoQueue().empty())
            return nullptr;
        auto* command = dynamic_cast<TransformObjectCommand*>(workspace.undoQueue().back().get());
        return command ? &command->entryUuids() : nullptr;
    }

    // Members are destroyed in reverse order, so the folder with the project files outlives the
    // window and the workspace, and the workspace goes before the window that is its parent.
    QTemporaryDir folder;
    QWorkspaceWindow window;
    QWorkspaceWidget workspace{&window};
    Stage* stage = nullptr;
    StageToolsSettings* tools = nullptr;
    // Holds values only: loading and saving do nothing, so keeping a copy of the settings never
    // touches what is stored.
    struct SavedTools : StageToolsSettings {
        void load(const std::string&) override {}
        void save(const std::string&) override {}
    };
    SavedTools saved;
    std::shared_ptr<StageEntryModel> cube;
    QStageGLWidget* view = nullptr;
};

// Follows one drag through all its stages: a preview seen in the entity and on screen but not in
// the entry, one command on release, then undo, redo and undo again. It ends undone so that the
// stage can be compared byte by byte with its state before the press.
TEST_F(StageEditingTest, ADragMovesOnlyTheEngineFrameUntilReleaseRecordsOneUndoableStep) {
    stage->stageEntriesSelected() = {cube->uuid()};
    projectManipulator();
    ASSERT_TRUE(manipulator().enabled());
    const std::vector<uint8_t> before = streamBytes();
    const QPoint press = handlePoint(TransformManipulator::MoveX);

    QTest::mousePress(view, Qt::LeftButton, {}, press);
    ASSERT_TRUE(manipulator().dragging());
    ASSERT_EQ(view->contextMode(), int(StageToolModeMove));
    // An eighth of the view's width, whatever size the layout gives it.
    const QPoint to = press + QPoint(view->width() / 8, 0);
    QTest::mouseMove(view, to);
    // The preview's position is the reference for everything that follows: the release has to
    // store it, and redo has to return to it.
    const float moved = cube->entity()->frame().translation.x;
    // The distance also makes the pixel checks meaningful. The point tested sits half the drag
    // beyond the cube's old edge at 0.5: with a drag of 0.4 it lies at 0.7, between the old edge
    // and the new one at 0.9.
    ASSERT_GT(moved, 0.2f);
    EXPECT_EQ(cube->translation(), G3D::Vector3::zero());
    // Right of where the cube stands, inside where it is drawn, and off the
    // manipulator's X arrow.
    const QPoint beyond = windowPoint(G3D::Vector3(0.5f + moved * 0.5f, 0.35f, 0.5f));
    EXPECT_TRUE(litAt(beyond));
    EXPECT_TRUE(workspace.undoQueue().empty());

    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    EXPECT_FALSE(manipulator().dragging());
    EXPECT_NEAR(cube->translation().x, moved, 1e-4f);
    EXPECT_NEAR(cube->translation().y, 0.0f, 1e-5f);
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    // The manipulator stands on the moved entry again.
    EXPECT_NEAR(manipulator().controlFrame().translation.x, moved, 1e-4f);

    workspace.undoCommand();
    // The handles follow the undo, with the pointer still over the view.
    EXPECT_NEAR(manipulator().controlFrame().translation.x, 0.0f, 1e-5f);
    workspace.redoCommand();
    EXPECT_NEAR(manipulator().controlFrame().translation.x, moved, 1e-4f);
    workspace.undoCommand();
    const std::vector<uint8_t> after = streamBytes();
    // The sizes are compared first, which keeps the index of the loop within both buffers.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], before[i]) << "byte " << i;
    EXPECT_EQ(cube->translation(), G3D::Vector3::zero());
    EXPECT_NEAR(cube->entity()->frame().translation.x, 0.0f, 1e-6f);
    // The same point that was lit during the drag shows background again, so the undo has reached
    // the picture and not just the data.
    EXPECT_FALSE(litAt(beyond));
}

// A busy window finds many motion events queued at once: they are all
// applied, draw no frame while they are handled, and share one frame drawn
// afterwards with the last of them; the release records that position.
TEST_F(StageEditingTest, MovesQueuedInOneTurnShareOneFrameThatShowsTheLastOfThem) {
    stage->stageEntriesSelected() = {cube->uuid()};
    projectManipulator();
    const QPoint press = handlePoint(TransformManipulator::MoveX);
    QTest::mousePress(view, Qt::LeftButton, {}, press);
    ASSERT_TRUE(manipulator().dragging());
    // Nothing may be waiting to be drawn here, or a frame left over from the press would be
    // counted as one caused by the moves.
    ASSERT_FALSE(view->framePending());

    const int steps = 20;
    const QPoint to = press + QPoint(view->width() / 8, 0);
    const uint64_t before = view->paintedFrames();
    for (int i = 1; i <= steps; ++i) {
        // Spreads the moves evenly from the press to the end point. In a view 800 wide the drag is
        // 100 pixels long and each move adds 5.
        const QPointF at = QPointF(press) + QPointF(to - press) * (double(i) / steps);
        // The event queue takes ownership of a posted event, hence the plain new. The left button
        // is listed as held, because a move without it would end the drag as a lost release does.
        QCoreApplication::postEvent(view, new QMouseEvent(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton,
                                                          Qt::LeftButton, Qt::NoModifier));
    }
    // Delivered in one go, as one turn of the loop delivers what is queued.
    QCoreApplication::sendPostedEvents(view, QEvent::MouseMove);
    EXPECT_EQ(view->paintedFrames(), before) << "handling the moves drew no frame";
    ASSERT_TRUE(view->framePending());
    const float moved = cube->entity()->frame().translation.x;
    EXPECT_GT(moved, 0.2f) << "every move was applied, up to the last";

    // Lets the event loop run until the frame has been drawn, or gives up after ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->framePending(); }, 10000));
    EXPECT_GE(view->paintedFrames(), before + 1) << "the frame asked for was drawn";
    // One paint beyond the requested one is tolerated; a paint for each move would give twenty.
    EXPECT_LE(view->paintedFrames(), before + 2) << "and the twenty moves cost no more";
    EXPECT_FLOAT_EQ(cube->entity()->frame().translation.x, moved);

    // The release is at the point of the last move, so the recorded translation has to equal the
    // preview read before the frame was drawn.
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    EXPECT_NEAR(cube->translation().x, moved, 1e-4f);
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
}

// Wheel steps and change notifications that a busy window finds queued at
// once each ask for a frame: they are all applied, none draws while they are
// handled, and one frame afterwards shows the last of them.
TEST_F(StageEditingTest, WheelStepsAndNotificationsQueuedInOneTurnShareOneFrame) {
    const std::shared_ptr<StageEntryCamera> camera = stage->panelCamera();
    const QPointF at(view->geometry().width() / 2.0, view->geometry().height() / 2.0);
    // A case queues its events when called and names their type, so that the loop can deliver
    // exactly those and nothing else.
    struct Case {
        const char* what;
        std::function<void()> queue;
        QEvent::Type type;
    };
    const Case cases[] = {
        {"twenty wheel steps",
         [&] {
             for (int i = 0; i < 20; ++i)
                 QCoreApplication::postEvent(view, new QWheelEvent(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                                                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                                                   false));
         },
         QEvent::Wheel},
        {"twenty panel-changed notifications",
         [&] {
             for (int i = 0; i < 20; ++i)
                 QMetaObject::invokeMethod(
                     g_customApplication, [] { g_customApplication->updateUI_panelChanged(); }, Qt::QueuedConnection);
         },
         QEvent::MetaCall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case, or the setup, may still have a frame waiting. It must be drawn before
        // the count is taken.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->framePending(); }, 10000));
        const G3D::CoordinateFrame cameraBefore = camera->camera()->frame();
        const uint64_t before = view->paintedFrames();
        c.queue();
        // Delivered in one go, as one turn of the loop delivers what is queued.
        QCoreApplication::sendPostedEvents(c.type == QEvent::Wheel ? static_cast<QObject*>(view) : g_customApplication,
                                           c.type);
        EXPECT_EQ(view->paintedFrames(), before) << "handling them drew no frame";
        ASSERT_TRUE(view->framePending());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->framePending(); }, 10000));
        EXPECT_GE(view->paintedFrames(), before + 1) << "the frame asked for was drawn";
        EXPECT_LE(view->paintedFrames(), before + 2) << "and the twenty cost no more";
        // Only the wheel moves the camera. For the notifications the frame counts are the whole
        // check.
        if (c.type == QEvent::Wheel) {
            const float moved = (camera->camera()->frame().translation - cameraBefore.translation).length();
            EXPECT_GT(moved, 0.0f) << "the wheel steps were applied";
        }
    }
}

TEST_F(StageEditingTest, ADragWhoseReleaseIsLostEndsAsAReleaseDoes) {
    stage->stageEntriesSelected() = {cube->uuid()};
    projectManipulator();
    const QPoint press = handlePoint(TransformManipulator::MoveX);
    QTest::mousePress(view, Qt::LeftButton, {}, press);
    QTest::mouseMove(view, press + QPoint(30, 0));
    ASSERT_TRUE(manipulator().dragging());
    // Read before the button is lost; this is the value the drag has to leave in the entry.
    const float shown = cube->entity()->frame().translation.x;
    // The button came up over another window: the next move arrives
    // without it.
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_FALSE(QGuiApplication::mouseButtons() & Qt::LeftButton);
    // The move goes to the same point as the one before, so ending the drag is the only thing left
    // for it to do.
    QTest::mouseMove(view, press + QPoint(30, 0));
    EXPECT_FALSE(manipulator().dragging());
    EXPECT_NEAR(cube->translation().x, shown, 1e-4f);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    // A release that arrives late finds no drag and must not record a second command.
    QTest::mouseRelease(view, Qt::LeftButton, {}, press + QPoint(30, 0));
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
}

TEST_F(StageEditingTest, APressAndReleaseWithoutMovementRecordsEveryUnlockedSelectedEntry) {
    auto other = std::make_shared<StageEntryNull>("other");
    auto locked = std::make_shared<StageEntryNull>("locked");
    locked->setLocked(true);
    stage->addEntryToRoot(other);
    stage->addEntryToRoot(locked);
    // The locked entry stands between the two others, so the expected list shows both that it is
    // left out and that the rest keep their order of selection. The cube comes last because the
    // manipulator is placed on the last selected entry.
    stage->stageEntriesSelected() = {other->uuid(), locked->uuid(), cube->uuid()};
    projectManipulator();
    const QPoint press = handlePoint(TransformManipulator::MoveX);
    QTest::mousePress(view, Qt::LeftButton, {}, press);
    QTest::mouseRelease(view, Qt::LeftButton, {}, press);
    // A click on a move handle records a command even though nothing moved, and the cube's
    // translation stays zero.
    ASSERT_NE(recordedUuids(), nullptr);
    EXPECT_EQ(*recordedUuids(), (std::deque<std::string>{other->uuid(), cube->uuid()}));
    EXPECT_EQ(cube->translation(), G3D::Vector3::zero());
}

TEST_F(StageEditingTest, AsAGroupAParentAndItsChildRecordOnlyTheParentAsObjectsBoth) {
    // Every pass adds a fresh parent and child and clears the queue, so the command examined is
    // the one from this pass.
    for (StageToolTransformMode mode : {StageToolTransformModeAsGroup, StageToolTransformModeAsObjects}) {
        auto parent = std::make_shared<StageEntryNull>("parent");
        auto child = std::make_shared<StageEntryNull>("child");
        stage->addEntryToRoot(parent);
        stage->addEntryToParent(parent, child);
        tools->setTranslateManipTransformMode(mode);
        stage->stageEntriesSelected() = {parent->uuid(), child->uuid()};
        workspace.undoQueue().clear();
        projectManipulator();
        const QPoint press = handlePoint(TransformManipulator::MoveX);
        QTest::mousePress(view, Qt::LeftButton, {}, press);
        QTest::mouseRelease(view, Qt::LeftButton, {}, press);
        ASSERT_NE(recordedUuids(), nullptr);
        // As a group, the child is carried along by its parent and is not listed itself. As
        // objects, both are listed in the order they were selected.
        if (mode == StageToolTransformModeAsGroup) {
            EXPECT_EQ(*recordedUuids(), std::deque<std::string>{parent->uuid()});
        } else {
            EXPECT_EQ(*recordedUuids(), (std::deque<std::string>{parent->uuid(), child->uuid()}));
        }
    }
}

TEST_F(StageEditingTest, TheRotateToolsCentrePlacementIsTheMeanOfThePivotsAndScaleUsesTheScalePivots) {
    auto group = std::make_shared<StageEntryNull>("group");
    auto a = std::make_shared<StageEntryNull>("a");
    auto b = std::make_shared<StageEntryNull>("b");
    // The group's offset shows that pivots are averaged in world space: a's own translation of 1
    // becomes 11 through its parent.
    group->setTranslation(G3D::Vector3(10, 0, 0));
    a->setTranslation(G3D::Vector3(1, 0, 0));
    a->setRotationPivotPoint(G3D::Vector3(0, 2, 0));
    a->setScalePivotPoint(G3D::Vector3(0, 0, 4));
    b->setTranslation(G3D::Vector3(-1, 0, 0));
    stage->addEntryToRoot(group);
    stage->addEntryToParent(group, a);
    stage->addEntryToRoot(b);
    stage->stageEntriesSelected() = {a->uuid(), b->uuid()};
    tools->setRotateManipLocationMode(StageToolManipLocationModeSelectionCenter);
    tools->setScaleManipLocationMode(StageToolManipLocationModeSelectionCenter);
    struct Case {
        StageToolMode tool;
        G3D::Vector3 centre;
    };
    // a's pivot lies at (11, 2, 0) (rotate) or (11, 0, 4) (scale), b's at (-1, 0, 0).
    for (const Case& c : {Case{StageToolModeRotate, {5, 1, 0}}, Case{StageToolModeScale, {5, 0, 2}}}) {
        tools->setCurrentTool(c.tool);
        // Only the placement is read here, so updating it is enough and nothing has to be
        // rendered.
        view->updateTransformMaipulator();
        EXPECT_TRUE(manipulator().enabled());
        EXPECT_LT((manipulator().controlFrame().translation - c.centre).length(), 1e-5f) << int(c.tool);
    }
    // The look-at tool needs a camera last.
    tools->setCurrentTool(StageToolModeMoveLookAt);
    tools->setMoveLookAtMode(StageToolMoveLookAtModeLookAtPoint);
    view->updateTransformMaipulator();
    EXPECT_FALSE(manipulator().enabled());
}

TEST_F(StageEditingTest, ATenPixelWorldXOverlayDragMovesTheSelectionOneUnit) {
    stage->stageEntriesSelected() = {cube->uuid()};
    tools->setCurrentTool(StageToolModeSelect);
    // The translate pad is shown, and the press lands on its world X button.
    g_customApplication->preferences()->stage()->setShowTransformOverlay(true);
    // The hit test takes the scale of the overlay: the pixel ratio, halved while pixel doubling is
    // active. A ratio of 2 with doubling gives 1.
    const float s = view->stagePixelRatio() * (view->pixelDoublingActive() ? 0.5f : 1.0f);
    QPoint start(-1, -1);
    // Looks for the button by asking the hit test itself, row by row from the top and from right
    // to left, so the test does not depend on the pad's layout. A start with x at -1 means not
    // found yet, and both loops stop at the first hit on button 0.
    for (int y = 0; y < view->height() && start.x() < 0; ++y)
        for (int x = view->width() - 1; x >= 0 && start.x() < 0; --x)
            if (StageCameraNavigation::translateButtonAt(view->width(), s, G3D::Vector2(float(x), float(y))) == 0)
                start = QPoint(x, y);
    ASSERT_GE(start.x(), 0);
    QTest::mousePress(view, Qt::LeftButton, {}, start);
    ASSERT_TRUE(view->translateOverlayButtons()[0]);
    QTest::mouseMove(view, start + QPoint(10, 0));
    // Ten pixels to the right make one unit, so each pixel is worth 0.1. As with a handle, the
    // entry itself is still untouched.
    EXPECT_NEAR(cube->entity()->frame().translation.x, 1.0f, 1e-5f);
    EXPECT_EQ(cube->translation(), G3D::Vector3::zero());
    // Ends the overlay drag by calling its release handler directly. It reports that it handled
    // the release, stores the translation as one command and lets go of the button.
    EXPECT_TRUE(view->objectMouseOverlayRelease());
    EXPECT_NEAR(cube->translation().x, 1.0f, 1e-5f);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_FALSE(view->translateOverlayButtons()[0]);
}

TEST_F(StageEditingTest, AClickSelectsTheCubeAndAClickOnNothingClearsButNotWithShift) {
    tools->setCurrentTool(StageToolModeSelect);
    const QPoint onCube = windowPoint(G3D::Vector3(0, 0, 0.5f));
    const QPoint empty(10, 10);
    QTest::mouseClick(view, Qt::LeftButton, {}, onCube);
    EXPECT_EQ(stage->stageEntriesSelected(), std::deque<std::string>{cube->uuid()});
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    // Shift is given both in the event and through the application's override, so the two sources
    // agree.
    g_customApplication->setKeyboardModifiersOverride(Qt::ShiftModifier);
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, empty);
    EXPECT_EQ(stage->stageEntriesSelected(), std::deque<std::string>{cube->uuid()});
    // A click that leaves the selection as it was adds no command. The count is 1 after selecting
    // the cube, still 1 here, and 2 once the plain click has cleared the selection.
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    g_customApplication->setKeyboardModifiersOverride(Qt::NoModifier);
    QTest::mouseClick(view, Qt::LeftButton, {}, empty);
    EXPECT_TRUE(stage->stageEntriesSelected().empty());
    EXPECT_EQ(workspace.undoQueue().size(), 2u);
}

// The pick leaves its buffer in the hub; closing the project takes its GL
// objects out of the stage context with it.
TEST_F(StageEditingTest, ClosingTheProjectReleasesThePickingBuffer) {
    tools->setCurrentTool(StageToolModeSelect);
    QTest::mouseClick(view, Qt::LeftButton, {}, windowPoint(G3D::Vector3(0, 0, 0.5f)));
    ASSERT_EQ(stage->stageEntriesSelected(), std::deque<std::string>{cube->uuid()});
    WorkspaceGL* hub = workspace.gl();
    const OpenGLOffscreenTextureBuffer* picking = hub->selectionBuffer();
    ASSERT_TRUE(picking && !picking->empty());
    // The names are copied now because the buffer object itself is gone from the hub once the
    // project is closed.
    const unsigned framebuffer = picking->framebuffer();
    const unsigned colour = picking->colorTexture();
    const unsigned depth = picking->depthTexture();
    // A surface of its own lets the stage context be made current after the close without relying
    // on the view's window. It has to share the context's format.
    QOffscreenSurface surface;
    surface.setFormat(hub->stageGLContext()->format());
    surface.create();
    // Asks GL whether a name still belongs to a live object. The stage context must be current for
    // this, as names mean nothing outside their context or its share group.
    const auto alive = [&](unsigned name, bool texture) {
        QOpenGLContext* ctx = hub->stageGLContext();
        EXPECT_TRUE(ctx->makeCurrent(&surface));
        const bool is = texture ? ctx->functions()->glIsTexture(name) : ctx->functions()->glIsFramebuffer(name);
        ctx->doneCurrent();
        return is;
    };
    // Shows first that the three names are alive, so that a false answer after the close means
    // they were deleted and not that they were never valid.
    ASSERT_TRUE(alive(framebuffer, false));
    ASSERT_TRUE(alive(colour, true));
    ASSERT_TRUE(alive(depth, true));

    for (const auto& panel : g_customApplication->project()->panels())
        panel->setChangedSinceSave(false);
    g_customApplication->project()->setChangedSinceSave(false);
    ASSERT_TRUE(workspace.closeProject(false, false));
    EXPECT_EQ(hub->selectionBuffer(), nullptr);
    EXPECT_FALSE(alive(framebuffer, false));
    EXPECT_FALSE(alive(colour, true));
    EXPECT_FALSE(alive(depth, true));
}

TEST_F(StageEditingTest, AMagicClickPlacesTheSelectionOnTheSurfaceOnceAndAClickOnNothingDeselects) {
    auto marker = std::make_shared<StageEntryNull>("marker");
    // The marker starts well away from the cube, so reaching its front face can only be the work
    // of the click.
    marker->setTranslation(G3D::Vector3(3, 3, 0));
    stage->addEntryToRoot(marker);
    stage->stageEntriesSelected() = {marker->uuid()};
    tools->setCurrentTool(StageToolModeMagicTransform);
    tools->setMagicTransformActive(true);
    tools->setMagicTransformLock(false);
    tools->setMagicTransformTranslate(true);
    tools->setMagicTransformRotate(false);
    QTest::mouseClick(view, Qt::LeftButton, {}, windowPoint(G3D::Vector3(0, 0, 0.5f)));
    // The click falls on a whole pixel, so the surface point found is near the centre of the face
    // rather than exactly on it; the tolerance covers that.
    EXPECT_LT((marker->translation() - G3D::Vector3(0, 0, 0.5f)).length(), 0.05f);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    // Without the lock a single placement switches the magic transform off. With the lock, tested
    // next, it stays on for further clicks.
    EXPECT_FALSE(tools->magicTransformActive());

    // The placement empties the selection; choose the marker again.
    stage->stageEntriesSelected() = {marker->uuid()};
    tools->setMagicTransformActive(true);
    tools->setMagicTransformLock(true);
    QTest::mouseClick(view, Qt::LeftButton, {}, windowPoint(G3D::Vector3(0.2f, 0, 0.5f)));
    EXPECT_EQ(workspace.undoQueue().size(), 2u);
    EXPECT_TRUE(tools->magicTransformActive());

    // The locked placement may have emptied the selection too, and a click on nothing can only be
    // seen to deselect if something is selected. Deselecting adds the third command.
    stage->stageEntriesSelected() = {marker->uuid()};
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(stage->stageEntriesSelected().empty());
    EXPECT_EQ(workspace.undoQueue().size(), 3u);
}

TEST_F(StageEditingTest, AScaleHandleClickRecordsNoEntriesAndADragScalesAlongItsAxis) {
    stage->stageEntriesSelected() = {cube->uuid()};
    tools->setCurrentTool(StageToolModeScale);
    tools->setScaleAxisMode(StageToolAxisModeObject);
    tools->setScaleManipTransformMode(StageToolTransformModeAsObjects);
    projectManipulator();
    const QPoint press = handlePoint(TransformManipulator::ScaleX);
    QTest::mousePress(view, Qt::LeftButton, {}, press);
    ASSERT_EQ(manipulator().dragHandle(), TransformManipulator::ScaleX);
    QTest::mouseRelease(view, Qt::LeftButton, {}, press);
    ASSERT_NE(recordedUuids(), nullptr);
    // Unlike a click on a move handle, which lists the unlocked selected entries, a click on a
    // scale handle records a command whose list is empty.
    EXPECT_TRUE(recordedUuids()->empty());

    projectManipulator();
    // The first click changed nothing, so the earlier press point still lies on the handle.
    QTest::mousePress(view, Qt::LeftButton, {}, press);
    QTest::mouseMove(view, press + QPoint(30, 0));
    // During the drag the scale is shown by the manipulator while the entry keeps a scale of one.
    // The release has to store exactly the value shown, on x alone.
    const float shownScale = manipulator().controlScale().x;
    EXPECT_GT(shownScale, 1.0f);
    EXPECT_EQ(cube->scale(), G3D::Vector3::one());
    QTest::mouseRelease(view, Qt::LeftButton, {}, press + QPoint(30, 0));
    EXPECT_NEAR(cube->scale().x, shownScale, 1e-5f);
    EXPECT_FLOAT_EQ(cube->scale().y, 1.0f);
    // One command from the click without movement and one from the drag.
    EXPECT_EQ(workspace.undoQueue().size(), 2u);
}

TEST_F(StageEditingTest, TheLookAtToolInLookAtModeMovesTheCamerasLookAtPointByTheDrag) {
    std::shared_ptr<StageEntryCamera> other = stage->editCamera();
    // The camera stands at z 20 and looks at the origin. A manipulator found at the origin is
    // therefore on the look-at point and not on the camera.
    other->setTranslation(G3D::Vector3(0, 0, 20));
    other->setCameraLookAtPos(G3D::Vector3(0, 0, 0), true, true, G3D::Vector3::unitY());
    other->updateEntryFrame();
    stage->stageEntriesSelected() = {other->uuid()};
    tools->setCurrentTool(StageToolModeMoveLookAt);
    tools->setMoveLookAtMode(StageToolMoveLookAtModeLookAtPoint);
    tools->setLookAtAxisMode(StageToolAxisModeWorld);
    projectManipulator();
    ASSERT_TRUE(manipulator().enabled());
    EXPECT_LT(manipulator().controlFrame().translation.length(), 1e-5f);
    const QPoint press = handlePoint(TransformManipulator::MoveX);
    QTest::mousePress(view, Qt::LeftButton, {}, press);
    QTest::mouseMove(view, press + QPoint(50, 0));
    // The manipulator carries the preview here, and its x is the reference for the look-at point,
    // which stays at zero until the release.
    const float dx = manipulator().controlFrame().translation.x;
    ASSERT_GT(dx, 0.1f);
    EXPECT_NEAR(other->lookAtPoint().x, 0.0f, 1e-6f);
    QTest::mouseRelease(view, Qt::LeftButton, {}, press + QPoint(50, 0));
    EXPECT_NEAR(other->lookAtPoint().x, dx, 1e-4f);
    // The drag moves the target only: the camera keeps its distance of 20 along z.
    EXPECT_NEAR(other->translation().z, 20.0f, 1e-4f);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    workspace.undoCommand();
    EXPECT_NEAR(other->lookAtPoint().x, 0.0f, 1e-5f);
}

} // namespace

} // namespace QStageGLWidgetEditingTestCases
