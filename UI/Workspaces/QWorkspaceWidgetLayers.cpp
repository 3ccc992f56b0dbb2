// QWorkspaceWidget: the canvas layer operations the menus, the layers
// palette and the views ask for. Each checks the layer limit where it adds
// layers and runs one command, so each is one undo step.

#include "UI/Workspaces/QWorkspaceWidget.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "Commands/Canvas/GroupDuplicateLayerCommands.h"
#include "Commands/Canvas/LayerCreationCommands.h"
#include "Commands/Canvas/LayerTreeCommands.h"
#include "Commands/Canvas/RenameLayerCommand.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"

#include <QCoreApplication>

// Turns requests from the user interface into undoable commands on the layers of a canvas. The
// methods check their preconditions first and return without a command when one fails. They then
// pass one command to execAndAddUndoPoint, naming panels and layers by uuid rather than by
// pointer. The limit comes from the application's preferences, with a built-in constant when there
// is no application or no canvas preferences. Duplicating and renaming complete the active tool
// before their command runs.
int QWorkspaceWidget::maxLayers() {
    const Application* application = Application::current();
    const ApplicationPreferences* preferences = application ? application->preferences() : nullptr;
    return preferences && preferences->canvas() ? preferences->canvas()->maxLayers() : CanvasPreferences::kMaxLayers;
}

// Tells the user itself when the limit is met, so callers just return. A null canvas counts as not
// reached, which is why callers test the canvas as well. With a limit of 50, a canvas of 49 layers
// passes even when five are about to be duplicated; one of 50 is refused.
bool QWorkspaceWidget::layerLimitReached(const Canvas* canvas) {
    const int limit = maxLayers();
    // The count before the operation decides, not what the operation adds.
    if (!canvas || canvas->layerCount() < limit)
        return false;
    showMsgBox(WorkspaceMsgBoxCritical, "Error",
               tr("Panel Maximum Total Layers ").toStdString() + std::to_string(limit) + ".");
    return true;
}

void QWorkspaceWidget::newLayer(LayerType type) {
    Canvas* current = canvas();
    if (!current || layerLimitReached(current))
        return;
    if (type == LayerType::Text) {
        // Text layers come with their own command, which does not exist yet.
        logStream() << "QWorkspaceWidget::newLayer: no text layer command, nothing made\n";
        return;
    }
    execAndAddUndoPoint(std::make_shared<NewLayerCommand>(m_panel->uuid()), "");
}

void QWorkspaceWidget::newLayerViaCut(std::shared_ptr<Layer> layer) {
    Canvas* current = canvas();
    // Cutting needs a selection on the canvas. The limit is tested last, so its message box
    // appears only when nothing else would have stopped the operation.
    if (!current || !layer || current->selectionMode() == CanvasSelectionMode::None || layerLimitReached(current))
        return;
    execAndAddUndoPoint(std::make_shared<NewLayerViaCutCommand>(m_panel->uuid(), layer->uuid(), nullptr), "");
}

void QWorkspaceWidget::newLayerViaCopy(std::shared_ptr<Layer> layer) {
    Canvas* current = canvas();
    if (!current || !layer || current->selectionMode() == CanvasSelectionMode::None || layerLimitReached(current))
        return;
    execAndAddUndoPoint(std::make_shared<NewLayerViaCopyCommand>(m_panel->uuid(), layer->uuid(), nullptr), "");
}

void QWorkspaceWidget::newLayerGroup(const std::vector<std::string>& layerUuids) {
    Canvas* current = canvas();
    if (!current || layerLimitReached(current))
        return;
    execAndAddUndoPoint(std::make_shared<NewLayerGroupCommand>(m_panel->uuid(), layerUuids), "");
}

void QWorkspaceWidget::duplicateLayer(const std::vector<std::string>& layerUuids, std::shared_ptr<Panel> panel) {
    if (!panel)
        panel = m_panel;
    if (!panel)
        return;
    // The limit is checked on the canvas of the panel that receives the copies, which need not be
    // the workspace's current panel.
    Canvas* target = panel->canvas(true);
    if (!target || layerLimitReached(target) || layerUuids.empty())
        return;
    const std::shared_ptr<Layer> stage = target->getStageLayer();
    for (const std::string& uuid : layerUuids) {
        // Only the stage layer needs the user's consent. Any answer but OK (1) drops the whole
        // request, including the other layers in the list.
        if (!stage || uuid != stage->uuid())
            continue;
        if (showMsgBox(WorkspaceMsgBoxOkCancel, "", "Are you sure you wish to duplicate the Stage Layer?") != 1)
            return;
    }
    completeTool(true);
    execAndAddUndoPoint(std::make_shared<DuplicateLayerCommand>(layerUuids, panel->uuid(), panel->uuid()), "");
}

bool QWorkspaceWidget::renameLayer(std::shared_ptr<Layer> layer, const QString& name, bool notify) {
    Canvas* current = canvas();
    if (!current || !layer)
        return false;
    const std::string label = name.toStdString();
    // An empty label, the label the layer has already and one that another layer of the canvas
    // carries are refused without a message; the caller learns of it from the false result.
    if (label.empty() || label == layer->label() || current->getLayerViaLabel(label))
        return false;
    completeTool(true);
    execAndAddUndoPoint(std::make_shared<RenameLayerCommand>(m_panel->uuid(), layer->uuid(), label, notify), "");
    return true;
}

void QWorkspaceWidget::deleteLayers(const std::vector<std::string>& layerUuids) {
    Application* application = Application::current();
    Project* project = application ? application->project() : nullptr;
    Canvas* current = canvas();
    if (!project || layerUuids.empty() || !current)
        return;
    // The number of uuids is compared with the layer count, so that a layer remains. On a canvas
    // of three layers, two uuids go through and three bring the message below.
    if (layerUuids.size() < size_t(current->layerCount())) {
        std::shared_ptr<Panel> panel = project->currentPanel();
        if (panel)
            execAndAddUndoPoint(std::make_shared<DeleteLayersCommand>(panel->uuid(), layerUuids, false), "");
        return;
    }
    showMsgBox(WorkspaceMsgBoxCritical, "Error",
               (tr("Quarvel 'Delete Canvas Layers':\n") + tr("Canvas must have at least one layer.")).toStdString());
}

void QWorkspaceWidget::deleteHiddenLayers() {
    Application* application = Application::current();
    Project* project = application ? application->project() : nullptr;
    if (!project)
        return;
    if (std::shared_ptr<Panel> panel = project->currentPanel())
        execAndAddUndoPoint(std::make_shared<DeleteHiddenLayersCommand>(panel->uuid()), "");
}
