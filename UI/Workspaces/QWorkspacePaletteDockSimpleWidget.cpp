/*
 * Keeps at most one palette window stretched over the whole dock and derives the dock's height
 * limits from that window's current page. Adding, removing, loading, showing and resizing all end
 * in updateUI, which sets the limits first, lets the surrounding layout react, and then fits the
 * window to the resulting size. Drags and drops are taken only while the dock is empty. The
 * settings methods store a single window uuid per layout id; a reset rewrites the stored value
 * alone, so the dock itself changes at the next load.
 */
#include "UI/Workspaces/QWorkspacePaletteDockSimpleWidget.h"

#include "Core/Log.h"
#include "UI/Palettes/PaletteGeometry.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspacePaletteDocks.h"
#include "UI/SettingsSession.h"

#include <QCoreApplication>
#include <QSettings>

QWorkspacePaletteDockSimpleWidget::QWorkspacePaletteDockSimpleWidget(QWidget* parent, const std::string& name)
    : QWorkspacePaletteDockBaseWidget(parent, name) {
    m_overlay = new Overlay(this);
    m_overlay->hide();
    // These are the limits updateUI restores for an empty dock; the 30 pixels leave a strip to
    // drop a window on.
    setMaximumHeight(800);
    setMinimumHeight(30);
}

QWorkspacePaletteDockSimpleWidget::~QWorkspacePaletteDockSimpleWidget() {
    // The window belongs to the registry and outlives the dock.
    if (m_window && m_window->parentWidget() == this) {
        // The parent test above skips a window that has since moved to another parent, which must
        // not be hidden or floated from here.
        m_window->hide();
        m_window->setParent(nullptr, QPaletteWindow::floatingFlags());
    }
}

void QWorkspacePaletteDockSimpleWidget::paletteAdd(QPaletteWindow* window) {
    if (!window || window == m_window)
        return;
    if (QPaletteWindow* previous = m_window) {
        // Left behind as a hidden child the dock would neither lay out nor
        // save; float it where it was so its palettes stay reachable.
        logStream() << "QWorkspacePaletteDockSimpleWidget::paletteAdd floats " << previous->uuid().toStdString()
                    << "\n";
        // Cleared before the reparenting, so that a layout triggered meanwhile treats the dock as
        // empty instead of resizing the departing window.
        m_window = nullptr;
        // The position has to be read while the window is still a child; afterwards its
        // coordinates no longer relate to this dock.
        const QPoint global = previous->mapToGlobal(QPoint(0, 0));
        previous->setParent(nullptr, QPaletteWindow::floatingFlags());
        previous->setDockedChanged();
        previous->move(global);
        // Changing the parent hid the window, so it needs an explicit show.
        previous->show();
    }
    adopt(window);
    m_window = window;
    window->setDockedChanged();
    updateUI();
}

void QWorkspacePaletteDockSimpleWidget::paletteAdd(int, QPaletteWindow* window) { paletteAdd(window); }

// Forgets the window without hiding or reparenting it, which is left to the caller. The layout
// runs even for a window that is not docked here.
void QWorkspacePaletteDockSimpleWidget::paletteRemove(QPaletteWindow* window) {
    if (window && window == m_window)
        m_window = nullptr;
    updateUI();
}

void QWorkspacePaletteDockSimpleWidget::paletteDrag(const QPoint& globalPos, QPaletteWindow* window) {
    if (!dockableWindow(window))
        return;
    // An occupied dock shows no indicator, matching paletteDrop, which refuses the window in the
    // same case.
    if (!m_window && rect().contains(mapFromGlobal(globalPos))) {
        m_overlay->setGeometry(rect());
        m_overlay->raise();
        m_overlay->show();
    } else {
        m_overlay->hide();
    }
}

void QWorkspacePaletteDockSimpleWidget::paletteDrop(const QPoint& globalPos, QPaletteWindow* window) {
    if (!dockableWindow(window))
        return;
    if (!m_window && rect().contains(mapFromGlobal(globalPos)))
        paletteAdd(window);
    m_overlay->hide();
}

