#include "QuarvelProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>

namespace {

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// A connection to the test's display on which errors are ignored: a window
// asked about may be gone by then (the program closed it), and Xlib's default
// handler would end this process for that. Errors of the requests made are
// collected before the handler is put back.
class QuietXConnection {
public:
    QuietXConnection() : m_display(XOpenDisplay(nullptr))
    {
        if (m_display)
            m_previous = XSetErrorHandler(ignoreXErrors);
    }
    ~QuietXConnection()
    {
        if (!m_display)
            return;
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
        XCloseDisplay(m_display);
    }
    QuietXConnection(const QuietXConnection&) = delete;
    QuietXConnection& operator=(const QuietXConnection&) = delete;
    Display* display() const { return m_display; }

private:
    Display* m_display;
    XErrorHandler m_previous = nullptr;
};

// The title as a window manager shows it: the UTF-8 name when there is one.
QString windowTitle(Display* display, Window window)
{
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    QString title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 4096, False, utf8, &type,
                           &format, &count, &remaining, &data) == Success &&
        data && type == utf8 && format == 8)
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    if (title.isEmpty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            title = QString::fromLocal8Bit(name);
            XFree(name);
        }
    }
    return title;
}

qint64 windowProcess(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    qint64 pid = -1;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &remaining, &data) == Success &&
        data && count == 1 && format == 32)
        pid = qint64(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// Every viewable top-level window of the process whose title holds the name
// (any title when the name is empty), in stacking order from the bottom.
void collectWindows(Display* display, Window parent, qint64 pid, const QString& name, QStringList& found)
{
    Window root = 0;
    Window above = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &above, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        const Window window = children[i];
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
            continue;
        // The program's windows inside one of its own (an OpenGL view made
        // native) are not windows of the desktop; a window manager's frames
        // hold the program's windows, so those are searched.
        if (windowProcess(display, window) == pid) {
            const QString title = windowTitle(display, window);
            if (!title.isEmpty() && (name.isEmpty() || title.contains(name)))
                found << QString::number(window);
            continue;
        }
        collectWindows(display, window, pid, name, found);
    }
    if (children)
        XFree(children);
}

// A tool that has not finished by then is stuck, not slow: none of those run
// here waits on the program (the focus is given and checked through Xlib),
// and even on a loaded machine xdotool answers a key or a move within a
// second. A stuck one is killed and said on standard error, since the input
// it carried may be cut short, which would look like input the program lost.
constexpr int kToolTimeoutMs = 20000;

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(kToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished(1000);
        fprintf(stderr, "%s %s did not finish within %d ms and was killed\n", qPrintable(program),
                qPrintable(arguments.join(' ')), kToolTimeoutMs);
        return QString();
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The keyboard focus is the X server's to give: it has moved once the request
// is through, or it will not (the window is unmapped or gone). Looking again
// for a few seconds covers a program that moves it at that moment.
constexpr int kFocusTimeoutMs = 3000;

bool hasFocus(Display* display, Window window)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The focus may be on a window inside the one asked for.
    while (focus != None && focus != PointerRoot) {
        if (focus == window)
            return true;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, focus, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        if (parent == root)
            return false;
        focus = parent;
    }
    return false;
}

bool showing(Display* display, Window window)
{
    XWindowAttributes attributes = {};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool (*g_testFailed)() = nullptr;

} // namespace

QuarvelProcess::QuarvelProcess() : m_env(QProcessEnvironment::systemEnvironment())
{
    QDir(m_home.path()).mkpath(".config");
    m_env.insert("HOME", m_home.path());
    m_env.insert("XDG_CONFIG_HOME", configFolder());
    m_env.insert("XDG_DOCUMENTS_DIR", m_home.path() + "/Documents");
    m_env.remove("QT_QPA_PLATFORM");
    // The interface watchdog's stall reports go to a file of their own: a
    // log line on standard error, which the tests read, is written in
    // pieces, and a report from another thread could land between them.
    if (!m_env.contains("QUARVEL_STALL_LOG"))
        m_env.insert("QUARVEL_STALL_LOG", m_logs.path() + "/stall-reports.log");
}

