/*
 * Builds the four docks, nests the two splitters that hold them, and routes floating palette
 * windows to a dock by pointer position. Open docks handle drags and drops themselves; for a
 * collapsed dock, which has no extent to hit, a zone of the workspace stands in, marked by one
 * shared overlay. Four collapsed flags choose between these two paths, and the splitter slots keep
 * them in step with the splitter sizes. Code that resizes a splitter by program must call those
 * slots itself, as dropInto does. Live instances are also listed so that the newest can be found
 * without a pointer to its workspace.
 */
#include "UI/Workspaces/QWorkspacePaletteDocks.h"

#include "Core/Log.h"
#include "UI/Palettes/PaletteGeometry.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspacePaletteDockSimpleWidget.h"
#include "UI/Workspaces/QWorkspacePaletteDockWidget.h"
#include "UI/SettingsSession.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>
#include <QSplitter>

#include <vector>

using namespace PaletteGeometry;

namespace {

// A static inside the function is built on first use, so the list exists before the first
// constructor adds to it. It stays in creation order, newest last.
std::vector<QWorkspacePaletteDocks*>& liveDocks() {
    static std::vector<QWorkspacePaletteDocks*> docks;
    return docks;
}

// Gives the UI name used to pick a palette's settings group, with "Canvas" when there is no
// application object.
std::string currentDocksUI() {
    return g_customApplication ? g_customApplication->currentWorkspaceUI() : std::string("Canvas");
}

}  // namespace

// When the newest instance is destroyed, the one created before it that still lives becomes
// current again.
QWorkspacePaletteDocks* QWorkspacePaletteDocks::current() {
    return liveDocks().empty() ? nullptr : liveDocks().back();
}

// The docks are made here as children of the workspace but are not put in a splitter;
// updatePaletteDocksHorizontalProminent does that. Either splitter may be null, in which case its
// signal is simply not connected.
QWorkspacePaletteDocks::QWorkspacePaletteDocks(QWidget* workspace, QSplitter* horizontal, QSplitter* vertical,
                                               QWidget* central, bool scrollableDocks)
    : QObject(workspace), m_workspace(workspace), m_horizontal(horizontal), m_vertical(vertical),
      m_central(central) {
    m_top = new QWorkspacePaletteDockSimpleWidget(workspace, "top");
    m_top->setObjectName(QStringLiteral("topPaletteDockWidget"));
    m_bottom = new QWorkspacePaletteDockSimpleWidget(workspace, "bottom");
    m_bottom->setObjectName(QStringLiteral("bottomPaletteDockWidget"));
    m_left = new QWorkspacePaletteDockWidget(workspace, "left", scrollableDocks);
    m_left->setObjectName(QStringLiteral("leftPaletteDockWidget"));
    m_right = new QWorkspacePaletteDockWidget(workspace, "right", scrollableDocks);
    m_right->setObjectName(QStringLiteral("rightPaletteDockWidget"));
    if (m_horizontal)
        connect(m_horizontal, &QSplitter::splitterMoved, this, &QWorkspacePaletteDocks::horizontalSplitterMoved);
    if (m_vertical)
        connect(m_vertical, &QSplitter::splitterMoved, this, &QWorkspacePaletteDocks::verticalSplitterMoved);
    liveDocks().push_back(this);
}

// Removes this instance by value, not from the end, because workspaces may be destroyed in another
// order than they were made.
QWorkspacePaletteDocks::~QWorkspacePaletteDocks() {
    auto& docks = liveDocks();
    docks.erase(std::remove(docks.begin(), docks.end(), this), docks.end());
}

