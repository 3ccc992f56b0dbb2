/*
 * Checks a preferences object through its public getters and setters: the values it starts with,
 * how they are stored, what a reset restores, and how one flag hides three of them. A table pairs
 * a reader with an expected value for each field; one test runs it on a fresh object, another
 * before and after a reset. Two expected values come from the documents folder, so the fixture
 * sets the environment before a test builds the table. The remaining tests use small objects of
 * their own, and one derived type opens up the stored values so that they can be compared with the
 * gated reads.
 */
#include "App/App/Preferences/ApplicationPreferences.h"

#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "Base/MacUtils.h"
#include "tests/Support/TestApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace ApplicationPreferencesTestCases {

namespace {

using Value = std::variant<bool, int, float, std::string>;

// Exposes the stored values, as the persisted record reads them for saving.
class StoredPreferences : public TestApplicationPreferences {
public:
    using ApplicationPreferences::storedAutoSaveSeconds;
    using ApplicationPreferences::storedStrictGLFinish;
    using ApplicationPreferences::storedValidateSavedFiles;
};

// One row of the defaults table. The reader calls the public getter, so a gated field is compared
// as callers see it, not as it is stored.
struct DefaultCase {
    const char* name;
    std::function<Value(const ApplicationPreferences&)> read;
    Value expected;
};

// Builds the table anew on each call. The two folder rows ask for the documents path at that
// moment, so a call made before the fixture has set the environment would expect a different
// folder.
std::vector<DefaultCase> defaultCases()
{
    using P = ApplicationPreferences;
    // Variants holding different alternatives are never equal, so each expected literal must have
    // the getter's type: Value(1) does not equal Value(1.0f), which is why the unit scales are
    // written 1.0f. Enums are cast to int because Value has no alternative for them.
    return {
        {"maximumOpenPanels", [](const P& p) { return Value(p.maximumOpenPanels()); }, 20},
        {"undoLimit", [](const P& p) { return Value(p.undoLimit()); }, 20},
        {"tooltipsDisplay", [](const P& p) { return Value(p.tooltipsDisplay()); }, true},
        {"touchGestures", [](const P& p) { return Value(p.touchGestures()); }, false},
        {"tabletDriverSupport", [](const P& p) { return Value(int(p.tabletDriverSupport())); }, 2},
        {"tabletDriverMode", [](const P& p) { return Value(int(p.tabletDriverMode())); }, 0},
        {"tabletDriverOffset.x", [](const P& p) { return Value(p.tabletDriverOffset().x); }, 0.0f},
        {"tabletDriverOffset.y", [](const P& p) { return Value(p.tabletDriverOffset().y); }, 0.0f},
        {"tabletDriverSampleBuffing", [](const P& p) { return Value(int(p.tabletDriverSampleBuffing())); }, 1},
        {"privacyShareUsage", [](const P& p) { return Value(p.privacyShareUsage()); }, true},
        {"assetsUseAlembic", [](const P& p) { return Value(p.assetsUseAlembic()); }, true},
        {"assetsImagePreviews", [](const P& p) { return Value(p.assetsImagePreviews()); }, true},
        {"assetsObjUnitScale", [](const P& p) { return Value(p.assetsObjUnitScale()); }, 1.0f},
        {"assets3dsUnitScale", [](const P& p) { return Value(p.assets3dsUnitScale()); }, 1.0f},
        {"assetsMergeGeometry", [](const P& p) { return Value(p.assetsMergeGeometry()); }, false},
        {"validateSavedFiles", [](const P& p) { return Value(p.validateSavedFiles()); }, false},
        {"autoSaveSeconds", [](const P& p) { return Value(p.autoSaveSeconds()); }, 0},
        {"autoSaveConfirm", [](const P& p) { return Value(p.autoSaveConfirm()); }, false},
        {"autoSaveOnPanelChange", [](const P& p) { return Value(p.autoSaveOnPanelChange()); }, false},
        {"pythonInitScript", [](const P& p) { return Value(p.pythonInitScript()); }, std::string()},
        {"pythonCustomPythonPath", [](const P& p) { return Value(p.pythonCustomPythonPath()); }, std::string()},
        {"pythonLoadBonusTools", [](const P& p) { return Value(p.pythonLoadBonusTools()); }, true},
        {"dazLibraryDirectory", [](const P& p) { return Value(p.dazLibraryDirectory()); },
         MacUtils::getDocumentsPath() + "/My DAZ 3D Library/"},
        {"viewAssetLibrariesGroupedSettings", [](const P& p) { return Value(p.viewAssetLibrariesGroupedSettings()); },
         true},
        {"autoRenamingActive", [](const P& p) { return Value(p.autoRenamingActive()); }, false},
        {"autoRenamingPanels", [](const P& p) { return Value(p.autoRenamingPanels()); }, true},
        {"autoRenamingShots", [](const P& p) { return Value(p.autoRenamingShots()); }, true},
        {"autoRenamingScenes", [](const P& p) { return Value(p.autoRenamingScenes()); }, true},
        {"autoRenamingEpisodes", [](const P& p) { return Value(p.autoRenamingEpisodes()); }, true},
        {"autoRenamingActionsNew", [](const P& p) { return Value(p.autoRenamingActionsNew()); }, true},
        {"autoRenamingActionsDuplication", [](const P& p) { return Value(p.autoRenamingActionsDuplication()); },
         true},
        {"autoRenamingActionsAdd", [](const P& p) { return Value(p.autoRenamingActionsAdd()); }, true},
        {"autoRenamingActionsReorder", [](const P& p) { return Value(p.autoRenamingActionsReorder()); }, true},
        {"autoRenamingActionsRename", [](const P& p) { return Value(p.autoRenamingActionsRename()); }, true},
        {"autoRenamingActionsDelete", [](const P& p) { return Value(p.autoRenamingActionsDelete()); }, true},
        {"autoRenamingSettingsPrefixSuffix", [](const P& p) { return Value(p.autoRenamingSettingsPrefixSuffix()); },
         true},
        {"autoRenamingWarningThreshold", [](const P& p) { return Value(p.autoRenamingWarningThreshold()); }, 2},
        {"showDevelopmentFeatures", [](const P& p) { return Value(p.showDevelopmentFeatures()); }, false},
        {"strictGLFinish", [](const P& p) { return Value(p.strictGLFinish()); }, false},
        {"debugTextOuputActive", [](const P& p) { return Value(p.debugTextOuputActive()); }, false},
        {"debugTextOuputDirectory", [](const P& p) { return Value(p.debugTextOuputDirectory()); },
         MacUtils::getDocumentsPath()},
    };
}

// Gives every field a value other than its default.
void changeEverything(ApplicationPreferences& p)
{
    p.setMaximumOpenPanels(3);
    // A negative limit differs from the default of 20 and is stored as it is given.
    p.setUndoLimit(-4);
    p.setTooltipsDisplay(false);
    p.setTouchGestures(true);
    // These three enum values must not be the ones the table expects as 2, 0 and 1, or the count
    // of changed rows would fall short.
    p.setTabletDriverSupport(TabletDriverSupportWinTab);
    p.setTabletDriverMode(TabletDriverModeAlternative);
    // The table reads x and y as separate rows, so both components have to leave zero.
    G3D::Vector2 offset(3.0f, -2.0f);
    p.setTabletDriverOffset(offset);
    p.setTabletDriverSampleBuffing(TabletDriverSampleBuffingOff);
    p.setPrivacyShareUsage(false);
    p.setAssetsUseAlembic(false);
    p.setAssetsImagePreviews(false);
    p.setAssetsObjUnitScale(2.5f);
    p.setAssets3dsUnitScale(0.1f);
    p.setAssetsMergeGeometry(true);
    p.setValidateSavedFiles(true);
    p.setAutoSaveSeconds(60);
    p.setAutoSaveConfirm(true);
    p.setAutoSaveOnPanelChange(true);
    p.setPythonInitScript("print(1)");
    p.setPythonCustomPythonPath("/opt/py");
    p.setPythonLoadBonusTools(false);
    p.setDazLibraryDirectory("/daz/");
    p.setViewAssetLibrariesGroupedSettings(false);
    // The table expects the detailed options to read true while this switch reads false, so the
    // switch does not gate them. Their defaults are opposite, hence the switch goes on here and
    // the options go off.
    p.setAutoRenamingActive(true);
    p.setAutoRenamingPanels(false);
    p.setAutoRenamingShots(false);
    p.setAutoRenamingScenes(false);
    p.setAutoRenamingEpisodes(false);
    p.setAutoRenamingActionsNew(false);
    p.setAutoRenamingActionsDuplication(false);
    p.setAutoRenamingActionsAdd(false);
    p.setAutoRenamingActionsReorder(false);
    p.setAutoRenamingActionsRename(false);
    p.setAutoRenamingActionsDelete(false);
    p.setAutoRenamingSettingsPrefixSuffix(false);
    p.setAutoRenamingWarningThreshold(9);
    // Has to be on for the automatic save interval, the file validation and the strict finish set
    // above to show in their getters. Without this line those three rows and this field's own
    // would still read as defaults, leaving the count four short.
    p.setShowDevelopmentFeatures(true);
    p.setStrictGLFinish(true);
    p.setDebugTextOuputActive(true);
    p.setDebugTextOuputDirectory("/logs");
}

// Fixes the folders from which path defaults are derived, so the expected strings do not depend on
// the account running the tests.
class ApplicationPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument replaces a value that is already set. These are settings of the whole
        // process, and they stay in place after the test.
        setenv("HOME", "/tmp/quarvel-app-prefs-home", 1);
        setenv("XDG_CONFIG_HOME", "/tmp/quarvel-app-prefs-home/.config", 1);
        // Decides both folder defaults: the debug output directory becomes
        // /tmp/quarvel-app-prefs-home/Docs, and the DAZ directory the same folder followed by "/My
        // DAZ 3D Library/".
        setenv("XDG_DOCUMENTS_DIR", "/tmp/quarvel-app-prefs-home/Docs", 1);
    }
};

} // namespace

