#pragma once
// The rectangle selection tool's page: the tool has no options, and the page says so.

#include "UI/Palettes/QCanvasToolsOptionPage.h"

#include <memory>

class Ui_CanvasToolsShapeSelectionToolWidget;

class QCanvasToolsShapeSelectionToolWidget : public QCanvasToolsOptionPage {
    Q_OBJECT
public:
    explicit QCanvasToolsShapeSelectionToolWidget(QWidget* parent);
    ~QCanvasToolsShapeSelectionToolWidget() override;

    void initTooltips() override;

private:
    std::unique_ptr<Ui_CanvasToolsShapeSelectionToolWidget> m_ui;
};
