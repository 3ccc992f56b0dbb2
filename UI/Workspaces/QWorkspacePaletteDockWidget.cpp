/*
 * Stacks several palette windows in a side dock, with a resize handle between neighbours and a
 * scroll bar when they do not fit. Changes to the list, the scroll value, the dock's size or a
 * dragged handle lead to updateUI, which feeds the windows' present heights to layoutSideDock and
 * applies the placements it returns. The window heights are therefore the state of the split:
 * handles alter them, and settings save and restore them. The window list may hold null entries,
 * which keep their index but are not placed. Windows belong to the registry, handles to the dock.
 */
#include "UI/Workspaces/QWorkspacePaletteDockWidget.h"

#include "Core/Log.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceSplitter.h"
#include "UI/SettingsSession.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QSettings>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace PaletteGeometry;

namespace {

// The built-in layouts' docked windows, by layout and dock.
QStringList defaultWindows(const std::string& id, const std::string& dock) {
    // The order of each list is the order in which the windows are saved and later loaded into the
    // dock. A pair of layout and dock not named here yields an empty list, and the dock resets to
    // no windows.
    if ((id == "Canvas" || id == "Thumbnailing") && dock == "right")
        return {"{fcce9e4c-042e-47c2-a44e-0c17d8ca532c}", "{7c2d54b5-e00d-4668-b20c-50c5f56f5ce1}",
                "{811943d9-1baa-47a1-b0cf-54f8f9ca3625}"};
    if (id == "Stage" && dock == "right")
        return {"{7b50d79c-2f4e-4448-a27a-acb768aa99b0}", "{1872ff12-e9e7-48d4-b932-5cf944d2223d}",
                "{6ae6da8f-6c4a-4863-8ab9-75eee0c6c93b}"};
    if (id == "Edit" && dock == "left")
        return {"{dac9571b-5d54-4bc3-8aeb-c165a0dfd560}"};
    if (id == "Edit" && dock == "right")
        return {"{b99d7fe6-0ba1-4315-99ac-97dddb7c0291}", "{57ed0d33-0f6a-49b8-a2e0-597034a8b342}"};
    return {};
}

std::string titleOf(QPaletteWindow* window) { return window->windowTitle().toStdString(); }

}  // namespace

QWorkspacePaletteDockWidget::QWorkspacePaletteDockWidget(QWidget* parent, const std::string& name, bool useScrollBar)
    : QWorkspacePaletteDockBaseWidget(parent, name), m_useScrollBar(useScrollBar) {
    m_overlay = new Overlay(this);
    m_overlay->hide();
    setMaximumWidth(kSideDockMaxWidth);
    setMinimumWidth(kSideDockMinWidth);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 11px; margin: 0px; }"
        "QScrollBar::handle:vertical { background: #444444; min-width: 4px; border-radius: 3px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"));
    {
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setRange(0, 0);
        m_scrollBar->setPageStep(0);
        m_scrollBar->setValue(0);
    }
    m_scrollBar->hide();
    // The slot ignores the value it is given, because updateUI reads it from the bar itself.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &QWorkspacePaletteDockWidget::setScrollBar);
}

QWorkspacePaletteDockWidget::~QWorkspacePaletteDockWidget() {
    // The windows belong to the registry, not the dock: let them go before
    // the dock's children are deleted.
    m_updating = true;
    for (QPaletteWindow* window : m_windows)
        if (window && window->parentWidget() == this) {
            // Windows that already have another parent are left untouched.
            window->hide();
            window->setParent(nullptr, QPaletteWindow::floatingFlags());
        }
    m_windows.clear();
}

void QWorkspacePaletteDockWidget::setScrollBar(int) { updateUI(); }

void QWorkspacePaletteDockWidget::showEvent(QShowEvent* event) {
    updateUI();
    QWidget::showEvent(event);
}

void QWorkspacePaletteDockWidget::resizeEvent(QResizeEvent* event) {
    updateUI();
    QWidget::resizeEvent(event);
}

