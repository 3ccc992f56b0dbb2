// The settings file and what the application object keeps in it: the
// version reset rule, the workspace list, preferences and tool settings with
// every key and default, palette window layouts, the default workspace
// geometry, and the brush and swatch files beside the settings. Each test
// points the settings and the configuration folder at its own folder.

#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "Base/MacUtils.h"
#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/ColorSwatch.h"
#include "Palettes/StubPalette.h"
#include "TestWorkspaceWidget.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/QApplicationPreferences.h"
#include "UI/QCustomApplication.h"
#include "UI/QToolsSettings.h"
#include "UI/WorkspaceLayoutSettings.h"
#include "UI/WorkspaceLayouts.h"
#include "UI/Workspaces/QWorkspaceSplitter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace SettingsTestCases {

namespace {

using SettingsPalette = StubPalette;

// Gives each test an empty settings folder while the application object itself is shared by the
// whole run. SetUp therefore has two jobs, moving the paths and dropping what is still in memory,
// and TearDown undoes both in an order that matters. A test that changes the application in a way
// TearDown does not cover would be felt by the tests after it.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_config = m_dir.path() + QStringLiteral("/config");
        QDir().mkpath(m_config);
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        // The variable and the QSettings paths are moved together: setPath reaches just the
        // QSettings objects of this process, while the variable also serves code that looks up the
        // configuration folder itself and child processes that inherit it.
        qputenv("XDG_CONFIG_HOME", m_config.toLocal8Bit());
        // A new path has no effect on QSettings objects that already exist, so a test has to
        // create its own after this point. Both formats are moved, whichever one a default-made
        // QSettings uses.
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, m_config);
        // An empty folder does not empty the shared application object, so preferences and recent
        // projects of an earlier test are dropped by hand.
        app().preferences()->reset();
        app().recentProjects().clear();
    }
    void TearDown() override {
        // The windows go first, while the palettes they hold as pages still exist.
        app().closeAllPaletteWindows();
        auto& registry = const_cast<std::map<QString, QPaletteWidget*>&>(app().paletteWidgets());
        // The registry holds plain pointers to palettes that m_palettes owns. It is emptied before
        // the palettes are freed, so no entry outlives its palette.
        registry.clear();
        m_palettes.clear();
        // Later tests find the application as a first start leaves it.
        QSettings().clear();
        // This and the clear above run while the paths still lead to the test's folder; with the
        // old folder put back first, the clear would empty settings that do not belong to the
        // test. Loading from nothing brings back the built-in workspace list and its default
        // current layout.
        app().loadSettings();
        app().preferences()->reset();
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, QString::fromLocal8Bit(m_oldConfig));
    }

    static QCustomApplication& app() { return *g_customApplication; }
    // The application hands its preferences out under another type, and the tests need the one
    // that can load and save. The cast relies on the object really being a
    // QApplicationPreferences.
    static QApplicationPreferences& prefs() {
        return *dynamic_cast<QApplicationPreferences*>(app().preferences());
    }
    // Takes the stem from the application instead of building the path again, so the tests look at
    // the very files the program reads and writes, for example the stem followed by
    // ".brushesCurrent.zqb".
    static std::string dataFile(const char* suffix) { return QCustomApplication::settingsDataFileStem() + suffix; }

    // Creates a palette and registers it under its name, which is how a stored layout refers to
    // its pages. The fixture stays the owner; the returned pointer is good until TearDown, and
    // further calls do not move the palette, because the vector holds pointers.
    SettingsPalette* palette(const QString& name) {
        m_palettes.push_back(std::make_unique<SettingsPalette>(name));
        app().addPaletteWidget(m_palettes.back().get());
        return m_palettes.back().get();
    }

    // Gives every id a label, "Label Canvas" for "Canvas", because a workspace without a label is
    // skipped when the list is saved.
    static void setWorkspaces(const std::vector<std::string>& ids) {
        std::deque<std::string> list(ids.begin(), ids.end());
        std::map<std::string, std::string> labels;
        for (const std::string& id : ids)
            labels[id] = "Label " + id;
        app().setWorkspaceUIs(list);
        app().setWorkspaceUILabels(labels);
    }

    QTemporaryDir m_dir;
    QString m_config;
    QByteArray m_oldConfig;
    // Owns the palettes that the application knows by plain pointer; they have to outlive the
    // registry entries and the windows showing them.
    std::vector<std::unique_ptr<SettingsPalette>> m_palettes;
};

// A key and the value the file must hold for it.
struct Expected {
    // Relative to the group that is open in the settings object at the time of the check, or a
    // full path when none is open.
    std::string key;
    // The type matters as much as the value, since it selects the comparison: 1 is compared as a
    // whole number, 1.0 with a tolerance.
    QVariant value;
};

// Compares stored values with the expected rows. A missing key ends the helper at once, so later
// rows go unchecked in that run, but the calling test carries on after the call.
void expectStored(QSettings& settings, const std::vector<Expected>& rows) {
    for (const Expected& row : rows) {
        const QString key = QString::fromStdString(row.key);
        ASSERT_TRUE(settings.contains(key)) << row.key;
        const QVariant stored = settings.value(key);
        // The expected side decides the type, because a value read back from a settings file may
        // be plain text such as "true" or "20". The stored side is converted to match. Doubles get
        // a tolerance of 1e-6, as a setting that passed through a float comes back slightly off:
        // 0.85f is about 0.85000002.
        switch (row.value.typeId()) {
        case QMetaType::Bool: EXPECT_EQ(stored.toBool(), row.value.toBool()) << row.key; break;
        case QMetaType::Int: EXPECT_EQ(stored.toInt(), row.value.toInt()) << row.key; break;
        case QMetaType::Double: EXPECT_NEAR(stored.toDouble(), row.value.toDouble(), 1e-6) << row.key; break;
        case QMetaType::QPoint: EXPECT_EQ(stored.toPoint(), row.value.toPoint()) << row.key; break;
        case QMetaType::QSize: EXPECT_EQ(stored.toSize(), row.value.toSize()) << row.key; break;
        // Strings end up here, and an expected empty QString matches a key stored with empty text.
        default: EXPECT_EQ(stored.toString(), row.value.toString()) << row.key;
        }
    }
}

// The grid keys, the same under the canvas and the stage.
std::vector<Expected> gridRows(const std::string& prefix) {
    // Colour parts are written as 0.0 and 1.0 on purpose: a plain 0 would make the row a
    // whole-number comparison, which could hide a fraction in the stored value.
    const std::pair<const char*, QVariant> grid[] = {
        {"enableSubdivisions", true}, {"enableMeasured", false}, {"xSubdivisions", 3}, {"ySubdivisions", 3},
        {"colorSubdivisionR", 0.0}, {"colorSubdivisionG", 1.0}, {"colorSubdivisionB", 1.0},
        {"colorSubdivisionA", 0.9}, {"fillModeSubdivisions", 1}, {"xSizeMeasured", 200}, {"ySizeMeasured", 200},
        {"colorMeasuredR", 1.0}, {"colorMeasuredG", 0.0}, {"colorMeasuredB", 1.0}, {"colorMeasuredA", 0.9},
        {"fillModeMeasured", 0},
    };
    // The prefix has to end with a slash, since it is joined directly: "Preferences/Stage/grids/"
    // and "xSubdivisions" give the full key.
    std::vector<Expected> rows;
    for (const auto& [key, value] : grid)
        rows.push_back({prefix + key, value});
    return rows;
}

