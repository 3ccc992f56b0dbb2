/*
 * Moves panels out of a project into its waste bin and back, and checks that three things stay in
 * step: the project's panel list, the waste bin's records and the files in Panels and
 * Panels/WasteBin. A removal moves the file and adds a record with the neighbours' names; a
 * restore uses the record to put the file and the panel back, then drops it. The list of records
 * is also written to disk on another thread, so a test waits for that write before it reads the
 * file. Many failures are told only through the error text, which is why it is compared in full.
 */
#include "App/App/ProjectPanelManager.h"

#include "Core/PanelWasteBin.h"
#include "tests/App/PanelManagerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ProjectPanelManagerWasteBinTestCases {

namespace {
namespace fs = std::filesystem;

class ProjectPanelManagerWasteBinTest : public PanelManagerFixture {
protected:
    // Gives an empty string for a name the project does not have, so it must be called while the
    // panel is still in the list.
    std::string uuidOf(const std::string& name) const
    {
        const auto panel = project->panelName(name);
        return panel ? panel->uuid() : std::string();
    }

    // This is the live list, not a copy: a test that changes a record changes what the next
    // restore works with.
    std::deque<std::shared_ptr<WastePanel>>& records() { return project->panelWasteBin()->wastePanels(); }

    // The uuids are collected before the call, since a removed panel can no longer be found by
    // name. A failure here is noted without ending the test, so callers check the size of the
    // result before they index into it.
    std::vector<std::string> remove(const std::vector<std::string>& names, std::string& errors)
    {
        std::vector<std::string> uuids;
        for (const std::string& name : names)
            uuids.push_back(uuidOf(name));
        std::vector<std::string> wasteUuids;
        EXPECT_TRUE(manager->removePanels(uuids, wasteUuids, true, errors)) << errors;
        return wasteUuids;
    }
};

} // namespace

TEST_F(ProjectPanelManagerWasteBinTest, RemoveAndRestoreKeepFilesAndOrderInStep)
{
    addSavedPanels({"A", "B", "C", "D"});
    std::string errors;
    std::string wasteUuid;
    ASSERT_TRUE(manager->removePanel(uuidOf("B"), wasteUuid, true, errors)) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_FALSE(exists("Panels/B.zqn"));
    EXPECT_TRUE(exists("Panels/WasteBin/B.zqn"));
    // The restore info is written on the waste bin's writer thread.
    EXPECT_TRUE(manager->waitForWasteBinInfo());
    EXPECT_TRUE(exists("Panels/WasteBin/PanelWasteBinRestoreInfo.zqw"));
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(records().size(), 1u);
    const auto record = records().front();
    EXPECT_EQ(record->uuid, wasteUuid);
    EXPECT_EQ(record->filenameInPanels, "B.zqn");
    EXPECT_EQ(record->filenameInWasteBin, "B.zqn");
    EXPECT_EQ(record->panelName, "B");
    EXPECT_EQ(record->prevName, "A");
    EXPECT_EQ(record->nextName, "C");
    EXPECT_GT(record->dateTime, 0);

    // The restore info written holds the record.
    PanelWasteBin reread;
    // A separate waste bin is loaded from the file, so the check does not lean on the records in
    // memory.
    std::string readErrors;
    ASSERT_TRUE(reread.load(file("Panels/WasteBin/PanelWasteBinRestoreInfo.zqw"), readErrors)) << readErrors;
    ASSERT_EQ(reread.wastePanels().size(), 1u);
    EXPECT_EQ(reread.wastePanels().front()->filenameInWasteBin, "B.zqn");

    // Cleared so that the flag found set below can only come from the restore.
    project->setChangedSinceSave(false);
    ASSERT_TRUE(manager->restorePanel(wasteUuid, true, errors)) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_TRUE(exists("Panels/B.zqn"));
    EXPECT_FALSE(exists("Panels/WasteBin/B.zqn"));
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(project->changedSinceSave());
    const auto restored = project->panelName("B");
    EXPECT_EQ(restored->currentFilePath(), file("Panels/B.zqn"));
    // The restore changes the project, not the panel: its content is what the file holds, so there
    // is nothing to save in it.
    EXPECT_FALSE(restored->changedSinceSave());
    std::string loadErrors;
    // The canvas is read from the restored file here, which shows that the content came back and
    // not just the name.
    ASSERT_TRUE(restored->loadCanvas(loadErrors)) << loadErrors;
    EXPECT_EQ(pixelOf(*restored, 1, 1), colourFor(1));
}