QuarvelProcess::~QuarvelProcess() { printEvidence(); }

void QuarvelProcess::setFailureCheck(bool (*failed)()) { g_testFailed = failed; }

void QuarvelProcess::printEvidence()
{
    // Nothing to tell of a program never started.
    if (!g_testFailed || !g_testFailed() || !m_stderrFile.isOpen())
        return;
    const bool killed = running();
    if (killed) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    // The files hold all the program wrote, to its last line before the kill.
    readOutput();
    const auto print = [](const char* title, const QString& text) {
        const QByteArray bytes = text.toUtf8();
        fprintf(stderr, "---- %s (%lld bytes) ----\n", title, static_cast<long long>(bytes.size()));
        fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            fputc('\n', stderr);
    };
    fprintf(stderr, "==== The test failed; the program (%s) %s ====\n", qPrintable(programPath()),
            killed ? "was still running and was killed"
                   : qPrintable(QString("had ended (exit status %1, code %2)")
                                    .arg(int(m_process.exitStatus()))
                                    .arg(m_process.exitCode())));
    print("its standard output", m_stdout);
    print("its standard error", m_stderr);
    const QString stallPath = m_env.value("QUARVEL_STALL_LOG");
    QFile stalls(stallPath);
    if (!stallPath.isEmpty() && stalls.open(QIODevice::ReadOnly))
        print(qPrintable("the interface watchdog's stall reports, " + stallPath), QString::fromUtf8(stalls.readAll()));
    else
        fprintf(stderr, "---- no stall reports (%s) ----\n",
                qPrintable(stallPath.isEmpty() ? "none asked" : stallPath));
    fprintf(stderr, "==== end of the program's log ====\n");
    fflush(stderr);
}

QString QuarvelProcess::programPath() { return QStringLiteral(QUARVEL_BINARY_DIR "/bin/Quarvel"); }

bool QuarvelProcess::canRun(QString& reason)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        reason = "no X display (run under xvfb-run)";
        return false;
    }
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
        reason = "xdotool is not installed (scripts/install-deps installs it)";
        return false;
    }
    if (!QFileInfo(programPath()).isExecutable()) {
        reason = "the program is not built: " + programPath();
        return false;
    }
    return true;
}

void QuarvelProcess::start(const QStringList& arguments)
{
    m_process.setProcessEnvironment(m_env);
    // Files, not pipes: the program never waits on a full pipe while the
    // test runs a tool or polls something else, and nothing it wrote is
    // lost if it is killed. A second start appends.
    const QString out = m_logs.path() + "/stdout.log";
    const QString err = m_logs.path() + "/stderr.log";
    m_process.setStandardOutputFile(out, QIODevice::Append);
    m_process.setStandardErrorFile(err, QIODevice::Append);
    m_process.start(m_program.isEmpty() ? programPath() : m_program, arguments);
    m_process.waitForStarted(10000);
    if (!m_stdoutFile.isOpen()) {
        m_stdoutFile.setFileName(out);
        m_stdoutFile.open(QIODevice::ReadOnly);
    }
    if (!m_stderrFile.isOpen()) {
        m_stderrFile.setFileName(err);
        m_stderrFile.open(QIODevice::ReadOnly);
    }
}

bool QuarvelProcess::waitForExit(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    bool ended = m_process.state() == QProcess::NotRunning;
    while (!ended && clock.elapsed() < timeoutMs) {
        dismissIntroduction();
        ended = m_process.waitForFinished(50) || m_process.state() == QProcess::NotRunning;
    }
    if (!ended) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    readOutput();
    return ended;
}

void QuarvelProcess::kill()
{
    m_process.kill();
    m_process.waitForFinished(10000);
    readOutput();
}

