/*
 * Paints a fill, then an outline over it, in blue when no application object exists.
 */
#include "UI/QDropHighlight.h"

#include "UI/QCustomApplication.h"

#include <QPainter>

QDropHighlight::QDropHighlight(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QDropHighlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor colour = g_customApplication ? g_customApplication->highlightColor() : QColor(Qt::blue);
    colour.setAlpha(170);
    painter.fillRect(rect(), colour);
    colour.setAlpha(255);
    painter.setPen(QPen(colour, 2));
    // Inset by 1, because the 2-pixel pen reaches 1 pixel to either side.
    painter.drawRect(1, 1, width() - 2, height() - 2);
}
