#pragma once
// Finds the widgets of a running program on the screen from outside, the way
// a screen reader does: through the accessibility bus (AT-SPI over D-Bus).
// Each run gets a private session bus and its own accessibility bus, so
// parallel tests never see each other's programs.

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QDBusConnection;

// One accessible object that is showing on the screen.
struct AccessibleWidget {
    QString name;
    QString description;
    QString role;  // AT-SPI role name: "push button", "spin box", "combo box", "label", ...
    QRect extents; // screen coordinates
    QString text;  // what a text field or spin box holds
    int depth = 0; // in the tree under the application
    bool selected = false; // a tab in front, a chosen list row
    bool enabled = false;  // takes input (not greyed)
};

class AccessibleWidgets {
public:
    AccessibleWidgets();
    ~AccessibleWidgets();
    AccessibleWidgets(const AccessibleWidgets&) = delete;
    AccessibleWidgets& operator=(const AccessibleWidgets&) = delete;

    // False with a reason when the buses cannot be started (no dbus-daemon or
    // no at-spi-bus-launcher).
    static bool canRun(QString& reason);
    // Starts both buses with the environment the program will get (its HOME
    // holds the accessibility bus's socket) and adds to it what makes the
    // program's toolkit publish its widgets there.
    bool start(QProcessEnvironment& programEnvironment, QString& error);

    // The showing objects of the process's windows, depth first in the
    // order of the tree; empty until the program has joined the bus.
    QList<AccessibleWidget> showing(qint64 pid) const;

private:
    QProcess m_sessionBus;
    QProcess m_launcher;
    QString m_connectionName;
    std::unique_ptr<QDBusConnection> m_bus;
};

// One line per object, indented by depth: role, name, description and place.
QString describeWidgets(const QList<AccessibleWidget>& widgets);

// The first object that matches, in tree order, after the index `from`;
// -1 when there is none.
int findWidget(const QList<AccessibleWidget>& widgets, const std::function<bool(const AccessibleWidget&)>& matches,
               int from = -1);
