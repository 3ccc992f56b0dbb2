#pragma once
// The base of every long job of the interface: a thread that runs exec() and
// is at the same time the progress sink handed to the model. Progress and
// text go out as signals (delivered queued to the progress sheet); success
// and errors are gathered for the owner to read after the thread has ended.

#include "Core/ProgressIndicator.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <string>

class QProgressBarThread : public QThread, public ProgressIndicator {
    Q_OBJECT
public:
    explicit QProgressBarThread(QObject* parent = nullptr) : QThread(parent) {}
    ~QProgressBarThread() override = default;

    void run() override;

    void setText(const std::string& text) override;
    void setValue(int value) override;
    void setMax(int max) override;
    void setMin(int min) override;
    int value() const override { return m_value; }
    int min() const override { return m_min; }
    int max() const override { return m_max; }
    void setSucess(bool success) override { m_success = success; }
    void appendError(const std::string& error) override { m_errors += error; }

    // The job's body, on its own thread.
    virtual void exec() {}

    // A job that can be given up: its sheet shows a Cancel button. Cancel
    // sets the flag; the readers the job waits for are stopped (on its own
    // thread at once, on its tasks' threads through a ReaderProcess
    // CancelScope over cancelFlag), and its owner keeps nothing it made.
    void setCancellable(bool cancellable) { m_cancellable = cancellable; }
    bool cancellable() const { return m_cancellable; }
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }
    const std::atomic<bool>* cancelFlag() const { return &m_cancelled; }

    // Read by the owner once the thread has ended.
    bool success() const { return m_success; }
    const std::string& errors() const { return m_errors; }

    // Shows the gathered errors under the heading through the current
    // workspace's message box; nothing without errors or a workspace.
    void showErrorDialog(const QString& heading);

    // What showErrorDialog shows for these errors: more than 19 lines move
    // into the detailed text and the informative text gives their count.
    struct ErrorSummary {
        std::string text;
        std::string detailedText;
        std::string informativeText;
    };
    static ErrorSummary summariseErrors(const std::string& heading, const std::string& errors);

signals:
    void updateLabel(const QString& text);
    void updateProgress(int value);
    void updateProgressMax(int max);
    void updateProgressMin(int min);

private:
    bool m_cancellable = false;
    // Set on the interface thread, read by the job's threads.
    std::atomic<bool> m_cancelled{false};
    // Written by the job's thread, read by the owner after the thread ended.
    bool m_success = true;
    std::string m_errors;
    int m_value = 0;
    int m_min = 0;
    int m_max = 0;
};