TEST_F(SettingsTest, EveryPreferenceKeyIsStoredWithItsDefault) {
    // Nothing is stored yet, so loading leaves the preferences at their defaults and saving writes
    // them out. One pass over the file then checks the key names and the default values together.
    app().loadSettings();
    prefs().save();

    // Another QSettings object on the same file in the same process sees the saved values at once,
    // so no sync is needed before reading.
    QSettings settings;
    // The two rows built from MacUtils::getDocumentsPath follow the documents folder of the
    // machine that runs the test. Settings with a fixed set of choices, such as
    // tabletDriverSupport, are expected as their numbers.
    std::vector<Expected> rows = {
        {"Preferences/Panels/autoRenamingActive", false},
        {"Preferences/Panels/autoRenamingPanels", true},
        {"Preferences/Panels/autoRenamingShots", true},
        {"Preferences/Panels/autoRenamingScenes", true},
        {"Preferences/Panels/autoRenamingEpisodes", true},
        {"Preferences/Panels/autoRenamingActionsNew", true},
        {"Preferences/Panels/autoRenamingActionsDuplication", true},
        {"Preferences/Panels/autoRenamingActionsAdd", true},
        {"Preferences/Panels/autoRenamingActionsReorder", true},
        {"Preferences/Panels/autoRenamingActionsRename", true},
        {"Preferences/Panels/autoRenamingActionsDelete", true},
        {"Preferences/Panels/autoRenamingSettingsPrefixSuffix", true},
        {"Preferences/Panels/autoRenamingWarningThreshold", 2},
        {"Preferences/General/maximumOpenPanels", 20},
        {"Preferences/General/undoLimit", 20},
        {"Preferences/General/tabletDriverSupport", 2},
        {"Preferences/General/tabletDriverMode", 0},
        {"Preferences/General/tabletDriverOffsetX", 0.0},
        {"Preferences/General/tabletDriverOffsetY", 0.0},
        {"Preferences/General/tabletDriverSampleBuffing2", 1},
        {"Preferences/General/tooltipsDisplay", true},
        {"Preferences/General/touchGestures", false},
        {"Preferences/General/privacyShareUsage", true},
        {"Preferences/Assets/assetsUseAlembic", true},
        {"Preferences/Assets/assetsImagePreviews", true},
        {"Preferences/Assets/assetsObjUnitScale", 1.0},
        {"Preferences/Assets/assets3dsUnitScale", 1.0},
        {"Preferences/Assets/assetsMergeGeometry", false},
        {"Preferences/Assets/dazLibraryDirectory", QString::fromStdString(MacUtils::getDocumentsPath() + "/My DAZ 3D Library/")},
        {"Preferences/Files/autoSaveSeconds", 0},
        {"Preferences/Files/validateSavedFiles", false},
        {"Preferences/Files/autoSaveOnPanelChange", false},
        {"Preferences/Files/autoSaveConfirm", false},
        {"Preferences/Python/pythonInitScript", QString()},
        {"Preferences/Python/pythonCustomPythonPath", QString()},
        {"Preferences/Python/pythonLoadBonusTools", true},
        {"Preferences/WindowsMenu/commonMainWindowSettings", true},
        {"Preferences/WindowsMenu/commonAssetPaletteSettings", true},
        {"Preferences/WindowsMenu/paletteDocksVisible", true},
        {"Preferences/WindowsMenu/paletteDocksLockSize", false},
        {"Preferences/WindowsMenu/paletteDocksScrollable", false},
        {"Preferences/AssetPalette/viewAssetLibrariesGrouped", true},
        {"Preferences/Development/showDevelopmentFeatures", false},
        {"Preferences/Development/debugTextOuputActive", false},
        {"Preferences/Development/debugTextOuputDirectory", QString::fromStdString(MacUtils::getDocumentsPath())},
        {"Preferences/Advanced/strictGLFinish", false},

        {"Preferences/Canvas/antialiasing", 1},
        {"Preferences/Canvas/exteriorColorR", 0.85},
        {"Preferences/Canvas/exteriorColorG", 0.85},
        {"Preferences/Canvas/exteriorColorB", 0.85},
        {"Preferences/Canvas/exteriorOpacity", 0.66},
        {"Preferences/Canvas/toolHandleScale", 1.0},
        {"Preferences/Canvas/singleScrollWheelMode", 1},
        {"Preferences/Canvas/splitScrollWheelMode", 3},
        {"Preferences/Canvas/brushOverlayMode", 1},
        {"Preferences/Canvas/touchMode", 1},
        {"Preferences/Canvas/doubleBuffer", 0},
        {"Preferences/Canvas/VSync", false},
        {"Preferences/Canvas/showScroll", true},
        {"Preferences/Canvas/enableScroll", true},
        {"Preferences/Canvas/exteriorScroll", true},
        {"Preferences/Canvas/showLayerBoundaries", false},
        {"Preferences/Canvas/showRulers", false},
        {"Preferences/Canvas/lightbox/type", 11},
        {"Preferences/Canvas/lightbox/excludeStage", false},
        {"Preferences/Canvas/lightbox/opacity", 0.5},
        {"Preferences/Canvas/lightbox/desaturate", 0.5},
        {"Preferences/Canvas/mask/quickMaskColorR", 1.0},
        {"Preferences/Canvas/mask/quickMaskColorG", 0.0},
        {"Preferences/Canvas/mask/quickMaskColorB", 0.0},
        {"Preferences/Canvas/mask/quickMaskOpacity", 0.5},
        {"Preferences/Canvas/mask/quickMaskShowAsMask", false},

        {"Preferences/Stage/stageExteriorColorR", 0.25},
        {"Preferences/Stage/stageExteriorColorG", 0.25},
        {"Preferences/Stage/stageExteriorColorB", 0.25},
        {"Preferences/Stage/stageExteriorOpacity", 0.66},
        {"Preferences/Stage/stagePixelDoubling", 1},
        {"Preferences/Stage/stageHighQualityRenderingOverride", false},
        {"Preferences/Stage/stageVSync", false},
        {"Preferences/Stage/stageScrollWheelMode", 1},
        {"Preferences/Stage/stageTouchMode", 1},
        {"Preferences/Stage/stageCameraMovementOverlayMult", 1.0},
        {"Preferences/Stage/stageCameraMovementCursorMult", 1.0},
        {"Preferences/Stage/stagePersistentStageLayerBuffer", false},
        {"Preferences/Stage/showNavigationOverlay", true},
        {"Preferences/Stage/showTransformOverlay", false},
    };
    // The previous onion skins tint red, the next green, both at 0.8.
    for (const char* direction : {"prev", "next"}) {
        // Swaps the tint between the two directions: "prev" expects red 1.0 and green 0.0, "next"
        // the reverse. The other nine keys have the same default on both sides.
        const bool prev = std::string(direction) == "prev";
        const std::pair<const char*, QVariant> onion[] = {
            {"level", 1}, {"filter", 1}, {"type", 12}, {"excludeStage", true}, {"mode", 0},
            {"opacityStarting", 0.7}, {"opacityReduction", 0.15}, {"colorisationR", prev ? 1.0 : 0.0},
            {"colorisationG", prev ? 0.0 : 1.0}, {"colorisationB", 0.0}, {"colorisationA", 0.8},
        };
        // Builds keys such as "Preferences/Canvas/onionskin/prev/level", eleven for each
        // direction.
        for (const auto& [key, value] : onion)
            rows.push_back({std::string("Preferences/Canvas/onionskin/") + direction + "/" + key, value});
    }
    // Canvas and stage start from the same sixteen grid defaults but store them under separate
    // prefixes, so a change to one side's default has to split this loop.
    for (const char* prefix : {"Preferences/Canvas/grids/", "Preferences/Stage/grids/"})
        for (const Expected& row : gridRows(prefix))
            rows.push_back(row);
    expectStored(settings, rows);

    // The key carries a "2" that the field does not; the layer limit is fixed.
    EXPECT_FALSE(settings.contains("Preferences/General/tabletDriverSampleBuffing"));
    settings.beginGroup("Preferences/Canvas");
    // allKeys also lists the keys of nested groups, so the lightbox, mask, onion skin and grid
    // settings are searched too.
    for (const QString& key : settings.allKeys())
        EXPECT_FALSE(key.contains(QStringLiteral("maxLayers"), Qt::CaseInsensitive)) << key.toStdString();
    settings.endGroup();
}

