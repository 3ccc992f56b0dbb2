#pragma once
// Steps the canvas commands share: asking the current workspace to re-render
// or thumbnail a layer, copying a layer for undo, and keeping copies of a
// range of tiles that an edit may overwrite so that undo can put them back.

#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "Base/Rect2D.h"
#include "Core/Layer.h"

class Canvas;
class PanelCommand;

namespace CanvasCommandSteps {

// Each does nothing without an application or a workspace.
void render(const Canvas& canvas, const std::shared_ptr<Layer>& layer);
void renderAll(const Canvas& canvas);
void thumbnail(std::shared_ptr<Layer> layer);
// Application::updateUI_canvasChanged.
void notifyCanvasChanged();

// The usual end of a canvas edit: the panel changed since save, its canvas
// preview changed and regenerated, then Application::updateUI_panelChanged.
void endCanvasEdit(PanelCommand& command);

// A deep copy that keeps the uuid and lists the same children.
std::shared_ptr<Layer> copyLayer(const Layer& layer);

// Tile columns floor(x0 / 128) to ceil(x1 / 128) and rows floor(y0 / 128)
// to ceil(y1 / 128), ends included: one column or row more than the pixels
// may touch. Empty for an empty or infinite rectangle.
struct TileRange {
    int column0 = 0;
    int column1 = -1;
    int row0 = 0;
    int row1 = -1;

    static TileRange of(const G3D::Rect2D& rect);
    bool isEmpty() const { return column0 > column1 || row0 > row1; }
    // The larger start and the smaller end in each direction.
    TileRange clippedTo(const TileRange& other) const;
    // "c0:c1 x r0:r1".
    std::string text() const;
};

// Copies of a layer's tiles taken before an edit, in recording order; null
// where the layer had no tile or an empty one.
struct TileSnapshot {
    std::deque<std::pair<int, int>> keys;
    std::deque<std::shared_ptr<Tile>> tiles;

    // Columns in the outer loop, rows inside.
    void record(const Layer& layer, const TileRange& range);
    // Only the keys of which keep(column, row) is true.
    void recordKey(const Layer& layer, int column, int row);
    // Inserts a fresh copy of every saved tile and removes the tiles whose
    // entry is null; the snapshot stays usable for another undo.
    void restore(Layer& layer) const;
    void clear();
    bool empty() const { return keys.empty(); }
};

} // namespace CanvasCommandSteps
