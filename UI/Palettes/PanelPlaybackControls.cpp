/*
 * Carries out the playback controls on the open project and current workspace, and does nothing
 * when what a control needs is absent. Frame, interval, loop and mute are written straight to the
 * project settings, followed by an interface update. Panel jumps and the playback type go through
 * the workspace widget as undoable steps.
 */
#include "UI/Palettes/PanelPlaybackControls.h"

#include "Commands-Qt/PanelOrderCommands.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

namespace PanelPlaybackControls {

namespace {

// Makes the panel current as a selection step that also moves the frame.
void jumpTo(Project& project, size_t index)
{
    std::shared_ptr<Panel> panel = project.panel(index);
    QWorkspaceWidget* widget = currentWorkspace();
    if (!playing() && panel && widget && panel->uuid() != project.currentPanelUuid())
        widget->setPanelUndoable(panel->uuid(), true, true, true, true);
}

} // namespace

bool playing()
{
    QWorkspaceWidget* widget = currentWorkspace();
    return widget && widget->playbackActive();
}

void togglePlayback()
{
    if (QWorkspaceWidget* widget = currentWorkspace())
        widget->setPlaybackActive(!widget->playbackActive());
}

void rewind()
{
    Project* project = openProject();
    if (!project || !project->settings())
        return;
    // The frame is set even when the jump below is skipped, as it is during playback or when the
    // first panel is already current.
    project->settings()->setCurrentFrame(0);
    if (project->panelCount() > 0)
        jumpTo(*project, 0);
    g_customApplication->updateUI_projectChanged();
}

void fastForward()
{
    Project* project = openProject();
    if (!project)
        return;
    // The count test also keeps the index from dropping below zero in an empty project.
    if (project->panelCount() > 0)
        jumpTo(*project, project->panelCount() - 1);
    g_customApplication->updateUI_projectChanged();
}

void setFramesPerPanel(double value)
{
    Project* project = openProject();
    std::shared_ptr<ProjectSettings> settings = project ? project->settings() : nullptr;
    if (!settings || value == double(settings->fixedPlaybackFrameInterval()))
        return;
    // At least 1, because the frame is divided by it next.
    const int old = std::max(1, int(settings->fixedPlaybackFrameInterval()));
    // Rescales the frame so the position stays on the same panel: frame 24 at interval 12 becomes
    // 48 at interval 24. This has to use the old interval, so it comes before the new one is
    // stored.
    settings->setCurrentFrame(int32_t(double(settings->currentFrame() / old) * value));
    settings->setFixedPlaybackFrameInterval(int32_t(value));
    settings->updateTimingPanelDurationsList();
    g_customApplication->updateUI_panelChanged();
}

void setLoop(bool on)
{
    Project* project = openProject();
    // An unchanged value returns early, which spares a needless project update.
    if (!project || !project->settings() || project->settings()->playbackLoop() == on)
        return;
    project->settings()->setPlaybackLoop(on);
    g_customApplication->updateUI_projectChanged();
}

void setAudioMute(bool on)
{
    Project* project = openProject();
    if (!project || !project->settings() || project->settings()->audioMute() == on)
        return;
    project->settings()->setAudioMute(on);
    g_customApplication->updateUI_projectChanged();
}

void setPlaybackType(ProjectPlaybackType type)
{
    QWorkspaceWidget* widget = currentWorkspace();
    if (openProject() && widget)
        widget->execAndAddUndoPoint(new SetPlaybackTypeCommand(type), "");
}

} // namespace PanelPlaybackControls
