#pragma once
// The running program driven from outside as a user drives it: the widgets
// a step waits for on the screen (through the accessibility bus), and the
// menus, buttons and windows it clicks, each input sent once.

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

namespace ProgramRoad {

// How long a step waits for its effect: generous, for a machine under load.
constexpr int kTimeoutMs = 60000;

using Match = std::function<bool(const AccessibleWidget&)>;

// A widget of the role whose accessible name is name.
Match named(const QString& role, const QString& name);

// The first showing widget that matches, once it has a place on the screen;
// one without extents when none came in time.
AccessibleWidget waitForWidget(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const Match& matches,
                               int timeoutMs = kTimeoutMs);

// The first visible window whose name contains name; empty when none came.
QString waitForWindow(QuarvelProcess& quarvel, const QString& name, int timeoutMs = kTimeoutMs);

} // namespace ProgramRoad

// One program's road: the program and the widgets of the bus it shows on.
class Road {
public:
    Road(QuarvelProcess& quarvel, const AccessibleWidgets& widgets) : m_quarvel(quarvel), m_widgets(widgets) {}

    // The place of the first showing widget that matches; empty when none
    // came in time.
    QRect waitForWidget(const ProgramRoad::Match& matches, int timeoutMs = ProgramRoad::kTimeoutMs) const;
    QString waitForWindow(const QString& name, int timeoutMs = ProgramRoad::kTimeoutMs) const;
    bool waitForLabel(const QString& text) const;

    // Clicks the widget's centre, or the point offset from its top-left
    // corner; false, without a click, when it never showed.
    bool click(const ProgramRoad::Match& matches, QPoint offset = {}) const;
    // Clicks the menu entries in order, each once; true once the last was.
    bool menu(const QStringList& entries) const;
    // Clicks the push button with the text (with or without its mnemonic).
    bool press(const QString& button) const;
    // Waits for the dialog titled title and clicks its button.
    bool answer(const QString& title, const QString& button = "OK") const;
    // Types the path into the file dialog whose window name holds title
    // and presses Return.
    bool chooseFile(const QString& title, const QString& path) const;
    // Waits for the window whose name holds title, presses Escape in it and
    // waits until it has gone; true once it has.
    bool escape(const QString& title) const;

    // The showing widgets, one a line, for a failure's message.
    std::string describe() const;

private:
    QuarvelProcess& m_quarvel;
    const AccessibleWidgets& m_widgets;
};