TEST_F(SettingsTest, PreferenceLoadConvertsWhatIsStoredWithoutFallbackOrClamping) {
    struct Row {
        const char* key;
        QVariant stored;
        // Run after the load, not while the table is built: it reads the live preferences through
        // the captured reference.
        std::function<bool()> check;
    };
    // The preferences object stays the same for all rows, and the checks hold a reference to it,
    // so it is emptied and refilled in place.
    auto& p = prefs();
    // The text "many" converts to 0 and does not fall back to the default 20; -4 and the
    // out-of-range choice 9 are taken as they are. The remaining rows show that keys are
    // independent: a stored level 4 for the next onion skins leaves the previous ones at 1, and 7
    // canvas subdivisions leave the stage at 3.
    const Row rows[] = {
        {"Preferences/General/maximumOpenPanels", QStringLiteral("many"), [&] { return p.maximumOpenPanels() == 0; }},
        {"Preferences/General/maximumOpenPanels", -4, [&] { return p.maximumOpenPanels() == -4; }},
        {"Preferences/Panels/autoRenamingActive", true,
         [&] { return p.autoRenamingActive() && p.autoRenamingPanels() && p.maximumOpenPanels() == 20; }},
        {"Preferences/General/tabletDriverSupport", 9, [&] { return int(p.tabletDriverSupport()) == 9; }},
        {"Preferences/Python/pythonInitScript", QString::fromUtf8("print('\xc3\xa9')"),
         [&] { return p.pythonInitScript() == "print('\xc3\xa9')"; }},
        {"Preferences/Canvas/antialiasing", 7, [&] { return int(p.canvas()->antialiasing()) == 7; }},
        {"Preferences/Canvas/onionskin/next/level", 4,
         [&] { return p.canvas()->onionskinNext().level == 4 && p.canvas()->onionskinPrev().level == 1; }},
        {"Preferences/Stage/stagePixelDoubling", 0, [&] { return int(p.stage()->pixelDoubling()) == 0; }},
        {"Preferences/Canvas/grids/xSubdivisions", 7,
         [&] { return p.canvas()->grids().xSubdivisions == 7 && p.stage()->grids().xSubdivisions == 3; }},
        {"Preferences/Stage/grids/colorMeasuredA", 0.25,
         [&] {
             // The stored opacity arrives on the stage alone, while the canvas keeps its default
             // 0.9. Both are floats here, hence the small tolerance.
             return std::fabs(p.stage()->grids().colorMeasured.a - 0.25f) < 1e-6f &&
                    std::fabs(p.canvas()->grids().colorMeasured.a - 0.9f) < 1e-6f;
         }},
    };
    for (const Row& row : rows) {
        // The file and the memory are both put back for each row. Without the clear, the -4 of the
        // second row would still be stored when the third row expects maximumOpenPanels to be the
        // default 20.
        QSettings().clear();
        p.reset();
        QSettings().setValue(QLatin1String(row.key), row.stored);
        // Loads the preferences alone, not through the application's loadSettings, so the settings
        // version plays no part here.
        p.load();
        EXPECT_TRUE(row.check()) << row.key << " = " << row.stored.toString().toStdString();
    }
}

TEST_F(SettingsTest, GatedPreferencesAreStoredAsSetAndResetLeavesTheFileAlone) {
    auto& p = prefs();
    // Development features are switched off first, because the point is that saving writes the
    // other fields as they were set, whatever this flag says.
    p.setShowDevelopmentFeatures(false);
    p.setAutoSaveSeconds(300);
    p.setValidateSavedFiles(true);
    p.setStrictGLFinish(true);
    p.setPaletteDocksScrollable(true);
    p.save();
    {
        QSettings settings;
        EXPECT_EQ(settings.value("Preferences/Files/autoSaveSeconds").toInt(), 300);
        EXPECT_TRUE(settings.value("Preferences/Files/validateSavedFiles").toBool());
        EXPECT_TRUE(settings.value("Preferences/Advanced/strictGLFinish").toBool());
    }
    // Reset changes the object in memory and writes nothing: the getter answers false while the
    // file still holds true, and the next load brings the true back.
    p.reset();
    EXPECT_FALSE(p.paletteDocksScrollable());
    EXPECT_EQ(QSettings().value("Preferences/WindowsMenu/paletteDocksScrollable").toBool(), true);
    p.load();
    EXPECT_TRUE(p.paletteDocksScrollable());
    // This has to follow the load, which puts the stored false back into the flag. With the flag
    // on, the 300 seconds saved while it was off are seen again.
    p.setShowDevelopmentFeatures(true);
    EXPECT_EQ(p.autoSaveSeconds(), 300);
}

// ---------------------------------------------------------------- tool settings

TEST_F(SettingsTest, ToolSettingsDefaultsAreStoredPerLayout) {
    QCanvasToolsSettings tools;
    // The eraser and a range of 5 differ from the defaults, so the checks after the load can pass
    // just when loading from an empty group overwrites what the object held before.
    tools.setCurrentTool(CanvasToolEraser);
    tools.setPaintBucketFillRangeX(5);
    tools.load("Canvas");
    EXPECT_EQ(tools.currentTool(), CanvasToolPaint);
    // Loading makes the previous tool equal to the current one, so nothing of the tool used before
    // the load is left.
    EXPECT_EQ(tools.previousTool(), CanvasToolPaint);
    EXPECT_EQ(tools.paintBucketFillRangeX(), 1000);
    tools.save("Canvas");

    QSettings settings;
    // The group carries the layout's name, "Canvas" here, and the rows below use keys relative to
    // it. It stays open until the colour checks are done.
    settings.beginGroup("UI/Canvas/ToolSettings/CanvasTools");
    // The tool is stored as a number, and 3 is the paint tool. The paint colour is expected as its
    // three RGB parts here and as HSV below, since both forms are stored.
    const std::vector<Expected> rows = {
        {"currentTool", 3}, {"targetPanelsMode", 0}, {"targetPanelsLayersMode", 0}, {"handMode", 0},
        {"zoomMode", 0}, {"paintBrushMode", 0}, {"paintColorR", 0.19}, {"paintColorG", 0.33},
        {"paintColorB", 0.73}, {"eraseBrushMode", 0}, {"fillMode", 0}, {"smartFillExpandAmount", 100},
        {"smartFillQuickMode", 0}, {"smartFillNewLayer", true}, {"smartFillUseCanvasBoundary", true},
        {"paintBucketFillTolerance", 0.15}, {"paintBucketFillMode", 0}, {"paintBucketFillRangeX", 1000},
        {"paintBucketFillRangeY", 1000}, {"gradientInteractivePreview", true}, {"gradientColorAR", 1.0},
        {"gradientColorAG", 0.0}, {"gradientColorAB", 0.0}, {"gradientColorBR", 0.0}, {"gradientColorBG", 1.0},
        {"gradientColorBB", 0.0}, {"gradientOpacityA", 1.0}, {"gradientOpacityB", 1.0},
        {"gradientBehind", false}, {"gradientNewLayer", true}, {"eyedropperAllVisibleLayers", true},
        {"eyedropperCompositeBackgroundColor", true}, {"lassoSettings", 1}, {"selectionFillMode", 0},
        {"smartSelectionFillExpandAmount", 100}, {"smartSelectionFillQuickMode", 0},
        {"smartSelectionFillUseCanvasBoundary", true}, {"magicWandFillTolerance", 0.15},
        {"magicWandFillMode", 0}, {"magicWandFillRangeX", 1000}, {"magicWandFillRangeY", 1000},
        {"showBoundaries", true}, {"moveMode", 0}, {"cloneMode", 1}, {"autoSelectMode", 1},
        {"transformOnCompleteSwitchToPreviousTool", false}, {"transformOnCompleteClearSelectionMask", false},
        {"transformDistortMode", 0},
    };
    expectStored(settings, rows);
    // The HSV keys are derived from the same default colour as the RGB rows. By the usual
    // definition the value is the largest part, 0.73, and the saturation (0.73 - 0.19) / 0.73,
    // about 0.74.
    const G3D::Vector3 hsv = G3D::Color3::toHSV(G3D::Color3(0.19f, 0.33f, 0.73f));
    EXPECT_NEAR(settings.value("paintColorH").toDouble(), hsv.x, 1e-6);
    EXPECT_NEAR(settings.value("paintColorS").toDouble(), hsv.y, 1e-6);
    EXPECT_NEAR(settings.value("paintColorV").toDouble(), hsv.z, 1e-6);
    // The group has to be closed before the next check. With it still open, the full stage path
    // would be looked up below the canvas group, and the check would pass whatever the stage had
    // stored.
    settings.endGroup();
    EXPECT_FALSE(settings.contains("UI/Stage/ToolSettings/CanvasTools/currentTool"));
}

