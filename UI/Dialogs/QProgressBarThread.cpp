/*
 * Runs a job's body on its own thread and turns the model's progress calls into signals. Errors
 * collect in one string during the run, and showErrorDialog() later condenses them into a message
 * box for the owner.
 */
#include "UI/Dialogs/QProgressBarThread.h"

#include "Base/ReaderProcess.h"
#include "UI/QCustomApplication.h"
#include "UI/ThreadSanitizerHints.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <algorithm>

void QProgressBarThread::run() {
    threadSanitizerAcquire(this);
    // The owner reads the results after wait(), and may then reuse the job's
    // memory (owners keep jobs on their stack).
    threadSanitizerReleaseAtQThreadEnd(this);
    const G3D::ReaderProcess::CancelScope cancel(&m_cancelled);
    // Calls this class's virtual exec(), which hides QThread::exec(). No event loop starts unless
    // the body runs one, and the thread ends when the body returns. The cancel scope above must
    // live until then.
    exec();
}

void QProgressBarThread::setText(const std::string& text) {
    emit updateLabel(QString::fromStdString(text));
}

void QProgressBarThread::setValue(int value) {
    m_value = value;
    emit updateProgress(value);
}

void QProgressBarThread::setMax(int max) {
    m_max = max;
    emit updateProgressMax(max);
}

void QProgressBarThread::setMin(int min) {
    m_min = min;
    emit updateProgressMin(min);
}

QProgressBarThread::ErrorSummary QProgressBarThread::summariseErrors(const std::string& heading,
                                                                     const std::string& errors) {
    // Counts newlines, not messages: 19 of them still fit the informative text, while 20 move the
    // whole string to the detailed text and leave "20 errors were encountered." in its place.
    const auto lines = std::count(errors.begin(), errors.end(), '\n');
    ErrorSummary summary;
    summary.text = heading;
    if (lines > 19) {
        summary.detailedText = errors;
        summary.informativeText = std::to_string(lines) + " errors were encountered.";
    } else {
        summary.informativeText = errors;
    }
    return summary;
}

void QProgressBarThread::showErrorDialog(const QString& heading) {
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!workspace || m_errors.empty())
        return;
    const ErrorSummary summary = summariseErrors(heading.toStdString(), m_errors);
    const std::string title = (g_customApplication->appName() + QStringLiteral(": Error")).toStdString();
    workspace->showMsgBox(WorkspaceMsgBoxWarning, title, summary.text, summary.detailedText,
                          summary.informativeText);
}
