/*
 * Builds a stage view step by step, from the base fixture and a one-panel project through the
 * stage preferences and the GL widgets to the container and its primary view. SetUp can leave at
 * several points, so two flags record how far it came and TearDown undoes only that much. The
 * input helpers send Qt events straight to the primary view, so they need a SetUp that ran to its
 * end. The undo queue is emptied as the last step, so undoLabels reports only what the test itself
 * recorded.
 */
#pragma once
// A stage view container on a real project for the stage view tests: the
// test workspace with a one-panel project whose stage is loaded, the
// workspace's GL hub, and a container shown in a top-level widget on the X
// display with its primary view exposed and drawn once. The stage
// preferences the views read are set to known values and put back after
// the test. Without a display or a stage context the tests skip.

#include "tests/UI/PanelProjectFixture.h"

#include "App/App/Preferences/StagePreferences.h"
#include "Commands/Command.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QStageGLWidget.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class StageViewFixture : public PanelProjectFixture {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 632;

    void SetUp() override
    {
        // Skipping before the base SetUp leaves baseSetUp false, so TearDown, which googletest
        // runs even after a skip, does not take down a base that was never set up.
        if (QGuiApplication::platformName() == "offscreen")
            GTEST_SKIP() << "the offscreen platform has no OpenGL";
        PanelProjectFixture::SetUp();
        // Set before the failure check, so the base is torn down even if its SetUp failed halfway.
        baseSetUp = true;
        // A failed ASSERT inside a called function returns only from that function; this check
        // stops SetUp as well. The same holds after makeProject.
        ASSERT_FALSE(HasFatalFailure());
        makeProject(1);
        ASSERT_FALSE(HasFatalFailure());
        panel = project()->panel(size_t(0));
        workspace.setPanel(panel, true, false, false, false);
        stage = panel->stage(true);
        ASSERT_NE(stage, nullptr);

        StagePreferences& prefs = *g_customApplication->preferences()->stage();
        // Despite its name, savedPrefs holds one value: whether the navigation overlay is shown.
        savedPrefs = prefs.showNavigationOverlay();
        savedTransform = prefs.showTransformOverlay();
        savedDoubling = prefs.pixelDoubling();
        savedWheel = prefs.scrollWheelMode();
        savedOverlayMult = prefs.cameraMovementOverlayMult();
        savedCursorMult = prefs.cameraMovementCursorMult();
        prefs.setShowNavigationOverlay(true);
        prefs.setShowTransformOverlay(false);
        prefs.setPixelDoubling(PixelDoublingOff);
        prefs.setScrollWheelMode(StageScrollWheelZoom);
        prefs.setCameraMovementOverlayMult(1.0f);
        prefs.setCameraMovementCursorMult(1.0f);
        // No exit lies between the first save and this line, so TearDown restores either all six
        // values or none.
        prefsSet = true;

        host = std::make_unique<QWidget>();
        host->resize(kWidth, kHeight);
        workspace.buildGLWidgets(nullptr);
        WorkspaceGL* hub = workspace.gl();
        // The preferences are already changed here; a skip still has them put back, because
        // prefsSet is true.
        if (!hub || !hub->stageGLContext() || !hub->stageGLContext()->isValid())
            GTEST_SKIP() << "no stage context";
        container = new QStageViewWidget(&workspace, hub->stageGLContext(), hub->stageRenderDevice(), host.get());
        container->setGeometry(0, 0, kWidth, kHeight);
        host->show();
        container->showAll();
        container->updateUI();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        view = container->primaryGLWidget();
        ASSERT_NE(view, nullptr);
        // The view's exposure is waited for apart from the host's, for at most 5000 ms.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isExposed(); }, 5000));
        view->updateGL();
        // GL initialisation is polled after the update request, so no test sends input to a view
        // that has not finished it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->glInitialized(); }, 5000));
        workspace.undoQueue().clear();
    }

    void TearDown() override
    {
        // Keeps a modifier override set by one test from reaching the next.
        if (g_customApplication)
            g_customApplication->setKeyboardModifiersOverride(std::nullopt);
        // Deleted before its parent: a QObject leaves its parent's child list when destroyed, so
        // host.reset() does not delete it a second time. After an early skip the pointer is null
        // and the delete does nothing.
        delete container;
        container = nullptr;
        host.reset();
        if (prefsSet) {
            StagePreferences& prefs = *g_customApplication->preferences()->stage();
            prefs.setShowNavigationOverlay(savedPrefs);
            prefs.setShowTransformOverlay(savedTransform);
            prefs.setPixelDoubling(savedDoubling);
            prefs.setScrollWheelMode(savedWheel);
            prefs.setCameraMovementOverlayMult(savedOverlayMult);
            prefs.setCameraMovementCursorMult(savedCursorMult);
        }
        if (baseSetUp)
            PanelProjectFixture::TearDown();
    }

    // The view's logical size (the window the mouse events are placed in).
    QSize viewSize() const { return view->geometry().size(); }

    void press(const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(view, button, Qt::NoModifier, at);
    }
    void moveTo(const QPoint& at) { QTest::mouseMove(view, at); }
    void release(const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(view, button, Qt::NoModifier, at);
    }
    // A press, moves in steps of at most 10 pixels, and a release.
    void drag(const QPoint& from, const QPoint& to, Qt::MouseButton button = Qt::LeftButton)
    {
        press(from, button);
        const QPoint d = to - from;
        // At least one step, so a drag shorter than 10 pixels still sends a move; 100 pixels along
        // the longer axis give 10.
        const int steps = std::max(1, std::max(std::abs(d.x()), std::abs(d.y())) / 10);
        // Each point is computed from the start, so rounding does not add up and the last move
        // lands exactly on the end point.
        for (int i = 1; i <= steps; ++i)
            moveTo(from + d * i / steps);
        release(to, button);
    }
    void wheel(int angleY)
    {
        const QPointF at(viewSize().width() / 2.0, viewSize().height() / 2.0);
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, angleY), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent delivers synchronously, so the view has handled the wheel when this returns.
        QCoreApplication::sendEvent(view, &event);
    }

    std::vector<std::string> undoLabels()
    {
        std::vector<std::string> labels;
        for (const auto& command : workspace.undoQueue()) {
            std::string label;
            // A null command still yields an empty label, so positions match those in the queue.
            if (command)
                command->label(label);
            labels.push_back(label);
        }
        return labels;
    }

    std::shared_ptr<Panel> panel;
    Stage* stage = nullptr;
    std::unique_ptr<QWidget> host;
    QStageViewWidget* container = nullptr;
    QStageGLWidget* view = nullptr;

private:
    bool baseSetUp = false;
    bool prefsSet = false;
    bool savedPrefs = true;
    bool savedTransform = false;
    PixelDoubling savedDoubling = PixelDoublingOff;
    StageScrollWheelMode savedWheel = StageScrollWheelZoom;
    float savedOverlayMult = 1.0f;
    float savedCursorMult = 1.0f;
};