DockLayoutMode QWorkspacePaletteDockWidget::currentMode() const {
    // A dock built with a scroll bar scrolls whatever its content. Otherwise the answer is the
    // outcome of the last updateUI, so it can lag behind a change to the list until the next
    // layout.
    if (m_useScrollBar)
        return DockLayoutMode::Scroll;
    return m_forcedScroll ? DockLayoutMode::ForcedScroll : DockLayoutMode::Fit;
}

void QWorkspacePaletteDockWidget::updateUI() {
    // Setting limits and geometry below can resize the dock and call back into this method; the
    // guard turns those nested calls into no-ops.
    if (m_updating)
        return;
    m_updating = true;
    // Read once up front, so the layout and the bar's later update work from the same value.
    const int scrollValue = m_scrollBar->value();

    // A window listed twice keeps its first entry.
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        if (!m_windows[i])
            continue;
        for (std::size_t j = 0; j < i; ++j)
            if (m_windows[j] == m_windows[i]) {
                // In the list A, B, A the third entry matches the first and goes, together with
                // the handle at its index.
                m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(i));
                if (i < m_handles.size()) {
                    delete m_handles[i];
                    m_handles.erase(m_handles.begin() + static_cast<std::ptrdiff_t>(i));
                }
                // The loop's increment resumes at 1, which is enough, since entry 0 has nothing
                // before it to repeat.
                i = 0;
                break;
            }
    }

    // Sized like the window list, so that results can be matched by index. Entries without a
    // window or page keep their default value, while mins and maxs collect sizes for real pages
    // only.
    std::vector<DockEntry> entries(m_windows.size());
    std::vector<QSize> mins, maxs;
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        QPaletteWindow* window = m_windows[i];
        QPaletteWidget* page = window ? window->curentPageWidget() : nullptr;
        if (!page)
            continue;
        const PageHeights heights = page->heights();
        // The window's present height goes in as the wanted one. This is how a handle drag or a
        // restored size reaches the layout.
        entries[i] = DockEntry{true, window->tabWidget()->collapsed(), heights, window->height()};
        mins.push_back(page->fittedMinSize());
        maxs.push_back(page->fittedMaxSize());
        logStream() << "iii " << page->paletteName().toStdString() << " " << window->height() - kWindowExtraHeight
                    << " " << page->height() << "\n";
    }
    // Remembered because the new minimum height set further down can change the size while this
    // pass is still running.
    const QSize laidOutFor = size();
    const DockLayout layout = layoutSideDock(entries, laidOutFor, m_useScrollBar, scrollValue);
    m_forcedScroll = layout.mode == DockLayoutMode::ForcedScroll;

    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        QPaletteWindow* window = m_windows[i];
        QWorkspacePaletteDockWidgetResizeWidget* handle = i < m_handles.size() ? m_handles[i] : nullptr;
        const DockPlacement& p = layout.entries[i];
        if (!window || !p.placed)
            continue;
        if (p.visible) {
            // Limits left from floating would override the geometry, so they are lifted first.
            window->setMinimumSize(0, 0);
            window->setMaximumSize(kMaxWidgetSize, kMaxWidgetSize);
            window->setGeometry(p.window);
            window->show();
        } else {
            // An entry that is placed but not visible is hidden and stays in the list, so a later
            // pass can show it again.
            window->hide();
        }
        if (!handle)
            continue;
        if (p.handleVisible) {
            handle->setGeometry(p.handle);
            handle->raise();
            handle->show();
            handle->raise();
        } else {
            handle->hide();
        }
    }

    SizeLimits widths = sideDockWidthLimits(mins, maxs, height());
    if (layout.scrollBarVisible) {
        // The bar takes its width from the windows: the dock widens so that
        // no page becomes narrower than it needs and scrolls sideways too.
        int pagesWidth = 0;
        for (const QSize& m : mins)
            pagesWidth = std::max(pagesWidth, m.width());
        // With a widest page of 240 the minimum becomes at least 240 plus kScrollBarWidth. The
        // maximum is then raised where needed, so it never falls below the minimum.
        widths.minimum.setWidth(std::max(widths.minimum.width(), pagesWidth + kScrollBarWidth));
        widths.maximum.setWidth(std::max(widths.maximum.width(), widths.minimum.width()));
    }
    // Every window's tabs keep their labels whole, also beside the bar.
    for (QPaletteWindow* window : m_windows)
        if (window && window->tabWidget())
            widths.minimum.setWidth(std::max(widths.minimum.width(), window->tabWidget()->wholeLabelsWidth() +
                                                                         (layout.scrollBarVisible ? kScrollBarWidth : 0)));
    // The tab labels may have pushed the minimum up again, so the maximum has to follow once more.
    widths.maximum.setWidth(std::max(widths.maximum.width(), widths.minimum.width()));
    setMinimumWidth(widths.minimum.width());
    setMaximumWidth(widths.maximum.width());
    // Below a top or bottom dock that spans the width, the dock shares its
    // height with that dock: it asks the splitter for the height its
    // palettes need, so the spanning dock gives way rather than this one
    // scrolling. Spanning the full height itself, it has nobody to ask.
    auto* splitter = qobject_cast<QSplitter*>(parentWidget());
    // The test looks for a horizontal splitter that itself sits in another splitter, which is the
    // arrangement where height is shared.
    const bool sharesHeight = splitter && splitter->orientation() == Qt::Horizontal &&
                              qobject_cast<QSplitter*>(splitter->parentWidget());
    // A minimum of 0 drops any earlier demand. Docks built to scroll make none, since their
    // content need not fit.
    setMinimumHeight(sharesHeight && !m_useScrollBar ? layout.fitHeight : 0);
    if (layout.scrollBarVisible) {
        m_scrollBar->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
        // The value has already been used for this layout, so its change signal would add nothing.
        // setValue clamps it to the new range.
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setRange(0, layout.scrollMaximum);
        m_scrollBar->setPageStep(height());
        m_scrollBar->setValue(scrollValue);
        m_scrollBar->show();
        m_scrollBar->raise();
    } else {
        m_scrollBar->hide();
    }
    if (auto* splitter = qobject_cast<QWorkspaceSplitter*>(parentWidget()))
        splitter->update();
    m_updating = false;
    // A new minimum height resizes the dock at once, while the guard kept
    // its resize from laying it out again.
    if (size() != laidOutFor && size().height() == minimumHeight())
        updateUI();
}

