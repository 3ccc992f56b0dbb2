/*
 * Moves the preference records to and from the settings file with one exchange routine per record
 * that serves both directions: the loading flag decides whether a key is read into the record or
 * written from it. Because a load and a save run the same lines, their key names and groups cannot
 * drift apart. Groups nest, so a helper's keys land beneath whatever group its caller has open.
 * The application record holds the canvas and stage records, passes a load or save on to them
 * first and then exchanges its own groups, each of the three steps with a settings session of its
 * own.
 */
#include "UI/QApplicationPreferences.h"

#include "UI/SettingsExchange.h"
#include "UI/SettingsSession.h"

#include <QSettings>

#include <memory>

namespace {

using Io = SettingsExchange;

// The canvas and the stage routine both call this with their own group open, so the same names end
// up under different paths: Preferences/Canvas/grids/xSubdivisions and
// Preferences/Stage/grids/xSubdivisions.
void exchangeGrids(Io& io, ViewGridsPreferences& g) {
    io.settings().beginGroup(QStringLiteral("grids"));
    // The fields themselves are passed, without a setter: a load writes straight into g, so g has
    // to be the record's own grid and not a copy of it.
    io.flag("enableSubdivisions", g.enableSubdivisions);
    io.flag("enableMeasured", g.enableMeasured);
    io.integer("xSubdivisions", g.xSubdivisions);
    io.integer("ySubdivisions", g.ySubdivisions);
    io.single("colorSubdivisionR", g.colorSubdivision.r);
    io.single("colorSubdivisionG", g.colorSubdivision.g);
    io.single("colorSubdivisionB", g.colorSubdivision.b);
    io.single("colorSubdivisionA", g.colorSubdivision.a);
    io.integer("fillModeSubdivisions", g.fillModeSubdivisions);
    io.integer("xSizeMeasured", g.xSizeMeasured);
    io.integer("ySizeMeasured", g.ySizeMeasured);
    io.single("colorMeasuredR", g.colorMeasured.r);
    io.single("colorMeasuredG", g.colorMeasured.g);
    io.single("colorMeasuredB", g.colorMeasured.b);
    io.single("colorMeasuredA", g.colorMeasured.a);
    io.integer("fillModeMeasured", g.fillModeMeasured);
    // Closes only the group opened above. Without it the caller's remaining keys would end up
    // under grids, and its own endGroup calls would close the wrong levels.
    io.settings().endGroup();
}

// The direction becomes the innermost group name, which lets both sides of the onionskin share
// their key names: prev gives Preferences/Canvas/onionskin/prev/level, next gives
// Preferences/Canvas/onionskin/next/level.
void exchangeOnionskin(Io& io, const char* direction, CanvasOnionskinPreferences& o) {
    io.settings().beginGroup(QLatin1String(direction));
    io.integer("level", o.level);
    io.integer("filter", o.filter);
    io.integer("type", o.type);
    io.flag("excludeStage", o.excludeStage);
    io.integer("mode", o.mode);
    io.single("opacityStarting", o.opacityStarting);
    io.single("opacityReduction", o.opacityReduction);
    io.single("colorisationR", o.colorisation.r);
    io.single("colorisationG", o.colorisation.g);
    io.single("colorisationB", o.colorisation.b);
    io.single("colorisationA", o.colorisation.a);
    io.settings().endGroup();
}

// An exterior colour as three keys read and written as doubles.
template <class Record>
void exchangeExteriorColor(Io& io, Record& r, const char* red, const char* green, const char* blue) {
    // The channels are gathered in a local copy and handed back as one colour. A channel whose key
    // is missing keeps its present value: with a present colour of (0.1, 0.2, 0.3) and a file
    // holding only red = 0.5, the record ends up with (0.5, 0.2, 0.3).
    G3D::Color3 c = r.exteriorColor();
    io.real(red, c.r, [&c](float v) { c.r = v; });
    io.real(green, c.g, [&c](float v) { c.g = v; });
    io.real(blue, c.b, [&c](float v) { c.b = v; });
    // A save must leave the record untouched, so the setter runs only on a load.
    if (io.loading())
        r.setExteriorColor(c);
}

void exchangeCanvas(QCanvasPreferences& c, bool loading) {
    // The session is declared before the reference and the exchange that use its QSettings, so it
    // is also destroyed after them. Keep this order.
    SessionSettings session;
    QSettings& settings = session.get();
    Io io(settings, loading);
    settings.beginGroup(QStringLiteral("Preferences"));
    settings.beginGroup(QStringLiteral("Canvas"));
    // Enumerations are stored as their integer value and cast back on a load. Renumbering an
    // enumerator therefore changes the meaning of files that were saved earlier.
    io.integer("antialiasing", c.antialiasing(), [&c](int v) { c.setAntialiasing(CanvasAntialiasing(v)); });
    exchangeExteriorColor(io, c, "exteriorColorR", "exteriorColorG", "exteriorColorB");
    io.real("exteriorOpacity", c.exteriorOpacity());
    io.real("toolHandleScale", c.toolHandleScale());
    io.integer("singleScrollWheelMode", c.singleScrollWheelMode(),
               [&c](int v) { c.setSingleScrollWheelMode(CanvasScrollWheelMode(v)); });
    io.integer("splitScrollWheelMode", c.splitScrollWheelMode(),
               [&c](int v) { c.setSplitScrollWheelMode(CanvasScrollWheelMode(v)); });
    io.integer("brushOverlayMode", c.brushOverlayMode(),
               [&c](int v) { c.setBrushOverlayMode(CanvasBrushOverlayMode(v)); });
    io.integer("touchMode", c.touchMode(), [&c](int v) { c.setTouchMode(TouchMode(v)); });
    io.integer("doubleBuffer", c.doubleBuffer(), [&c](int v) { c.setDoubleBuffer(DoubleBuffer(v)); });
    io.flag("VSync", c.VSync(), [&c](bool v) { c.setVSync(v); });

    settings.beginGroup(QStringLiteral("onionskin"));
    // The helper takes a non-const reference, so a load fills the onionskin parts handed out by
    // the record directly and no setter call has to follow.
    exchangeOnionskin(io, "prev", c.onionskinPrev());
    exchangeOnionskin(io, "next", c.onionskinNext());
    settings.endGroup();

    settings.beginGroup(QStringLiteral("lightbox"));
    // This has to stay a reference. With a copy, a load would fill the copy and the record would
    // keep its old light box values.
    CanvasLightBoxPreferences& box = c.lightBox();
    io.integer("type", box.type);
    io.flag("excludeStage", box.excludeStage);
    io.single("opacity", box.opacity);
    io.single("desaturate", box.desaturate);
    settings.endGroup();

    exchangeGrids(io, c.grids());

    settings.beginGroup(QStringLiteral("mask"));
    // Here the colour is a copy, unlike the light box above: the three calls fill the local
    // variable, and a loaded colour reaches the record only through the setter below.
    G3D::Color3 mask = c.quickMaskColor();
    io.real("quickMaskColorR", mask.r);
    io.real("quickMaskColorG", mask.g);
    io.real("quickMaskColorB", mask.b);
    if (loading)
        c.setQuickMaskColor(mask);
    io.real("quickMaskOpacity", c.quickMaskOpacity(), [&c](float v) { c.setQuickMaskOpacity(v); });
    io.flag("quickMaskShowAsMask", c.quickMaskShowAsMask(), [&c](bool v) { c.setQuickMaskShowAsMask(v); });
    settings.endGroup();

    io.flag("showScroll", c.showScroll(), [&c](bool v) { c.setShowScroll(v); });
    io.flag("enableScroll", c.enableScroll(), [&c](bool v) { c.setEnableScroll(v); });
    io.flag("exteriorScroll", c.exteriorScroll(), [&c](bool v) { c.setExteriorScroll(v); });
    io.flag("showLayerBoundaries", c.showLayerBoundaries(), [&c](bool v) { c.setShowLayerBoundaries(v); });
    io.flag("showRulers", c.showRulers(), [&c](bool v) { c.setShowRulers(v); });
    // Closes Canvas and then Preferences, the two groups opened at the top. The inner groups were
    // each closed where they ended, so the keys just above sit directly in Preferences/Canvas.
    settings.endGroup();
    settings.endGroup();
}

// Follows the same pattern as the canvas routine. Many key names repeat the stage prefix although
// the group is already Stage, as in Preferences/Stage/stageVSync. The prefix is part of the stored
// key: without it a load would miss the saved value and keep the field's present one.
void exchangeStage(QStagePreferences& s, bool loading) {
    SessionSettings session;
    QSettings& settings = session.get();
    Io io(settings, loading);
    settings.beginGroup(QStringLiteral("Preferences"));
    settings.beginGroup(QStringLiteral("Stage"));
    exchangeExteriorColor(io, s, "stageExteriorColorR", "stageExteriorColorG", "stageExteriorColorB");
    io.real("stageExteriorOpacity", s.exteriorOpacity());
    io.integer("stagePixelDoubling", s.pixelDoubling(), [&s](int v) { s.setPixelDoubling(PixelDoubling(v)); });
    io.flag("stageHighQualityRenderingOverride", s.highQualityRenderingOverride(),
            [&s](bool v) { s.setHighQualityRenderingOverride(v); });
    io.flag("stageVSync", s.vSync(), [&s](bool v) { s.setVSync(v); });
    io.integer("stageScrollWheelMode", s.scrollWheelMode(),
               [&s](int v) { s.setScrollWheelMode(StageScrollWheelMode(v)); });
    io.integer("stageTouchMode", s.touchMode(), [&s](int v) { s.setTouchMode(TouchMode(v)); });
    io.real("stageCameraMovementOverlayMult", s.cameraMovementOverlayMult());
    io.real("stageCameraMovementCursorMult", s.cameraMovementCursorMult());
    io.flag("stagePersistentStageLayerBuffer", s.persistentStageLayerBuffer(),
            [&s](bool v) { s.setPersistentStageLayerBuffer(v); });
    exchangeGrids(io, s.grids());
    io.flag("showNavigationOverlay", s.showNavigationOverlay(), [&s](bool v) { s.setShowNavigationOverlay(v); });
    io.flag("showTransformOverlay", s.showTransformOverlay(), [&s](bool v) { s.setShowTransformOverlay(v); });
    settings.endGroup();
    settings.endGroup();
}

} // namespace

