/*
 * Moves panels within the project's order and switches the playback type, both as undoable
 * commands. A reorder checks its target, notes each moved panel's left neighbour, takes the panels
 * out and puts them back behind the target or at the front. Undo uses those neighbours to rebuild
 * the old places one panel at a time. Redo runs exec again in both commands, so what undo needs is
 * recorded afresh each time. After a change the timing list of panel durations is updated before
 * the interface is notified.
 */
#include "Commands-Qt/PanelOrderCommands.h"

#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/QCustomApplication.h"

#include <deque>
#include <memory>
#include <set>

namespace {

// Only with a workspace widget: the order belongs to the open workspace.
Project* reorderProject()
{
    if (!g_customApplication || !g_customApplication->currentWorkSpaceWidget())
        return nullptr;
    return g_customApplication->project();
}

void orderChanged(Project& project)
{
    // The settings may be absent, and the project is then still marked and announced.
    // g_customApplication needs no test, as reorderProject has already made it.
    if (std::shared_ptr<ProjectSettings> settings = project.settings())
        settings->updateTimingPanelDurationsList();
    project.setChangedSinceSave(true);
    g_customApplication->updateUI_projectChanged();
}

} // namespace

ReorderPanelsCommand::ReorderPanelsCommand(const std::string& targetUuid,
                                           const std::vector<std::string>& movedPanelUuids, bool keepProjectOrder)
    : targetUuid_(targetUuid), movedPanelUuids_(movedPanelUuids), keepProjectOrder_(keepProjectOrder)
{
}

void ReorderPanelsCommand::exec()
{
    // Reset on every run, because redo comes through here too. Only the target check below sets
    // it, so leaving early for lack of a project or panels doesn't count as a refusal.
    refused_ = false;
    Project* project = reorderProject();
    if (!project)
        return;
    PanelSequence& order = project->panels();

    // The set keeps the positions ascending, whatever order the uuids were given in. Unknown uuids
    // are skipped.
    std::set<int> positions;
    for (const std::string& uuid : movedPanelUuids_) {
        const int index = project->panelIdx(uuid);
        if (index != -1)
            positions.insert(index);
    }
    if (positions.empty())
        return;

    // A target among the moved panels or missing from the project would
    // leave the moved panels out of the order: such a move is refused before
    // anything changes.
    if (!targetUuid_.empty()) {
        const int target = project->panelIdx(targetUuid_);
        if (target == -1 || positions.count(target) != 0) {
            logStream() << "ReorderPanelsCommand: target " << targetUuid_ << " not found, nothing moved\n";
            refused_ = true;
            return;
        }
    }

    // Noted before anything is taken out. In A B C D, moving B and C gives (B, A) and (C, B), so a
    // neighbour may itself be a moved panel. The first panel gets an empty neighbour.
    predecessors_.clear();
    for (int index : positions) {
        const std::shared_ptr<Panel>& before = index > 0 ? order[size_t(index - 1)] : nullptr;
        const std::shared_ptr<Panel>& panel = order[size_t(index)];
        predecessors_.emplace_back(panel ? panel->uuid() : std::string(), before ? before->uuid() : std::string());
    }

    std::deque<std::shared_ptr<Panel>> givenOrder;
    if (!keepProjectOrder_) {
        // Collected while the panels are still in the order, and back to front: the uuids C, A
        // give the list A, C. The shared pointers keep the panels alive once they are erased.
        for (const std::string& uuid : movedPanelUuids_) {
            if (std::shared_ptr<Panel> panel = project->panel(uuid))
                givenOrder.push_front(panel);
        }
    }

    // From the highest position down, so the lower ones stay valid.
    std::deque<std::shared_ptr<Panel>> moved;
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        moved.push_front(order[size_t(*it)]);
        order.erase(order.begin() + *it);
    }

    if (!targetUuid_.empty()) {
        // Looked up again because the erasures may have shifted it. Moving A behind C in A B C D,
        // the target drops from 2 to 1 and A goes in at 2, giving B C A D.
        const int target = project->panelIdx(targetUuid_);
        const auto at = order.begin() + (target + 1);
        if (keepProjectOrder_) {
            order.insert(at, moved.begin(), moved.end());
        } else {
            // Each panel goes in at the same place and pushes the earlier ones back, which undoes
            // the reversal above: from A, C the order becomes C, A, as given.
            for (const std::shared_ptr<Panel>& panel : givenOrder) {
                logStream() << (target + 1) << " " << panel->name() << " " << panel->uuid() << "\n";
                order.insert(order.begin() + (target + 1), panel);
            }
        }
    } else if (keepProjectOrder_) {
        order.insert(order.begin(), moved.begin(), moved.end());
    } else {
        // push_front reverses the list once more, so the panels lead the project in the given
        // order.
        for (const std::shared_ptr<Panel>& panel : givenOrder)
            order.push_front(panel);
    }
    orderChanged(*project);
}

void ReorderPanelsCommand::undo()
{
    Project* project = reorderProject();
    if (!project)
        return;
    PanelSequence& order = project->panels();
    // Runs from the lowest old position up, so a moved neighbour is back before it is needed.
    // After B and C went behind D, A D B C becomes A B D C and then A B C D.
    for (const auto& [uuid, predecessor] : predecessors_) {
        const int index = project->panelIdx(uuid);
        if (index == -1)
            continue;
        // A copy of the pointer, which holds the panel while it is out of the order.
        std::shared_ptr<Panel> panel = order[size_t(index)];
        order.erase(order.begin() + index);
        // Looked up after the erase, which may have shifted it. An empty or vanished neighbour
        // gives -1, and the panel goes to the front.
        const int before = predecessor.empty() ? -1 : project->panelIdx(predecessor);
        order.insert(order.begin() + (before + 1), panel);
    }
    // A second undo without an exec in between then moves nothing.
    predecessors_.clear();
    orderChanged(*project);
}

void ReorderPanelsCommand::redo()
{
    exec();
}

void ReorderPanelsCommand::label(std::string& out)
{
    out = "Reorder Panels";
}

SetPlaybackTypeCommand::SetPlaybackTypeCommand(ProjectPlaybackType type) : newPlaybackType_(type) {}

void SetPlaybackTypeCommand::exec()
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    std::shared_ptr<ProjectSettings> settings = project ? project->settings() : nullptr;
    if (!settings)
        return;
    // Must be read before the new type is set, or undo would write the new type back.
    previousPlaybackType_ = settings->playbackType();
    settings->setPlaybackType(newPlaybackType_);
    settings->updateTimingPanelDurationsList();
    g_customApplication->updateUI_projectChanged();
}

void SetPlaybackTypeCommand::undo()
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    std::shared_ptr<ProjectSettings> settings = project ? project->settings() : nullptr;
    if (!settings)
        return;
    settings->setPlaybackType(previousPlaybackType_);
    settings->updateTimingPanelDurationsList();
    g_customApplication->updateUI_projectChanged();
}

void SetPlaybackTypeCommand::redo()
{
    exec();
}

void SetPlaybackTypeCommand::label(std::string& out)
{
    out = "Set Playback Type";
}
