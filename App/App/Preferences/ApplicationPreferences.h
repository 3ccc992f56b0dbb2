/*
 * Holds the preference values in memory and serves them through plain getters and setters. The
 * constructor fills them by way of reset; a derived class then supplies load and save. Three
 * settings have two views: the public getter, which depends on the development features switch,
 * and a protected one that returns what is stored. The canvas and stage records are held by
 * shared_ptr and stay null until someone installs them.
 */
#pragma once
// Every application-wide preference with its default. The interface derives
// the persisted record, which implements load and save and installs its own
// canvas and stage records. Setters store values as given.
//
// Written on the main thread only; no lock.

#include "Base/Vector2.h"

#include <memory>
#include <string>

// Declarations are enough for the shared_ptr members; code that uses what canvas() or stage()
// points to needs the full headers.
class CanvasPreferences;
class StagePreferences;

// The values have gaps (0, 2, 3, 5), so they must not be counted through or used as an index. The
// fixed int type lets a number without an enumerator, such as 4, be held without undefined
// behaviour, so a switch needs to allow for one.
enum TabletDriverSupport : int {
    TabletDriverSupportNone = 0,
    TabletDriverSupportCocoa = 2,
    TabletDriverSupportQt = 3,
    TabletDriverSupportWinTab = 5,
};

enum TabletDriverMode : int {
    TabletDriverModeStandard = 0,
    TabletDriverModeAlternative = 1,
};

enum TabletDriverSampleBuffing : int {
    TabletDriverSampleBuffingOff = 0,
    TabletDriverSampleBuffingOn = 1,
};

// Abstract through load and save, so only a derived record can be created. By the time a derived
// constructor body runs, the fields here already hold the defaults.
class ApplicationPreferences {
public:
    ApplicationPreferences();
    virtual ~ApplicationPreferences();

    // Every field but canvas and stage back to its default.
    virtual void reset();
    virtual bool load() = 0;
    virtual bool save() = 0;

    // Returned by reference so that the derived record can install its own object by assignment.
    // Check for null before use, since neither the constructor nor reset creates one.
    std::shared_ptr<CanvasPreferences>& canvas() { return m_canvas; }
    // The const form only stops the pointer from being replaced; the record it points to can still
    // be changed.
    const std::shared_ptr<CanvasPreferences>& canvas() const { return m_canvas; }
    std::shared_ptr<StagePreferences>& stage() { return m_stage; }
    const std::shared_ptr<StagePreferences>& stage() const { return m_stage; }

    // As nothing is clamped, a reader gets back even a zero or negative number that was set, so
    // range checks belong to the callers.
    int maximumOpenPanels() const { return m_maximumOpenPanels; }
    void setMaximumOpenPanels(int v) { m_maximumOpenPanels = v; }
    int undoLimit() const { return m_undoLimit; }
    void setUndoLimit(int v) { m_undoLimit = v; }
    bool tooltipsDisplay() const { return m_tooltipsDisplay; }
    void setTooltipsDisplay(bool v) { m_tooltipsDisplay = v; }
    bool touchGestures() const { return m_touchGestures; }
    void setTouchGestures(bool v) { m_touchGestures = v; }
    TabletDriverSupport tabletDriverSupport() const { return m_tabletDriverSupport; }
    void setTabletDriverSupport(TabletDriverSupport v) { m_tabletDriverSupport = v; }
    TabletDriverMode tabletDriverMode() const { return m_tabletDriverMode; }
    void setTabletDriverMode(TabletDriverMode v) { m_tabletDriverMode = v; }
    // Refers to the member itself: it shows later changes and is valid only as long as this
    // object.
    const G3D::Vector2& tabletDriverOffset() const { return m_tabletDriverOffset; }
    void setTabletDriverOffset(const G3D::Vector2& v) { m_tabletDriverOffset = v; }
    TabletDriverSampleBuffing tabletDriverSampleBuffing() const { return m_tabletDriverSampleBuffing; }
    void setTabletDriverSampleBuffing(TabletDriverSampleBuffing v) { m_tabletDriverSampleBuffing = v; }
    bool privacyShareUsage() const { return m_privacyShareUsage; }
    void setPrivacyShareUsage(bool v) { m_privacyShareUsage = v; }
    bool assetsUseAlembic() const { return m_assetsUseAlembic; }
    void setAssetsUseAlembic(const bool& v) { m_assetsUseAlembic = v; }
    bool assetsImagePreviews() const { return m_assetsImagePreviews; }
    void setAssetsImagePreviews(const bool& v) { m_assetsImagePreviews = v; }
    // The non-const form lets a caller write the scale in place, without going through the setter.
    // On a non-const object this overload is chosen even for a plain read.
    float& assetsObjUnitScale() { return m_assetsObjUnitScale; }
    const float& assetsObjUnitScale() const { return m_assetsObjUnitScale; }
    void setAssetsObjUnitScale(const float& v) { m_assetsObjUnitScale = v; }
    float& assets3dsUnitScale() { return m_assets3dsUnitScale; }
    const float& assets3dsUnitScale() const { return m_assets3dsUnitScale; }
    void setAssets3dsUnitScale(const float& v) { m_assets3dsUnitScale = v; }
    bool assetsMergeGeometry() const { return m_assetsMergeGeometry; }
    void setAssetsMergeGeometry(const bool& v) { m_assetsMergeGeometry = v; }