TEST_F(ApplicationPreferencesTest, ConstructionGivesEveryDefault)
{
    TestApplicationPreferences prefs;
    for (const DefaultCase& c : defaultCases())
        EXPECT_EQ(c.read(prefs), c.expected) << c.name;
    // The table compares this field with the helper's own answer, which would agree whatever the
    // helper returned. The literal pins the folder itself.
    EXPECT_EQ(prefs.debugTextOuputDirectory(), "/tmp/quarvel-app-prefs-home/Docs");
}

// Works in two passes over the same table: first to prove that the changes are visible, then to
// prove that the reset undid them.
TEST_F(ApplicationPreferencesTest, ResetRestoresEveryDefaultAfterChanges)
{
    TestApplicationPreferences prefs;
    changeEverything(prefs);
    // Counts differing rows instead of checking each, so one comparison with the table's size
    // covers them all. A field added to the table but not to changeEverything makes the two
    // numbers disagree.
    int changed = 0;
    for (const DefaultCase& c : defaultCases())
        changed += c.read(prefs) != c.expected ? 1 : 0;
    // Every field reads differently, so the reset below is seen on each.
    EXPECT_EQ(changed, static_cast<int>(defaultCases().size()));

    prefs.reset();
    for (const DefaultCase& c : defaultCases())
        EXPECT_EQ(c.read(prefs), c.expected) << c.name;
}

