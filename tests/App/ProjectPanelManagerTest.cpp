/*
 * Runs the manager on real panel files and checks what it keeps in memory, what it writes and
 * which names, uuids and error texts it hands back. Loading puts a panel at the front of the open
 * list and then trims the list towards the maximum, passing over panels that are changed, in use
 * or just being returned. Queued loads finish later, so those tests wait for them before looking
 * at a panel. The tests on new, copied, renamed and saved panels follow the project's panel order,
 * the files in the temporary folder and the changed flags together.
 */
#include "App/App/ProjectPanelManager.h"

#include "Base/FileSystem.h"
#include "Core/Log.h"
#include "Core/ProjectSettings.h"
#include "tests/App/PanelManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

namespace ProjectPanelManagerTestCases {

namespace {
namespace fs = std::filesystem;

class ProjectPanelManagerTest : public PanelManagerFixture {
protected:
    // Gives the uuids in the manager's own order, most recently used first, so a test can check
    // the order of use as well as membership.
    std::vector<std::string> openUuids() const
    {
        std::vector<std::string> uuids;
        for (const auto& panel : manager->openPanels())
            uuids.push_back(panel->uuid());
        return uuids;
    }

    // Asks for both canvas and stage and returns when they are loaded. The error text is dropped,
    // so a test that cares about a failure has to check the panel or call loadPanel itself.
    std::shared_ptr<Panel> load(const std::shared_ptr<Panel>& panel)
    {
        std::string errors;
        return manager->loadPanel(panel->uuid(), true, true, errors);
    }