// ---------------------------------------------------------------- canvas

QCanvasPreferences::QCanvasPreferences() { QCanvasPreferences::reset(); }

QCanvasPreferences::~QCanvasPreferences() = default;

void QCanvasPreferences::reset() {
    // The base reset goes first so that the two interface defaults set afterwards have the last
    // word.
    CanvasPreferences::reset();
    // The interface's defaults: the quick mask marks the selected area, and
    // the scroll range reaches past the canvas edges.
    setQuickMaskShowAsMask(false);
    setExteriorScroll(true);
}

// The result is true in every case, because the exchange reports nothing back. A caller cannot
// tell from it whether any key was found; fields without a key simply keep their values.
bool QCanvasPreferences::load() {
    exchangeCanvas(*this, true);
    return true;
}

bool QCanvasPreferences::save() {
    exchangeCanvas(*this, false);
    return true;
}

// ---------------------------------------------------------------- stage

QStagePreferences::QStagePreferences() { QStagePreferences::reset(); }

QStagePreferences::~QStagePreferences() = default;

void QStagePreferences::reset() { StagePreferences::reset(); }

bool QStagePreferences::load() {
    exchangeStage(*this, true);
    return true;
}

bool QStagePreferences::save() {
    exchangeStage(*this, false);
    return true;
}