void QuarvelProcess::readOutput()
{
    // A read may end inside a character; the decoders keep its start.
    if (m_stdoutFile.isOpen())
        m_stdout += m_stdoutDecoder(m_stdoutFile.readAll());
    if (m_stderrFile.isOpen())
        m_stderr += m_stderrDecoder(m_stderrFile.readAll());
}

const QString& QuarvelProcess::standardOutput()
{
    readOutput();
    return m_stdout;
}

const QString& QuarvelProcess::standardError()
{
    readOutput();
    return m_stderr;
}

QStringList QuarvelProcess::visibleWindows(const QString& name) const
{
    if (!running())
        return {};
    // Asked many times a second while a test waits: read from the X server
    // here rather than by starting a tool each time, which on two cores took
    // much of the time the program needed to answer.
    const QuietXConnection connection;
    QStringList found;
    if (connection.display())
        collectWindows(connection.display(), DefaultRootWindow(connection.display()), pid(), name, found);
    return found;
}

QString QuarvelProcess::windowName(const QString& id) const
{
    const QuietXConnection connection;
    return connection.display() ? windowTitle(connection.display(), Window(id.toULong())) : QString();
}

bool QuarvelProcess::pollUntil(const std::function<bool()>& found, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const bool last = clock.elapsed() >= timeoutMs;
        closeQuickStartHints();
        // Checked again after a match: the introduction may have come up
        // while found was looking.
        if (!dismissIntroduction() && found() && !dismissIntroduction())
            return true;
        if (!running()) {
            reportEnd();
            return false;
        }
        if (last)
            return false;
        // Also notices at once that the program ended.
        m_process.waitForFinished(50);
        readOutput();
    }
}

void QuarvelProcess::reportEnd()
{
    if (m_endReported)
        return;
    m_endReported = true;
    readOutput();
    // A sanitizer's report is the reason; otherwise the last lines say most.
    const QStringList lines = m_stderr.split('\n');
    qsizetype from = std::max<qsizetype>(0, lines.size() - 30);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains("WARNING: ThreadSanitizer") || lines[i].contains("ERROR: AddressSanitizer") ||
            lines[i].contains("ERROR: LeakSanitizer") || lines[i].contains("runtime error:")) {
            from = i;
            break;
        }
    }
    fprintf(stderr, "The program ended while the test waited (exit status %d, code %d). Its error output from line %lld:\n%s\n",
            int(m_process.exitStatus()), m_process.exitCode(), static_cast<long long>(from + 1),
            qPrintable(lines.mid(from, 200).join('\n')));
}

bool QuarvelProcess::dismissIntroduction()
{
    // Each introduction window is asked once; one still showing after that
    // keeps the search from matching until it closes. A key would need the
    // focus, which a window about to close may never take.
    const QStringList windows = visibleWindows("Welcome to 'Quarvel'");
    for (const QString& window : windows) {
        if (m_dismissed.contains(window))
            continue;
        m_dismissed.insert(window);
        requestClose(window);
        ++m_introductionsDismissed;
    }
    return !windows.isEmpty();
}

bool QuarvelProcess::focusWindow(const QString& windowId) const
{
    const Window window = Window(windowId.toULong());
    {
        const QuietXConnection connection;
        Display* display = connection.display();
        if (!display || !showing(display, window))
            return false;
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        {
            const QuietXConnection connection;
            if (!connection.display())
                return false;
            if (hasFocus(connection.display(), window))
                return true;
        }
        if (clock.elapsed() >= kFocusTimeoutMs)
            return false;
        QThread::msleep(20);
    }
}

void QuarvelProcess::pressKey(const QString& windowId, const QString& key) const
{
    if (!focusWindow(windowId))
        fprintf(stderr, "window %s did not take the keyboard focus; %s goes where the focus is\n",
                qPrintable(windowId), qPrintable(key));
    pressKey(key);
}

void QuarvelProcess::pressKey(const QString& key) const
{
    closeQuickStartHints();
    runTool("xdotool", {"key", key});
}

