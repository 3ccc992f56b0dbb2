/*
 * Implements undo points as pairs of snapshots, undo_ for the state before an edit and redo_ for
 * the state after it, together with the workspace functions that record them. Each recording
 * function first drops a point that would continue the newest step, then builds the action and
 * hands it to addUndoPoint. Every undo here reads the present state into redo_ before it writes
 * undo_ back, and redo writes redo_. Layers and projects are looked up afresh at each of these
 * steps, not kept from the recording.
 */
#include "Commands-Qt/Legacy/LegacyUndoPoints.h"

#include "Commands-Qt/PanelTextUndoPoint.h"
#include "Commands-Qt/ProjectCanvasViewSettingsAction.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/CurrentApplication.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

namespace LegacyUndoPoints {

// Skipping a point leaves the older one in place with its earlier snapshot. Three edits in a row
// with the type "name" record once, and a single undo returns to the state before the first. An
// empty type never matches, so such edits each get their own step.
bool continuesNewestStep(Workspace& workspace, const std::string& editType)
{
    const auto& queue = workspace.undoQueue();
    return !queue.empty() && !editType.empty() && queue.back() && queue.back()->editType() == editType;
}

} // namespace LegacyUndoPoints

RenameLayerUndoAction::RenameLayerUndoAction(const std::string& panelUuid, std::shared_ptr<Layer> layer)
    : panelUuid_(panelUuid), layer_(std::move(layer))
{
}

std::shared_ptr<Layer> RenameLayerUndoAction::findLayer(const std::string& uuid, bool& panelFound) const
{
    Project* project = openProject();
    std::shared_ptr<Panel> panel = project ? project->panel(panelUuid_) : nullptr;
    // Stays false when the panel or its canvas is missing, which lets restore tell that case from
    // a layer that is no longer in the canvas.
    panelFound = false;
    if (!panel)
        return nullptr;
    panel->setChangedSinceSave(true);
    Canvas* canvas = panel->canvas();
    if (!canvas)
        return nullptr;
    panelFound = true;
    return canvas->getLayer(uuid);
}

void RenameLayerUndoAction::captureUndo(QWorkspaceWidget*)
{
    if (!layer_)
        return;
    // Read from the layer held since recording; from here on only the uuid is used, so undo and
    // redo reach whichever layer object carries it by then.
    undo_ = {layer_->uuid(), layer_->label()};
    logStream() << "RenameLayerUndoAction::captureUndo " << undo_.layerUuid << " " << undo_.label << "\n";
}

void RenameLayerUndoAction::captureRedo()
{
    bool found = false;
    // If the layer can't be found, redo_ keeps what it had.
    if (std::shared_ptr<Layer> layer = findLayer(undo_.layerUuid, found))
        redo_ = {layer->uuid(), layer->label()};
    logStream() << "RenameLayerUndoAction::captureRedo " << redo_.layerUuid << " " << redo_.label << "\n";
}

void RenameLayerUndoAction::restore(const Snapshot& snapshot, const char* method)
{
    bool found = false;
    std::shared_ptr<Layer> layer = findLayer(snapshot.layerUuid, found);
    // Without panel or canvas there is nothing to refresh. A missing layer alone still goes on to
    // the log and the UI update.
    if (!found)
        return;
    if (layer)
        layer->setLabel(snapshot.label);
    logStream() << "RenameLayerUndoAction::" << method << " " << snapshot.layerUuid << " " << snapshot.label << "\n";
    g_customApplication->updateUI_panelChanged();
}

void RenameLayerUndoAction::undo()
{
    // Must come before restore, or redo_ would pick up the old label. With "Ink" renamed to
    // "Line", undo_ holds "Ink"; undo reads "Line" into redo_, writes "Ink", and redo writes
    // "Line".
    captureRedo();
    restore(undo_, "undo");
}

void RenameLayerUndoAction::redo()
{
    restore(redo_, "redo");
}

bool ProjectPanelNamingSettingsAction::read(Snapshot& snapshot)
{
    Project* project = openProject();
    if (!project)
        return false;
    // The braces fill Snapshot by position, so the getters must follow the order of its fields.
    // Start and increment are both int, and swapping them would still compile.
    snapshot = {project->namingScheme(), project->numSchemeStart(), project->numSchemeIncreament(),
                project->numSchemeInbetweenIncreament(), project->numSchemePadding()};
    return true;
}

void ProjectPanelNamingSettingsAction::write(const Snapshot& snapshot)
{
    Project* project = openProject();
    if (!project)
        return;
    // Same five values as in read; a setting added to one must be added to the other and to
    // Snapshot.
    project->setNamingScheme(snapshot.scheme);
    project->setNumSchemeStart(snapshot.start);
    project->setNumSchemeIncreament(snapshot.increment);
    project->setNumSchemeInbetweenIncreament(snapshot.inbetweenIncrement);
    project->setNumSchemePadding(snapshot.padding);
    g_customApplication->updateUI_panelChanged();
}

