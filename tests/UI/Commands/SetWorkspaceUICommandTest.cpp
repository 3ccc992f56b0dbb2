// Switching workspace layouts as an undo step: the layout being left is
// saved before the other one loads, and a switch to the current layout
// does nothing.

#include "Commands-Qt/SetWorkspaceUICommand.h"

#include "../TestWorkspaceWidget.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace {

class SetWorkspaceUICommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current layout belongs to the application object that all tests share, so TearDown
        // has to put it back.
        original = g_customApplication->currentWorkspaceUI();
        g_customApplication->setCurrentWorkspaceUI("Canvas");
        workspace.setViewportMode(ViewportModeCanvas);
        // Runs last, so that both keys are absent when a test starts, whatever the steps above may
        // have stored.
        forget();
    }
    void TearDown() override
    {
        g_customApplication->setCurrentWorkspaceUI(original);
        forget();
    }
    static void forget()
    {
        QSettings settings;
        settings.remove("UI/Canvas/workspace/viewportMode");
        settings.remove("UI/Thumbnailing/workspace/viewportMode");
    }
    static QString savedMode(const char* id)
    {
        return QSettings().value(QString("UI/") + id + "/workspace/viewportMode").toString();
    }

    std::string original;
    QWorkspaceWindow window;
    // Takes the window's address, so it must be declared after the window: it is then built later
    // and destroyed earlier.
    TestWorkspaceWidget workspace{&window};
};

} // namespace

TEST_F(SetWorkspaceUICommandTest, SwitchSavesTheLayoutItLeavesAndUndoReturns)
{
    auto* command = new SetWorkspaceUICommand("Thumbnailing");
    workspace.execAndAddUndoPoint(command, "");
    EXPECT_EQ(g_customApplication->currentWorkspaceUI(), "Thumbnailing");
    EXPECT_EQ(command->previousWorkspaceUI(), "Canvas");
    // The mode set in SetUp is stored under the layout being left; the layout being entered has
    // nothing stored yet.
    EXPECT_EQ(savedMode("Canvas"), "Canvas");
    EXPECT_TRUE(savedMode("Thumbnailing").isEmpty());

    workspace.undoCommand();
    EXPECT_EQ(g_customApplication->currentWorkspaceUI(), "Canvas");
    // Undo is a switch too, so it saves the layout it leaves. The value is still "Canvas" because
    // the first switch left the viewport mode alone.
    EXPECT_EQ(savedMode("Thumbnailing"), "Canvas");

    workspace.redoCommand();
    EXPECT_EQ(g_customApplication->currentWorkspaceUI(), "Thumbnailing");
}

TEST_F(SetWorkspaceUICommandTest, SwitchToTheCurrentLayoutSavesNothing)
{
    SetWorkspaceUICommand::setWorkspaceUI("Canvas");
    EXPECT_EQ(g_customApplication->currentWorkspaceUI(), "Canvas");
    // SetUp gave the workspace a mode, so a save would have left text under this key.
    EXPECT_TRUE(savedMode("Canvas").isEmpty());
    EXPECT_TRUE(workspace.viewportUpdates.empty());
}