// ---------------------------------------------------------------- application

QApplicationPreferences::QApplicationPreferences() {
    // Installing these derived records is what makes the virtual load and save calls on canvas()
    // and stage() reach the settings file.
    canvas() = std::make_shared<QCanvasPreferences>();
    stage() = std::make_shared<QStagePreferences>();
    // Has to follow the two installations, since reset passes through canvas() and stage() to the
    // records they hold at that moment.
    QApplicationPreferences::reset();
}

QApplicationPreferences::~QApplicationPreferences() = default;

void QApplicationPreferences::reset() {
    ApplicationPreferences::reset();
    // Either record may be null, here and in load and save; a null one is skipped and the rest
    // still runs.
    if (canvas())
        canvas()->reset();
    if (stage())
        stage()->reset();
    // These repeat the member initialisers in the class definition, so a changed default has to be
    // changed in both places.
    m_commonMainWindowSettings = true;
    m_commonAssetPaletteSettings = true;
    m_paletteDocksVisible = true;
    m_paletteDocksLockSize = false;
    m_paletteDocksScrollable = false;
}

bool QApplicationPreferences::load() {
    if (canvas())
        canvas()->load();
    if (stage())
        stage()->load();
    // Opens its own session after the canvas and stage records have closed theirs. The three steps
    // are independent, not one transaction.
    exchange(true);
    return true;
}