// With the flag set, the horizontal splitter sits inside the vertical one, so the top and bottom
// docks span the full width and the side docks lie between them. With it clear, the nesting is the
// other way round and the side docks span the full height.
void QWorkspacePaletteDocks::updatePaletteDocksHorizontalProminent() {
    logStream() << "QWorkspaceWidget::updatePaletteDocksHorizontalProminent " << m_horizontalProminent << "\n";
    if (!m_horizontal || !m_vertical || !m_central)
        return;
    // The parent of the inner splitter tells whether the wanted nesting is already there; then
    // nothing is moved, and calling this again costs little.
    if (m_horizontalProminent ? m_horizontal->parentWidget() == m_vertical
                              : m_vertical->parentWidget() == m_horizontal)
        return;
    logStream() << "  REBUILD! \n";
    // Read before the first move, because inserting and removing children makes a splitter share
    // out its space anew.
    const QList<int> horizontalSizes = m_horizontal->sizes();
    const QList<int> verticalSizes = m_vertical->sizes();
    // Every widget that changes parent is polished again against the style
    // sheet, with all its children. So the fewest moves: the central widget
    // crosses to the splitter that becomes inner, the splitter that becomes
    // outer leaves it, and then takes it in; the docks move only with their
    // splitter.
    QSplitter* outer = m_horizontalProminent ? m_vertical : m_horizontal;
    // The names describe the result, not the present state: in a switch from one nesting to the
    // other, inner still contains outer at this point.
    QSplitter* inner = m_horizontalProminent ? m_horizontal : m_vertical;
    inner->insertWidget(1, m_central);
    // The outer splitter must leave the inner one before it takes it in, or each would be the
    // parent of the other.
    outer->setParent(m_workspace);
    outer->insertWidget(1, inner);
    // Widgets already in a splitter only change places here.
    if (m_horizontalProminent) {
        // Inserted in rising order, so that indices 0, 1 and 2 are exact. The splitter slots and
        // the size lists rely on these places: first dock, middle, last dock.
        m_horizontal->insertWidget(0, m_left);
        m_horizontal->insertWidget(1, m_central);
        m_horizontal->insertWidget(2, m_right);
        m_vertical->insertWidget(0, m_top);
        m_vertical->insertWidget(1, m_horizontal);
        m_vertical->insertWidget(2, m_bottom);
    } else {
        m_vertical->insertWidget(0, m_top);
        m_vertical->insertWidget(1, m_central);
        m_vertical->insertWidget(2, m_bottom);
        m_horizontal->insertWidget(0, m_left);
        m_horizontal->insertWidget(1, m_vertical);
        m_horizontal->insertWidget(2, m_right);
    }
    // Only the middle part has a stretch factor, so a growing window gives its extra space to the
    // centre and the docks keep their sizes.
    for (QSplitter* splitter : {m_horizontal, m_vertical}) {
        splitter->setStretchFactor(0, 0);
        splitter->setStretchFactor(1, 1);
        splitter->setStretchFactor(2, 0);
    }
    // Sizes go back only if the splitter had three parts before; a shorter list would not match
    // the new places. With {200, 800, 150} the left dock stays 200 and the right 150, though the
    // middle entry may now belong to another widget.
    if (horizontalSizes.size() == 3)
        m_horizontal->setSizes(horizontalSizes);
    if (verticalSizes.size() == 3)
        m_vertical->setSizes(verticalSizes);
    m_central->show();
}

// Handle 1 lies after the left dock, so its position equals that dock's width and 0 means
// collapsed. Handle 2 is also measured from the left, which says nothing direct about the right
// dock, so its size is read instead: {200, 800, 0} marks it collapsed. The flags decide whether a
// drag goes to the dock or to its zone.
void QWorkspacePaletteDocks::horizontalSplitterMoved(int pos, int index) {
    if (index == 2) {
        const QList<int> sizes = m_horizontal->sizes();
        m_rightCollapsed = sizes.size() > 2 && sizes[2] == 0;
    } else if (index == 1) {
        m_leftCollapsed = pos == 0;
    }
    emit viewportRefreshRequested();
}

// The same rule along the vertical splitter: handle 1 gives the top dock's height, and handle 2
// needs the last entry of the sizes for the bottom dock.
void QWorkspacePaletteDocks::verticalSplitterMoved(int pos, int index) {
    if (index == 2) {
        const QList<int> sizes = m_vertical->sizes();
        m_bottomWidgetIsCollapsed = sizes.size() > 2 && sizes[2] == 0;
    } else if (index == 1) {
        m_topWidgetIsCollapsed = pos == 0;
    }
    emit viewportRefreshRequested();
}

// Puts the palette in a new tab group, wraps that in a window and places it from the settings.
// Returns null when there is no palette or application, when the palette is already visible and
// force is off, or when no window could be made, so callers must check the result.
QPaletteWindow* QWorkspacePaletteDocks::paletteShow(QPaletteWidget* palette, bool force) {
    if (!palette || !g_customApplication)
        return nullptr;
    if (!force && g_customApplication->paletteWidgetVisible(palette))
        return nullptr;
    // A palette is a page of one group only: it leaves the present one, and
    // a window it leaves empty closes.
    if (QPaletteTabWidget* present = palette->tabWidget())
        present->removePage(palette->paletteName(), true, true);
    auto* tabs = new QPaletteTabWidget(m_workspace);
    tabs->addPage(palette);
    QPaletteWindow* window = g_customApplication->createPaletteWindow(tabs);
    if (!window) {
        tabs->clear();
        delete tabs;
        return nullptr;
    }
    QPoint position = palette->defaultPosition();
    QSize size = palette->defaultSize();
    const QString group = palette->settingsGroup(currentDocksUI());
    logStream() << "QWorkspaceWindowMenu::setPaletteMenuAction " << group.toStdString() << "\n";
    SessionSettings session;
    QSettings& settings = session.get();
    // Position and size are looked up separately, so a saved position can go with the default
    // size. The key is appended straight to the group, which must therefore end in its own
    // separator.
    if (settings.contains(group + QStringLiteral("position")))
        position = settings.value(group + QStringLiteral("position")).toPoint();
    // The palette stores its page's size; the window adds its title bar and border.
    if (settings.contains(group + QStringLiteral("size")))
        size = PaletteGeometry::windowSizeForPage(settings.value(group + QStringLiteral("size")).toSize(), false);
    window->setGeometry(QRect(position, size));
    window->validateWindowGeometry();
    window->show();
    return window;
}