void ProjectPanelNamingSettingsAction::captureUndo(QWorkspaceWidget*)
{
    // Remembers whether a project was open. Without this flag an undo could write a default
    // Snapshot, with an empty scheme and zero numbers, over real settings.
    captured_ = read(undo_);
}

void ProjectPanelNamingSettingsAction::captureRedo()
{
    read(redo_);
}

void ProjectPanelNamingSettingsAction::undo()
{
    if (!captured_)
        return;
    // The present values have to be saved before write replaces them, since redo has no other
    // source for them.
    captureRedo();
    write(undo_);
}

void ProjectPanelNamingSettingsAction::redo()
{
    if (captured_)
        write(redo_);
}

// Returns false, with the snapshot untouched, when there is no open project or it has no settings
// object.
bool ProjectPanelViewSettingsAction::read(Snapshot& s)
{
    Project* project = openProject();
    std::shared_ptr<ProjectSettings> settings = project ? project->settings() : nullptr;
    if (!settings)
        return false;
    // Each field needs its line here and its setter in write. One left out here would keep its
    // Snapshot default, and undo would then write that, such as 0 for a gamma.
    s.canvasBackground = settings->canvasBackgroundColor();
    s.stageBackground = settings->StageBackgroundColor();
    s.cameraGamma = settings->stageCameraGamma();
    s.cameraSensitivity = settings->stageCameraSensitivity();
    s.cameraLightColor = settings->stageCameraLightColor();
    s.cameraLightIntensity = settings->stageCameraLightIntensity();
    s.environmentLightIntensity = settings->stageEnvironmentLightIntensity();
    s.ambientOcclusionIntensity = settings->stageAmbientOcclusionIntensity();
    s.ambientOcclusionRadius = settings->stageAmbientOcclusionRadius();
    s.ambientOcclusionBias = settings->stageAmbientOcclusionBias();
    s.bloom = settings->stageBloom();
    s.layerPreview = settings->stageLayerPreview();
    s.layerBrightness = settings->stageLayerBrightness();
    s.layerContrast = settings->stageLayerContrast();
    return true;
}

void ProjectPanelViewSettingsAction::write(const Snapshot& s)
{
    Project* project = openProject();
    std::shared_ptr<ProjectSettings> settings = project ? project->settings() : nullptr;
    if (!settings)
        return;
    settings->setCanvasBackgroundColor(s.canvasBackground);
    settings->setStageBackgroundColor(s.stageBackground);
    settings->setStageCameraGamma(s.cameraGamma);
    settings->setStageCameraSensitivity(s.cameraSensitivity);
    settings->setStageCameraLightColor(s.cameraLightColor);
    settings->setStageCameraLightIntensity(s.cameraLightIntensity);
    settings->setStageEnvironmentLightIntensity(s.environmentLightIntensity);
    settings->setStageAmbientOcclusionIntensity(s.ambientOcclusionIntensity);
    settings->setStageAmbientOcclusionRadius(s.ambientOcclusionRadius);
    settings->setStageAmbientOcclusionBias(s.ambientOcclusionBias);
    settings->setStageBloom(s.bloom);
    settings->setStageLayerPreview(s.layerPreview);
    settings->setStageLayerBrightness(s.layerBrightness);
    settings->setStageLayerContrast(s.layerContrast);
    // One refresh after all the setters, so the UI update sees the complete set of values.
    g_customApplication->updateUI_panelChanged();
}

void ProjectPanelViewSettingsAction::captureUndo(QWorkspaceWidget*)
{
    // False makes both undo and redo do nothing, so defaults never reach the settings.
    captured_ = read(undo_);
}

void ProjectPanelViewSettingsAction::captureRedo()
{
    read(redo_);
}

void ProjectPanelViewSettingsAction::undo()
{
    if (!captured_)
        return;
    // Runs at every undo, so redo_ holds the values as they stood just before the latest one.
    captureRedo();
    write(undo_);
}

void ProjectPanelViewSettingsAction::redo()
{
    if (captured_)
        write(redo_);
}

ProjectReorderPanelUndoAction::ProjectReorderPanelUndoAction(std::shared_ptr<Panel> panel) : panel_(std::move(panel))
{
}

