/*
 * Runs edits on the entries of one panel's stage, fetching the stage again on every exec, undo and
 * redo; a run that finds no stage or no fitting entry returns without marking the panel changed.
 * The setters address their entry by uuid and note the old value before they overwrite it, so undo
 * can write it back. Changing a model's library or file goes in a fixed order: set the field,
 * unload the old reference, load from the new one. Deleting instead holds the removed entries
 * themselves and links them back on undo. An edit that went through ends in finishEdit.
 */
#include "Commands-Qt/Stage/StageEntryCommands.h"

#include "App/App/Application.h"
#include "Base/FileSystem.h"
#include "Base/Scene.h"
#include "Commands-Qt/Stage/StageCommand.h"
#include "Core/Log.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

using namespace StageCommandSupport;

namespace {

// Called last, once the stage is in its final state, because the notifications tell listeners to
// look at it. Only deletion passes selection as true, since it is the one edit here that replaces
// or shrinks the selection list.
void finishEdit(PanelCommand& command, bool selection)
{
    command.setPanelChangedSinceSave();
    command.setPanelStagePreviewChanged();
    if (selection)
        notifyStageSelectionChanged();
    notifyStageChanged();
}

// Null when there is no project, no stage, no entry of that uuid, or an entry that is not a model.
// In the last two cases stage is set all the same, so callers test the returned model and use
// stage only when it is there.
std::shared_ptr<StageEntryModel> modelOf(PanelCommand& command, const std::string& uuid, Stage*& stage)
{
    stage = project() ? command.stage(true) : nullptr;
    return stage ? std::dynamic_pointer_cast<StageEntryModel>(resolve(*stage, uuid)) : nullptr;
}

// Reload step 1: out of the engine scene, reference dropped.
void unload(Stage& stage, StageEntryModel& model)
{
    if (!model.entity())
        return;
    // The scene is asked to remove the entity while model.entity() still names it, so this has to
    // come before the reference is dropped.
    if (stage.scene())
        stage.scene()->remove(model.entity());
    model.unloadReference(project(), false);
}

// Reload step 3: the workspace's model load resolves the same reference
// and takes the unit scale of the file's kind. A file not cached is read
// on the stage-model sheet, the window answering; a refusal is not said,
// and a cancelled read leaves the entry empty, read again at the next show.
void load(Stage& stage, const std::shared_ptr<StageEntryModel>& model)
{
    // Without a workspace nothing can resolve the reference: the model keeps its new field values
    // and stays unloaded.
    QWorkspaceWidget* widget = workspace();
    if (!widget)
        return;
    // The reference changed: what the old one gave says nothing of the new.
    model->forgetLoadErrors();
    // Only the models the workspace hands back enter the scene, so a read that gave nothing adds
    // nothing.
    for (const auto& loaded : widget->loadStageModelReferences({model}, true, false))
        stage.addStageEntrytoLumbrelScene(loaded);
}

} // namespace

DeleteGeometryCommand::DeleteGeometryCommand(const std::string& panelUuid, const std::string& entryUuid)
    : PanelCommand(panelUuid), entryUuids_{entryUuid}
{
}

DeleteGeometryCommand::DeleteGeometryCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids)
    : PanelCommand(panelUuid), entryUuids_(entryUuids.begin(), entryUuids.end())
{
}

DeleteGeometryCommand::DeleteGeometryCommand(const std::string& panelUuid, const std::vector<std::string>& entryUuids)
    : PanelCommand(panelUuid), entryUuids_(entryUuids)
{
}

void DeleteGeometryCommand::exec()
{
    // Workspace, project and stage must all be there before any member changes; a run that stops
    // here leaves removed_ and the saved selection as they were.
    Stage* target = workspace() && project() ? stage(true) : nullptr;
    if (!target)
        return;
    // redo runs this method again, so slots of an earlier run must not mix with the new ones.
    removed_.clear();
    // Copied before the first removal, so that undo gets the selection as it stood with all
    // entries present.
    savedSelection_ = target->stageEntriesSelected();
    bool decal = false;
    for (const std::string& uuid : entryUuids_) {
        std::shared_ptr<StageEntry> entry = target->stageEntry(uuid, false);
        removed_.push_back(entry);
        if (!entry)
            continue;
        decal = decal || entry->type() == StageEntryTypeDecal;
        target->removeEntry(entry, true, true);
    }
    // Done once after the loop: three listed decals cost one rebuild, not three.
    if (decal)
        target->rebuildDecalCollection();
    finishEdit(*this, true);
}

