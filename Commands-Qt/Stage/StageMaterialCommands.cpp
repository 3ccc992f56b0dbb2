/*
 * Carries out undoable changes to a stage's materials: which one an entry uses, which one is
 * selected, and which exist. An entry's link to its material is held in three places: the uuid
 * stored on the entry, the material's own list of users, and the engine object that draws it. Code
 * that changes the link has to keep these in step. Each exec records what it replaces in the
 * command's own fields, undo reads those fields back, and redo runs exec again so the record is
 * fresh. Engine decals also need the stage's decal collection rebuilt, which is done once after a
 * whole batch.
 */
#include "Commands-Qt/Stage/StageMaterialCommands.h"

#include "Base/ArticulatedModel.h"
#include "Base/Decal.h"
#include "Core/Stage.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryModel.h"
#include "Core/Guid.h"
#include "Core/StageMaterial.h"

#include <set>

using namespace StageCommandSupport;

namespace {

// Moves the entry from its current material's users to material's and
// points its engine decal or model at the engine material. True when an
// engine decal took it (the decal collection then needs a rebuild).
bool give(Stage& stage, const std::shared_ptr<StageEntry>& entry, const std::shared_ptr<StageMaterial>& material)
{
    if (auto decal = std::dynamic_pointer_cast<StageEntryDecal>(entry)) {
        // The entry leaves its current material before it joins the new one. When both are the
        // same material, this order still ends with the entry among its users, whereas the reverse
        // could take it off the list again.
        if (auto current = stage.stageMaterial(decal->decalMaterial))
            current->removeMappedObject(decal->uuid());
        material->addMappedObject(decal->uuid());
        decal->decalMaterial = material->uuid();
        // An entry without an engine decal still gets its uuid and its place in the user list, but
        // it asks for no rebuild because nothing in the engine has changed.
        if (auto engineDecal = decal->decal()) {
            engineDecal->setMaterial(material->universalMaterial());
            return true;
        }
        return false;
    }
    if (auto model = std::dynamic_pointer_cast<StageEntryModel>(entry)) {
        if (auto current = stage.stageMaterial(model->material))
            current->removeMappedObject(model->uuid());
        material->addMappedObject(model->uuid());
        model->material = material->uuid();
        if (auto engineModel = model->articulatedModel())
            engineModel->setMaterials(material->universalMaterial());
    }
    // Models end here too, because only an engine decal calls for the decal collection to be
    // rebuilt.
    return false;
}

} // namespace

AssignStageMaterialCommand::AssignStageMaterialCommand(const std::string& panelUuid, const std::string& materialUuid,
                                                       const std::string& entryUuid)
    : AssignStageMaterialCommand(panelUuid, materialUuid, std::vector<std::string>{entryUuid})
{
}

// Only stores the uuids. They are looked up in exec and undo, so the material and the entries need
// not exist yet when the command is made.
AssignStageMaterialCommand::AssignStageMaterialCommand(const std::string& panelUuid, const std::string& materialUuid,
                                                       const std::vector<std::string>& entryUuids)
    : PanelCommand(panelUuid), materialUuid_(materialUuid), entryUuids_(entryUuids)
{
}

// The shared ending of exec and undo: it marks the panel as changed and its preview as stale
// before listeners hear that the stage changed.
void AssignStageMaterialCommand::finish()
{
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    notifyStageChanged();
}

void AssignStageMaterialCommand::exec()
{
    Stage* target = preconditions(*this);
    if (!target)
        return;
    if (std::shared_ptr<StageMaterial> material = target->stageMaterial(materialUuid_)) {
        // Starts a new record on every exec, so a redo remembers the materials in use at that
        // moment and not those of the first run.
        previous_.clear();
        bool decalChanged = false;
        for (const std::string& uuid : entryUuids_) {
            // A uuid that finds no entry gives a null pointer. Both casts then fail and the entry
            // is skipped, just like one that is neither model nor decal.
            std::shared_ptr<StageEntry> entry = target->stageEntry(uuid, false);
            if (auto model = std::dynamic_pointer_cast<StageEntryModel>(entry))
                previous_[uuid] = model->material;
            else if (auto decal = std::dynamic_pointer_cast<StageEntryDecal>(entry))
                previous_[uuid] = decal->decalMaterial;
            else
                continue;
            // The call to give stands before the ||, so it runs for every entry. With the operands
            // swapped, the first engine decal would set the flag and the entries after it would
            // never be given the material.
            decalChanged = give(*target, entry, material) || decalChanged;
        }
        if (decalChanged)
            target->rebuildDecalCollection();
    }
    finish();
}

