/*
 * Places, turns and re-centres stage entries by changing their local rotation, translation, scale
 * and pivots. The first two commands pass over locked entries unless told to include them. Placing
 * and pivot centring save the old values and write them back on undo, while turning saves nothing
 * and undoes itself by applying the inverse rotation. Entries are looked up again by uuid on each
 * run, so one that has gone is skipped without stopping the rest. Every run that reaches the stage
 * ends by marking the panel as changed and notifying listeners.
 */
#include "Commands-Qt/Stage/StageTransformCommands.h"

#include "Base/AABox.h"
#include "Base/Matrix4.h"
#include "Base/Vector4.h"
#include "Commands-Qt/Stage/StageCommand.h"
#include "Core/Log.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"

using namespace StageCommandSupport;

namespace {

// Gives null both for an entry that is not found and for a locked one the command may not touch,
// so callers need just one check.
std::shared_ptr<StageEntry> workable(const Stage& stage, const std::string& uuid, bool includeLocked)
{
    std::shared_ptr<StageEntry> entry = resolve(stage, uuid);
    return entry && (includeLocked || !entry->worldLocked()) ? entry : nullptr;
}

// All three parts are set before the update runs, so the update sees the finished placement and
// not a mix of old and new.
void place(Stage& stage, const std::shared_ptr<StageEntry>& entry, const G3D::Matrix3& rotation,
           const G3D::Vector3& translation, const G3D::Vector3& scale)
{
    entry->setRotation(rotation);
    entry->setTranslation(translation);
    entry->setScale(scale);
    updateAfterMove(stage, entry);
}

} // namespace

// Repeats the one frame for each uuid, so the two lists have the same length and the size check in
// exec passes.
MagicTransformObjectCommand::MagicTransformObjectCommand(const std::string& panelUuid,
                                                         const std::deque<std::string>& entryUuids,
                                                         const G3D::CoordinateFrame& frame, bool includeLocked)
    : MagicTransformObjectCommand(panelUuid, entryUuids, std::deque<G3D::CoordinateFrame>(entryUuids.size(), frame),
                                  includeLocked)
{
}

MagicTransformObjectCommand::MagicTransformObjectCommand(const std::string& panelUuid,
                                                         const std::deque<std::string>& entryUuids,
                                                         const std::deque<G3D::CoordinateFrame>& frames,
                                                         bool includeLocked)
    : PanelCommand(panelUuid), entryUuids_(entryUuids), frames_(frames), includeLocked_(includeLocked)
{
}

void MagicTransformObjectCommand::exec()
{
    // Frames are paired with entries by index. With lists of different length some entries would
    // have no frame, so the whole command is refused before anything is changed.
    if (entryUuids_.size() != frames_.size()) {
        logStream() << "MagicTransformObjectCommand: Not correct amount of transforms.\n";
        return;
    }
    Stage* target = preconditions(*this);
    if (!target)
        return;
    // Saved before the selection is cleared. The clearing happens even if no entry turns out to be
    // workable.
    selectionBefore_ = target->stageEntriesSelected();
    target->stageEntriesSelected().clear();
    for (size_t i = 0; i < entryUuids_.size(); ++i) {
        const std::string& uuid = entryUuids_[i];
        std::shared_ptr<StageEntry> entry = workable(*target, uuid, includeLocked_);
        if (!entry)
            continue;
        savedTranslations_[uuid] = entry->translation();
        entry->rotation(savedRotations_[uuid]);
        savedScales_[uuid] = entry->scale();
        // A frame holds only rotation and translation, so the entry's own scale is passed through
        // unchanged.
        place(*target, entry, frames_[i].rotation, frames_[i].translation, entry->scale());
    }
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    notifyStageChanged();
}

void MagicTransformObjectCommand::undo()
{
    // A command that did nothing has nothing to give back.
    if (entryUuids_.size() != frames_.size())
        return;
    Stage* target = preconditions(*this);
    if (!target)
        return;
    target->stageEntriesSelected() = selectionBefore_;
    for (const std::string& uuid : entryUuids_) {
        std::shared_ptr<StageEntry> entry = workable(*target, uuid, includeLocked_);
        // An entry that was locked or absent during exec has no saved values. Testing for them
        // first matters, because indexing the maps would create an empty placement and move the
        // entry there.
        if (!entry || !savedTranslations_.count(uuid))
            continue;
        place(*target, entry, savedRotations_[uuid], savedTranslations_[uuid], savedScales_[uuid]);
    }
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    notifyStageChanged();
}

