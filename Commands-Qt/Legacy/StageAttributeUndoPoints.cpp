/*
 * Carries the undo and redo of direct edits to a stage entry's transform, camera values or light
 * values. The base class remembers panel and entry by uuid, finds them again and fixes the order
 * of a restore: mark the panel, write the values, run the subclass's follow-up, notify the
 * interface. The subclasses only copy their group of values between the entry and one of two
 * snapshots, chosen by a bool. The workspace functions at the end share one template that either
 * joins the newest step or adds a new point.
 */
#include "Commands-Qt/Legacy/StageAttributeUndoPoints.h"

#include "Commands-Qt/Legacy/LegacyUndoPoints.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryLight.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

bool StageEntryUndoPoint::continuesNewestStep(QWorkspaceWidget& workspace, const std::string& editType)
{
    if (!LegacyUndoPoints::continuesNewestStep(workspace, editType))
        return false;
    // The cast accepts all three kinds of point, so the edit type has to tell them apart.
    const auto* newest = dynamic_cast<const StageEntryUndoPoint*>(workspace.undoQueue().back().get());
    if (!newest)
        return false;
    const std::shared_ptr<StageEntry> entry = workspace.selectedStageEntry();
    const std::string panelUuid = workspace.panel() ? workspace.panel()->uuid() : std::string();
    // An empty uuid stands for no entry. With nothing selected, both sides are empty and the edit
    // joins. A camera point recorded while a light was selected holds an empty uuid, which differs
    // from the light's, so a further edit starts a new step.
    return newest->panelUuid_ == panelUuid && newest->entryUuid_ == (entry ? entry->uuid() : std::string());
}

// A point is constructed without a target and takes it from the workspace's selection here, so
// this has to run while the edited entry is still selected and unedited.
void StageEntryUndoPoint::captureUndo(QWorkspaceWidget* workspace)
{
    workspace_ = workspace;
    if (!workspace)
        return;
    panelUuid_ = workspace->panel() ? workspace->panel()->uuid() : std::string();
    const std::shared_ptr<StageEntry> entry = workspace->selectedStageEntry();
    // Leaves entryUuid_ empty, so findEntry later returns null and undo and redo write no values.
    if (!entry || (entryType() != 0 && int(entry->type()) != entryType()))
        return;
    // The uuid and the undo snapshot are set together, so a recorded entry uuid means that the
    // undo values were read.
    entryUuid_ = entry->uuid();
    read(*entry, true);
}

// Returns the panel through the argument even when the entry is missing, which lets restore mark
// it as changed.
std::shared_ptr<StageEntry> StageEntryUndoPoint::findEntry(std::shared_ptr<Panel>& panel) const
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    panel = project && !panelUuid_.empty() ? project->panel(panelUuid_) : nullptr;
    if (!panel || entryUuid_.empty() || !panel->stageLoaded())
        return nullptr;
    std::shared_ptr<StageEntry> entry = panel->stage(false)->stageEntry(entryUuid_, true);
    // The type is tested here and in captureUndo because read and write of the camera and light
    // points use static_cast, which checks nothing itself.
    if (!entry || (entryType() != 0 && int(entry->type()) != entryType()))
        return nullptr;
    return entry;
}

void StageEntryUndoPoint::captureRedo()
{
    std::shared_ptr<Panel> panel;
    if (std::shared_ptr<StageEntry> entry = findEntry(panel))
        read(*entry, false);
}

void StageEntryUndoPoint::restore(bool fromUndo)
{
    std::shared_ptr<Panel> panel;
    std::shared_ptr<StageEntry> entry = findEntry(panel);
    // Comes before the null test, so a panel whose entry is gone is still marked.
    if (panel)
        panel->setChangedSinceSave(true);
    if (!entry)
        return;
    // The follow-up needs the written values, and the interface is told last, when both are done.
    write(*entry, fromUndo);
    afterRestore(panel);
    if (g_customApplication)
        g_customApplication->updateUI_stageChanged();
}

