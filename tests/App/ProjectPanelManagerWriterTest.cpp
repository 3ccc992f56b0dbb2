// A new panel's file written on the panel manager's writer thread: the
// panel stays changed until the written file is taken in, every operation
// on the file waits for it, and a failed write is kept, said once, and
// leaves the panel to be written by its next save.

#include "App/App/ProjectPanelManager.h"

#include "Core/Project.h"
#include "tests/App/PanelManagerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ProjectPanelManagerWriterTestCases {

namespace {

namespace fs = std::filesystem;

class ProjectPanelManagerWriterTest : public PanelManagerFixture {
protected:
    std::shared_ptr<Panel> newPanel()
    {
        return project->panel(manager->newPanel("", PanelIncrementPanel, "", false));
    }
    std::string notesOnDisk(const std::string& path)
    {
        Panel reread;
        reread.setCurrentFilePath(path);
        std::string errors;
        EXPECT_TRUE(reread.loadHeader(errors)) << errors;
        return reread.notesText();
    }
};

} // namespace

TEST_F(ProjectPanelManagerWriterTest, TheWrittenFileIsTakenInUnlessThePanelChangedMeanwhile)
{
    addSavedPanels({"A"});
    for (const bool changedMeanwhile : {false, true}) {
        SCOPED_TRACE(changedMeanwhile);
        std::shared_ptr<Panel> panel = newPanel();
        ASSERT_TRUE(panel);
        panel->setNotesText("written");
        std::string errors;
        ASSERT_TRUE(manager->writePanelLater(panel, true, errors)) << errors;
        // Only a later call takes the written file in.
        EXPECT_TRUE(panel->changedSinceSave());
        if (changedMeanwhile)
            panel->setNotesText("typed while it was written");
        manager->settlePanelWrites();
        ASSERT_TRUE(fs::exists(panel->currentFilePath()));
        EXPECT_EQ(notesOnDisk(panel->currentFilePath()), "written");
        EXPECT_EQ(panel->changedSinceSave(), changedMeanwhile) << "a change made meanwhile is still to be saved";
        if (changedMeanwhile) {
            ASSERT_TRUE(manager->savePanel(panel, false, true, errors)) << errors;
            EXPECT_EQ(notesOnDisk(panel->currentFilePath()), "typed while it was written");
        }
    }
    std::string failures;
    EXPECT_TRUE(manager->takePanelWriteFailures(failures, true));
    EXPECT_EQ(failures, "");
}

// The waste bin's move of the file and its list come after the write, in
// the order asked: no file is left behind or found missing.
TEST_F(ProjectPanelManagerWriterTest, ARemovalRightAfterTheWriteMovesTheWrittenFile)
{
    addSavedPanels({"A"});
    std::shared_ptr<Panel> panel = newPanel();
    ASSERT_TRUE(panel);
    std::string errors;
    ASSERT_TRUE(manager->writePanelLater(panel, false, errors)) << errors;
    const std::string written = panel->currentFilePath();
    ASSERT_FALSE(written.empty());
    std::vector<std::string> wasteUuids;
    ASSERT_TRUE(manager->removePanels({panel->uuid()}, wasteUuids, true, errors)) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_FALSE(fs::exists(written));
    EXPECT_TRUE(exists("Panels/WasteBin/" + fs::path(written).filename().string()));
    EXPECT_TRUE(manager->waitForWasteBinInfo());
}

TEST_F(ProjectPanelManagerWriterTest, AFailedWriteIsSaidOnceAndThePanelIsWrittenByItsNextSave)
{
    addSavedPanels({"A"});
    std::shared_ptr<Panel> panel = newPanel();
    ASSERT_TRUE(panel);
    // A folder where the file goes: the written file cannot replace it.
    const std::string target = manager->panelFilePathForName(panel->name());
    fs::create_directories(fs::path(target) / "x");
    std::string errors;
    ASSERT_TRUE(manager->writePanelLater(panel, false, errors)) << errors;
    EXPECT_EQ(errors, "") << "the write is the writer's";
    std::string failures;
    EXPECT_FALSE(manager->takePanelWriteFailures(failures, true));
    EXPECT_EQ(failures.rfind("Error occurred saving Panel file to disk. '" + target + "'", 0), 0u) << failures;
    EXPECT_EQ(failures.back(), '\n');
    std::string again;
    EXPECT_TRUE(manager->takePanelWriteFailures(again, true)) << "said once";
    EXPECT_EQ(again, "");
    EXPECT_TRUE(panel->changedSinceSave());
    EXPECT_TRUE(fs::is_directory(target));

    fs::remove_all(target);
    ASSERT_TRUE(manager->savePanel(panel, false, true, errors)) << errors;
    EXPECT_FALSE(panel->changedSinceSave());
    EXPECT_TRUE(fs::is_regular_file(target));
}

} // namespace ProjectPanelManagerWriterTestCases