// Inserts before the entry now at index and links the handles to match. Adding X at 1 to A, B
// gives A, X, B: X's handle works on X and B, and A's handle gets X as its lower window. A window
// already in the list is not looked for here; updateUI drops the later entry.
void QWorkspacePaletteDockWidget::paletteAdd(int index, QPaletteWindow* window) {
    if (!window)
        return;
    adopt(window);
    window->show();
    window->setDockedChanged();
    // An index beyond the list appends, and a negative one inserts at the front.
    index = std::clamp(index, 0, static_cast<int>(m_windows.size()));
    // Must be fetched before the insertion, which shifts the entries behind index.
    QPaletteWindow* following = static_cast<std::size_t>(index) < m_windows.size() ? m_windows[index] : nullptr;
    m_windows.insert(m_windows.begin() + index, window);
    auto* handle = new QWorkspacePaletteDockWidgetResizeWidget(this, window, following);
    handle->hide();
    if (static_cast<std::size_t>(index) <= m_handles.size())
        m_handles.insert(m_handles.begin() + index, handle);
    else
        m_handles.push_back(handle);
    if (index > 0 && static_cast<std::size_t>(index - 1) < m_handles.size())
        m_handles[index - 1]->setBelow(window);
    logStream() << "QWorkspacePaletteDockWidget::paletteAdd nextPaletteWindow " << static_cast<void*>(following)
                << "\n";
    updateUI();
}

void QWorkspacePaletteDockWidget::paletteAdd(QPaletteWindow* window) {
    if (!window)
        return;
    // The placeholder after it keeps the appended window from counting as
    // the last entry until the next load.
    m_windows.push_back(nullptr);
    // The index is that of the new placeholder, so the window lands in front of it: A becomes A,
    // null and then A, X, null.
    paletteAdd(static_cast<int>(m_windows.size()) - 1, window);
}

