/*
 * Copies stage entries by way of a serialized record, for duplicating between panels and for
 * pasting from the clipboard. Duplicating writes the source entries to a record in memory, while
 * pasting keeps the bytes it was given; both hand them to readRecord, which builds the entries,
 * links them, binds materials and adds them to the stage. The uuids created on the way are
 * remembered, so undo can remove exactly those entries and put the old selection back. Each exec
 * must clear the lists of created things first, because readRecord only appends to them, whereas
 * the new uuids are kept from run to run.
 */
#include "Commands-Qt/Stage/StageCopyCommands.h"

#include "Base/BinaryOutput.h"
#include "Commands-Qt/Stage/StageEntryRecord.h"
#include "Core/Guid.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryModel.h"
#include "Core/StageMaterial.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

using namespace StageCommandSupport;

namespace {

// The stage's material of that uuid, or "default" (the entry's uuid then
// becomes "default"); the material records the entry as a user.
void bindOrDefault(Stage& stage, std::string& materialUuid, const std::string& entryUuid)
{
    std::shared_ptr<StageMaterial> material = stage.stageMaterial(materialUuid);
    if (!material) {
        material = stage.stageMaterial(Stage::defaultMaterialUuid);
        materialUuid = Stage::defaultMaterialUuid;
    }
    // Without even a default material the entry still names "default", but no material records it
    // as a user.
    if (material)
        material->addMappedObject(entryUuid);
}

} // namespace

StageCopyCommand::StageCopyCommand(const std::string& panelUuid, bool uniqueLabels)
    : StageCommand(panelUuid), uniqueLabels_(uniqueLabels)
{
}

