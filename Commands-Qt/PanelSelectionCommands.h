#pragma once
// The current panel and the panel selection as an undo step, one panel's
// duration, and the renaming of several panels with their files as one step. A run of selection changes
// folds into the newest selection command (QWorkspaceWidget::setPanelsUndoable),
// so undo returns to the state before the first of them.

#include "Commands/Command.h"
#include "Commands/PanelCommand.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

class SetCurrentPanelCommand : public Command {
public:
    // The flags: move the playback frame to the panel's start, keep the
    // panel in the canvas split view, stop playback when completing the
    // tool, defer the full canvas view of the panel switch.
    SetCurrentPanelCommand(const std::string& uuid, bool movePlaybackFrame, bool scrollSplitView, bool stopPlayback,
                           bool deferFullView);
    SetCurrentPanelCommand(const std::vector<std::string>& uuids, const std::string& current, bool movePlaybackFrame,
                           bool scrollSplitView, bool stopPlayback, bool deferFullView);
    SetCurrentPanelCommand(const std::deque<std::string>& uuids, const std::string& current, bool movePlaybackFrame,
                           bool scrollSplitView, bool stopPlayback, bool deferFullView);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

    // Replace the targets and flags and apply them at once; the state to
    // undo to stays the one from before the first exec.
    void updatePanelUuids(const std::vector<std::string>& uuids, const std::string& current, bool movePlaybackFrame,
                          bool scrollSplitView, bool stopPlayback, bool deferFullView);
    void updatePanelUuids(const std::deque<std::string>& uuids, const std::string& current, bool movePlaybackFrame,
                          bool scrollSplitView, bool stopPlayback, bool deferFullView);
    // The targets become that one uuid.
    void updatePanelUuid(const std::string& uuid, const std::string& current, bool movePlaybackFrame,
                         bool scrollSplitView, bool stopPlayback, bool deferFullView);
    void update();

    const std::string& currentUuid() const { return current_; }
    const std::vector<std::string>& targetUuids() const { return targets_; }

private:
    void setFlags(bool movePlaybackFrame, bool scrollSplitView, bool stopPlayback, bool deferFullView);

    std::string current_;
    std::string previous_;
    std::vector<std::string> targets_;
    std::map<std::string, bool> savedSelection_;
    bool movePlaybackFrame_ = true;
    bool scrollSplitView_ = true;
    bool stopPlayback_ = true;
    bool deferFullView_ = false;
};

// One panel's custom duration in frames.
class SetBasicTimingPanelDurationCommand : public PanelCommand {
public:
    SetBasicTimingPanelDurationCommand(const std::string& panelUuid, int frames);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    int frames_;
    int oldFrames_ = 0;
};

// Renames the listed panels with their files through the workspace's fast
// rename; undo gives back the names they had at exec.
class QRenamePanelsCommand : public Command {
public:
    QRenamePanelsCommand(const std::vector<std::string>& uuids, const std::vector<std::string>& names);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    bool undoable() const override { return true; }
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    std::vector<std::string> uuids_;
    std::vector<std::string> names_;
    std::vector<std::string> oldNames_;
};