void MagicTransformObjectCommand::redo()
{
    exec();
}

void MagicTransformObjectCommand::label(std::string& out)
{
    out = "Magic Transform Stage Entrys";
}

RotateGeometryCommand::RotateGeometryCommand(const std::string& panelUuid, const G3D::Matrix3& rotation,
                                             bool worldSpace, bool includeLocked)
    : PanelCommand(panelUuid), rotation_(rotation), worldSpace_(worldSpace), includeLocked_(includeLocked)
{
}

// Turns whatever is selected at the moment of the call. Since undo comes through here as well, it
// reverses exec only if the same entries are selected again.
void RotateGeometryCommand::rotate(const G3D::Matrix3& r)
{
    Stage* target = preconditions(*this);
    if (!target)
        return;
    // A copy, so the loop does not depend on the selection staying untouched while entries are
    // updated.
    const std::deque<std::string> selection = target->stageEntriesSelected();
    for (const std::string& uuid : selection) {
        std::shared_ptr<StageEntry> entry = workable(*target, uuid, includeLocked_);
        if (!entry)
            continue;
        G3D::Matrix3 m;
        entry->rotation(m);
        G3D::Matrix3 turned;
        if (!worldSpace_) {
            // Multiplying on the right turns the entry about its own axes; multiplying on the
            // left, as in the next branch, turns it about the axes outside it.
            turned = m * r;
        } else if (!entry->parent()) {
            turned = r * m;
        } else {
            G3D::Matrix4 parent = entry->parent()->worldMatrix();
            G3D::Vector3 scale;
            G3D::Vector3 shear;
            // Scale and shear are taken out so that only the parent's rotation remains. Left in,
            // they would distort the entry's new rotation.
            parent.extractAndRemoveScalingAndShear(scale, shear);
            const G3D::Matrix3 p = parent.upper3x3();
            // The entry's world rotation is p * m and should become r * p * m. Taking the parent's
            // part off the front again gives the local rotation p⁻¹ * r * p * m. Undo with r⁻¹
            // cancels this term by term and ends at m.
            turned = p.inverse(kTransformTolerance) * r * p * m;
        }
        entry->setRotation(turned);
        if (isStageCamera(*target, entry)) {
            auto camera = std::static_pointer_cast<StageEntryCamera>(entry);
            const G3D::Vector3 t = camera->translation();
            // q is the turn just applied, and it swings the look-at point around the camera so
            // that the target follows the view. With the camera at (1, 0, 0), the target at (1, 0,
            // -5) and q a quarter turn about Y, the offset (0, 0, -5) becomes (-5, 0, 0) and the
            // target lands at (-4, 0, 0).
            const G3D::Matrix3 q = turned * m.inverse(kTransformTolerance);
            camera->setCameraLookAtPos(t + q * (camera->cameraLookAtPos() - t), false, true, G3D::Vector3::unitY());
        }
        updateAfterMove(*target, entry);
    }
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    notifyStageSelectionChanged();
    notifyStageChanged();
}

void RotateGeometryCommand::exec()
{
    rotate(rotation_);
}

void RotateGeometryCommand::undo()
{
    // For both kinds of space, turning by r and then by its inverse gives the rotation the entry
    // had, apart from rounding, so no old values need to be kept.
    rotate(rotation_.inverse(kTransformTolerance));
}

void RotateGeometryCommand::redo()
{
    exec();
}

void RotateGeometryCommand::label(std::string& out)
{
    out = "Rotate Stage Entrys";
}

CenterPivotGeometryCommand::CenterPivotGeometryCommand(const std::string& panelUuid,
                                                       const std::vector<std::string>& entryUuids)
    : PanelCommand(panelUuid), entryUuids_(entryUuids)
{
}

CenterPivotGeometryCommand::CenterPivotGeometryCommand(const std::string& panelUuid,
                                                       const std::deque<std::string>& entryUuids)
    : PanelCommand(panelUuid), entryUuids_(entryUuids.begin(), entryUuids.end())
{
}

void CenterPivotGeometryCommand::finish()
{
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    refreshManipulators(workspace());
    notifyStageChanged();
}

