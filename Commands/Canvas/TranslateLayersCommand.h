#pragma once
// Moves layers of one or several panels by one whole-pixel offset, in one
// undo step, optionally leaving the moved pixels behind as well (clone).
// With a selection in a canvas's quick-mask layer, only the selected pixels
// of its bitmap layers move and the quick mask moves with them.
//
// The move and free-transform tools may push the command with a zero offset
// as a pending undo point before it has run, then set the final offset and
// clone flag and execute it.
//
// A plain move is undone by the opposite move (a layer keeps pixels beyond
// the canvas edges); a masked move or a clone overwrites pixels, so it keeps
// copies of every tile it can change and undo puts them back.

#include <memory>
#include <string>
#include <vector>

#include "Base/Vector2.h"
#include "Commands/Canvas/CanvasCommandSteps.h"
#include "Commands/Command.h"
#include "Core/Canvas.h"

class TranslateLayersCommand : public Command {
public:
    static constexpr const char* kLabel = "Translate Layers";

    struct LayerData {
        std::string layerUuid;
        CanvasCommandSteps::TileSnapshot source;
        CanvasCommandSteps::TileSnapshot destination;
    };

    TranslateLayersCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids,
                           const G3D::Vector2& offset, bool clone);
    // One layer list per panel, in the order of panelUuids.
    TranslateLayersCommand(const std::vector<std::string>& panelUuids,
                           const std::vector<std::vector<std::string>>& layerUuidsPerPanel,
                           const G3D::Vector2& offset, bool clone);
    ~TranslateLayersCommand() override;

    // Rounded down to whole pixels.
    void setOffset(const G3D::Vector2& offset);
    void setClone(bool clone) { clone_ = clone; }
    const G3D::Vector2& offset() const { return offset_; }
    bool clone() const { return clone_; }

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget* workspace) override;
    void captureRedo() override;

    void execPanel(size_t index);
    void undoPanel(size_t index);
    void redoPanel(size_t index);
    void execLayer(Canvas& canvas, LayerData& layerData, bool masked);
    void undoLayer(Canvas& canvas, LayerData& layerData, bool masked);

private:
    enum class Step { Exec, Undo, Redo };
    void runPanel(size_t index, Step step);

    G3D::Vector2 offset_;
    bool clone_;
    std::vector<std::string> panelUuids_;
    std::vector<std::vector<LayerData>> layerData_;
    std::vector<CanvasSelectionMode> selectionModes_;
};
