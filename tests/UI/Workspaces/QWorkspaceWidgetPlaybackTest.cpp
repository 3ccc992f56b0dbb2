// The workspace's playback glue with its real canvas view and clock: play
// from the Playback menu, the end of a run seen by the views, looping, and
// a watched run leaving the project as saved.

#include "UI/Workspaces/QWorkspaceWidget.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/QCustomApplication.h"
#include "UI/TimeLinePlaybackCubeb.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspacePlaybackMenu.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <thread>

namespace QWorkspaceWidgetPlaybackTestCases {

namespace {

class WorkspacePlaybackGlueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        g_customApplication->setWorkspace(&window, &workspace);
        workspace.setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* { return box.defaultButton(); });
        workspace.resize(1200, 800);
    }
    void TearDown() override {
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
        g_customApplication->setWorkspace(nullptr, nullptr);
    }
    static bool hasGL() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

    QWorkspacePlaybackMenu* menu() {
        auto* bar = qobject_cast<QWorkspaceMenuBar*>(window.menuBar());
        return bar ? bar->playbackMenu() : nullptr;
    }
    Project* project() { return g_customApplication->project(); }

    // Three panels of two frames at 24 fps, muted so the silent clock runs.
    bool makeProject(bool loop) {
        workspace.setDialogRunner([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Play");
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("64");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("32");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(24.0);
            return int(QDialog::Accepted);
        });
        if (!workspace.newProject())
            return false;
        auto* bar = qobject_cast<QWorkspaceMenuBar*>(window.menuBar());
        while (bar && project()->panelCount() < 3)
            bar->projectMenu()->newPanelAction(PanelIncrementPanel)->trigger();
        if (project()->panelCount() != 3)
            return false;
        std::shared_ptr<ProjectSettings> settings = project()->settings();
        for (size_t i = 0; i < 3; ++i)
            settings->setCustomTimingPanelDuration(project()->panel(i)->uuid(), 2);
        settings->setPlaybackType(ProjectPlaybackTypeCustom);
        settings->setAudioMute(true);
        settings->setPlaybackLoop(loop);
        settings->setCurrentFrame(0);
        return true;
    }

    QTemporaryDir folder;
    QWorkspaceWindow window;
    QWorkspaceWidget workspace{&window};
};

} // namespace

TEST_F(WorkspacePlaybackGlueTest, APlayedRunEndsByItselfAndTheViewsLeavePlayback) {
    if (!hasGL())
        GTEST_SKIP() << "playback shows the canvas view's GL; run under a display";
    ASSERT_TRUE(makeProject(false));
    ASSERT_NE(menu(), nullptr);
    ASSERT_EQ(workspace.viewportMode(), ViewportModeCanvas);
    menu()->playStopAction()->trigger();
    ASSERT_TRUE(workspace.playbackActive());
    EXPECT_TRUE(workspace.timeLinePlayback()->wasPlaying());
    EXPECT_EQ(workspace.timeLinePlayback()->endTime(), 6 * 1000000 / 24);
    menu()->updateMenuShow();
    EXPECT_EQ(menu()->playStopAction()->text(), "&Pause Preview");
    EXPECT_TRUE(menu()->playStopAction()->isChecked());
    menu()->updateMenuHide();

    EXPECT_TRUE(QTest::qWaitFor([this]() { return !workspace.playbackActive(); }, 20000));
    EXPECT_FALSE(workspace.timeLinePlayback()->playing());
    EXPECT_EQ(project()->settings()->currentFrame(), 6);
    menu()->updateMenuShow();
    EXPECT_EQ(menu()->playStopAction()->text(), "&Play Preview");
    EXPECT_FALSE(menu()->playStopAction()->isChecked());
}

TEST_F(WorkspacePlaybackGlueTest, ALoopingRunReturnsToFrameZeroUntilPaused) {
    if (!hasGL())
        GTEST_SKIP() << "playback shows the canvas view's GL; run under a display";
    ASSERT_TRUE(makeProject(true));
    menu()->playStopAction()->trigger();
    ASSERT_TRUE(workspace.playbackActive());
    int highest = 0;
    const bool wrapped = QTest::qWaitFor(
        [&]() {
            const int frame = project()->settings()->currentFrame();
            highest = std::max(highest, frame);
            return highest >= 5 && frame < highest;
        },
        20000);
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(workspace.playbackActive());
    menu()->playStopAction()->trigger();
    EXPECT_FALSE(workspace.playbackActive());
    EXPECT_FALSE(workspace.timeLinePlayback()->playing());
}

