#include "AccessibleWidgets.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace {

const QString kAccessible = "org.a11y.atspi.Accessible";
const QString kRootPath = "/org/a11y/atspi/accessible/root";
// AT-SPI state bits (low word of GetState) and the screen coordinate type.
const uint kStateSelected = 1u << 23;
const uint kStateShowing = 1u << 25;
const uint kScreenCoordinates = 0;
// A program's widget tree is shallow; the bound keeps a cycle finite.
const int kMaximumDepth = 40;

struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference) {
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

QString launcherPath() {
    for (const char* path : {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"}) {
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return QString();
}

QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QList<QVariant>& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 2000);
}

QVariant firstResult(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QVariant();
    return reply.arguments().first();
}

QString property(const QDBusConnection& bus, const ObjectReference& object, const QString& name) {
    const QVariant value = firstResult(
        call(bus, object.service, object.path.path(), "org.freedesktop.DBus.Properties", "Get", {kAccessible, name}));
    return value.value<QDBusVariant>().variant().toString();
}

QList<ObjectReference> children(const QDBusConnection& bus, const ObjectReference& object) {
    QList<ObjectReference> list;
    const QVariant value = firstResult(call(bus, object.service, object.path.path(), kAccessible, "GetChildren"));
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument >> list;
    }
    return list;
}

uint lowStates(const QDBusConnection& bus, const ObjectReference& object) {
    const QVariant value = firstResult(call(bus, object.service, object.path.path(), kAccessible, "GetState"));
    QList<uint> states;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> states;
    return states.isEmpty() ? 0u : states.first();
}

QRect extents(const QDBusConnection& bus, const ObjectReference& object) {
    const QVariant value = firstResult(call(bus, object.service, object.path.path(), "org.a11y.atspi.Component",
                                            "GetExtents", {QVariant::fromValue(kScreenCoordinates)}));
    if (!value.canConvert<QDBusArgument>())
        return QRect();
    int x = 0, y = 0, width = 0, height = 0;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return QRect(x, y, width, height);
}

void collect(const QDBusConnection& bus, const ObjectReference& object, int depth, QList<AccessibleWidget>& out) {
    if (depth > kMaximumDepth)
        return;
    for (const ObjectReference& child : children(bus, object)) {
        // What is not showing (closed menus, hidden pages) is not on the
        // screen for a user either.
        const uint states = lowStates(bus, child);
        if (!(states & kStateShowing))
            continue;
        AccessibleWidget widget;
        widget.selected = (states & kStateSelected) != 0;
        widget.name = property(bus, child, "Name");
        widget.description = property(bus, child, "Description");
        widget.role = firstResult(call(bus, child.service, child.path.path(), kAccessible, "GetRoleName")).toString();
        widget.extents = extents(bus, child);
        // A read-only text view (a report, a help text) shows as a label.
        if (widget.role == "text" || widget.role == "spin box" || widget.role == "label")
            widget.text = firstResult(call(bus, child.service, child.path.path(), "org.a11y.atspi.Text", "GetText",
                                           {QVariant::fromValue(0), QVariant::fromValue(-1)}))
                              .toString();
        widget.depth = depth;
        out << widget;
        collect(bus, child, depth + 1, out);
    }
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

} // namespace

AccessibleWidgets::AccessibleWidgets() = default;

AccessibleWidgets::~AccessibleWidgets() {
    if (m_bus) {
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
    // The launcher ends its own accessibility bus when it ends.
    stop(m_launcher);
    stop(m_sessionBus);
}

bool AccessibleWidgets::canRun(QString& reason) {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) {
        reason = "dbus-daemon is not installed (scripts/install-deps installs it)";
        return false;
    }
    if (launcherPath().isEmpty()) {
        reason = "at-spi-bus-launcher is not installed (scripts/install-deps installs at-spi2-core)";
        return false;
    }
    return true;
}

bool AccessibleWidgets::start(QProcessEnvironment& programEnvironment, QString& error) {
    m_sessionBus.setProcessEnvironment(programEnvironment);
    m_sessionBus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    QString sessionAddress;
    QElapsedTimer clock;
    clock.start();
    while (sessionAddress.isEmpty() && clock.elapsed() < 10000 && m_sessionBus.state() != QProcess::NotRunning) {
        m_sessionBus.waitForReadyRead(100);
        if (m_sessionBus.canReadLine())
            sessionAddress = QString::fromUtf8(m_sessionBus.readLine()).trimmed();
    }
    if (sessionAddress.isEmpty()) {
        error = "the session bus did not start";
        return false;
    }
    programEnvironment.insert("DBUS_SESSION_BUS_ADDRESS", sessionAddress);

    m_launcher.setProcessEnvironment(programEnvironment);
    m_launcher.start(launcherPath(), {"--launch-immediately"});
    m_launcher.waitForStarted(5000);

    // The launcher answers the accessibility bus's address on the session bus.
    const QString sessionName = "road-session-" + QString::number(quintptr(this));
    QString accessibilityAddress;
    {
        QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, sessionName);
        while (accessibilityAddress.isEmpty() && clock.elapsed() < 20000) {
            const QDBusMessage reply = call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
            accessibilityAddress = firstResult(reply).toString();
            if (accessibilityAddress.isEmpty())
                QThread::msleep(100);
        }
    }
    QDBusConnection::disconnectFromBus(sessionName);
    if (accessibilityAddress.isEmpty()) {
        error = "the accessibility bus did not start";
        return false;
    }
    m_connectionName = "road-accessibility-" + QString::number(quintptr(this));
    m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(accessibilityAddress, m_connectionName));
    if (!m_bus->isConnected()) {
        error = "cannot connect to the accessibility bus " + accessibilityAddress;
        return false;
    }
    // Qt publishes its widgets only when asked to, as for a screen reader.
    programEnvironment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return true;
}

QList<AccessibleWidget> AccessibleWidgets::showing(qint64 pid) const {
    QList<AccessibleWidget> widgets;
    if (!m_bus)
        return widgets;
    // The registry lists every application on the bus; this bus is the
    // test's own, so the process id only guards against a stray one.
    const ObjectReference registry{"org.a11y.atspi.Registry", QDBusObjectPath(kRootPath)};
    for (const ObjectReference& application : children(*m_bus, registry)) {
        const QVariant owner =
            firstResult(call(*m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", {application.service}));
        if (owner.toLongLong() != pid)
            continue;
        collect(*m_bus, application, 0, widgets);
    }
    return widgets;
}

int findWidget(const QList<AccessibleWidget>& widgets, const std::function<bool(const AccessibleWidget&)>& matches,
               int from) {
    for (int i = std::max(0, from + 1); i < widgets.size(); ++i) {
        if (matches(widgets[i]))
            return i;
    }
    return -1;
}

QString describeWidgets(const QList<AccessibleWidget>& widgets) {
    QString text;
    for (const AccessibleWidget& w : widgets) {
        const QRect& r = w.extents;
        text += QString(w.depth * 2, ' ') + QString("%1 \"%2\" [%3] %4,%5 %6x%7\n")
                                                .arg(w.role, w.name, w.description.left(60))
                                                .arg(r.x())
                                                .arg(r.y())
                                                .arg(r.width())
                                                .arg(r.height());
    }
    return text;
}
