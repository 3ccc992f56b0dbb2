/*
 * Drives the panel operations of QProjectPanelManager on small projects and checks what they leave
 * behind: the panels and their names, the undo queue, the files on disk and the message boxes. A
 * test first builds its project with makeProject and then addresses panels by index through uuid()
 * and uuids(). Replies to message boxes are put in answers before the call that asks, and the
 * boxes shown are read back from boxes, which is cleared where earlier ones would spoil a count.
 * Undo goes through the workspace, so one test can check both how many steps an operation made and
 * that undoing them restores the start.
 */
#include "UI/QProjectPanelManager.h"

#include "PanelProjectFixture.h"

#include "Core/PanelWasteBin.h"
#include "Core/SimpleImage.h"

#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>

namespace QProjectPanelManagerTestCases {

namespace {

// Adds nothing to the fixture; it gives these tests their own suite name, while the project, the
// workspace and the recorded boxes come from PanelProjectFixture.
class QProjectPanelManagerTest : public PanelProjectFixture {};

// Marks the panels changed; with broken, their saves fail (the file's
// temporary path is taken by a folder).
void changePanels(Project& project, const std::vector<size_t>& indices, bool broken)
{
    for (size_t i : indices) {
        std::shared_ptr<Panel> panel = project.panel(i);
        panel->setChangedSinceSave(true);
        // The inner x keeps the folder non-empty, so an ordinary remove of the temporary path
        // fails as well and the save cannot clear its way.
        if (broken)
            std::filesystem::create_directories(panel->currentFilePath() + ".temp/x");
    }
}

} // namespace

// New Panel's file is the writer thread's; once written, the interface
// thread takes it in by itself and the panel shows saved.
TEST_F(QProjectPanelManagerTest, ANewPanelShowsSavedOnceTheWriterHasWrittenItsFile)
{
    makeProject(1);
    const std::shared_ptr<Panel> panel =
        manager()->newPanel(project()->panel(size_t(0)), PanelIncrementPanel, false, false, true);
    ASSERT_NE(panel, nullptr);
    // qWaitFor keeps processing events while it polls, which the interface thread needs to take in
    // the writer's result; a plain sleep would block it. The file is checked only afterwards,
    // because the flag is what tells that the write is done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->changedSinceSave(); }, 20000));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(panel->currentFilePath())).isFile());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QProjectPanelManagerTest, DuplicatingNonconsecutivePanelsIsRefused)
{
    makeProject(6);
    // The first list has a gap (3 is missing); the second is adjacent but descending, so the order
    // of the list counts and not just which panels it holds.
    for (const auto& list : {uuids({1, 2, 4}), uuids({2, 1})}) {
        // Starts the count again for each list, so that the single box expected below belongs to
        // this call.
        boxes.clear();
        EXPECT_FALSE(manager()->duplicatePanels(list, PanelIncrementPanel, false, false));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Duplicate Panels Error");
        EXPECT_EQ(boxes[0].text, "Multiple 'nonconsecutive' Panels can not be duplicated.");
        EXPECT_EQ(project()->panelCount(), 6u);
        EXPECT_TRUE(workspace.undoQueue().empty());
    }
}

TEST_F(QProjectPanelManagerTest, DuplicateConsecutivePanelsIsOneUndoStep)
{
    makeProject(3);
    std::vector<std::string> copies;
    // This overload hands back the uuids of the copies, which lets the test check that the first
    // copy, not an original, becomes the current panel.
    ASSERT_TRUE(manager()->duplicatePanels(copies, uuids({0, 1}), PanelIncrementPanel, true, false));
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(project()->panelCount(), 5u);
    EXPECT_EQ(project()->currentPanelUuid(), copies.front());
    // Two copies were made but one command was queued, so the single undo has to take the count
    // from five straight back to three.
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    workspace.undoCommand();
    EXPECT_EQ(project()->panelCount(), 3u);
}

TEST_F(QProjectPanelManagerTest, NewPanelWithAutoRenamingFirstRenumbersTheFollowingPanels)
{
    makeProject(3);
    const std::vector<std::string> before = names();
    ApplicationPreferences* prefs = g_customApplication->preferences();
    prefs->setAutoRenamingActive(true);
    prefs->setAutoRenamingPanels(true);
    prefs->setAutoRenamingActionsNew(true);
    // Four panels at most stay far below a threshold of 100, so the renaming warning does not come
    // between the call and its result.
    prefs->setAutoRenamingWarningThreshold(100);
    const std::string first = uuid(0);
    ASSERT_TRUE(manager()->newPanel(project()->panel(size_t(0)), PanelIncrementPanel, false, true, false));
    ASSERT_EQ(project()->panelCount(), 4u);
    // The new panel takes the second name; the old second and third move up.
    EXPECT_EQ(names()[0], before[0]);
    // With A, B, C at the start, the names now read A, B (the new panel), C (the old B) and a name
    // not used before (the old C).
    EXPECT_EQ(names()[1], before[1]);
    EXPECT_EQ(names()[2], before[2]);
    EXPECT_NE(names()[3], before[2]);
    // Renumbering and adding the panel are two commands, so it takes both undo calls to reach the
    // names of the start.
    EXPECT_EQ(workspace.undoQueue().size(), 2u);
    workspace.undoCommand();
    workspace.undoCommand();
    EXPECT_EQ(names(), before);
}

TEST_F(QProjectPanelManagerTest, RemovingEveryPanelIsRefused)
{
    makeProject(3);
    // The list holds all three panels, and carrying it out would leave the project with none; the
    // whole request is refused, rather than one panel being kept back.
    manager()->removePanels(uuids({0, 1, 2}), false, false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "At least 'One' Panel is required in a Quarvel Project.");
    EXPECT_EQ(project()->panelCount(), 3u);
}

TEST_F(QProjectPanelManagerTest, SelectionAfterRemovalNeverNamesARemovedPanel)
{
    makeProject(5);
    // Numbers are panel indices in the unchanged project. Row one selects 1 and 3 and removes 1
    // and 2, so 3 stays selected. Row two loses its only selected panel and falls back to 1, just
    // before the removed run. Row three has nothing before index 0, so the choice is 2, the first
    // panel left.
    struct Case {
        const char* name;
        std::vector<size_t> selected;
        std::vector<size_t> removed;
        size_t expected;
    } cases[] = {
        {"a surviving selected panel", {1, 3}, {1, 2}, 3},
        {"the panel before the first removed", {2}, {2, 3}, 1},
        {"the first panel removed: the first survivor", {0}, {0, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one project, so the selection of the row before has to go first.
        project()->currentSelectedPanelsUuids().clear();
        for (size_t i : c.selected)
            project()->currentSelectedPanelsUuids()[uuid(i)] = true;
        // In each row the current panel is one of those to be removed, which forces the function
        // to name a new one.
        project()->setCurrentPanelUuid(uuid(c.selected.front()), false, false);
        std::vector<std::string> removed;
        for (size_t i : c.removed)
            removed.push_back(uuid(i));
        std::vector<std::string> selection;
        std::string current;
        // Works out a selection from the list alone; the panels stay in the project, so indices
        // mean the same in every row and expected can be looked up afterwards.
        QProjectPanelManager::selectionAfterRemoval(*project(), removed, selection, current);
        ASSERT_FALSE(selection.empty());
        EXPECT_EQ(current, uuid(c.expected));
        // More than one panel may come back selected, so each is checked against the removed list,
        // not just the current one.
        for (const std::string& u : selection)
            EXPECT_EQ(std::count(removed.begin(), removed.end(), u), 0);
    }
}

TEST_F(QProjectPanelManagerTest, RemoveToWasteBinAndUndoBringsThePanelsBack)
{
    makeProject(4);
    const std::vector<std::string> before = order();
    manager()->removePanels(uuids({1, 2}), false, true);
    EXPECT_EQ(project()->panelCount(), 2u);
    // Panels 0 and 3 are left, and the current one is the panel before the removed pair.
    EXPECT_EQ(project()->currentPanelUuid(), before[0]);
    workspace.undoCommand();
    // Compares the full sequence of uuids, so the panels must return to their old places and not
    // merely to the project.
    EXPECT_EQ(order(), before);
}

TEST_F(QProjectPanelManagerTest, RemovalPastTheUndoLimitLetsGoOfThePanelWhichRestoresFromItsFile)
{
    makeProject(3);
    ApplicationPreferences* prefs = g_customApplication->preferences();
    // The preferences belong to the application and outlast this project, so the old limit is kept
    // to be put back further down.
    const int limit = prefs->undoLimit();
    prefs->setUndoLimit(1);
    // Not the current panel, which the workspace holds as the one shown
    // before the next.
    std::shared_ptr<Panel> panel = project()->panel(1);
    // A preview of its own, written with the panel as the removal saves it.
    SimpleImage picture(32, 16, 4);
    std::fill(picture.data, picture.data + picture.size, static_cast<unsigned char>(200));
    panel->setPreviewImageCompressed(picture.compressJPEG(90));
    // Without the changed mark the removal would have no unsaved change to write, and the restore
    // at the end depends on the file holding the new preview.
    panel->setChangedSinceSave(true);
    const std::string panelUuid = panel->uuid();
    const std::string name = panel->name();
    // Watches whether the panel is still alive without keeping it alive; this pointer decides the
    // checks before and after the undo limit is passed.
    const std::weak_ptr<Panel> removed = panel;
    const std::shared_ptr<SimpleImage> preview = panel->previewImageCompressed();
    // A missing image counts as 0 bytes. The assert that follows rules that out, so the last
    // comparison cannot pass with 0 on both sides.
    const size_t previewBytes = preview && preview->data ? preview->size : 0;
    ASSERT_GT(previewBytes, 0u);
    // The test's own strong reference must go before the removal, or the panel could not expire
    // whatever the waste bin does.
    panel.reset();
    manager()->removePanels({panelUuid}, false, true);
    // A reference and not a copy: the same list is read again after the next command to see its
    // record lose the panel.
    const auto& records = project()->panelWasteBin()->wastePanels();
    ASSERT_EQ(records.size(), size_t(1));
    // Copied out because the restore takes the record out of the bin while its uuid is still
    // needed as the argument.
    const std::string wasteUuid = records[0]->uuid;
    // While the removal can be undone, the waste bin keeps the very panel.
    EXPECT_FALSE(removed.expired());
    // One more step pushes the removal past the limit of one; the new panel
    // goes last, so its name and file are not the removed one's.
    ASSERT_NE(manager()->newPanel(project()->panel(1), PanelIncrementPanel, false, false, true), nullptr);
    // The new panel's step is the one that remains; the removal has dropped off the queue and can
    // no longer be undone.
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    prefs->setUndoLimit(limit);
    EXPECT_TRUE(removed.expired());
    // The record outlives its panel: only the pointer is emptied, and the record is still enough
    // to restore from.
    EXPECT_EQ(records[0]->panel, nullptr);

    manager()->restorePanel(wasteUuid, false, false);
    EXPECT_TRUE(project()->panelWasteBin()->wastePanels().empty());
    // The restore was asked for with the uuid of the waste record, yet the panel comes back under
    // the uuid it had before the removal.
    const std::shared_ptr<Panel> back = project()->panel(panelUuid);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name(), name);
    const std::shared_ptr<SimpleImage> restoredPreview = back->previewImageCompressed();
    EXPECT_EQ(restoredPreview && restoredPreview->data ? restoredPreview->size : 0, previewBytes);
}

TEST_F(QProjectPanelManagerTest, SavePanelsListsNamesByCount)
{
    // The two sides of the limit: 19 is the last count whose names are listed in the box itself,
    // 20 the first that moves them to the details.
    for (size_t count : {19u, 20u}) {
        SCOPED_TRACE(count);
        makeProject(int(count));
        std::vector<size_t> all;
        for (size_t i = 0; i < count; ++i)
            all.push_back(i);
        changePanels(*project(), all, false);
        // Cancel ends the call before anything is written, which is why the result is false and
        // the first panel still counts as changed.
        answers = {QMessageBox::Cancel};
        std::vector<std::string> list;
        for (size_t i : all)
            list.push_back(uuid(i));
        EXPECT_FALSE(manager()->savePanels(list, true));
        ASSERT_EQ(boxes.size(), 1u);
        const std::string countText = std::to_string(count) + " panels will be saved.";
        const std::string firstLine = "\"" + project()->panel(size_t(0))->name() + "\".";
        // For 19 panels the count is in the main text and the names in the informative text. For
        // 20 the count takes the place of the names, and these go to the detailed text.
        if (count < 20) {
            EXPECT_EQ(boxes[0].text.toStdString(), "The following unsaved panels will be saved:\n\n" + countText);
            EXPECT_NE(boxes[0].informativeText.toStdString().find(firstLine), std::string::npos);
            EXPECT_TRUE(boxes[0].detailedText.isEmpty());
        } else {
            EXPECT_EQ(boxes[0].informativeText.toStdString(), countText);
            EXPECT_NE(boxes[0].detailedText.toStdString().find(firstLine), std::string::npos);
        }
        EXPECT_TRUE(project()->panel(size_t(0))->changedSinceSave());
        // Clears the first project away before the next makeProject. GoogleTest runs TearDown once
        // more after the body, so it has to bear being called twice.
        TearDown();
    }
}

TEST_F(QProjectPanelManagerTest, FailedSavePanelsReportsFailureAndSavesTheOthers)
{
    makeProject(3);
    changePanels(*project(), {0}, false);
    changePanels(*project(), {1}, true);
    // One failed panel makes the whole result false, yet panel 0 is written and loses its changed
    // mark.
    EXPECT_FALSE(manager()->savePanels(uuids({0, 1}), false));
    EXPECT_FALSE(project()->panel(size_t(0))->changedSinceSave());
    EXPECT_TRUE(project()->panel(size_t(1))->changedSinceSave());
    ASSERT_FALSE(boxes.empty());
    // Looks at the last box, since others may have come before the error.
    EXPECT_EQ(boxes.back().title, "Save Error:");
}

TEST_F(QProjectPanelManagerTest, AdvanceWhoseSaveFailsRenamesNothing)
{
    makeProject(3);
    ApplicationPreferences* prefs = g_customApplication->preferences();
    prefs->setAutoRenamingWarningThreshold(100);
    // The broken panel is 1, the one after the panel the advance starts from, so its save stands
    // in the way of the renaming.
    changePanels(*project(), {1}, true);
    const std::vector<std::string> before = names();
    // The caller goes on, but no panel is renamed behind a failed save.
    EXPECT_TRUE(manager()->advancePanelNames(uuid(0), 1, PanelIncrementPanel, true, false));
    EXPECT_EQ(names(), before);
    EXPECT_TRUE(workspace.undoQueue().empty());
}

TEST_F(QProjectPanelManagerTest, SavePanelDiscardLeavesThePanelUnsaved)
{
    makeProject(2);
    changePanels(*project(), {1}, false);
    answers = {QMessageBox::Discard};
    // True means that the caller may go on, not that the panel was written: after Discard it still
    // counts as changed. Cancel below gives false, which stops the caller.
    EXPECT_TRUE(manager()->savePanel(uuid(1), true));
    EXPECT_TRUE(project()->panel(size_t(1))->changedSinceSave());
    answers = {QMessageBox::Cancel};
    EXPECT_FALSE(manager()->savePanel(uuid(1), true));
    // Panel 0 has no changes, so the same call must answer true without asking; earlier boxes are
    // dropped to make that visible.
    boxes.clear();
    EXPECT_TRUE(manager()->savePanel(uuid(0), true));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QProjectPanelManagerTest, RenameToAnotherPanelsNameIsRefused)
{
    makeProject(2);
    const std::vector<std::string> before = names();
    manager()->renamePanel(uuid(0), before[1], false);
    // renamePanel returns nothing used here, so the refusal is read from the box and from the
    // unchanged names.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("Panel Rename Failed.\n\nA Panel already exists named \""));
    EXPECT_EQ(names(), before);
}

TEST_F(QProjectPanelManagerTest, RenameOfAnUnsavedPanelAsksAndCancelKeepsNameAndFile)
{
    makeProject(2);
    changePanels(*project(), {0}, false);
    const std::string file = project()->panel(size_t(0))->currentFilePath();
    answers = {QMessageBox::Cancel};
    manager()->renamePanel(uuid(0), "Opening", false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("Panel has unsaved changes."));
    EXPECT_NE(project()->panel(size_t(0))->name(), "Opening");
    EXPECT_EQ(project()->panel(size_t(0))->currentFilePath(), file);

    // The same rename now goes through: the panel ends up with the new name, a file at its current
    // path and no unsaved changes.
    manager()->renamePanel(uuid(0), "Opening", false);
    EXPECT_EQ(project()->panel(size_t(0))->name(), "Opening");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(project()->panel(size_t(0))->currentFilePath())));
    EXPECT_FALSE(project()->panel(size_t(0))->changedSinceSave());
}

// A project without a file (a cancelled import leaves one): each panel save
// the user starts asks where the project goes, as Save As does, before
// anything is written. Cancelled there, nothing is saved, renamed or
// removed, and nothing lands in the current folder, which holds another
// project's panel folder. Given a place, the rename goes on in the copy.
TEST_F(QProjectPanelManagerTest, PanelSavesOfAProjectWithoutAFileAskWhereFirst)
{
    namespace fs = std::filesystem;
    makeProject(3);
    // Both the panels and the project lose their paths. The changed mark gives every panel
    // something to save, so each call below has a reason to ask for a place.
    for (const auto& panel : project()->panels()) {
        panel->setCurrentFilePath(std::string());
        panel->setChangedSinceSave(true);
    }
    project()->setCurrentFilePath(std::string());
    const fs::path beside = folder.path().toStdString() + "/Beside";
    fs::create_directories(beside / "Panels");
    // Sets the current folder for the length of the test. previous is initialised before the
    // constructor body runs, so it holds the old folder, and the destructor goes back there even
    // when an ASSERT leaves early. The current folder is shared by the whole process, so later
    // tests depend on this.
    struct InFolder {
        fs::path previous = fs::current_path();
        explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
        ~InFolder() { fs::current_path(previous); }
    } inBeside(beside);
    int asked = 0;
    // Every dialog is rejected, but only those titled as Save As All are counted, so some other
    // dialog cannot pass for the question about the place.
    workspace.setDialogRunner([&](QDialog& dialog) {
        if (dialog.windowTitle().endsWith(": Save As All"))
            ++asked;
        return int(QDialog::Rejected);
    });
    const std::vector<std::string> before = names();
    // Three ways into a panel save; each must ask exactly once and, when cancelled, leave names,
    // paths and folders alone.
    const struct {
        const char* road;
        std::function<void()> run;
    } roads[] = {
        {"save panels", [&] { EXPECT_FALSE(manager()->savePanels(uuids({0, 1}), true)); }},
        {"rename with save", [&] { manager()->renamePanel(uuid(0), "Opening", false); }},
        {"remove with save", [&] { manager()->removePanels(uuids({2}), true, true); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        asked = 0;
        road.run();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(names(), before);
        EXPECT_TRUE(project()->currentFilePath().empty());
        EXPECT_TRUE(fs::is_empty(beside / "Panels"));
        // Counts the entries of Beside: one is the Panels folder made above, so a second would be
        // something written into the current folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(beside), fs::directory_iterator()), 1);
    }
    for (const auto& panel : project()->panels())
        EXPECT_TRUE(panel->changedSinceSave()) << panel->name();

    // Fills in the dialog and accepts it. The line edits are found by object name, so renaming
    // them in the dialog breaks this test.
    workspace.setDialogRunner([&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
        dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Kept");
        return int(QDialog::Accepted);
    });
    manager()->renamePanel(uuid(0), "Opening", false);
    // The project name is used twice, for the folder and for the file in it: Kept/Kept.zqz.
    EXPECT_EQ(project()->currentFilePath(), folder.path().toStdString() + "/Kept/Kept.zqz");
    EXPECT_EQ(project()->panel(size_t(0))->name(), "Opening");
    EXPECT_TRUE(fs::is_regular_file(folder.path().toStdString() + "/Kept/Panels/Opening.zqn"));
    // Once a place is given, the panels are written under the new project, and the folder that was
    // current still receives nothing.
    EXPECT_TRUE(fs::is_empty(beside / "Panels"));
}

TEST_F(QProjectPanelManagerTest, ReorderNamesFollowTheNewOrderAsOneUndoStep)
{
    makeProject(5);
    g_customApplication->preferences()->setAutoRenamingWarningThreshold(100);
    const std::vector<std::string> before = names();
    const std::vector<std::string> moved = uuids({3, 4});
    // D and E go after A: the names then run in order again.
    ASSERT_TRUE(manager()->reorderPanelsNames(uuid(0), moved, false));
    // With names A to E at the start, D takes B, E takes C, B takes D and C takes E, while A keeps
    // its own. Looking up by uuid follows each panel whatever it is now called.
    EXPECT_EQ(project()->panel(moved[0])->name(), before[1]);
    EXPECT_EQ(project()->panel(moved[1])->name(), before[2]);
    EXPECT_EQ(project()->panel(uuid(1))->name(), before[3]);
    EXPECT_EQ(project()->panel(uuid(2))->name(), before[4]);
    // Four panels changed their names, but one undo must bring all of them back.
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    workspace.undoCommand();
    EXPECT_EQ(names(), before);
}

} // namespace QProjectPanelManagerTestCases