// The argument serves for the visibility test and for its name; the page removed is that of the
// palette registered under that name, which need not be the same object.
void QWorkspacePaletteDocks::paletteHide(QPaletteWidget* palette) {
    if (!palette || !g_customApplication || !g_customApplication->paletteWidgetVisible(palette))
        return;
    const auto& registry = g_customApplication->paletteWidgets();
    auto found = registry.find(palette->paletteName());
    QPaletteWidget* registered = found == registry.end() ? nullptr : found->second;
    if (registered && registered->tabWidget())
        registered->tabWidget()->removePage(registered->paletteName(), true, false);
}

// The dock's corner is mapped into the workspace, so the zone can be compared with a pointer
// position mapped the same way. A dock that is none of the first three counts as the bottom one.
QRect QWorkspacePaletteDocks::collapsedZone(QWorkspacePaletteDockBaseWidget* dock) const {
    const QPoint corner = dock->mapTo(m_workspace, QPoint(0, 0));
    const DockSide side = dock == m_left    ? DockSide::Left
                          : dock == m_right ? DockSide::Right
                          : dock == m_top   ? DockSide::Top
                                            : DockSide::Bottom;
    return collapsedDockZone(side, m_workspace->size(), corner, dock->size());
}

// Made on the first drag or drop and then reused for all four zones, so only one zone can be
// marked at a time.
QWidget* QWorkspacePaletteDocks::ensureOverlay() {
    if (!m_overlay) {
        m_overlay = new QWorkspacePaletteDockBaseWidget::Overlay(m_workspace);
        m_overlay->hide();
    }
    return m_overlay;
}

// Tries right, left, top, then bottom, limited to the sides that the orientation of the window's
// current page fits. The first collapsed zone under the pointer takes the overlay and ends the
// search, so where a right and a top zone overlap in a corner, the right one wins. paletteDrop
// tries the docks in the same order, which keeps the marked zone and the actual target alike.
void QWorkspacePaletteDocks::paletteDrag(const QPoint& globalPos, QPaletteWindow* window) {
    if (!QWorkspacePaletteDockBaseWidget::dockableWindow(window))
        return;
    QWidget* overlay = ensureOverlay();
    const int o = window->curentPageWidget()->orientationType();
    const QPoint local = m_workspace->mapFromGlobal(globalPos);
    auto showOver = [&](const QRect& zone) {
        overlay->setGeometry(zone);
        overlay->raise();
        overlay->show();
    };
    // Set only for the left zone, the other zones return at once. It skips the top and bottom
    // docks and keeps the overlay from being hidden at the end.
    bool matched = false;
    if (orientationFitsSides(o)) {
        if (m_rightCollapsed) {
            const QRect zone = collapsedZone(m_right);
            if (zone.contains(local)) {
                showOver(zone);
                return;
            }
        } else {
            m_right->paletteDrag(globalPos, window);
        }
        if (m_leftCollapsed) {
            const QRect zone = collapsedZone(m_left);
            if (zone.contains(local)) {
                showOver(zone);
                matched = true;
            }
        } else {
            m_left->paletteDrag(globalPos, window);
        }
    }
    if (orientationFitsTopBottom(o) && !matched) {
        logStream() << "m_topWidgetIsCollapsed " << m_topWidgetIsCollapsed << "\n";
        if (m_topWidgetIsCollapsed) {
            const QRect zone = collapsedZone(m_top);
            if (zone.contains(local)) {
                showOver(zone);
                return;
            }
        } else {
            m_top->paletteDrag(globalPos, window);
        }
        logStream() << "m_bottomWidgetIsCollapsed " << m_bottomWidgetIsCollapsed << "\n";
        if (m_bottomWidgetIsCollapsed) {
            const QRect zone = collapsedZone(m_bottom);
            if (zone.contains(local)) {
                showOver(zone);
                return;
            }
        } else {
            m_bottom->paletteDrag(globalPos, window);
        }
    }
    // The pointer is over no collapsed zone, so a mark left by an earlier move is taken away.
    if (!matched)
        overlay->hide();
}

