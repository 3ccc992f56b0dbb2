/*
 * Sets up the generated form for a page with nothing to connect; the destructor is defined here,
 * where the form class is complete, as the unique_ptr in the header needs.
 */
#include "UI/Palettes/QCanvasToolsZoomToolWidget.h"
#include "ui_QCanvasToolsZoomToolWidget.h"

#include "Core/Log.h"
#include "UI/QtUtils.h"

QCanvasToolsZoomToolWidget::QCanvasToolsZoomToolWidget(QWidget* parent) : QCanvasToolsOptionPage(parent) {
    m_ui = std::make_unique<Ui_CanvasToolsZoomToolWidget>();
    m_ui->setupUi(this);
}

QCanvasToolsZoomToolWidget::~QCanvasToolsZoomToolWidget() = default;

void QCanvasToolsZoomToolWidget::initTooltips() {
    // std::endl also flushes the log.
    logStream() << "QCanvasToolsZoomToolWidget::initTooltips" << std::endl;
    // The palette's zoom button carries the help; this text is shown on no control.
    QString text;
    QtUtils::composeToolTip(text, tr("Drag Zoom"), tr("Drag in Canvas Viewport to Zoom the Canvas View."),
                            QStringLiteral("Canvas_Navigation_Tools"));
}