void CenterPivotGeometryCommand::exec()
{
    Stage* target = preconditions(*this);
    if (!target)
        return;
    // The four lists run parallel to the uuid list. They are emptied here and gain one value per
    // uuid, which lets undo pair them by index.
    savedScalePivotPoints_.clear();
    savedRotationPivotPoints_.clear();
    savedScalePivotTranslations_.clear();
    savedRotationPivotTranslations_.clear();
    for (const std::string& uuid : entryUuids_) {
        std::shared_ptr<StageEntry> entry = resolve(*target, uuid);
        if (!entry) {
            // An entry that is not found still takes up a place in each list; without it, every
            // later entry would be given its neighbour's pivots on undo.
            savedScalePivotPoints_.push_back(G3D::Vector3::zero());
            savedRotationPivotPoints_.push_back(G3D::Vector3::zero());
            savedScalePivotTranslations_.push_back(G3D::Vector3::zero());
            savedRotationPivotTranslations_.push_back(G3D::Vector3::zero());
            continue;
        }
        const G3D::Vector3 sp = entry->scalePivotPoint();
        const G3D::Vector3 rp = entry->rotationPivotPoint();
        const G3D::Vector3 st = entry->scalePivotTranslation();
        const G3D::Vector3 rt = entry->rotationPivotTranslation();
        savedScalePivotPoints_.push_back(sp);
        savedRotationPivotPoints_.push_back(rp);
        savedScalePivotTranslations_.push_back(st);
        savedRotationPivotTranslations_.push_back(rt);
        G3D::AABox box;
        entry->boundingBox(box, true, false, true);
        // Without bounds there is no centre to move to, so the pivots stay. The old values are
        // already saved, and undo merely writes them again.
        if (box.isEmpty())
            continue;
        G3D::Vector3 c = box.center();
        if (entry->parent())
            c = (entry->parent()->worldMatrix().inverse() * G3D::Vector4(c, 1.0f)).xyz();
        const G3D::Vector3 t = entry->translation();
        const G3D::Vector3 s = entry->scale();
        G3D::Matrix3 r;
        entry->rotation(r);
        const G3D::Vector3 dS = c - (sp + st + rt + t);
        const G3D::Vector3 dR = c - (rp + rt + t);
        // For a rotation matrix the transpose is the inverse, so this takes the two offsets back
        // to the axes before the entry was turned.
        const G3D::Matrix3 rt3 = r.transpose();
        const G3D::Vector3 vS = rt3 * dS;
        const G3D::Vector3 vR = rt3 * dR;
        G3D::Vector3 newSp = sp;
        for (int axis = 0; axis < 3; ++axis) {
            // A flattened axis has no point to scale about: dividing by its
            // zero would store an infinite or undefined pivot.
            if (s[axis] == 0.0f) {
                logStream() << "CenterPivotGeometryCommand: " << entry->label() << " has a zero scale on axis "
                            << axis << ", its scale pivot stays on that axis.\n";
                continue;
            }
            // The scale pivot lies in unscaled coordinates, so the offset is divided by the scale.
            // With no rotation, old pivots of 0, scale 2, translation 1 and a centre at 5, the
            // offset is 4. The scale pivot becomes 2, the rotation pivot 4, the scale pivot
            // translation 2 and the rotation pivot translation 5 - 1 - 4 = 0.
            newSp[axis] = sp[axis] + vS[axis] / s[axis];
        }
        const G3D::Vector3 newRp = rp + vR;
        entry->setScalePivotPoint(newSp);
        entry->setRotationPivotPoint(newRp);
        entry->setScalePivotTranslation(newRp - newSp);
        // Makes the rotation pivot, its translation and the entry's translation add up to the
        // centre, so the pivot lands on it while the entry's translation keeps its value.
        entry->setRotationPivotTranslation(c - t - newRp);
    }
    finish();
}

void CenterPivotGeometryCommand::undo()
{
    Stage* target = preconditions(*this);
    if (!target)
        return;
    // The second bound covers an exec that returned before saving anything: the lists are then
    // empty and no pivot is written. Restoring these four values is enough, because exec changes
    // neither translation, rotation nor scale.
    for (size_t i = 0; i < entryUuids_.size() && i < savedScalePivotPoints_.size(); ++i) {
        std::shared_ptr<StageEntry> entry = resolve(*target, entryUuids_[i]);
        if (!entry)
            continue;
        entry->setScalePivotPoint(savedScalePivotPoints_[i]);
        entry->setRotationPivotPoint(savedRotationPivotPoints_[i]);
        entry->setScalePivotTranslation(savedScalePivotTranslations_[i]);
        entry->setRotationPivotTranslation(savedRotationPivotTranslations_[i]);
    }
    finish();
}

void CenterPivotGeometryCommand::redo()
{
    exec();
}

void CenterPivotGeometryCommand::label(std::string& out)
{
    out = "Center Object Pivot";
}
