#include "UI/Workspaces/QWorkspaceWindow.h"

#include "Core/Log.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindowStateChangeEvent>

namespace {

std::ostream& operator<<(std::ostream& stream, const QRect& r) {
    return stream << r.x() << ":" << r.y() << " " << r.width() << "x" << r.height();
}

} // namespace

QWorkspaceWindow::QWorkspaceWindow() : QMainWindow(nullptr, Qt::WindowFlags()) {
    setMinimumSize(900, 500);
    setWindowTitle(g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel"));
    setDefaultWindowSize(false);
    setStyleSheet(QStringLiteral("QMainWindow { background-color: #323232; }"));
    setAcceptDrops(true);
    setAnimated(false);
}

QRect QWorkspaceWindow::defaultWindowRect(const QRect& available) {
    const int cx = (available.left() + available.right()) / 2;
    int cy = ((available.top() + available.bottom()) / 2) * 8 / 10;
    if (cy < 331)
        cy = 330;
    return QRect(QPoint(cx - 450, cy - 250), QPoint(cx + 449, cy + 249));
}

void QWorkspaceWindow::setDefaultWindowSize(bool) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    setWindowSize(defaultWindowRect(available), false, false);
}

void QWorkspaceWindow::setWindowSize(const QRect& rect, bool, bool) {
    logStream() << "QWorkspaceWindow::setWindowSize " << rect << "\n";
    // The stored position is the frame's corner and the size the client
    // area's. move() places the frame's corner with the window system's own
    // frame, so a stored place comes back unmoved; shifting the client by a
    // style's title-bar height walked the window down at every project open.
    if (QScreen* current = screen())
        logStream() << "currentScreen " << current->availableGeometry() << "\n";
    resize(rect.size());
    move(rect.topLeft());
}

void QWorkspaceWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (change->oldState() == Qt::WindowMinimized && windowState() != Qt::WindowMinimized) {
            logStream() << "Window Un-Minimize\n";
            if (g_customApplication && g_customApplication->currentWorkSpaceWidget())
                g_customApplication->currentWorkSpaceWidget()->updateViewport(false);
        }
    }
    QMainWindow::changeEvent(event);
}