TEST_F(ProjectPanelManagerWasteBinTest, NeighboursRemovedTogetherComeBackInTheirOrder)
{
    addSavedPanels({"X", "A", "B", "C", "Y"});
    std::string errors;
    const auto waste = remove({"A", "B", "C"}, errors);
    ASSERT_EQ(waste.size(), 3u);
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"X", "Y"}));
    // The uuids are given last first, so the order X, A, B, C, Y cannot simply follow from the
    // order of the request.
    ASSERT_TRUE(manager->restorePanels({waste[2], waste[1], waste[0]}, true, errors)) << errors;
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"X", "A", "B", "C", "Y"}));
    EXPECT_TRUE(records().empty());
    for (const char* name : {"A", "B", "C"})
        EXPECT_TRUE(exists(std::string("Panels/") + name + ".zqn")) << name;
}

TEST_F(ProjectPanelManagerWasteBinTest, ClashingWasteBinNamesAreNumbered)
{
    struct Case {
        std::string name;
        std::vector<std::string> present;
        std::string expected;
    };
    // A trailing dash and number is counted up: C-7 becomes C-8, not C-7-1. Otherwise -1 is added,
    // as for D-, where no digits follow the dash, and E-x1, where they do not follow it directly.
    // The count goes on past taken names, so with B and B-1 present the file becomes B-2.
    const std::vector<Case> cases = {
        {"B", {"B.zqn", "B-1.zqn"}, "B-2.zqn"},
        {"C-7", {"C-7.zqn"}, "C-8.zqn"},
        {"D-", {"D-.zqn"}, "D--1.zqn"},
        {"E-x1", {"E-x1.zqn"}, "E-x1-1.zqn"},
        {"F", {}, "F.zqn"},
    };
    // Made by hand, because the clashing files are put there before the first removal.
    fs::create_directories(folder / "Panels" / "WasteBin");
    // The neighbour every removed panel is restored after.
    addSavedPanel("Anchor", 1);
    for (const Case& c : cases) {
        addSavedPanel(c.name, 0);
        for (const std::string& present : c.present)
            writeFile("Panels/WasteBin/" + present, "taken");
        std::string errors;
        const auto waste = remove({c.name}, errors);
        ASSERT_EQ(waste.size(), 1u) << c.name;
        EXPECT_EQ(project->panelWasteBin()->wastePanel(waste[0])->filenameInWasteBin, c.expected) << c.name;
        EXPECT_TRUE(exists("Panels/WasteBin/" + c.expected)) << c.name;
        // Five bytes is the length of "taken": a file overwritten by the move would show another
        // size.
        for (const std::string& present : c.present)
            EXPECT_EQ(fs::file_size(folder / "Panels" / "WasteBin" / present), 5u) << present;
        // And back under its own name.
        ASSERT_TRUE(manager->restorePanel(waste[0], false, errors)) << errors;
        EXPECT_TRUE(exists("Panels/" + c.name + ".zqn")) << c.name;
        EXPECT_FALSE(exists("Panels/WasteBin/" + c.expected)) << c.name;
    }
}

TEST_F(ProjectPanelManagerWasteBinTest, RestoringAtAPositionPutsPanelsInFrontOfIt)
{
    addSavedPanels({"A", "B", "C", "D"});
    std::string errors;
    const auto waste = remove({"A", "B"}, errors);
    // The panels go in front of D in the order given, not back to their old places at the head of
    // the list.
    ASSERT_TRUE(manager->restorePanels(waste, uuidOf("D"), true, errors)) << errors;
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"C", "A", "B", "D"}));
    EXPECT_TRUE(records().empty());

    const auto again = remove({"A"}, errors);
    // An unknown position refuses the whole call, and the record stays, so the same waste uuid can
    // be used again below.
    EXPECT_FALSE(manager->restorePanels(again, "{nowhere}", true, errors));
    EXPECT_EQ(errors, "Project Panel Location was not valid.");
    EXPECT_EQ(records().size(), 1u);
    // Cleared so that the next comparison sees the text of one call only.
    errors.clear();
    EXPECT_FALSE(manager->restorePanel("", uuidOf("D"), true, errors));
    EXPECT_EQ(errors, "Could not Restore Panel with missing ID.\n");
    ASSERT_TRUE(manager->restorePanel(again[0], uuidOf("C"), true, errors)) << errors;
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"A", "C", "B", "D"}));
}

