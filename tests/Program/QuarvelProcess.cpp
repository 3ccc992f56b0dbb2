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

// A tool that has not finished by then is stuck, not slow: even on a loaded
// machine xdotool answers within seconds. Killing one sooner could cut a key
// press or a typed word short, which would look like input the program lost.
QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000)) {
        tool.kill();
        tool.waitForFinished(1000);
        return QString();
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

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
        m_env.insert("QUARVEL_STALL_LOG", m_home.path() + "/stall-reports.log");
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
    m_process.start(programPath(), arguments);
    m_process.waitForStarted(10000);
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
    m_stdout += QString::fromUtf8(m_process.readAllStandardOutput());
    m_stderr += QString::fromUtf8(m_process.readAllStandardError());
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
    while (clock.elapsed() < timeoutMs) {
        closeQuickStartHints();
        // Checked again after a match: the introduction may have come up
        // while found was looking.
        if (!dismissIntroduction() && found() && !dismissIntroduction())
            return true;
        if (!running()) {
            reportEnd();
            return false;
        }
        m_process.waitForReadyRead(50);
        readOutput();
    }
    return false;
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
    // Escape is pressed once in each introduction window; one still showing
    // after that keeps the search from matching until it closes.
    const QStringList windows = visibleWindows("Welcome to 'Quarvel'");
    for (const QString& window : windows) {
        if (m_dismissed.contains(window))
            continue;
        m_dismissed.insert(window);
        pressKey(window, "Escape");
        ++m_introductionsDismissed;
    }
    return !windows.isEmpty();
}

void QuarvelProcess::pressKey(const QString& windowId, const QString& key) const
{
    runTool("xdotool", {"windowfocus", "--sync", windowId});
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
    const QString focused = runTool("xdotool", {"getwindowfocus"}).trimmed();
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
    if (!focused.isEmpty() && !hints.contains(focused))
        runTool("xdotool", {"windowfocus", "--sync", focused});
}

void QuarvelProcess::typeText(const QString& windowId, const QString& text) const
{
    runTool("xdotool", {"windowfocus", "--sync", windowId});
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

QString QuarvelProcess::windowAt(const QPoint& point) const
{
    const Window shown = topLevelAt(point);
    return shown ? QString::number(shown) : QString();
}

bool QuarvelProcess::clickInPopup(const QPoint& point, int timeoutMs)
{
    if (!pollUntil([&] { return popupAt(point); }, timeoutMs))
        return false;
    click(point);
    return true;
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