void AssignStageMaterialCommand::undo()
{
    Stage* target = preconditions(*this);
    if (!target)
        return;
    bool decalChanged = false;
    for (const auto& [uuid, materialUuid] : previous_) {
        std::shared_ptr<StageEntry> entry = target->stageEntry(uuid, false);
        // If the earlier material is no longer in the stage, the entry keeps the one it has now,
        // since there is nothing to point its engine object at.
        std::shared_ptr<StageMaterial> material = target->stageMaterial(materialUuid);
        if (entry && material)
            decalChanged = give(*target, entry, material) || decalChanged;
    }
    if (decalChanged)
        target->rebuildDecalCollection();
    finish();
}

void AssignStageMaterialCommand::redo()
{
    exec();
}

void AssignStageMaterialCommand::label(std::string& out)
{
    out = "Assign Stage Material";
}

SelectStageMaterialCommand::SelectStageMaterialCommand(const std::string& panelUuid, const std::string& materialUuid)
    : PanelCommand(panelUuid), materialUuid_(materialUuid)
{
}

// Does the work for both exec and undo, which differ only in the uuid they pass. It reports a
// change of selection and not of the stage, since no material or entry is altered.
void SelectStageMaterialCommand::select(const std::string& uuid)
{
    Stage* target = preconditions(*this);
    if (!target)
        return;
    target->setStageMaterialSelected(uuid);
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    notifyStageSelectionChanged();
}

void SelectStageMaterialCommand::exec()
{
    // The old selection must be read before select overwrites it, or undo would select the same
    // material again.
    if (Stage* target = preconditions(*this))
        previousUuid_ = target->stageMaterialSelected();
    select(materialUuid_);
}

void SelectStageMaterialCommand::undo()
{
    select(previousUuid_);
}

void SelectStageMaterialCommand::redo()
{
    exec();
}

void SelectStageMaterialCommand::label(std::string& out)
{
    out = "Select Stage Material";
}

// The uuid is made here and not in exec, so callers can ask for it before the command has run and
// it stays the same through every undo and redo.
NewStageMaterialCommand::NewStageMaterialCommand(const std::string& panelUuid, const std::string& initialLabel,
                                                 bool makeLabelsUnique)
    : PanelCommand(panelUuid), initialLabel_(initialLabel.empty() ? "Untitled Material" : initialLabel),
      makeLabelsUnique_(makeLabelsUnique), newUuid_(Guid::createBraced())
{
}

void NewStageMaterialCommand::exec()
{
    Stage* target = preconditions(*this);
    if (!target)
        return;
    // Each exec builds a new object under the same uuid. Anything that refers to the material by
    // uuid finds it again after a redo, but a pointer to the earlier object does not lead to the
    // new one.
    auto material = std::make_shared<StageMaterial>(initialLabel_);
    material->setUuid(newUuid_);
    if (makeLabelsUnique_) {
        std::set<std::string> taken;
        // The new material is not in the stage yet, so its own label is not among those taken and
        // cannot force a different label on it.
        for (const auto& [uuid, existing] : target->stageMaterials())
            if (existing)
                taken.insert(existing->label());
        material->setLabel(uniqueLabel(initialLabel_, taken));
    }
    target->addStageMaterial(material);
    createdUuid_ = material->uuid();
    // Read before the new material is selected, so that undo can return to the earlier choice.
    previousSelectedMaterial_ = target->stageMaterialSelected();
    target->setStageMaterialSelected(material->uuid());
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    notifyStageChanged();
}

void NewStageMaterialCommand::undo()
{
    Stage* target = preconditions(*this);
    if (!target)
        return;
    target->removeStageMaterial(createdUuid_);
    target->setStageMaterialSelected(previousSelectedMaterial_);
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    notifyStageChanged();
}

void NewStageMaterialCommand::redo()
{
    exec();
}

void NewStageMaterialCommand::label(std::string& out)
{
    out = "New Stage Material";
}

DeleteStageMaterialCommand::DeleteStageMaterialCommand(const std::string& panelUuid, const std::string& materialUuid)
    : PanelCommand(panelUuid), materialUuid_(materialUuid)
{
}