// Docks the window into a collapsed dock and opens that dock to extent pixels, the window's width
// or height. Returns false, with nothing changed, when the pointer is outside the dock's zone.
bool QWorkspacePaletteDocks::dropInto(QWorkspacePaletteDockBaseWidget* dock, QSplitter* splitter, bool first,
                                      int extent, const QPoint& local, QPaletteWindow* window) {
    if (!collapsedZone(dock).contains(local))
        return false;
    // Worked out before paletteAdd, which may disturb the splitter, and applied after it. Left and
    // Right here mean just the first and last entry of the list, so the top dock counts as Left
    // and the bottom dock as Right.
    const QList<int> sizes = openCollapsedDock(splitter ? splitter->sizes() : QList<int>{}, 
                                               first ? DockSide::Left : DockSide::Right, extent);
    dock->paletteAdd(window);
    if (splitter)
        splitter->setSizes(sizes);
    // QSplitter does not emit splitterMoved for setSizes, so the slot is called by hand to clear
    // the collapsed flag. A 300 pixel window dropped on the left gives position 300 at index 1,
    // which is not 0, so the dock counts as open. For index 2 the slot reads the sizes just set.
    if (splitter == m_horizontal)
        horizontalSplitterMoved(extent, first ? 1 : 2);
    else
        verticalSplitterMoved(extent, first ? 1 : 2);
    emit viewportRefreshRequested();
    emit viewportUpdateRequested();
    return true;
}

// Offers the window to one dock after another until one has taken it. dropInto reports success by
// its result, while an open dock's paletteDrop returns nothing, so window->parentDock() is tested
// as well; without that test a window just docked on the right would be offered to the left too.
void QWorkspacePaletteDocks::paletteDrop(const QPoint& globalPos, QPaletteWindow* window) {
    if (!QWorkspacePaletteDockBaseWidget::dockableWindow(window))
        return;
    QWidget* overlay = ensureOverlay();
    const int o = window->curentPageWidget()->orientationType();
    const QPoint local = m_workspace->mapFromGlobal(globalPos);
    bool docked = false;
    if (orientationFitsSides(o)) {
        // Taken before any dock is tried, while the window still has its floating size.
        const int w = window->width();
        if (m_rightCollapsed)
            docked = dropInto(m_right, m_horizontal, false, w, local, window);
        else
            m_right->paletteDrop(globalPos, window);
        if (!docked && window->parentDock() == nullptr) {
            if (m_leftCollapsed)
                docked = dropInto(m_left, m_horizontal, true, w, local, window);
            else
                m_left->paletteDrop(globalPos, window);
        }
    }
    if (orientationFitsTopBottom(o) && !docked && window->parentDock() == nullptr) {
        const int h = window->height();
        logStream() << "m_topWidgetIsCollapsed " << m_topWidgetIsCollapsed << "\n";
        if (m_topWidgetIsCollapsed)
            docked = dropInto(m_top, m_vertical, true, h, local, window);
        else
            m_top->paletteDrop(globalPos, window);
        if (!docked && window->parentDock() == nullptr) {
            logStream() << "m_bottomWidgetIsCollapsed " << m_bottomWidgetIsCollapsed << "\n";
            if (m_bottomWidgetIsCollapsed)
                dropInto(m_bottom, m_vertical, false, h, local, window);
            else
                m_bottom->paletteDrop(globalPos, window);
        }
    }
    // Reached whether or not a dock took the window, so the mark does not outlive the drag.
    overlay->hide();
}

void QWorkspacePaletteDocks::resetUISettings(const std::string& id) {
    for (QWorkspacePaletteDockBaseWidget* dock :
         std::initializer_list<QWorkspacePaletteDockBaseWidget*>{m_left, m_right, m_top, m_bottom})
        dock->resetUISettings(id);
}

// Loads the docks in a fixed order: left, right, top, bottom.
void QWorkspacePaletteDocks::loadUISettings(const std::string& id) {
    for (QWorkspacePaletteDockBaseWidget* dock :
         std::initializer_list<QWorkspacePaletteDockBaseWidget*>{m_left, m_right, m_top, m_bottom}) {
        // Timers and queued calls also run in the event processing that follows, so they can meet
        // a layout with some docks loaded and others not yet.
        dock->loadUISettings(id);
        // A layout's docks take a second or so together on a slow machine:
        // the window answers between them (its pings and paints), though
        // the user's input waits until the layout is whole.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void QWorkspacePaletteDocks::saveUISettings(const std::string& id) {
    for (QWorkspacePaletteDockBaseWidget* dock :
         std::initializer_list<QWorkspacePaletteDockBaseWidget*>{m_left, m_right, m_top, m_bottom})
        dock->saveUISettings(id);
}