    // These three read as off unless development features are shown; the
    // stored values are kept (and saved) regardless.
    bool validateSavedFiles() const { return m_showDevelopmentFeatures && m_validateSavedFiles; }
    // Takes effect on the stored value even while the getter reads false. After
    // setValidateSavedFiles(true) the getter turns true as soon as development features are shown.
    void setValidateSavedFiles(bool v) { m_validateSavedFiles = v; }
    // With 300 stored, this gives 0 while development features are hidden and 300 once they are
    // shown.
    int autoSaveSeconds() const { return m_showDevelopmentFeatures ? m_autoSaveSeconds : 0; }
    void setAutoSaveSeconds(int v) { m_autoSaveSeconds = v; }
    bool strictGLFinish() const { return m_showDevelopmentFeatures && m_strictGLFinish; }
    void setStrictGLFinish(bool v) { m_strictGLFinish = v; }
    // Not gated, unlike the interval: this and autoSaveOnPanelChange can read true while
    // autoSaveSeconds() gives 0.
    bool autoSaveConfirm() const { return m_autoSaveConfirm; }
    void setAutoSaveConfirm(bool v) { m_autoSaveConfirm = v; }
    bool autoSaveOnPanelChange() const { return m_autoSaveOnPanelChange; }
    void setAutoSaveOnPanelChange(bool v) { m_autoSaveOnPanelChange = v; }
    // Gives direct write access to the stored script text, unlike the custom Python path below,
    // which changes only through its setter.
    std::string& pythonInitScript() { return m_pythonInitScript; }
    const std::string& pythonInitScript() const { return m_pythonInitScript; }
    void setPythonInitScript(const std::string& v) { m_pythonInitScript = v; }
    const std::string& pythonCustomPythonPath() const { return m_pythonCustomPythonPath; }
    void setPythonCustomPythonPath(const std::string& v) { m_pythonCustomPythonPath = v; }
    bool pythonLoadBonusTools() const { return m_pythonLoadBonusTools; }
    void setPythonLoadBonusTools(bool v) { m_pythonLoadBonusTools = v; }
    const std::string& dazLibraryDirectory() const { return m_dazLibraryDirectory; }
    // The folder should end in "/", because Application::getAssetFilePath appends the file's path
    // to it directly.
    void setDazLibraryDirectory(const std::string& v) { m_dazLibraryDirectory = v; }
    bool viewAssetLibrariesGroupedSettings() const { return m_viewAssetLibrariesGroupedSettings; }
    void setViewAssetLibrariesGroupedSettings(bool v) { m_viewAssetLibrariesGroupedSettings = v; }

    // The getters below do not take this switch into account. After a reset it is false while
    // autoRenamingPanels() is true, so a caller has to test both.
    bool autoRenamingActive() const { return m_autoRenamingActive; }
    void setAutoRenamingActive(bool v) { m_autoRenamingActive = v; }
    bool autoRenamingPanels() const { return m_autoRenamingPanels; }
    void setAutoRenamingPanels(bool v) { m_autoRenamingPanels = v; }
    bool autoRenamingShots() const { return m_autoRenamingShots; }
    void setAutoRenamingShots(bool v) { m_autoRenamingShots = v; }
    bool autoRenamingScenes() const { return m_autoRenamingScenes; }
    void setAutoRenamingScenes(bool v) { m_autoRenamingScenes = v; }
    bool autoRenamingEpisodes() const { return m_autoRenamingEpisodes; }
    void setAutoRenamingEpisodes(bool v) { m_autoRenamingEpisodes = v; }
    bool autoRenamingActionsNew() const { return m_autoRenamingActionsNew; }
    void setAutoRenamingActionsNew(bool v) { m_autoRenamingActionsNew = v; }
    bool autoRenamingActionsDuplication() const { return m_autoRenamingActionsDuplication; }
    void setAutoRenamingActionsDuplication(bool v) { m_autoRenamingActionsDuplication = v; }
    bool autoRenamingActionsAdd() const { return m_autoRenamingActionsAdd; }
    void setAutoRenamingActionsAdd(bool v) { m_autoRenamingActionsAdd = v; }
    bool autoRenamingActionsReorder() const { return m_autoRenamingActionsReorder; }
    void setAutoRenamingActionsReorder(bool v) { m_autoRenamingActionsReorder = v; }
    bool autoRenamingActionsRename() const { return m_autoRenamingActionsRename; }
    void setAutoRenamingActionsRename(bool v) { m_autoRenamingActionsRename = v; }
    bool autoRenamingActionsDelete() const { return m_autoRenamingActionsDelete; }
    void setAutoRenamingActionsDelete(bool v) { m_autoRenamingActionsDelete = v; }
    bool autoRenamingSettingsPrefixSuffix() const { return m_autoRenamingSettingsPrefixSuffix; }
    void setAutoRenamingSettingsPrefixSuffix(bool v) { m_autoRenamingSettingsPrefixSuffix = v; }
    int autoRenamingWarningThreshold() const { return m_autoRenamingWarningThreshold; }
    void setAutoRenamingWarningThreshold(int v) { m_autoRenamingWarningThreshold = v; }