// Stores the panel's place as the uuid of the panel before it, not as an index. In the order A, B,
// C the snapshot for C is {C, B}, and for A it is {A, empty}.
bool ProjectReorderPanelUndoAction::read(Snapshot& snapshot) const
{
    Project* project = openProject();
    if (!project || !panel_)
        return false;
    snapshot = {panel_->uuid(), std::string()};
    const auto& panels = project->panels();
    for (size_t i = 0; i < panels.size(); ++i)
        if (panels[i] == panel_) {
            // The index test keeps i - 1 from wrapping around for the first panel, whose
            // predecessor stays empty.
            if (i > 0 && panels[i - 1])
                snapshot.predecessorUuid = panels[i - 1]->uuid();
            break;
        }
    return true;
}

// Rebuilds the whole list with the moved panel behind its recorded predecessor. From C, A, B the
// snapshot {C, B} gives A, B, C; {C, empty} puts C in front again.
void ProjectReorderPanelUndoAction::write(const Snapshot& snapshot)
{
    Project* project = openProject();
    if (!project)
        return;
    std::shared_ptr<Panel> moved = project->panel(snapshot.panelUuid);
    // A real copy, because the reference below is to the project's own list, which is emptied
    // before the loop reads the old order.
    const std::deque<std::shared_ptr<Panel>> copy = project->panels();
    PanelSequence& panels = project->panels();
    panels.clear();
    if (snapshot.predecessorUuid.empty() && moved)
        panels.push_back(moved);
    for (const auto& panel : copy) {
        // The moved panel is left out at its present place, since it is inserted by predecessor
        // instead; otherwise it would be listed twice.
        if (panel == moved)
            continue;
        panels.push_back(panel);
        if (moved && panel && panel->uuid() == snapshot.predecessorUuid)
            panels.push_back(moved);
    }
    g_customApplication->updateUI_projectChanged();
}

void ProjectReorderPanelUndoAction::captureUndo(QWorkspaceWidget*)
{
    // Has to run while the panel is still at its old place, because read takes the position from
    // the project's current list.
    captured_ = read(undo_);
}

void ProjectReorderPanelUndoAction::captureRedo()
{
    read(redo_);
}

void ProjectReorderPanelUndoAction::undo()
{
    if (!captured_)
        return;
    // Saves the order after the move, from which redo puts the panel back behind its new
    // predecessor.
    captureRedo();
    write(undo_);
}

void ProjectReorderPanelUndoAction::redo()
{
    if (captured_)
        write(redo_);
}

// The workspace widget's recording functions live beside the points they
// record.

void QWorkspaceWidget::addRenameLayerUndoPoint(std::shared_ptr<Layer> layer, std::string editType)
{
    // Leaves before the log and the changed mark, so an edit that continues a run does neither
    // here.
    if (LegacyUndoPoints::continuesNewestStep(*this, editType))
        return;
    logStream() << "addRenameLayerUndoPoint " << editType << "\n";
    if (m_panel)
        m_panel->setChangedSinceSave(true);
    // The uuid is that of the panel current now; with no current panel it is empty.
    addUndoPoint(new RenameLayerUndoAction(m_panel ? m_panel->uuid() : std::string(), std::move(layer)), editType);
}

void QWorkspaceWidget::addProjectPanelNamingSettingsUndoPoint(std::string editType)
{
    if (LegacyUndoPoints::continuesNewestStep(*this, editType))
        return;
    logStream() << "addProjectPanelNamingSettingsUndoPoint " << editType << "\n";
    // No state is passed in, as the action reads the open project itself when it captures.
    addUndoPoint(new ProjectPanelNamingSettingsAction(), editType);
}

void QWorkspaceWidget::addProjectPanelViewSettingsUndoPoint(std::string editType)
{
    if (LegacyUndoPoints::continuesNewestStep(*this, editType))
        return;
    logStream() << "addProjectPanelViewSettingsUndoPoint " << editType << "\n";
    addUndoPoint(new ProjectPanelViewSettingsAction(), editType);
}

void QWorkspaceWidget::addProjectCanvasViewSettingsUndoPoint(std::string editType)
{
    if (LegacyUndoPoints::continuesNewestStep(*this, editType))
        return;
    logStream() << "addProjectCanvasViewSettingsUndoPoint " << editType << "\n";
    addUndoPoint(new ProjectCanvasViewSettingsAction(), editType);
}

void QWorkspaceWidget::addProjectReorderPanelUndoUndoPoint(std::shared_ptr<Panel> panel, std::string editType)
{
    if (LegacyUndoPoints::continuesNewestStep(*this, editType))
        return;
    logStream() << "addProjectReorderPanelUndoUndoPoint " << editType << "\n";
    addUndoPoint(new ProjectReorderPanelUndoAction(std::move(panel)), editType);
}

void QWorkspaceWidget::addPanelInfoTextEditUndoPoint(std::shared_ptr<Panel> panel, std::string editType)
{
    // Passes on just the uuid and the edit type, with no check here for a continued run. A null
    // panel records nothing.
    if (panel)
        PanelTextUndoPoint::record(panel->uuid(), editType);
}
