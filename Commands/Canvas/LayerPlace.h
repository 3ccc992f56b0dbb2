#pragma once
// Where a layer sits in the tree, recorded while it is there and restored
// after it was taken out: the sibling directly above it (the layer goes back
// below it), or its parent group when it is the group's first child (the
// layer goes back to the top of the group). A reference that is no longer
// on the canvas, the root's uuid included, puts the layer at the top of the
// root.

#include <memory>
#include <string>
#include <vector>

#include "Core/Canvas.h"

struct LayerPlace {
    std::string referenceUuid;
    bool intoGroup = true;
};

// The place of a layer in its parent; the top of the root without a parent.
LayerPlace layerPlaceOf(const Layer& layer);

// Canvas::addLayer(layer, reference, true, flag).
void restoreLayerPlace(Canvas& canvas, const std::shared_ptr<Layer>& layer, const LayerPlace& place);

// Every layer below the root in tree order: a group before its children,
// top first (the order of the flat list, taken from the tree itself).
std::vector<std::shared_ptr<Layer>> layersInTreeOrder(const Canvas& canvas);

// The current layer and the selection, as commands keep them for undo.
struct LayerSelectionState {
    std::string currentLayerUuid;
    SelectedLayerMap selection;
    // Nothing is put back before a capture: an execution that stopped early
    // must not have its undo clear the selection.
    bool captured = false;

    void capture(Canvas& canvas);
    // Makes the saved layer current alone, then puts the saved selection back.
    void restore(Canvas& canvas) const;
    void clear();
};

// The steps every layer command shares with the interface: the panel-changed
// notification and completing the current tool; both do nothing without an
// application or workspace.
void notifyPanelChanged();
void completeTool();
