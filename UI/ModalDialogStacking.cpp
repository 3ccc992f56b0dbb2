#include "UI/ModalDialogStacking.h"

#include "Core/Log.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWindow.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

ModalDialogStacking::ModalDialogStacking(QObject* parent) : QObject(parent) {}

bool ModalDialogStacking::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->isModal()) {
            fitTitle(widget);
            stackAbove(widget, ownerFor(widget));
        }
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isWindow())
            logMessageBox(*box);
    }
    return QObject::eventFilter(watched, event);
}

void ModalDialogStacking::fitTitle(QWidget* modal) {
    // A narrow dialog's title is cut short by the window manager ("New A...
    // ibrary:"); it is widened to show it whole, within the screen.
    int needed = QtUtils::widthForWindowTitle(*modal);
    if (const QScreen* screen = modal->screen())
        needed = std::min(needed, screen->availableGeometry().width());
    if (modal->width() >= needed || modal->maximumWidth() < needed)
        return;
    modal->setMinimumWidth(needed);
    modal->resize(needed, modal->height());
}

void ModalDialogStacking::logMessageBox(const QMessageBox& box) {
    logStream() << "Message box \"" << box.windowTitle().toStdString() << "\": " << box.text().toStdString();
    if (!box.informativeText().isEmpty())
        logStream() << "\n  " << box.informativeText().toStdString();
    if (!box.detailedText().isEmpty())
        logStream() << "\n  " << box.detailedText().toStdString();
    logStream() << "\n";
}

QWidget* ModalDialogStacking::ownerFor(QWidget* modal) {
    // A window opened from a modal dialog belongs above that dialog, however
    // deep the chain: the window manager may not have activated the dialog
    // yet, and the main window beneath it would leave the new one hidden
    // under the dialog that blocks every other click.
    auto canOwn = [modal](QWidget* candidate) {
        return candidate && candidate != modal && candidate->isVisible() && !modal->isAncestorOf(candidate);
    };
    if (QWidget* blocking = QApplication::activeModalWidget(); canOwn(blocking))
        return blocking;
    QWidget* active = QApplication::activeWindow();
    if (canOwn(active))
        return active;
    if (g_customApplication && g_customApplication->workspaceWindow() != modal)
        return g_customApplication->workspaceWindow();
    return nullptr;
}

void ModalDialogStacking::stackAbove(QWidget* modal, QWidget* owner) {
    QWindow* handle = modal ? modal->windowHandle() : nullptr;
    if (!handle)
        return;
    QWindow* ownerHandle = owner ? owner->window()->windowHandle() : nullptr;
    if (ownerHandle && ownerHandle != handle)
        handle->setTransientParent(ownerHandle);
    if (!(handle->flags() & Qt::WindowStaysOnTopHint))
        handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
    // Raised and activated after the window manager has mapped it; a palette
    // activated in between must not end above it.
    QPointer<QWidget> guard(modal);
    QTimer::singleShot(0, modal, [guard]() {
        if (guard && guard->isVisible()) {
            guard->raise();
            guard->activateWindow();
        }
    });
}