void StageEntryUndoPoint::undo()
{
    // The entry holds what every edit of this step left: the redo state.
    captureRedo();
    // For a focal length dragged from 35 to 40 and then 50 in one step, captureRedo has just
    // stored 50 and this writes 35. Redo then writes 50, and the 40 in between is not kept.
    restore(true);
}

void StageEntryUndoPoint::redo()
{
    restore(false);
}

// ---------------------------------------------------------------- transform

void SetStageEntryTransformCommand::read(const StageEntry& entry, bool intoUndo)
{
    // The same flag must pick the same snapshot in read and write, as undo depends on reading
    // redo_ and writing undo_.
    Snapshot& s = intoUndo ? undo_ : redo_;
    s.scalePivotPoint = entry.scalePivotPoint();
    s.scale = entry.scale();
    s.scalePivotTranslation = entry.scalePivotTranslation();
    s.rotationPivotPoint = entry.rotationPivotPoint();
    s.rotationOrder = entry.rotationOrder();
    s.rotation = entry.rotation();
    s.rotationPivotTranslation = entry.rotationPivotTranslation();
    s.translation = entry.translation();
}

void SetStageEntryTransformCommand::write(StageEntry& entry, bool fromUndo)
{
    const Snapshot& s = fromUndo ? undo_ : redo_;
    entry.setScalePivotPoint(s.scalePivotPoint);
    entry.setScale(s.scale);
    entry.setScalePivotTranslation(s.scalePivotTranslation);
    entry.setRotationPivotPoint(s.rotationPivotPoint);
    // Re-expressing in the captured order first, then storing the captured
    // angles, leaves exactly the captured order and angles.
    entry.setRotationOrder(s.rotationOrder, true);
    entry.setRotation(s.rotation);
    entry.setRotationPivotTranslation(s.rotationPivotTranslation);
    entry.setTranslation(s.translation);
}

// ---------------------------------------------------------------- camera

int SetStageCameraValueCommand::entryType() const
{
    return StageEntryTypeCamera;
}

void SetStageCameraValueCommand::read(const StageEntry& entry, bool intoUndo)
{
    // Valid because the base class calls read and write only with an entry whose type matched
    // entryType.
    const auto& camera = static_cast<const StageEntryCamera&>(entry);
    Snapshot& s = intoUndo ? undo_ : redo_;
    s.displayScale = camera.cameraDisplayScale;
    s.orthographicWidth = camera.cameraOrthographicWidth;
    s.lookAt = camera.cameraLookAtPos();
    s.focalLength = camera.cameraFocalLength;
    s.aperture = camera.cameraAperture;
    s.cameraLight = camera.cameraLight;
    s.nearClip = camera.cameraNearClip;
    s.farClip = camera.cameraFarClip;
}

void SetStageCameraValueCommand::write(StageEntry& entry, bool fromUndo)
{
    auto& camera = static_cast<StageEntryCamera&>(entry);
    const Snapshot& s = fromUndo ? undo_ : redo_;
    camera.cameraDisplayScale = s.displayScale;
    camera.cameraOrthographicWidth = s.orthographicWidth;
    // The look-at point goes through a setter, while the other camera values are stored directly
    // into the entry.
    camera.setCameraLookAtPos(s.lookAt, true, true, G3D::Vector3::unitY());
    camera.cameraFocalLength = s.focalLength;
    camera.cameraAperture = s.aperture;
    camera.cameraLight = s.cameraLight;
    camera.cameraNearClip = s.nearClip;
    camera.cameraFarClip = s.farClip;
}

// ---------------------------------------------------------------- light

int SetStageLightValueCommand::entryType() const
{
    return StageEntryTypeLight;
}

