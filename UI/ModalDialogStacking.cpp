#include "UI/ModalDialogStacking.h"

#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWindow.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

ModalDialogStacking::ModalDialogStacking(QObject* parent) : QObject(parent) {}

bool ModalDialogStacking::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->isModal())
            stackAbove(widget, ownerFor(widget));
    }
    return QObject::eventFilter(watched, event);
}

QWidget* ModalDialogStacking::ownerFor(QWidget* modal) {
    QWidget* active = QApplication::activeWindow();
    if (active && active != modal && !modal->isAncestorOf(active))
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
