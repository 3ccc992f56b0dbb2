/*
 * Guards layer edits and turns them into undoable commands. An operation first tests its
 * preconditions, then passes a newly allocated command to the workspace; a failed test returns
 * before any command is run, in some cases after a message box. Commands name their panel and
 * layers by uuid rather than by pointer. RenameLayerCommand sends exec, undo and redo through one
 * apply, which looks the layer up again on each run and saves the old label the first time it
 * finds the layer.
 */
#include "UI/Palettes/LayersPaletteOperations.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "Commands/Canvas/GroupDuplicateLayerCommands.h"
#include "Commands/Canvas/LayerCreationCommands.h"
#include "Commands/Canvas/LayerPlace.h"
#include "Commands/Canvas/LayerTreeCommands.h"
#include "Core/Canvas.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QCoreApplication>

namespace LayersPaletteOperations {

namespace {

// Texts are looked up in the QWorkspaceWidget translation context, so their translations must be
// filed under that name.
QString tr(const char* text) { return QCoreApplication::translate("QWorkspaceWidget", text); }

// Without an application, its preferences or their canvas part, the built-in limit applies.
int maxLayers() {
    const ApplicationPreferences* prefs = g_customApplication ? g_customApplication->preferences() : nullptr;
    return prefs && prefs->canvas() ? prefs->canvas()->maxLayers() : CanvasPreferences::kMaxLayers;
}

const std::string& currentPanelUuid(QWorkspaceWidget& workspace) {
    // The function returns a reference, so the empty result needs storage that outlives the call.
    static const std::string none;
    return workspace.panel() ? workspace.panel()->uuid() : none;
}

} // namespace

bool belowLayerLimit(QWorkspaceWidget& workspace, const Canvas& canvas) {
    const int limit = maxLayers();
    // With a limit of 100, a canvas of 99 layers passes and one of 100 raises the box.
    if (canvas.layerCount() < limit)
        return true;
    const QString text = tr("Panel Maximum Total Layers ") + QString::number(limit) + QStringLiteral(".");
    workspace.showMsgBox(WorkspaceMsgBoxCritical, tr("Error").toStdString(), text.toStdString());
    return false;
}

void newLayer(QWorkspaceWidget& workspace, LayerType type) {
    Canvas* canvas = workspace.canvas();
    if (!canvas || !belowLayerLimit(workspace, *canvas))
        return;
    // Text layers need their own command, which comes with the text layer
    // model's interface; until then only bitmap layers are made here.
    if (type == LayerType::Text)
        return;
    workspace.execAndAddUndoPoint(new NewLayerCommand(currentPanelUuid(workspace)), "");
}

void newLayerViaCopy(QWorkspaceWidget& workspace, const std::shared_ptr<Layer>& layer) {
    Canvas* canvas = workspace.canvas();
    // The selection is tested before the limit, so a request without one ends silently even on a
    // full canvas.
    if (!canvas || !layer || canvas->selectionMode() == CanvasSelectionMode::None)
        return;
    if (!belowLayerLimit(workspace, *canvas))
        return;
    workspace.execAndAddUndoPoint(new NewLayerViaCopyCommand(currentPanelUuid(workspace), layer->uuid(), nullptr),
                                  "");
}

void newLayerViaCut(QWorkspaceWidget& workspace, const std::shared_ptr<Layer>& layer) {
    Canvas* canvas = workspace.canvas();
    if (!canvas || !layer || canvas->selectionMode() == CanvasSelectionMode::None)
        return;
    if (!belowLayerLimit(workspace, *canvas))
        return;
    workspace.execAndAddUndoPoint(new NewLayerViaCutCommand(currentPanelUuid(workspace), layer->uuid(), nullptr),
                                  "");
}

void newLayerGroup(QWorkspaceWidget& workspace, const std::vector<std::string>& layerUuids) {
    Canvas* canvas = workspace.canvas();
    if (!canvas || !belowLayerLimit(workspace, *canvas))
        return;
    workspace.execAndAddUndoPoint(new NewLayerGroupCommand(currentPanelUuid(workspace), layerUuids), "");
}

void duplicateLayer(QWorkspaceWidget& workspace, const std::vector<std::string>& layerUuids,
                    std::shared_ptr<Panel> panel) {
    if (!panel)
        panel = workspace.panel();
    if (!panel)
        return;
    Canvas* canvas = panel->canvas(true);
    if (!canvas || !belowLayerLimit(workspace, *canvas) || layerUuids.empty())
        return;
    const std::shared_ptr<Layer> stage = canvas->getStageLayer();
    for (const std::string& uuid : layerUuids) {
        // Only the stage layer needs consent. Cancelling drops the whole request, the other layers
        // included, and no command has been run by then.
        if (!stage || uuid != stage->uuid())
            continue;
        const int answer = workspace.showMsgBox(WorkspaceMsgBoxOkCancel, std::string(),
                                                tr("Are you sure you wish to duplicate the Stage Layer?").toStdString());
        if (answer != 1)
            return;
    }
    // Done after the last check, so a refused or cancelled request does not complete the current
    // tool.
    workspace.completeTool(true);
    workspace.execAndAddUndoPoint(new DuplicateLayerCommand(layerUuids, panel->uuid(), panel->uuid()), "");
}

bool renameLayer(QWorkspaceWidget& workspace, const std::shared_ptr<Layer>& layer, const QString& name,
                 bool notify) {
    Canvas* canvas = workspace.canvas();
    if (!canvas || !layer)
        return false;
    const std::string label = name.toStdString();
    if (label.empty() || label == layer->label())
        return false;
    const std::shared_ptr<Layer> bearer = canvas->getLayerViaLabel(label);
    if (bearer && bearer != layer)
        return false;
    workspace.completeTool(true);
    workspace.execAndAddUndoPoint(new RenameLayerCommand(currentPanelUuid(workspace), layer->uuid(), label, notify),
                                  "");
    return true;
}

void deleteLayers(QWorkspaceWidget& workspace, const std::vector<std::string>& layerUuids) {
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    Canvas* canvas = workspace.canvas();
    if (!project || layerUuids.empty() || !canvas)
        return;
    // Of 3 layers, a list of 2 is deleted, while a list of 3 fails 3 < 3 and gets the box.
    if (int(layerUuids.size()) < canvas->layerCount()) {
        workspace.execAndAddUndoPoint(new DeleteLayersCommand(currentPanelUuid(workspace), layerUuids, false), "");
        return;
    }
    const QString text = tr("Quarvel 'Delete Canvas Layers':\n") + tr("Canvas must have at least one layer.");
    workspace.showMsgBox(WorkspaceMsgBoxCritical, tr("Error").toStdString(), text.toStdString());
}

void deleteHiddenLayers(QWorkspaceWidget& workspace) {
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    if (!project || !workspace.panel())
        return;
    workspace.execAndAddUndoPoint(new DeleteHiddenLayersCommand(currentPanelUuid(workspace)), "");
}

} // namespace LayersPaletteOperations

