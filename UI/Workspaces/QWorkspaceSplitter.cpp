/*
 * Gives the splitters solid black handles: QSplitter calls createHandle for each widget it gains,
 * and the handle's paintEvent fills the exposed area without calling the base class, so the style
 * draws no grip over it.
 */
#include "UI/Workspaces/QWorkspaceSplitter.h"

#include <QPaintEvent>
#include <QPainter>

QWorkspaceSplitter::QWorkspaceSplitter(QWidget* parent) : QSplitter(parent) {}

QWorkspaceSplitter::QWorkspaceSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {}

QSplitterHandle* QWorkspaceSplitter::createHandle() {
    return new QWorkspaceSplitterHandle(orientation(), this);
}

QWorkspaceSplitterHandle::QWorkspaceSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent) {}

void QWorkspaceSplitterHandle::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), QBrush(Qt::black, Qt::SolidPattern));
}