    bool showDevelopmentFeatures() const { return m_showDevelopmentFeatures; }
    // Changes at once what the three gated getters return but leaves their stored values alone, so
    // switching off and on again brings the earlier settings back.
    void setShowDevelopmentFeatures(bool v) { m_showDevelopmentFeatures = v; }
    // The debug text settings do not depend on the development features switch.
    bool debugTextOuputActive() const { return m_debugTextOuputActive; }
    void setDebugTextOuputActive(bool v) { m_debugTextOuputActive = v; }
    const std::string& debugTextOuputDirectory() const { return m_debugTextOuputDirectory; }
    void setDebugTextOuputDirectory(const std::string& v) { m_debugTextOuputDirectory = v; }

protected:
    // The values as stored, which the persisted record saves.
    bool storedValidateSavedFiles() const { return m_validateSavedFiles; }
    // Saving must read this one: with 300 stored and development features hidden,
    // autoSaveSeconds() would give 0 and the user's value would be lost on the next save.
    int storedAutoSaveSeconds() const { return m_autoSaveSeconds; }
    bool storedStrictGLFinish() const { return m_strictGLFinish; }

private:
    // Shared, so a record handed out earlier lives on after another is installed here.
    std::shared_ptr<CanvasPreferences> m_canvas;
    std::shared_ptr<StagePreferences> m_stage;
    // The zero and false initialisers from here on are not the defaults; they only give the fields
    // a defined value until the constructor calls reset.
    int m_maximumOpenPanels = 0;
    int m_undoLimit = 0;
    bool m_tooltipsDisplay = false;
    bool m_touchGestures = false;
    // Starts as None, but reset makes it Cocoa.
    TabletDriverSupport m_tabletDriverSupport = TabletDriverSupportNone;
    TabletDriverMode m_tabletDriverMode = TabletDriverModeStandard;
    G3D::Vector2 m_tabletDriverOffset;
    TabletDriverSampleBuffing m_tabletDriverSampleBuffing = TabletDriverSampleBuffingOff;
    bool m_privacyShareUsage = false;
    bool m_assetsUseAlembic = false;
    bool m_assetsImagePreviews = false;
    float m_assetsObjUnitScale = 0.0f;
    float m_assets3dsUnitScale = 0.0f;
    bool m_assetsMergeGeometry = false;
    // The raw value; read it through the gated getter unless it is to be saved. The same holds for
    // m_autoSaveSeconds and m_strictGLFinish.
    bool m_validateSavedFiles = false;
    int m_autoSaveSeconds = 0;
    bool m_autoSaveConfirm = false;
    bool m_autoSaveOnPanelChange = false;
    std::string m_pythonInitScript;
    std::string m_pythonCustomPythonPath;
    bool m_pythonLoadBonusTools = false;
    std::string m_dazLibraryDirectory;
    bool m_viewAssetLibrariesGroupedSettings = false;
    bool m_autoRenamingActive = false;
    bool m_autoRenamingPanels = false;
    bool m_autoRenamingShots = false;
    bool m_autoRenamingScenes = false;
    bool m_autoRenamingEpisodes = false;
    bool m_autoRenamingActionsNew = false;
    bool m_autoRenamingActionsDuplication = false;
    bool m_autoRenamingActionsAdd = false;
    bool m_autoRenamingActionsReorder = false;
    bool m_autoRenamingActionsRename = false;
    bool m_autoRenamingActionsDelete = false;
    bool m_autoRenamingSettingsPrefixSuffix = false;
    int m_autoRenamingWarningThreshold = 0;
    // Gates three getters, so its own default of false decides what they report in a new object.
    bool m_showDevelopmentFeatures = false;
    bool m_strictGLFinish = false;
    bool m_debugTextOuputActive = false;
    std::string m_debugTextOuputDirectory;
};