// The record is parsed completely before the stage is touched, so a refused record leaves the
// stage unchanged. Afterwards the order matters: all entries get their new uuids first, then
// parents are resolved through them, then materials are bound, and only then do the entries join
// the stage.
bool StageCopyCommand::readRecord(Stage& stage, const uint8_t* data, size_t length, bool pasteMaterials,
                                  std::string& error)
{
    StageEntryRecord::Contents contents;
    if (!StageEntryRecord::read(data, length, pasteMaterials, contents, error))
        return false;
    // Grows the list but never renews it. The k-th entry gets the k-th uuid on every run, so after
    // a redo the entries bear the same uuids and later commands that hold them by uuid still find
    // them.
    while (newUuids_.size() < contents.entries.size())
        newUuids_.push_back(Guid::createBraced());

    std::map<std::string, std::shared_ptr<StageEntry>> copies;
    std::map<std::string, std::string> oldParentOf;
    std::map<std::string, std::string> newUuidOf;
    std::vector<std::shared_ptr<StageEntryModel>> models;
    std::vector<std::shared_ptr<StageEntryDecal>> decals;
    for (size_t k = 0; k < contents.entries.size(); ++k) {
        const StageEntryRecord::ReadEntry& read = contents.entries[k];
        const std::string& uuid = newUuids_[k];
        newUuidOf[read.uuid] = uuid;
        copies[uuid] = read.entry;
        oldParentOf[uuid] = read.parentUuid;
        read.entry->setUuid(uuid);
        createdUuids_.push_back(uuid);
        // A model's file is read by the stage's update after the paste,
        // behind its sheet.
        if (auto model = std::dynamic_pointer_cast<StageEntryModel>(read.entry)) {
            models.push_back(model);
        } else if (auto decal = std::dynamic_pointer_cast<StageEntryDecal>(read.entry)) {
            decals.push_back(decal);
        }
    }

    // The copy's copied parent, empty when its parent was not copied.
    std::map<std::string, std::string> copiedParentOf;
    for (const auto& [uuid, copy] : copies) {
        // A parent outside the record is not in newUuidOf, and its child gets no entry here. That
        // absence later puts the child under the root.
        const auto parent = newUuidOf.find(oldParentOf[uuid]);
        if (parent != newUuidOf.end())
            copiedParentOf[uuid] = parent->second;
    }
    // A record naming parents in a loop would hang its entries off the
    // tree; every entry on such a loop goes under the root instead.
    std::set<std::string> onLoop;
    {
        // Follows each entry upwards until there is no copied parent or a known entry turns up.
        // With A under B, B under C and C under B, the walk from A has the path A, B, C and meets
        // B again: B and C are on the loop, A is not and stays under B.
        enum class Walk { InProgress, Done };
        std::map<std::string, Walk> state;
        for (const auto& [start, copy] : copies) {
            std::vector<std::string> path;
            std::string at = start;
            while (true) {
                const auto seen = state.find(at);
                if (seen != state.end()) {
                    // InProgress means the entry is on the current path, so the walk has closed a
                    // loop, and the loop starts where that entry first appears. An entry that is
                    // Done belongs to an earlier walk and proves no loop here.
                    if (seen->second == Walk::InProgress)
                        onLoop.insert(std::find(path.begin(), path.end(), at), path.end());
                    break;
                }
                state[at] = Walk::InProgress;
                path.push_back(at);
                const auto up = copiedParentOf.find(at);
                if (up == copiedParentOf.end())
                    break;
                at = up->second;
            }
            // Only the current path may be InProgress, or a later walk reaching these entries
            // would take them for a loop of its own.
            for (const std::string& walked : path)
                state[walked] = Walk::Done;
        }
    }
    for (const auto& [uuid, copy] : copies) {
        const auto parent = copiedParentOf.find(uuid);
        std::shared_ptr<StageEntry> newParent =
            parent == copiedParentOf.end() || onLoop.count(uuid) ? stage.root() : copies[parent->second];
        // Collects entries whose parent was not copied as well as those taken off a loop. This
        // list becomes the new selection, so children of copied parents are not selected
        // themselves.
        if (newParent == stage.root())
            topLevelUuids_.push_back(uuid);
        // Both directions must be set: the entry's parent and the parent's list of children.
        copy->setParent(newParent);
        newParent->children().push_back(copy);
    }

    if (pasteMaterials) {
        // Keyed by the uuid from the record. The key stays when a material gets a new uuid below,
        // so further models naming the same material still find it.
        std::map<std::string, std::shared_ptr<StageMaterial>> clipboard;
        for (const auto& material : contents.materials)
            clipboard[material->uuid()] = material;
        for (const auto& model : models) {
            const auto found = clipboard.find(model->material);
            if (found == clipboard.end()) {
                model->material = Stage::defaultMaterialUuid;
                bindOrDefault(stage, model->material, model->uuid());
                continue;
            }
            const std::shared_ptr<StageMaterial>& pasted = found->second;
            std::shared_ptr<StageMaterial> chosen;
            // The search does not stop at the first match; with several equal materials the last
            // one visited is used.
            for (const auto& [uuid, material] : stage.stageMaterials())
                if (material && material->compare(*pasted, true, false))
                    chosen = material;
            if (!chosen) {
                if (stage.stageMaterialFromlabel(pasted->label()))
                    pasted->setLabel(pasted->label() + " 1");
                // A new uuid keeps the pasted material apart from one the stage may already hold
                // under the old uuid. Only materials added here go into addedMaterials_, so undo
                // leaves reused ones alone.
                pasted->setUuid(Guid::createBraced());
                stage.addStageMaterial(pasted);
                addedMaterials_.push_back(pasted->uuid());
                chosen = pasted;
            }
            model->material = chosen->uuid();
            chosen->addMappedObject(model->uuid());
        }
    } else {
        for (const auto& model : models)
            bindOrDefault(stage, model->material, model->uuid());
    }
    // Decals are bound by uuid in both cases; the clipboard's materials are matched for models
    // only.
    for (const auto& decal : decals)
        bindOrDefault(stage, decal->decalMaterial, decal->uuid());

    for (const auto& [uuid, copy] : copies) {
        // The label is chosen just before the entry is added, so each copy sees the labels of
        // those before it. With "Lamp" in the stage, two copies of it become "Lamp 1" and "Lamp
        // 2".
        if (uniqueLabels_) {
            std::string unique;
            generateUniqueEntryLabel(copy->label(), unique);
            copy->setLabel(unique);
        }
        stage.stageEntries()[uuid] = copy;
        stage.addStageEntrytoLumbrelScene(copy);
    }
    // Once for all decals, after the last of them is in the stage.
    if (!decals.empty())
        stage.rebuildDecalCollection();
    return true;
}

