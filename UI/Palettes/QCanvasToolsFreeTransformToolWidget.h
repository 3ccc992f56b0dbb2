#pragma once
// The option page of the free transform tool: the two on-complete options
// (shared with the distort page), one-shot flips and 45 degree turns, a
// typed move, scale and rotation, and the folding "Target Panels" section.
// The one-shot buttons add to the canvas view's pending transform, which
// the view previews and commits as one undo step when the tool completes.

#include "UI/Palettes/QCanvasToolsTargetSectionPage.h"

#include <memory>

class QCanvasGLWidget;
class Ui_CanvasToolsFreeTransformToolWidget;

class QCanvasToolsFreeTransformToolWidget : public QCanvasToolsTargetSectionPage {
    Q_OBJECT
public:
    // A quarter of pi: the turn of the two rotate buttons.
    static constexpr float kRotateStep = 0.7853982f;

    explicit QCanvasToolsFreeTransformToolWidget(QPaletteWidget* palette);
    ~QCanvasToolsFreeTransformToolWidget() override;

    void updateUI() override;
    void initTooltips() override;
    // 188 with the preset section shown, else 130; +104 with the custom
    // section, +58 with the target section.
    int minSize() const override;

    bool showPresetTransform() const { return m_showPresetTransform; }
    bool showCustomTransform() const { return m_showCustomTransform; }

    // The canvas widget the one-shot buttons act on: the current
    // workspace's active canvas view; null when any link is missing.
    static QCanvasGLWidget* activeCanvasWidget();

public slots:
    void setTransformFlipHorizontalToolButton();
    void setTransformFlipVerticalToolButton();
    void setTransformRotatePlus45ToolButton();
    void setTransformRotateMinus45ToolButton();
    // A scale of 0 on either axis would make the pending transform
    // singular: the press then does nothing.
    void setAddCustomTransformToolButton();
    void setSwitchPrevToolCheckBox(bool on);
    void setClearSelectionMaskCheckBox(bool on);
    void setAddPresetTransformVisibilityToolButton();
    void setAddCustomTransformVisibilityToolButton();

private:
    std::unique_ptr<Ui_CanvasToolsFreeTransformToolWidget> m_ui;
    bool m_showPresetTransform = true;
    bool m_showCustomTransform = false;
};
