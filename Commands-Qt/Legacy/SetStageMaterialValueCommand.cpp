/*
 * Puts a stage material's label, amounts, colour and three maps back to how they stood before or
 * after a run of direct edits. The command holds uuids rather than pointers to the panel or
 * material, so each capture and restore looks the material up anew through the project. The
 * workspace function at the end adds a point unless the edit joins the newest step. captureUndo
 * fills one snapshot, and undo fills the other from the live material before it writes, so redo
 * has values to write once a captureRedo has succeeded.
 */
#include "Commands-Qt/Legacy/SetStageMaterialValueCommand.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageMaterial.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <iostream>

SetStageMaterialValueCommand::SetStageMaterialValueCommand(StageValueUndoTarget target) : target_(std::move(target))
{
}

// Sets panel even when the result is null, for instance when the stage is not loaded or no
// material was recorded, so that restore can still mark the panel. Without an application, a
// project or a panel uuid both come back null.
std::shared_ptr<StageMaterial> SetStageMaterialValueCommand::findMaterial(std::shared_ptr<Panel>& panel) const
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    panel = project && !target_.panelUuid.empty() ? project->panel(target_.panelUuid) : nullptr;
    if (!panel || !panel->stageLoaded() || target_.objectUuid.empty())
        return nullptr;
    return panel->stage()->stageMaterial(target_.objectUuid);
}

// On false no field of s has been touched, so the caller's snapshot keeps what it held.
bool SetStageMaterialValueCommand::capture(Snapshot& s) const
{
    std::shared_ptr<Panel> panel;
    std::shared_ptr<StageMaterial> m = findMaterial(panel);
    if (!m)
        return false;
    s.label = m->label();
    s.diffuseAmount = m->diffuseAmount();
    s.diffuseColor = m->diffuseColor();
    s.diffuse = {m->diffuseLibrary(), m->diffuseFilename()};
    s.specularAmount = m->specularAmount();
    s.specularRoughness = m->specularRoughness();
    s.specularSharpness = m->specularSharpness();
    s.specular = {m->specularLibrary(), m->specularFilename()};
    s.normalAmount = m->normalAmount();
    s.normal = {m->normalLibrary(), m->normalFilename()};
    s.reflectAmount = m->reflectAmount();
    return true;
}

void SetStageMaterialValueCommand::captureUndo(QWorkspaceWidget* workspace)
{
    workspace_ = workspace;
    // Stays false when no material was found, and undo then writes no values.
    undoCaptured_ = capture(undo_);
}

void SetStageMaterialValueCommand::captureRedo()
{
    Snapshot now;
    // A failed capture leaves redo_ and its flag alone, so the last good redo state survives a
    // material that can't be found.
    if (capture(now)) {
        redo_ = std::move(now);
        redoCaptured_ = true;
    }
}

void SetStageMaterialValueCommand::restore(const Snapshot& s, bool normalMapFirst)
{
    std::shared_ptr<Panel> panel;
    std::shared_ptr<StageMaterial> m = findMaterial(panel);
    // Stands before the null test, so the panel counts as changed even when its material is gone.
    if (panel)
        panel->setChangedSinceSave(true);
    if (!m)
        return;
    // A map is written only when it differs, so that an unchanged map is not
    // loaded again by updateStageElements.
    auto writeMap = [&](const Map& map, const std::string& library, const std::string& filename,
                        void (StageMaterial::*setLibrary)(const std::string&),
                        void (StageMaterial::*setFilename)(const std::string&)) {
        // Library and filename name a map together, so both are written when either differs: going
        // from {A, x} to {A, y} also sets the library again.
        if (map.library == library && map.filename == filename)
            return;
        ((*m).*setLibrary)(map.library);
        ((*m).*setFilename)(map.filename);
    };
    m->setLabel(s.label);
    m->setDiffuseAmount(s.diffuseAmount);
    m->setDiffuseColor(s.diffuseColor);
    writeMap(s.diffuse, m->diffuseLibrary(), m->diffuseFilename(), &StageMaterial::setDiffuseLibrary,
             &StageMaterial::setDiffuseFilename);
    m->setSpecularAmount(s.specularAmount);
    m->setSpecularRoughness(s.specularRoughness);
    m->setSpecularSharpness(s.specularSharpness);
    writeMap(s.specular, m->specularLibrary(), m->specularFilename(), &StageMaterial::setSpecularLibrary,
             &StageMaterial::setSpecularFilename);
    // Redo writes the normal map before its amount, undo the amount before the map. Should one
    // setter touch the other's value, the later write wins, so keep the two orders apart.
    if (normalMapFirst)
        writeMap(s.normal, m->normalLibrary(), m->normalFilename(), &StageMaterial::setNormalLibrary,
                 &StageMaterial::setNormalFilename);
    m->setNormalAmount(s.normalAmount);
    if (!normalMapFirst)
        writeMap(s.normal, m->normalLibrary(), m->normalFilename(), &StageMaterial::setNormalLibrary,
                 &StageMaterial::setNormalFilename);
    m->setReflectAmount(s.reflectAmount);
    if (workspace_)
        workspace_->updateStageElements(panel, true);
    // Needs no null check, as the material above could only be found through g_customApplication.
    g_customApplication->updateUI_stageChanged();
}

void SetStageMaterialValueCommand::undo()
{
    // The edits of the run left the material as redo must bring it back.
    captureRedo();
    // Must follow captureRedo, or redo_ would be a copy of undo_. With a diffuse amount of 0.2
    // edited to 0.5 and then 0.8, redo_ takes 0.8 and the material goes back to 0.2.
    if (undoCaptured_)
        restore(undo_, false);
}

void SetStageMaterialValueCommand::redo()
{
    if (redoCaptured_)
        restore(redo_, true);
}

// The workspace widget's recording function lives beside the point it
// records.

void QWorkspaceWidget::addSetStageMaterialValueUndoPoint(std::string editType)
{
    // Every edit marks the panel, also one that joins the newest step: a save
    // may have come between the two.
    if (m_panel)
        m_panel->setChangedSinceSave(true);
    const std::shared_ptr<StageMaterial> material = selectedStageMaterial();
    StageValueUndoTarget target{m_panel ? m_panel->uuid() : std::string(), material ? material->uuid() : std::string()};
    // Asked before a point is added, since the test looks at the newest queue entry. A joined edit
    // takes no snapshot, so the step keeps the values from before its first edit.
    if (StageValueUndoTarget::continuesNewestStep<SetStageMaterialValueCommand>(*this, editType, target))
        return;
    std::cerr << "addSetStageMaterialValueUndoPoint " << editType << "\n";
    addUndoPoint(std::make_shared<SetStageMaterialValueCommand>(std::move(target)), editType);
}
