#pragma once
// The gradient tool's option page: the two end colours (swatches bound to
// the tool settings' own colour objects, and "From Current"), their
// opacities as slider and per-cent field pairs, live preview, behind and
// new layer. Every control writes the tool settings at once.

#include "UI/Palettes/QCanvasToolsOptionPage.h"

#include <memory>

class QCurrentColorSwatchWidget;
class Ui_CanvasToolsGradientToolWidget;

class QCanvasToolsGradientToolWidget : public QCanvasToolsOptionPage {
    Q_OBJECT
public:
    explicit QCanvasToolsGradientToolWidget(QWidget* parent);
    ~QCanvasToolsGradientToolWidget() override;

    void updateUI() override;
    void initTooltips() override;

    QCurrentColorSwatchWidget* colorASwatch() const { return m_colorASwatch; }
    QCurrentColorSwatchWidget* colorBSwatch() const { return m_colorBSwatch; }

public slots:
    void setLivePreviewCheckBox(bool on);
    void setFromCurrentColorAToolButton();
    void setFromCurrentColorBToolButton();
    // Per cent; each shows its value on its partner without feeding back.
    void setOpacityADoubleSpinBox(double value);
    void setOpacityAHorizontalSlider(int value);
    void setOpacityBDoubleSpinBox(double value);
    void setOpacityBHorizontalSlider(int value);
    void setBehindCheckBox(bool on);
    void setNewLayerCheckBox(bool on);

private:
    std::unique_ptr<Ui_CanvasToolsGradientToolWidget> m_ui;
    QCurrentColorSwatchWidget* m_colorASwatch = nullptr;
    QCurrentColorSwatchWidget* m_colorBSwatch = nullptr;
};
