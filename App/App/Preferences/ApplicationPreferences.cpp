/*
 * Sets the starting value of the preferences, both for a new object and when they are reset later.
 */
#include "App/App/Preferences/ApplicationPreferences.h"

#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "Base/MacUtils.h"

ApplicationPreferences::ApplicationPreferences()
{
    // A virtual call from a constructor never reaches a derived override, and the qualified name
    // makes that plain. A derived class must set up its own fields itself.
    ApplicationPreferences::reset();
}

ApplicationPreferences::~ApplicationPreferences() = default;

// A field added to the class needs a line here as well, or it keeps its header initialiser and
// survives a reset.
void ApplicationPreferences::reset()
{
    m_maximumOpenPanels = 20;
    m_undoLimit = 20;
    m_tooltipsDisplay = true;
    m_touchGestures = false;
    m_tabletDriverSupport = TabletDriverSupportCocoa;
    m_tabletDriverMode = TabletDriverModeStandard;
    m_tabletDriverOffset = G3D::Vector2(0.0f, 0.0f);
    m_tabletDriverSampleBuffing = TabletDriverSampleBuffingOn;
    m_privacyShareUsage = true;
    m_assetsUseAlembic = true;
    m_assetsImagePreviews = true;
    m_assetsObjUnitScale = 1.0f;
    m_assets3dsUnitScale = 1.0f;
    m_assetsMergeGeometry = false;
    m_validateSavedFiles = false;
    m_autoSaveSeconds = 0;
    m_autoSaveConfirm = false;
    m_autoSaveOnPanelChange = false;
    m_pythonInitScript.clear();
    m_pythonCustomPythonPath.clear();
    m_pythonLoadBonusTools = true;
    // DAZ's own installer keeps its library in the user's documents here.
    m_dazLibraryDirectory = MacUtils::getDocumentsPath() + "/My DAZ 3D Library/";
    m_viewAssetLibrariesGroupedSettings = true;
    m_autoRenamingActive = false;
    m_autoRenamingPanels = true;
    m_autoRenamingShots = true;
    m_autoRenamingScenes = true;
    m_autoRenamingEpisodes = true;
    m_autoRenamingActionsNew = true;
    m_autoRenamingActionsDuplication = true;
    m_autoRenamingActionsAdd = true;
    m_autoRenamingActionsReorder = true;
    m_autoRenamingActionsRename = true;
    m_autoRenamingActionsDelete = true;
    m_autoRenamingSettingsPrefixSuffix = true;
    m_autoRenamingWarningThreshold = 2;
    // With this off, the three getters gated by it read as off after a reset.
    m_showDevelopmentFeatures = false;
    m_strictGLFinish = false;
    m_debugTextOuputActive = false;
    // Looked up anew at each reset, as is the DAZ folder.
    m_debugTextOuputDirectory = MacUtils::getDocumentsPath();
}
