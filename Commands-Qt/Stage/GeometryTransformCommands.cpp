#include "Commands-Qt/Stage/GeometryTransformCommands.h"

#include "Base/Matrix4.h"
#include "Commands-Qt/Stage/StageCommand.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

using namespace StageCommandSupport;

namespace {

bool skipped(const std::shared_ptr<StageEntry>& entry, bool ignoreWorldLock)
{
    return !entry || (!ignoreWorldLock && entry->worldLocked());
}

// The inverse of the upper 3 x 3 of the parent's world matrix: takes a
// world-space vector into the entry's own parent space.
G3D::Matrix3 parentInverse(const StageEntry& entry)
{
    return entry.parent() ? entry.parent()->worldMatrix().upper3x3().inverse(kTransformTolerance) : G3D::Matrix3();
}

// The panel flags, then selection and stage.
void finishSelectionEdit(PanelCommand& command)
{
    command.setPanelChangedSinceSave();
    command.setPanelStagePreviewChanged();
    notifyStageSelectionChanged();
    notifyStageChanged();
}

} // namespace

TranslateGeometryCommand::TranslateGeometryCommand(const std::string& panelUuid, const G3D::Vector3& offset,
                                                   bool worldSpace, bool ignoreWorldLock)
    : PanelCommand(panelUuid), offset_(offset), worldSpace_(worldSpace), ignoreWorldLock_(ignoreWorldLock)
{
}

void TranslateGeometryCommand::translate(const G3D::Vector3& v)
{
    if (!workspace() || !project())
        return;
    Stage* target = stage(true);
    if (!target)
        return;
    if (!recorded_) {
        entryUuids_ = target->stageEntriesSelected();
        recorded_ = true;
    }
    for (const std::string& uuid : entryUuids_) {
        std::shared_ptr<StageEntry> entry = resolve(*target, uuid);
        if (skipped(entry, ignoreWorldLock_))
            continue;
        G3D::Vector3 d;
        if (worldSpace_) {
            d = entry->parent() ? parentInverse(*entry) * v : v;
        } else {
            G3D::Matrix3 r;
            entry->rotation(r);
            const G3D::Matrix3 ri = r.inverse(kTransformTolerance);
            for (int i = 0; i < 3; ++i)
                d[i] = v[0] * ri[0][i] + v[1] * ri[1][i] + v[2] * ri[2][i];
        }
        entry->setTranslation(entry->translation() + d);
        if (isStageCamera(*target, entry)) {
            auto camera = std::static_pointer_cast<StageEntryCamera>(entry);
            camera->setCameraLookAtPos(camera->cameraLookAtPos() + d, false, true, G3D::Vector3::unitY());
        }
        updateAfterMove(*target, entry);
    }
    finishSelectionEdit(*this);
}

void TranslateGeometryCommand::exec()
{
    translate(offset_);
}

void TranslateGeometryCommand::undo()
{
    translate(-offset_);
}

void TranslateGeometryCommand::redo()
{
    exec();
}

void TranslateGeometryCommand::label(std::string& out)
{
    out = "Translate Stage Entrys";
}

ScaleGeometryCommand::ScaleGeometryCommand(const std::string& panelUuid, const G3D::Vector3& factor, bool worldSpace,
                                           bool ignoreWorldLock)
    : PanelCommand(panelUuid), factor_(factor), worldSpace_(worldSpace), ignoreWorldLock_(ignoreWorldLock)
{
}

void ScaleGeometryCommand::exec()
{
    scales_.clear();
    if (!workspace() || !project())
        return;
    Stage* target = stage(true);
    if (!target)
        return;
    if (!recorded_) {
        entryUuids_ = target->stageEntriesSelected();
        recorded_ = true;
    }
    for (const std::string& uuid : entryUuids_) {
        std::shared_ptr<StageEntry> entry = resolve(*target, uuid);
        if (skipped(entry, ignoreWorldLock_))
            continue;
        scales_[uuid] = entry->scale();
        if (worldSpace_) {
            const G3D::Vector3& t = entry->translation();
            const G3D::Vector3& sp = entry->scalePivotPoint();
            const G3D::Vector3& spt = entry->scalePivotTranslation();
            G3D::Matrix4 m = G3D::Matrix4::translation(t) * G3D::Matrix4::translation(spt) *
                             G3D::Matrix4::translation(sp) * G3D::Matrix4::scale(factor_) *
                             G3D::Matrix4::translation(-sp) * G3D::Matrix4::translation(-t) * entry->worldMatrix();
            G3D::Vector3 scale;
            G3D::Vector3 shear;
            m.extractAndRemoveScalingAndShear(scale, shear);
            if (scale.x != 0.0f && scale.y != 0.0f && scale.z != 0.0f)
                entry->setScale(scale);
        } else {
            entry->setScale(entry->scale() * factor_);
        }
        updateAfterMove(*target, entry);
    }
    finishSelectionEdit(*this);
}

