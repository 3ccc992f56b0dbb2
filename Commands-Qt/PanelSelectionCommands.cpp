/*
 * Makes three panel edits undoable: switching the current panel with its selection, renaming
 * several panels, and setting one panel's duration. Each exec records the old state before it
 * changes that state, and redo goes through exec, so the record is taken afresh. For a selection,
 * exec records and then calls update, which does the switch; the updatePanelUuids overloads go
 * straight to update and leave the record alone. Workspace and project are looked up on each run,
 * and a method returns early without those it needs.
 */
#include "Commands-Qt/PanelSelectionCommands.h"

#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/CurrentApplication.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <cmath>

namespace {

// Selection commands run nested when a panel switch makes another one; the
// depth stops a switch that keeps re-entering itself.
int s_setCurrentPanelDepth = 0;
constexpr int kMaxSetCurrentPanelDepth = 15;

QCanvasGLWidget* activeCanvasWidget(QWorkspaceWidget* workspace)
{
    WorkspaceGL* gl = workspace->gl();
    QCanvasViewWidget* view = gl ? gl->canvasViewWidget() : nullptr;
    return view ? view->activeGLWidget() : nullptr;
}

// In the stage view a panel whose model files are missing is shown only
// when the user goes on past the question.
bool assetsAccepted(QWorkspaceWidget& workspace, const std::shared_ptr<Panel>& panel)
{
    // The order matters: the asset check runs only for an existing panel in stage mode. A null
    // panel counts as accepted, so callers still test the pointer before showing it.
    return !panel || workspace.viewportMode() != ViewportModeStage || workspace.checkStageAssetReferences(panel);
}

} // namespace

SetCurrentPanelCommand::SetCurrentPanelCommand(const std::string& uuid, bool movePlaybackFrame, bool scrollSplitView,
                                               bool stopPlayback, bool deferFullView)
    : current_(uuid), targets_{uuid}
{
    setFlags(movePlaybackFrame, scrollSplitView, stopPlayback, deferFullView);
}

SetCurrentPanelCommand::SetCurrentPanelCommand(const std::vector<std::string>& uuids, const std::string& current,
                                               bool movePlaybackFrame, bool scrollSplitView, bool stopPlayback,
                                               bool deferFullView)
    : current_(current), targets_(uuids)
{
    setFlags(movePlaybackFrame, scrollSplitView, stopPlayback, deferFullView);
}

SetCurrentPanelCommand::SetCurrentPanelCommand(const std::deque<std::string>& uuids, const std::string& current,
                                               bool movePlaybackFrame, bool scrollSplitView, bool stopPlayback,
                                               bool deferFullView)
    : current_(current), targets_(uuids.begin(), uuids.end())
{
    setFlags(movePlaybackFrame, scrollSplitView, stopPlayback, deferFullView);
}

void SetCurrentPanelCommand::setFlags(bool movePlaybackFrame, bool scrollSplitView, bool stopPlayback,
                                      bool deferFullView)
{
    movePlaybackFrame_ = movePlaybackFrame;
    scrollSplitView_ = scrollSplitView;
    stopPlayback_ = stopPlayback;
    deferFullView_ = deferFullView;
}

void SetCurrentPanelCommand::exec()
{
    // Fifteen switches can be open inside one another: the fifteenth sees a depth of 14 and runs,
    // a sixteenth sees 15 and is refused.
    if (s_setCurrentPanelDepth >= kMaxSetCurrentPanelDepth) {
        logStream() << "SetCurrentPanelCommand: OVERFLOW! " << s_setCurrentPanelDepth
                    << "  --------------------------\n";
        current_.clear();
        return;
    }
    QWorkspaceWidget* workspace = currentWorkspace();
    Project* project = openProject();
    if (current_.empty() || !workspace || !project)
        return;
    // The panel on show wins over the project's current uuid. Both values must be read before
    // update, which clears the live selection; savedSelection_ is a separate copy.
    previous_ = workspace->panel() ? workspace->panel()->uuid() : project->currentPanelUuid();
    savedSelection_ = project->currentSelectedPanelsUuids();
    update();
}

