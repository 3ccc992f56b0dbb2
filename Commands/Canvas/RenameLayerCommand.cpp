/*
 * Sets a layer's label; exec, undo and redo all go through apply and differ in the text, the
 * operation and whether they notify.
 */
#include "Commands/Canvas/RenameLayerCommand.h"

#include "Commands/Canvas/LayerPlace.h"
#include "Core/Canvas.h"
#include "Core/Log.h"

RenameLayerCommand::RenameLayerCommand(const std::string& panelUuid, const std::string& layerUuid,
                                       const std::string& newLabel, bool notify)
    : PanelCommand(panelUuid), layerUuid_(layerUuid), newLabel_(newLabel), notify_(notify) {}

void RenameLayerCommand::apply(Operation operation, const std::string& text, bool notify) {
    Canvas* canvas = canvasFor(operation);
    if (!canvas) return;
    const std::shared_ptr<Layer> layer = canvas->getLayer(layerUuid_);
    if (layer) {
        // Read before setLabel overwrites it, and just once. If the layer was missing at exec, a
        // later redo that finds it takes the label then.
        if (!captured_) {
            oldLabel_ = layer->label();
            captured_ = true;
        }
        layer->setLabel(text);
        setPanelChangedSinceSave();
    }
    logStream() << "RenameLayerCommand " << layerUuid_ << " " << text << std::endl;
    if (notify) notifyPanelChanged();
}

void RenameLayerCommand::exec() { apply(Operation::Exec, newLabel_, notify_); }

void RenameLayerCommand::undo() {
    // Without a captured label no rename has happened, and oldLabel_ would blank the name.
    if (captured_) apply(Operation::Undo, oldLabel_, true);
}

void RenameLayerCommand::redo() { apply(Operation::Redo, newLabel_, true); }

void RenameLayerCommand::label(std::string& out) { out = "Rename Layer"; }