TEST_F(WorkspacePlaybackGlueTest, APlayPressedRightAfterFirstPanelKeepsPlayingAndTheFullViewComesAfter) {
    if (!hasGL())
        GTEST_SKIP() << "playback shows the canvas view's GL; run under a display";
    ASSERT_TRUE(makeProject(true));
    QCanvasGLWidget* view = workspace.gl()->canvasViewWidget()->activeGLWidget();
    ASSERT_NE(view, nullptr);
    menu()->lastPanelAction()->trigger();
    // First Panel shows the panel's preview and brings the full view a
    // moment later; Play comes before it.
    menu()->firstPanelAction()->trigger();
    ASSERT_TRUE(view->preview());
    menu()->playStopAction()->trigger();
    ASSERT_TRUE(workspace.playbackActive());
    // Well past the moment the full view was due.
    QTest::qWait(1500);
    EXPECT_TRUE(workspace.playbackActive());
    EXPECT_TRUE(workspace.timeLinePlayback()->playing());
    menu()->playStopAction()->trigger();
    ASSERT_FALSE(workspace.playbackActive());
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !view->preview(); }, 20000));
}

TEST_F(WorkspacePlaybackGlueTest, WatchingARunLeavesASavedProjectUnchanged) {
    if (!hasGL())
        GTEST_SKIP() << "playback shows the canvas view's GL; run under a display";
    ASSERT_TRUE(makeProject(false));
    // From the first panel, chosen as a click in a panel palette does, so
    // that the run ends on another one.
    const std::string first = project()->panel(0)->uuid();
    workspace.setPanelUndoable(first, true, true, true, false);
    ASSERT_EQ(project()->currentPanelUuid(), first);
    ASSERT_EQ(project()->settings()->currentFrame(), 0);
    ASSERT_TRUE(workspace.saveAll(false, true));
    const auto unchanged = [this]() {
        bool any = project()->changedSinceSave();
        for (const auto& panel : project()->panels())
            any = any || (panel && panel->changedSinceSave());
        return !any;
    };
    ASSERT_TRUE(unchanged());
    menu()->playStopAction()->trigger();
    ASSERT_TRUE(workspace.playbackActive());
    ASSERT_TRUE(QTest::qWaitFor([this]() { return !workspace.playbackActive(); }, 20000));
    // All three panels were shown and the playhead moved to the end.
    EXPECT_EQ(project()->settings()->currentFrame(), 6);
    // The last panel shown became current.
    EXPECT_EQ(project()->currentPanelUuid(), project()->panel(2)->uuid());
    EXPECT_TRUE(unchanged());
    EXPECT_FALSE(window.windowTitle().contains('*')) << window.windowTitle().toStdString();
}

// On a busy machine the view skips the frames it could not draw in time, and
// a short run can end before it drew its last panel: the run still ends on
// that panel, the one its last frame belongs to.
TEST_F(WorkspacePlaybackGlueTest, ARunThatEndsBeforeTheViewDrawsItsLastPanelEndsOnThatPanel) {
    if (!hasGL())
        GTEST_SKIP() << "playback shows the canvas view's GL; run under a display";
    ASSERT_TRUE(makeProject(false));
    workspace.setPanelUndoable(project()->panel(0)->uuid(), true, true, true, false);
    ASSERT_EQ(project()->settings()->currentFrame(), 0);
    menu()->playStopAction()->trigger();
    ASSERT_TRUE(workspace.playbackActive());
    // The interface thread is held until the clock has run all six frames,
    // so the view draws none of them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (workspace.timeLinePlayback()->playing() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(workspace.timeLinePlayback()->playing());
    ASSERT_TRUE(QTest::qWaitFor([this]() { return !workspace.playbackActive(); }, 20000));
    EXPECT_EQ(project()->settings()->currentFrame(), 6);
    EXPECT_EQ(project()->currentPanelUuid(), project()->panel(2)->uuid());
    EXPECT_TRUE(window.windowTitle().endsWith("\"" + QString::fromStdString(project()->panel(2)->name()) + "\""))
        << window.windowTitle().toStdString();
}

} // namespace QWorkspaceWidgetPlaybackTestCases