RenameLayerCommand::RenameLayerCommand(const std::string& panelUuid, const std::string& layerUuid,
                                       const std::string& newLabel, bool notify)
    : PanelCommand(panelUuid), layerUuid_(layerUuid), newLabel_(newLabel), notify_(notify) {}

void RenameLayerCommand::apply(Operation operation, const std::string& text, bool notify) {
    Canvas* canvas = canvasFor(operation);
    if (!canvas)
        return;
    const std::shared_ptr<Layer> layer = canvas->getLayer(layerUuid_);
    // When the layer is gone the label step is skipped, but the log line and any requested
    // notification still follow.
    if (layer) {
        // The old label is read once only. On undo, text is a reference to oldLabel_ itself, so
        // reading the label again would overwrite both with the new one and undo would change
        // nothing.
        if (!captured_) {
            oldLabel_ = layer->label();
            captured_ = true;
        }
        layer->setLabel(text);
        setPanelChangedSinceSave();
    }
    logStream() << "RenameLayerCommand " << layerUuid_ << " " << text << std::endl;
    if (notify)
        notifyPanelChanged();
}

// The caller's notify choice counts for exec only; undo and redo ask for the notification
// regardless.
void RenameLayerCommand::exec() { apply(Operation::Exec, newLabel_, notify_); }

void RenameLayerCommand::undo() {
    // Nothing was captured if exec found no canvas or no layer, so there is no label to restore.
    if (captured_)
        apply(Operation::Undo, oldLabel_, true);
}

void RenameLayerCommand::redo() { apply(Operation::Redo, newLabel_, true); }

void RenameLayerCommand::label(std::string& out) { out = "Rename Layer"; }
