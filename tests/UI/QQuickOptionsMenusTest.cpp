// The quick option menus (offscreen): check marks and enabled states read
// from the preference records at every opening, and each entry writing its
// record and refreshing the views.

#include "TestWorkspaceWidget.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "UI/QQuickOptionsMenus.h"

#include <gtest/gtest.h>

#include <QInputDialog>

namespace QQuickOptionsMenusTestCases {

namespace {

// The entry with text under the submenu path (empty: the menu itself).
QAction* entry(QMenu& menu, const QStringList& path, const QString& text) {
    // Goes down one submenu per title in path, starting from the menu itself, so an empty path
    // searches the top level.
    QMenu* at = &menu;
    for (const QString& title : path) {
        QMenu* next = nullptr;
        // Only actions that carry a submenu are considered, so a plain entry with the same text is
        // passed over.
        for (QAction* action : at->actions())
            if (action->menu() && action->text() == title)
                next = action->menu();
        if (!next) {
            // ADD_FAILURE records the missing title and goes on to the return; the ASSERT macros
            // cannot be used in a function that returns a value. Callers use the result at once,
            // so the titles given must match the menu's texts exactly.
            ADD_FAILURE() << "no submenu " << title.toStdString();
            return nullptr;
        }
        at = next;
    }
    for (QAction* action : at->actions())
        if (action->text() == text)
            return action;
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
}

// Runs the menus against the application's own preference records. Those are shared by all tests,
// so SetUp copies the values to be changed and TearDown writes them back; a test that changes
// another preference has to restore it itself.
class QQuickOptionsMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs = g_customApplication->preferences();
        ASSERT_TRUE(prefs && prefs->canvas() && prefs->stage());
        // Copied by value: the accessors give access to the live records, and a reference kept
        // here would change along with them.
        saved.prev = prefs->canvas()->onionskinPrev();
        saved.next = prefs->canvas()->onionskinNext();
        saved.lightBox = prefs->canvas()->lightBox();
        saved.canvasGrids = prefs->canvas()->grids();
        saved.stageGrids = prefs->stage()->grids();
        saved.maximumOpenPanels = prefs->maximumOpenPanels();
        saved.threshold = prefs->autoRenamingWarningThreshold();
        saved.shots = prefs->autoRenamingShots();
        workspace = std::make_unique<TestWorkspaceWidget>(&window);
    }
    void TearDown() override {
        // The workspace goes first, so none of this fixture's is left to react while the records
        // are put back.
        workspace.reset();
        prefs->canvas()->onionskinPrev() = saved.prev;
        prefs->canvas()->onionskinNext() = saved.next;
        prefs->canvas()->lightBox() = saved.lightBox;
        prefs->canvas()->grids() = saved.canvasGrids;
        prefs->stage()->grids() = saved.stageGrids;
        prefs->setMaximumOpenPanels(saved.maximumOpenPanels);
        prefs->setAutoRenamingWarningThreshold(saved.threshold);
        prefs->setAutoRenamingShots(saved.shots);
    }

    // Sends the signal a menu gives just before it appears. That is where the menus read the
    // preferences, so their state is brought up to date without showing a popup. After changing a
    // record, a test has to call this again before it reads check marks.
    static void open(QMenu& menu) { Q_EMIT menu.aboutToShow(); }

    ApplicationPreferences* prefs = nullptr;
    struct {
        CanvasOnionskinPreferences prev, next;
        CanvasLightBoxPreferences lightBox;
        ViewGridsPreferences canvasGrids, stageGrids;
        int maximumOpenPanels = 0;
        int threshold = 0;
        bool shots = false;
    } saved;
    // Passed to the workspace by pointer, so it has to outlive it; being declared first, it is
    // also destroyed last.
    QWorkspaceWindow window;
    std::unique_ptr<TestWorkspaceWidget> workspace;
};

} // namespace

