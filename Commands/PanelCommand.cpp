/*
 * Gives commands that edit one panel their access to it. The panel is looked up by uuid on each
 * call, and its canvas or stage is loaded through the project-panel manager if it is not in
 * memory. canvasFor also resets the status of the operation that is starting and reports a failed
 * load, while redoByExec lets a derived command use its exec as redo without losing the result of
 * the first run.
 */
#include "Commands/PanelCommand.h"

#include "App/App/Application.h"
#include "App/App/ProjectPanelManager.h"
#include "App/App/Workspace.h"
#include "Core/Panel.h"
#include "Core/Project.h"

PanelCommand::PanelCommand(const std::string& panelUuid) : panelUuid_(panelUuid) {}

PanelCommand::~PanelCommand() = default;

void PanelCommand::captureUndo(QWorkspaceWidget*) {}

void PanelCommand::captureRedo() {}

std::shared_ptr<Panel> PanelCommand::panel() const {
    Application* app = Application::current();
    if (!app) return nullptr;
    Project* project = app->project();
    if (!project) return nullptr;
    return project->panel(panelUuid_);
}

// A canvas already in memory is returned at once, and with load false nothing else is tried.
// Otherwise the manager loads the canvas alone; stage() passes the two flags the other way round.
Canvas* PanelCommand::canvas(bool load) const {
    std::shared_ptr<Panel> p = panel();
    if (!p) return nullptr;
    if (p->canvasLoaded()) return p->canvas(true);
    if (!load) return nullptr;
    // Application::current() needs no check here, because panel() could not have found a panel
    // without an application.
    ProjectPanelManager* manager = Application::current()->projectPanelManager();
    if (!manager) return nullptr;
    std::string errors;
    manager->loadPanel(panelUuid_, true, false, errors);
    // Success is judged by whether the canvas is now in memory; the error text is not passed on,
    // and canvasFor writes its own message.
    return p->canvasLoaded() ? p->canvas(true) : nullptr;
}

Stage* PanelCommand::stage(bool load) const {
    std::shared_ptr<Panel> p = panel();
    if (!p) return nullptr;
    if (p->stageLoaded()) return p->stage(true);
    if (!load) return nullptr;
    ProjectPanelManager* manager = Application::current()->projectPanelManager();
    if (!manager) return nullptr;
    std::string errors;
    manager->loadPanel(panelUuid_, false, true, errors);
    return p->stageLoaded() ? p->stage(true) : nullptr;
}

void PanelCommand::setPanelChangedSinceSave() {
    if (std::shared_ptr<Panel> p = panel()) p->setChangedSinceSave(true);
}

void PanelCommand::setPanelCanvasPreviewChanged() {
    if (std::shared_ptr<Panel> p = panel()) p->setCanvasPreviewChanged(true);
}

void PanelCommand::setPanelStagePreviewChanged() {
    if (std::shared_ptr<Panel> p = panel()) p->setStagePreviewChanged(true);
}

void PanelCommand::generatePanelPreview() {
    Application* app = Application::current();
    if (!app) return;
    Workspace* workspace = app->currentWorkspace();
    if (!workspace) return;
    std::shared_ptr<Panel> p = panel();
    workspace->generatePanelPreview(p, false);
}

Canvas* PanelCommand::canvasFor(Operation operation) {
    // Each run reports afresh: an earlier failure is not this run's.
    switch (operation) {
    case Operation::Exec:
        successExec_ = true;
        msgExec_.clear();
        break;
    case Operation::Undo:
        successUndo_ = true;
        msgUndo_.clear();
        break;
    case Operation::Redo:
        successRedo_ = true;
        msgRedo_.clear();
        break;
    }
    // The second lookup tells two kinds of null apart: a panel that no longer exists leaves the
    // operation marked successful, while an existing panel without a canvas marks it failed.
    Canvas* c = canvas(true);
    if (c) return c;
    std::shared_ptr<Panel> p = panel();
    if (!p) return nullptr;
    std::string text = "The canvas of panel \"" + p->name() + "\" could not be loaded.\n";
    switch (operation) {
    case Operation::Exec:
        successExec_ = false;
        msgExec_ += text;
        break;
    case Operation::Undo:
        successUndo_ = false;
        msgUndo_ += text;
        break;
    case Operation::Redo:
        successRedo_ = false;
        msgRedo_ += text;
        break;
    }
    return nullptr;
}

// exec() writes its outcome to the exec fields, so these are put aside, the outcome is copied to
// the redo fields and the old values return. After a good exec and a failing redo, successExec_ is
// still true and successRedo_ is false.
void PanelCommand::redoByExec() {
    const bool keptSuccess = successExec_;
    std::string keptMessage;
    // The swap also leaves msgExec_ empty, so an exec() that only appends cannot carry the old
    // message into the redo's.
    keptMessage.swap(msgExec_);
    successExec_ = true;
    exec();
    successRedo_ = successExec_;
    msgRedo_ = msgExec_;
    successExec_ = keptSuccess;
    msgExec_.swap(keptMessage);
}
