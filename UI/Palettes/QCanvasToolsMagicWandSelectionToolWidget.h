#pragma once
// The magic wand's option page: the shared fill form bound to the
// selection options. Its apply buttons replace the canvas selection with
// the areas the selected layers' lines enclose, or with their opacity. The
// form's "Fill As New Layer:" row has no meaning here and is hidden.

#include "UI/Palettes/QCanvasToolsFillFormPage.h"

class QCanvasToolsMagicWandSelectionToolWidget : public QCanvasToolsFillFormPage {
    Q_OBJECT
public:
    explicit QCanvasToolsMagicWandSelectionToolWidget(QPaletteWidget* palette);

    void initTooltips() override;

public slots:
    void setQuickApplyWholeLayerPushButton() override;
    void setOpacityApplyWholeLayerPushButton() override;
};
