/*
 * Small helpers that canvas commands use around an edit: requests to the current workspace, the
 * closing calls of an edit, and tile copies for undo. An edit can turn a rectangle into a
 * TileRange, clip it, record that range in a TileSnapshot before it writes, and call restore to
 * undo. A snapshot holds two lists matched by index, so keys and tiles must grow and be cleared
 * together.
 */
#include "Commands/Canvas/CanvasCommandSteps.h"

#include <algorithm>
#include <cmath>

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "Commands/Canvas/LayerPlace.h"
#include "Commands/PanelCommand.h"
#include "Core/Canvas.h"
#include "Core/Tile.h"

namespace CanvasCommandSteps {

namespace {

Workspace* workspace() {
    Application* app = Application::current();
    return app ? app->currentWorkspace() : nullptr;
}

// Tile coordinates are 16-bit in a tile key.
int tileIndex(double value) {
    // Clamped before the cast, since converting an out-of-range double to int is undefined: 1e9
    // becomes 32767.
    return static_cast<int>(std::clamp(value, -32768.0, 32767.0));
}

} // namespace

void render(const Canvas& canvas, const std::shared_ptr<Layer>& layer) {
    if (Workspace* w = workspace()) w->canvasRendererAddToQueue(&canvas, layer);
}

void renderAll(const Canvas& canvas) {
    if (Workspace* w = workspace()) w->canvasRendererAddToQueue(&canvas);
}

void thumbnail(std::shared_ptr<Layer> layer) {
    if (Workspace* w = workspace()) w->generateLayerPreview(layer);
}

void notifyCanvasChanged() {
    if (Application* app = Application::current()) app->updateUI_canvasChanged();
}

void endCanvasEdit(PanelCommand& command) {
    command.setPanelChangedSinceSave();
    command.setPanelCanvasPreviewChanged();
    command.generatePanelPreview();
    notifyPanelChanged();
}

std::shared_ptr<Layer> copyLayer(const Layer& layer) { return std::make_shared<Layer>(layer, true, false); }

TileRange TileRange::of(const G3D::Rect2D& rect) {
    TileRange range;
    if (!rect.isFinite()) return range;
    const double size = Tile::kSize;
    // With 128-pixel tiles, x from 0 to 256 gives columns 0 to 2, although the pixels end in
    // column 1.
    range.column0 = tileIndex(std::floor(rect.x0() / size));
    range.column1 = tileIndex(std::ceil(rect.x1() / size));
    range.row0 = tileIndex(std::floor(rect.y0() / size));
    range.row1 = tileIndex(std::ceil(rect.y1() / size));
    return range;
}

// Ranges that do not meet come out reversed, which isEmpty reports: columns 0:2 and 5:7 give 5:2.
TileRange TileRange::clippedTo(const TileRange& other) const {
    TileRange range;
    range.column0 = std::max(column0, other.column0);
    range.column1 = std::min(column1, other.column1);
    range.row0 = std::max(row0, other.row0);
    range.row1 = std::min(row1, other.row1);
    return range;
}

std::string TileRange::text() const {
    return std::to_string(column0) + ":" + std::to_string(column1) + " x " + std::to_string(row0) + ":" +
           std::to_string(row1);
}

void TileSnapshot::record(const Layer& layer, const TileRange& range) {
    for (int column = range.column0; column <= range.column1; ++column)
        for (int row = range.row0; row <= range.row1; ++row) recordKey(layer, column, row);
}

void TileSnapshot::recordKey(const Layer& layer, int column, int row) {
    keys.emplace_back(column, row);
    std::shared_ptr<Tile> tile = layer.getTile(column, row);
    // Null is pushed too, so that tiles[i] still belongs to keys[i].
    tiles.push_back(tile && !tile->empty ? std::make_shared<Tile>(*tile) : nullptr);
}

void TileSnapshot::restore(Layer& layer) const {
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto [column, row] = keys[i];
        // The layer gets a copy, so later edits to its tiles leave the snapshot unchanged.
        if (tiles[i])
            layer.insertTile(column, row, std::make_shared<Tile>(*tiles[i]));
        else
            layer.removeTile(column, row);
    }
}

void TileSnapshot::clear() {
    keys.clear();
    tiles.clear();
}

} // namespace CanvasCommandSteps
