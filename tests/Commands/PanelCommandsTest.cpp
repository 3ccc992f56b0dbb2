// The panel commands against the project-panel manager, with panel files in
// a temporary project folder.

#include "tests/Commands/CommandTestEnvironment.h"

#include "Commands/Project/PanelCommands.h"
#include "Core/PanelWasteBin.h"
#include "Core/ProjectSettings.h"

namespace PanelCommandsTestCases {

namespace {

class PanelCommandTest : public CommandTest {};

// Takes a panel through creation, drawing, undo and redo. The drawing is added after exec, so undo
// has to capture the canvas as it is at that moment; keeping the empty panel from creation would
// lose the work.
TEST_F(PanelCommandTest, NewPanelComesBackWithItsUuidAndDrawingAfterUndoAndRedo) {
    // The test keeps its own pointer to the command, to ask it for the uuid and the snapshot state
    // after the workspace has run it.
    auto command = std::make_shared<NewPanelCommand>("", PanelIncrementPanel, false, true);
    workspace.execAndAddUndoPoint(command, "");
    std::shared_ptr<Panel> panel = project->panel(command->panelUuid());
    ASSERT_TRUE(panel);
    EXPECT_EQ(app->notificationCount("projectChanged"), 1);
    const std::string path = panel->currentFilePath();
    ASSERT_FALSE(path.empty());
    // The file is the writer thread's: the panel stays changed until the
    // written file is taken in.
    EXPECT_TRUE(panel->changedSinceSave());
    // Waits for the writer thread and takes in its result. Without this call the two checks below
    // would race with the write.
    manager->settlePanelWrites();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(panel->changedSinceSave());

    // Drawn on after its creation, with tiles on both sides of the origin.
    Canvas* canvas = panel->canvas(true);
    // This drawing is not saved before the undo, so the panel's file does not contain it and redo
    // has to get it from the command's snapshot.
    setRootChildren(*canvas, {filledLayer("Ink", -200, -60, 90, 70, 12, 34, 56, 200)}, true);
    canvas->setCurrentLayer(canvas->getLayer(0), true);
    const CanvasRecord drawn = recordCanvas(*canvas);
    const std::string name = panel->name();
    // Drops the test's own reference, so that it is not what keeps the panel alive through the
    // undo. The canvas pointer above must not be used from here on.
    panel.reset();

    workspace.undoCommand();
    EXPECT_FALSE(project->panel(command->panelUuid()));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(command->holdsSnapshot());

    workspace.redoCommand();
    panel = project->panel(command->panelUuid());
    ASSERT_TRUE(panel);
    // The snapshot is held only between undo and redo; once the panel is back, the command lets go
    // of it.
    EXPECT_FALSE(command->holdsSnapshot());
    EXPECT_EQ(panel->name(), name);
    EXPECT_EQ(recordCanvas(*panel->canvas(true)), drawn);
    manager->settlePanelWrites();
    EXPECT_TRUE(std::filesystem::exists(path));
    // A separate panel object is read from the path, so the comparison is with what is on disk and
    // not with the canvas in memory. The header is loaded before the canvas.
    Panel reread;
    reread.setCurrentFilePath(path);
    std::string errors;
    ASSERT_TRUE(reread.loadHeader(errors) && reread.loadCanvas(errors)) << errors;
    EXPECT_EQ(recordCanvas(*reread.canvas()), drawn) << "the redone panel's file holds what was drawn";
    EXPECT_TRUE(workspace.reports.empty());
}

TEST_F(PanelCommandTest, NewPanelUndoKeepsAPanelWhoseCanvasCannotBeKept) {
    auto command = std::make_shared<NewPanelCommand>("", PanelIncrementPanel, false, false);
    workspace.execAndAddUndoPoint(command, "");
    std::shared_ptr<Panel> panel = project->panel(command->panelUuid());
    ASSERT_TRUE(panel);
    // Never saved: once closed its canvas cannot come back.
    panel->closeCanvas();
    // Undo would remove the panel, but with the canvas closed and no saved copy there is nothing
    // to snapshot. It has to refuse, keep the panel and report one failure instead of losing it
    // for good.
    workspace.undoCommand();
    EXPECT_TRUE(project->panel(command->panelUuid()));
    ASSERT_EQ(workspace.reports.size(), 1u);
    EXPECT_FALSE(workspace.reports[0].success);
}

TEST_F(PanelCommandTest, DuplicateOfAMissingPanelChangesNothing) {
    addPanel("P1");
    // The uuid matches no panel. Neither the panel count nor the project notification may show a
    // trace of the command.
    auto command = std::make_shared<DuplicatePanelCommand>("{no-such-panel}", PanelIncrementPanel, false);
    workspace.execAndAddUndoPoint(command, "");
    EXPECT_EQ(project->panelCount(), 1u);
    EXPECT_EQ(app->notificationCount("projectChanged"), 0);
}

// Commands refer to panels by uuid, so a redo that gave the copy a fresh uuid would leave later
// commands in the undo history without their panel.
TEST_F(PanelCommandTest, DuplicateRecreatesTheSameCopiesOnRedo) {
    std::shared_ptr<Panel> source = addPanel("EP001_SC010_SH010_PN010");
    auto command = std::make_shared<DuplicatePanelCommand>(source->uuid(), PanelIncrementPanel, false);
    workspace.execAndAddUndoPoint(command, "");
    ASSERT_EQ(command->panelUuids().size(), 1u);
    // Stored by value, so that it can be compared with the command's list after redo has rebuilt
    // it.
    const std::string copy = command->panelUuids().front();
    EXPECT_TRUE(project->panel(copy));
    workspace.undoCommand();
    EXPECT_FALSE(project->panel(copy));
    EXPECT_EQ(project->panelCount(), 1u);
    workspace.redoCommand();
    EXPECT_TRUE(project->panel(copy));
    EXPECT_EQ(command->panelUuids(), std::vector<std::string>{copy});
}

TEST_F(PanelCommandTest, RenameUndoGivesBackTheNameFromBeforeExec) {
    std::shared_ptr<Panel> panel = addPanel("Old Name");
    // The command gets the new name only; the old one has to be read from the panel when it runs.
    workspace.execAndAddUndoPoint(std::make_shared<RenamePanelsCommand>(panel->uuid(), "New Name"), "");
    EXPECT_EQ(panel->name(), "New Name");
    workspace.undoCommand();
    EXPECT_EQ(panel->name(), "Old Name");
    workspace.redoCommand();
    EXPECT_EQ(panel->name(), "New Name");
}

TEST_F(PanelCommandTest, TagColourUndoLeavesAnUntaggedPanelAtNone) {
    std::shared_ptr<Panel> tagged = addPanel("Tagged");
    std::shared_ptr<Panel> plain = addPanel("Plain");
    // Just one of the two panels starts with a tag, so undo must keep an old value for each panel:
    // 4 for this one and none for the other.
    project->settings()->setPanelTagColor(tagged->uuid(), static_cast<PanelTagColor>(4));
    workspace.execAndAddUndoPoint(std::make_shared<SetPanelsTagColorCommand>(
                                      std::vector<std::string>{tagged->uuid(), plain->uuid()},
                                      static_cast<PanelTagColor>(3)),
                                  "");
    PanelTagColor color{};
    ASSERT_TRUE(project->settings()->panelTagColor(plain->uuid(), color));
    EXPECT_EQ(static_cast<int>(color), 3);
    workspace.undoCommand();
    // The variable still holds 3 from the check above, so reading 0 afterwards shows that the
    // lookup really wrote "none". The return value is left unchecked, as an untagged panel may
    // count as having no entry.
    project->settings()->panelTagColor(plain->uuid(), color);
    EXPECT_EQ(static_cast<int>(color), 0);
    project->settings()->panelTagColor(tagged->uuid(), color);
    EXPECT_EQ(static_cast<int>(color), 4);
}

TEST_F(PanelCommandTest, RemoveIsUndoableOnlyWhileItsWasteBinFilesExist) {
    std::shared_ptr<Panel> keep = addPanel("Keep");
    std::shared_ptr<Panel> panel = addPanel("Removed");
    // The panel needs a real file for the removal to move to the waste bin, so it is given a path
    // and saved first.
    panel->setCurrentFilePath((tempDir / "Panels" / "Removed.zqn").string());
    std::string errors;
    ASSERT_TRUE(panel->save(errors, false)) << errors;
    const std::string uuid = panel->uuid();
    panel.reset();

    auto command = std::make_shared<RemovePanelsCommand>(uuid, false);
    workspace.execAndAddUndoPoint(command, "");
    EXPECT_FALSE(project->panel(uuid));
    ASSERT_EQ(command->wasteUuids().size(), 1u);
    EXPECT_TRUE(command->undoable());

    workspace.undoCommand();
    EXPECT_TRUE(project->panel(uuid));
    // The waste entries belong to one removal: undo uses them up, and redo fills the list again
    // with a new one.
    EXPECT_TRUE(command->wasteUuids().empty());
    workspace.redoCommand();
    EXPECT_FALSE(project->panel(uuid));
    ASSERT_EQ(command->wasteUuids().size(), 1u);

    // Emptying the waste bin takes the removal's file away.
    std::filesystem::remove_all(manager->wasteBinFolder());
    // The answer depends on the files present when it is asked, not on a flag set at exec: the
    // same command was undoable before the folder went.
    EXPECT_FALSE(command->undoable());
    // The undo is still attempted, and has to fail with a report while the panel stays removed.
    workspace.undoCommand();
    EXPECT_FALSE(project->panel(uuid));
    ASSERT_FALSE(workspace.reports.empty());
    EXPECT_FALSE(workspace.reports.back().success);
}

TEST_F(PanelCommandTest, RestoreUndoRemovesAgainAndRedoRestoresAgain) {
    addPanel("Keep");
    std::shared_ptr<Panel> panel = addPanel("Restored");
    panel->setCurrentFilePath((tempDir / "Panels" / "Restored.zqn").string());
    std::string errors;
    ASSERT_TRUE(panel->save(errors, false)) << errors;
    const std::string uuid = panel->uuid();
    panel.reset();
    std::vector<std::string> wasteUuids;
    // The removal goes straight to the manager, not through the workspace, so the restore is the
    // one command in the undo history.
    ASSERT_TRUE(manager->removePanels({uuid}, wasteUuids, false, errors)) << errors;

    auto command = std::make_shared<RestorePanelsCommand>(wasteUuids, false);
    workspace.execAndAddUndoPoint(command, "");
    EXPECT_TRUE(project->panel(uuid));
    EXPECT_EQ(command->restoredPanelUuids(), std::vector<std::string>{uuid});
    // Undoing a restore sends the panel to the waste bin again, and the redo must find it there
    // although that is a newer removal than the one the command was built with.
    workspace.undoCommand();
    EXPECT_FALSE(project->panel(uuid));
    workspace.redoCommand();
    EXPECT_TRUE(project->panel(uuid));
    EXPECT_TRUE(workspace.reports.empty()) << workspace.reports.front().message;
}

TEST_F(PanelCommandTest, RestoreAtAnUnknownPositionRestoresNothingAndFails) {
    addPanel("Keep");
    std::shared_ptr<Panel> panel = addPanel("Restored");
    panel->setCurrentFilePath((tempDir / "Panels" / "Restored.zqn").string());
    std::string errors;
    ASSERT_TRUE(panel->save(errors, false)) << errors;
    const std::string uuid = panel->uuid();
    panel.reset();
    std::vector<std::string> wasteUuids;
    ASSERT_TRUE(manager->removePanels({uuid}, wasteUuids, false, errors)) << errors;

    // The position is given as the uuid of a panel that does not exist. The command must fail as a
    // whole and not fall back to restoring the panel somewhere else.
    auto command = std::make_shared<RestorePanelsCommand>(wasteUuids, "{no-such-panel}", false);
    workspace.execAndAddUndoPoint(command, "");
    EXPECT_FALSE(project->panel(uuid));
    EXPECT_FALSE(command->successExec());
}

TEST_F(PanelCommandTest, DeleteIsNeverUndoable) {
    std::shared_ptr<Panel> panel = addPanel("Doomed");
    const std::string uuid = panel->uuid();
    panel.reset();
    auto command = std::make_shared<DeletePanelsCommand>(std::vector<std::string>{uuid});
    workspace.execAndAddUndoPoint(command, "");
    EXPECT_FALSE(project->panel(uuid));
    EXPECT_FALSE(command->undoable());
    // Undo is called in spite of undoable() being false, to show that the workspace turns it down
    // with one failure report and does not bring the panel back.
    workspace.undoCommand();
    EXPECT_FALSE(project->panel(uuid));
    ASSERT_EQ(workspace.reports.size(), 1u);
    EXPECT_FALSE(workspace.reports[0].success);
    std::string label;
    command->label(label);
    EXPECT_EQ(label, "Delete Panels");
}

} // namespace

} // namespace PanelCommandsTestCases
