/*
 * Supplies what the palette docks have in common: a translucent overlay that marks a landing area,
 * the settings path made from a layout id and the dock's name, the dockable test, and the
 * reparenting that takes a window in.
 */
#include "UI/Workspaces/QWorkspacePaletteDockBaseWidget.h"

#include "UI/Palettes/QPaletteWidget.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/QCustomApplication.h"

#include <QPainter>

QWorkspacePaletteDockBaseWidget::Overlay::Overlay(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through to the widgets beneath, so the overlay never becomes their target.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void QWorkspacePaletteDockBaseWidget::Overlay::paintEvent(QPaintEvent*) {
    const QColor base = g_customApplication ? g_customApplication->highlightColor() : QColor(255, 157, 0);
    QPainter painter(this);
    QColor fill = base;
    fill.setAlpha(170);
    painter.fillRect(rect(), fill);
    QColor line = base;
    line.setAlpha(255);
    // Insetting by 1 keeps the two-pixel line inside the widget: at width 100 the sides centre on
    // x = 1 and x = 99.
    painter.setPen(QPen(line, 2));
    painter.drawRect(1, 1, width() - 2, height() - 2);
}

QWorkspacePaletteDockBaseWidget::QWorkspacePaletteDockBaseWidget(QWidget* parent, const std::string& name)
    : QWidget(parent), m_name(name) {}

QString QWorkspacePaletteDockBaseWidget::settingsGroup(const std::string& id) const {
    return QStringLiteral("UI/") + QString::fromStdString(id) + QStringLiteral("/PaletteDocks/") +
           QString::fromStdString(m_name);
}

bool QWorkspacePaletteDockBaseWidget::dockableWindow(QPaletteWindow* window) {
    QPaletteWidget* page = window ? window->curentPageWidget() : nullptr;
    return page && page->dockable();
}

void QWorkspacePaletteDockBaseWidget::adopt(QPaletteWindow* window) {
    // Reparenting hides the window, so the caller has to show it again.
    window->setParent(this, Qt::Widget);
}