TEST_F(ProjectPanelManagerWasteBinTest, PanelWithoutNeighboursGoesAfterTheCurrentPanel)
{
    addSavedPanels({"A", "B", "C", "D"});
    project->setCurrentPanelUuid(uuidOf("C"), false, true);
    std::string errors;
    const auto waste = remove({"A", "B"}, errors);
    // Both neighbours of B are gone: A is in the waste bin, C deleted.
    manager->deletePanels({uuidOf("C")}, errors);
    addSavedPanel("E", 9);
    // C was the current panel and is gone, so D is made current; B must then land between D and E.
    project->setCurrentPanelUuid(uuidOf("D"), false, true);
    // The call succeeds although the old place is lost; the error text only tells where the panel
    // went. The one record left is A's.
    ASSERT_TRUE(manager->restorePanels({waste[1]}, true, errors)) << errors;
    EXPECT_EQ(errors, "The Following 1 Panels could not be restored to there previous positions.\n"
                      "These Panels have been Current Active Panel\n\nB\n");
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"D", "B", "E"}));
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(ProjectPanelManagerWasteBinTest, ClashOrMissingFileLeavesTheRecordInTheWasteBin)
{
    addSavedPanels({"A", "B", "C"});
    std::string errors;
    const auto waste = remove({"B"}, errors);
    writeFile("Panels/B.zqn", "someone else");
    // The answer is true although nothing was restored: the error text and the record that stays
    // are the only signs.
    EXPECT_TRUE(manager->restorePanels(waste, true, errors));
    EXPECT_EQ(errors, "Panel File Name Already Exits In Project: 'B.zqn'.\n");
    EXPECT_EQ(records().size(), 1u);
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(exists("Panels/WasteBin/B.zqn"));

    // Both files go, so the name clash no longer stops the restore and the missing source file is
    // what it meets.
    fs::remove(folder / "Panels" / "B.zqn");
    fs::remove(folder / "Panels" / "WasteBin" / "B.zqn");
    errors.clear();
    EXPECT_TRUE(manager->restorePanels(waste, true, errors));
    EXPECT_EQ(errors, "Waste Panel File Not Found: 'B.zqn'.\n");
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(ProjectPanelManagerWasteBinTest, RestoreInfoNamesMustBeBareNamesInsideTheirFolders)
{
    addSavedPanels({"A", "B"});
    std::string errors;
    const auto waste = remove({"B"}, errors);
    fs::create_directories(folder / "Outside");
    writeFile("Outside/B.zqn", "outside");
    // The record is shared with the waste bin, so the names set in the loop are the ones the
    // restore reads.
    const auto record = project->panelWasteBin()->wastePanel(waste[0]);
    // Empty and dot names, names with a folder part and a full path are refused on either side.
    // Outside/B.zqn really exists, and "../../Outside/B.zqn" leads to it from the waste bin, so
    // the refusal there comes from the form of the name and not from a missing file.
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "../B.zqn", "../../Outside/B.zqn", "sub/B.zqn",
                                  file("Outside/B.zqn")}) {
        // A hostile name in the waste bin ...
        record->filenameInWasteBin = bad;
        // Put back to a good name, since the round before left a bad one here and only one side is
        // to be tested at a time.
        record->filenameInPanels = "B.zqn";
        errors.clear();
        EXPECT_EQ(manager->restorePanel(record, errors), nullptr) << bad;
        EXPECT_EQ(errors, "Waste Panel File Not Found: '" + bad + "'.\n");
        // ... or as the place to restore to.
        record->filenameInWasteBin = "B.zqn";
        record->filenameInPanels = bad;
        errors.clear();
        EXPECT_EQ(manager->restorePanel(record, errors), nullptr) << bad;
        EXPECT_EQ(errors, "Panel File Name Already Exits In Project: '" + bad + "'.\n");
    }
    EXPECT_TRUE(exists("Panels/WasteBin/B.zqn"));
    EXPECT_TRUE(exists("Outside/B.zqn"));
    // "../B.zqn" taken from Panels would have put the file here, directly in the project folder.
    EXPECT_FALSE(exists("B.zqn"));
}