// Leaves previous_ and savedSelection_ untouched. If exec went from panel A to B and the command
// is then updated to C, undo returns to A and redo goes to C.
void SetCurrentPanelCommand::update()
{
    QWorkspaceWidget* workspace = currentWorkspace();
    Project* project = openProject();
    if (current_.empty() || !workspace || !project)
        return;
    // A step taken during a play ends it before this command's panel is
    // shown; the panel the play was showing is not made current on the way,
    // or its own selection step would fold into this one and replace it.
    if (stopPlayback_ && workspace->playbackActive())
        workspace->stopPlayback(false);
    workspace->completeTool(stopPlayback_);
    std::shared_ptr<Panel> panel = project->panel(current_);
    // This return comes before the current uuid and the selection are written, so a refusal keeps
    // both.
    if (!assetsAccepted(*workspace, panel))
        return;
    project->setCurrentPanelUuid(current_, movePlaybackFrame_, true);
    // A reference, so the edits below reach the project itself. current_ is selected even if
    // targets_ leaves it out, and duplicates share one key: targets A, A and an empty one with
    // current C select A and C.
    std::map<std::string, bool>& selection = project->currentSelectedPanelsUuids();
    selection.clear();
    selection[current_] = true;
    for (const std::string& uuid : targets_) {
        if (!uuid.empty())
            selection[uuid] = true;
    }
    project->setChangedSinceSave(true);
    // Counted before setPanel, since the switch can run another selection command while this one
    // is still active.
    ++s_setCurrentPanelDepth;

    if (scrollSplitView_) {
        if (QCanvasGLWidget* canvas = activeCanvasWidget(workspace)) {
            const int o = canvas->splitOffsetIdx();
            const int k = canvas->layoutModePanelCount();
            const int w = canvas->layoutModePanelWidth();
            const int h = canvas->layoutModePanelHeight();
            const int i = project->panelIdx(current_);
            const int n = int(project->panelCount());
            // The last panel, when already in view, moves the view by one only from the last slot.
            // With o = 8, k = 12 and n = 20, panel 19 is at 8 + 12 - 1, so the offset becomes 9;
            // at offset 9 nothing moves any more.
            if (i == n - 1 && o <= i && i < o + k) {
                if (i == o + k - 1)
                    canvas->setSplitPanelOffsetIdx(o + 1);
            } else if (i != -1) {
                // Leaves about half the view before the panel. With w = 4 and h = 3 that is 2 + 2
                // * 4 = 10 panels, so panel 25 gives offset 15, while panel 5 gives -5, which
                // becomes 0.
                const int offset = i - (int(std::ceil(w * 0.5)) + int(std::ceil(h * 0.5)) * w);
                canvas->setSplitPanelOffsetIdx(offset < 1 ? 0 : offset);
            }
        }
    }
    // An unknown uuid has still become current and selected above; only the view keeps its panel.
    if (panel)
        workspace->setPanel(panel, true, false, deferFullView_, false);
    s_setCurrentPanelDepth = 0;
}

void SetCurrentPanelCommand::updatePanelUuids(const std::vector<std::string>& uuids, const std::string& current,
                                              bool movePlaybackFrame, bool scrollSplitView, bool stopPlayback,
                                              bool deferFullView)
{
    targets_ = uuids;
    current_ = current;
    setFlags(movePlaybackFrame, scrollSplitView, stopPlayback, deferFullView);
    update();
}

void SetCurrentPanelCommand::updatePanelUuids(const std::deque<std::string>& uuids, const std::string& current,
                                              bool movePlaybackFrame, bool scrollSplitView, bool stopPlayback,
                                              bool deferFullView)
{
    updatePanelUuids(std::vector<std::string>(uuids.begin(), uuids.end()), current, movePlaybackFrame,
                     scrollSplitView, stopPlayback, deferFullView);
}

void SetCurrentPanelCommand::updatePanelUuid(const std::string& uuid, const std::string& current,
                                             bool movePlaybackFrame, bool scrollSplitView, bool stopPlayback,
                                             bool deferFullView)
{
    updatePanelUuids(std::vector<std::string>{uuid}, current, movePlaybackFrame, scrollSplitView, stopPlayback,
                     deferFullView);
}

