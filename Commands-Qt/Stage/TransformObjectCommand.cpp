/*
 * Places the listed entries and remembers what they had, keyed by uuid, so that the change can be
 * reversed. exec records the old translation, rotation and scale of the entries it may change,
 * plus the look-at point of a carried camera, before it writes the new frames. undo writes those
 * records back, and redo is simply another exec. Entries are looked up by uuid again in each run,
 * so no pointer to one is kept between runs.
 */
#include "Commands-Qt/Stage/TransformObjectCommand.h"

#include "Commands-Qt/Stage/StageCommand.h"
#include "Core/Log.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"

using namespace StageCommandSupport;

namespace {

// The entry and whether it is one of the stage's five cameras.
std::shared_ptr<StageEntry> resolveEntry(const Stage& stage, const std::string& uuid, bool& camera)
{
    camera = false;
    // An entry found here returns with camera still false, so only one matched by the comparison
    // below can have its look-at point carried.
    if (auto entry = stage.stageEntry(uuid, false))
        return entry;
    for (const auto& c : {stage.panelCamera(), stage.editCamera(), stage.topCamera(), stage.leftCamera(),
                          stage.frontCamera()})
        if (c && c->uuid() == uuid) {
            camera = true;
            return c;
        }
    return nullptr;
}

} // namespace

// Repeats the frame once per uuid, so the count check in exec holds: three uuids give three equal
// frames.
TransformObjectCommand::TransformObjectCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids,
                                               const Frame& frame, bool ignoreWorldLock, bool carryLookAt)
    : TransformObjectCommand(panelUuid, entryUuids, std::deque<Frame>(entryUuids.size(), frame), ignoreWorldLock,
                             carryLookAt)
{
}

TransformObjectCommand::TransformObjectCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids,
                                               const std::deque<Frame>& frames, bool ignoreWorldLock,
                                               bool carryLookAt)
    : PanelCommand(panelUuid), entryUuids_(entryUuids), frames_(frames), ignoreWorldLock_(ignoreWorldLock),
      carryLookAt_(carryLookAt)
{
}

void TransformObjectCommand::exec()
{
    // Checked before anything is recorded or written, because the loop below indexes both lists
    // with the same i.
    if (entryUuids_.size() != frames_.size()) {
        logStream() << "TransformObjectCommand: Not correct amount of transforms.\n";
        return;
    }
    Stage* target = preconditions(*this);
    if (!target)
        return;
    for (size_t i = 0; i < entryUuids_.size(); ++i) {
        const std::string& uuid = entryUuids_[i];
        const Frame& frame = frames_[i];
        bool camera = false;
        std::shared_ptr<StageEntry> entry = resolveEntry(*target, uuid, camera);
        // A missing or locked entry is passed over without a record, and the rest are still
        // placed.
        if (!entry || (!ignoreWorldLock_ && entry->worldLocked()))
            continue;
        // Read before the new rotation is written, since the camera's turn is measured from the
        // old orientation.
        G3D::Matrix3 r0;
        entry->rotation(r0);
        translations_[uuid] = entry->translation();
        rotations_[uuid] = entry->rotation();
        scales_[uuid] = entry->scale();
        if (carryLookAt_ && camera) {
            auto cameraEntry = std::static_pointer_cast<StageEntryCamera>(entry);
            const G3D::Vector3 l = cameraEntry->cameraLookAtPos();
            lookAts_[uuid] = l;
            const G3D::Vector3 t = entry->translation();
            // The turn from the old orientation to the new. The look-at offset is turned by it and
            // set down at the new position: for a camera at (0,0,5) looking at the origin, a
            // quarter turn about Y and a move to (1,0,5) change the offset (0,0,-5) to (-5,0,0)
            // and the look-at point to (-4,0,5).
            const G3D::Matrix3 r = frame.rotation * r0.inverse(1e-6f);
            cameraEntry->setCameraLookAtPos(r * (l - t) + t + (frame.translation - t), true, true,
                                            G3D::Vector3::unitY());
        }
        entry->setRotation(frame.rotation);
        entry->setTranslation(frame.translation);
        entry->setScale(frame.scale);
        if (entry->type() == StageEntryTypeDecal)
            target->updateDecal(std::static_pointer_cast<StageEntryDecal>(entry));
    }
    // A second pass, so that children are refreshed only once all listed entries have their new
    // placement, including a listed parent of another listed entry.
    for (const std::string& uuid : entryUuids_) {
        bool camera = false;
        if (auto entry = resolveEntry(*target, uuid, camera); entry && translations_.count(uuid))
            entry->updateChildrenDisplayTransforms();
    }
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    notifyStageChanged();
}

void TransformObjectCommand::undo()
{
    Stage* target = preconditions(*this);
    if (!target)
        return;
    for (const std::string& uuid : entryUuids_) {
        bool camera = false;
        std::shared_ptr<StageEntry> entry = resolveEntry(*target, uuid, camera);
        // The lock is tested as it stands now, so an entry locked since exec keeps its present
        // placement unless locks are ignored.
        if (!entry || (!ignoreWorldLock_ && entry->worldLocked()))
            continue;
        // An entry that exec passed over has no record; without this test operator[] would insert
        // default vectors and the entry would be given those.
        if (translations_.count(uuid)) {
            entry->setTranslation(translations_[uuid]);
            entry->setRotation(rotations_[uuid]);
            entry->setScale(scales_[uuid]);
        }
        if (entry->type() == StageEntryTypeDecal)
            target->updateDecal(std::static_pointer_cast<StageEntryDecal>(entry));
        if (carryLookAt_ && camera && lookAts_.count(uuid))
            std::static_pointer_cast<StageEntryCamera>(entry)->setCameraLookAtPos(lookAts_[uuid], true, true,
                                                                                  G3D::Vector3::unitY());
        entry->updateChildrenDisplayTransforms();
    }
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    notifyStageChanged();
}

// Running exec again also overwrites the records with the values found now, which the next undo
// restores.
void TransformObjectCommand::redo()
{
    exec();
}

void TransformObjectCommand::label(std::string& out)
{
    out = "Transform Stage Entrys";
}