TEST_F(ProjectPanelManagerWasteBinTest, RecordsReadFromDiskLoadTheirHeaderOnRestore)
{
    addSavedPanels({"A", "B", "C"});
    std::string errors;
    const auto waste = remove({"B"}, errors);
    // Without its panel object the record holds only what the restore info could give, so the
    // restore has to build the panel from the file.
    records().front()->panel.reset();
    ASSERT_TRUE(manager->restorePanels(waste, true, errors)) << errors;
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ProjectPanelManagerWasteBinTest, UnsavedEditsGoIntoTheWasteBinWithThePanel)
{
    const auto panels = addSavedPanels({"A", "B", "C"});
    std::string errors;
    // The canvas has to be loaded before it can be painted on; the flag set afterwards marks the
    // panel as differing from its file.
    auto panel = manager->loadPanel(panels[1]->uuid(), true, true, errors);
    paint(*panel, 5, 6, colourFor(20));
    panel->setChangedSinceSave(true);
    // Fresh has no file yet, so its removal has to write one before there is anything to keep in
    // the waste bin. For B the file exists but is older than the canvas.
    addNamedPanels({"Fresh"});
    paint(*project->panels().back(), 2, 2, colourFor(21));

    const auto waste = remove({"B", "Fresh"}, errors);
    ASSERT_EQ(waste.size(), 2u);
    EXPECT_TRUE(exists("Panels/WasteBin/Fresh.zqn"));
    ASSERT_TRUE(manager->restorePanels(waste, true, errors)) << errors;
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"A", "B", "C", "Fresh"}));
    for (const auto& [name, x, y, colour] :
         std::vector<std::tuple<std::string, int, int, Rgba>>{{"B", 5, 6, colourFor(20)}, {"Fresh", 2, 2, colourFor(21)}}) {
        // Loaded again after the restore, so the pixels show that the unsaved paint went into the
        // files.
        auto restored = manager->loadPanel(uuidOf(name), true, true, errors);
        ASSERT_TRUE(restored->canvasLoaded()) << name << errors;
        EXPECT_EQ(pixelOf(*restored, x, y), colour) << name;
    }
}

TEST_F(ProjectPanelManagerWasteBinTest, FailedMoveIsReportedAndThePanelStays)
{
    // New files cannot be created under /proc whatever the user's rights, so the move fails even
    // when the tests run as root.
    addSavedPanels({"A", "B"});
    // The waste-bin folder lies where nothing can be written.
    fs::create_directory_symlink("/proc", folder / "Panels" / "WasteBin");
    std::string errors;
    std::vector<std::string> waste;
    EXPECT_FALSE(manager->removePanels({uuidOf("B")}, waste, false, errors));
    EXPECT_EQ(errors, "Remove Panel - Could not move \"" + file("Panels/B.zqn") + "\" to \"" +
                          file("Panels/WasteBin/B.zqn") + "\".\n");
    // A failed move must leave no trace: no waste uuid, no record, and the panel still listed with
    // its path in Panels.
    EXPECT_TRUE(waste.empty());
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(exists("Panels/B.zqn"));
    EXPECT_EQ(project->panelName("B")->currentFilePath(), file("Panels/B.zqn"));
}

TEST_F(ProjectPanelManagerWasteBinTest, DeletingRemovesFilesForGood)
{
    addSavedPanels({"A", "B", "C"});
    addNamedPanels({"Fresh"});
    std::string errors;
    auto fresh = project->panelName("Fresh");
    // Fresh was never saved, so there is no file to delete, and that is not an error.
    ASSERT_TRUE(manager->deletePanel(fresh, errors));
    EXPECT_EQ(errors, "");
    ASSERT_TRUE(manager->deletePanels({uuidOf("A")}, errors));
    EXPECT_FALSE(exists("Panels/A.zqn"));
    // Deleting goes past the waste bin: not even its folder is created.
    EXPECT_FALSE(fs::exists(folder / "Panels" / "WasteBin"));

    const std::string path = file("Panels/C.zqn");
    fs::remove(path);
    // False here reports the missing file, not a panel that was kept: C leaves the list all the
    // same.
    EXPECT_FALSE(manager->deletePanels({uuidOf("C")}, errors));
    EXPECT_EQ(errors, "Panel \"C\".\n\nCould not find Panel on disk:\n\"" + path + "\"\n");
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"B"}));
    std::shared_ptr<Panel> none;
    EXPECT_FALSE(manager->deletePanel(none, errors));
}