TEST_F(SettingsTest, ToolSettingsLoadKeepsBrushesAndTruncatesRanges) {
    QCanvasToolsSettings tools;
    auto paint = std::make_shared<BrushPreset>("Mine");
    // A radius that differs from the preset's default marks this preset: it must survive the load
    // and be gone after the reset.
    paint->setRadius(42.0f);
    tools.setPaintBrush(paint);
    auto erase = std::make_shared<BrushPreset>("Rubber");
    tools.setEraseBrush(erase);

    // Loading cuts the fraction off, so 12.9 becomes 12 and not 13.
    QSettings().setValue("UI/Canvas/ToolSettings/CanvasTools/paintBucketFillRangeX", 12.9);
    // Tool 14 is the text tool. Loading puts it in as both the current and the previous tool, as
    // it does with the default.
    QSettings().setValue("UI/Canvas/ToolSettings/CanvasTools/currentTool", 14);
    QSettings().setValue("UI/Canvas/ToolSettings/CanvasTools/paintColorR", 0.5);
    tools.load("Canvas");
    EXPECT_EQ(tools.paintBucketFillRangeX(), 12);
    EXPECT_EQ(tools.currentTool(), CanvasToolText);
    EXPECT_EQ(tools.previousTool(), CanvasToolText);
    // RGB and HSV are read independently.
    EXPECT_FLOAT_EQ(tools.currentToolColorRGB().r, 0.5f);
    // No paintColorH was stored, so the hue is the default colour's, although the red part next to
    // it was loaded as 0.5. Nothing brings the two forms into line while loading.
    EXPECT_NEAR(tools.currentToolColorHSV().x, G3D::Color3::toHSV(G3D::Color3(0.19f, 0.33f, 0.73f)).x, 1e-6);
    // Comparing the shared pointers asks for the same object, not an equal one. The label and the
    // radius then show that the load did not reset the preset behind that pointer either.
    ASSERT_EQ(tools.paintBrush(), paint);
    EXPECT_EQ(tools.eraseBrush(), erase);
    EXPECT_EQ(paint->label(), "Mine");
    EXPECT_FLOAT_EQ(paint->radius(), 42.0f);

    tools.save("Canvas");
    QFile file(QSettings().fileName());
    // The check below reads the raw file past QSettings, so the pending changes have to be written
    // out before the file is opened.
    QSettings().sync();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The line break belongs to the search text: without it, 12.9 or 120 would match as well.
    EXPECT_TRUE(file.readAll().contains("paintBucketFillRangeX=12\n"));

    // Another layout has its own group; a plain reset does reset the presets.
    tools.load("Stage");
    // Nothing is stored for "Stage", so the text tool loaded from "Canvas" gives way to the
    // default paint tool.
    EXPECT_EQ(tools.currentTool(), CanvasToolPaint);
    tools.reset();
    // The reset changes the preset in place: the pointer is still the same, yet the radius is no
    // longer 42. Other holders of that preset see the change too.
    EXPECT_EQ(tools.paintBrush(), paint);
    EXPECT_NE(paint->radius(), 42.0f);

    // The stage tools behave differently from the canvas tools: scale was current when they were
    // saved, yet the load comes back with the move tool.
    QStageToolsSettings stageTools;
    stageTools.setCurrentTool(StageToolModeScale);
    stageTools.save("Stage");
    stageTools.load("Stage");
    EXPECT_EQ(stageTools.currentTool(), StageToolModeMove);
}

// ---------------------------------------------------------------- version and workspace list

TEST_F(SettingsTest, StaleOrMissingVersionAsksForAReset) {
    struct Row {
        // An invalid QVariant stands for a file that has no version at all.
        QVariant stored;
        bool reset;
    };
    // The limit lies between 200 and 201: version 200 or a missing one asks for a reset, 201 and
    // later do not.
    const Row rows[] = {{QVariant(), true}, {200, true}, {201, false}, {600, false}};
    for (const Row& row : rows) {
        QSettings().clear();
        if (row.stored.isValid())
            QSettings().setValue("App/settingsVersion", row.stored);
        // Loading just raises the pending flag and leaves the reset itself to resetAllSettings, so
        // the loop can read the flag after each load.
        app().loadSettings();
        EXPECT_EQ(app().settingsResetPending(), row.reset) << row.stored.toString().toStdString();
    }
    // Saving writes 600, which is above the limit, so a load after a save finds no reason to ask
    // for a reset.
    EXPECT_TRUE(app().saveSettings());
    EXPECT_EQ(QSettings().value("App/settingsVersion").toUInt(), 600u);
}

TEST_F(SettingsTest, WorkspaceListDefaultsAndTheStartInThePrimaryLayout) {
    // Nothing is stored, so the four built-in layouts appear in their fixed order with their
    // labels, and work starts in Canvas, which is also the primary layout.
    app().loadSettings();
    const std::deque<std::string> ids = {"Thumbnailing", "Canvas", "Stage", "Edit"};
    EXPECT_EQ(app().workspaceUIs(), ids);
    const std::map<std::string, std::string> labels = {{"Thumbnailing", "Canvas Thumbnailing"},
                                                       {"Canvas", "Canvas Drawing"},
                                                       {"Stage", "Stage 3D Layout"},
                                                       {"Edit", "Editing Timeline"}};
    EXPECT_EQ(app().workspaceUILabels(), labels);
    EXPECT_EQ(app().currentWorkspaceUI(), "Canvas");
    EXPECT_EQ(app().previousWorkspaceUI(), "Thumbnailing");
    EXPECT_EQ(app().primaryWorkspaceUI(), "Canvas");

    // The first three members describe the state at the save, the last two the state expected
    // after loading it again.
    struct Row {
        const char* current;
        const char* previous;
        const char* primary;
        const char* loadedCurrent;
        const char* loadedPrevious;
    };
    // In the first row the program was left in Stage while Canvas is the primary layout: it starts
    // in Canvas, and Stage becomes the previous one, replacing Edit. In the second row the current
    // layout already is the primary one, so Edit and Stage stay as they were.
    const Row rows[] = {
        {"Stage", "Edit", "Canvas", "Canvas", "Stage"},
        {"Edit", "Stage", "Edit", "Edit", "Stage"},
    };
    for (const Row& row : rows) {
        // Setting a current layout moves the old one into previous, so the wanted previous layout
        // is set first and the current one after it.
        app().setCurrentWorkspaceUI(row.previous);
        app().setCurrentWorkspaceUI(row.current);
        app().setPrimaryWorkspaceUI(row.primary);
        ASSERT_TRUE(app().saveSettings());
        app().loadSettings();
        EXPECT_EQ(app().currentWorkspaceUI(), row.loadedCurrent) << row.current;
        EXPECT_EQ(app().previousWorkspaceUI(), row.loadedPrevious) << row.current;
        EXPECT_EQ(app().primaryWorkspaceUI(), row.primary) << row.current;
        EXPECT_EQ(app().workspaceUIs(), ids);
    }
    // Choosing the layout that is already current still moves it into previous, so both end up as
    // Edit.
    app().setCurrentWorkspaceUI("Edit");
    app().setCurrentWorkspaceUI("Edit");
    EXPECT_EQ(app().previousWorkspaceUI(), "Edit");
}

TEST_F(SettingsTest, DeletedWorkspacesStayDeletedAndElevenKeepTheirOrder) {
    // Eleven entries bring in an index with two digits. The list is stored in groups named by
    // index, and sorted as text "10" comes before "2", so reading the groups in text order would
    // move "Layout 10" up to third place.
    std::vector<std::string> eleven;
    for (int i = 0; i < 11; ++i)
        eleven.push_back("Layout " + std::to_string(i));
    setWorkspaces(eleven);
    ASSERT_TRUE(app().saveSettings());
    app().loadSettings();
    EXPECT_EQ(app().workspaceUIs(), std::deque<std::string>(eleven.begin(), eleven.end()));
    EXPECT_EQ(app().workspaceUILabels().at("Layout 10"), "Label Layout 10");

    // Two removed, and one without a label is not written: no gap, nothing back.
    std::deque<std::string> fewer = {"Layout 0", "Unlabelled", "Layout 2", "Layout 3"};
    // The list is replaced but the label map is not, so "Layout 0", "Layout 2" and "Layout 3"
    // still have their labels from setWorkspaces and "Unlabelled" has none.
    app().setWorkspaceUIs(fewer);
    ASSERT_TRUE(app().saveSettings());
    {
        QSettings settings;
        settings.beginGroup("UI/Workspaces");
        // The entry without a label uses up no index, so four ids give the groups 0 to 2. The
        // groups 3 to 10 of the longer list saved before have to be gone, or the deleted layouts
        // would return with the next load.
        EXPECT_EQ(settings.childGroups(), QStringList({"0", "1", "2"}));
    }
    app().loadSettings();
    EXPECT_EQ(app().workspaceUIs(), std::deque<std::string>({"Layout 0", "Layout 2", "Layout 3"}));
}