TEST_F(QQuickOptionsMenusTest, OnionSkinLevelsNeedEnoughOpenPanels) {
    QOnionSkinOptionsMenu menu(nullptr);
    const QString levels[4] = {"1 Panel", "2 Panels", "3 Panels", "4 Panels"};
    // Each pair is the number of panels that may be open and the number of levels enabled. The
    // rows fit (open - 1) / 2 in whole numbers with a top of 4: 4 gives 1, 6 gives 2, 9 gives 4, 2
    // gives 0, and 20 would give 9 but stops at 4.
    for (const auto& [open_, enabled] : {std::pair<int, int>{4, 1}, {6, 2}, {9, 4}, {20, 4}, {2, 0}}) {
        prefs->setMaximumOpenPanels(open_);
        open(menu);
        for (const char* direction : {"Previous Levels", "Next Levels"})
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(entry(menu, {direction}, levels[k])->isEnabled(), k < enabled)
                    << open_ << " " << direction << " " << k + 1;
    }
    // Back to a number that enables all four levels, as the last row above allowed none.
    prefs->setMaximumOpenPanels(20);
    // The two directions get different levels, so a menu that mixed up their records would show
    // the mark on the wrong side.
    prefs->canvas()->onionskinNext().level = 3;
    prefs->canvas()->onionskinPrev().level = 1;
    open(menu);
    EXPECT_TRUE(entry(menu, {"Next Levels"}, "3 Panels")->isChecked());
    EXPECT_FALSE(entry(menu, {"Previous Levels"}, "3 Panels")->isChecked());
    EXPECT_TRUE(entry(menu, {"Previous Levels"}, "1 Panel")->isChecked());
    entry(menu, {"Next Levels"}, "2 Panels")->trigger();
    EXPECT_EQ(prefs->canvas()->onionskinNext().level, 2);
    // Choosing a level also has to redraw: the test workspace records the viewport updates and UI
    // updates it is asked for.
    EXPECT_FALSE(workspace->viewportUpdates.empty());
    EXPECT_GT(workspace->viewportUIUpdates, 0);
}

TEST_F(QQuickOptionsMenusTest, ShotAndSceneFiltersToggleAgainstEachOther) {
    QOnionSkinOptionsMenu menu(nullptr);
    // One number holds both filters: 2 stands for the scene, 1 for the shot and 0 for neither, so
    // the two can never be on together.
    prefs->canvas()->onionskinPrev().filter = 2;
    open(menu);
    EXPECT_TRUE(entry(menu, {"Previous Levels"}, "Current Scene Only")->isChecked());
    EXPECT_FALSE(entry(menu, {"Previous Levels"}, "Current Shot Only")->isChecked());
    QAction* shot = entry(menu, {"Previous Levels"}, "Current Shot Only");
    // Takes the filter from 2 straight to 1, which drops the scene filter; the second trigger
    // finds 1 already set and goes to 0, not back to 2.
    shot->trigger();
    EXPECT_EQ(prefs->canvas()->onionskinPrev().filter, 1);
    shot->trigger();
    EXPECT_EQ(prefs->canvas()->onionskinPrev().filter, 0);

    // Changed without opening the menu again: the entry is expected to turn the record's value
    // round, here from true to false.
    prefs->canvas()->onionskinNext().excludeStage = true;
    entry(menu, {"Next Layers"}, "Exclude Stage Layer")->trigger();
    EXPECT_FALSE(prefs->canvas()->onionskinNext().excludeStage);
    entry(menu, {"Next Layers"}, "Current Layer")->trigger();
    EXPECT_EQ(prefs->canvas()->onionskinNext().type, CanvasOnionskinTypeCurrentLayer);
    open(menu);
    EXPECT_TRUE(entry(menu, {"Next Layers"}, "Current Layer")->isChecked());
    EXPECT_FALSE(entry(menu, {"Next Layers"}, "All Layers")->isChecked());
}

