#pragma once
// The fill tool's option page: the shared fill form bound to the fill
// options, with "Fill As New Layer:" and the two whole-layer fills of the
// current panel's selected layers.

#include "UI/Palettes/QCanvasToolsFillFormPage.h"

class QCanvasToolsBucketFillToolWidget : public QCanvasToolsFillFormPage {
    Q_OBJECT
public:
    explicit QCanvasToolsBucketFillToolWidget(QPaletteWidget* palette);

    void updateUI() override;
    void initTooltips() override;

    // Compounds of more commands than these run under a progress sheet.
    static constexpr size_t kQuickMatteProgressFrom = 2;
    static constexpr size_t kOpacityProgressFrom = 6;

public slots:
    void setQuickNewLayerCheckBox(bool on);
    // With "new layer" and two or more layers, one fill of them all into
    // one new layer; otherwise one fill per layer, skipping (with its
    // warning) a layer that covers all four canvas edges while the canvas
    // boundary is used.
    void setQuickApplyWholeLayerPushButton() override;
    // Recolours every selected layer keeping its opacity.
    void setOpacityApplyWholeLayerPushButton() override;
};