// Takes out the entry and its handle and hides the window, but leaves its parent as it is. The
// scroll position goes back to the top in any case.
void QWorkspacePaletteDockWidget::paletteRemove(QPaletteWindow* window) {
    if (!window)
        return;
    logStream() << "QWorkspacePaletteDockWidget::paletteRemove " << titleOf(window) << "\n";
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        if (m_windows[i] != window)
            continue;
        window->hide();
        m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < m_handles.size()) {
            delete m_handles[i];
            m_handles.erase(m_handles.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // The handle above must not keep pointing at the removed window. Removing B from A, B, C
        // gives A's handle C as its lower window; removing the last entry gives it null.
        if (i > 0 && i - 1 < m_handles.size())
            m_handles[i - 1]->setBelow(i < m_windows.size() ? m_windows[i] : nullptr);
        break;
    }
    {
        // Blocked so that the layout runs once, through the call below, rather than also through
        // valueChanged.
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setValue(0);
    }
    updateUI();
}

std::vector<BandWindow> QWorkspacePaletteDockWidget::bandWindows() const {
    std::vector<BandWindow> bands;
    // Null entries are left out, but the original index travels along, so a hit can be turned back
    // into a position in the window list.
    for (std::size_t i = 0; i < m_windows.size(); ++i)
        if (m_windows[i])
            bands.push_back({i, m_windows[i]->height()});
    return bands;
}

void QWorkspacePaletteDockWidget::paletteDrag(const QPoint& globalPos, QPaletteWindow* window) {
    if (!dockableWindow(window))
        return;
    const QPoint local = mapFromGlobal(globalPos);
    if (!rect().contains(local)) {
        m_overlay->hide();
        return;
    }
    // The indicator depends on the current mode and scroll value, as windows in a scrolled dock
    // are shifted against their list positions.
    const auto hit = sideDockIndicatorBand(bandWindows(), size(), currentMode(), m_scrollBar->value(), local);
    if (!hit) {
        m_overlay->hide();
        return;
    }
    m_overlay->setGeometry(hit->band);
    m_overlay->raise();
    m_overlay->show();
}

void QWorkspacePaletteDockWidget::paletteDrop(const QPoint& globalPos, QPaletteWindow* window) {
    if (!dockableWindow(window))
        return;
    const QPoint local = mapFromGlobal(globalPos);
    if (rect().contains(local)) {
        // The hidden bar can still hold a value from earlier scrolling, which must not shift the
        // bands when everything fits.
        const int offset = currentMode() == DockLayoutMode::Fit ? 0 : m_scrollBar->value();
        // A point inside the dock that hits no band docks nothing; the overlay is hidden either
        // way.
        if (const auto hit = sideDockDropBand(bandWindows(), size(), offset, local)) {
            if (hit->append)
                paletteAdd(window);
            else
                paletteAdd(static_cast<int>(hit->listIndex), window);
        }
    }
    m_overlay->hide();
}

// Deletes the handles, which the dock owns, and only hides the windows, which it does not. There
// is no layout here, so the caller has to run one.
void QWorkspacePaletteDockWidget::clearEntries() {
    for (QPaletteWindow* window : m_windows)
        if (window)
            window->hide();
    for (QWorkspacePaletteDockWidgetResizeWidget* handle : m_handles)
        delete handle;
    m_windows.clear();
    m_handles.clear();
}

void QWorkspacePaletteDockWidget::resetUISettings(const std::string& id) {
    const QString group = settingsGroup(id);
    logStream() << "QWorkspacePaletteDockWidget::resetUISettings " << group.toStdString() << "\n";
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(group);
    settings.remove(QString());
    settings.endGroup();
    settings.sync();
    // The old keys are gone by this point, so a dock without built-in windows is left with no
    // saved entries.
    const QStringList uuids = defaultWindows(id, name());
    if (uuids.isEmpty())
        return;
    settings.beginGroup(group);
    settings.beginWriteArray(QStringLiteral("Windows"), static_cast<int>(uuids.size()));
    for (int i = 0; i < uuids.size(); ++i) {
        // No position or size is stored for the built-in windows, so loading falls back to the
        // ones they have at that moment.
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("uuid"), uuids[i]);
    }
    settings.endArray();
    settings.endGroup();
}