// Values come back exactly as given, so code that uses a limit cannot count on it being positive.
TEST_F(ApplicationPreferencesTest, SettersStoreValuesWithoutRangeChecks)
{
    TestApplicationPreferences prefs;
    prefs.setUndoLimit(-4);
    prefs.setMaximumOpenPanels(0);
    // The cast passes a bare number through the enum type; it must read back as 7, not be replaced
    // by the default of 2.
    prefs.setTabletDriverSupport(static_cast<TabletDriverSupport>(7));
    EXPECT_EQ(prefs.undoLimit(), -4);
    EXPECT_EQ(prefs.maximumOpenPanels(), 0);
    EXPECT_EQ(int(prefs.tabletDriverSupport()), 7);
}

// While the development flag is off, the three getters answer 0, false and false, whatever is
// stored. The stored values stay intact underneath, which matters because those are what gets
// saved.
TEST_F(ApplicationPreferencesTest, DevelopmentFeaturesGateThreeReads)
{
    struct Row {
        bool showDevelopment;
        int storedSeconds;
        bool storedValidate;
        bool storedStrict;
        int readSeconds;
        bool readValidate;
        bool readStrict;
    };
    // The first row stores 300, true, true and reads 0, false, false; the second stores the same
    // and reads it all back. The third shows that an open gate turns nothing on by itself, and the
    // mixed fourth row that each value passes through separately.
    const Row rows[] = {
        {false, 300, true, true, 0, false, false},
        {true, 300, true, true, 300, true, true},
        {true, 0, false, false, 0, false, false},
        {true, 45, false, true, 45, false, true},
        {false, 45, false, true, 0, false, false},
    };
    for (const Row& r : rows) {
        // A new object for each row, so no value is carried over from the row before.
        StoredPreferences prefs;
        prefs.setAutoSaveSeconds(r.storedSeconds);
        prefs.setValidateSavedFiles(r.storedValidate);
        prefs.setStrictGLFinish(r.storedStrict);
        // Set after the three values, so they are stored while the gate is still closed. A setter
        // that dropped its value in that state would fail the rows that open the gate.
        prefs.setShowDevelopmentFeatures(r.showDevelopment);
        EXPECT_EQ(prefs.autoSaveSeconds(), r.readSeconds);
        EXPECT_EQ(prefs.validateSavedFiles(), r.readValidate);
        EXPECT_EQ(prefs.strictGLFinish(), r.readStrict);
        // What the persisted record saves is what was set.
        EXPECT_EQ(prefs.storedAutoSaveSeconds(), r.storedSeconds);
        EXPECT_EQ(prefs.storedValidateSavedFiles(), r.storedValidate);
        EXPECT_EQ(prefs.storedStrictGLFinish(), r.storedStrict);
    }
}

