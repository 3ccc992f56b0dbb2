#pragma once
// A read of users' files that the interface waits for without stopping: the
// read runs on the application's picture-reading pool while this sheet shows
// with its Cancel button, the event loop turning all along. Cancel ends the
// wait at once and stops the readers the read waits for (within 50 ms, not
// retried); the read then ends on its worker and what it read goes with it,
// applied nowhere.

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class QReadProgressSheet : public QDialog {
    Q_OBJECT
public:
    // Runs read off the interface thread and returns once it has ended
    // (true) or the user cancelled (false). read must own what it writes, as
    // it may outlive this call. A read of the same key that a cancel left
    // ending is waited for again instead of started beside it, so that two
    // never write the same thing. Without the application's pool (some
    // tests) read runs here, at once.
    static bool run(const QString& label, const void* key, std::function<void()> read);
    // Whether a read of key is under way (one a cancel left running among
    // them): what it writes may not be looked at meanwhile.
    static bool underWay(const void* key);

    QLabel* label() const { return m_label; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QReadProgressSheet(QWidget* parent, const QString& label);

    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
};
