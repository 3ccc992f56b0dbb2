/*
 * Moves stage entries between parents and can give them new local transforms so that they stay
 * where they are in the world. Each move takes an entry out of the tree and adds it under its new
 * parent, after noting the old parent and, if placement is kept, the transform components. Undo
 * walks those notes and puts components and parents back. Grouping first adds a new group to the
 * root and then hands the moving to a nested reparenting command, while ungrouping lifts entries
 * one level. Entries below another listed entry are not moved on their own, since they travel with
 * it.
 */
#include "Commands-Qt/Stage/StageParentingCommands.h"

#include "Base/AABox.h"
#include "Base/Matrix4.h"
#include "Core/Guid.h"
#include "Core/Stage.h"
#include "Core/StageEntryNull.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

using namespace StageCommandSupport;

ChangeStageObjectParentingCommad::ChangeStageObjectParentingCommad(const std::string& panelUuid,
                                                                   const std::deque<std::string>& entryUuids,
                                                                   const std::string& newParentUuid,
                                                                   bool keepWorldPlacement)
    : PanelCommand(panelUuid), entryUuids_(entryUuids), newParentUuid_(newParentUuid),
      keepWorldPlacement_(keepWorldPlacement)
{
}

// Turns a recorded or requested uuid into a parent. The root is answered directly, which lets an
// empty uuid in the move list lead back to it; another uuid that is not in the stage gives null,
// and callers must check for that.
std::shared_ptr<StageEntry> ChangeStageObjectParentingCommad::parentEntry(const Stage& stage,
                                                                          const std::string& uuid) const
{
    if (uuid.empty() || uuid == stage.root()->uuid())
        return stage.root();
    return stage.stageEntry(uuid, false);
}

// Runs after a move so that the display transforms below the receiving parent take in the new
// child. The parent must not be null.
void ChangeStageObjectParentingCommad::finishMove(const std::shared_ptr<StageEntry>& parent)
{
    parent->updateChildrenDisplayTransforms();
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
}

void ChangeStageObjectParentingCommad::exec()
{
    Stage* target = stage(true);
    if (!target)
        return;
    std::shared_ptr<StageEntry> newParent = parentEntry(*target, newParentUuid_);
    if (!newParent)
        return;
    moves_.clear();
    // Entries are looked up once, before anything moves, and the pointers keep them alive while
    // they are briefly outside the tree. Unknown uuids drop out here.
    std::vector<std::shared_ptr<StageEntry>> listed;
    for (const std::string& uuid : entryUuids_)
        if (auto entry = target->stageEntry(uuid, false))
            listed.push_back(entry);
    for (const auto& entry : listed) {
        if (!target->addEntryToParentPossible(newParent, entry)) {
            finishMove(newParent);
            continue;
        }
        bool travelsWithAncestor = false;
        // Asks whether the other entry could be put below this one. A refusal is read as the other
        // being an ancestor. With A and its child B both listed, A cannot go below B, so B is
        // skipped and comes along under A; moving it too would flatten the hierarchy.
        for (const auto& other : listed)
            if (other != entry && !target->addEntryToParentPossible(entry, other))
                travelsWithAncestor = true;
        if (travelsWithAncestor)
            continue;
        const std::shared_ptr<StageEntry> previous = entry->parent();
        // The old parent is noted before the entry is removed, because afterwards the tree no
        // longer tells where it was. No parent is stored as an empty uuid, which parentEntry takes
        // as the root.
        moves_.emplace_back(entry->uuid(), previous ? previous->uuid() : std::string());
        if (keepWorldPlacement_) {
            // Saved before the transform below changes these values, so undo can restore the exact
            // numbers instead of computing them back through a matrix.
            transforms_[entry->uuid()] = {entry->scalePivotPoint(),    entry->scale(),
                                          entry->scalePivotTranslation(), entry->rotationPivotPoint(),
                                          entry->rotationOrder(),      entry->rotation(),
                                          entry->rotationPivotTranslation(), entry->translation()};
            const G3D::Matrix4 inverseNew = newParent->worldMatrix().inverse();
            // World placement is the parent's world matrix times the local one, so the old
            // parent's matrix is applied and the new one's is taken off. With the old parent at x
            // = 5, the new one at x = 2 and the entry at local x = 1, the shift is 3. The entry
            // gets local x = 4 and stays at world x = 6.
            entry->transform(previous ? inverseNew * previous->worldMatrix() : inverseNew);
        }
        target->removeEntry(entry, false, false);
        target->addEntryToParent(newParent, entry, false);
        finishMove(newParent);
    }
    // Done once after the loop, so manipulators and listeners see the finished tree and not the
    // steps between.
    refreshManipulators(workspace());
    notifyStageChanged();
}

