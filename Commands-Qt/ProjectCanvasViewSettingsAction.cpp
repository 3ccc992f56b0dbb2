/*
 * Takes and restores a snapshot of ten view flags in the open project's settings. captureUndo
 * fills the old snapshot; undo first takes the new one through captureRedo and then applies the
 * old, and redo applies the new. apply writes the flags and then refreshes the application.
 */
#include "Commands-Qt/ProjectCanvasViewSettingsAction.h"

#include "App/App/Application.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"

namespace {
ProjectSettings* currentSettings() {
    Application* app = CurrentApp();
    Project* project = app ? app->project() : nullptr;
    return project ? project->settings().get() : nullptr;
}
} // namespace

// The position in this list is the only link between a flag and its setter, so a change of order
// or a new flag must be made in write as well.
ProjectCanvasViewSettingsAction::Flags ProjectCanvasViewSettingsAction::read(const ProjectSettings& s) {
    return {s.showActionSafeRegion(), s.showTitleSafeRegion(), s.showCanvasOrigin(),   s.showPanelName(),
            s.showPanelTimeCode(),    s.showPanelFocalLength(), s.showPanelDialogue(), s.showPanelAction(),
            s.showPanelCamera(),      s.showPanelTagColor()};
}

void ProjectCanvasViewSettingsAction::write(ProjectSettings& s, const Flags& f) {
    s.setShowActionSafeRegion(f[0]);
    s.setShowTitleSafeRegion(f[1]);
    s.setShowCanvasOrigin(f[2]);
    s.setShowPanelName(f[3]);
    s.setShowPanelTimeCode(f[4]);
    s.setShowPanelFocalLength(f[5]);
    s.setShowPanelDialogue(f[6]);
    s.setShowPanelAction(f[7]);
    s.setShowPanelCamera(f[8]);
    s.setShowPanelTagColor(f[9]);
}

void ProjectCanvasViewSettingsAction::captureUndo(QWorkspaceWidget*) {
    if (ProjectSettings* settings = currentSettings()) {
        m_before = read(*settings);
        m_captured = true;
    }
}

void ProjectCanvasViewSettingsAction::captureRedo() {
    if (ProjectSettings* settings = currentSettings())
        m_after = read(*settings);
}

void ProjectCanvasViewSettingsAction::apply(const Flags& flags) {
    ProjectSettings* settings = currentSettings();
    // Without a captured snapshot m_before is still all false, and applying it would switch off
    // all ten flags.
    if (!settings || !m_captured)
        return;
    write(*settings, flags);
    if (Application* app = CurrentApp())
        app->updateUI_panelChanged();
}

void ProjectCanvasViewSettingsAction::undo() {
    // Must run before apply, which overwrites the flags that redo needs.
    captureRedo();
    apply(m_before);
}

void ProjectCanvasViewSettingsAction::redo() { apply(m_after); }
