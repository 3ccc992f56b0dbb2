/*
 * Supplies the do-nothing defaults of the exporter interface and the step that brings a panel's
 * model files into memory. The preload goes from the application's current objects to the panel's
 * stage, then resolves, loads and adds to the scene each model entry that has no reference loaded
 * yet.
 */
#include "App/Export/ModelExportBase.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "App/App/Workspace.h"
#include "Base/FileSystem.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"

#include <algorithm>
#include <cctype>

ModelExportBaseSettings::~ModelExportBaseSettings() = default;

ModelExportBase::~ModelExportBase() = default;

// An exporter that does not override this overload writes no file, and with no return value the
// caller is not told.
void ModelExportBase::save(const std::string&, const std::vector<std::shared_ptr<StageEntry>>&,
                           const ModelExportBaseSettings&)
{
}

void ModelExportBase::save(const std::string&, const std::map<std::string, std::string>&,
                           const ModelExportBaseSettings&, ProgressIndicator*)
{
}

void ModelExportBase::preloadModelReferences(std::shared_ptr<Panel> panel)
{
    // Every object used below comes from the running application; if one is absent, the preload
    // returns without loading anything.
    Application* app = Application::current();
    if (!app || !panel)
        return;
    Workspace* workspace = app->currentWorkspace();
    const ApplicationPreferences* prefs = app->preferences();
    Project* project = app->project();
    ProjectPanelManager* manager = app->projectPanelManager();
    if (!workspace || !prefs || !project || !manager)
        return;

    std::string errors;
    // The panel is loaded before its stage is requested, and only a null stage ends the preload
    // here.
    manager->loadPanel(panel->uuid(), false, true, errors);
    Stage* stage = panel->stage(true);
    if (!stage)
        return;

    for (auto& [key, entry] : stage->stageEntries()) {
        auto model = std::dynamic_pointer_cast<StageEntryModel>(entry);
        if (!model || model->referenceLoaded())
            continue;
        std::string libraryPath;
        std::string fullPath;
        workspace->getStageEntryModelReferenceFilePath(model, libraryPath, fullPath);
        std::string ext = G3D::FilePath::ext(fullPath);
        // The cast to unsigned char matters because tolower is undefined for negative values other
        // than EOF. Lower case lets "OBJ" match "obj" below.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        // Only obj and 3ds files take their scale from the preferences; other extensions keep 1.
        float unitScale = 1.0f;
        if (ext == "obj")
            unitScale = prefs->assetsObjUnitScale();
        else if (ext == "3ds")
            unitScale = prefs->assets3dsUnitScale();
        model->loadReference(project, libraryPath, fullPath, unitScale, prefs->assetsMergeGeometry(),
                             prefs->assetsUseAlembic());
        stage->addStageEntrytoLumbrelScene(entry);
    }
}