void ScaleGeometryCommand::undo()
{
    if (!workspace() || !project())
        return;
    Stage* target = stage(true);
    if (!target)
        return;
    for (const auto& [uuid, scale] : scales_) {
        std::shared_ptr<StageEntry> entry = resolve(*target, uuid);
        if (!entry)
            continue;
        entry->setScale(scale);
        updateAfterMove(*target, entry);
    }
    finishSelectionEdit(*this);
}

void ScaleGeometryCommand::redo()
{
    exec();
}

void ScaleGeometryCommand::label(std::string& out)
{
    out = "Scale Stage Entrys";
}

MovePivotGeometryCommand::MovePivotGeometryCommand(const std::string& panelUuid,
                                                   const std::deque<std::string>& entryUuids,
                                                   const G3D::Vector3& offset, bool ignoreWorldLock)
    : PanelCommand(panelUuid), entryUuids_(entryUuids), offset_(offset), ignoreWorldLock_(ignoreWorldLock)
{
}

void MovePivotGeometryCommand::movePivot(const G3D::Vector3& v)
{
    Stage* target = stage(true);
    if (!target)
        return;
    for (const std::string& uuid : entryUuids_) {
        std::shared_ptr<StageEntry> entry = resolve(*target, uuid);
        if (skipped(entry, ignoreWorldLock_))
            continue;
        G3D::Matrix3 r;
        entry->rotation(r);
        G3D::Vector3 local;
        for (int i = 0; i < 3; ++i)
            local[i] = v[0] * r[0][i] + v[1] * r[1][i] + v[2] * r[2][i];
        G3D::Vector3 p = v;
        if (entry->parent()) {
            const G3D::Matrix3 inverse = parentInverse(*entry);
            p = inverse * p;
            local = inverse * local;
        }
        const G3D::Vector3 targetPoint = entry->rotationPivotPoint() + entry->rotationPivotTranslation() + p;
        entry->setScalePivotPoint(entry->scalePivotPoint() + local / entry->scale());
        entry->setRotationPivotPoint(entry->rotationPivotPoint() + local);
        entry->setScalePivotTranslation(entry->rotationPivotPoint() - entry->scalePivotPoint());
        entry->setRotationPivotTranslation(targetPoint - entry->rotationPivotPoint());
    }
    finishSelectionEdit(*this);
}

void MovePivotGeometryCommand::exec()
{
    movePivot(offset_);
}

void MovePivotGeometryCommand::undo()
{
    movePivot(-offset_);
}

void MovePivotGeometryCommand::redo()
{
    exec();
}

void MovePivotGeometryCommand::label(std::string& out)
{
    out = "Move Pivot of Stage Entry";
}

MoveLookAtPointObjectCommand::MoveLookAtPointObjectCommand(const std::string& panelUuid,
                                                           const std::deque<std::string>& entryUuids,
                                                           const G3D::Vector3& offset, bool ignoreWorldLock)
    : PanelCommand(panelUuid), entryUuids_(entryUuids), offset_(offset), ignoreWorldLock_(ignoreWorldLock)
{
}

void MoveLookAtPointObjectCommand::moveLookAtPoint(const G3D::Vector3& v)
{
    Stage* target = stage(true);
    if (!target)
        return;
    for (const std::string& uuid : entryUuids_) {
        auto camera = std::dynamic_pointer_cast<StageEntryCamera>(resolve(*target, uuid));
        if (skipped(camera, ignoreWorldLock_))
            continue;
        camera->setCameraLookAtPos(camera->cameraLookAtPos() + v, true, true, G3D::Vector3::unitY());
    }
    finishSelectionEdit(*this);
}

void MoveLookAtPointObjectCommand::exec()
{
    moveLookAtPoint(offset_);
}

void MoveLookAtPointObjectCommand::undo()
{
    moveLookAtPoint(-offset_);
}

