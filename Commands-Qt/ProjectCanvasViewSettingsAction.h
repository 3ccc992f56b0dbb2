#pragma once
// The undo step of the canvas view's overlay and guide flags of the project
// settings. It is pushed before the flags change, so it snapshots them when
// the workspace records it; undo snapshots the changed flags first so that
// redo can put them back. Nothing happens without an open project.

#include "Commands/Command.h"

#include <array>

class ProjectSettings;

class ProjectCanvasViewSettingsAction : public Command {
public:
    ProjectCanvasViewSettingsAction() = default;

    void exec() override {}
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Canvas View Settings"; }
    void captureUndo(QWorkspaceWidget* workspace) override;
    void captureRedo() override;

    // The ten flags, in a fixed order.
    using Flags = std::array<bool, 10>;
    static Flags read(const ProjectSettings& settings);
    static void write(ProjectSettings& settings, const Flags& flags);

private:
    void apply(const Flags& flags);

    bool m_captured = false;
    Flags m_before{};
    Flags m_after{};
};
