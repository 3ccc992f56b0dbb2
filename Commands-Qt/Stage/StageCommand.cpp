/*
 * Gathers the checks, lookups and notifications that stage commands run around their own work,
 * along with the choice of free labels. The helpers start from the global application object and
 * give null, false or no action when a link in the chain is missing. StageCommand adds access to
 * the panel's stage and feeds the labels in use there to the label search.
 */
#include "Commands-Qt/Stage/StageCommand.h"

#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <cctype>
#include <set>
#include <sstream>
#include <vector>

namespace StageCommandSupport {

QWorkspaceWidget* workspace()
{
    return g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
}

Project* project()
{
    return g_customApplication ? g_customApplication->project() : nullptr;
}

bool hasStageViews(QWorkspaceWidget* workspace)
{
    WorkspaceGL* gl = workspace ? workspace->gl() : nullptr;
    return gl && gl->stageViewWidget();
}

void refreshManipulators(QWorkspaceWidget* workspace)
{
    WorkspaceGL* gl = workspace ? workspace->gl() : nullptr;
    if (QStageViewWidget* views = gl ? gl->stageViewWidget() : nullptr)
        views->updateTransformMaipulator(true);
}

void notifyStageChanged()
{
    if (g_customApplication)
        g_customApplication->updateUI_stageChanged();
}

void notifyStageSelectionChanged()
{
    if (g_customApplication)
        g_customApplication->updateUI_stageSelectionChanged();
}

std::shared_ptr<StageEntry> resolve(const Stage& stage, const std::string& uuid)
{
    return stage.stageEntry(uuid, true);
}

// The stage is requested last, so without a workspace or project nothing is loaded.
Stage* preconditions(PanelCommand& command)
{
    return workspace() && project() ? command.stage(true) : nullptr;
}

bool isStageCamera(const Stage& stage, const std::shared_ptr<StageEntry>& entry)
{
    // Compares pointers, not uuids or types: another camera entry is no stage camera, even with
    // equal values.
    return entry == stage.panelCamera() || entry == stage.editCamera() || entry == stage.topCamera() ||
           entry == stage.leftCamera() || entry == stage.frontCamera();
}

// entry must not be null; it is used without a test.
void updateAfterMove(Stage& stage, const std::shared_ptr<StageEntry>& entry)
{
    if (entry->type() == StageEntryTypeDecal)
        stage.updateDecal(std::static_pointer_cast<StageEntryDecal>(entry));
    entry->updateChildrenDisplayTransforms();
}

// With "Lamp" taken the result is "Lamp 1". With "Lamp 3" taken the base is "Lamp" and counting
// starts at 1, not 4, so gaps are filled. A lone "3" has no second word and becomes "3 1".
std::string uniqueLabel(const std::string& label, const std::set<std::string>& taken)
{
    if (!taken.count(label))
        return label;
    std::vector<std::string> words;
    std::istringstream split(label);
    for (std::string word; split >> word;)
        words.push_back(word);
    std::string base = label;
    // Only the first character of the last word counts, so "Box 2b" also has the base "Box". The
    // cast is needed because isdigit is undefined for negative char values.
    if (words.size() >= 2 && std::isdigit(static_cast<unsigned char>(words.back().front()))) {
        const size_t at = label.rfind(words.back());
        base = label.substr(0, at == 0 ? 0 : at - 1);
    }
    // Ends because taken is finite, so some number is free.
    for (int n = 1;; ++n) {
        std::string candidate = base + " " + std::to_string(n);
        if (!taken.count(candidate))
            return candidate;
    }
}

} // namespace StageCommandSupport

StageCommand::StageCommand(const std::string& panelUuid) : PanelCommand(panelUuid) {}

Stage* StageCommand::editableStage()
{
    if (!StageCommandSupport::workspace() || !StageCommandSupport::project())
        return nullptr;
    return stage(true);
}

void StageCommand::generateUniqueEntryLabel(const std::string& label, std::string& result)
{
    // The labels are collected anew on each call, so entries added between two calls count as
    // taken. Camera labels do not, as cameras are not in the entry map.
    Stage* target = stage(true);
    if (!target) {
        result = label;
        return;
    }
    std::set<std::string> taken;
    for (const auto& [uuid, entry] : target->stageEntries())
        if (entry)
            taken.insert(entry->label());
    result = StageCommandSupport::uniqueLabel(label, taken);
}