void MoveLookAtPointObjectCommand::redo()
{
    exec();
}

void MoveLookAtPointObjectCommand::label(std::string& out)
{
    out = "Move Look At Point";
}

ResetTransformGeometryCommand::ResetTransformGeometryCommand(const std::string& panelUuid,
                                                             const std::string& entryUuid)
    : PanelCommand(panelUuid), entryUuid_(entryUuid)
{
}

void ResetTransformGeometryCommand::finish()
{
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    refreshManipulators(workspace());
    notifyStageChanged();
}

void ResetTransformGeometryCommand::exec()
{
    Stage* target = stage(true);
    std::shared_ptr<StageEntry> entry = target ? resolve(*target, entryUuid_) : nullptr;
    if (!entry)
        return;
    translation_ = entry->translation();
    rotation_ = entry->rotation();
    scale_ = entry->scale();
    scalePivotPoint_ = entry->scalePivotPoint();
    rotationPivotPoint_ = entry->rotationPivotPoint();
    scalePivotTranslation_ = entry->scalePivotTranslation();
    rotationPivotTranslation_ = entry->rotationPivotTranslation();
    entry->setTranslation(G3D::Vector3::zero());
    entry->setRotation(G3D::Vector3::zero());
    entry->setRotationPivotPoint(G3D::Vector3::zero());
    entry->setRotationPivotTranslation(G3D::Vector3::zero());
    entry->setScale(G3D::Vector3::one());
    entry->setScalePivotPoint(G3D::Vector3::zero());
    entry->setScalePivotTranslation(G3D::Vector3::zero());
    entry->updateChildrenDisplayTransforms();
    finish();
}

void ResetTransformGeometryCommand::undo()
{
    Stage* target = stage(true);
    std::shared_ptr<StageEntry> entry = target ? resolve(*target, entryUuid_) : nullptr;
    if (!entry)
        return;
    entry->setTranslation(translation_);
    entry->setRotation(rotation_);
    entry->setScale(scale_);
    entry->setScalePivotPoint(scalePivotPoint_);
    entry->setRotationPivotPoint(rotationPivotPoint_);
    entry->setScalePivotTranslation(scalePivotTranslation_);
    entry->setRotationPivotTranslation(rotationPivotTranslation_);
    entry->updateChildrenDisplayTransforms();
    finish();
}

void ResetTransformGeometryCommand::redo()
{
    exec();
}

void ResetTransformGeometryCommand::label(std::string& out)
{
    out = "Reset Transform";
}

PanelCameraTransformCommand::PanelCameraTransformCommand(const std::string& panelUuid, const std::string& cameraUuid,
                                                         const G3D::Vector3& lookAt, const G3D::Vector3& translation,
                                                         const G3D::Matrix3& rotation, bool reaim, bool lookAtFlag,
                                                         const G3D::Vector3& up)
    : PanelCommand(panelUuid), cameraUuid_(cameraUuid), lookAt_(lookAt), translation_(translation),
      rotation_(rotation), reaim_(reaim), lookAtFlag_(lookAtFlag), up_(up)
{
}

void PanelCameraTransformCommand::exec()
{
    Stage* target = stage(true);
    auto camera = target ? std::dynamic_pointer_cast<StageEntryCamera>(resolve(*target, cameraUuid_)) : nullptr;
    if (!camera)
        return;
    oldLookAt_ = camera->cameraLookAtPos();
    oldTranslation_ = camera->translation();
    camera->rotation(oldRotation_);
    camera->setTranslation(translation_, false);
    camera->setRotation(rotation_, false);
    camera->setCameraLookAtPos(lookAt_, reaim_, lookAtFlag_, up_);
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    notifyStageChanged();
}

void PanelCameraTransformCommand::undo()
{
    Stage* target = stage(true);
    auto camera = target ? std::dynamic_pointer_cast<StageEntryCamera>(resolve(*target, cameraUuid_)) : nullptr;
    if (!camera)
        return;
    camera->setTranslation(oldTranslation_, false);
    camera->setRotation(oldRotation_, false);
    camera->setCameraLookAtPos(oldLookAt_, false, true, G3D::Vector3::unitY());
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    notifyStageChanged();
}

void PanelCameraTransformCommand::redo()
{
    exec();
}

void PanelCameraTransformCommand::label(std::string& out)
{
    out = "Panel Camera Transform";
}
