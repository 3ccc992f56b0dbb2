#pragma once
// The eyedropper's page: whether a click samples all visible layers or the
// current one, and whether the sample is blended over the canvas
// background colour. Both boxes store at once.

#include "UI/Palettes/QCanvasToolsOptionPage.h"

#include <memory>

class Ui_CanvasToolsEyedropperToolWidget;

class QCanvasToolsEyedropperToolWidget : public QCanvasToolsOptionPage {
    Q_OBJECT
public:
    explicit QCanvasToolsEyedropperToolWidget(QWidget* parent);
    ~QCanvasToolsEyedropperToolWidget() override;

    void updateUI() override;
    void initTooltips() override;

public slots:
    void setEyedropperVisibleLayersCheckBox(bool on);
    void setEyedropperCompositeBackgroundColorCheckBox(bool on);

private:
    std::unique_ptr<Ui_CanvasToolsEyedropperToolWidget> m_ui;
};
