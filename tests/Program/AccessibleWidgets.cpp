/*
 * Runs a private session bus and accessibility bus for a test and reads through them which widgets
 * a program has on screen, as a screen reader would. Starting puts the session bus's address and a
 * Qt switch into the environment it is given, so the program under test has to be launched
 * afterwards with that same environment. A query then finds the program's application object by
 * process id and flattens its tree into a list, parents before children, which the two free
 * functions at the end search and print. Failed or late D-Bus answers turn into empty values
 * throughout instead of stopping a query.
 */
#include "AccessibleWidgets.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <functional>
#include <vector>

namespace {

const QString kAccessible = "org.a11y.atspi.Accessible";
const QString kRootPath = "/org/a11y/atspi/accessible/root";
// AT-SPI state bits (low word of GetState) and the screen coordinate type.
const uint kStateEnabled = 1u << 8;
const uint kStateSelected = 1u << 23;
const uint kStateShowing = 1u << 25;
const uint kScreenCoordinates = 0;
// A program's widget tree is shallow; the bound keeps a cycle finite.
const int kMaximumDepth = 40;

struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

// Lets Qt read a whole array of references into a QList, since its list extraction calls this
// operator for each element. Service and path have to be read in this order, between
// beginStructure and endStructure, to match the reply's structure.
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

// Blocks for at most 2000 ms. A failure comes back as a message of another type than ReplyMessage,
// which firstResult turns into an invalid QVariant.
QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QList<QVariant>& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 2000);
}

// Returns at once; the answer is awaited later by the firstResult overload for pending calls, so
// many questions can be under way together.
QDBusPendingCall send(const QDBusConnection& bus, const ObjectReference& object, const QString& interface,
                      const QString& method, const QList<QVariant>& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(object.service, object.path.path(), interface, method);
    message.setArguments(arguments);
    return bus.asyncCall(message, 5000);
}

// An error reply and a reply without arguments both give an invalid QVariant, which the readers
// below turn into an empty list, zero states, a null rectangle or an empty string.
QVariant firstResult(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QVariant();
    return reply.arguments().first();
}

QVariant firstResult(QDBusPendingCall& pending) {
    pending.waitForFinished();
    return firstResult(pending.reply());
}

// Qt hands over a D-Bus type it has no direct match for as a QDBusArgument still to be read; any
// other value, such as that of a failed call, gives an empty list.
QList<ObjectReference> objectList(const QVariant& value) {
    QList<ObjectReference> list;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> list;
    return list;
}

QList<ObjectReference> children(const QDBusConnection& bus, const ObjectReference& object) {
    return objectList(firstResult(call(bus, object.service, object.path.path(), kAccessible, "GetChildren")));
}

// GetState answers an array of 32-bit words, and the bits tested here all lie in the first. For
// example 0x02000100 has bits 25 and 8 set: showing and enabled, but not selected. A failed call
// gives 0, so the object counts as not showing.
uint lowStates(const QVariant& value) {
    QList<uint> states;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> states;
    return states.isEmpty() ? 0u : states.first();
}

QRect extents(const QVariant& value) {
    if (!value.canConvert<QDBusArgument>())
        return QRect();
    int x = 0, y = 0, width = 0, height = 0;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return QRect(x, y, width, height);
}

// Properties.Get wraps its result in a variant of its own, hence the second unwrapping.
QString propertyText(const QVariant& value) { return value.value<QDBusVariant>().variant().toString(); }

// One showing object and what lies under it.
struct Node {
    ObjectReference object;
    AccessibleWidget widget;
    // Positions in collect's node vector; pointers would dangle when that vector grows.
    QList<int> children;
};

