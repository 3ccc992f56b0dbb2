#pragma once
// Makes one finished brush or eraser stroke on one panel undoable. The
// canvas view renders the stroke into the panel's draw-overlay layer; on
// release it executes this command while the target layer is still as it
// was, then composites the overlay into the layer and clears the overlay.
// Executing records, for undo, deep copies of the layer's tiles under every
// non-empty overlay tile (null where the layer had none); undo and redo then
// swap whole tiles, so the record is proportional to the area the stroke
// touched and the overlay is never read after exec.
//
// Main thread only.

#include "Commands/PanelCommand.h"
#include "Core/CanvasToolsSettings.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

class Canvas;
class Layer;
class Tile;

class ApplyBrushStrokeCommand : public PanelCommand {
public:
    // mode 3 paint or 4 eraser; it only names the command.
    ApplyBrushStrokeCommand(const std::string& panelUuid, const std::string& layerUuid, std::shared_ptr<Layer> overlay,
                            const CanvasToolMode& mode);
    ~ApplyBrushStrokeCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    using TileKeys = std::deque<std::pair<int32_t, int32_t>>;
    using Tiles = std::deque<std::shared_ptr<Tile>>;
    const TileKeys& undoKeys() const { return m_undoKeys; }
    const Tiles& undoTiles() const { return m_undoTiles; }
    const TileKeys& redoKeys() const { return m_redoKeys; }
    const Tiles& redoTiles() const { return m_redoTiles; }

private:
    // The canvas and the target layer, or false (leaving them unset) when
    // the application, workspace, project, loaded panel or layer is missing.
    bool target(Canvas*& canvas, std::shared_ptr<Layer>& layer);
    // Bounding box, changed marks, redraw queue, previews and notification.
    void finishSwap(Canvas* canvas, std::shared_ptr<Layer>& layer);

    CanvasToolMode m_mode;
    std::string m_layerUuid;
    std::shared_ptr<Layer> m_overlay;
    // Pre-stroke tiles and their (column, row), index for index.
    Tiles m_undoTiles;
    TileKeys m_undoKeys;
    // Tiles as they were before each undo, appended undo after undo; redo
    // replays them all in order, so the latest undo's copies end up in place.
    Tiles m_redoTiles;
    TileKeys m_redoKeys;
};
