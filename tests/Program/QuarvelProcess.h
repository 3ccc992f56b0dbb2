#pragma once
// Starts the built Quarvel program as a separate process on the X display of
// the test run, with a temporary HOME and configuration folder, and looks at
// its windows from outside with xdotool.

#include <QProcess>
#include <QProcessEnvironment>
#include <QFile>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringDecoder>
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
    // When the running test has failed (see setFailureCheck), ends the
    // program, then prints its whole log and the watchdog's stall reports
    // before the temporary home they live in is removed.
    ~QuarvelProcess();
    QuarvelProcess(const QuarvelProcess&) = delete;
    QuarvelProcess& operator=(const QuarvelProcess&) = delete;

    // Tells whether the running test has failed; the tests' main installs
    // GoogleTest's. Without one nothing is printed at the end.
    static void setFailureCheck(bool (*failed)());

    // False with a reason when the run cannot be made (no display, no
    // xdotool, no program).
    static bool canRun(QString& reason);
    static QString programPath();

    QString home() const { return m_home.path(); }
    QString configFolder() const { return m_home.path() + "/.config"; }
    QProcessEnvironment& environment() { return m_env; }

    void start(const QStringList& arguments);
    // The program start runs, instead of the built one: a copy of it laid
    // out as the build (a seam for tests that put a stand-in reader beside it).
    void setProgram(const QString& path) { m_program = path; }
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
    // Everything the program has written so far. Its output goes to files,
    // so it is kept whole while the test runs a tool or looks elsewhere.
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
    // the timeout passes; found is asked once more after the timeout, so a
    // slow look of its own never loses what came. The introduction window,
    // which every start shows until it is accepted for good, is dismissed
    // whenever it is seen, so what found looks for is never the
    // introduction.
    bool pollUntil(const std::function<bool()>& found, int timeoutMs);
    // Asks every visible introduction window not asked before to close, as
    // its title bar's close button would (it rejects, as Escape does), which
    // needs no keyboard focus; true when one is showing.
    bool dismissIntroduction();
    // The title of the quick-start hints window, which every input sent
    // through this object and every wait closes first, as the introduction
    // is dismissed, unless the test keeps it to look at it.
    static constexpr const char* kQuickStartHintsTitle = "'Quarvel' Quick Start Hints";
    void keepQuickStartHints() { m_keepQuickStartHints = true; }
    // How many hints windows were closed so far.
    int quickStartHintsClosed() const { return int(m_hintsClosed.size()); }
    int introductionsDismissed() const { return m_introductionsDismissed; }
    // Gives the window the keyboard focus and presses the key in it. Where
    // the window does not take the focus within a few seconds (it closed),
    // says so on standard error and presses the key where the focus is.
    void pressKey(const QString& windowId, const QString& key) const;
    // Gives the window the keyboard focus and types the text into it, as
    // pressKey does.
    void typeText(const QString& windowId, const QString& text) const;
    // Gives the window the keyboard focus; false when it is not showing or
    // has not taken it after a few seconds. Never waits longer.
    bool focusWindow(const QString& windowId) const;
    // The ids of the showing popups of this process (menus, a combo box's
    // list, tool tips: windows the window manager does not place).
    QStringList popupWindows() const;
    // Waits until a popup shows that was not among before, and gives its
    // id; empty when none showed in time.
    QString waitForNewPopup(const QStringList& before, int timeoutMs);
    // Waits until the window no longer shows; a key sent after a popup
    // closes goes to the window below only once the popup is gone.
    bool waitUntilGone(const QString& windowId, int timeoutMs);
    // Waits until no popup shows but those among before: after a menu
    // entry chosen from the keyboard, before the next input.
    bool waitUntilPopupsGone(const QStringList& before, int timeoutMs);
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
    // Then it waits until the click has shown its effect on the screen:
    // the popup gone (an entry chosen) or another one shown (a submenu).
    // The program runs an entry's action before it returns to its loop,
    // and until then the X server still shows the popup and lets it hold
    // the pointer and the keyboard, so the next click or key would go to
    // it and be lost. False when neither came in time.
    bool clickInPopup(const QPoint& point, int timeoutMs);
    // The id of the top-level window the X server shows at the point (as
    // xdotool gives ids); empty when none. A window the program has hidden
    // can still be there for a while after it left the accessibility tree.
    QString windowAt(const QPoint& point) const;
    // The place on the screen of the innermost window the X server shows at
    // the point inside a top-level one (a view the program made native,
    // such as an OpenGL view), which is where a click there goes; empty
    // when there is none.
    QRect innerWindowAt(const QPoint& point) const;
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
    // Prints, when the test has failed, the whole log and the stall reports.
    void printEvidence();
    // Prints, once, how the program ended and why, when it ends while a
    // test waits for something of it.
    void reportEnd();

    QTemporaryDir m_home;
    // The program's output and stall reports, out of the home the tests
    // look into.
    QTemporaryDir m_logs;
    QProcessEnvironment m_env;
    QProcess m_process;
    QString m_program;
    QFile m_stdoutFile;
    QFile m_stderrFile;
    QStringDecoder m_stdoutDecoder{QStringDecoder::Utf8};
    QStringDecoder m_stderrDecoder{QStringDecoder::Utf8};
    QString m_stdout;
    QString m_stderr;
    int m_introductionsDismissed = 0;
    bool m_endReported = false;
    bool m_keepQuickStartHints = false;
    QSet<QString> m_dismissed;
    mutable QSet<QString> m_hintsClosed;
};
