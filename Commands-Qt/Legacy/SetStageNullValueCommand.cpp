/*
 * Restores the display size and type of a stage null around a run of direct edits. The null is
 * found again by uuid for every capture and restore, and undo reads the live values for redo
 * before it writes the old ones. The recording function at the end adds a new point only when the
 * newest step has another edit type or target.
 */
#include "Commands-Qt/Legacy/SetStageNullValueCommand.h"

#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryNull.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

SetStageNullValueCommand::SetStageNullValueCommand(StageValueUndoTarget target) : target_(std::move(target)) {}

std::shared_ptr<StageEntryNull> SetStageNullValueCommand::findNull(std::shared_ptr<Panel>& panel) const
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    panel = project && !target_.panelUuid.empty() ? project->panel(target_.panelUuid) : nullptr;
    if (!panel || !panel->stageLoaded() || target_.objectUuid.empty())
        return nullptr;
    // The cast gives null for an entry of another type, which the callers treat like a missing
    // one.
    return std::dynamic_pointer_cast<StageEntryNull>(panel->stage()->stageEntry(target_.objectUuid, false));
}

bool SetStageNullValueCommand::capture(Snapshot& snapshot) const
{
    std::shared_ptr<Panel> panel;
    std::shared_ptr<StageEntryNull> null = findNull(panel);
    if (!null)
        return false;
    // The braces fill Snapshot by position, so the two values must keep the order of its members.
    snapshot = {null->nullDisplaySize, null->nullType};
    return true;
}

void SetStageNullValueCommand::captureUndo(QWorkspaceWidget*)
{
    undoCaptured_ = capture(undo_);
}

void SetStageNullValueCommand::captureRedo()
{
    Snapshot now;
    if (capture(now)) {
        redo_ = now;
        redoCaptured_ = true;
    }
}

void SetStageNullValueCommand::restore(const Snapshot& snapshot)
{
    std::shared_ptr<Panel> panel;
    std::shared_ptr<StageEntryNull> null = findNull(panel);
    if (panel)
        panel->setChangedSinceSave(true);
    if (!null)
        return;
    // Both are stored straight into the entry, so the notification below is what tells the
    // interface about them.
    null->nullDisplaySize = snapshot.displaySize;
    null->nullType = snapshot.nullType;
    g_customApplication->updateUI_stageChanged();
}

void SetStageNullValueCommand::undo()
{
    // Reads the live values before restore overwrites them: after a size went from 1 to 3, redo_
    // holds 3 and the null returns to 1.
    captureRedo();
    if (undoCaptured_)
        restore(undo_);
}

void SetStageNullValueCommand::redo()
{
    if (redoCaptured_)
        restore(redo_);
}

// The workspace widget's recording function lives beside the point it
// records.

void QWorkspaceWidget::addSetStageNullValueUndoPoint(std::string editType)
{
    // Every edit marks the panel, also one that joins the newest step: a save
    // may have come between the two.
    if (m_panel)
        m_panel->setChangedSinceSave(true);
    const std::shared_ptr<StageEntry> entry = selectedStageEntry();
    // Any other selected entry leaves the target's object uuid empty. Such a point captures
    // nothing, and its undo writes nothing.
    const bool isNull = entry && entry->type() == StageEntryTypeNull;
    StageValueUndoTarget target{m_panel ? m_panel->uuid() : std::string(), isNull ? entry->uuid() : std::string()};
    if (StageValueUndoTarget::continuesNewestStep<SetStageNullValueCommand>(*this, editType, target))
        return;
    logStream() << "addSetStageNullValueUndoPoint " << editType << "\n";
    addUndoPoint(std::make_shared<SetStageNullValueCommand>(std::move(target)), editType);
}