void ChangeStageObjectParentingCommad::undo()
{
    Stage* target = stage(true);
    if (!target)
        return;
    for (const auto& [uuid, previousUuid] : moves_) {
        std::shared_ptr<StageEntry> previous = parentEntry(*target, previousUuid);
        std::shared_ptr<StageEntry> entry = target->stageEntry(uuid, false);
        // Entries or parents that have since gone, and moves the stage now refuses, are passed
        // over so that the others can still go back.
        if (!previous || !entry || !target->addEntryToParentPossible(previous, entry))
            continue;
        const auto recorded = transforms_.find(uuid);
        if (keepWorldPlacement_ && recorded != transforms_.end()) {
            const Components& c = recorded->second;
            entry->setScalePivotPoint(c.scalePivotPoint);
            entry->setScale(c.scale);
            entry->setScalePivotTranslation(c.scalePivotTranslation);
            entry->setRotationPivotPoint(c.rotationPivotPoint);
            // The rotation order goes in before the angles, because three angles describe an
            // orientation only together with the order they are applied in.
            entry->setRotationOrder(c.rotationOrder, false);
            entry->setRotation(c.rotation);
            entry->setRotationPivotTranslation(c.rotationPivotTranslation);
            entry->setTranslation(c.translation);
        }
        target->removeEntry(entry, false, false);
        target->addEntryToParent(previous, entry, false);
        finishMove(previous);
    }
    refreshManipulators(workspace());
    notifyStageChanged();
    // Emptied so that a second undo without an exec between moves nothing.
    moves_.clear();
}

void ChangeStageObjectParentingCommad::redo()
{
    exec();
}

void ChangeStageObjectParentingCommad::label(std::string& out)
{
    out = "Reparent Stage objects";
}

// The group's uuid is fixed at construction, so it can be asked for before exec and a redo makes
// the group again under the same one.
GroupStageObjectsCommand::GroupStageObjectsCommand(const std::string& panelUuid,
                                                   const std::deque<std::string>& entryUuids, const std::string& label,
                                                   bool keepWorldPlacement, bool centrePivots, bool uniqueLabel)
    : StageCommand(panelUuid), groupUuid_(Guid::createBraced()), label_(label), entryUuids_(entryUuids),
      keepWorldPlacement_(keepWorldPlacement), centrePivots_(centrePivots), uniqueLabel_(uniqueLabel)
{
}

GroupStageObjectsCommand::~GroupStageObjectsCommand() = default;

void GroupStageObjectsCommand::exec()
{
    if (!project())
        return;
    Stage* target = stage(true);
    if (!target)
        return;
    auto group = std::make_shared<StageEntryNull>(label_);
    group->setUuid(groupUuid_);
    group->nullType = StageEntryNullTypeGroup;
    if (uniqueLabel_) {
        std::string unique;
        generateUniqueEntryLabel(group->label(), unique);
        group->setLabel(unique);
    }
    // The group has to be in the stage, under its final uuid, before the nested command runs. That
    // command finds its new parent by uuid and returns without moving anything when the lookup
    // fails.
    target->addEntryToRoot(group, true);
    createdUuid_ = group->uuid();
    // A copy of the selection, taken before the next line replaces it with the group alone.
    previousSelection_ = target->stageEntriesSelected();
    target->stageEntriesSelected() = {group->uuid()};

    // Built anew on each exec and kept afterwards, since its record of moves is what undo needs to
    // take the members out again.
    parenting_ = std::make_unique<ChangeStageObjectParentingCommad>(panelUuid(), entryUuids_, groupUuid_,
                                                                     keepWorldPlacement_);
    parenting_->exec();

    // Nothing is left to announce here, because the nested exec has already refreshed the
    // manipulators and notified the stage's listeners.
    if (!centrePivots_)
        return;
    G3D::AABox box;
    // The box encloses the pivots of the listed entries, not their geometry, and is measured after
    // they have moved under the group. Pivots at x = 0 and x = 4 give a centre at x = 2, however
    // large the objects are.
    for (const std::string& uuid : entryUuids_) {
        if (auto entry = target->stageEntry(uuid, false)) {
            box.merge(entry->worldRotationPivotPoint());
            box.merge(entry->worldScalePivotPoint());
        }
    }
    const G3D::Vector3 c = box.center();
    const G3D::Vector3 p = group->parent() ? group->parent()->worldMatrix().upper3x3().inverse(1e-6f) * c : c;
    group->setScalePivotPoint(p);
    group->setRotationPivotPoint(p);
    // Both pivots are p by now, so this difference and the next come out as zero: the group scales
    // and turns about one point with no offset between the two.
    group->setScalePivotTranslation(group->rotationPivotPoint() - group->scalePivotPoint());
    group->setRotationPivotTranslation(p - group->rotationPivotPoint());
    refreshManipulators(workspace());
    notifyStageChanged();
}

void GroupStageObjectsCommand::undo()
{
    if (!project() || !panel())
        return;
    Stage* target = stage(true);
    if (!target)
        return;
    // The members return to their old parents first, so they are no longer below the group when it
    // is removed. Dropping the nested command afterwards leaves the next exec to build its own.
    if (parenting_) {
        parenting_->undo();
        parenting_.reset();
    }
    if (auto group = target->stageEntry(createdUuid_, false))
        target->removeEntry(group, true, true);
    target->stageEntriesSelected() = previousSelection_;
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    refreshManipulators(workspace());
    notifyStageChanged();
    createdUuid_.clear();
    previousSelection_.clear();
}

