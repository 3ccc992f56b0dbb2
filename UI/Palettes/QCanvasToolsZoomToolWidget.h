#pragma once
// The zoom tool's page: the tool has no options, and the page says so.

#include "UI/Palettes/QCanvasToolsOptionPage.h"

#include <memory>

class Ui_CanvasToolsZoomToolWidget;

class QCanvasToolsZoomToolWidget : public QCanvasToolsOptionPage {
    Q_OBJECT
public:
    explicit QCanvasToolsZoomToolWidget(QWidget* parent);
    ~QCanvasToolsZoomToolWidget() override;

    void initTooltips() override;

private:
    std::unique_ptr<Ui_CanvasToolsZoomToolWidget> m_ui;
};
