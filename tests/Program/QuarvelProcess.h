#pragma once
// Starts the built Quarvel program as a separate process on the X display of
// the test run, with a temporary HOME and configuration folder, and looks at
// its windows from outside with xdotool.

#include <QProcess>
#include <QProcessEnvironment>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// Skips the calling test, with the reason, where the program cannot be run.
#define SKIP_WITHOUT_PROGRAM()                                                                                      \
    do {                                                                                                            \
        QString reason;                                                                                             \
        if (!QuarvelProcess::canRun(reason))                                                                        \
            GTEST_SKIP() << reason.toStdString();                                                                   \
    } while (0)

class QuarvelProcess {
public:
    QuarvelProcess();

    // False with a reason when the run cannot be made (no display, no
    // xdotool, no program).
    static bool canRun(QString& reason);
    static QString programPath();

    QString home() const { return m_home.path(); }
    QString configFolder() const { return m_home.path() + "/.config"; }
    QProcessEnvironment& environment() { return m_env; }

    void start(const QStringList& arguments);
    // Waits until the process ends, dismissing the introduction; false when
    // it is still running after the timeout, in which case it is killed.
    bool waitForExit(int timeoutMs);
    // Ends the process at once with SIGKILL, as a crash or a power cut
    // would: nothing of the program runs after it.
    void kill();
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    qint64 pid() const { return m_process.processId(); }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    // Everything read so far.
    const QString& standardOutput();
    const QString& standardError();

    // The ids of the visible windows of this process whose name contains
    // the text (every visible window with a name for an empty text).
    QStringList visibleWindows(const QString& name = QString()) const;
    // The first visible window whose name contains name, waited for up to
    // timeoutMs; empty when none showed.
    QString waitForWindow(const QString& name, int timeoutMs);
    QString windowName(const QString& id) const;
    // Polls every 50 ms until found returns true or the process ends or
    // the timeout passes. The introduction window, which every start shows
    // until it is accepted for good, is dismissed whenever it is seen, so
    // what found looks for is never the introduction.
    bool pollUntil(const std::function<bool()>& found, int timeoutMs);
    // Presses Escape in every visible introduction window not pressed in
    // before; true when one is showing.
    bool dismissIntroduction();
    // The title of the quick-start hints window, which every input sent
    // through this object and every wait closes first, as the introduction
    // is dismissed, unless the test keeps it to look at it.
    static constexpr const char* kQuickStartHintsTitle = "'Quarvel' Quick Start Hints";
    void keepQuickStartHints() { m_keepQuickStartHints = true; }
    // How many hints windows were closed so far.
    int quickStartHintsClosed() const { return int(m_hintsClosed.size()); }
    int introductionsDismissed() const { return m_introductionsDismissed; }
    // Gives the window the keyboard focus and presses the key in it.
    void pressKey(const QString& windowId, const QString& key) const;
    // Gives the window the keyboard focus and types the text into it.
    void typeText(const QString& windowId, const QString& text) const;
    // The window's place and size on the screen; empty when it is gone.
    QRect windowGeometry(const QString& windowId) const;
    // Presses the left button at the first point, moves through the others
    // and releases it at the last (screen coordinates).
    void drag(const QList<QPoint>& points) const;
    // Clicks the left button at the point (screen coordinates).
    void click(const QPoint& point) const;
    // Clicks an item of a menu or list the program has just popped up. The
    // accessibility bus reports the item as soon as the program shows the
    // popup, which can be before the X server has mapped it; a click then
    // lands on the window below and closes the popup. So this first waits
    // until the window at the point is a popup (an override-redirect
    // window). False, without a click, when none showed there in time.
    bool clickInPopup(const QPoint& point, int timeoutMs);
    // The id of the top-level window the X server shows at the point (as
    // xdotool gives ids); empty when none. A window the program has hidden
    // can still be there for a while after it left the accessibility tree.
    QString windowAt(const QPoint& point) const;
    // The colours of one row of the screen from x to x + width - 1, as
    // 0xRRGGBB; empty when the screen cannot be read.
    QList<quint32> screenRow(int x, int y, int width) const;
    // Asks the window to close the way a window manager's close button does
    // (WM_DELETE_WINDOW), so the program runs its own close road.
    bool requestClose(const QString& windowId) const;

    // Presses the key in whatever has the keyboard, as a user typing does
    // (a view the program activated inside its window keeps it).
    void pressKey(const QString& key) const;
    void closeQuickStartHints() const;

private:
    // Types the text into whatever has the keyboard.
    void typeText(const QString& text) const;
    void readOutput();
    // Prints, once, how the program ended and why, when it ends while a
    // test waits for something of it.
    void reportEnd();

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QProcess m_process;
    QString m_stdout;
    QString m_stderr;
    int m_introductionsDismissed = 0;
    bool m_endReported = false;
    bool m_keepQuickStartHints = false;
    QSet<QString> m_dismissed;
    mutable QSet<QString> m_hintsClosed;
};