void SetCurrentPanelCommand::undo()
{
    QWorkspaceWidget* workspace = currentWorkspace();
    Project* project = openProject();
    // A command that refused to run (too deeply nested) has nothing to go back to.
    if (!workspace || !project || (previous_.empty() && savedSelection_.empty()))
        return;
    // Undo ends a running play whatever stopPlayback_ says, unlike update.
    if (workspace->playbackActive())
        workspace->stopPlayback(false);
    workspace->completeTool(true);
    std::shared_ptr<Panel> panel = project->panel(previous_);
    if (!assetsAccepted(*workspace, panel))
        return;
    project->setCurrentPanelUuid(previous_, movePlaybackFrame_, true);
    // An empty saved map is not written back, so the selection then stays as it is.
    if (!savedSelection_.empty())
        project->currentSelectedPanelsUuids() = savedSelection_;
    project->setChangedSinceSave(true);
    if (panel) {
        if (scrollSplitView_) {
            // Undo passes the panel's own index as the offset, without the centring done in
            // update.
            const int index = project->panelIdx(previous_);
            QCanvasGLWidget* canvas = activeCanvasWidget(workspace);
            if (canvas && index != -1)
                canvas->setSplitPanelOffsetIdx(index);
        }
        workspace->setPanel(panel, true, false, deferFullView_, false);
    }
}

void SetCurrentPanelCommand::redo()
{
    exec();
}

void SetCurrentPanelCommand::label(std::string& out)
{
    out = "Select Panels";
}

QRenamePanelsCommand::QRenamePanelsCommand(const std::vector<std::string>& uuids, const std::vector<std::string>& names)
    : uuids_(uuids), names_(names)
{
}

void QRenamePanelsCommand::exec()
{
    QWorkspaceWidget* workspace = currentWorkspace();
    Project* project = openProject();
    if (!workspace || !project)
        return;
    // Redo comes through here too; without the clear, names would pile up and no longer match
    // uuids_.
    oldNames_.clear();
    for (const std::string& uuid : uuids_) {
        std::shared_ptr<Panel> panel = project->panel(uuid);
        // A missing panel gets an empty entry to keep the indexes paired: for A, a missing panel
        // and C the list holds A's name, an empty string and C's name.
        oldNames_.push_back(panel ? panel->name() : std::string());
    }
    workspace->renamePanelsFast(uuids_, names_, false);
    g_customApplication->updateUI_projectChanged();
}

void QRenamePanelsCommand::undo()
{
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!workspace || !openProject())
        return;
    workspace->renamePanelsFast(uuids_, oldNames_, false);
    g_customApplication->updateUI_projectChanged();
}

void QRenamePanelsCommand::redo()
{
    exec();
}

void QRenamePanelsCommand::label(std::string& out)
{
    out = "Rename Panels";
}

SetBasicTimingPanelDurationCommand::SetBasicTimingPanelDurationCommand(const std::string& panelUuid, int frames)
    : PanelCommand(panelUuid), frames_(frames)
{
}

void SetBasicTimingPanelDurationCommand::exec()
{
    Project* project = openProject();
    std::shared_ptr<ProjectSettings> settings = project ? project->settings() : nullptr;
    if (!settings)
        return;
    // Must come before the write below: with 24 frames stored and frames_ at 48, undo has to write
    // 24.
    oldFrames_ = settings->customTimingPanelDuration(panelUuid_);
    settings->setCustomTimingPanelDuration(panelUuid_, frames_);
    settings->updateTimingPanelDurationsList();
    // The workspace alone: the palette that made the edit refreshes itself.
    if (QWorkspaceWidget* workspace = currentWorkspace())
        workspace->updateUI_projectChanged();
}

void SetBasicTimingPanelDurationCommand::undo()
{
    Project* project = openProject();
    std::shared_ptr<ProjectSettings> settings = project ? project->settings() : nullptr;
    if (!settings)
        return;
    settings->setCustomTimingPanelDuration(panelUuid_, oldFrames_);
    settings->updateTimingPanelDurationsList();
    g_customApplication->updateUI_projectChanged();
}

// exec refreshes the workspace alone, so redo adds the application-wide refresh for an edit that
// no palette has just made.
void SetBasicTimingPanelDurationCommand::redo()
{
    exec();
    g_customApplication->updateUI_projectChanged();
}

void SetBasicTimingPanelDurationCommand::label(std::string& out)
{
    out = "Set Panel Timing Duration";
}