void DeleteStageMaterialCommand::exec()
{
    // The record is emptied before the checks that can end exec early. A run that deletes nothing
    // therefore leaves undo with no material to put back and no selection to restore.
    removedMaterial_.reset();
    previousSelectedMaterial_.clear();
    remappedModels_.clear();
    remappedDecals_.clear();
    Stage* target = preconditions(*this);
    if (!target)
        return;
    std::shared_ptr<StageMaterial> fallback = target->stageMaterial(Stage::defaultMaterialUuid);
    std::shared_ptr<StageMaterial> material = target->stageMaterial(materialUuid_);
    if (!material)
        return;
    // This reference keeps the material alive once the stage lets go of it. The loop below still
    // reads its list of users, and undo puts this same object back.
    removedMaterial_ = material;
    target->removeStageMaterial(materialUuid_);
    previousSelectedMaterial_ = target->stageMaterialSelected();
    // The selection moves to the default material only if the deleted one was selected; otherwise
    // it stays as it was. The old value is kept in both cases.
    if (previousSelectedMaterial_ == materialUuid_)
        target->setStageMaterialSelected(Stage::defaultMaterialUuid);
    bool decalChanged = false;
    for (const auto& [uuid, used] : material->mappedOjects()) {
        std::shared_ptr<StageEntry> entry = target->stageEntry(uuid, false);
        if (auto model = std::dynamic_pointer_cast<StageEntryModel>(entry)) {
            // The uuid on the entry decides, not the material's list of users. An entry that is
            // listed but names another material is left alone and not recorded, so undo will not
            // touch it either.
            if (model->material != materialUuid_)
                continue;
            remappedModels_.push_back(uuid);
            model->material = Stage::defaultMaterialUuid;
            // Without a default material in the stage, the entry still takes the default uuid, but
            // its engine object is left as it is.
            if (fallback) {
                fallback->addMappedObject(uuid);
                if (auto engineModel = model->articulatedModel())
                    engineModel->setMaterials(fallback->universalMaterial());
            }
        } else if (auto decal = std::dynamic_pointer_cast<StageEntryDecal>(entry)) {
            if (decal->decalMaterial != materialUuid_)
                continue;
            remappedDecals_.push_back(uuid);
            decal->decalMaterial = Stage::defaultMaterialUuid;
            if (fallback) {
                fallback->addMappedObject(uuid);
                if (auto engineDecal = decal->decal()) {
                    engineDecal->setMaterial(fallback->universalMaterial());
                    decalChanged = true;
                }
            }
        }
    }
    if (decalChanged)
        target->rebuildDecalCollection();
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    notifyStageChanged();
}

// Gives the material back only to the entries exec recorded. If a model used material A when A was
// deleted, exec set it to the default and noted its uuid, and undo sets it to A again together
// with its engine materials.
void DeleteStageMaterialCommand::undo()
{
    Stage* target = preconditions(*this);
    if (!target)
        return;
    if (!previousSelectedMaterial_.empty())
        target->setStageMaterialSelected(previousSelectedMaterial_);
    if (removedMaterial_) {
        target->addStageMaterial(removedMaterial_);
        for (const std::string& uuid : remappedModels_) {
            // An entry that no longer exists, or is no longer a model, is passed over and the rest
            // are still restored.
            auto model = std::dynamic_pointer_cast<StageEntryModel>(target->stageEntry(uuid, false));
            if (!model)
                continue;
            model->material = removedMaterial_->uuid();
            if (auto engineModel = model->articulatedModel())
                engineModel->setMaterials(removedMaterial_->universalMaterial());
        }
        bool decalChanged = false;
        for (const std::string& uuid : remappedDecals_) {
            auto decal = std::dynamic_pointer_cast<StageEntryDecal>(target->stageEntry(uuid, false));
            if (!decal)
                continue;
            decal->decalMaterial = removedMaterial_->uuid();
            if (auto engineDecal = decal->decal()) {
                engineDecal->setMaterial(removedMaterial_->universalMaterial());
                decalChanged = true;
            }
        }
        if (decalChanged)
            target->rebuildDecalCollection();
    }
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    notifyStageChanged();
}

void DeleteStageMaterialCommand::redo()
{
    exec();
}

void DeleteStageMaterialCommand::label(std::string& out)
{
    out = "Delete Stage Material";
}