void QuarvelProcess::typeText(const QString& text) const
{
    closeQuickStartHints();
    runTool("xdotool", {"type", "--delay", "20", text});
}

void QuarvelProcess::closeQuickStartHints() const
{
    // The hints open with the first canvas of a new settings file, on top
    // and with the keyboard; a road's input and the windows it waits for are
    // what lies beneath. Each is closed once as its title bar's close button
    // would, which reaches that window whichever the program has made active
    // (an Escape pressed the moment it maps goes to the window Qt still
    // takes for the active one), and the keyboard goes back where it was.
    if (m_keepQuickStartHints)
        return;
    QStringList hints = visibleWindows(kQuickStartHintsTitle);
    hints.removeIf([this](const QString& window) { return m_hintsClosed.contains(window); });
    if (hints.isEmpty())
        return;
    QString focused;
    {
        const QuietXConnection connection;
        Window focus = None;
        int revert = 0;
        if (connection.display() && XGetInputFocus(connection.display(), &focus, &revert) && focus != None &&
            focus != PointerRoot)
            focused = QString::number(focus);
    }
    for (const QString& window : hints) {
        m_hintsClosed.insert(window);
        requestClose(window);
    }
    QElapsedTimer clock;
    clock.start();
    const auto open = [&] {
        const QStringList still = visibleWindows(kQuickStartHintsTitle);
        return std::any_of(hints.begin(), hints.end(), [&](const QString& window) { return still.contains(window); });
    };
    while (open() && clock.elapsed() < 30000)
        QThread::msleep(20);
    // The window that had the keyboard may have closed meanwhile.
    if (!focused.isEmpty() && !hints.contains(focused))
        focusWindow(focused);
}

void QuarvelProcess::typeText(const QString& windowId, const QString& text) const
{
    if (!focusWindow(windowId))
        fprintf(stderr, "window %s did not take the keyboard focus; \"%s\" goes where the focus is\n",
                qPrintable(windowId), qPrintable(text));
    typeText(text);
}