TEST_F(ProjectPanelManagerWasteBinTest, RefusalsAndMissingFilesAreReported)
{
    addSavedPanels({"A", "B"});
    std::string errors;
    std::string wasteUuid;
    EXPECT_FALSE(manager->removePanel("", wasteUuid, true, errors));
    EXPECT_EQ(errors, "Could not remove Panel with ID.\n");
    errors.clear();
    EXPECT_FALSE(manager->restorePanel("", true, errors));
    EXPECT_EQ(errors, "Could not Restore Panel with missing ID.\n");

    // Without a workspace the removal is refused before any panel is touched, so both are still
    // there.
    PlainPanelManager withoutWorkspace(nullptr, project.get());
    errors.clear();
    std::vector<std::string> waste;
    EXPECT_FALSE(withoutWorkspace.removePanels({uuidOf("A")}, waste, true, errors));
    EXPECT_EQ(errors, "Remove Panels: Invalid Project/Workspace.\n");
    EXPECT_EQ(project->panelCount(), 2u);

    // A saved panel whose file has gone is still removed, without a file.
    const std::string path = file("Panels/A.zqn");
    fs::remove(path);
    errors.clear();
    // A missing file is reported but does not stop the removal, unlike a move that fails. The
    // record's empty waste bin name marks that there is no file behind it.
    ASSERT_TRUE(manager->removePanels({uuidOf("A")}, waste, true, errors));
    EXPECT_EQ(errors, "Remove Panel - File Not Found: \"" + path + "\".\n");
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"B"}));
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records().front()->filenameInWasteBin, "");

    std::vector<std::string> panelUuids;
    // A uuid without a record is skipped and leaves no empty entry, so the result can be shorter
    // than the request.
    manager->utils()->panelUuidsFromWasteBin({"{nothing}", waste[0]}, panelUuids);
    EXPECT_EQ(panelUuids, (std::vector<std::string>{records().front()->panelUuid}));
}

} // namespace ProjectPanelManagerWasteBinTestCases

namespace ProjectPanelManagerWasteBinTestCases {

// The restore info goes to disk on a writer thread: a write that failed is
// reported by the wait (once), and the next write holds the whole list.
TEST_F(ProjectPanelManagerWasteBinTest, AFailedRestoreInfoWriteIsReportedByTheWait)
{
    addSavedPanels({"A", "B", "C"});
    std::string errors;
    std::string wasteUuid;
    // A folder where the file goes: the write cannot replace it.
    const std::string info = file("Panels/WasteBin/PanelWasteBinRestoreInfo.zqw");
    std::filesystem::create_directories(info + "/x");
    // The removal succeeds because the panel's own file is moved before it returns; the restore
    // info fails later, on the writer thread.
    ASSERT_TRUE(manager->removePanel(uuidOf("B"), wasteUuid, true, errors)) << errors;
    // This wait also has to come before the folder is cleared away, or the pending write could
    // still find its place free and succeed.
    EXPECT_FALSE(manager->waitForWasteBinInfo());
    EXPECT_TRUE(manager->waitForWasteBinInfo()) << "reported once";
    std::filesystem::remove_all(info);
    std::string otherWaste;
    ASSERT_TRUE(manager->removePanel(uuidOf("C"), otherWaste, true, errors)) << errors;
    EXPECT_TRUE(manager->waitForWasteBinInfo());
    PanelWasteBin reread;
    std::string readErrors;
    ASSERT_TRUE(reread.load(info, readErrors)) << readErrors;
    // Two records, though only C was removed after the failure: B's was kept in memory and went
    // out with the second write.
    EXPECT_EQ(reread.wastePanels().size(), 2u);
}

} // namespace ProjectPanelManagerWasteBinTestCases