TEST_F(SettingsTest, RecentProjectsAndFavouriteSwatchesSurviveARestart) {
    app().recentProjects() = {{"Story", "/p/Story.zqz"}, {"Other", "/p/Other.zqz"}};
    // The swatch list may hold entries from the application's start, so it is emptied to make the
    // stored content known.
    app().quickColorSwatches()->clear();
    app().quickColorSwatches()->push_back(std::make_shared<ColorSwatch>("Teal", G3D::Color3(0.0f, 0.5f, 0.5f)));
    ASSERT_TRUE(app().saveSettings());
    // Both lists are emptied in memory, so what the load brings back must come from what was
    // saved.
    app().recentProjects().clear();
    app().quickColorSwatches()->clear();
    app().loadSettings();
    // The size is a fatal check because the next line indexes the second entry.
    ASSERT_EQ(app().recentProjects().size(), 2u);
    EXPECT_EQ(app().recentProjects()[1], std::make_pair(std::string("Other"), std::string("/p/Other.zqz")));
    ASSERT_EQ(app().quickColorSwatches()->size(), 1u);
    EXPECT_EQ(app().quickColorSwatches()->front()->name(), "Teal");
    EXPECT_FLOAT_EQ(app().quickColorSwatches()->front()->color().g, 0.5f);
}

TEST_F(SettingsTest, ArrayCountsBeyondTheStoredElementsAreNotBelieved) {
    struct Row {
        const char* group;
        const char* array;
        // The count written over the true one, far beyond the stored elements or below zero.
        QVariant size;
    };
    // The first three rows are read by the application's own load. The last one is a palette
    // window, where {w} is the window's group and its pages are the array.
    const Row rows[] = {
        {"RecentFiles", "Projects", 2000000000},
        {"RecentFiles", "Projects", -7},
        {"ColorSwatches", "FavouriteColorSwatches", 2000000000},
        {"UI/Mine/PaletteWindows/{w}", "Pages", 2000000000},
    };
    for (const Row& row : rows) {
        QSettings().clear();
        QSettings settings;
        settings.beginGroup(row.group);
        settings.beginWriteArray(row.array);
        for (int i = 0; i < 2; ++i) {
            settings.setArrayIndex(i);
            // Each element gets a label and a page key, so one loop can fill the project, swatch
            // and page arrays alike.
            settings.setValue("label", QStringLiteral("Entry %1").arg(i));
            settings.setValue("page", QStringLiteral("Page %1").arg(i));
        }
        settings.endArray();
        // Written after endArray, which stores the true size of 2 under the same key; put any
        // earlier, the false count would be overwritten again.
        settings.setValue(QStringLiteral("%1/size").arg(row.array), row.size);
        settings.endGroup();

        app().loadSettings();
        // A count that is too large ends at the two elements that exist, and a negative one gives
        // an empty list. Trusting 2000000000 would mean as many reads or list entries.
        const std::size_t expected = row.size.toInt() < 0 ? 0u : 2u;
        const std::string group = row.group;
        if (group == "RecentFiles")
            EXPECT_EQ(app().recentProjects().size(), expected) << row.size.toInt();
        else if (group == "ColorSwatches")
            EXPECT_EQ(app().quickColorSwatches()->size(), expected);
        else {
            const auto windows = WorkspaceLayouts::readPaletteWindows(settings, "UI/Mine/PaletteWindows");
            ASSERT_EQ(windows.size(), 1u);
            EXPECT_EQ(windows[0].pages, QStringList({"Page 0", "Page 1"}));
        }
    }
}

TEST_F(SettingsTest, FirstStartResetsEverythingAndTheNextStartKeepsIt) {
    // Two application objects in turn in a child process, sharing its
    // settings file: the first start has none, the second finds version 600.
    QProcess child;
    // Copied from this process after SetUp, so it carries the changed XDG_CONFIG_HOME. That is how
    // the child gets to the test's folder; the paths set through QSettings::setPath do not pass to
    // another process.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child create its windows without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    // Runs this test program again with a switch that makes it go through the two starts instead
    // of the tests.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gui-cycles")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString log = QString::fromLocal8Bit(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << log.toStdString();
    // The child prints this mark between its two starts. Cutting the log there lets the same
    // messages be expected in one half and ruled out in the other.
    const qsizetype split = log.indexOf("cycle 1 done");
    ASSERT_GT(split, 0) << log.toStdString();
    const QString first = log.left(split);
    const QString second = log.mid(split);
    // The dot does not match a line break, so each "(.*\\n)*" skips whole lines. Other output may
    // stand in between, but the order is fixed: a load that finds version 0, the reset, then the
    // four layouts in list order.
    const QRegularExpression reset("QCustomApplication::loadSettings 0\n(.*\n)*"
                                   "QCustomApplication::resetAllSettings\n(.*\n)*"
                                   " UI: Thumbnailing\n(.*\n)* UI: Canvas\n(.*\n)*"
                                   " UI: Stage\n(.*\n)* UI: Edit\n");
    EXPECT_TRUE(reset.match(first).hasMatch()) << first.toStdString();
    // The reset during the first start saved version 600, so the second start reads it and must
    // not reset again.
    EXPECT_TRUE(second.contains("QCustomApplication::loadSettings 600\n")) << second.toStdString();
    EXPECT_FALSE(second.contains("resetAllSettings")) << second.toStdString();
    // The second start read the brushes the first one saved beside the settings.
    EXPECT_TRUE(second.contains("Load Current Brush Presets: ")) << second.toStdString();
}

// ---------------------------------------------------------------- brush and swatch files

TEST_F(SettingsTest, CurrentBrushesComeBackFromTheirFile) {
    // The application's own tool settings, not a separate object as in the tests above, because
    // saveSettings and loadSettings work on these.
    auto& tools = *app().canvasToolsSettings();
    tools.setPaintBrush(std::make_shared<BrushPreset>("Ink"));
    tools.setEraseBrush(std::make_shared<BrushPreset>("Soft Rubber"));
    ASSERT_TRUE(app().saveSettings());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dataFile(".brushesCurrent.zqb"))));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dataFile(".brushesFavourites.zqb"))));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dataFile(".colourSwatches.aco"))));

    // Without brushes in memory, the labels checked below must come from the file.
    tools.setPaintBrush(nullptr);
    tools.setEraseBrush(nullptr);
    app().loadSettings();
    // Fatal, because the lines after it use both pointers.
    ASSERT_TRUE(tools.paintBrush() && tools.eraseBrush());
    EXPECT_EQ(tools.paintBrush()->label(), "Ink");
    EXPECT_EQ(tools.eraseBrush()->label(), "Soft Rubber");

    // A file with a single preset leaves both brushes at fresh defaults.
    BrushPresets single;
    // The file is expected to hold two presets, paint and erase. With just one in it, neither
    // "Alone" nor the brushes still in memory are used, and both tools get a new default preset.
    single.append(std::make_shared<BrushPreset>("Alone"));
    ASSERT_TRUE(single.save(dataFile(".brushesCurrent.zqb"), true));
    app().loadSettings();
    ASSERT_TRUE(tools.paintBrush() && tools.eraseBrush());
    // The expected label is taken from a newly made preset, so the test does not depend on what
    // the default name is.
    EXPECT_EQ(tools.paintBrush()->label(), BrushPreset().label());
    EXPECT_EQ(tools.eraseBrush()->label(), BrushPreset().label());
}

TEST_F(SettingsTest, AFileThatCannotBeSavedIsReportedAndTheRestIsWritten) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    // A folder where the swatch file belongs: the finished file cannot replace it.
    const QString blocked = QString::fromStdString(dataFile(".colourSwatches.aco"));
    // The subfolder keeps the folder from being empty, so it cannot simply be removed to make room
    // for the file either.
    ASSERT_TRUE(QDir().mkpath(blocked + "/keep"));

    // One failure makes the whole save report false, but it does not end it: the favourites file
    // and the settings version are checked below and have to be there.
    EXPECT_FALSE(app().saveSettings());
    // The message reaches the test widget, which collects it in boxes. Exactly one is expected,
    // and it names the path that could not be written.
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(workspace.boxes[0].text.contains(blocked));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dataFile(".brushesFavourites.zqb"))));
    EXPECT_EQ(QSettings().value("App/settingsVersion").toUInt(), 600u);
}

// ---------------------------------------------------------------- palette window layouts