// Collects the entries before removing the first, as the shared pointers keep descendants alive
// that go with an ancestor. Uuids no longer in the stage are passed over. The links between the
// entries are cut only after all removals, since removing an ancestor has to reach its
// descendants.
bool StageCopyCommand::removeCreatedEntries(Stage& stage, bool removeFromSelection)
{
    bool decalRemoved = false;
    std::vector<std::shared_ptr<StageEntry>> removed;
    for (const std::string& uuid : createdUuids_)
        if (auto entry = stage.stageEntry(uuid, false))
            removed.push_back(std::move(entry));
    for (const auto& entry : removed) {
        // A descendant goes with the first of its ancestors removed.
        if (!stage.stageEntry(entry->uuid(), false))
            continue;
        decalRemoved = decalRemoved || entry->type() == StageEntryTypeDecal;
        stage.removeEntry(entry, removeFromSelection, true);
    }
    for (const auto& entry : removed) {
        entry->setParent(nullptr);
        entry->children().clear();
    }
    return decalRemoved;
}

DuplicateStageObjectsCommand::DuplicateStageObjectsCommand(const std::deque<std::string>& entryUuids,
                                                           const std::string& sourcePanelUuid,
                                                           const std::string& targetPanelUuid, bool select,
                                                           bool uniqueLabels)
    : StageCopyCommand(targetPanelUuid, uniqueLabels), entryUuids_(entryUuids), sourcePanelUuid_(sourcePanelUuid),
      select_(select)
{
}

void DuplicateStageObjectsCommand::exec()
{
    Project* open = project();
    if (!workspace() || !open)
        return;
    std::shared_ptr<Panel> source = open->panel(sourcePanelUuid_);
    // The base class was given the target's uuid, so panel() is the target. Source and target may
    // be the same panel.
    std::shared_ptr<Panel> target = panel();
    Stage* sourceStage = source ? source->stage(true) : nullptr;
    Stage* targetStage = target ? target->stage(true) : nullptr;
    if (!sourceStage || !targetStage)
        return;
    // Must be saved before the selection is replaced below; undo puts it back whole.
    previousSelection_ = targetStage->stageEntriesSelected();
    createdUuids_.clear();
    topLevelUuids_.clear();

    const std::vector<std::shared_ptr<StageEntry>> ordered =
        StageEntryRecord::collect(*sourceStage, std::vector<std::string>(entryUuids_.begin(), entryUuids_.end()));
    G3D::BinaryOutput output;
    std::string unread;
    StageEntryRecord::write(output, ordered, unread);
    std::string error;
    // Materials are not taken along: a model whose material uuid is not in the target stage gets
    // the default material. On failure createdUuids_ is still empty, so an undo would have no
    // entries to remove.
    if (!readRecord(*targetStage, output.getCArray(), size_t(output.size()), false, error)) {
        successExec_ = false;
        msgExec_ = error;
        return;
    }
    if (select_)
        targetStage->stageEntriesSelected() = topLevelUuids_;
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    workspace()->updateStageElements(target, true);
    refreshManipulators(workspace());
    notifyStageSelectionChanged();
    notifyStageChanged();
}

