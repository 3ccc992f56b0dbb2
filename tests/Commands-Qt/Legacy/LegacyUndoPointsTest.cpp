// Undo points of direct edits: what one point covers, where its undo
// writes, and the run of edits of one edit type that makes one step.

#include "Commands-Qt/Legacy/LegacyUndoPoints.h"

#include "tests/UI/PanelProjectFixture.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/ProjectSettings.h"

namespace LegacyUndoPointsTestCases {

namespace {

class LegacyUndoPointsTest : public PanelProjectFixture {
protected:
    void SetUp() override
    {
        PanelProjectFixture::SetUp();
        // Two panels, so that one can be on show while an undo point of the other is used.
        makeProject(2);
        // A fatal failure inside makeProject() ends just that function, so it is checked again
        // here to stop the set-up too.
        ASSERT_FALSE(HasFatalFailure());
    }
    void show(size_t index) { workspace.setPanel(project()->panel(index), true, false, false, false); }
};

} // namespace

TEST_F(LegacyUndoPointsTest, RenameLayerUndoActsOnTheRecordedPanelAfterAPanelSwitch)
{
    show(0);
    Canvas* canvas = project()->panel(size_t(0))->canvas(true);
    ASSERT_NE(canvas, nullptr);
    std::shared_ptr<Layer> layer = canvas->getLayer(0);
    ASSERT_TRUE(layer);
    const std::string old = layer->label();
    // The point is added before the edit, while the layer still has its old label. The redo below
    // gives "Renamed", a label set only after the point was added.
    workspace.addRenameLayerUndoPoint(layer, "");
    layer->setLabel("Renamed");

    show(1);
    // Both flags are cleared after the rename, so a flag found set below comes from the undo.
    project()->panel(size_t(0))->setChangedSinceSave(false);
    project()->panel(size_t(1))->setChangedSinceSave(false);
    workspace.undoCommand();
    EXPECT_EQ(layer->label(), old);
    EXPECT_TRUE(project()->panel(size_t(0))->changedSinceSave());
    EXPECT_FALSE(project()->panel(size_t(1))->changedSinceSave());
    workspace.redoCommand();
    EXPECT_EQ(layer->label(), "Renamed");
}

TEST_F(LegacyUndoPointsTest, ARunOfOneEditTypeIsOneStepAndEmptyTypesNeverMerge)
{
    std::shared_ptr<Panel> panel = project()->panel(size_t(0));
    panel->setDialogueText("start");
    workspace.undoQueue().clear();
    // Three points of one type in a row make one step, so its undo goes from "abc" straight to
    // "start", not to "ab".
    for (const char* text : {"a", "ab", "abc"}) {
        workspace.addPanelInfoTextEditUndoPoint(panel, "DialogueText");
        panel->setDialogueText(text);
    }
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    // A different type opens a second step.
    workspace.addPanelInfoTextEditUndoPoint(panel, "ActionText");
    panel->setActionText("act");
    EXPECT_EQ(workspace.undoQueue().size(), 2u);
    workspace.undoCommand();
    workspace.undoCommand();
    EXPECT_EQ(panel->dialogueText(), "start");
    workspace.redoCommand();
    EXPECT_EQ(panel->dialogueText(), "abc");

    workspace.undoQueue().clear();
    std::shared_ptr<ProjectSettings> settings = project()->settings();
    // The two bloom points share a type and merge. The two naming points below have an empty type
    // and stay apart, which makes three steps in all.
    for (float bloom : {0.25f, 0.5f}) {
        workspace.addProjectPanelViewSettingsUndoPoint("setStageBloom");
        settings->setStageBloom(bloom);
    }
    workspace.addProjectPanelNamingSettingsUndoPoint("");
    project()->setNamingScheme("PN%pn");
    workspace.addProjectPanelNamingSettingsUndoPoint("");
    project()->setNumSchemeStart(3);
    EXPECT_EQ(workspace.undoQueue().size(), 3u);
    const int start = 3;
    workspace.undoCommand();
    // Undoing the last naming point takes back the start number alone; the scheme set before it
    // stays until the next undo.
    EXPECT_NE(project()->numSchemeStart(), start);
    EXPECT_EQ(project()->namingScheme(), "PN%pn");
    workspace.undoCommand();
    EXPECT_NE(project()->namingScheme(), "PN%pn");
    workspace.undoCommand();
    // Back to the value before the run, past 0.25; the redo then goes to the run's last value.
    EXPECT_FLOAT_EQ(settings->stageBloom(), 0.0f);
    workspace.redoCommand();
    EXPECT_FLOAT_EQ(settings->stageBloom(), 0.5f);
}

TEST_F(LegacyUndoPointsTest, PanelOrderPointPutsAFirstPanelFirstAgain)
{
    std::shared_ptr<Panel> first = project()->panel(size_t(0));
    const std::vector<std::string> before = order();
    workspace.addProjectReorderPanelUndoUndoPoint(first, "");
    // A reference to the project's own list, so the two changes below reorder the project itself:
    // the first panel moves to the end. Undo has to put it back where no panel stands before it.
    auto& panels = project()->panels();
    panels.pop_front();
    panels.push_back(first);
    const std::vector<std::string> after = order();
    workspace.undoCommand();
    EXPECT_EQ(order(), before);
    workspace.redoCommand();
    EXPECT_EQ(order(), after);
}

} // namespace LegacyUndoPointsTestCases