void QWorkspacePaletteDockWidget::loadUISettings(const std::string& id) {
    const QString group = settingsGroup(id);
    logStream() << "QWorkspacePaletteDockWidget::loadUISettings " << group.toStdString() << "\n";
    // Holds back layouts while the lists are being rebuilt, because windows and handles do not
    // match until both loops are done.
    m_updating = true;
    clearEntries();
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(group);
    const int count = settings.beginReadArray(QStringLiteral("Windows"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const QString uuid = settings.value(QStringLiteral("uuid")).toString();
        QPaletteWindow* window = g_customApplication ? g_customApplication->paletteWindow(uuid) : nullptr;
        if (!window) {
            // An entry that cannot be resolved to a window still takes its slot, so the entries
            // after it keep their saved indexes.
            m_windows.push_back(nullptr);
            continue;
        }
        // The fallbacks are the window's own values, read before it is adopted.
        const QPoint position = settings.value(QStringLiteral("position"), window->pos()).toPoint();
        const QSize size = settings.value(QStringLiteral("size"), window->size()).toSize();
        window->hide();
        adopt(window);
        m_windows.push_back(window);
        logStream() << "Palette Window SetGeometry: " << i << " " << uuid.toStdString() << " " << position.x() << " "
                    << position.y() << " " << size.width() << " " << size.height() << "\n";
        // updateUI will position the window anew, but it uses the height restored here as input,
        // which brings back the saved split.
        window->setGeometry(QRect(position, size));
        window->setDockedChanged();
    }
    settings.endArray();
    // Handles come in a second loop since each one needs the window that follows, unknown while
    // the array is still being read.
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        auto* handle = new QWorkspacePaletteDockWidgetResizeWidget(
            this, m_windows[i], i + 1 < m_windows.size() ? m_windows[i + 1] : nullptr);
        handle->hide();
        m_handles.push_back(handle);
    }
    const int scrollValue = settings.value(QStringLiteral("scrollValue"), 0).toInt();
    settings.endGroup();
    {
        const QSignalBlocker blocker(m_scrollBar);
        // The range is widened first, or the value would be clamped to the old one. A saved 120
        // gives the range 0 to 120, and updateUI then replaces it with the real range.
        m_scrollBar->setRange(0, std::max(0, scrollValue));
        m_scrollBar->setValue(scrollValue);
    }
    m_updating = false;
    updateUI();
}

void QWorkspacePaletteDockWidget::saveUISettings(const std::string& id) {
    const QString group = settingsGroup(id);
    logStream() << "QWorkspacePaletteDockWidget::saveUISettings " << group.toStdString() << "\n";
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(group);
    settings.remove(QString());
    settings.sync();
    // Without a size given, QSettings records the highest index written plus one. For A, null, C,
    // null that is 3: the gap in the middle is kept, and the trailing placeholder is gone at the
    // next load.
    settings.beginWriteArray(QStringLiteral("Windows"));
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        QPaletteWindow* window = m_windows[i];
        if (!window)
            continue;
        settings.setArrayIndex(static_cast<int>(i));
        settings.setValue(QStringLiteral("uuid"), window->uuid());
        settings.setValue(QStringLiteral("position"), window->pos());
        settings.setValue(QStringLiteral("size"), window->size());
        logStream() << " Save Docked Palette Window Geometry: " << i << " " << window->uuid().toStdString() << " "
                    << window->x() << " " << window->y() << " " << window->width() << " " << window->height()
                    << "\n";
    }
    settings.endArray();
    settings.setValue(QStringLiteral("scrollValue"), m_scrollBar->value());
    settings.endGroup();
}

namespace {
// A row of the dock's scrolling, in pixels: a palette's title line.
constexpr int kWheelRowHeight = 20;
} // namespace

void QWorkspacePaletteDockWidget::wheelEvent(QWheelEvent* event) {
    if (currentMode() != DockLayoutMode::Fit)
        // A notch moves the desktop's rows, not a pixel.
        m_scrollBar->setValue(m_scrollBar->value() - wheelScrollPixels(event->pixelDelta(), event->angleDelta(),
                                                                       kWheelRowHeight, wheelScrollLines()));
    // Accepted even when there is nothing to scroll, so the wheel does not go on to a parent
    // widget.
    event->accept();
}