TEST_F(SettingsTest, BuiltInCanvasLayoutHasItsFourDockedWindows) {
    // A window left over in the common group: resetting one layout has to clear that group as well
    // as the layout's own.
    QSettings().setValue("UI/common/PaletteWindows/{stale}/currentPage", "Old");
    app().resetUISettings("Canvas");

    QSettings settings;
    EXPECT_TRUE(settings.childGroups().contains("UI"));
    settings.beginGroup("UI/common/PaletteWindows");
    EXPECT_TRUE(settings.allKeys().isEmpty());
    // Group paths are relative to the open group, so this one is closed before the settings object
    // is passed on with a full path.
    settings.endGroup();

    struct Row {
        const char* uuid;
        QStringList pages;
        QPoint position;
        QSize size;
    };
    const Row rows[] = {
        {"{7c2d54b5-e00d-4668-b20c-50c5f56f5ce1}", {"Colour Picker", "Colour Swatches"}, {0, 356}, {237, 397}},
        {"{811943d9-1baa-47a1-b0cf-54f8f9ca3625}", {"Canvas Layers", "Panel Information"}, {0, 710}, {237, 312}},
        {"{dcd16856-09b8-4d0e-a7f3-1dffa64b4a51}", {"Panel Timeline"}, {0, 0}, {1050, 190}},
        {"{fcce9e4c-042e-47c2-a44e-0c17d8ca532c}", {"Canvas Tools"}, {0, 0}, {237, 354}},
    };
    const auto stored = WorkspaceLayouts::readPaletteWindows(settings, "UI/Canvas/PaletteWindows/");
    ASSERT_EQ(stored.size(), std::size(rows));
    for (const Row& row : rows) {
        // The rows are matched by uuid, so the order in which the windows are read does not
        // matter.
        auto found = std::find_if(stored.begin(), stored.end(), [&](const auto& r) { return r.uuid == row.uuid; });
        ASSERT_NE(found, stored.end()) << row.uuid;
        EXPECT_EQ(found->pages, row.pages) << row.uuid;
        // In each of these windows the first page is the one in front.
        EXPECT_EQ(found->currentPage, row.pages.front()) << row.uuid;
        EXPECT_EQ(found->position, row.position) << row.uuid;
        EXPECT_EQ(found->size, row.size) << row.uuid;
        EXPECT_TRUE(found->docked) << row.uuid;
        // Asks whether the key exists at all; reading it with a fallback of false could not tell a
        // missing key from a stored false.
        EXPECT_FALSE(settings.contains(QStringLiteral("UI/Canvas/PaletteWindows/%1/collapsed").arg(row.uuid)));
    }

    // Only the Edit layout stores "collapsed"; a user's layout gets nothing.
    app().resetUISettings("Edit");
    // The fallback is true, so a false answer can come just from a stored value.
    EXPECT_EQ(settings.value("UI/Edit/PaletteWindows/{da970ecb-64b7-4750-baca-83d968f03df7}/collapsed", true).toBool(),
              false);
    EXPECT_TRUE(settings.contains("UI/Edit/PaletteWindows/{da970ecb-64b7-4750-baca-83d968f03df7}/collapsed"));
    const auto thumbnailing = WorkspaceLayouts::builtInPaletteWindows("Thumbnailing");
    ASSERT_EQ(thumbnailing.size(), 4u);
    // The letters "th" after the brace keep this window apart from the Canvas window whose uuid is
    // otherwise the same. They make it 40 characters long instead of the usual 38, so these names
    // have to be handled as plain text.
    EXPECT_EQ(thumbnailing[2].uuid, "{thdcd16856-09b8-4d0e-a7f3-1dffa64b4a51}");
    EXPECT_EQ(thumbnailing[2].uuid.size(), 40);
    // A layout that is not built in has no default windows, so its reset removes the stored ones
    // and puts nothing in their place.
    settings.setValue("UI/Mine/PaletteWindows/{x}/currentPage", "Old");
    app().resetUISettings("Mine");
    EXPECT_TRUE(WorkspaceLayouts::readPaletteWindows(settings, "UI/Mine/PaletteWindows/").empty());
}

TEST_F(SettingsTest, WindowOffEveryScreenComesBackAt200) {
    const QRect screen(0, 0, 1280, 800);
    const QRect second(1280, 0, 1920, 1080);
    struct Row {
        QPoint position;
        int width;
        std::vector<QRect> screens;
        // Index into screens, or -1 when the window cannot be reached on any of them.
        int screenIndex;
    };
    // The rows show what must fit on a screen: a piece at the top left 26 wide and 16 high (1254 +
    // 26 - 1 = 1279, 784 + 16 - 1 = 799), or else the window's right end. At x = -500 a width of
    // 600 reaches x = 99 and counts, while 300 ends at -201 and does not. With two equal screens
    // the later one is the answer.
    const Row rows[] = {
        {{-500, 100}, 300, {screen}, -1},
        {{-500, 100}, 600, {screen}, 0},
        {{100, 100}, 300, {screen}, 0},
        {{1254, 0}, 300, {screen}, 0},   // top-left square ends at x = 1279
        {{1255, 0}, 300, {screen}, -1},  // one pixel past; the right square lies off too
        {{1500, 10}, 200, {screen, second}, 1},
        {{100, 784}, 300, {screen}, 0},   // bottom row of the square at y = 799
        {{100, 785}, 300, {screen}, -1},
        {{100, 100}, 300, {}, -1},
        {{100, 100}, 300, {screen, screen}, 1},
        // Numbers near the ends of int, as a damaged layout holds them.
        {{2147483640, 0}, 1918, {screen}, -1},
        {{-2147483647 - 1, -2147483647 - 1}, 2147483647, {screen}, -1},
    };
    // For the last two rows the window's right end needs care: 2147483640 + 1918 is beyond the
    // largest int, so a sum formed in int would overflow.
    for (const Row& row : rows) {
        EXPECT_EQ(WorkspaceLayouts::paletteWindowScreen(row.position, row.width, row.screens), row.screenIndex)
            << row.position.x() << "," << row.position.y() << " w " << row.width;
        // The position is either kept exactly or replaced by (200, 200) as a whole; a window
        // partly off the screen is not shifted.
        EXPECT_EQ(WorkspaceLayouts::paletteWindowOnScreen(row.position, row.width, row.screens),
                  row.screenIndex < 0 ? QPoint(200, 200) : row.position);
    }
}

TEST_F(SettingsTest, ImportedLayoutNumbersAreCutToTheScreens) {
    // A layout file whose window sits near the largest int.
    QSettings imported(QStringLiteral(QUARVEL_SOURCE_DIR "/tests/fixtures/hostile/layout-position-overflow.zqw"),
                       QSettings::IniFormat);
    const auto windows =
        WorkspaceLayouts::readPaletteWindows(imported, "{5f0c9a43-2b1e-4d7a-9c55-0e8f3a1b2c3d}/PaletteWindows");
    ASSERT_EQ(windows.size(), 1u);
    // The cut happens while the layout is read, so later sums start from a bounded number. The
    // size passes through unchanged here and is fitted to the screens separately.
    EXPECT_EQ(windows[0].position, QPoint(WorkspaceLayouts::kMaxLayoutCoordinate, 0));
    EXPECT_EQ(windows[0].size, QSize(1918, 500));
    const std::vector<QRect> screens = {QRect(0, 0, 1280, 800), QRect(1280, 0, 1024, 1080)};
    // Even after the cut the position lies right of both screens, which end at x = 2303, so the
    // window comes back at the usual place.
    EXPECT_EQ(WorkspaceLayouts::paletteWindowOnScreen(windows[0].position, windows[0].size.width(), screens),
              QPoint(200, 200));
    // The width 1918 is cut to 1280, the width of one screen and not the 2304 of both side by
    // side. The height 500 already fits.
    EXPECT_EQ(WorkspaceLayouts::paletteWindowSizeOnScreens(windows[0].size, screens), QSize(1280, 500));
    // A zero or negative size is raised to 1 in each direction, so the window never gets an empty
    // size.
    EXPECT_EQ(WorkspaceLayouts::paletteWindowSizeOnScreens(QSize(0, -5), screens), QSize(1, 1));
    EXPECT_EQ(WorkspaceLayouts::paletteWindowSizeOnScreens(QSize(300, 200), screens), QSize(300, 200));
}

