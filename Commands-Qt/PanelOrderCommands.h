#pragma once
// Project-wide panel edits of the panel views and palettes: moving panels to
// a new place in the panel order, and switching between fixed and custom
// panel timing. Both find panels by uuid each time they run, so undo and redo
// stay right after other edits in between.

#include "Commands/Command.h"
#include "Core/ProjectSettings.h"

#include <string>
#include <utility>
#include <vector>

class ReorderPanelsCommand : public Command {
public:
    // targetUuid: the panel after which the moved panels go, empty for the
    // front. With keepProjectOrder the moved panels keep their old relative
    // order, otherwise they take the order of movedPanelUuids.
    ReorderPanelsCommand(const std::string& targetUuid, const std::vector<std::string>& movedPanelUuids,
                         bool keepProjectOrder);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

    // True when the last exec moved nothing because its target was not in
    // the order once the moved panels were taken out.
    bool refused() const { return refused_; }

private:
    std::string targetUuid_;
    std::vector<std::string> movedPanelUuids_;
    bool keepProjectOrder_;
    // (moved panel, the panel right before it, empty at the front), in
    // ascending old position.
    std::vector<std::pair<std::string, std::string>> predecessors_;
    bool refused_ = false;
};

class SetPlaybackTypeCommand : public Command {
public:
    explicit SetPlaybackTypeCommand(ProjectPlaybackType type);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    ProjectPlaybackType newPlaybackType_;
    ProjectPlaybackType previousPlaybackType_ = ProjectPlaybackTypeFixed;
};