// Works in three passes: link the listed entries back, put the entities of their subtrees into the
// scene, then restore the selection. The selection comes last because it names entries by uuid,
// which must be in the stage again.
void DeleteGeometryCommand::undo()
{
    Stage* target = workspace() && project() ? stage(true) : nullptr;
    if (!target)
        return;
    std::deque<std::shared_ptr<StageEntry>> queue;
    bool decal = false;
    for (const auto& entry : removed_) {
        if (!entry)
            continue;
        queue.push_back(entry);
        // The removed entry's own parent link decides where it goes back; an entry without one
        // belongs to the root.
        if (entry->parent())
            target->addEntryToParent(entry->parent(), entry, true);
        else
            target->addEntryToRoot(entry, true);
        decal = decal || entry->type() == StageEntryTypeDecal;
    }
    // Re-attaching may already have put the entities back; each goes in once.
    while (!queue.empty()) {
        std::shared_ptr<StageEntry> entry = queue.front();
        queue.pop_front();
        if (entry->entity() && target->scene() && !target->scene()->contains(entry->entity()))
            target->scene()->insert(entry->entity());
        // Walks breadth first down the subtrees, since only the listed entries were queued above
        // while their descendants may have entities too.
        for (const auto& child : entry->children())
            queue.push_back(child);
    }
    target->stageEntriesSelected() = savedSelection_;
    // The stage holds the entries again, so the command lets go of its references; a redo looks
    // them up by uuid and fills the slots anew.
    removed_.clear();
    if (decal)
        target->rebuildDecalCollection();
    finishEdit(*this, true);
}

void DeleteGeometryCommand::redo()
{
    exec();
}

void DeleteGeometryCommand::label(std::string& out)
{
    out = "Delete Stage Entrys";
}

SetGeometryReferenceLibrarySourceCommand::SetGeometryReferenceLibrarySourceCommand(const std::string& panelUuid,
                                                                                   const std::string& entryUuid,
                                                                                   const std::string& library)
    : PanelCommand(panelUuid), entryUuid_(entryUuid), library_(library)
{
}

void SetGeometryReferenceLibrarySourceCommand::exec()
{
    Stage* target = nullptr;
    std::shared_ptr<StageEntryModel> model = modelOf(*this, entryUuid_, target);
    if (!model)
        return;
    // Must be read before the next line overwrites it; undo has no other source for the old
    // library.
    oldLibrary_ = model->referenceLibrary;
    model->referenceLibrary = library_;
    unload(*target, *model);
    // The file is not tested: loadReference decides what a missing one gives.
    load(*target, model);
    finishEdit(*this, false);
}

// Same order as exec, but the file is looked up first and loaded only if it exists. If it is gone,
// the model still gets its old library name back and stays unloaded, and the panel is marked
// changed either way.
void SetGeometryReferenceLibrarySourceCommand::undo()
{
    Stage* target = nullptr;
    std::shared_ptr<StageEntryModel> model = modelOf(*this, entryUuid_, target);
    if (!model)
        return;
    model->referenceLibrary = oldLibrary_;
    unload(*target, *model);
    std::string folder;
    std::string path;
    Application::current()->getAssetFilePath(model->referenceLibrary, model->referenceFilename, folder, path);
    logStream() << "PATH " << oldLibrary_ << " : " << path << "\n";
    if (!path.empty() && G3D::FileSystem::exists(path))
        load(*target, model);
    finishEdit(*this, false);
}

void SetGeometryReferenceLibrarySourceCommand::redo()
{
    exec();
}

void SetGeometryReferenceLibrarySourceCommand::label(std::string& out)
{
    out = "Set Geometry Reference Library Source";
}