TEST_F(SettingsTest, LoadedLayoutRebuildsWindowsAndSavesWhatIsOpen) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    // These three are the palettes a layout can find by name. "No Such Palette", stored below, is
    // left out on purpose.
    SettingsPalette* picker = palette("Colour Picker");
    SettingsPalette* swatches = palette("Colour Swatches");
    palette("Canvas Tools");

    QSettings settings;
    // The record is written into a group of its own below the one open here, named by its uuid.
    settings.beginGroup("UI/Mine/PaletteWindows");
    // This window has two faults to overcome: one of its pages is unknown, and at x = -5000 with a
    // width of 300 it lies off the screen.
    WorkspaceLayouts::PaletteWindowRecord lost;
    lost.uuid = "{00000000-0000-0000-0000-000000000001}";
    lost.pages = {"Colour Picker", "No Such Palette", "Colour Swatches"};
    lost.currentPage = "Colour Swatches";
    lost.position = QPoint(-5000, 100);
    lost.size = QSize(300, 200);
    WorkspaceLayouts::writePaletteWindow(settings, lost);
    // Starts as a copy, so the fields not set again, the size among them, are the same as in the
    // first record.
    WorkspaceLayouts::PaletteWindowRecord kept = lost;
    kept.uuid = "{00000000-0000-0000-0000-000000000002}";
    kept.pages = {"Canvas Tools"};
    // Not one of the window's pages, so the load has to choose a page itself and takes the first.
    kept.currentPage = "Elsewhere";
    kept.position = QPoint(40, 60);
    kept.collapsed = true;
    WorkspaceLayouts::writePaletteWindow(settings, kept);
    settings.endGroup();

    app().loadUISettings("Mine");
    // at() throws when the window was not registered, so a missing window fails the test here.
    QPaletteWindow* first = app().paletteWindows().at(lost.uuid);
    ASSERT_TRUE(first && first->tabWidget());
    EXPECT_EQ(first->pos(), QPoint(200, 200));
    // The unknown page is dropped without leaving a gap, so three names give two pages. "Colour
    // Swatches" moves from the third place to the second, yet it is in front, because the current
    // page is stored by name and not by index.
    EXPECT_EQ(first->tabWidget()->pageCount(), 2u);
    EXPECT_EQ(first->tabWidget()->curentPageWidget(), swatches);
    QPaletteWindow* second = app().paletteWindows().at(kept.uuid);
    ASSERT_TRUE(second && second->tabWidget());
    EXPECT_EQ(second->pos(), QPoint(40, 60));
    EXPECT_EQ(second->tabWidget()->currentPage(), 0u);
    EXPECT_TRUE(second->tabWidget()->collapsed());

    // A second load reuses the registered window and replaces its tabs.
    app().loadUISettings("Mine");
    // The same pointer shows that the window was not made anew. Its tabs are replaced, not added
    // to, or it would now have four pages.
    EXPECT_EQ(app().paletteWindows().at(lost.uuid), first);
    EXPECT_EQ(first->tabWidget()->pageCount(), 2u);
    EXPECT_EQ(first->tabWidget()->pageWidget(0), picker);

    // Closed and taken out of the registry, so the save finds just one open window and has to drop
    // the stored record of this one.
    second->close();
    app().removePaletteWindow(kept.uuid);
    app().saveUISettings("Mine");
    const auto saved = WorkspaceLayouts::readPaletteWindows(settings, "UI/Mine/PaletteWindows/");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].uuid, lost.uuid);
    // What is saved is the state of the open window: the unknown page is gone from the list, and
    // the position is the corrected (200, 200) instead of the stored -5000.
    EXPECT_EQ(saved[0].pages, QStringList({"Colour Picker", "Colour Swatches"}));
    EXPECT_EQ(saved[0].currentPage, "Colour Swatches");
    EXPECT_EQ(saved[0].position, QPoint(200, 200));
    EXPECT_FALSE(saved[0].docked);
}

TEST_F(SettingsTest, ClosedPaletteWindowsGoAndOnlyTheLayoutsOwnStay) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    for (const char* name : {"Colour Picker", "Colour Swatches", "Canvas Layers", "Panel Information",
                             "Panel Timeline", "Canvas Tools"})
        palette(name);
    // Writes the built-in windows of the two layouts that the loop below switches between.
    app().resetUISettings("Canvas");
    app().resetUISettings("Edit");
    const std::string original = app().currentWorkspaceUI();
    // Counts the palette windows that exist anywhere in the program, registered or not, so a
    // window that was taken out of the registry but never destroyed still shows.
    const auto alive = [] {
        std::size_t windows = 0;
        for (QWidget* widget : QApplication::allWidgets())
            windows += qobject_cast<QPaletteWindow*>(widget) != nullptr;
        return windows;
    };
    // As a layout switch closes one layout's windows and opens the next.
    for (int round = 0; round < 3; ++round)
        for (const char* id : {"Edit", "Canvas"}) {
            // The old layout's windows are closed before the new layout becomes current and loads
            // its own, so the two sets are never open together.
            app().closeAllPaletteWindows();
            app().setCurrentWorkspaceUI(id);
            app().loadUISettings(id);
            // Windows released with deleteLater are destroyed when their DeferredDelete event is
            // delivered. No event loop runs here, so the events are sent by hand; otherwise closed
            // windows would still be counted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_EQ(app().paletteWindows().size(), 4u) << id;
            // Both layouts have four windows. If closed ones stayed alive, the second switch would
            // already count eight.
            EXPECT_EQ(alive(), app().paletteWindows().size()) << id << " round " << round;
        }
    // The pages outlive the windows they were in.
    for (const auto& page : m_palettes)
        EXPECT_TRUE(QApplication::allWidgets().contains(page.get()));
    app().setCurrentWorkspaceUI(original);
}

// ---------------------------------------------------------------- main window and splitters

TEST_F(SettingsTest, DefaultWindowRectangleOnEachScreenSize) {
    struct Row {
        QRect available;
        QPoint position;
        QSize size;
    };
    // On the two smaller areas the window starts 8 pixels in from the corner and is 16 narrower
    // and 41 lower than the area: 1440 - 16 = 1424, 875 - 41 = 834, and the top is at 25 + 8 = 33.
    // On the large one the size stops at 1920 x 1200, and the window moves towards the middle.
    const Row rows[] = {
        {QRect(0, 25, 2560, 1415), {319, 119}, {1920, 1200}},
        {QRect(0, 25, 1440, 875), {8, 33}, {1424, 834}},
        {QRect(0, 0, 1280, 800), {8, 8}, {1264, 759}},
    };
    for (const Row& row : rows) {
        const QRect frame = WorkspaceLayouts::defaultWindowRect(row.available);
        EXPECT_EQ(frame.topLeft(), row.position);
        EXPECT_EQ(frame.size(), row.size);
    }

    QSettings settings;
    // A key that does not belong to the defaults, to show that the old workspace group is removed
    // and not just written over.
    settings.setValue("UI/Thumbnailing/workspace/stale", 1);
    // Main window settings are no longer shared, yet the default rectangle is still expected under
    // "UI/common".
    settings.setValue("Preferences/WindowsMenu/commonMainWindowSettings", false);
    WorkspaceLayouts::writeDefaultWorkspace(settings, "Thumbnailing", QRect(0, 0, 1280, 800));
    // The position and size are those of the 1280 x 800 row above. The splitter sizes share that
    // window out completely: 0 + 1044 + 220 = 1264 across and 0 + 729 + 30 = 759 down.
    const std::vector<Expected> expected = {
        {"UI/common/workspace/fullScreen", false},
        {"UI/common/workspace/position", QPoint(8, 8)},
        {"UI/common/workspace/size", QSize(1264, 759)},
        {"UI/Thumbnailing/workspace/viewportMode", QStringLiteral("Canvas")},
        {"UI/Thumbnailing/workspace/paletteDocksHorizontalProminent", false},
        {"UI/Thumbnailing/workspace/leftWidgetIsCollapsed", true},
        {"UI/Thumbnailing/workspace/rightWidgetIsCollapsed", false},
        {"UI/Thumbnailing/workspace/topWidgetIsCollapsed", true},
        {"UI/Thumbnailing/workspace/bottomWidgetIsCollapsed", true},
        {"UI/Thumbnailing/workspace/horizontalSplitterSize0", 0},
        {"UI/Thumbnailing/workspace/horizontalSplitterSize1", 1044},
        {"UI/Thumbnailing/workspace/horizontalSplitterSize2", 220},
        {"UI/Thumbnailing/workspace/verticalSplitterSize0", 0},
        {"UI/Thumbnailing/workspace/verticalSplitterSize1", 729},
        {"UI/Thumbnailing/workspace/verticalSplitterSize2", 30},
    };
    expectStored(settings, expected);
    EXPECT_FALSE(settings.contains("UI/Thumbnailing/workspace/stale"));

    struct Layout {
        const char* id;
        const char* mode;
        bool prominent;
        int h[3];
        int v[3];
    };
    // The sizes add up to the window again, for Edit 625 + 419 + 220 = 1264 and 0 + 309 + 450 =
    // 759. Edit is also the one layout here in which the horizontal docks are prominent.
    const Layout layouts[] = {
        {"Canvas", "Canvas", false, {0, 1044, 220}, {0, 559, 200}},
        {"Stage", "Stage", false, {0, 1044, 220}, {0, 559, 200}},
        {"Edit", "Canvas", true, {625, 419, 220}, {0, 309, 450}},
    };
    for (const Layout& l : layouts) {
        WorkspaceLayouts::WorkspaceDefaults d;
        ASSERT_TRUE(WorkspaceLayouts::workspaceDefaults(l.id, QSize(1264, 759), d));
        EXPECT_EQ(d.viewportMode, l.mode);
        EXPECT_EQ(d.paletteDocksHorizontalProminent, l.prominent);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(d.horizontalSplitterSizes[i], l.h[i]) << l.id << i;
            EXPECT_EQ(d.verticalSplitterSizes[i], l.v[i]) << l.id << i;
        }
    }
    WorkspaceLayouts::WorkspaceDefaults none;
    // False tells the caller that the id has no built-in defaults, and writeDefaultWorkspace then
    // leaves that layout's group empty.
    EXPECT_FALSE(WorkspaceLayouts::workspaceDefaults("Mine", QSize(1264, 759), none));
    WorkspaceLayouts::writeDefaultWorkspace(settings, "Mine", QRect(0, 0, 1280, 800));
    settings.beginGroup("UI/Mine/workspace");
    EXPECT_TRUE(settings.allKeys().isEmpty());
    settings.endGroup();
}

