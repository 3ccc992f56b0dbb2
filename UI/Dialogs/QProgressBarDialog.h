#pragma once
// The modal sheet that shows one job: a label above a bar. It starts the job
// in its constructor and closes only after the job has ended, so its owner
// can read the job's results and destroy it right after exec() returns.

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QProgressBarThread;
class QWorkspaceWidget;

class QProgressBarDialog : public QDialog {
    Q_OBJECT
public:
    QProgressBarDialog(QWidget* parent, QProgressBarThread* job, const QString& label);
    ~QProgressBarDialog() override;

    QLabel* label() const { return m_label; }
    QProgressBar* bar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }

    // (value - min) * 100 / (max - min), rounded half away from zero; -1 when
    // the range is empty (nothing is reported then).
    static int taskbarPercent(int value, int min, int max);

public slots:
    void setLabel(const QString& text);
    void setProgress(int value);
    void setProgressMax(int max);
    void setProgressMin(int min);
    void started();
    void finished();
    // Refused while the job runs: the sheet outlives its job. A job that can
    // be given up is cancelled instead, as the Cancel button does.
    void reject() override;
    // Runs the sheet modally until the job ends; returns at once when it
    // already has (its end was handled before the run began).
    int exec() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool jobRunning() const;

    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    // Shown for a job that can be given up.
    QPushButton* m_cancel = nullptr;
    QProgressBarThread* m_job = nullptr;
    // Whether started() took the workspace's job lock, so finished() releases
    // only what was taken.
    bool m_holdsJobLock = false;
    // The workspace told of the job's start, told again at its end.
    QPointer<QWorkspaceWidget> m_jobWorkspace;
    bool m_jobEnded = false;
};
