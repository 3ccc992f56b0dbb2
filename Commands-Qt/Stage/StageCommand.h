#pragma once
// The base of the commands that put new entries into one panel's stage, and
// the glue every stage command shares: the preconditions (a workspace
// widget, an open project, the panel's stage loaded on demand), the
// refresh of the stage views and the stage notifications. Stage commands
// hold entries by uuid and look them up again on every run; a step whose
// preconditions fail does nothing and reports nothing.

#include "Commands/PanelCommand.h"

#include <memory>
#include <set>
#include <string>

class Project;
class QWorkspaceWidget;
class Stage;
class StageEntry;

namespace StageCommandSupport {

QWorkspaceWidget* workspace();
Project* project();
bool hasStageViews(QWorkspaceWidget* workspace);
// Refreshes the transform manipulators of the workspace's stage views when
// it has them.
void refreshManipulators(QWorkspaceWidget* workspace);
void notifyStageChanged();
void notifyStageSelectionChanged();
// Entry map first, then the five cameras.
std::shared_ptr<StageEntry> resolve(const Stage& stage, const std::string& uuid);
// label itself when not taken; otherwise its base (label without a last
// word that begins with a digit, when it has more than one word) followed
// by " 1", " 2" ..., whichever is free first.
std::string uniqueLabel(const std::string& label, const std::set<std::string>& taken);
// The command's panel stage, loaded on demand, when a workspace widget and a
// project are there; null otherwise.
Stage* preconditions(PanelCommand& command);
// One of the stage's five cameras, which are not in its entry map.
bool isStageCamera(const Stage& stage, const std::shared_ptr<StageEntry>& entry);
// After an entry's transform changed: its decal and its children follow.
void updateAfterMove(Stage& stage, const std::shared_ptr<StageEntry>& entry);
// Below it a transform counts as singular.
constexpr float kTransformTolerance = 1e-6f;

} // namespace StageCommandSupport

class StageCommand : public PanelCommand {
public:
    explicit StageCommand(const std::string& panelUuid);

    // A label no entry of the panel's stage bears: label itself when free,
    // otherwise its base (label without a trailing number word) followed by
    // " 1", " 2" ... whichever comes first. label unchanged without a stage.
    void generateUniqueEntryLabel(const std::string& label, std::string& result);

protected:
    // The panel's stage when a workspace widget and a project are there;
    // null otherwise.
    Stage* editableStage();
};