void DuplicateStageObjectsCommand::undo()
{
    Project* open = project();
    if (!workspace() || !open)
        return;
    std::shared_ptr<Panel> source = open->panel(sourcePanelUuid_);
    std::shared_ptr<Panel> target = panel();
    Stage* targetStage = target ? target->stage(true) : nullptr;
    // The source stage is required here too, although only the target is changed.
    if (!source || !source->stage(true) || !targetStage)
        return;
    if (removeCreatedEntries(*targetStage, false))
        targetStage->rebuildDecalCollection();
    // Removal was told to leave the selection alone, because it is overwritten as a whole here.
    targetStage->stageEntriesSelected() = previousSelection_;
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    refreshManipulators(workspace());
    notifyStageChanged();
    createdUuids_.clear();
    previousSelection_.clear();
}

// Writes the source entries to a new record and reads it again; only the uuids in newUuids_ carry
// over from the first run.
void DuplicateStageObjectsCommand::redo()
{
    exec();
}

void DuplicateStageObjectsCommand::label(std::string& out)
{
    out = "Duplicate Stage objects";
}

PasteStageEntryCommand::PasteStageEntryCommand(const std::string& panelUuid, const unsigned char* data, size_t length,
                                               bool uniqueLabels)
    : StageCopyCommand(panelUuid, uniqueLabels)
{
    // The command keeps its own copy of the bytes because each redo reads them again. Null or
    // empty input leaves data_ empty.
    if (data && length)
        data_.assign(data, data + length);
    // One uuid per announced entry, but never more than the bytes can hold.
    if (data_.size() >= 4) {
        // Puts the first four bytes together with the lowest first, so 5, 0, 0, 0 gives 5.
        uint32_t announced = 0;
        for (int i = 3; i >= 0; --i)
            announced = (announced << 8) | data_[size_t(i)];
        // Each entry is taken to need at least five bytes. With 24 bytes, (24 - 4) / 5 = 4, so an
        // announced 1000 reserves only 4 uuids; readRecord adds more if they are needed.
        const uint64_t fits = (data_.size() - 4) / 5;
        announced = uint32_t(std::min<uint64_t>({announced, fits, StageEntryRecord::kMaxEntries}));
        newUuids_.reserve(announced);
        for (uint32_t i = 0; i < announced; ++i)
            newUuids_.push_back(Guid::createBraced());
    }
}

void PasteStageEntryCommand::exec()
{
    Stage* target = editableStage();
    std::shared_ptr<Panel> pastePanel = panel();
    if (!target || !pastePanel)
        return;
    previousSelection_ = target->stageEntriesSelected();
    createdUuids_.clear();
    topLevelUuids_.clear();
    addedMaterials_.clear();
    std::string error;
    // Here the record's materials are pasted too: each model gets an equal material of the stage
    // or the pasted one.
    if (!readRecord(*target, data_.data(), data_.size(), true, error)) {
        successExec_ = false;
        msgExec_ = error;
        return;
    }
    target->stageEntriesSelected() = topLevelUuids_;
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    workspace()->updateStageElements(pastePanel, true);
    notifyStageSelectionChanged();
    notifyStageChanged();
}

void PasteStageEntryCommand::undo()
{
    Stage* target = editableStage();
    std::shared_ptr<Panel> pastePanel = panel();
    if (!target || !pastePanel)
        return;
    const bool decalRemoved = removeCreatedEntries(*target, true);
    // The entries are removed first, then the materials this run added for them.
    for (const std::string& uuid : addedMaterials_)
        target->removeStageMaterial(uuid);
    if (decalRemoved)
        target->rebuildDecalCollection();
    // Comes after the removal, which edits the selection itself.
    target->stageEntriesSelected() = previousSelection_;
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    workspace()->updateStageElements(pastePanel, true);
    notifyStageSelectionChanged();
    notifyStageChanged();
    // newUuids_ is left out on purpose of this clearing: redo needs it to give the entries their
    // former uuids.
    createdUuids_.clear();
    previousSelection_.clear();
    addedMaterials_.clear();
}

// Reads the stored bytes again. Entries get their former uuids, but a material that has to be
// added gets a new one each time.
void PasteStageEntryCommand::redo()
{
    exec();
}

void PasteStageEntryCommand::label(std::string& out)
{
    out = "Paste Stage Entry";
}