    std::vector<std::string> names(int count)
    {
        std::vector<std::string> list;
        for (int i = 0; i < count; ++i)
            list.push_back("P" + std::to_string(i));
        return list;
    }
};

// Valid UTF-8: every lead byte is followed by its continuation bytes.
bool validUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length: 0xC3 shifted right by 5 is 6, so two
        // bytes. A continuation byte in this place, such as 0xA9, fits no pattern and gives 0.
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A length that runs past the end means a cut character. Testing it first also keeps the
        // loop below within the text.
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace

TEST_F(ProjectPanelManagerTest, EachLoadBeyondTheMaximumUnloadsTheLeastRecentlyUsed)
{
    const auto panels = addSavedPanels(names(5));
    manager->setMaximumLoadedPanels(3);
    for (int i = 0; i < 5; ++i) {
        const auto loaded = load(panels[size_t(i)]);
        // The manager fills the object the project already holds and returns that same one, so the
        // test can go on checking through its own list.
        ASSERT_EQ(loaded, panels[size_t(i)]);
        EXPECT_TRUE(loaded->canvasLoaded());
        EXPECT_TRUE(loaded->stageLoaded());
        // The open count runs 1, 2, 3, 3, 3: from the fourth load on, one panel leaves for the one
        // that came.
        EXPECT_EQ(manager->openPanels().size(), size_t(std::min(i + 1, 3))) << "after load " << i;
    }
    EXPECT_EQ(openUuids(), (std::vector<std::string>{panels[4]->uuid(), panels[3]->uuid(), panels[2]->uuid()}));
    EXPECT_FALSE(panels[0]->canvasLoaded());
    EXPECT_FALSE(panels[1]->stageLoaded());
    EXPECT_EQ(manager->openPanelsMap().size(), 3u);
}

TEST_F(ProjectPanelManagerTest, ZeroOrNegativeMaximumUnloadsNothing)
{
    const auto panels = addSavedPanels(names(4));
    // The second round starts with the four panels still loaded, so it also shows that -1 does not
    // drop what 0 had kept.
    for (int maximum : {0, -1}) {
        manager->setMaximumLoadedPanels(maximum);
        for (const auto& panel : panels)
            load(panel);
        manager->updateLoadedPanels();
        EXPECT_EQ(manager->openPanels().size(), 4u) << "maximum " << maximum;
        for (const auto& panel : panels)
            EXPECT_TRUE(panel->canvasLoaded()) << "maximum " << maximum;
    }
}

TEST_F(ProjectPanelManagerTest, ChangedAndInUsePanelsStayLoaded)
{
    const auto panels = addSavedPanels(names(4));
    manager->setMaximumLoadedPanels(2);
    // The flag is set straight after the load, before a later load can trim the list and drop the
    // panel.
    load(panels[0])->setChangedSinceSave(true);
    load(panels[1])->setChangedSinceSave(true);
    load(panels[2]);
    // Three stay open against a maximum of two: the first two are changed, and the third is the
    // panel its own load is returning.
    EXPECT_EQ(manager->openPanels().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(panels[size_t(i)]->canvasLoaded()) << i;

    // In use: never unloaded however old; the unchanged third panel goes.
    manager->setPanelInUse(panels[2]->uuid(), true);
    load(panels[3]);
    manager->updateLoadedPanels();
    EXPECT_TRUE(panels[2]->canvasLoaded());
    EXPECT_TRUE(panels[0]->canvasLoaded());
    EXPECT_TRUE(panels[1]->canvasLoaded());
    // The result tells whether there was a mark to clear, so repeating the call gives false.
    EXPECT_TRUE(manager->setPanelInUse(panels[2]->uuid(), false));
    EXPECT_FALSE(manager->setPanelInUse(panels[2]->uuid(), false));
    // With a maximum of two, one call may unload up to two panels, which is enough for both
    // unchanged ones.
    manager->updateLoadedPanels();
    // Now only the two changed panels are kept.
    EXPECT_EQ(manager->openPanels().size(), 2u);
    EXPECT_FALSE(panels[2]->canvasLoaded());
    EXPECT_FALSE(panels[3]->canvasLoaded());
}

TEST_F(ProjectPanelManagerTest, LoweredMaximumUnloadsAtMostTheMaximumPerCall)
{
    const auto panels = addSavedPanels(names(20));
    manager->setMaximumLoadedPanels(20);
    for (const auto& panel : panels)
        load(panel);
    ASSERT_EQ(manager->openPanels().size(), 20u);
    manager->setMaximumLoadedPanels(5);
    // Setting the maximum unloads nothing by itself; the count falls at the next trim.
    EXPECT_EQ(manager->openPanels().size(), 20u);
    // Five go per call, the new maximum, so 20 falls to 15, 10 and 5. The fourth call finds the
    // list within bounds and leaves it alone.
    for (size_t expected : {15u, 10u, 5u, 5u}) {
        manager->updateLoadedPanels();
        EXPECT_EQ(manager->openPanels().size(), expected);
    }
    // The five most recently loaded remain.
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(panels[i]->canvasLoaded(), i >= 15) << i;
}

TEST_F(ProjectPanelManagerTest, PanelBeingReturnedIsNeverUnloadedByItsOwnTrim)
{
    // List before the load: U (unchanged, front), C1, C2 (changed); maximum
    // 2. Trimming after the load first unloads U, and its second pass would
    // reach the panel just loaded.
    const auto panels = addSavedPanels(names(4));
    manager->setMaximumLoadedPanels(2);
    load(panels[0])->setChangedSinceSave(true);
    load(panels[1])->setChangedSinceSave(true);
    load(panels[2]);
    ASSERT_EQ(manager->openPanels().size(), 3u);

    // Four open panels against a maximum of two call for two unloads. The third panel is the one
    // that may go, since the first two are changed and the fourth is the result, so three remain.
    const auto returned = load(panels[3]);
    EXPECT_TRUE(returned->canvasLoaded());
    EXPECT_TRUE(returned->stageLoaded());
    EXPECT_FALSE(panels[2]->canvasLoaded());
    EXPECT_EQ(manager->openPanels().front(), returned);
}

TEST_F(ProjectPanelManagerTest, TrimLogsEachUnloadedPanel)
{
    const auto panels = addSavedPanels(names(2));
    std::ostringstream log;
    // The log pointer is shared and now refers to a local stream, so it is set back to null before
    // the checks, which may leave the test early.
    out = &log;
    manager->setMaximumLoadedPanels(1);
    load(panels[0]);
    load(panels[1]);
    out = nullptr;
    EXPECT_NE(log.str().find("Remove: " + panels[0]->uuid() + "\n"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("CLOSE: P0 1 1\n"), std::string::npos) << log.str();
}

TEST_F(ProjectPanelManagerTest, RecordingAndUnloading)
{
    const auto panels = addSavedPanels(names(2));
    std::shared_ptr<Panel> first = panels[0];
    std::shared_ptr<Panel> second = panels[1];
    // The result tells whether the panel was already listed. Recording it again moves it to the
    // front without a second entry, and nothing is loaded by recording.
    EXPECT_FALSE(manager->recordPanelLoaded(first));
    EXPECT_FALSE(manager->recordPanelLoaded(second));
    EXPECT_TRUE(manager->recordPanelLoaded(first));
    EXPECT_EQ(openUuids(), (std::vector<std::string>{first->uuid(), second->uuid()}));
    std::shared_ptr<Panel> none;
    EXPECT_FALSE(manager->recordPanelLoaded(none));

    load(second);
    // The first call finds a loaded canvas and reports true. The repeat has nothing left to unload
    // and reports false, as does an unknown uuid.
    EXPECT_TRUE(manager->unloadPanel(second->uuid()));
    EXPECT_FALSE(second->canvasLoaded());
    EXPECT_FALSE(manager->unloadPanel(second->uuid()));
    EXPECT_FALSE(manager->unloadPanel("{unknown}"));

    std::string errors;
    // An unknown uuid gives a null panel and no error text, so a caller has to test the pointer
    // and not the text.
    EXPECT_EQ(manager->loadPanel("{unknown}", true, true, errors), nullptr);
    EXPECT_EQ(errors, "");

    load(second);
    // Closing empties the list and the map and also unloads the canvases, as the check on the
    // second panel shows.
    manager->recordPanelCloseAll();
    EXPECT_TRUE(manager->openPanels().empty());
    EXPECT_TRUE(manager->openPanelsMap().empty());
    EXPECT_FALSE(second->canvasLoaded());

    // Rebuilding finds what is loaded, the project's last loaded panel first.
    first->loadCanvas();
    // Loading directly on the panels goes past the manager, so its list is still empty here and
    // the rebuild has to find them by looking at the project.
    second->loadCanvas();
    manager->rebuildLoadedPanels(false);
    EXPECT_EQ(openUuids(), (std::vector<std::string>{second->uuid(), first->uuid()}));
}

TEST_F(ProjectPanelManagerTest, BackgroundLoadsRecordAndHandTheirErrorsToTheNextCallOnce)
{
    const auto panels = addSavedPanels(names(2));
    std::string errors;
    for (PanelLoadPriority priority : {PanelLoadPriorityUrgent, PanelLoadPriorityBackground}) {
        manager->recordPanelCloseAll();
        // The panel comes back at once, and its canvas may still be on its way. The checks on its
        // state are valid only after waitForLoads.
        EXPECT_EQ(manager->loadPanel(panels[0]->uuid(), true, false, priority, errors), panels[0]);
        manager->waitForLoads();
        EXPECT_TRUE(panels[0]->canvasLoaded());
        // The load asked for the canvas without the stage, and the two are loaded independently.
        EXPECT_FALSE(panels[0]->stageLoaded());
        EXPECT_EQ(manager->openPanels().size(), 1u);
    }
    // Nothing asked: nothing queued, nothing recorded.
    manager->recordPanelCloseAll();
    manager->loadPanel(panels[0]->uuid(), false, false, PanelLoadPriorityBackground, errors);
    manager->waitForLoads();
    EXPECT_TRUE(manager->openPanels().empty());
    // An out-of-range priority loads nothing.
    EXPECT_EQ(manager->loadPanel(panels[0]->uuid(), true, true, PanelLoadPriority(7), errors), panels[0]);
    manager->waitForLoads();
    EXPECT_FALSE(panels[0]->canvasLoaded());
    EXPECT_EQ(errors, "");

    // With its file gone, the queued load below must fail, and it does so after the call that
    // asked for it has returned.
    fs::remove(panels[1]->currentFilePath());
    manager->loadPanel(panels[1]->uuid(), true, false, PanelLoadPriorityBackground, errors);
    manager->waitForLoads();
    // The caller's string is untouched by a failure in the background; the text waits in the
    // manager.
    EXPECT_EQ(errors, "");
    std::string next = "mine\n";
    // Asks for neither canvas nor stage, so the call does no more than collect the waiting text.
    // It is added after "mine", which shows that the caller's own text is kept.
    manager->loadPanel(panels[0]->uuid(), false, false, next);
    EXPECT_EQ(next, "mine\nPanel File does not exist \"" + panels[1]->currentFilePath() + "\".\n");
    std::string again;
    // The first collection emptied the store, so the same failure is not reported twice.
    manager->loadPanel(panels[0]->uuid(), false, false, again);
    EXPECT_EQ(again, "");
}

// Thirty panels compete for five places while two threads load and trim at once. Wrong pixels or
// lost edits are counted in the threads and judged after both have ended.
TEST_F(ProjectPanelManagerTest, RandomLoadsFromTwoThreadsKeepTheBoundAndTheContent)
{
    const int count = 30;
    const auto panels = addSavedPanels(names(count));
    manager->setMaximumLoadedPanels(5);
    // Two panels with unsaved edits: they must survive every trim.
    const std::vector<int> changed = {7, 19};
    const Rgba edit{1, 2, 3, 4};
    for (int i : changed) {
        auto panel = load(panels[size_t(i)]);
        // The edit exists in memory alone, so an unload and reload would lose it. Pixel (40, 20)
        // lies away from the saved marks at (7, 7) and (19, 19), so both can be checked on one
        // panel.
        paint(*panel, 40, 20, edit);
        panel->setChangedSinceSave(true);
    }

    // Atomic because both threads add to the counters.
    std::atomic<int> mismatches{0};
    std::atomic<int> changedUnloaded{0};
    auto worker = [&](unsigned seed) {
        // Each thread has its own generator with a fixed seed, so the picks repeat from run to run
        // while the interleaving of the threads may differ.
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> pick(0, count - 1);
        for (int n = 0; n < 150; ++n) {
            const int i = pick(random);
            std::string errors;
            // Every fifth load is urgent, 30 of the 150 in each thread; the others are done within
            // the call.
            const PanelLoadPriority priority = n % 5 == 4 ? PanelLoadPriorityUrgent : PanelLoadPriorityNow;
            std::shared_ptr<Panel> panel = manager->loadPanel(panels[size_t(i)]->uuid(), true, true, priority, errors);
            if (!panel || !errors.empty()) {
                ++mismatches;
                continue;
            }
            // Drawers hold the canvas lock while they read; the canvas may
            // have been trimmed again since the load returned.
            std::lock_guard<std::mutex> lock(panel->canvasIOMutex());
            if (panel->canvasLoaded() && pixelOf(*panel, i % 64, i % 32) != colourFor(i))
                ++mismatches;
            for (int c : changed) {
                if (!panels[size_t(c)]->needCanvas())
                    ++changedUnloaded;
            }
        }
    };
    std::thread a(worker, 1u);
    std::thread b(worker, 2u);
    a.join();
    b.join();
    // Urgent loads may still be queued after the threads have ended. They have to finish before
    // the last trim, or the counts below could change while they are read.
    manager->waitForLoads();
    manager->updateLoadedPanels();

    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(changedUnloaded.load(), 0);
    EXPECT_LE(manager->openPanels().size(), 5u);
    // Counts the canvases on the panels themselves, which would reveal one that is loaded but
    // missing from the manager's list.
    int loaded = 0;
    for (const auto& panel : panels)
        loaded += panel->canvasLoaded() ? 1 : 0;
    EXPECT_LE(loaded, 5);
    for (int i : changed) {
        EXPECT_TRUE(panels[size_t(i)]->canvasLoaded());
        EXPECT_EQ(pixelOf(*panels[size_t(i)], 40, 20), edit);
    }
    // Goes through the unloaded panels as well, so each mark is read back from its file or found
    // intact in memory.
    for (int i = 0; i < count; ++i) {
        auto panel = load(panels[size_t(i)]);
        ASSERT_TRUE(panel->canvasLoaded()) << i;
        EXPECT_EQ(pixelOf(*panel, i % 64, i % 32), colourFor(i)) << i;
    }
}

TEST_F(ProjectPanelManagerTest, DefaultPanelIsReadAgainOnlyWhenItsFullModificationTimeChanges)
{
    const std::string path = file("DefaultPanel.zqn");
    // An assertion that fails in here leaves just the lambda. Each call saves a new panel over the
    // same path, told apart by its colour.
    auto writeDefault = [&](int i) {
        Panel made("Default", 64, 32, nullptr);
        paint(made, 1, 1, colourFor(i));
        made.setCurrentFilePath(path);
        std::string errors;
        ASSERT_TRUE(made.save(errors, false)) << errors;
    };
    EXPECT_FALSE(manager->loadDefaultPanel(false));
    EXPECT_EQ(manager->defaultPanel(), nullptr);

    writeDefault(1);
    std::ostringstream log;
    out = &log;
    // The result is true when the file was read, and false when the panel in hand is still current
    // or there is no file.
    EXPECT_TRUE(manager->loadDefaultPanel(false));
    out = nullptr;
    // Searching backwards from position 0 can match at the start alone, so this checks that the
    // log begins with the line.
    EXPECT_EQ(log.str().rfind("LOAD DEFAULT PANEL: " + path + "\n", 0), 0u) << log.str();
    const auto first = manager->defaultPanel();
    ASSERT_TRUE(first);
    EXPECT_EQ(pixelOf(*first, 1, 1), colourFor(1));
    EXPECT_FALSE(manager->loadDefaultPanel(false));
    // The same object is kept, not an equal copy read again.
    EXPECT_EQ(manager->defaultPanel(), first);
    // The argument forces a new read although the file has not changed.
    EXPECT_TRUE(manager->loadDefaultPanel(true));

    // Rewritten within the same second: the time differs only below it.
    const auto time = fs::last_write_time(path);
    writeDefault(2);
    // Puts the old time back plus one microsecond. A comparison in whole seconds would miss the
    // change and keep the first colour.
    fs::last_write_time(path, time + std::chrono::microseconds(1));
    EXPECT_TRUE(manager->loadDefaultPanel(false));
    EXPECT_EQ(pixelOf(*manager->defaultPanel(), 1, 1), colourFor(2));

    fs::remove(path);
    // A deleted file also drops the panel held in memory, so a stale default cannot be copied into
    // new panels.
    EXPECT_FALSE(manager->loadDefaultPanel(false));
    EXPECT_EQ(manager->defaultPanel(), nullptr);
}

TEST_F(ProjectPanelManagerTest, NewPanelsTakeTheirNameAndPlaceFromTheScheme)
{
    // Empty project: the first name, appended, recorded, to be saved.
    const std::string first = manager->newPanel("", PanelIncrementPanel, "", false);
    ASSERT_EQ(project->panelCount(), 1u);
    EXPECT_EQ(project->panels()[0]->uuid(), first);
    EXPECT_EQ(project->panels()[0]->name(), "EP010_SC010_SH010_PN010");
    // The width comes from the project, which the fixture creates as 64 by 32.
    EXPECT_EQ(project->panels()[0]->canvasWidth(), 64);
    EXPECT_TRUE(project->panels()[0]->changedSinceSave());
    EXPECT_TRUE(project->panels()[0]->currentFilePath().empty());
    EXPECT_EQ(manager->openPanels().front()->uuid(), first);

    // An unknown reference falls back to the last panel.
    project->setChangedSinceSave(false);
    // The third argument is the uuid for the new panel; with an empty one, as above, the manager
    // chooses it. The changed flag was cleared just before, so the next check shows that adding a
    // panel sets it.
    manager->newPanel("{unknown}", PanelIncrementPanel, "{given}", false);
    EXPECT_TRUE(project->changedSinceSave());
    EXPECT_EQ(project->panels()[1]->uuid(), "{given}");
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020"}));

    // Between the two: an in-between number; a new shot and scene after.
    manager->newPanel(first, PanelIncrementPanel, "", false);
    // The given panel is PN020 of shot 010, the last of its shot. The new shot becomes SH020, and
    // its panel number starts again at PN010.
    manager->newPanel("{given}", PanelIncrementShot, "", false);
    // The last panel is now the one in SH020. A scene step moves to SC020 and starts both shot and
    // panel again at 010.
    manager->newPanel(project->panels().back()->uuid(), PanelIncrementScene, "", false);
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN011",
                                                      "EP010_SC010_SH010_PN020", "EP010_SC010_SH020_PN010",
                                                      "EP010_SC020_SH010_PN010"}));
    // The timing list follows the panels.
    EXPECT_EQ(project->settings()->timingPanelDurationsList().size(), 5u);
}

TEST_F(ProjectPanelManagerTest, NewPanelFromTheDefaultPanelCopiesItWithAFreshIdentity)
{
    // Without a default panel file: a blank panel of the default size.
    manager->newPanel("", PanelIncrementPanel, "", true);
    EXPECT_EQ(pixelOf(*project->panels()[0], 2, 3), (Rgba{0, 0, 0, 0}));

    // 16 by 8 differs from the project's 64 by 32, so the width checked below shows which source
    // the new panel came from.
    Panel made("Default", 16, 8, nullptr);
    paint(made, 2, 3, colourFor(5));
    made.setCurrentFilePath(file("DefaultPanel.zqn"));
    std::string errors;
    ASSERT_TRUE(made.save(errors, false)) << errors;
    // The default file was written after the manager last looked, and newPanel picks it up without
    // a separate call to loadDefaultPanel.
    const std::string uuid = manager->newPanel("", PanelIncrementPanel, "", true);
    const auto panel = project->panel(uuid);
    ASSERT_TRUE(panel);
    EXPECT_NE(uuid, made.uuid());
    // The manager's default panel is compared too: sharing its uuid would make the project's panel
    // and the template indistinguishable.
    EXPECT_NE(uuid, manager->defaultPanel()->uuid());
    EXPECT_EQ(panel->name(), "EP010_SC010_SH010_PN020");
    EXPECT_EQ(panel->canvasWidth(), 16);
    EXPECT_EQ(pixelOf(*panel, 2, 3), colourFor(5));
    // An empty path keeps the new panel apart from the default panel's file.
    EXPECT_TRUE(panel->currentFilePath().empty());
    EXPECT_TRUE(panel->changedSinceSave());
}

TEST_F(ProjectPanelManagerTest, DuplicatesFollowTheSelectionInANewShotWithItsDurations)
{
    addNamedPanels({"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020", "EP010_SC010_SH010_PN030"});
    std::vector<std::string> sources;
    for (const auto& panel : project->panels())
        sources.push_back(panel->uuid());
    // The middle panel alone gets a colour and a duration of its own, so copies attached to the
    // wrong source would show.
    paint(*project->panels()[1], 4, 4, colourFor(9));
    project->settings()->setCustomTimingPanelDuration(sources[1], 33);

    std::vector<std::string> copies;
    // The list of copies goes in empty, so the manager chooses the uuids and returns them in the
    // order of the sources.
    ASSERT_TRUE(manager->duplicatePanels(copies, sources, PanelIncrementShot));
    ASSERT_EQ(copies.size(), 3u);
    // The whole selection shares one new shot, SH020, instead of a shot per copy, and the copies
    // keep the numbers 010 to 030.
    EXPECT_EQ(panelNames(),
              (std::vector<std::string>{"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020", "EP010_SC010_SH010_PN030",
                                        "EP010_SC010_SH020_PN010", "EP010_SC010_SH020_PN020",
                                        "EP010_SC010_SH020_PN030"}));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(project->panels()[3 + i]->uuid(), copies[i]);
    EXPECT_EQ(pixelOf(*project->panel(copies[1]), 4, 4), colourFor(9));
    EXPECT_EQ(project->settings()->customTimingPanelDuration(copies[1]), 33);

    // Given uuids are taken in order; a missing source stops the run.
    std::vector<std::string> given = {"{a}"};
    std::vector<std::string> one = {sources[0]};
    // The source is PN010 and PN020 follows it, so the copy takes the in-between number PN011.
    ASSERT_TRUE(manager->duplicatePanels(given, one, PanelIncrementPanel));
    EXPECT_EQ(project->panel("{a}")->name(), "EP010_SC010_SH010_PN011");
    // An empty string is the sign of failure here, as no panel was made that could lend its uuid.
    EXPECT_EQ(manager->duplicatePanel("{missing}", PanelIncrementPanel), "");
    const std::string copy = manager->duplicatePanel(sources[2], PanelIncrementScene);
    EXPECT_EQ(project->panel(copy)->name(), "EP010_SC020_SH010_PN010");
}

TEST_F(ProjectPanelManagerTest, AddedPanelsKeepTheirIdentityAndTakeAName)
{
    auto panel = std::make_shared<Panel>("image", 8, 8, nullptr);
    panel->setCurrentFilePath("/keep/me.zqn");
    // Unlike newPanel, this takes an existing object: its uuid and file path are kept, and the
    // name "image" gives way to one from the scheme.
    EXPECT_EQ(manager->addPanel(panel, ""), panel->uuid());
    EXPECT_EQ(panel->name(), "EP010_SC010_SH010_PN010");
    EXPECT_EQ(panel->currentFilePath(), "/keep/me.zqn");
    auto second = std::make_shared<Panel>("image", 8, 8, nullptr);
    // An unknown reference puts the panel after the last one, hence PN020.
    manager->addPanel(second, "{unknown}");
    EXPECT_EQ(second->name(), "EP010_SC010_SH010_PN020");
    std::shared_ptr<Panel> none;
    EXPECT_EQ(manager->addPanel(none, ""), "");
}

TEST_F(ProjectPanelManagerTest, RenamingMovesThePanelFile)
{
    const auto panels = addSavedPanels({"Panel", "Other"});
    std::string errors;
    // Renaming to the present name is refused without an error text, the same as an unknown uuid,
    // so false alone does not mean that a file operation failed.
    EXPECT_FALSE(manager->renamePanel(panels[0]->uuid(), "Panel", errors));
    EXPECT_FALSE(manager->renamePanel("{unknown}", "X", errors));
    EXPECT_EQ(errors, "");

    // Another panel's file at the target.
    EXPECT_FALSE(manager->renamePanel(panels[0]->uuid(), "Other", errors));
    EXPECT_EQ(errors, "Panel file already exists \"" + file("Panels/Other.zqn") + "\".\n");
    // The refusal comes before the panel is touched, so its name still matches its file.
    EXPECT_EQ(panels[0]->name(), "Panel");

    // Letter case only: one file afterwards, under the new name, readable.
    errors.clear();
    ASSERT_TRUE(manager->renamePanel(panels[0]->uuid(), "PANEL", errors)) << errors;
    EXPECT_EQ(panels[0]->currentFilePath(), file("Panels/PANEL.zqn"));
    EXPECT_TRUE(exists("Panels/PANEL.zqn"));
    EXPECT_FALSE(exists("Panels/Panel.zqn"));
    // A separate object reads the file again, which shows that the new name was stored in the file
    // and not just set in memory.
    Panel reread;
    reread.setCurrentFilePath(file("Panels/PANEL.zqn"));
    reread.loadHeader(errors);
    EXPECT_EQ(reread.name(), "PANEL");
    ASSERT_TRUE(reread.loadCanvas(errors)) << errors;
    EXPECT_EQ(pixelOf(reread, 0, 0), colourFor(0));

    // The same legal file name ("A:B" and "A/B" both give "A_B"): in place.
    ASSERT_TRUE(manager->renamePanel(panels[1]->uuid(), "A:B", errors)) << errors;
    // The target A_B.zqn already exists, but it is this panel's own file, so the refusal for
    // existing files must not apply. The name changes while the path stays.
    ASSERT_TRUE(manager->renamePanel(panels[1]->uuid(), "A/B", errors)) << errors;
    EXPECT_EQ(panels[1]->currentFilePath(), file("Panels/A_B.zqn"));
    EXPECT_EQ(panels[1]->name(), "A/B");

    // A panel never saved changes its name only.
    addNamedPanels({"Fresh"});
    // Index 2 is the new panel, since addNamedPanels appends after the two saved ones.
    ASSERT_TRUE(manager->renamePanel(project->panels()[2]->uuid(), "Newer", errors));
    EXPECT_EQ(project->panels()[2]->name(), "Newer");
    EXPECT_FALSE(exists("Panels/Newer.zqn"));
}

TEST_F(ProjectPanelManagerTest, PanelFileNamesAreBoundedWithoutCuttingACharacter)
{
    std::string longName;
    for (int i = 0; i < 200; ++i)
        longName += "\xC3\xA9"; // two bytes each
    const std::string name = G3D::FilePath::baseExt(manager->panelFilePathForName(longName));
    // Two hundred characters of two bytes make 400 bytes. The extension takes 4 of the 255,
    // leaving 251, where 125 whole characters fill 250 for a total of 254. Cutting at exactly 251
    // would split a character, hence the range of sizes.
    EXPECT_LE(name.size(), 255u);
    EXPECT_GE(name.size(), 253u);
    EXPECT_EQ(name.substr(name.size() - 4), ".zqn");
    EXPECT_TRUE(validUtf8(name));
    // The slash in the name must not open a subfolder, so the file's parent is still the panel
    // folder.
    EXPECT_EQ(G3D::FilePath::parent(manager->panelFilePathForName("a/b")), file("Panels") + "/");
}

TEST_F(ProjectPanelManagerTest, SavingWritesOnlyChangedPanelsAndReportsFailures)
{
    addNamedPanels({"One", "Two", "Three"});
    std::vector<std::string> uuids;
    for (const auto& panel : project->panels())
        uuids.push_back(panel->uuid());
    // Clearing the flag makes "Two" the panel that the save has to pass over.
    project->panels()[1]->setChangedSinceSave(false);

    std::string errors;
    ASSERT_TRUE(manager->savePanels(uuids, true, errors)) << errors;
    EXPECT_TRUE(exists("Panels/One.zqn"));
    EXPECT_FALSE(exists("Panels/Two.zqn"));
    EXPECT_TRUE(exists("Panels/Three.zqn"));
    EXPECT_FALSE(project->panels()[0]->changedSinceSave());
    // The previews follow the panels written, in list order, and "Two" is absent. The stub answers
    // false to each request, and the save still succeeds.
    EXPECT_EQ(workspace.previewed, (std::vector<std::string>{uuids[0], uuids[2]}));
    // Saving also records a panel as used, so the last one written stands at the front.
    EXPECT_EQ(manager->openPanels().front()->uuid(), uuids[2]);

    // An empty uuid is an error with a text, whereas the null panel below counts as success with
    // nothing to do.
    EXPECT_FALSE(manager->savePanel("", false, errors));
    EXPECT_EQ(errors, "Could not save Panel with missing ID.\n");
    std::shared_ptr<Panel> none;
    EXPECT_TRUE(manager->savePanel(none, false, true, errors));

    // The panel folder cannot take files: the save fails, the panel stays
    // changed and later panels are not written.
    fs::remove_all(folder / "Panels");
    // A plain file now stands where the folder was, so writing a panel beneath it fails with "Not
    // a directory".
    writeFile("Panels", "not a folder");
    errors.clear();
    project->panels()[0]->setChangedSinceSave(true);
    project->panels()[1]->setChangedSinceSave(true);
    // The run ends at the first failure, so the error text names "One" alone.
    EXPECT_FALSE(manager->savePanels(uuids, false, errors));
    EXPECT_EQ(errors, "Error occurred saving Panel file to disk. '" + project->panels()[0]->currentFilePath() +
                          "': Not a directory.\n");
    EXPECT_TRUE(project->panels()[0]->changedSinceSave());
    EXPECT_TRUE(project->panels()[1]->changedSinceSave());
    // The path is set although no file of this panel was written, so a non-empty path does not
    // prove that the panel is on disk.
    EXPECT_EQ(project->panels()[1]->currentFilePath(), file("Panels/Two.zqn"));
}

// A project without a file has no panel folder: the folders and panel file
// names are empty, and saving a panel (alone, in a list or staged) and
// removing panels to the waste bin are refused with the reason, writing
// nothing in the process's current folder, which holds another project's
// panel of the same name. The panels keep their unsaved work.
TEST_F(ProjectPanelManagerTest, AProjectWithoutAFileHasNoPanelFolderAndSavesNothing)
{
    addNamedPanels({"One", "Two"});
    writeFile("Panels/One.zqn", "another project's panel");
    const fs::path previous = fs::current_path();
    // Relative paths now resolve inside the test folder. A save that joined an empty folder with
    // "Panels/One.zqn" would hit the file written above.
    fs::current_path(folder);
    project->setCurrentFilePath(std::string());
    EXPECT_EQ(manager->projectFolder(), "");
    EXPECT_EQ(manager->panelFolder(), "");
    EXPECT_EQ(manager->wasteBinFolder(), "");
    EXPECT_EQ(manager->panelFilePathForName("One"), "");

    std::shared_ptr<Panel> one = project->panels()[0];
    std::string errors;
    EXPECT_FALSE(manager->savePanel(one, false, true, errors));
    EXPECT_EQ(errors, Project::panelNotSavedWithoutFolderText("One"));
    errors.clear();
    // Staging is checked on its own because it is a separate way into saving and needs the same
    // refusal.
    Panel::StagedSave staged;
    EXPECT_FALSE(manager->stagePanel(one, false, true, staged, errors));
    EXPECT_EQ(errors, Project::panelNotSavedWithoutFolderText("One"));
    errors.clear();
    std::vector<std::string> uuids;
    for (const auto& panel : project->panels())
        uuids.push_back(panel->uuid());
    // The run stops at the first refused panel, so the text for "Two" is not added.
    EXPECT_FALSE(manager->savePanels(uuids, false, errors));
    EXPECT_EQ(errors, Project::panelNotSavedWithoutFolderText("One"));
    errors.clear();
    std::vector<std::string> wasteUuids;
    // The request is refused as a whole: both panels are still in the project at the end of the
    // test.
    EXPECT_FALSE(manager->removePanels({uuids[1]}, wasteUuids, true, errors));
    EXPECT_EQ(errors, std::string("Remove Panels: ") + Project::kNoFolderText);

    std::vector<std::string> entries;
    // Directories are listed along with files, so a waste bin folder created by mistake would
    // appear too.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.push_back(fs::relative(entry.path(), folder).string());
    // The current folder belongs to the whole process, so it is restored before the checks and
    // before TearDown deletes the folder it points to.
    fs::current_path(previous);
    // Directory iteration has no fixed order, so the list is sorted before it is compared.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Panels", "Panels/One.zqn"}));
    std::ifstream kept(folder / "Panels/One.zqn");
    // The list of names would look the same after an overwrite, so the content is compared as
    // well.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "another project's panel");
    EXPECT_EQ(project->panelCount(), 2u);
    // A refused save must leave the changed flag set and the path empty, or a later save could
    // skip the panel and lose its work.
    for (const auto& panel : project->panels()) {
        EXPECT_TRUE(panel->changedSinceSave()) << panel->name();
        EXPECT_EQ(panel->currentFilePath(), "") << panel->name();
    }
}

} // namespace ProjectPanelManagerTestCases
