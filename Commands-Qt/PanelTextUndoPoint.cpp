/*
 * Undoes typing in a panel's texts by swapping whole sets of four strings. The old set is read
 * before the edit, and the new one only when undo runs, just before the old set is written back;
 * redo then writes the new set. The panel is looked up by uuid each time, and nothing is written
 * if it is gone.
 */
#include "Commands-Qt/PanelTextUndoPoint.h"

#include "Commands-Qt/Legacy/LegacyUndoPoints.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

PanelTextUndoPoint::PanelTextUndoPoint(const std::string& panelUuid) : panelUuid_(panelUuid) {}

bool PanelTextUndoPoint::read(Texts& texts) const
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    std::shared_ptr<Panel> panel = project ? project->panel(panelUuid_) : nullptr;
    if (!panel)
        return false;
    // The order here must match the indexes in write, or undo would put one field's text into
    // another.
    texts = {panel->actionText(), panel->dialogueText(), panel->cameraText(), panel->notesText()};
    return true;
}

void PanelTextUndoPoint::write(const Texts& texts) const
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    std::shared_ptr<Panel> panel = project ? project->panel(panelUuid_) : nullptr;
    if (!panel)
        return;
    panel->setActionText(texts[0]);
    panel->setDialogueText(texts[1]);
    panel->setCameraText(texts[2]);
    panel->setNotesText(texts[3]);
    panel->setChangedSinceSave(true);
    g_customApplication->updateUI_panelChanged();
}

void PanelTextUndoPoint::captureUndo(QWorkspaceWidget*)
{
    read(before_);
}

void PanelTextUndoPoint::undo()
{
    // Reading this late covers a whole run of edits: if a field went from empty to "a" and then
    // "ab" in one step, after_ holds "ab". A missing panel ends the undo here.
    if (read(after_))
        write(before_);
}

void PanelTextUndoPoint::redo()
{
    write(after_);
}

void PanelTextUndoPoint::label(std::string& out)
{
    out = "Panel Info Text Edit";
}

void PanelTextUndoPoint::record(const std::string& panelUuid, const std::string& editType)
{
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!workspace)
        return;
    if (LegacyUndoPoints::continuesNewestStep(*workspace, editType))
        return;
    if (Project* project = g_customApplication->project())
        if (std::shared_ptr<Panel> panel = project->panel(panelUuid))
            panel->setChangedSinceSave(true);
    workspace->addUndoPoint(new PanelTextUndoPoint(panelUuid), editType);
}
