/*
 * Keeps tile copies from before and after a stroke and exchanges them in the layer. exec only
 * records and leaves the layer's tiles alone; undo saves the current tiles for redo before it puts
 * the recorded ones back, so redo has nothing to replay until undo has run. Each run finds the
 * canvas and layer afresh through target, and both swaps end in finishSwap.
 */
#include "Commands/Canvas/ApplyBrushStrokeCommand.h"

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Tile.h"

namespace {

// Null stays null, which in the records means that the layer had no tile at that position.
std::shared_ptr<Tile> deepCopy(const std::shared_ptr<Tile>& tile) {
    return tile ? std::make_shared<Tile>(*tile) : nullptr;
}

} // namespace

ApplyBrushStrokeCommand::ApplyBrushStrokeCommand(const std::string& panelUuid, const std::string& layerUuid,
                                                 std::shared_ptr<Layer> overlay, const CanvasToolMode& mode)
    : PanelCommand(panelUuid), m_mode(mode), m_layerUuid(layerUuid), m_overlay(std::move(overlay)) {}

ApplyBrushStrokeCommand::~ApplyBrushStrokeCommand() = default;

void ApplyBrushStrokeCommand::label(std::string& out) {
    if (m_mode == CanvasToolPaint)
        out = "Paint Brush Stroke";
    else if (m_mode == CanvasToolEraser)
        out = "Eraser Brush Stroke";
    else
        out = "Unkown Brush Stroke";
}

// The outputs are assigned only after all checks have passed. Success also means that there is a
// current workspace, which undo, redo and finishSwap use without testing again.
bool ApplyBrushStrokeCommand::target(Canvas*& canvas, std::shared_ptr<Layer>& layer) {
    Application* app = Application::current();
    if (!app || !app->currentWorkspace())
        return false;
    auto project = app->project();
    if (!project)
        return false;
    std::shared_ptr<Panel> panel = project->panel(panelUuid());
    if (!panel || !panel->canvasLoaded())
        return false;
    Canvas* found = panel->canvas(true);
    if (!found)
        return false;
    std::shared_ptr<Layer> foundLayer = found->getLayer(m_layerUuid);
    if (!foundLayer)
        return false;
    canvas = found;
    layer = std::move(foundLayer);
    return true;
}

void ApplyBrushStrokeCommand::exec() {
    Canvas* canvas = nullptr;
    std::shared_ptr<Layer> layer;
    if (!target(canvas, layer) || !m_overlay)
        return;
    for (const auto& [key, tile] : m_overlay->tiles()) {
        // An overlay tile with nothing in it leaves no record: with a painted tile at (2,1) and an
        // empty one at (3,1), only (2,1) is saved.
        if (!tile || tile->empty)
            continue;
        const int column = Tile::keyX(key);
        const int row = Tile::keyY(key);
        // Both lists grow together, a null tile included, because undo pairs them by index. A copy
        // is needed since a shared pointer would show later changes to the tile's contents.
        m_undoKeys.emplace_back(column, row);
        m_undoTiles.push_back(deepCopy(layer->getTile(column, row)));
    }
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
}

void ApplyBrushStrokeCommand::undo() {
    Canvas* canvas = nullptr;
    std::shared_ptr<Layer> layer;
    if (!target(canvas, layer))
        return;
    Workspace* workspace = Application::current()->currentWorkspace();
    // Queued before the swap too, so tiles about to disappear are redrawn.
    workspace->canvasRendererAddToQueue(canvas, layer);
    for (size_t i = 0; i < m_undoKeys.size(); ++i) {
        const auto [column, row] = m_undoKeys[i];
        // Must come before the replacement below, while the layer still holds the tile that redo
        // has to bring back.
        m_redoKeys.emplace_back(column, row);
        m_redoTiles.push_back(deepCopy(layer->getTile(column, row)));
        if (const std::shared_ptr<Tile>& saved = m_undoTiles[i]) {
            // The layer gets its own copy, so later painting on it can't alter the record and a
            // further undo finds it intact. A saved stamp of 7 goes in as 8 while the record keeps
            // 7.
            std::shared_ptr<Tile> copy = deepCopy(saved);
            // A new stamp, so the views see the restored tile as changed.
            copy->changeStamp += 1;
            layer->insertTile(column, row, copy);
        } else {
            // No tile was here before the stroke, so the position is cleared instead of being
            // filled with a blank tile.
            layer->removeTile(column, row);
        }
    }
    finishSwap(canvas, layer);
}

void ApplyBrushStrokeCommand::redo() {
    Canvas* canvas = nullptr;
    std::shared_ptr<Layer> layer;
    if (!target(canvas, layer))
        return;
    Workspace* workspace = Application::current()->currentWorkspace();
    workspace->canvasRendererAddToQueue(canvas, layer);
    // After two undos of a two-tile stroke there are four elements, and the last two replace what
    // the first two put in place.
    for (size_t i = 0; i < m_redoKeys.size(); ++i) {
        const auto [column, row] = m_redoKeys[i];
        if (const std::shared_ptr<Tile>& saved = m_redoTiles[i])
            layer->insertTile(column, row, deepCopy(saved));
        else
            layer->removeTile(column, row);
    }
    finishSwap(canvas, layer);
}

void ApplyBrushStrokeCommand::finishSwap(Canvas* canvas, std::shared_ptr<Layer>& layer) {
    // Inserted or removed tiles can change the layer's extent, so it is worked out again before
    // the previews are made.
    layer->generateBoundingBox();
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    Application* app = Application::current();
    Workspace* workspace = app->currentWorkspace();
    // Queued once more after the swap, so that tiles which have just appeared are drawn as well.
    workspace->canvasRendererAddToQueue(canvas, layer);
    workspace->generateLayerPreview(layer);
    generatePanelPreview();
    app->updateUI_panelChanged();
}
