/*
 * Builds the option page from its generated form and adds no behaviour: the constructor connects
 * no signals, and initTooltips writes a log line without setting any help text.
 */
#include "UI/Palettes/QCanvasToolsShapeSelectionToolWidget.h"
#include "ui_QCanvasToolsShapeSelectionToolWidget.h"

#include "Core/Log.h"

QCanvasToolsShapeSelectionToolWidget::QCanvasToolsShapeSelectionToolWidget(QWidget* parent)
    : QCanvasToolsOptionPage(parent) {
    m_ui = std::make_unique<Ui_CanvasToolsShapeSelectionToolWidget>();
    m_ui->setupUi(this);
}

QCanvasToolsShapeSelectionToolWidget::~QCanvasToolsShapeSelectionToolWidget() = default;

void QCanvasToolsShapeSelectionToolWidget::initTooltips() {
    logStream() << "QCanvasToolsShapeSelectionToolWidget::initTooltips" << std::endl;
}
