#pragma once
// A palette window's tab group: an ordered list of palette pages, one of them
// current, under a hand-painted tab bar. The group does not own its pages.

#include <QBrush>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <memory>

class QPaletteTabButtonBarWidget;
class QPaletteWidget;
class QPaletteWindow;
class QScrollBar;
class QToolButton;

class QPaletteTabWidget : public QWidget {
    Q_OBJECT
public:
    // The drop highlight: the highlight colour over the group, mouse events pass.
    class Overlay : public QWidget {
    public:
        explicit Overlay(QWidget* parent);

    protected:
        void paintEvent(QPaintEvent* event) override;
    };

    explicit QPaletteTabWidget(QWidget* parent = nullptr);
    ~QPaletteTabWidget() override;

    // Inserts at the front (addPageBack: at the back) and rebuilds; a page
    // in another group leaves that group first, so it is a page of one only.
    void addPage(QPaletteWidget* palette);
    void addPageBack(QPaletteWidget* palette);
    bool removePage(std::size_t index, bool closeWindowIfEmpty, bool rebuild);
    bool removePage(const QString& name, bool closeWindowIfEmpty, bool rebuild);
    // Removes that page and rebuilds, keeping the window open.
    void removePage(QPaletteWidget* palette);
    // Empties the list without rebuilding; the pages leave the group's widgets.
    void clear();
    bool containsPage(const QPaletteWidget* palette) const;

    std::size_t pageCount() const { return m_pages.size(); }
    QPaletteWidget* pageWidget(std::size_t index) const;
    QString pageString(std::size_t index) const;
    std::size_t currentPage() const { return m_currentPage; }
    QPaletteWidget* curentPageWidget() const { return pageWidget(m_currentPage); }
    void setCurrentPage(std::size_t index);

    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);

    QPaletteWindow* parentPaletteWindow() const { return m_window; }
    void setParentPaletteWindow(QPaletteWindow* window);

    void rebuildUI();
    void updateUI();
    bool docked() const;

    QPaletteTabButtonBarWidget* tabBar() const { return m_tabBar; }
    // The narrowest width at which the tabs show their shortest labels whole.
    int wholeLabelsWidth() const;
    QToolButton* collapseButton() const { return m_collapseButton; }
    QWidget* dropHighlight() const { return m_dropHighlight; }
    // Shown while the current page needs more room than the group has.
    QScrollBar* verticalScrollBar() const { return m_verticalScroll; }
    QScrollBar* horizontalScrollBar() const { return m_horizontalScroll; }

    // Written and read by the tab bar.
    bool m_tabPressed = false;
    QPoint m_pressPosition;
    std::size_t m_pressedTab = 0;

public slots:
    void setTabBarCollapseButton(bool);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void insertPage(QPaletteWidget* palette, bool front);
    // A page deleted while still listed (its owner went first) leaves the
    // list, so a group or window deleted later never reaches through it.
    void pageDestroyed(QObject* page);
    void releasePages();
    void setCollapseIcon();
    void layoutPage();
    void placePage();

    QPaletteWindow* m_window = nullptr;
    std::size_t m_currentPage = 0;
    bool m_collapsed = false;
    std::deque<QPaletteWidget*> m_pages;
    QPaletteTabButtonBarWidget* m_tabBar = nullptr;
    QToolButton* m_collapseButton = nullptr;
    QWidget* m_strip = nullptr;
    QWidget* m_pageContainer = nullptr;
    QScrollBar* m_verticalScroll = nullptr;
    QScrollBar* m_horizontalScroll = nullptr;
    Overlay* m_dropHighlight = nullptr;
};

class QPaletteTabButtonBarWidget : public QWidget {
    Q_OBJECT
public:
    struct PainterSettings {
        QBrush fill;
        QPen border;
        QPen text;
        int radius = 2;
        int textTop = 1;
        int textBottom = 3;
        int left = 3;
        int right = 4;
        int top = 4;
        int bottom = 3;
    };

    explicit QPaletteTabButtonBarWidget(QPaletteTabWidget* tabs);

    const QList<QRect>& tabRects() const { return m_tabRects; }
    // Where each tab sits in the bar now (and, when asked, its label), as
    // the next paint will draw it.
    QList<QRect> layoutTabs(QStringList* labels = nullptr) const;
    QPaletteTabWidget* tabs() const { return m_tabs; }
    // The labels' font.
    static QFont tabFont();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void dragTab(const QPoint& hotSpot, const QPoint& globalPos);
    const PainterSettings& settingsFor(std::size_t index) const;

    std::shared_ptr<PainterSettings> m_current;
    std::shared_ptr<PainterSettings> m_pressed;
    std::shared_ptr<PainterSettings> m_normal;
    QList<QRect> m_tabRects;
    QPaletteTabWidget* m_tabs = nullptr;
};
