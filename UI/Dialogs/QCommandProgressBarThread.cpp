/*
 * Passes a command from the job's thread to the GUI thread and waits for its end, with the
 * workspace's semaphore serving both as the lock on requests and as the sign of completion.
 */
#include "UI/Dialogs/QCommandProgressBarThread.h"

#include "Commands/Command.h"
#include "UI/ThreadSanitizerHints.h"

QCommandProgressBarThread::QCommandProgressBarThread(QWorkspaceWidget* workspace,
                                                     std::shared_ptr<Command> command,
                                                     QCommandProgressBarThreadRunMode mode)
    : m_workspace(workspace), m_command(std::move(command)), m_mode(mode) {}

QCommandProgressBarThread::~QCommandProgressBarThread() {
    wait();
    threadSanitizerAcquire(this);
}

void QCommandProgressBarThread::exec() {
    // One request at a time: the slot releases the permit when it is done.
    m_workspace->mainThreadSemaphore.acquire();
    threadSanitizerRelease(&m_workspace->mainThreadSemaphore);
    emit commandMainThread(m_command, m_mode, this);
    // Blocks until the slot gives the permit back; the release below then frees it for the next
    // job.
    m_workspace->mainThreadSemaphore.acquire();
    threadSanitizerAcquire(&m_workspace->mainThreadSemaphore);
    m_workspace->mainThreadSemaphore.release();
}