QRect QuarvelProcess::windowGeometry(const QString& windowId) const
{
    // --shell prints X=, Y=, WIDTH=, HEIGHT= lines.
    const QString text = runTool("xdotool", {"getwindowgeometry", "--shell", windowId});
    int values[4] = {0, 0, 0, 0};
    const char* keys[4] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        for (int i = 0; i < 4; ++i) {
            if (line.startsWith(keys[i]))
                values[i] = line.mid(int(strlen(keys[i]))).toInt();
        }
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

void QuarvelProcess::drag(const QList<QPoint>& points) const
{
    if (points.isEmpty())
        return;
    closeQuickStartHints();
    auto move = [](const QPoint& p) { runTool("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y())}); };
    move(points.first());
    runTool("xdotool", {"mousedown", "1"});
    for (const QPoint& p : points)
        move(p);
    runTool("xdotool", {"mouseup", "1"});
}

void QuarvelProcess::click(const QPoint& point) const
{
    closeQuickStartHints();
    runTool("xdotool", {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
}

namespace {

// The top-level window the X server shows at the point (0 for none), and
// whether it is a popup (an override-redirect window).
Window topLevelAt(const QPoint& point, bool* popup = nullptr)
{
    const QuietXConnection connection;
    Display* display = connection.display();
    if (!display)
        return 0;
    const Window root = DefaultRootWindow(display);
    int x = 0;
    int y = 0;
    Window child = 0;
    Window shown = 0;
    if (XTranslateCoordinates(display, root, root, point.x(), point.y(), &x, &y, &child) && child) {
        XWindowAttributes attributes = {};
        if (XGetWindowAttributes(display, child, &attributes) && attributes.map_state == IsViewable) {
            shown = child;
            if (popup)
                *popup = attributes.override_redirect;
        }
    }
    return shown;
}

bool popupAt(const QPoint& point)
{
    bool popup = false;
    return topLevelAt(point, &popup) != 0 && popup;
}

} // namespace

QStringList QuarvelProcess::popupWindows() const
{
    QStringList found;
    if (!running())
        return found;
    const QuietXConnection connection;
    Display* display = connection.display();
    if (!display)
        return found;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes = {};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            attributes.override_redirect && windowProcess(display, children[i]) == pid())
            found << QString::number(children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

QString QuarvelProcess::waitForNewPopup(const QStringList& before, int timeoutMs)
{
    QString popup;
    pollUntil(
        [&] {
            const QStringList now = popupWindows();
            const auto fresh =
                std::find_if(now.begin(), now.end(), [&](const QString& w) { return !before.contains(w); });
            popup = fresh == now.end() ? QString() : *fresh;
            return !popup.isEmpty();
        },
        timeoutMs);
    return popup;
}

bool QuarvelProcess::waitUntilGone(const QString& windowId, int timeoutMs)
{
    return pollUntil(
        [&] {
            const QuietXConnection connection;
            return connection.display() && !showing(connection.display(), Window(windowId.toULong()));
        },
        timeoutMs);
}

bool QuarvelProcess::waitUntilPopupsGone(const QStringList& before, int timeoutMs)
{
    return pollUntil(
        [&] {
            const QStringList now = popupWindows();
            return std::all_of(now.begin(), now.end(), [&](const QString& w) { return before.contains(w); });
        },
        timeoutMs);
}

QRect QuarvelProcess::innerWindowAt(const QPoint& point) const
{
    const QuietXConnection connection;
    Display* display = connection.display();
    if (!display)
        return QRect();
    const Window root = DefaultRootWindow(display);
    Window parent = root;
    QRect place;
    for (int depth = 0; depth < 64; ++depth) {
        int x = 0;
        int y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(display, root, parent, point.x(), point.y(), &x, &y, &child) || !child)
            break;
        XWindowAttributes attributes = {};
        if (!XGetWindowAttributes(display, child, &attributes) || attributes.map_state != IsViewable)
            break;
        int left = 0;
        int top = 0;
        Window ignored = 0;
        XTranslateCoordinates(display, child, root, 0, 0, &left, &top, &ignored);
        if (depth > 0)
            place = QRect(left, top, attributes.width, attributes.height);
        parent = child;
    }
    return place;
}

QString QuarvelProcess::windowAt(const QPoint& point) const
{
    const Window shown = topLevelAt(point);
    return shown ? QString::number(shown) : QString();
}

bool QuarvelProcess::clickInPopup(const QPoint& point, int timeoutMs)
{
    if (!pollUntil([&] { return popupAt(point); }, timeoutMs))
        return false;
    const QString popup = windowAt(point);
    const QStringList before = popupWindows();
    click(point);
    return pollUntil(
        [&] {
            const QStringList now = popupWindows();
            return !now.contains(popup) ||
                   std::any_of(now.begin(), now.end(), [&](const QString& w) { return !before.contains(w); });
        },
        timeoutMs);
}

QList<quint32> QuarvelProcess::screenRow(int x, int y, int width) const
{
    QList<quint32> row;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return row;
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), x, y, unsigned(std::max(1, width)), 1, AllPlanes, ZPixmap);
    if (image) {
        for (int i = 0; i < width; ++i)
            row << quint32(XGetPixel(image, i, 0) & 0xffffff);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return row;
}

bool QuarvelProcess::requestClose(const QString& windowId) const
{
    const QuietXConnection connection;
    Display* display = connection.display();
    if (!display)
        return false;
    const Window window = Window(windowId.toULongLong());
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // The window may be gone by now (the program closed it after an earlier
    // request).
    return XSendEvent(display, window, False, NoEventMask, &event) != 0;
}

QString QuarvelProcess::waitForWindow(const QString& name, int timeoutMs)
{
    QString window;
    pollUntil(
        [&] {
            const QStringList found = visibleWindows(name);
            window = found.isEmpty() ? QString() : found.first();
            return !window.isEmpty();
        },
        timeoutMs);
    return window;
}
