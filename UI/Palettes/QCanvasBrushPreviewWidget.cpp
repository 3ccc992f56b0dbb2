#include "UI/Palettes/QCanvasBrushPreviewWidget.h"

#include "UI/Palettes/PaletteIcons.h"

#include <QResizeEvent>

QCanvasBrushPreviewWidget::QCanvasBrushPreviewWidget(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    m_busyIcon = new QLabel(this);
    m_busyIcon->setPixmap(PaletteIcons::icon(this, QStringLiteral(":/PaletteIcons/paletteRefresh")).pixmap(16, 16));
    m_busyText = new QLabel(tr("Updating Preview..."), this);
    m_busyText->setStyleSheet(QStringLiteral("color: #777; font-size: 11px; background-color: rgba(0,0,0,0);"));
    m_busyIcon->hide();
    m_busyText->hide();
}

bool QCanvasBrushPreviewWidget::busy() const { return !m_busyText->isHidden(); }

void QCanvasBrushPreviewWidget::updateUI(bool busy) {
    m_busyIcon->setVisible(busy);
    m_busyText->setVisible(busy);
    const QSize text = m_busyText->sizeHint();
    const int x = (width() - text.width()) / 2;
    const int y = (height() - text.height()) / 2;
    m_busyText->setGeometry(x, y, text.width(), text.height());
    m_busyIcon->setGeometry(x - 20, (height() - 16) / 2, 16, 16);
}

void QCanvasBrushPreviewWidget::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    updateUI(busy());
}
