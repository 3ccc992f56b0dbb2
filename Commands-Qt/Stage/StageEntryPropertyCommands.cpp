/*
 * Sets one property of one entry, found by uuid on each run, and keeps the value it replaced for
 * undo. exec reads the old value, writes the new one and reports the change through finish; undo
 * writes the old value back the same way, and redo is exec again. When the entry is not found, or
 * is no camera where one is needed, the run ends before anything is written or reported.
 */
#include "Commands-Qt/Stage/StageEntryPropertyCommands.h"

#include "Commands-Qt/Stage/StageCommand.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"

using namespace StageCommandSupport;

namespace {

// The true lets the lookup reach the cameras as well, which are not in the entry map. Null when
// the panel has no stage or the uuid is unknown.
std::shared_ptr<StageEntry> findEntry(PanelCommand& command, const std::string& uuid)
{
    Stage* target = command.stage(true);
    return target ? target->stageEntry(uuid, true) : nullptr;
}

// Called only after a property was written, so a run that found no entry does not mark the panel
// as changed.
void finish(PanelCommand& command)
{
    command.setPanelChangedSinceSave();
    command.setPanelStagePreviewChanged();
    notifyStageChanged();
}

} // namespace

SetEntryLabelCommand::SetEntryLabelCommand(const std::string& panelUuid, const std::string& entryUuid,
                                           const std::string& newLabel)
    : PanelCommand(panelUuid), entryUuid_(entryUuid), newLabel_(newLabel)
{
}

void SetEntryLabelCommand::exec()
{
    std::shared_ptr<StageEntry> entry = findEntry(*this, entryUuid_);
    if (!entry)
        return;
    // Taken on every exec, redo included, and always before the write, which would otherwise
    // destroy it.
    previousLabel_ = entry->label();
    entry->setLabel(newLabel_);
    finish(*this);
}

void SetEntryLabelCommand::undo()
{
    std::shared_ptr<StageEntry> entry = findEntry(*this, entryUuid_);
    if (!entry)
        return;
    entry->setLabel(previousLabel_);
    finish(*this);
}

void SetEntryLabelCommand::redo()
{
    exec();
}

void SetEntryLabelCommand::label(std::string& out)
{
    out = "Set Stage Entry Label";
}

SetEntryVisibilityCommand::SetEntryVisibilityCommand(const std::string& panelUuid, const std::string& entryUuid,
                                                     bool newVisibility)
    : PanelCommand(panelUuid), entryUuid_(entryUuid), newVisibility_(newVisibility)
{
}

void SetEntryVisibilityCommand::exec()
{
    std::shared_ptr<StageEntry> entry = findEntry(*this, entryUuid_);
    if (!entry)
        return;
    // Read, not assumed to be the opposite: hiding an entry that is already hidden records false,
    // and undo keeps it hidden.
    previousVisibility_ = entry->visibility();
    entry->setVisibility(newVisibility_);
    // Must follow setVisibility, because the descendants are refreshed from the value just set.
    // Only this entry's own flag is recorded for undo.
    entry->updateChildrenDisplayVisibility();
    finish(*this);
}

void SetEntryVisibilityCommand::undo()
{
    std::shared_ptr<StageEntry> entry = findEntry(*this, entryUuid_);
    if (!entry)
        return;
    entry->setVisibility(previousVisibility_);
    // Undo needs the same refresh, or the descendants would go on showing the undone state.
    entry->updateChildrenDisplayVisibility();
    finish(*this);
}

void SetEntryVisibilityCommand::redo()
{
    exec();
}

void SetEntryVisibilityCommand::label(std::string& out)
{
    out = "Set Stage Entry Visibility";
}

SetEntryCameraLookAtPointCommand::SetEntryCameraLookAtPointCommand(const std::string& panelUuid,
                                                                   const std::string& entryUuid,
                                                                   const G3D::Vector3& newLookAtPoint)
    : PanelCommand(panelUuid), entryUuid_(entryUuid), newLookAtPoint_(newLookAtPoint)
{
}

void SetEntryCameraLookAtPointCommand::exec()
{
    // The cast gives null both for a missing entry and for one of another kind, so the one test
    // below covers both.
    auto camera = std::dynamic_pointer_cast<StageEntryCamera>(findEntry(*this, entryUuid_));
    if (!camera)
        return;
    previousLookAtPoint_ = camera->cameraLookAtPos();
    camera->setCameraLookAtPos(newLookAtPoint_, false, true, G3D::Vector3::unitY());
    finish(*this);
}

void SetEntryCameraLookAtPointCommand::undo()
{
    auto camera = std::dynamic_pointer_cast<StageEntryCamera>(findEntry(*this, entryUuid_));
    if (!camera)
        return;
    // Takes the same flags and up vector as exec, so both directions store the point in the same
    // way.
    camera->setCameraLookAtPos(previousLookAtPoint_, false, true, G3D::Vector3::unitY());
    finish(*this);
}

void SetEntryCameraLookAtPointCommand::redo()
{
    exec();
}

void SetEntryCameraLookAtPointCommand::label(std::string& out)
{
    out = "Set Stage Camera Look At Point";
}
