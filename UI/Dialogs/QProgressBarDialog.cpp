/*
 * Ties a modal sheet to a job thread through signals. The constructor connects them, prepares the
 * current workspace and starts the thread. started() then takes the workspace's job lock, the
 * progress slots move the bar and the taskbar, and finished() waits for the thread and releases
 * the lock before accept() closes the sheet. m_jobEnded guards reject(), closeEvent() and exec();
 * it turns true once and never goes back.
 */
#include "UI/Dialogs/QProgressBarDialog.h"

#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QProgressBarThread.h"
#include "UI/QCustomApplication.h"
#include "UI/ThreadSanitizerHints.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

QProgressBarDialog::QProgressBarDialog(QWidget* parent, QProgressBarThread* job, const QString& label)
    : QDialog(parent, Qt::Sheet), m_job(job) {
    const QString app = g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel");
    setWindowTitle(app + QStringLiteral(": Processing..."));
    resize(400, 70);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);

    m_label = new QLabel(label, this);
    m_label->setGeometry(20, 10, 361, 23);
    m_bar = new QProgressBar(this);
    m_bar->setGeometry(20, 35, 361, 23);
    m_bar->setRange(0, 100);

    if (!m_job) {
        m_jobEnded = true;
        return;
    }
    if (m_job->cancellable()) {
        m_cancel = new QPushButton(tr("Cancel"), this);
        m_cancel->setGeometry(300, 65, 81, 27);
        resize(400, 100);
        connect(m_cancel, &QPushButton::clicked, this, &QProgressBarDialog::reject);
    }
    // Qt runs slots in the order they were connected, so finished() must stay ahead of the
    // accept() connection below: the thread has then ended and the lock is released when the sheet
    // closes. All connections come before start(), or a short job could end unnoticed.
    connect(m_job, &QThread::finished, this, &QProgressBarDialog::finished);
    connect(m_job, &QThread::started, this, &QProgressBarDialog::started);
    connect(m_job, &QProgressBarThread::updateProgress, this, &QProgressBarDialog::setProgress);
    connect(m_job, &QProgressBarThread::updateProgressMax, this, &QProgressBarDialog::setProgressMax);
    connect(m_job, &QProgressBarThread::updateProgressMin, this, &QProgressBarDialog::setProgressMin);
    connect(m_job, &QProgressBarThread::updateLabel, this, &QProgressBarDialog::setLabel);
    connect(m_job, &QThread::finished, this, &QDialog::accept);
    // A job may read any panel's canvas on its own thread: the stage
    // layers still waiting are drawn here first.
    if (QWorkspaceWidget* workspace = currentWorkspace()) {
        workspace->settlePendingStageLayers();
        m_jobWorkspace = workspace;
        workspace->jobDialogStarting();
    }
    threadSanitizerRelease(m_job);
    m_job->start(QThread::InheritPriority);
}

QProgressBarDialog::~QProgressBarDialog() {
    // A sheet destroyed without its modal run still must not leave a running
    // thread behind or the job lock held.
    if (m_job && !m_jobEnded) {
        m_job->wait();
        finished();
    }
}

bool QProgressBarDialog::jobRunning() const {
    return !m_jobEnded;
}

// Value 25 in the range 0 to 200 gives 12.5, which is reported as 13.
int QProgressBarDialog::taskbarPercent(int value, int min, int max) {
    if (min >= max)
        return -1;
    return int(std::round(double(value - min) * 100.0 / double(max - min)));
}

// Each newline makes the sheet and label 23 pixels taller and moves the controls below down as
// far. Two newlines without a Cancel button give a height of 70 + 46 = 116 and put the bar at y =
// 81.
void QProgressBarDialog::setLabel(const QString& text) {
    const int lines = int(text.count(QLatin1Char('\n')));
    resize(400, (m_cancel ? 100 : 70) + 23 * lines);
    m_label->setGeometry(20, 10, 361, 23 + 23 * lines);
    m_bar->setGeometry(20, 35 + 23 * lines, 361, 23);
    if (m_cancel)
        m_cancel->setGeometry(300, 65 + 23 * lines, 81, 27);
    m_label->setText(text);
    QCoreApplication::processEvents();
}

void QProgressBarDialog::setProgress(int value) {
    m_bar->setValue(value);
    QWorkspaceWidget* workspace = currentWorkspace();
    // Read back from the bar, because QProgressBar ignores a value outside its range; the taskbar
    // then repeats the last accepted one.
    const int percent = taskbarPercent(m_bar->value(), m_bar->minimum(), m_bar->maximum());
    if (workspace && percent >= 0)
        workspace->setTaskbarButtonProgress(percent);
    QCoreApplication::processEvents();
}

void QProgressBarDialog::setProgressMax(int max) {
    m_bar->setMaximum(max);
}

void QProgressBarDialog::setProgressMin(int min) {
    m_bar->setMinimum(min);
}

void QProgressBarDialog::started() {
    QWorkspaceWidget* workspace = currentWorkspace();
    // Once the end has been handled no lock may be taken: a further finished() returns early and
    // would not release it.
    if (!workspace || m_holdsJobLock || m_jobEnded)
        return;
    // A sheet shown while another sheet's job runs (a job's request that
    // starts a job of its own): the outer sheet holds the lock and has paused
    // auto-save; taking the lock again on this thread would never return.
    if (workspace->jobLock.heldByCurrentThread())
        return;
    workspace->pauseAutoSaveTimer();
    workspace->jobLock.lock();
    m_holdsJobLock = true;
    workspace->setTaskbarButtonProgress(0);
}

void QProgressBarDialog::finished() {
    if (m_jobEnded)
        return;
    if (m_job) {
        // QThread emits its finished signal shortly before the thread has really ended. wait()
        // closes that gap, so the owner can read or destroy the job afterwards.
        m_job->wait();
        threadSanitizerAcquire(m_job);
    }
    m_jobEnded = true;
    if (m_jobWorkspace)
        m_jobWorkspace->jobDialogEnded();
    m_jobWorkspace = nullptr;
    QWorkspaceWidget* workspace = currentWorkspace();
    if (workspace && m_holdsJobLock) {
        workspace->continueAutoSaveTimer();
        workspace->jobLock.unlock();
        m_holdsJobLock = false;
        workspace->setTaskbarButtonProgress(-1);
    }
}

int QProgressBarDialog::exec() {
    // The accept() of an ended job may already have run, which would leave a modal run started now
    // with nothing to close it.
    if (m_jobEnded)
        return QDialog::Accepted;
    return QDialog::exec();
}

void QProgressBarDialog::reject() {
    // Escape arrives here as well as the Cancel button. Cancelling only sets the job's flag; the
    // sheet still closes through finished() and accept(), so exec()'s result does not tell a
    // cancelled job from a completed one.
    if (jobRunning()) {
        // The sheet still waits for the job, which ends as soon as its
        // readers are stopped.
        if (m_cancel && m_job && !m_job->cancelled()) {
            m_job->cancel();
            m_cancel->setEnabled(false);
        }
        return;
    }
    QDialog::reject();
}

void QProgressBarDialog::closeEvent(QCloseEvent* event) {
    if (jobRunning()) {
        // Ignored before QDialog sees it, since its closeEvent() would call reject() and so cancel
        // the job.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