SetEntryReferencePathCommand::SetEntryReferencePathCommand(const std::string& panelUuid, const std::string& entryUuid,
                                                           const std::string& fileName)
    : PanelCommand(panelUuid), entryUuid_(entryUuid), fileName_(fileName)
{
}

// Shared by exec, undo and redo, which differ only in the name they pass. The name is set before
// the path is resolved, because the lookup reads it from the model. When the path comes back empty
// or the file does not exist, the model keeps the name but stays unloaded.
void SetEntryReferencePathCommand::apply(const std::string& fileName)
{
    Stage* target = nullptr;
    std::shared_ptr<StageEntryModel> model = modelOf(*this, entryUuid_, target);
    if (!model)
        return;
    model->referenceFilename = fileName;
    unload(*target, *model);
    std::string folder;
    std::string path;
    if (QWorkspaceWidget* widget = workspace())
        widget->getStageEntryModelReferenceFilePath(model, folder, path);
    if (!path.empty() && G3D::FileSystem::exists(path))
        load(*target, model);
    finishEdit(*this, false);
}

void SetEntryReferencePathCommand::exec()
{
    Stage* target = nullptr;
    // Recorded here and not in apply, which undo also runs and which would then overwrite the old
    // name with the new one.
    if (std::shared_ptr<StageEntryModel> model = modelOf(*this, entryUuid_, target))
        oldFileName_ = model->referenceFilename;
    apply(fileName_);
}

void SetEntryReferencePathCommand::undo()
{
    apply(oldFileName_);
}

// Goes straight to apply, so the old name noted by exec stays in force.
void SetEntryReferencePathCommand::redo()
{
    apply(fileName_);
}

void SetEntryReferencePathCommand::label(std::string& out)
{
    out = "Set Stage Entry Reference Path";
}

SetEntryRotationOrderCommand::SetEntryRotationOrderCommand(const std::string& panelUuid, const std::string& entryUuid,
                                                           TransformRotationOrder order)
    : PanelCommand(panelUuid), entryUuid_(entryUuid), order_(order)
{
}

// With record set, the present order is kept for undo. undo passes false: recording there would
// replace the old order with the one being undone.
void SetEntryRotationOrderCommand::set(TransformRotationOrder order, bool record)
{
    Stage* target = stage(true);
    std::shared_ptr<StageEntry> entry = target ? resolve(*target, entryUuid_) : nullptr;
    if (!entry)
        return;
    if (record)
        oldOrder_ = entry->rotationOrder();
    entry->setRotationOrder(order, true);
    // The children's displayed transforms build on this entry's, so they are refreshed after the
    // new order is in place.
    entry->updateChildrenDisplayTransforms();
    finishEdit(*this, false);
}

void SetEntryRotationOrderCommand::exec()
{
    set(order_, true);
}

void SetEntryRotationOrderCommand::undo()
{
    set(oldOrder_, false);
}

void SetEntryRotationOrderCommand::redo()
{
    exec();
}

void SetEntryRotationOrderCommand::label(std::string& out)
{
    out = "Set Stage Entry Rotation Order";
}

SetEntryLockedCommand::SetEntryLockedCommand(const std::string& panelUuid, const std::string& entryUuid, bool locked)
    : PanelCommand(panelUuid), entryUuid_(entryUuid), locked_(locked)
{
}

// The old state is read, not taken as the opposite of the new one: locking an entry that is
// already locked records true, and undo leaves it locked.
void SetEntryLockedCommand::set(bool locked, bool record)
{
    Stage* target = stage(true);
    std::shared_ptr<StageEntry> entry = target ? resolve(*target, entryUuid_) : nullptr;
    if (!entry)
        return;
    if (record)
        oldLocked_ = entry->locked();
    entry->setLocked(locked);
    finishEdit(*this, false);
}

void SetEntryLockedCommand::exec()
{
    set(locked_, true);
}

void SetEntryLockedCommand::undo()
{
    set(oldLocked_, false);
}

void SetEntryLockedCommand::redo()
{
    exec();
}

void SetEntryLockedCommand::label(std::string& out)
{
    out = "Set Stage Entry Locked";
}
