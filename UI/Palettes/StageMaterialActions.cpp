/*
 * Runs the Get and Assign material actions as undoable commands on a workspace. Both first check
 * the workspace, its panel and its stage, then use entryMaterial to tell models and decals from
 * other entries, and pass a new command to execAndAddUndoPoint. The commands are given uuids, not
 * pointers to the panel or the entries.
 */
#include "UI/Palettes/StageMaterialActions.h"

#include "Commands-Qt/Stage/StageMaterialCommands.h"
#include "Core/Panel.h"
#include "Core/Stage.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryModel.h"
#include "Core/StageMaterial.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <memory>
#include <string>
#include <vector>

namespace StageMaterialActions {

namespace {

// The material a model or decal entry uses; false for every other kind.
bool entryMaterial(const std::shared_ptr<StageEntry>& entry, std::string& material) {
    // A null entry fails both casts and gives false, so assignSelectedMaterial can pass a lookup
    // result on without checking it.
    if (const auto* model = dynamic_cast<const StageEntryModel*>(entry.get())) {
        material = model->material;
        return true;
    }
    if (const auto* decal = dynamic_cast<const StageEntryDecal*>(entry.get())) {
        material = decal->decalMaterial;
        return true;
    }
    return false;
}

} // namespace

bool getSelectedEntryMaterial(QWorkspaceWidget* workspace) {
    if (!workspace)
        return false;
    const std::shared_ptr<Panel> panel = workspace->panel();
    if (!panel || !workspace->stage())
        return false;
    const std::shared_ptr<StageEntry> entry = workspace->selectedStageEntry();
    std::string material;
    if (!entry || !entryMaterial(entry, material))
        return false;
    workspace->execAndAddUndoPoint(new SelectStageMaterialCommand(panel->uuid(), material), "");
    return true;
}

bool assignSelectedMaterial(QWorkspaceWidget* workspace) {
    if (!workspace)
        return false;
    const std::shared_ptr<Panel> panel = workspace->panel();
    Stage* stage = workspace->stage();
    const std::shared_ptr<StageMaterial> material = workspace->selectedStageMaterial();
    if (!panel || !stage || !material)
        return false;
    std::vector<std::string> targets;
    // Assigning needs only the yes or no of entryMaterial; the material it finds is ignored.
    std::string unused;
    // Keeps the order of the selection: a model, a light and a decal leave the model and then the
    // decal.
    for (const std::string& uuid : stage->stageEntriesSelected())
        if (entryMaterial(stage->stageEntry(uuid, false), unused))
            targets.push_back(uuid);
    workspace->execAndAddUndoPoint(new AssignStageMaterialCommand(panel->uuid(), material->uuid(), targets), "");
    return true;
}

} // namespace StageMaterialActions