void QWorkspacePaletteDockSimpleWidget::updateUI() {
    if (!m_window) {
        setMaximumHeight(800);
        setMinimumHeight(30);
        return;
    }
    // A window may have no current page; the limits are then computed with zero heights and the
    // page flag false.
    QPaletteWidget* page = m_window->curentPageWidget();
    const bool collapsed = m_window->tabWidget() && m_window->tabWidget()->collapsed();
    // The dock keeps to the page's declared minimum: a page that needs more
    // scrolls inside its window rather than push the dock past its place.
    const auto limits = PaletteGeometry::simpleDockHeightLimits(true, collapsed, page != nullptr,
                                                                page ? page->minSize().height() : 0,
                                                                page ? page->heights().maximum : 0);
    bool changed = false;
    // An empty result leaves the present limits alone. Comparing first also ends the recursion:
    // the resize caused by new limits calls updateUI again, and that pass finds them equal and
    // processes no events.
    if (limits && (minimumHeight() != limits->minimum || maximumHeight() != limits->maximum)) {
        setMaximumHeight(limits->maximum);
        setMinimumHeight(limits->minimum);
        // The parent layout has to apply the new limits before width() and height() are read
        // below, or the window would be fitted to the old size.
        QCoreApplication::processEvents();
        changed = true;
    }
    if (!m_window)  // the pending events may have taken it away
        return;
    logStream() << "QWorkspacePaletteDockSimpleWidget::updateUI " << width() << " " << height() << "\n";
    // A window dropped here from floating still carries its floating size
    // limits, which would keep it taller than the dock: the dock decides.
    m_window->setMinimumSize(0, 0);
    m_window->setMaximumSize(PaletteGeometry::kMaxWidgetSize, PaletteGeometry::kMaxWidgetSize);
    m_window->setGeometry(0, 0, width(), height());
    m_window->show();
    // Requested after the window is in place, and not on plain resizes that leave the limits as
    // they were.
    if (changed)
        if (QWorkspacePaletteDocks* docks = QWorkspacePaletteDocks::current())
            emit docks->viewportRefreshRequested();
}

void QWorkspacePaletteDockSimpleWidget::showEvent(QShowEvent* event) {
    updateUI();
    QWidget::showEvent(event);
}

void QWorkspacePaletteDockSimpleWidget::resizeEvent(QResizeEvent* event) {
    updateUI();
    QWidget::resizeEvent(event);
}

void QWorkspacePaletteDockSimpleWidget::resetUISettings(const std::string& id) {
    const QString group = settingsGroup(id);
    logStream() << "QWorkspacePaletteDockSimpleWidget::resetUISettings " << group.toStdString() << "\n";
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(group);
    // Clears all the keys of this dock's group, so nothing saved earlier survives the reset.
    settings.remove(QString());
    settings.endGroup();
    settings.sync();
    // Built-in windows exist for the bottom dock alone; a dock of another name stays empty after a
    // reset.
    if (name() != "bottom")
        return;
    QString uuid;
    if (id == "Canvas")
        uuid = QStringLiteral("{dcd16856-09b8-4d0e-a7f3-1dffa64b4a51}");
    else if (id == "Thumbnailing")
        uuid = QStringLiteral("{thdcd16856-09b8-4d0e-a7f3-1dffa64b4a51}");
    else if (id == "Stage")
        uuid = QStringLiteral("{0189cd6f-c7d9-4997-86ed-aebb3393f6aa}");
    else if (id == "Edit")
        uuid = QStringLiteral("{da970ecb-64b7-4750-baca-83d968f03df7}");
    // A layout id not listed above writes no uuid, so the next load finds no window to dock.
    if (!uuid.isEmpty())
        settings.setValue(group + QStringLiteral("/windowUuid"), uuid);
}

void QWorkspacePaletteDockSimpleWidget::loadUISettings(const std::string& id) {
    const QString group = settingsGroup(id);
    logStream() << "QWorkspacePaletteDockSimpleWidget::loadUISettings " << group.toStdString() << "\n";
    m_window = nullptr;
    SessionSettings session;
    QSettings& settings = session.get();
    const QString uuid = settings.value(group + QStringLiteral("/windowUuid")).toString();
    if (!uuid.isEmpty() && g_customApplication)
        if (QPaletteWindow* window = g_customApplication->paletteWindow(uuid)) {
            // The window is taken directly rather than through paletteAdd, so the layout runs
            // once, at the end, and also when nothing was found.
            adopt(window);
            m_window = window;
            window->setDockedChanged();
        }
    updateUI();
}

void QWorkspacePaletteDockSimpleWidget::saveUISettings(const std::string& id) {
    const QString group = settingsGroup(id);
    logStream() << "QWorkspacePaletteDockSimpleWidget::saveUISettings " << group.toStdString() << "\n";
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(group);
    settings.remove(QString());
    settings.endGroup();
    settings.sync();
    // An empty uuid records an empty dock; loadUISettings checks for it before asking for a
    // window.
    settings.setValue(group + QStringLiteral("/windowUuid"), m_window ? m_window->uuid() : QString());
}
