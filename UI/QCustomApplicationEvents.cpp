// What the system asks of the whole application: quitting, the main window's
// close button, files handed over, the tablet pen entering and leaving
// proximity, and a dispatch that survives an exception from any handler.

#include "UI/QCustomApplication.h"

#include "Base/FileSystem.h"
#include "Core/Log.h"
#include "UI/PointerEventModifiers.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QFileOpenEvent>
#include <QMessageBox>

#include <exception>

QCustomApplication::HandedOverFile QCustomApplication::handedOverFile(const std::string& path)
{
    const std::string ext = G3D::FilePath::ext(path);
    if (ext == "zqz")
        return HandedOverFile{true, QString()};
    const QString reason = ext == "zqn" ? QStringLiteral("Panel Files can only loaded as part of a Project file.")
                                        : QStringLiteral("File Type not supported.");
    return HandedOverFile{false, QString::fromStdString(path) + "\n\n" + reason};
}

void QCustomApplication::openFile(const std::string& path)
{
    const HandedOverFile verdict = handedOverFile(path);
    if (!verdict.isProject) {
        QMessageBox::critical(nullptr, QStringLiteral("Error"), verdict.refusal, QMessageBox::Ok);
        return;
    }
    // The recent-projects road: close the open project, asking to save, and
    // open this one as a progress job.
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (workspace && workspace->closeProject(true, false))
        workspace->openProject(path, true);
}

bool QCustomApplication::event(QEvent* e)
{
    if (e->type() == QEvent::CursorChange)
        logStream() << " QCustomApplication::QEvent::CursorChange !!!!!!!!!!!!!!!!" << std::endl;
    // The pen entering or leaving the tablet switches tablet input of the
    // views that exist, the canvas view and the stage views alike; the event
    // then goes on as usual.
    if ((e->type() == QEvent::TabletEnterProximity || e->type() == QEvent::TabletLeaveProximity) &&
        m_workspaceWidget && m_workspaceWidget->gl()) {
        const bool near = e->type() == QEvent::TabletEnterProximity;
        if (QCanvasViewWidget* canvasView = m_workspaceWidget->gl()->canvasViewWidget())
            canvasView->setEnableTablet(near);
        if (QStageViewWidget* stageView = m_workspaceWidget->gl()->stageViewWidget())
            stageView->setEnableTablet(near);
    }
    switch (e->type()) {
    case QEvent::Close: {
        if (!m_closed) {
            // A quit asked before the interface is built finds no workspace:
            // the application keeps running, as when the user cancels.
            if (m_workspaceWidget && m_workspaceWidget->closeProject(true, true)) {
                if (!m_closed)
                    closeGUI();
            } else {
                e->ignore();
                return true;
            }
        }
        e->accept();
        return QApplication::event(e);
    }
    case QEvent::FileOpen: {
        const std::string path = static_cast<QFileOpenEvent*>(e)->file().toStdString();
        if (m_workspaceWidget)
            openFile(path);
        else
            m_pendingOpenFile = path;
        return true;
    }
    default:
        return QApplication::event(e);
    }
}

bool QCustomApplication::eventFilter(QObject* watched, QEvent* e)
{
    if (m_closePending && m_mainWindow && watched == m_mainWindow && e->type() == QEvent::WindowUnblocked) {
        // The sheet that blocked the close has gone: ask again, as the user did.
        m_closePending = false;
        QMetaObject::invokeMethod(m_mainWindow, &QWidget::close, Qt::QueuedConnection);
    }
    if (!m_closed && m_mainWindow && watched == m_mainWindow && e->type() == QEvent::Close) {
        // The window never closes by itself: the project is closed first, and
        // quitting then tears the interface down through aboutToQuit.
        e->ignore();
        // A save, open or export still runs below this event (in its sheet's
        // loop or its own pass over the events) and holds the project:
        // closing it now would pull the project from under that code.
        if (m_workspaceWidget && m_workspaceWidget->projectOperationRunning()) {
            closeWhenIdle();
            return true;
        }
        // Without a workspace there is no project to save, and a window that
        // cannot be closed would leave the user stuck.
        if (!m_workspaceWidget || m_workspaceWidget->closeProject(true, true)) {
            // exit(), not quit(): quit() first asks every window to close and
            // gives up when one refuses, and this filter refuses the main
            // window's close until the interface is torn down, so a quit
            // could be dropped. The project is closed; nothing may veto now.
            // Before the main loop runs (a project named on the command line
            // still opening) exit() does nothing; main() reads the flag.
            m_quitAsked = true;
            QCoreApplication::exit(0);
        }
        return true;
    }
    return QApplication::eventFilter(watched, e);
}

void QCustomApplication::closeWhenIdle()
{
    if (m_closeWhenIdle)
        return;
    logStream() << "Close asked while the project is busy: kept until it is done\n";
    // Checked each time the loop is about to wait: by then nothing of the
    // operation runs any more unless it is still on the stack.
    m_closeWhenIdle = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        if (m_workspaceWidget && m_workspaceWidget->projectOperationRunning())
            return;
        disconnect(m_closeWhenIdle);
        m_closeWhenIdle = {};
        if (m_mainWindow && !m_closed)
            QMetaObject::invokeMethod(m_mainWindow, &QWidget::close, Qt::QueuedConnection);
    });
}

bool QCustomApplication::notify(QObject* receiver, QEvent* e)
{
    try {
        const PointerEventDelivery delivery(e);
        return QApplication::notify(receiver, e);
    } catch (const std::exception& ex) {
        logStream() << "------ BREAK1 ------\n"
                    << "What: " << ex.what() << "\n"
                    << "QObject: \n"
                    << "  objectName: " << (receiver ? receiver->objectName().toStdString() : std::string()) << "\n"
                    << "QEvent: \n"
                    << "  type: " << (e ? int(e->type()) : 0) << "\n"
                    << "--------------------" << std::endl;
    } catch (...) {
        logStream() << "------ BREAK2 ------\n"
                    << "QObject: \n"
                    << "  objectName: " << (receiver ? receiver->objectName().toStdString() : std::string()) << "\n"
                    << "QEvent: \n"
                    << "  type: " << (e ? int(e->type()) : 0) << "\n"
                    << "--------------------" << std::endl;
    }
    return true;
}
