// The stage selection command: the three modes, the lock filter's order
// and refusals, and undo and redo of the exact lists.

#include "StageCommandFixture.h"

#include "Commands-Qt/Stage/SelectStageEntryCommand.h"

namespace SelectStageEntryCommandTestCases {

namespace {

using Mode = SelectStageEntryCommand::SelectStageEntryCommandMode;
using List = std::deque<std::string>;

// Adds three plain entries with known uuids to the fixture's tree, so that the expected lists can
// be written out literally and the order by uuid is known beforehand.
class SelectStageEntryCommandTest : public StageCommandFixture {
protected:
    void SetUp() override
    {
        StageCommandFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the set-up would go on with a stage that may be null.
        ASSERT_FALSE(HasFatalFailure());
        // Uuids chosen so that "{a}" < "{b}" < "{c}" as bytes.
        for (const char* uuid : {"{a}", "{b}", "{c}"}) {
            auto entry = std::make_shared<StageEntryNull>(uuid);
            entry->setUuid(uuid);
            stage->addEntryToRoot(entry);
        }
    }
    // Runs the command through the workspace, so that undo and redo can follow, and returns a copy
    // of the list that later changes to the stage don't touch.
    List select(const List& uuids, Mode mode, bool skipLocked)
    {
        workspace.execAndAddUndoPoint(new SelectStageEntryCommand(panelUuid, uuids, mode, skipLocked), "");
        return stage->stageEntriesSelected();
    }
};

} // namespace

TEST_F(SelectStageEntryCommandTest, ModesGiveTheListedSelections)
{
    // The cameras' uuids are not fixed by this test, so they are read from the stage and the table
    // is built from them at run time.
    const std::string camera = stage->panelCamera()->uuid();
    const std::string edit = stage->editCamera()->uuid();
    const struct {
        const char* name;
        // The modes differ in order: remove sorts what is left by uuid and drops repeats, so {b},
        // {a}, {b} without {c} gives {a}, {b}, while add keeps the present order and appends.
        List start;
        List given;
        Mode mode;
        // The filter also regroups: entries come first and cameras after them in the order given,
        // so edit camera, panel camera, {b} becomes {b}, edit camera, panel camera.
        bool skipLocked;
        List expected;
    } cases[] = {
        {"remove the last: the rest by uuid", {"{c}", "{a}", "{b}"}, {"{c}"}, Mode::SelectStageEntryCommandModeRemove,
         false, {"{a}", "{b}"}},
        {"remove the middle", {"{c}", "{a}", "{b}"}, {"{b}"}, Mode::SelectStageEntryCommandModeRemove, false,
         {"{a}", "{c}"}},
        {"remove keeps one copy of each", {"{b}", "{a}", "{b}"}, {"{c}"}, Mode::SelectStageEntryCommandModeRemove,
         false, {"{a}", "{b}"}},
        {"replace with the lock filter: entries, then cameras", {"{a}"}, {edit, camera, "{b}"},
         Mode::SelectStageEntryCommandModeReplace, true, {"{b}", edit, camera}},
        {"replace without the filter keeps unknown uuids", {"{a}"}, {"{gone}", "{b}"},
         Mode::SelectStageEntryCommandModeReplace, false, {"{gone}", "{b}"}},
        {"replace with the filter drops unknown uuids", {"{a}"}, {"{gone}", "{b}"},
         Mode::SelectStageEntryCommandModeReplace, true, {"{b}"}},
        {"add appends only new ones", {"{b}"}, {"{a}", "{b}", "{c}"}, Mode::SelectStageEntryCommandModeAdd, false,
         {"{b}", "{a}", "{c}"}},
        {"add with everything selected", {"{a}", "{b}"}, {"{b}", "{a}"}, Mode::SelectStageEntryCommandModeAdd, true,
         {"{a}", "{b}"}},
        {"add with the filter: entries, then cameras", {"{a}"}, {camera, "{c}"}, Mode::SelectStageEntryCommandModeAdd,
         true, {"{a}", "{c}", camera}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written straight into the stage's list, past the command, so the starting state makes no
        // undo step and may hold repeats.
        stage->stageEntriesSelected() = c.start;
        EXPECT_EQ(select(c.given, c.mode, c.skipLocked), c.expected);
        // Redo is held against the stored form of the stage too, which would show a change that
        // the selection list alone hides.
        const std::vector<uint8_t> after = streamBytes();
        workspace.undoCommand();
        EXPECT_EQ(stage->stageEntriesSelected(), c.start);
        workspace.redoCommand();
        EXPECT_EQ(stage->stageEntriesSelected(), c.expected);
        EXPECT_TRUE(streamBytes() == after);
    }
}

// Selecting is no work to save: a saved panel stays saved through a select,
// its undo and its redo, and its stage picture stays valid.
TEST_F(SelectStageEntryCommandTest, SelectingLeavesASavedPanelSaved)
{
    const std::shared_ptr<Panel> panel = project()->panel(size_t(0));
    // Set-up has changed the panel, so both flags are cleared first; otherwise they could not tell
    // whether the selection raised them.
    panel->setChangedSinceSave(false);
    panel->setStagePreviewChanged(false);
    select({"{b}"}, Mode::SelectStageEntryCommandModeReplace, true);
    // Proves that the selection really changed, since a command that did nothing would leave the
    // flags down as well.
    ASSERT_EQ(stage->stageEntriesSelected(), List({"{b}"}));
    EXPECT_FALSE(panel->changedSinceSave());
    EXPECT_FALSE(panel->stagePreviewChanged());
    workspace.undoCommand();
    workspace.redoCommand();
    EXPECT_FALSE(panel->changedSinceSave());
    EXPECT_FALSE(panel->stagePreviewChanged());
}

TEST_F(SelectStageEntryCommandTest, TheLockFilterRefusesLockedEntriesAndChildrenOfLockedGroups)
{
    // A itself stays unlocked; the lock on its parent G is what makes the filter refuse it.
    G->setLocked(true);
    auto locked = stage->stageEntry("{c}", false);
    locked->setLocked(true);
    stage->panelCamera()->setLocked(true);
    // The fixture starts with A selected, so the empty result also shows that a replace whose
    // uuids are all refused clears the selection instead of keeping it.
    EXPECT_EQ(select({A->uuid()}, Mode::SelectStageEntryCommandModeReplace, true), List{});
    EXPECT_EQ(select({"{c}", stage->panelCamera()->uuid()}, Mode::SelectStageEntryCommandModeReplace, true), List{});
    // Without the filter the same entries are selected.
    EXPECT_EQ(select({A->uuid()}, Mode::SelectStageEntryCommandModeReplace, false), List{A->uuid()});
}

TEST_F(SelectStageEntryCommandTest, RedoPutsBackWhatUndoReplacedEvenAfterTheStageChanged)
{
    stage->stageEntriesSelected() = {"{a}"};
    select({"{b}", "{c}"}, Mode::SelectStageEntryCommandModeReplace, true);
    workspace.undoCommand();
    EXPECT_EQ(stage->stageEntriesSelected(), List{"{a}"});
    // Redo restores the list, not the mode: a lock now would have filtered {c}.
    stage->stageEntry("{c}", false)->setLocked(true);
    // Running the mode and its filter again would give {b} alone here, so the expected pair shows
    // that the command put its stored list back.
    workspace.redoCommand();
    EXPECT_EQ(stage->stageEntriesSelected(), (List{"{b}", "{c}"}));
}

} // namespace SelectStageEntryCommandTestCases