void QWorkspacePaletteDockWidget::mousePressEvent(QMouseEvent* event) {
    // Dragging scrolls the dock only in the scrolling modes. Global coordinates are kept, as they
    // do not depend on how the content moves.
    if (currentMode() != DockLayoutMode::Fit) {
        m_dragging = true;
        m_lastPointerY = static_cast<int>(event->globalPosition().y());
    }
    QWidget::mousePressEvent(event);
}

void QWorkspacePaletteDockWidget::mouseMoveEvent(QMouseEvent* event) {
    const int y = static_cast<int>(event->globalPosition().y());
    // The content follows the pointer: moving up from 500 to 490 raises the scroll value by 10. A
    // stored 0 means that no earlier position is known.
    if (m_dragging && m_lastPointerY != 0)
        m_scrollBar->setValue(m_scrollBar->value() + m_lastPointerY - y);
    if (m_dragging)
        m_lastPointerY = y;
    QWidget::mouseMoveEvent(event);
}

void QWorkspacePaletteDockWidget::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    m_lastPointerY = 0;
    QWidget::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- resize handle

QWorkspacePaletteDockWidgetResizeWidget::QWorkspacePaletteDockWidgetResizeWidget(QWidget* parent,
                                                                                 QPaletteWindow* above,
                                                                                 QPaletteWindow* below)
    : QWidget(parent), m_above(above), m_below(below) {}

namespace {

void resizeWindow(QPaletteWindow* window, int height) {
    // A collapsed window keeps its height, as there is no visible page to give the space to.
    if (!window || !window->tabWidget() || window->tabWidget()->collapsed())
        return;
    // The page's own height range limits the drag; a window without a page takes the height as it
    // comes.
    if (QPaletteWidget* page = window->curentPageWidget())
        height = limitWindowHeight(height, page->heights());
    window->setGeometry(window->x(), window->y(), window->width(), height);
}

}  // namespace

// Moves the border between two windows by dy, positive downwards: with 10, a window of 200 above
// becomes 210 and one of 300 below becomes 290. Both are limited separately, so the changes need
// not cancel out, and the closing layout settles the difference.
void QWorkspacePaletteDockWidgetResizeWidget::dragBy(int dy) {
    logStream() << "QWorkspacePaletteDockWidgetResizeWidget::mouseMoveEvent " << dy << "\n";
    auto* dock = qobject_cast<QWorkspacePaletteDockWidget*>(parentWidget());
    // Updates are held back until both heights are set, so the layout does not see one changed
    // without the other.
    if (dock)
        dock->setSkipUpdateUI(true);
    if (m_below)
        resizeWindow(m_below, m_below->height() - dy);
    if (m_above)
        resizeWindow(m_above, m_above->height() + dy);
    if (dock) {
        dock->setSkipUpdateUI(false);
        dock->updateUI();
    }
}

void QWorkspacePaletteDockWidgetResizeWidget::mousePressEvent(QMouseEvent* event) {
    m_lastPosition = event->globalPosition().toPoint();
    m_pressed = true;
    // Accepting keeps the press from reaching the dock, where it would start a scroll drag.
    event->accept();
}

void QWorkspacePaletteDockWidgetResizeWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed)
        return;
    // The handle itself moves with each layout, so the distance is measured in global coordinates
    // rather than its own.
    const QPoint now = event->globalPosition().toPoint();
    const int dy = now.y() - m_lastPosition.y();
    // Stored before dragBy, so the next move counts from here and not from the start of the drag.
    m_lastPosition = now;
    event->accept();
    dragBy(dy);
}

void QWorkspacePaletteDockWidgetResizeWidget::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = false;
    event->accept();
}

void QWorkspacePaletteDockWidgetResizeWidget::enterEvent(QEnterEvent*) {
    if (g_customApplication)
        g_customApplication->cursors().setSplitVerticalCursor();
}

void QWorkspacePaletteDockWidgetResizeWidget::leaveEvent(QEvent*) {
    if (g_customApplication)
        g_customApplication->cursors().setDefaultCursor();
}

void QWorkspacePaletteDockWidgetResizeWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The painted strip covers rows 3 to 6; the rest of the handle's height still takes the mouse,
    // which makes it easier to grab.
    painter.fillRect(QRect(0, 3, width(), 4), QColor(15, 15, 15));
    QWidget::paintEvent(event);
}
