/*
 * Declares the two widget types that make up a side dock: the dock itself and the handle drawn
 * between two of its windows. The dock keeps its windows and handles in two deques, while each
 * handle points back at the window on either side of it. Both lists and the handle's neighbours
 * therefore have to change together when a palette is added or removed. Mouse events go to both
 * types, each with its own pressed or dragging state.
 */
#pragma once
// The left and right palette docks: a vertical stack of docked palette
// windows with resize handles between them, fitted to the dock's height or
// scrolled.

#include "UI/Palettes/PaletteGeometry.h"
#include "UI/Workspaces/QWorkspacePaletteDockBaseWidget.h"

#include <deque>

class QScrollBar;
class QWorkspacePaletteDockWidgetResizeWidget;

class QWorkspacePaletteDockWidget : public QWorkspacePaletteDockBaseWidget {
    Q_OBJECT
public:
    QWorkspacePaletteDockWidget(QWidget* parent, const std::string& name, bool useScrollBar);
    ~QWorkspacePaletteDockWidget() override;

    void resetUISettings(const std::string& id) override;
    void loadUISettings(const std::string& id) override;
    void saveUISettings(const std::string& id) override;
    void paletteAdd(QPaletteWindow* window) override;
    void paletteAdd(int index, QPaletteWindow* window) override;
    void paletteRemove(QPaletteWindow* window) override;
    void paletteDrag(const QPoint& globalPos, QPaletteWindow* window) override;
    void paletteDrop(const QPoint& globalPos, QPaletteWindow* window) override;
    void updateUI() override;

    bool useScrollBar() const { return m_useScrollBar; }
    void setUseScrollBar(bool use) { m_useScrollBar = use; }
    // Writes the plain m_updating flag, which does not count its callers. Whoever passes true must
    // pass false afterwards, and with nested use the inner false already ends the outer skip.
    void setSkipUpdateUI(bool skip) { m_updating = skip; }
    bool forcedScroll() const { return m_forcedScroll; }

    // Returned by reference: a loop that adds or removes palettes on its way must run over a copy,
    // since changing a deque invalidates its iterators.
    const std::deque<QPaletteWindow*>& windows() const { return m_windows; }
    const std::deque<QWorkspacePaletteDockWidgetResizeWidget*>& handles() const { return m_handles; }
    QScrollBar* scrollBar() const { return m_scrollBar; }
    QWidget* overlay() const { return m_overlay; }

public slots:
    void setScrollBar(int);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PaletteGeometry::DockLayoutMode currentMode() const;
    std::vector<PaletteGeometry::BandWindow> bandWindows() const;
    void clearEntries();

    bool m_updating = false;
    std::deque<QPaletteWindow*> m_windows;
    std::deque<QWorkspacePaletteDockWidgetResizeWidget*> m_handles;
    QScrollBar* m_scrollBar = nullptr;
    bool m_useScrollBar = false;
    // Has a getter but no setter, unlike m_useScrollBar, which callers choose through
    // setUseScrollBar.
    bool m_forcedScroll = false;
    bool m_dragging = false;
    int m_lastPointerY = 0;
    Overlay* m_overlay = nullptr;
};

class QWorkspacePaletteDockWidgetResizeWidget : public QWidget {
    Q_OBJECT
public:
    QWorkspacePaletteDockWidgetResizeWidget(QWidget* parent, QPaletteWindow* above, QPaletteWindow* below);

    QPaletteWindow* above() const { return m_above; }
    QPaletteWindow* below() const { return m_below; }
    void setBelow(QPaletteWindow* below) { m_below = below; }
    // Moves the boundary by dy pixels (the window above grows).
    void dragBy(int dy);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Plain pointers that do not turn null when a window is deleted, so the handle must be rewired
    // or removed before either neighbour goes.
    QPaletteWindow* m_above = nullptr;
    QPaletteWindow* m_below = nullptr;
    bool m_pressed = false;
    QPoint m_lastPosition;
};
