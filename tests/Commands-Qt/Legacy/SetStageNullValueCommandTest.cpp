// The null value undo point: runs of display size and type edits, and steps
// that stay with the null they were recorded for.

#include "Commands-Qt/Legacy/SetStageNullValueCommand.h"

#include "tests/Commands-Qt/Stage/StageCommandFixture.h"

namespace SetStageNullValueCommandTestCases {

namespace {

class SetStageNullValueCommandTest : public StageCommandFixture {
protected:
    void SetUp() override {
        StageCommandFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        workspace.setPanel(project()->panel(size_t(0)), true, false, false, false);
        ASSERT_EQ(workspace.stage(), stage);
        stage->stageEntriesSelected() = {B->uuid()};
        workspace.undoQueue().clear();
    }

    // What the null page's slots do.
    void setSize(float size) {
        workspace.addSetStageNullValueUndoPoint("setNullDisplaySize");
        if (auto null = std::dynamic_pointer_cast<StageEntryNull>(workspace.selectedStageEntry()))
            null->nullDisplaySize = size;
    }
    void setType(int type) {
        workspace.addSetStageNullValueUndoPoint("setNullType");
        if (auto null = std::dynamic_pointer_cast<StageEntryNull>(workspace.selectedStageEntry()))
            null->nullType = type;
    }
    size_t steps() { return workspace.undoQueue().size(); }
    std::string nulls() const {
        std::string text;
        for (const auto& null : {G, B})
            text += null->label() + " " + number(null->nullDisplaySize) + " " + std::to_string(null->nullType) + " ";
        return text;
    }
};

} // namespace

TEST_F(SetStageNullValueCommandTest, SizeStepsAndATypeChangeAreTwoSteps) {
    ASSERT_FLOAT_EQ(B->nullDisplaySize, 1.0f);
    ASSERT_EQ(B->nullType, StageEntryNullTypeGroup);
    setSize(2.0f);
    // A save between two changes of one run: the second marks the panel again.
    project()->panel(size_t(0))->setChangedSinceSave(false);
    for (float size : {3.0f, 4.0f, 5.0f})
        setSize(size);
    EXPECT_TRUE(project()->panel(size_t(0))->changedSinceSave());
    setType(StageEntryNullTypeLocator);
    ASSERT_EQ(steps(), 2u);
    for (const auto& command : workspace.undoQueue()) {
        std::string label;
        command->label(label);
        EXPECT_EQ(label, "Set Stage Null Value");
    }
    project()->panel(size_t(0))->setChangedSinceSave(false);
    workspace.undoCommand();
    EXPECT_TRUE(project()->panel(size_t(0))->changedSinceSave());
    EXPECT_EQ(B->nullType, StageEntryNullTypeGroup);
    EXPECT_FLOAT_EQ(B->nullDisplaySize, 5.0f);
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(B->nullDisplaySize, 1.0f);
    workspace.redoCommand();
    workspace.redoCommand();
    EXPECT_FLOAT_EQ(B->nullDisplaySize, 5.0f);
    EXPECT_EQ(B->nullType, StageEntryNullTypeLocator);
}

TEST_F(SetStageNullValueCommandTest, EachStepStaysWithTheNullItWasRecordedFor) {
    setSize(3.0f);
    stage->stageEntriesSelected() = {G->uuid()};
    setSize(4.0f);
    ASSERT_EQ(steps(), 2u);
    // Undo acts on its own null even while a light is selected.
    stage->stageEntriesSelected() = {C->uuid()};
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(G->nullDisplaySize, 1.0f);
    EXPECT_FLOAT_EQ(B->nullDisplaySize, 3.0f);
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(B->nullDisplaySize, 1.0f);
    EXPECT_FLOAT_EQ(G->nullDisplaySize, 1.0f);
}

TEST_F(SetStageNullValueCommandTest, AStepWithoutANullChangesNothing) {
    // Recorded while a model is selected: there is no null to restore.
    stage->stageEntriesSelected() = {A->uuid()};
    const std::string before = describe() + nulls();
    workspace.addSetStageNullValueUndoPoint("setNullDisplaySize");
    ASSERT_EQ(steps(), 1u);
    stage->stageEntriesSelected() = {B->uuid()};
    workspace.undoCommand();
    workspace.redoCommand();
    stage->stageEntriesSelected() = {A->uuid()};
    EXPECT_EQ(describe() + nulls(), before);

    // The recorded null removed from the stage: undo leaves the rest alone.
    workspace.undoQueue().clear();
    stage->stageEntriesSelected() = {B->uuid()};
    setSize(6.0f);
    stage->stageEntriesSelected() = {G->uuid()};
    stage->removeEntry(B, true, true);
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(G->nullDisplaySize, 1.0f);
    EXPECT_FLOAT_EQ(B->nullDisplaySize, 6.0f);
}

} // namespace SetStageNullValueCommandTestCases
