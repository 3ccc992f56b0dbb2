#include "UI/QToolTipWindow.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kCheckHideMs = 250;
}

QToolTipWindow::QToolTipWindow(QWidget* parent)
    // A tool-tip window, not a popup: a popup takes the pointer and the
    // keyboard while it shows, and on X11 the press that closes it reaches
    // nothing else, so the click a user (or a busy moment) aimed at a menu
    // or a button while a help text showed was lost.
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("QToolTipWindow"));
    resize(10, 10);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setMaximumSize(277, 500);
    setStyleSheet(QStringLiteral("QWidget { color: rgb(230, 230, 230); background-color: #323232; font-size: 11px; }"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    central->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    central->setStyleSheet(QStringLiteral("#centralwidget { border: 1px solid #888; }"));
    outer->addWidget(central);
    auto* inner = new QVBoxLayout(central);
    inner->setContentsMargins(16, 16, 16, 16);
    m_label = new QLabel(QStringLiteral("TextLabel"), central);
    m_label->setWordWrap(true);
    m_label->setOpenExternalLinks(true);
    m_label->setStyleSheet(QStringLiteral("border: 0px;"));
    inner->addWidget(m_label);
}

void QToolTipWindow::setText(const QString& text) {
    resize(277, 10);
    updateGeometry();
    m_label->setText(text);
    m_label->updateGeometry();
    updateGeometry();
    adjustSize();
}

QString QToolTipWindow::text() const {
    return m_label->text();
}

QPoint QToolTipWindow::placement(const QPoint& position, const QSize& size, const QRect& available) {
    const int left = available.left();
    const int top = available.top();
    const int right = available.left() + available.width();
    const int bottom = available.top() + available.height();
    const int w = size.width();
    const int h = size.height();
    int x = position.x() + 10;
    int y = position.y();
    if (x + w > right)
        x = position.x() - w - 10;
    if (y + h > bottom)
        y = position.y() - h - 5;
    y = std::max(y, top);
    x = std::max(left, std::min(x, right - w));
    if (y + h > bottom)
        y = bottom - h;
    return QPoint(x, y);
}

bool QToolTipWindow::pointerRests(const QPoint& shownAt, const QPoint& now) {
    return std::abs(now.x() - shownAt.x()) <= 2 && std::abs(now.y() - shownAt.y()) <= 2;
}

void QToolTipWindow::show() {
    m_shownAt = QCursor::pos();
    QTimer::singleShot(kCheckHideMs, this, &QToolTipWindow::checkHide);
    QScreen* screen = QGuiApplication::screenAt(mapToGlobal(QPoint(width() / 2, height() / 2)));
    if (!screen)
        return;
    move(placement(pos(), size(), screen->availableGeometry()));
    QWidget::show();
}

void QToolTipWindow::checkHide() {
    const QPoint now = QCursor::pos();
    if (underMouse() || geometry().contains(now) || pointerRests(m_shownAt, now))
        QTimer::singleShot(kCheckHideMs, this, &QToolTipWindow::checkHide);
    else
        hide();
}

bool QToolTipWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate)
        hide();
    return QWidget::event(event);
}
