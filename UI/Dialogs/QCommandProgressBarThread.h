#pragma once
// The job that runs a command which asks for a progress sheet. The command
// itself runs on the GUI thread: the job asks for it there through one
// blocking queued request and the sheet shows its progress meanwhile.

#include "UI/Dialogs/QProgressBarThread.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <memory>

class Command;

class QCommandProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    QCommandProgressBarThread(QWorkspaceWidget* workspace, std::shared_ptr<Command> command,
                              QCommandProgressBarThreadRunMode mode);
    ~QCommandProgressBarThread() override;

    void exec() override;

signals:
    // By reference: the blocking request hands the GUI thread pointers to
    // the job's own members, set before the job started, not to copies made
    // on the job's stack as it asks.
    void commandMainThread(const std::shared_ptr<Command>& command, const QCommandProgressBarThreadRunMode& mode,
                           ProgressIndicator* progress);

private:
    QWorkspaceWidget* m_workspace;
    std::shared_ptr<Command> m_command;
    QCommandProgressBarThreadRunMode m_mode;
};