void GroupStageObjectsCommand::redo()
{
    exec();
}

void GroupStageObjectsCommand::label(std::string& out)
{
    out = "Group Stage objects";
}

UngroupStageObjectsCommand::UngroupStageObjectsCommand(const std::string& panelUuid,
                                                       const std::deque<std::string>& entryUuids,
                                                       bool keepWorldTransform)
    : PanelCommand(panelUuid), entryUuids_(entryUuids), keepWorldTransform_(keepWorldTransform)
{
}

void UngroupStageObjectsCommand::exec()
{
    Stage* target = stage(true);
    if (!target)
        return;
    const std::shared_ptr<StageEntry>& root = target->root();
    std::vector<std::shared_ptr<StageEntry>> listed;
    for (const std::string& uuid : entryUuids_)
        if (auto entry = target->stageEntry(uuid, false))
            listed.push_back(entry);
    for (const std::string& uuid : entryUuids_) {
        std::shared_ptr<StageEntry> entry = target->stageEntry(uuid, false);
        // Whatever entry is the direct parent counts as the group; its type is not checked. An
        // entry directly below the root has no level to leave and stays.
        const std::shared_ptr<StageEntry> group = entry ? entry->parent() : nullptr;
        if (!group || group == root) {
            setPanelChangedSinceSave();
            setPanelStagePreviewChanged();
            continue;
        }
        const std::shared_ptr<StageEntry> newParent = group->parent() ? group->parent() : root;
        if (!target->addEntryToParentPossible(newParent, entry)) {
            setPanelChangedSinceSave();
            setPanelStagePreviewChanged();
            continue;
        }
        bool belowListed = false;
        // The same ancestor test as in reparenting: if a group and one of its children are both
        // listed, only the group moves up and the child stays inside it.
        for (const auto& other : listed)
            if (other != entry && !target->addEntryToParentPossible(entry, other))
                belowListed = true;
        if (belowListed)
            continue;
        // Moves are added to the end of the list, and it is undo that empties it, so exec and undo
        // are expected to alternate.
        moves_.emplace_back(entry->uuid(), group->uuid());
        if (keepWorldTransform_) {
            savedTransforms_[entry->uuid()] = {entry->scalePivotPoint(),       entry->scale(),
                                               entry->scalePivotTranslation(), entry->rotationPivotPoint(),
                                               entry->rotationOrder(),         entry->rotation(),
                                               entry->rotationPivotTranslation(), entry->translation()};
            // Folds the group's transform into the entry so that it keeps its place in the world.
            // With a group at x = 10 below an unmoved root, an entry at local x = 3 comes out at x
            // = 13.
            entry->transform(newParent->worldMatrix().inverse() * group->worldMatrix());
        }
        target->removeEntry(entry, false, false);
        target->addEntryToParent(newParent, entry, false);
        newParent->updateChildrenDisplayTransforms();
        setPanelChangedSinceSave();
        setPanelStagePreviewChanged();
    }
    refreshManipulators(workspace());
    notifyStageChanged();
}

void UngroupStageObjectsCommand::undo()
{
    Stage* target = stage(true);
    if (!target)
        return;
    for (const auto& [uuid, groupUuid] : moves_) {
        // The root is answered without a lookup. Another group that no longer exists gives null,
        // and the entry then stays where it is.
        std::shared_ptr<StageEntry> group = groupUuid.empty() || groupUuid == target->root()->uuid()
                                                ? target->root()
                                                : target->stageEntry(groupUuid, false);
        if (!group)
            continue;
        std::shared_ptr<StageEntry> entry = target->stageEntry(uuid, false);
        if (entry && target->addEntryToParentPossible(group, entry)) {
            const auto saved = savedTransforms_.find(uuid);
            // Components exist only for moves made with placement kept. Otherwise the local values
            // were never changed and going back to the old parent is enough.
            if (keepWorldTransform_ && saved != savedTransforms_.end()) {
                const Components& c = saved->second;
                entry->setScalePivotPoint(c.scalePivotPoint);
                entry->setScale(c.scale);
                entry->setScalePivotTranslation(c.scalePivotTranslation);
                entry->setRotationPivotPoint(c.rotationPivotPoint);
                entry->setRotationOrder(c.rotationOrder, false);
                entry->setRotation(c.rotation);
                entry->setRotationPivotTranslation(c.rotationPivotTranslation);
                entry->setTranslation(c.translation);
            }
            target->removeEntry(entry, false, false);
            target->addEntryToParent(group, entry, false);
        }
        group->updateChildrenDisplayTransforms();
    }
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    refreshManipulators(workspace());
    notifyStageChanged();
    moves_.clear();
}

void UngroupStageObjectsCommand::redo()
{
    exec();
}

void UngroupStageObjectsCommand::label(std::string& out)
{
    out = "Ungroup Stage objects";
}
