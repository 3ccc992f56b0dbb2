#pragma once
// A command that edits one panel. It holds the panel by uuid, never by
// pointer, so it stays valid in the undo queue while the panel manager unloads
// and reloads the panel's canvas and stage between undo steps.

#include <memory>
#include <string>

#include "Commands/Command.h"

class Canvas;
class Panel;
class Stage;

class PanelCommand : public Command {
public:
    explicit PanelCommand(const std::string& panelUuid);
    ~PanelCommand() override;

    void captureUndo(QWorkspaceWidget* workspace) override;
    void captureRedo() override;

    const std::string& panelUuid() const { return panelUuid_; }

    // The panel of the open project with this uuid; empty without one.
    std::shared_ptr<Panel> panel() const;
    // The panel's canvas or stage; with load true a part that is not in memory
    // is loaded through the project-panel manager first. Null when there is
    // no panel, no manager or the load failed.
    Canvas* canvas(bool load) const;
    Stage* stage(bool load) const;

    void setPanelChangedSinceSave();
    void setPanelCanvasPreviewChanged();
    void setPanelStagePreviewChanged();
    // Asks the current workspace, when there is one, to regenerate the preview.
    void generatePanelPreview();

protected:
    enum class Operation { Exec, Undo, Redo };

    // canvas(true) for one operation. When the panel exists but its canvas
    // cannot be loaded, the operation is reported as failed: an undo or redo
    // that silently did nothing would leave the history out of step with the
    // canvas. A panel that is gone reports nothing.
    Canvas* canvasFor(Operation operation);
    // Runs exec() as the redo and reports a failure of it as the redo's.
    void redoByExec();

    // Set by the constructor and never changed; a command that creates its
    // panel makes the uuid before calling the base constructor.
    std::string panelUuid_;
};