// ---------------------------------------------------------------- reset of everything

TEST_F(SettingsTest, ResetAllOnTheWelcomePageWritesDefaultsAndLoadsNothing) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    // The mode without a viewport is the welcome page, on which no layout is to be loaded.
    workspace.setViewportMode(ViewportModeNone);
    palette("Canvas Tools");
    // Each of these differs from its default and sits in another place: a key outside the layouts,
    // a preference in the file and in memory, and the project list in the application.
    QSettings().setValue("UI/DontShowDialog/Something", true);
    QSettings().setValue("Preferences/General/undoLimit", 99);
    prefs().setUndoLimit(99);
    app().recentProjects() = {{"Story", "/p/Story.zqz"}};

    app().resetAllSettings();
    // Nothing was sent to the workspace and no window was opened, although the layouts themselves
    // are written to the file, as the loop at the end shows.
    EXPECT_TRUE(workspace.heard.empty());
    EXPECT_TRUE(app().paletteWindows().empty());
    EXPECT_TRUE(app().recentProjects().empty());
    EXPECT_EQ(prefs().undoLimit(), 20);

    QSettings settings;
    EXPECT_FALSE(settings.contains("UI/DontShowDialog/Something"));
    EXPECT_EQ(settings.value("Preferences/General/undoLimit").toInt(), 20);
    EXPECT_EQ(settings.value("App/settingsVersion").toUInt(), 600u);
    for (const char* id : {"Thumbnailing", "Canvas", "Stage", "Edit"}) {
        EXPECT_EQ(WorkspaceLayouts::readPaletteWindows(settings, WorkspaceLayouts::paletteWindowsGroup(id)).size(), 4u)
            << id;
        // The group name is joined directly to the key, so workspaceGroup has to return it with
        // its closing slash.
        EXPECT_TRUE(settings.contains(WorkspaceLayouts::workspaceGroup(id) + "viewportMode")) << id;
    }
}

// ---------------------------------------------------------------- the live workspace layout

TEST_F(SettingsTest, WorkspaceLayoutLoadsArrangementAndKeepsWhatHiddenDocksCannotSay) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    window.resize(1200, 800);

    QSettings settings;
    // Leaves topWidgetIsCollapsed out, to see what a missing key gives, and stores a viewport mode
    // that does not exist.
    settings.beginGroup("UI/Mine/workspace");
    settings.setValue("paletteDocksHorizontalProminent", true);
    settings.setValue("leftWidgetIsCollapsed", false);
    settings.setValue("bottomWidgetIsCollapsed", false);
    settings.setValue("viewportMode", "Neither");
    settings.endGroup();
    // Makes sure that the arrangement really changes with the load: the vertical splitter must not
    // be the outer one beforehand.
    ASSERT_NE(workspace.outerSplitter(), workspace.verticalSplitter());
    WorkspaceLayoutSettings::load(workspace, "Mine");
    EXPECT_TRUE(workspace.paletteDocksHorizontalProminent());
    // With the horizontal docks prominent the vertical splitter is outermost, so the top and
    // bottom docks run along the full width.
    EXPECT_EQ(workspace.outerSplitter(), workspace.verticalSplitter());
    EXPECT_FALSE(workspace.leftWidgetIsCollapsed());
    EXPECT_FALSE(workspace.bottomWidgetIsCollapsed());
    // No value was stored for the top dock, and a missing one counts as collapsed.
    EXPECT_TRUE(workspace.topWidgetIsCollapsed());
    // An unknown mode leaves the welcome page as it is.
    EXPECT_EQ(workspace.viewportMode(), ViewportModeNone);

    // Hidden docks and the welcome page keep what was stored.
    prefs().setPaletteDocksVisible(false);
    // With the shared settings off, the window's size goes into the layout's own group and the
    // common group gets none.
    prefs().setCommonMainWindowSettings(false);
    // The workspace now disagrees with the stored false. While the docks are hidden, their
    // collapsed state says nothing about the user's arrangement, so the save must leave the stored
    // value alone.
    workspace.setLeftWidgetIsCollapsed(true);
    WorkspaceLayoutSettings::save(workspace, "Mine");
    EXPECT_FALSE(settings.value("UI/Mine/workspace/leftWidgetIsCollapsed").toBool());
    // The welcome page is not a mode to come back to, so the save leaves the stored text as it is,
    // even one that it does not know.
    EXPECT_EQ(settings.value("UI/Mine/workspace/viewportMode").toString(), "Neither");
    EXPECT_TRUE(settings.contains("UI/Mine/workspace/size"));
    EXPECT_FALSE(settings.contains("UI/common/workspace/size"));

    // With the docks shown and a real mode set, the same save writes both values that it held back
    // before.
    prefs().setPaletteDocksVisible(true);
    workspace.setViewportMode(ViewportModeStage);
    WorkspaceLayoutSettings::save(workspace, "Mine");
    EXPECT_TRUE(settings.value("UI/Mine/workspace/leftWidgetIsCollapsed").toBool());
    EXPECT_EQ(settings.value("UI/Mine/workspace/viewportMode").toString(), "Stage");
    EXPECT_TRUE(settings.contains("UI/Mine/workspace/horizontalSplitterSize0"));
    EXPECT_TRUE(settings.contains("UI/Mine/workspace/verticalSplitterSize2"));
}

TEST_F(SettingsTest, ResetDefaultWorkspaceUIDropsEveryInterfaceKey) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    // The list holds an own layout and lacks three of the built-in ones, so the return of the
    // default list is plain to see.
    setWorkspaces({"Canvas", "Mine"});
    ASSERT_TRUE(app().saveSettings());
    QSettings settings;
    // A key below "UI" that belongs to no layout; the reset has to take it as well.
    settings.setValue("UI/FileDialogPaths/last", "/p");
    settings.setValue("UI/Mine/workspace/viewportMode", "Stage");

    WorkspaceLayoutSettings::resetDefaultWorkspaceUI(workspace);
    // The list went with "UI": the four built-in layouts are back.
    EXPECT_EQ(app().workspaceUIs(), std::deque<std::string>({"Thumbnailing", "Canvas", "Stage", "Edit"}));
    EXPECT_FALSE(settings.contains("UI/FileDialogPaths/last"));
    EXPECT_FALSE(settings.contains("UI/Mine/workspace/viewportMode"));
    // 625 is the left width from the Edit defaults, so the built-in layouts were written anew
    // after the group was removed.
    EXPECT_EQ(settings.value("UI/Edit/workspace/horizontalSplitterSize0").toInt(), 625);
    // The current layout's palette windows were made again.
    EXPECT_EQ(app().paletteWindows().size(), 4u);
    // This uuid belongs to the Canvas layout's "Panel Timeline" window, so the layout that was
    // rebuilt is Canvas.
    EXPECT_TRUE(app().paletteWindows().count("{dcd16856-09b8-4d0e-a7f3-1dffa64b4a51}"));
}

} // namespace

} // namespace SettingsTestCases