// Writes the fields as they stand now, including those that still hold defaults, so after a first
// save the file has a key for each of them.
bool QApplicationPreferences::save() {
    if (canvas())
        canvas()->save();
    if (stage())
        stage()->save();
    exchange(false);
    return true;
}

void QApplicationPreferences::exchange(bool loading) {
    SessionSettings session;
    QSettings& settings = session.get();
    Io io(settings, loading);
    // A named reference to the record lets the setter lambdas capture p in the same form as the
    // free functions above capture their record.
    auto& p = *this;
    settings.beginGroup(QStringLiteral("Preferences"));

    settings.beginGroup(QStringLiteral("Panels"));
    io.flag("autoRenamingActive", p.autoRenamingActive(), [&p](bool v) { p.setAutoRenamingActive(v); });
    io.flag("autoRenamingPanels", p.autoRenamingPanels(), [&p](bool v) { p.setAutoRenamingPanels(v); });
    io.flag("autoRenamingShots", p.autoRenamingShots(), [&p](bool v) { p.setAutoRenamingShots(v); });
    io.flag("autoRenamingScenes", p.autoRenamingScenes(), [&p](bool v) { p.setAutoRenamingScenes(v); });
    io.flag("autoRenamingEpisodes", p.autoRenamingEpisodes(), [&p](bool v) { p.setAutoRenamingEpisodes(v); });
    io.flag("autoRenamingActionsNew", p.autoRenamingActionsNew(), [&p](bool v) { p.setAutoRenamingActionsNew(v); });
    io.flag("autoRenamingActionsDuplication", p.autoRenamingActionsDuplication(),
            [&p](bool v) { p.setAutoRenamingActionsDuplication(v); });
    io.flag("autoRenamingActionsAdd", p.autoRenamingActionsAdd(), [&p](bool v) { p.setAutoRenamingActionsAdd(v); });
    io.flag("autoRenamingActionsReorder", p.autoRenamingActionsReorder(),
            [&p](bool v) { p.setAutoRenamingActionsReorder(v); });
    io.flag("autoRenamingActionsRename", p.autoRenamingActionsRename(),
            [&p](bool v) { p.setAutoRenamingActionsRename(v); });
    io.flag("autoRenamingActionsDelete", p.autoRenamingActionsDelete(),
            [&p](bool v) { p.setAutoRenamingActionsDelete(v); });
    io.flag("autoRenamingSettingsPrefixSuffix", p.autoRenamingSettingsPrefixSuffix(),
            [&p](bool v) { p.setAutoRenamingSettingsPrefixSuffix(v); });
    io.integer("autoRenamingWarningThreshold", p.autoRenamingWarningThreshold(),
               [&p](int v) { p.setAutoRenamingWarningThreshold(v); });
    settings.endGroup();

    settings.beginGroup(QStringLiteral("General"));
    io.integer("maximumOpenPanels", p.maximumOpenPanels(), [&p](int v) { p.setMaximumOpenPanels(v); });
    io.integer("undoLimit", p.undoLimit(), [&p](int v) { p.setUndoLimit(v); });
    io.integer("tabletDriverSupport", p.tabletDriverSupport(),
               [&p](int v) { p.setTabletDriverSupport(TabletDriverSupport(v)); });
    io.integer("tabletDriverMode", p.tabletDriverMode(), [&p](int v) { p.setTabletDriverMode(TabletDriverMode(v)); });
    // The setter takes both coordinates together, so they are read into a local first. With a
    // present offset of (1, 2) and a file holding only tabletDriverOffsetX = 3, the result is (3,
    // 2).
    G3D::Vector2 offset = p.tabletDriverOffset();
    io.real("tabletDriverOffsetX", offset.x);
    io.real("tabletDriverOffsetY", offset.y);
    if (loading)
        p.setTabletDriverOffset(offset);
    // The key ends in 2 although the accessor does not. A value stored under the name without the
    // 2 is not read here.
    io.integer("tabletDriverSampleBuffing2", p.tabletDriverSampleBuffing(),
               [&p](int v) { p.setTabletDriverSampleBuffing(TabletDriverSampleBuffing(v)); });
    io.flag("tooltipsDisplay", p.tooltipsDisplay(), [&p](bool v) { p.setTooltipsDisplay(v); });
    io.flag("touchGestures", p.touchGestures(), [&p](bool v) { p.setTouchGestures(v); });
    io.flag("privacyShareUsage", p.privacyShareUsage(), [&p](bool v) { p.setPrivacyShareUsage(v); });
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Assets"));
    io.flag("assetsUseAlembic", p.assetsUseAlembic(), [&p](bool v) { p.setAssetsUseAlembic(v); });
    io.flag("assetsImagePreviews", p.assetsImagePreviews(), [&p](bool v) { p.setAssetsImagePreviews(v); });
    io.real("assetsObjUnitScale", p.assetsObjUnitScale());
    io.real("assets3dsUnitScale", p.assets3dsUnitScale());
    io.flag("assetsMergeGeometry", p.assetsMergeGeometry(), [&p](bool v) { p.setAssetsMergeGeometry(v); });
    io.text("dazLibraryDirectory", p.dazLibraryDirectory(), [&p](const std::string& v) { p.setDazLibraryDirectory(v); });
    settings.endGroup();

    // The stored values, not the readers that development features gate.
    settings.beginGroup(QStringLiteral("Files"));
    // Saving what a gated reader returns could overwrite the user's own number while the feature
    // is off; the stored value survives a load and save unchanged.
    io.integer("autoSaveSeconds", storedAutoSaveSeconds(), [&p](int v) { p.setAutoSaveSeconds(v); });
    io.flag("validateSavedFiles", storedValidateSavedFiles(), [&p](bool v) { p.setValidateSavedFiles(v); });
    io.flag("autoSaveOnPanelChange", p.autoSaveOnPanelChange(), [&p](bool v) { p.setAutoSaveOnPanelChange(v); });
    io.flag("autoSaveConfirm", p.autoSaveConfirm(), [&p](bool v) { p.setAutoSaveConfirm(v); });
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Python"));
    io.text("pythonInitScript", p.pythonInitScript(), [&p](const std::string& v) { p.setPythonInitScript(v); });
    io.text("pythonCustomPythonPath", p.pythonCustomPythonPath(),
            [&p](const std::string& v) { p.setPythonCustomPythonPath(v); });
    io.flag("pythonLoadBonusTools", p.pythonLoadBonusTools(), [&p](bool v) { p.setPythonLoadBonusTools(v); });
    settings.endGroup();

    settings.beginGroup(QStringLiteral("WindowsMenu"));
    // These are members of this class, so they are passed directly and a load assigns them in
    // place.
    io.flag("commonMainWindowSettings", m_commonMainWindowSettings);
    io.flag("commonAssetPaletteSettings", m_commonAssetPaletteSettings);
    io.flag("paletteDocksVisible", m_paletteDocksVisible);
    io.flag("paletteDocksLockSize", m_paletteDocksLockSize);
    io.flag("paletteDocksScrollable", m_paletteDocksScrollable);
    settings.endGroup();

    settings.beginGroup(QStringLiteral("AssetPalette"));
    io.flag("viewAssetLibrariesGrouped", p.viewAssetLibrariesGroupedSettings(),
            [&p](bool v) { p.setViewAssetLibrariesGroupedSettings(v); });
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Development"));
    // This flag is exchanged after the Files group. That order does not affect what is saved
    // there, because that group passes stored values rather than gated ones.
    io.flag("showDevelopmentFeatures", p.showDevelopmentFeatures(), [&p](bool v) { p.setShowDevelopmentFeatures(v); });
    // The spelling of this key and of the directory key below is part of the file format; with
    // another spelling, values already saved would no longer be found.
    io.flag("debugTextOuputActive", p.debugTextOuputActive(), [&p](bool v) { p.setDebugTextOuputActive(v); });
    io.text("debugTextOuputDirectory", p.debugTextOuputDirectory(),
            [&p](const std::string& v) { p.setDebugTextOuputDirectory(v); });
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Advanced"));
    // Uses the stored value for the same reason as the Files group.
    io.flag("strictGLFinish", storedStrictGLFinish(), [&p](bool v) { p.setStrictGLFinish(v); });
    settings.endGroup();

    // Closes Preferences, the group that encloses all the subgroups above.
    settings.endGroup();
}
