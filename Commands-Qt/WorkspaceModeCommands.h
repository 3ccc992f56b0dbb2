#pragma once
// Switching the workspace between its canvas and stage viewports as one undo
// step: "Canvas Workspace Mode" shows the raster canvas, "Stage Workspace
// Mode" the stage views. Undo returns to the mode that was showing before,
// the welcome page included. The Window menu's "View Mode" entries make them
// and hand them to the workspace's execAndAddUndoPoint.
//
// Both share setWorkSpaceMode, which besides the switch keeps the current
// panel's stage layer and its panel camera focal length up to date. Main
// thread only, inside execAndAddUndoPoint with the command lock held.

#include "Commands/Command.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

class WorkspaceModeCommand : public Command {
public:
    void undo() override { setWorkSpaceMode(m_previousMode); }
    void redo() override { exec(); }
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

    ViewportMode previousMode() const { return m_previousMode; }
    // The switch: nothing while a switch is already running (its own event
    // processing can deliver a second request).
    void setWorkSpaceMode(ViewportMode mode);

protected:
    explicit WorkspaceModeCommand(bool stage) : m_stage(stage) {}

    ViewportMode m_previousMode = ViewportModeNone;

private:
    bool m_stage;
};

class SwitchToCanvasModeCommand : public WorkspaceModeCommand {
public:
    SwitchToCanvasModeCommand() : WorkspaceModeCommand(false) {}
    void exec() override;
    void label(std::string& out) override { out = "Canvas Workspace Mode"; }
};

class SwitchToStageModeCommand : public WorkspaceModeCommand {
public:
    SwitchToStageModeCommand() : WorkspaceModeCommand(true) {}
    void exec() override;
    void label(std::string& out) override { out = "Stage Workspace Mode"; }
};