void SetStageLightValueCommand::read(const StageEntry& entry, bool intoUndo)
{
    const auto& light = static_cast<const StageEntryLight&>(entry);
    Snapshot& s = intoUndo ? undo_ : redo_;
    s.displaySize = light.lightDisplaySize;
    s.active = light.lightActive;
    s.lightType = light.lightType;
    s.square = light.lightSquare;
    s.intensity = light.lightIntensity;
    s.color = light.lightColor;
    s.coneAngle = light.lightAngle;
    s.penumbra = light.lightPenumbra;
    s.attenuation = light.lightAttenuation;
    s.shadow = light.lightShadow;
    s.shadowMapSize = light.lightShadowResolution;
    s.shadowNearClip = light.lightShadowNearClip;
    s.shadowFarClip = light.lightShadowFarClip;
}

void SetStageLightValueCommand::write(StageEntry& entry, bool fromUndo)
{
    auto& light = static_cast<StageEntryLight&>(entry);
    const Snapshot& s = fromUndo ? undo_ : redo_;
    // The display size is stored without an update of its own. From the active flag to the
    // attenuation, each value is followed by updateLight, so the light takes them up one at a
    // time.
    light.lightDisplaySize = s.displaySize;
    light.lightActive = s.active;
    light.updateLight();
    light.lightType = s.lightType;
    light.updateLight();
    light.lightSquare = s.square;
    light.updateLight();
    light.lightIntensity = s.intensity;
    light.updateLight();
    light.lightColor = s.color;
    light.updateLight();
    light.lightAngle = s.coneAngle;
    light.updateLight();
    light.lightPenumbra = s.penumbra;
    light.updateLight();
    light.lightAttenuation = s.attenuation;
    light.updateLight();
    // The shadow map is rebuilt with the rest of the stage's lights below.
    light.lightShadow = s.shadow;
    // No updateLight follows the shadow values. They rely on afterRestore, which restore calls
    // right after this method.
    light.lightShadowResolution = s.shadowMapSize;
    light.lightShadowNearClip = s.shadowNearClip;
    light.lightShadowFarClip = s.shadowFarClip;
}

void SetStageLightValueCommand::afterRestore(const std::shared_ptr<Panel>& panel)
{
    // Refreshes the recorded panel, which need not be the one shown now. Without a workspace the
    // values are still written, but this refresh is left out.
    if (workspace_)
        workspace_->updateStageElements(panel, true);
}

// ---------------------------------------------------------------- recording

namespace {

// A joined edit records nothing, but the panel must still count as changed:
// it may have been saved since the step began.
template <class Point>
void recordStageEntryPoint(QWorkspaceWidget& workspace, const char* name, const std::string& editType)
{
    const std::shared_ptr<Panel>& panel = workspace.panel();
    // Has to be asked before addUndoPoint, or the new point would be compared with itself.
    if (StageEntryUndoPoint::continuesNewestStep(workspace, editType)) {
        if (panel)
            panel->setChangedSinceSave(true);
        return;
    }
    logStream() << name << " " << editType << "\n";
    if (panel)
        panel->setChangedSinceSave(true);
    // The point is handed over as a raw pointer and is neither kept nor deleted here. Its target
    // is still empty until captureUndo runs.
    workspace.addUndoPoint(new Point(), editType);
}

} // namespace

void QWorkspaceWidget::addSetStageEntryTransformUndoPoint(std::string editType)
{
    recordStageEntryPoint<SetStageEntryTransformCommand>(*this, "addSetStageEntryTransformUndoPoint", editType);
}

void QWorkspaceWidget::addSetStageCameraValueUndoPoint(std::string editType)
{
    recordStageEntryPoint<SetStageCameraValueCommand>(*this, "addSetStageCameraValueUndoPoint", editType);
}

void QWorkspaceWidget::addSetStageLightValueUndoPoint(std::string editType)
{
    recordStageEntryPoint<SetStageLightValueCommand>(*this, "addSetStageLightValueUndoPoint", editType);
}
