#include "UI/Workspaces/QWorkspacePlaybackMenu.h"

#include "MenuTestSupport.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>

#include <string>
#include <vector>

namespace QWorkspacePlaybackMenuTestCases {

namespace {

class QWorkspacePlaybackMenuTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    QWorkspacePlaybackMenu* menu() { return bar()->playbackMenu(); }
    Project* project() { return g_customApplication->project(); }
    // A project of four panels with these custom durations, the first current.
    void makePanels(const std::vector<int>& durations) {
        ASSERT_TRUE(newProject());
        while (project()->panelCount() < durations.size())
            bar()->projectMenu()->newPanelAction(PanelIncrementPanel)->trigger();
        ASSERT_EQ(project()->panelCount(), durations.size());
        for (size_t i = 0; i < durations.size(); ++i)
            project()->settings()->setCustomTimingPanelDuration(project()->panel(i)->uuid(), durations[i]);
        project()->settings()->setPlaybackType(ProjectPlaybackTypeCustom);
        workspace.setPanelUndoable(project()->panel(0)->uuid(), false, false, false, false);
        ASSERT_EQ(project()->currentPanelUuid(), project()->panel(0)->uuid());
    }
    std::string uuidAt(size_t i) { return project()->panel(i)->uuid(); }
};

} // namespace

TEST_F(QWorkspacePlaybackMenuTest, ItemsCarryTheirTextsAndKeys) {
    struct Row {
        QAction* action;
        const char* text;
        const char* keys;
    };
    for (const Row& r : {Row{menu()->playStopAction(), "&Play Preview", "Meta+Space"},
                         Row{menu()->muteAudioAction(), "Mute Audio", "Ctrl+M"},
                         Row{menu()->loopPanelsAction(), "Loop Panels", "Ctrl+L"},
                         Row{menu()->skipZeroDurationPanelsAction(), "Skip Zero duration Panels", ""},
                         Row{menu()->prevPanelAction(), "&Previous Panel", "Ctrl+Left"},
                         Row{menu()->nextPanelAction(), "&Next Panel", "Ctrl+Right"},
                         Row{menu()->firstPanelAction(), "&First Panel", "Ctrl+Shift+Left"},
                         Row{menu()->lastPanelAction(), "&Last Panel", "Ctrl+Shift+Right"}}) {
        EXPECT_EQ(r.action->text(), r.text);
        EXPECT_EQ(r.action->shortcut(), QKeySequence(QString(r.keys))) << r.text;
    }
    EXPECT_EQ(menu()->title(), "P&layback");
    EXPECT_EQ(menutest::find(menu(), "Panel Duration Mode/Fixed"), menu()->fixedPlaybackTypeAction());
    EXPECT_EQ(menutest::find(menu(), "Panel Duration Mode/Custom"), menu()->customPlaybackTypeAction());
}

TEST_F(QWorkspacePlaybackMenuTest, NextPanelSkipsZeroDurationPanelsOnlyWhenAsked) {
    makePanels({25, 0, 0, 25});
    struct Row {
        bool skip;
        size_t next;
    };
    for (const Row& r : {Row{true, 3}, Row{false, 1}}) {
        workspace.setPanelUndoable(uuidAt(0), false, false, false, false);
        project()->settings()->setSkipZeroDurationPanels(r.skip);
        menu()->nextPanelAction()->trigger();
        EXPECT_EQ(project()->currentPanelUuid(), uuidAt(r.next)) << r.skip;
        // And back again the same way.
        menu()->prevPanelAction()->trigger();
        EXPECT_EQ(project()->currentPanelUuid(), uuidAt(0)) << r.skip;
    }
    // Nothing before the first panel: no change.
    menu()->prevPanelAction()->trigger();
    EXPECT_EQ(project()->currentPanelUuid(), uuidAt(0));
}

TEST_F(QWorkspacePlaybackMenuTest, FirstAndLastPanelMoveTheSelectionAndFirstResetsTheFrame) {
    makePanels({25, 25, 25});
    project()->settings()->setCurrentFrame(40);
    menu()->lastPanelAction()->trigger();
    EXPECT_EQ(project()->currentPanelUuid(), uuidAt(2));
    menu()->firstPanelAction()->trigger();
    EXPECT_EQ(project()->currentPanelUuid(), uuidAt(0));
    EXPECT_EQ(project()->settings()->currentFrame(), 0);
    // Already on the first panel: the frame is reset all the same.
    project()->settings()->setCurrentFrame(12);
    menu()->firstPanelAction()->trigger();
    EXPECT_EQ(project()->settings()->currentFrame(), 0);
}

TEST_F(QWorkspacePlaybackMenuTest, OptionsToggleAndTheMenuShowsThem) {
    makePanels({25});
    std::shared_ptr<ProjectSettings> settings = project()->settings();
    settings->setAudioMute(false);
    settings->setPlaybackLoop(true);
    menu()->muteAudioAction()->trigger();
    menu()->loopPanelsAction()->trigger();
    EXPECT_TRUE(settings->audioMute());
    EXPECT_FALSE(settings->playbackLoop());
    menu()->fixedPlaybackTypeAction()->trigger();
    EXPECT_EQ(settings->playbackType(), ProjectPlaybackTypeFixed);
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->muteAudioAction()->isChecked());
    EXPECT_FALSE(menu()->loopPanelsAction()->isChecked());
    EXPECT_TRUE(menu()->fixedPlaybackTypeAction()->isChecked());
    EXPECT_FALSE(menu()->customPlaybackTypeAction()->isChecked());
    // The duration mode is one undo step.
    workspace.undoCommand();
    EXPECT_EQ(settings->playbackType(), ProjectPlaybackTypeCustom);
}

TEST_F(QWorkspacePlaybackMenuTest, WithoutProjectTheSlotsDoNothing) {
    menu()->updateMenuShow();
    EXPECT_FALSE(menu()->isEnabled());
    for (QAction* action : {menu()->playStopAction(), menu()->muteAudioAction(), menu()->nextPanelAction(),
                            menu()->firstPanelAction(), menu()->lastPanelAction()})
        action->trigger();
    EXPECT_EQ(project(), nullptr);
}

} // namespace QWorkspacePlaybackMenuTestCases
