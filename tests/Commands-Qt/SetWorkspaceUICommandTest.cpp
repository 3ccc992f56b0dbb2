// Switching workspace layouts as an undo step: the layout being left is
// saved before the other one loads, and a switch to the current layout
// does nothing.

#include "Commands-Qt/SetWorkspaceUICommand.h"

#include "tests/UI/TestWorkspaceWidget.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace SetWorkspaceUICommandTestCases {

namespace {

// The current layout lives in the global application object and the saved layouts in QSettings, so
// both outlast a test. The fixture therefore puts the layout name back and clears the stored keys
// on both sides of each test.
class SetWorkspaceUICommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        original = g_customApplication->currentWorkspaceUI();
        g_customApplication->setCurrentWorkspaceUI("Canvas");
        workspace.setViewportMode(ViewportModeCanvas);
        // Comes last so that a key stored by the lines above, or left by an earlier run, cannot
        // make saved() true before the test acts.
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
        for (const char* id : {"Canvas", "Thumbnailing"})
            settings.remove(key(id));
    }
    // A key the workspace writes whenever it saves a layout.
    static QString key(const char* id) { return QString("UI/") + id + "/workspace/paletteDocksHorizontalProminent"; }
    static bool saved(const char* id) { return QSettings().contains(key(id)); }

    std::string original;
    // Declared before the workspace, which takes its address: members are built in this order and
    // destroyed in reverse, so the window outlives the workspace.
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace{&window};
};

} // namespace

TEST_F(SetWorkspaceUICommandTest, SwitchSavesTheLayoutItLeavesAndUndoReturns)
{
    auto* command = new SetWorkspaceUICommand("Thumbnailing");
    workspace.execAndAddUndoPoint(command, "");
    EXPECT_EQ(g_customApplication->currentWorkspaceUI(), "Thumbnailing");
    EXPECT_EQ(command->previousWorkspaceUI(), "Canvas");
    EXPECT_TRUE(saved("Canvas"));
    // Only the layout being left is written, so the one just entered has no key yet.
    EXPECT_FALSE(saved("Thumbnailing"));

    workspace.undoCommand();
    EXPECT_EQ(g_customApplication->currentWorkspaceUI(), "Canvas");
    // Undo is itself a switch, this time away from Thumbnailing, so that layout now gets its key.
    EXPECT_TRUE(saved("Thumbnailing"));

    workspace.redoCommand();
    EXPECT_EQ(g_customApplication->currentWorkspaceUI(), "Thumbnailing");
}

TEST_F(SetWorkspaceUICommandTest, SwitchToTheCurrentLayoutSavesNothing)
{
    SetWorkspaceUICommand::setWorkspaceUI("Canvas");
    EXPECT_EQ(g_customApplication->currentWorkspaceUI(), "Canvas");
    // SetUp removed this key, so finding it here would mean that the call had saved.
    EXPECT_FALSE(saved("Canvas"));
    EXPECT_TRUE(workspace.viewportUpdates.empty());
}

} // namespace SetWorkspaceUICommandTestCases