TEST_F(QQuickOptionsMenusTest, LightBoxCustomValuesAskStartingAtTheirOwnValue) {
    QLightBoxOptionsMenu menu(nullptr);
    CanvasLightBoxPreferences& box = prefs->canvas()->lightBox();
    // 60% is none of the fixed entries, so the mark must fall on Custom, whereas 25% is one of
    // them and leaves Custom unmarked.
    box.opacity = 0.6f;
    box.desaturate = 0.25f;
    open(menu);
    for (const char* percent : {"100%", "75%", "50%", "25%", "0%"})
        EXPECT_FALSE(entry(menu, {"Opacity Level"}, percent)->isChecked()) << percent;
    EXPECT_TRUE(entry(menu, {"Opacity Level"}, "Custom...")->isChecked());
    EXPECT_TRUE(entry(menu, {"Desaturate Level"}, "25%")->isChecked());
    EXPECT_FALSE(entry(menu, {"Desaturate Level"}, "Custom...")->isChecked());

    std::vector<int> startedAt;
    std::vector<QString> titles;
    // The dialog runner captures these two by reference, so changing them later steers the same
    // runner for the following dialogs.
    int answer = 30;
    bool accept = true;
    workspace->setDialogRunner([&](QDialog& dialog) {
        auto* input = qobject_cast<QInputDialog*>(&dialog);
        EXPECT_TRUE(input);
        // Read before the answer is set, because the point is the value the dialog opened with.
        startedAt.push_back(input->intValue());
        titles.push_back(input->windowTitle());
        EXPECT_EQ(input->intMinimum(), 0);
        EXPECT_EQ(input->intMaximum(), 100);
        input->setIntValue(answer);
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    entry(menu, {"Opacity Level"}, "Custom...")->trigger();
    entry(menu, {"Desaturate Level"}, "Custom...")->trigger();
    // 0.6 opens at 60 and 0.25 at 25, so each entry starts from its own record. An ASSERT, since
    // the titles are indexed next.
    ASSERT_EQ(startedAt, (std::vector<int>{60, 25}));
    EXPECT_EQ(titles[0], "Custom Canvas 'Light Box' Opacity Percent");
    EXPECT_EQ(titles[1], "Custom Canvas 'Light Box' Desaturate Percent");
    // 30 percent is stored as the fraction 0.3. The comparison allows for rounding, which an exact
    // one on floats would not.
    EXPECT_FLOAT_EQ(box.opacity, 0.3f);
    EXPECT_FLOAT_EQ(box.desaturate, 0.3f);

    // The dialog does receive 90 but is then rejected, so a value of 0.9 afterwards would mean
    // that the cancel was ignored.
    accept = false;
    answer = 90;
    entry(menu, {"Opacity Level"}, "Custom...")->trigger();
    EXPECT_FLOAT_EQ(box.opacity, 0.3f) << "cancelled: unchanged";

    // The runner still rejects every dialog, so reaching 0.75 also shows that a fixed percentage
    // is written without asking.
    entry(menu, {"Opacity Level"}, "75%")->trigger();
    EXPECT_FLOAT_EQ(box.opacity, 0.75f);
    entry(menu, {"Omit Layers"}, "All Layers")->trigger();
    EXPECT_EQ(box.type, CanvasLightBoxTypeAllLayers);
}

TEST_F(QQuickOptionsMenusTest, GridTogglesNeverTurnBothGridsOff) {
    // Canvas and stage keep separate grid records, and the same steps have to hold for both.
    for (const auto viewport : {QGridsOptionsMenu::Canvas, QGridsOptionsMenu::Stage}) {
        QGridsOptionsMenu menu(viewport, nullptr);
        ViewGridsPreferences& grids = viewport == QGridsOptionsMenu::Stage ? prefs->stage()->grids()
                                                                            : prefs->canvas()->grids();
        // Compares addresses: the menu must work on the live record itself, since changes to a
        // copy would never reach the preferences.
        EXPECT_EQ(menu.gridPrefs(), &grids);
        grids.enableSubdivisions = true;
        grids.enableMeasured = false;
        open(menu);
        EXPECT_TRUE(entry(menu, {}, "Subdivision Grid Active")->isChecked());
        // Subdivision is the only grid on, so switching it off turns the measured grid on in its
        // place. The next trigger gives both, and from there switching off the measured grid needs
        // no replacement.
        entry(menu, {}, "Subdivision Grid Active")->trigger();
        EXPECT_FALSE(grids.enableSubdivisions);
        EXPECT_TRUE(grids.enableMeasured) << "the other grid takes over";
        entry(menu, {}, "Subdivision Grid Active")->trigger();
        EXPECT_TRUE(grids.enableSubdivisions && grids.enableMeasured);
        entry(menu, {}, "Measured Grid Active")->trigger();
        EXPECT_TRUE(grids.enableSubdivisions);
        EXPECT_FALSE(grids.enableMeasured);
    }
}

TEST_F(QQuickOptionsMenusTest, RenamingWarningOffIsAThresholdOfAThousand) {
    QAutoPanelRenamingOptionsMenu menu(nullptr);
    // Triggered without opening the menu first, so writing the threshold must not depend on the
    // marks having been read.
    entry(menu, {"Adjustment Warning"}, "Off")->trigger();
    EXPECT_EQ(prefs->autoRenamingWarningThreshold(), 1000);
    open(menu);
    EXPECT_TRUE(entry(menu, {"Adjustment Warning"}, "Off")->isChecked());
    entry(menu, {"Adjustment Warning"}, "20+ Panels")->trigger();
    EXPECT_EQ(prefs->autoRenamingWarningThreshold(), 20);

    // 0 belongs to none of the entries, so nothing may be marked; in particular, it must not be
    // shown as Off, which is stored as 1000.
    prefs->setAutoRenamingWarningThreshold(0);
    open(menu);
    for (const char* text : {"Off", "2+ Panels", "5+ Panels", "10+ Panels", "20+ Panels", "50+ Panels", "100+ Panels"})
        EXPECT_FALSE(entry(menu, {"Adjustment Warning"}, text)->isChecked()) << text;
}

TEST_F(QQuickOptionsMenusTest, ShotSceneAndEpisodeTargetsAreGreyedButShowTheirFlags) {
    QAutoPanelRenamingOptionsMenu menu(nullptr);
    prefs->setAutoRenamingShots(false);
    open(menu);
    // Looked up once and read again after the next opening, so the menu has to update its actions
    // in place; rebuilding them would leave this pointer dangling.
    QAction* shots = entry(menu, {"Auto Renaming Targets"}, "Shot Number Auto Renaming");
    EXPECT_FALSE(shots->isEnabled());
    EXPECT_FALSE(shots->isChecked());
    EXPECT_FALSE(entry(menu, {"Auto Renaming Targets"}, "Episode Number Auto Renaming")->isEnabled());
    // Activate All sets the shot flag although its own entry is disabled, and the mark follows at
    // the next opening.
    entry(menu, {"Auto Renaming Targets"}, "Activate All")->trigger();
    EXPECT_TRUE(prefs->autoRenamingShots());
    open(menu);
    EXPECT_TRUE(shots->isChecked());

    const bool active = prefs->autoRenamingActive();
    // Triggered twice so that the setting ends as it began, because the fixture does not save this
    // one.
    entry(menu, {}, "Activate Auto Renaming")->trigger();
    EXPECT_EQ(prefs->autoRenamingActive(), !active);
    entry(menu, {}, "Activate Auto Renaming")->trigger();
    EXPECT_EQ(prefs->autoRenamingActive(), active);
    EXPECT_TRUE(workspace->viewportUpdates.empty()) << "renaming refreshes nothing";
}

} // namespace QQuickOptionsMenusTestCases