// Switches the flag on one object instead of using a new one: closing the gate again must hide the
// 300 seconds just as before.
TEST_F(ApplicationPreferencesTest, ShowingDevelopmentFeaturesRevealsTheStoredAutoSave)
{
    TestApplicationPreferences prefs;
    prefs.setAutoSaveSeconds(300);
    EXPECT_EQ(prefs.autoSaveSeconds(), 0);
    prefs.setShowDevelopmentFeatures(true);
    EXPECT_EQ(prefs.autoSaveSeconds(), 300);
    prefs.setShowDevelopmentFeatures(false);
    EXPECT_EQ(prefs.autoSaveSeconds(), 0);
}

TEST_F(ApplicationPreferencesTest, ResetKeepsTheCanvasAndStageRecords)
{
    TestApplicationPreferences prefs;
    // Holding both records across the reset keeps the old objects alive, so a replacement could
    // not turn up at the same address and pass for the same one.
    std::shared_ptr<CanvasPreferences> canvas = prefs.canvas();
    std::shared_ptr<StagePreferences> stage = prefs.stage();
    ASSERT_TRUE(canvas);
    ASSERT_TRUE(stage);
    // Marks both records, so the last expectations can see that the reset left their contents
    // alone.
    canvas->setShowRulers(true);
    stage->setShowTransformOverlay(true);

    // Code that obtained a record earlier must still be looking at the one in use after this call.
    prefs.reset();
    EXPECT_EQ(prefs.canvas(), canvas);
    EXPECT_EQ(prefs.stage(), stage);
    // Their own values are left for the persisted record to reset.
    EXPECT_TRUE(prefs.canvas()->showRulers());
    EXPECT_TRUE(prefs.stage()->showTransformOverlay());
}

} // namespace ApplicationPreferencesTestCases
