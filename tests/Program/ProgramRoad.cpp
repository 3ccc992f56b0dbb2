/*
 * Polls the running program until a wanted widget or window shows, and builds a user's steps such
 * as clicks, menus and dialogs on that. The free functions do the waiting; the methods of Road
 * call them with its own m_quarvel and m_widgets. A timeout comes back as an empty result or false
 * and not as a test failure, so callers must check it.
 */
#include "ProgramRoad.h"

namespace ProgramRoad {

Match named(const QString& role, const QString& name) {
    // Role and name are captured by copy because the returned Match is used after this call has
    // ended.
    return [role, name](const AccessibleWidget& w) { return w.role == role && w.name == name; };
}

AccessibleWidget waitForWidget(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const Match& matches,
                               int timeoutMs) {
    AccessibleWidget found;
    quarvel.pollUntil(
        [&] {
            const QList<AccessibleWidget> showing = widgets.showing(quarvel.pid());
            const int index = findWidget(showing, matches);
            // A match without a place on the screen does not count yet, and polling goes on until
            // it has one.
            if (index >= 0 && !showing[index].extents.isEmpty())
                found = showing[index];
            return !found.extents.isEmpty();
        },
        timeoutMs);
    return found;
}

QString waitForWindow(QuarvelProcess& quarvel, const QString& name, int timeoutMs) {
    QString window;
    quarvel.pollUntil(
        [&] {
            const QStringList found = quarvel.visibleWindows(name);
            window = found.isEmpty() ? QString() : found.first();
            return !window.isEmpty();
        },
        timeoutMs);
    return window;
}

} // namespace ProgramRoad

QRect Road::waitForWidget(const ProgramRoad::Match& matches, int timeoutMs) const {
    return ProgramRoad::waitForWidget(m_quarvel, m_widgets, matches, timeoutMs).extents;
}

QString Road::waitForWindow(const QString& name, int timeoutMs) const {
    return ProgramRoad::waitForWindow(m_quarvel, name, timeoutMs);
}

bool Road::waitForLabel(const QString& text) const {
    return !waitForWidget(ProgramRoad::named("label", text)).isEmpty();
}

bool Road::click(const ProgramRoad::Match& matches, QPoint offset) const {
    const QRect place = waitForWidget(matches);
    if (place.isEmpty())
        return false;
    // A null offset means the centre. For a place at (100,50), an offset of (5,5) clicks (105,55),
    // while (0,0) cannot ask for the corner itself.
    m_quarvel.click(offset.isNull() ? place.center() : place.topLeft() + offset);
    return true;
}

bool Road::menu(const QStringList& entries) const {
    // Each entry is waited for after the click on the one before it, so the order must follow the
    // menus from the outside in. The first one missing ends the walk.
    for (const QString& entry : entries)
        if (!click(ProgramRoad::named("menu item", entry)))
            return false;
    return true;
}

bool Road::press(const QString& button) const {
    return click([&](const AccessibleWidget& w) {
        // The mark of a shortcut key is dropped from the widget's name, so "&OK" matches "OK";
        // pass the button without it.
        return w.role == "push button" && QString(w.name).remove('&') == button;
    });
}

bool Road::answer(const QString& title, const QString& button) const {
    if (waitForWidget(ProgramRoad::named("dialog", title)).isEmpty())
        return false;
    return press(button);
}

bool Road::chooseFile(const QString& title, const QString& path) const {
    const QString dialog = waitForWindow(title);
    if (dialog.isEmpty())
        return false;
    m_quarvel.typeText(dialog, path);
    m_quarvel.pressKey(dialog, "Return");
    // True means that the keys were sent; the closing of the dialog is not waited for.
    return true;
}

bool Road::escape(const QString& title) const {
    const QString window = waitForWindow(title);
    if (window.isEmpty())
        return false;
    m_quarvel.pressKey(window, "Escape");
    // Succeeds only once no visible window is found for the title.
    return m_quarvel.pollUntil([&] { return m_quarvel.visibleWindows(title).isEmpty(); }, ProgramRoad::kTimeoutMs);
}

std::string Road::describe() const { return describeWidgets(m_widgets.showing(m_quarvel.pid())).toStdString(); }
