/*
 * Changes which entries of a panel's stage are selected, by replacing the selection, adding to it
 * or removing from it. exec() copies the selection first and then edits the stage's own list in
 * place. undo() saves the result before restoring that copy, and redo() puts the saved result
 * back, so redo() depends on an undo() having run.
 */
#include "Commands-Qt/Stage/SelectStageEntryCommand.h"

#include "Commands-Qt/Stage/StageCommand.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"

#include <set>

using namespace StageCommandSupport;

namespace {

// The listed uuids that may be selected under the lock filter, entries of
// the map first, then cameras in panel, edit, top, left, front order; only
// those that wanted accepts.
template <class Wanted>
void appendUnlocked(const Stage& stage, const std::deque<std::string>& uuids, Wanted wanted,
                    std::deque<std::string>& selection)
{
    // Uuids that are not in the map, have no entry or are locked through worldLocked() are passed
    // over without a message.
    for (const std::string& uuid : uuids) {
        const auto found = stage.stageEntries().find(uuid);
        if (found != stage.stageEntries().end() && found->second && !found->second->worldLocked() && wanted(uuid))
            selection.push_back(uuid);
    }
    const std::shared_ptr<StageEntryCamera> cameras[] = {stage.panelCamera(), stage.editCamera(), stage.topCamera(),
                                                         stage.leftCamera(), stage.frontCamera()};
    // The uuid list is the outer loop, so cameras are appended in the order the caller listed
    // them: front then edit stays front then edit.
    for (const std::string& uuid : uuids)
        for (const auto& camera : cameras)
            if (camera && camera->uuid() == uuid && !camera->worldLocked() && wanted(uuid))
                selection.push_back(uuid);
}

} // namespace

SelectStageEntryCommand::SelectStageEntryCommand(const std::string& panelUuid, const std::string& entryUuid,
                                                 SelectStageEntryCommandMode mode, bool skipLocked)
    : SelectStageEntryCommand(panelUuid, std::deque<std::string>{entryUuid}, mode, skipLocked)
{
}

SelectStageEntryCommand::SelectStageEntryCommand(const std::string& panelUuid,
                                                 const std::deque<std::string>& entryUuids,
                                                 SelectStageEntryCommandMode mode, bool skipLocked)
    : PanelCommand(panelUuid), entryUuids_(entryUuids), mode_(mode), skipLocked_(skipLocked)
{
}

void SelectStageEntryCommand::exec()
{
    Stage* target = preconditions(*this);
    if (!target)
        return;
    std::deque<std::string>& selection = target->stageEntriesSelected();
    selectionBefore_ = selection;
    switch (mode_) {
    // The list is emptied first because appendUnlocked() only appends. Without skipLocked_ the
    // uuids are taken as given, with no check that the stage has them.
    case SelectStageEntryCommandModeReplace:
        selection.clear();
        if (skipLocked_)
            appendUnlocked(*target, entryUuids_, [](const std::string&) { return true; }, selection);
        else
            selection = entryUuids_;
        break;
    case SelectStageEntryCommandModeAdd: {
        // With A and B selected, adding B and C gives A, B, C: B is already in the set and is left
        // out.
        const std::set<std::string> before(selectionBefore_.begin(), selectionBefore_.end());
        const auto candidate = [&before](const std::string& uuid) { return !before.count(uuid); };
        if (skipLocked_) {
            appendUnlocked(*target, entryUuids_, candidate, selection);
        } else {
            for (const std::string& uuid : entryUuids_)
                if (candidate(uuid))
                    selection.push_back(uuid);
        }
        break;
    }
    case SelectStageEntryCommandModeRemove: {
        // Passing through a set sorts the selection by uuid, so removing b from c, a, b leaves a,
        // c. skipLocked_ plays no part here, so locked entries can be deselected.
        std::set<std::string> kept(selection.begin(), selection.end());
        for (const std::string& uuid : entryUuids_)
            kept.erase(uuid);
        selection.assign(kept.begin(), kept.end());
        break;
    }
    }
    // Choosing what to work on is no work to save: the panel keeps its saved
    // state (the file carries the selection whenever the panel is saved).
    notifyStageSelectionChanged();
}

void SelectStageEntryCommand::undo()
{
    Stage* target = preconditions(*this);
    if (!target)
        return;
    selectionAfter_ = target->stageEntriesSelected();
    target->stageEntriesSelected() = selectionBefore_;
    notifyStageSelectionChanged();
}

void SelectStageEntryCommand::redo()
{
    Stage* target = preconditions(*this);
    if (!target)
        return;
    // The saved result is restored instead of running exec() again, so entries locked or unlocked
    // in the meantime do not alter it.
    target->stageEntriesSelected() = selectionAfter_;
    notifyStageSelectionChanged();
}

void SelectStageEntryCommand::label(std::string& out)
{
    out = "Select Stage Entrys";
}