// Walks the tree a level at a time, with every question about one level
// sent before the first answer is awaited: the program answers them all in
// one turn of its event loop, so a busy program (playing back, on a loaded
// machine) costs a few turns a level instead of several for each widget.
void collect(const QDBusConnection& bus, const ObjectReference& root, QList<AccessibleWidget>& out) {
    std::vector<Node> nodes;
    QList<int> roots; // the showing objects right under the application
    QList<ObjectReference> level = children(bus, root);
    // Runs parallel to level: entry i is the node index of the parent of level[i], and -1 marks an
    // object right under the application.
    QList<int> levelParents(level.size(), -1);
    for (int depth = 0; !level.isEmpty() && depth <= kMaximumDepth; ++depth) {
        struct Asked {
            QDBusPendingCall state, name, description, role, place;
        };
        std::vector<Asked> asked;
        asked.reserve(size_t(level.size()));
        for (const ObjectReference& object : level)
            asked.push_back({send(bus, object, kAccessible, "GetState"),
                             send(bus, object, "org.freedesktop.DBus.Properties", "Get", {kAccessible, "Name"}),
                             send(bus, object, "org.freedesktop.DBus.Properties", "Get", {kAccessible, "Description"}),
                             send(bus, object, kAccessible, "GetRoleName"),
                             send(bus, object, "org.a11y.atspi.Component", "GetExtents",
                                  {QVariant::fromValue(kScreenCoordinates)})});
        QList<int> showing;
        for (qsizetype i = 0; i < level.size(); ++i) {
            // What is not showing (closed menus, hidden pages) is not on the
            // screen for a user either.
            const uint states = lowStates(firstResult(asked[size_t(i)].state));
            // Skipping here drops the whole branch, because children are asked only of the objects
            // that are put in showing.
            if (!(states & kStateShowing))
                continue;
            Node node;
            node.object = level[i];
            node.widget.selected = (states & kStateSelected) != 0;
            node.widget.enabled = (states & kStateEnabled) != 0;
            node.widget.name = propertyText(firstResult(asked[size_t(i)].name));
            node.widget.description = propertyText(firstResult(asked[size_t(i)].description));
            node.widget.role = firstResult(asked[size_t(i)].role).toString();
            node.widget.extents = extents(firstResult(asked[size_t(i)].place));
            node.widget.depth = depth;
            // Taken before the push_back below, so it is the position the node is about to get.
            const int index = int(nodes.size());
            if (levelParents[i] >= 0)
                nodes[size_t(levelParents[i])].children << index;
            else
                roots << index;
            nodes.push_back(std::move(node));
            showing << index;
        }
        // A read-only text view (a report, a help text) shows as a label.
        std::vector<std::pair<int, QDBusPendingCall>> texts;
        // A second round, for showing objects only, as it depends on the roles just read. The text
        // and child requests are all sent before the first of their answers is awaited.
        for (const int index : showing) {
            const QString& role = nodes[size_t(index)].widget.role;
            if (role == "text" || role == "spin box" || role == "label")
                texts.emplace_back(index, send(bus, nodes[size_t(index)].object, "org.a11y.atspi.Text", "GetText",
                                               {QVariant::fromValue(0), QVariant::fromValue(-1)}));
        }
        // One request for each entry of showing in the same order, so the answers to asking[i] are
        // the children of node showing[i].
        std::vector<QDBusPendingCall> asking;
        for (const int index : showing)
            asking.push_back(send(bus, nodes[size_t(index)].object, kAccessible, "GetChildren"));
        for (auto& [index, pending] : texts)
            nodes[size_t(index)].widget.text = firstResult(pending).toString();
        level.clear();
        levelParents.clear();
        for (size_t i = 0; i < asking.size(); ++i) {
            for (const ObjectReference& child : objectList(firstResult(asking[i]))) {
                level << child;
                levelParents << showing[qsizetype(i)];
            }
        }
    }
    // Depth first in the order of the tree, as a reader would list it.
    std::function<void(int)> visit = [&](int index) {
        // Nodes are stored level by level, so the order is restored here: with roots 0 and 1 and
        // node 2 under 0, the output is 0, 2, 1.
        out << nodes[size_t(index)].widget;
        for (const int child : nodes[size_t(index)].children)
            visit(child);
    };
    for (const int index : roots)
        visit(index);
}

// Asks politely first and kills after 3 seconds; a process that never started or has already ended
// is left alone.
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
    // The held connection object is released before its name is disconnected, as Qt keeps the
    // connection open while a copy of it exists.
    if (m_bus) {
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
    // The launcher ends its own accessibility bus when it ends.
    stop(m_launcher);
    stop(m_sessionBus);
}

// The reason is written only when the result is false.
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
    // The daemon stays in the foreground so that it remains this object's child and stop can end
    // it; it prints its address to standard output, where the loop below reads it.
    m_sessionBus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    QString sessionAddress;
    QElapsedTimer clock;
    clock.start();
    while (sessionAddress.isEmpty() && clock.elapsed() < 10000 && m_sessionBus.state() != QProcess::NotRunning) {
        m_sessionBus.waitForReadyRead(100);
        // Waits for a complete line, so that a partly written address is never taken.
        if (m_sessionBus.canReadLine())
            sessionAddress = QString::fromUtf8(m_sessionBus.readLine()).trimmed();
    }
    if (sessionAddress.isEmpty()) {
        error = "the session bus did not start";
        return false;
    }
    // Has to precede the launcher's start, so that the launcher joins this session bus and not the
    // one of the desktop.
    programEnvironment.insert("DBUS_SESSION_BUS_ADDRESS", sessionAddress);

    m_launcher.setProcessEnvironment(programEnvironment);
    m_launcher.start(launcherPath(), {"--launch-immediately"});
    m_launcher.waitForStarted(5000);

    // The launcher answers the accessibility bus's address on the session bus.
    const QString sessionName = "road-session-" + QString::number(quintptr(this));
    QString accessibilityAddress;
    {
        // The inner scope destroys this connection object before disconnectFromBus is called with
        // its name.
        QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, sessionName);
        // The clock still counts from the session bus's start: if that took 4 seconds, about 16
        // remain here. Early calls may fail while the launcher is still registering, so they are
        // repeated every 100 ms.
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

// Returns an empty list before a successful start or when no application has this process id. The
// application object itself is not listed; its direct children have depth 0.
QList<AccessibleWidget> AccessibleWidgets::showing(qint64 pid) const {
    QList<AccessibleWidget> widgets;
    if (!m_bus)
        return widgets;
    // The registry lists every application on the bus; this bus is the
    // test's own, so the process id only guards against a stray one.
    const ObjectReference registry{"org.a11y.atspi.Registry", QDBusObjectPath(kRootPath)};
    for (const ObjectReference& application : children(*m_bus, registry)) {
        // The bus daemon knows which process owns a connection. A failed call converts to 0, which
        // matches no real program's id.
        const QVariant owner =
            firstResult(call(*m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", {application.service}));
        if (owner.toLongLong() != pid)
            continue;
        collect(*m_bus, application, widgets);
    }
    return widgets;
}

// The search begins after from, so passing the previous result finds the next match: 3 starts at
// index 4, and -1 starts at the first widget. Returns -1 when nothing matches.
int findWidget(const QList<AccessibleWidget>& widgets, const std::function<bool(const AccessibleWidget&)>& matches,
               int from) {
    for (int i = std::max(0, from + 1); i < widgets.size(); ++i) {
        if (matches(widgets[i]))
            return i;
    }
    return -1;
}

// One line for each widget, indented by two spaces a level; a button at depth 1 gives, say, two
// spaces and then: push button "OK" [] 10,20 80x24. Descriptions are cut to 60 characters, and the
// text content and states are left out.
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
