#pragma once
// Turns a lasso drawn in the canvas view into a panel's selection, held in
// the canvas's quick-mask layer: the polygon (closed from its last point to
// its first) is filled row by row between its sorted edge crossings, so a
// self-crossing outline selects by the even-odd rule. Replace, add or
// subtract; a lasso under 3 view pixels across counts as a click and
// deselects.
//
// Undo and redo load the panel's canvas when it was unloaded meanwhile and
// report a failure when it cannot be loaded, so the history never moves a
// step that changed nothing.

#include <memory>
#include <string>
#include <vector>

#include "Base/Vector2.h"
#include "Commands/Canvas/CanvasCommandSteps.h"
#include "Commands/PanelCommand.h"
#include "Core/Canvas.h"

class CanvasBaseSettings;

class LassoSelectionCommand : public PanelCommand {
public:
    enum SelectionMode : int32_t { Replace = 0, Add = 1, Subtract = 2 };

    // Points in view pixels, converted with the canvas view geometry of the
    // current workspace layout (kept as given without one).
    LassoSelectionCommand(const std::string& panelUuid, const std::vector<G3D::Vector2>& points,
                          SelectionMode mode);
    // The same with the view geometry given by the caller.
    LassoSelectionCommand(const std::string& panelUuid, const std::vector<G3D::Vector2>& points,
                          SelectionMode mode, const CanvasBaseSettings* view);
    ~LassoSelectionCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    void doSelection(Canvas* canvas);

    bool click() const { return click_; }
    const std::vector<G3D::Vector2>& points() const { return points_; }

private:
    void convert(const CanvasBaseSettings* view);
    void finish();

    SelectionMode mode_;
    std::vector<G3D::Vector2> points_;
    bool click_ = false;
    int x0_ = 0;
    int x1_ = 0;
    int y0_ = 0;
    int y1_ = 0;
    CanvasSelectionMode previousSelectionMode_ = CanvasSelectionMode::None;
    CanvasCommandSteps::TileSnapshot savedTiles_;
    std::shared_ptr<Layer> savedMask_;
};
