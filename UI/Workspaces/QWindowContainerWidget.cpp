/*
 * Embeds a native QWindow in a widget layout. The window waits under a holder window until the
 * container is first shown, then moves under a real native window. From there event() passes the
 * container's moves, visibility, focus and drags on to it, and updateGeometry turns the widget's
 * position into the coordinates of the window's parent. Once m_window is null the container acts
 * as a plain widget.
 */
#include "UI/Workspaces/QWindowContainerWidget.h"

#include "Core/Log.h"

#include <QApplication>
#include <QChildEvent>
#include <QDropEvent>
#include <QGuiApplication>

// The window must not be null: it is used at once, before any check.
QWindowContainerWidget::QWindowContainerWidget(QWindow* window, QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()), m_window(window) {
    QString name = window->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(window->metaObject()->className());
    m_holder.setObjectName(name + QStringLiteral("ContainerFakeParent"));
    window->setParent(&m_holder);
    // Without this Qt would not deliver the drag events that event() forwards.
    setAcceptDrops(true);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &QWindowContainerWidget::focusWindowChanged);
    connect(window, &QWindow::screenChanged, this, &QWindowContainerWidget::windowScreenChanged);
}

// A window still under the holder goes with it; after the first show it
// belongs to the top-level window's native window.
QWindowContainerWidget::~QWindowContainerWidget() = default;

// True from construction until the first show, so the move to a native parent is done once.
bool QWindowContainerWidget::isStillAnOrphan() const {
    return m_window && m_window->parent() == &m_holder;
}

void QWindowContainerWidget::updateGeometry() {
    logStream() << "QWindowContainerWidget::updateGeometry\n";
    if (!m_window)
        return;
    const QRect g = geometry();
    // A child widget lying wholly above or left of its parent keeps its raw position, which leaves
    // the window out of sight too. Otherwise the position depends on the window's parent: the
    // origin if that is this widget's own native window, or a point mapped to the top-level. A
    // container at (10, 40) inside a panel at (100, 0) gives (110, 40).
    if (!isWindow() && (g.bottom() <= 0 || g.right() <= 0))
        m_window->setGeometry(g);
    else if (m_usesNativeWidgets)
        m_window->setGeometry(0, 0, width(), height());
    else
        m_window->setGeometry(QRect(mapTo(window(), QPoint(0, 0)), size()));
}

void QWindowContainerWidget::focusWindowChanged(QWindow* focusWindow) {
    // Recorded for any window, since the FocusIn case needs to know where the focus was last.
    m_lastFocusWindow = focusWindow;
    if (m_window && focusWindow == m_window.data()) {
        if (QWidget* w = QApplication::focusWidget())
            w->clearFocus();
    }
}

void QWindowContainerWidget::windowScreenChanged(QScreen*) {
    logStream() << "QWindowContainerWidget::windowScreenChanged " << width() << " " << height() << "  "
                << devicePixelRatioF() << "\n";
    if (!m_window)
        return;
    // A nudge of the size makes the window take the new screen's ratio.
    m_window->resize(m_window->width() - 2, m_window->height());
    m_window->resize(m_window->width() + 2, m_window->height());
}

bool QWindowContainerWidget::event(QEvent* e) {
    if (!m_window)
        return QWidget::event(e);
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::PolishRequest:
        updateGeometry();
        break;
    case QEvent::Show:
        if (isStillAnOrphan()) {
            QWidget* host = m_usesNativeWidgets ? this : window();
            QWindow* parentWindow = host->windowHandle();
            // A widget may have no native window yet; asking for winId() creates it, after which
            // the handle can be read again.
            if (!parentWindow) {
                host->winId();
                parentWindow = host->windowHandle();
            }
            m_window->setParent(parentWindow);
            m_holder.destroy();
        }
        // Without a parent the window would open as a separate top-level window.
        if (m_window->parent())
            m_window->show();
        // Comes after the change of parent, because the coordinates are relative to the new one.
        updateGeometry();
        break;
    case QEvent::Hide:
        if (m_window->parent())
            m_window->hide();
        break;
    case QEvent::FocusIn:
        if (m_window->parent()) {
            // If the embedded window had the focus last, the focus is on its way out and goes to
            // the next widget; activating the window here would trap it.
            if (m_lastFocusWindow == m_window.data()) {
                if (QWidget* next = nextInFocusChain())
                    next->setFocus(Qt::OtherFocusReason);
            } else {
                m_window->requestActivate();
            }
        }
        break;
    case QEvent::DragEnter:
        QCoreApplication::sendEvent(m_window.data(), e);
        // Accepted whatever the window answers, so that the moves and the drop that follow still
        // arrive; for those the window's own answer is returned.
        e->accept();
        return true;
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        QCoreApplication::sendEvent(m_window.data(), e);
        return e->isAccepted();
    case QEvent::ChildRemoved:
        // Forgets a window that is taken away from this object, so that later events no longer
        // reach for it.
        if (static_cast<QChildEvent*>(e)->child() == m_window.data())
            m_window.clear();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}
