#pragma once
// Undoable edits of a panel's selection, which lives in the canvas's
// quick-mask layer (a selected pixel is (255, 0, 0, 255)) together with the
// canvas's selection mode: a rectangle (replace, add or subtract), inversion
// within a rectangle, moving the mask and deselecting. None reports a
// failure: without a canvas or quick-mask layer an operation does nothing.

#include <memory>

#include "Base/Rect2D.h"
#include "Base/Vector2.h"
#include "Commands/Canvas/CanvasCommandSteps.h"
#include "Commands/PanelCommand.h"
#include "Core/Canvas.h"

class RectangleSelectionCommand : public PanelCommand {
public:
    enum SelectionMode : int32_t { Replace = 0, Add = 1, Subtract = 2 };

    // Corners less than 2 pixels apart deselect instead; otherwise the
    // rectangle is widened outward to whole pixels.
    RectangleSelectionCommand(const std::string& panelUuid, const G3D::Vector2& a, const G3D::Vector2& b,
                              SelectionMode mode);
    ~RectangleSelectionCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    void doSelection(Canvas& canvas);
    bool deselects() const { return deselects_; }

private:
    SelectionMode mode_;
    bool deselects_ = false;
    int x0_ = 0;
    int x1_ = 0;
    int y0_ = 0;
    int y1_ = 0;
    CanvasSelectionMode previousSelectionMode_ = CanvasSelectionMode::None;
    // Adding and subtracting keep only the tiles around the rectangle.
    CanvasCommandSteps::TileSnapshot savedTiles_;
    // Replacing and deselecting clear the mask, so they keep all of it.
    std::shared_ptr<Layer> savedMask_;
};

class InverseSelectionCommand : public PanelCommand {
public:
    InverseSelectionCommand(const std::string& panelUuid, const G3D::Rect2D& rect);
    ~InverseSelectionCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

private:
    G3D::Rect2D rect_;
    CanvasSelectionMode previousSelectionMode_ = CanvasSelectionMode::None;
    // The very mask object the inversion replaced.
    std::shared_ptr<Layer> savedMask_;
};

class TranslateSelectionMaskCommand : public PanelCommand {
public:
    // The offset is rounded down to whole pixels, as the mask's pixels move,
    // so that undo by the opposite offset lands exactly where it started.
    TranslateSelectionMaskCommand(const std::string& panelUuid, const G3D::Vector2& offset);
    ~TranslateSelectionMaskCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    const G3D::Vector2& offset() const { return offset_; }

private:
    void move(const G3D::Vector2& offset);
    G3D::Vector2 offset_;
};

class DeselectSelectionCommand : public PanelCommand {
public:
    explicit DeselectSelectionCommand(const std::string& panelUuid);
    ~DeselectSelectionCommand() override;

    void exec() override;
    void undo() override;
    // Acts only on a canvas that is still in memory.
    void redo() override;
    void label(std::string& out) override;

    void doSelection(Canvas& canvas);

private:
    CanvasSelectionMode previousSelectionMode_ = CanvasSelectionMode::None;
    std::shared_ptr<Layer> savedMask_;
};
