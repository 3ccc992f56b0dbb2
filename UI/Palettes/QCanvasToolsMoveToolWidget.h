#pragma once
// The option page of the select-and-move tool: bounds display, auto select,
// move or clone and the clone's destination, all kept in the shared tool
// settings, and the folding "Target Panels" section. Every option change
// redraws the canvas view at once, so the bounds box and the tool state are
// seen without moving the pointer.

#include "UI/Palettes/QCanvasToolsTargetSectionPage.h"

#include <memory>

class Ui_CanvasToolsMoveToolWidget;

class QCanvasToolsMoveToolWidget : public QCanvasToolsTargetSectionPage {
    Q_OBJECT
public:
    explicit QCanvasToolsMoveToolWidget(QPaletteWidget* palette);
    ~QCanvasToolsMoveToolWidget() override;

    void updateUI() override;
    void initTooltips() override;
    int minSize() const override { return m_showTargetPanel ? 248 : 185; }

public slots:
    void setShowBoundsCheckBox(bool on);
    void setSelectLayerCheckBox(bool on);
    // A mode button writes the opposite mode when it is unchecked, so
    // pressing the button of the mode in force selects the other one.
    void setToolModeMoveToolButton(bool on);
    void setToolModeCloneToolButton(bool on);
    void setCloneModeCurrentLayerToolButton(bool on);
    void setCloneModeNewLayerToolButton(bool on);

private:
    // The refresh and the redraw that follow every option change.
    void optionChanged();

    std::unique_ptr<Ui_CanvasToolsMoveToolWidget> m_ui;
};
