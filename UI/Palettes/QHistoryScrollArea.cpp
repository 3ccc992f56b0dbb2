/*
 * Lays the content widget out beside the scroll bar and turns wheel movement into changes of the
 * bar's value. It moves no rows itself: the palette listens to the bar and places them anew.
 */
#include "UI/Palettes/QHistoryScrollArea.h"

#include "UI/Palettes/QHistoryPaletteWidget.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

QHistoryScrollArea::QHistoryScrollArea(QHistoryPaletteWidget* palette) : QFrame(palette) {
    setStyleSheet(QStringLiteral("QFrame { background: #222222; }"
                                 " QScrollBar::handle:vertical { background: #444444; min-width: 4px;"
                                 " border-radius: 2px; margin: 1px 1px 1px 3px; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(2, 2, 2, 2);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("historyContentWidget"));
    m_content->setStyleSheet(QStringLiteral(" QWidget { background-color: rgb(80, 80, 80);}"));
    m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_content);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(QStringLiteral("historyScrollBar"));
    layout->addWidget(m_scrollBar);
}

void QHistoryScrollArea::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    if (!pixels.isNull()) {
        m_scrollBar->setValue(m_scrollBar->value() - pixels.y());
    } else {
        // angleDelta counts eighths of a degree, so 120 gives 15 degrees and then one step. Both
        // roundings drop small turns: 40 gives 5 degrees, a third of a step, and the list stays
        // put.
        const int degreesX = int(std::lround(event->angleDelta().x() / 8.0));
        const int degreesY = int(std::lround(event->angleDelta().y() / 8.0));
        if (degreesX != 0 || degreesY != 0)
            m_scrollBar->setValue(m_scrollBar->value() - int(std::lround(degreesY / 15.0)));
    }
    event->accept();
}
