#pragma once
// The "Colour Swatches" palette: the favourites row (the application's quick
// swatch list) above the swatch library, a grid of small cells painted
// directly, only its visible rows. A click on a cell makes its colour the
// canvas tool colour; cells are dragged out as colour drags, onto the delete
// button (removes), the add button (duplicates) or any other colour target.
// Swatches are added from the tool colour, and the library is imported from
// and exported to ACO files. The palette edits the application's lists in
// place and raises the tools-changed notification; the application saves
// them with its other settings. GUI thread only.

#include "Base/Color3.h"
#include "UI/Palettes/QPaletteWidget.h"

#include <QFrame>
#include <QMenu>
#include <QPoint>

#include <map>
#include <memory>
#include <string>

class ColorSwatch;
class ColorSwatches;
class QColorSwatchHighlightOverlay;
class QColorSwatchPaletteWidget;
class QColorSwatchWidget;
class QMimeData;
class QQuickColorSwatchesWidget;
class QScrollBar;
class QToolButton;
class Ui_ColorSwatchPaletteWidget;

// The library's cells, 14 pixels apart, painted from the scroll offset the
// palette sets before each repaint it asks for.
class QSwatchGridWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPitch = 14;

    explicit QSwatchGridWidget(QWidget* parent);

    int scrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(int offset) { m_scrollOffset = offset; }

    // Grid geometry for a library of count swatches at this width.
    static int columnsFor(int width);
    static int rowsFor(size_t count, int columns);
    // The rows a grid of this height shows at this offset, last clamped to
    // rows - 1 (so last < first for an empty library).
    static void visibleRows(int offset, int height, int rows, int& first, int& last);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_scrollOffset = 0;
};

// The library area: the grid beside its scroll bar; takes colour drops,
// which append a copy to the library.
class QColorSwatchesScrollArea : public QFrame {
    Q_OBJECT
public:
    explicit QColorSwatchesScrollArea(QColorSwatchPaletteWidget* palette);

    QSwatchGridWidget* grid() const { return m_grid; }
    QScrollBar* scrollBar() const { return m_scrollBar; }
    QColorSwatchHighlightOverlay* overlay() const { return m_overlay; }

    // A drop of data from source: a colour drag appends a copy of its
    // swatch. True when it did.
    bool dropColor(const QMimeData* data, const QObject* source);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QColorSwatchPaletteWidget* m_palette = nullptr;
    QSwatchGridWidget* m_grid = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    QColorSwatchHighlightOverlay* m_overlay = nullptr;
};

// The More menu. Import and export only set a request: the file dialogs open
// from the menu's next update request, once the menu has closed.
class QColorSwatchPaletteMoreMenu : public QMenu {
    Q_OBJECT
public:
    QColorSwatchPaletteMoreMenu(QWidget* parent, QColorSwatchPaletteWidget* palette);

    bool importRequested() const { return m_importRequested; }
    bool exportRequested() const { return m_exportRequested; }

public slots:
    void setAddAction();
    void setResetQuickAction();
    void setClearAction();
    void setResetAction();
    void setImportAction();
    void setExportAction();

protected:
    bool event(QEvent* event) override;

private:
    QColorSwatchPaletteWidget* m_palette = nullptr;
    bool m_importRequested = false;
    bool m_exportRequested = false;
};

class QColorSwatchPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    explicit QColorSwatchPaletteWidget(QWidget* parent = nullptr);
    ~QColorSwatchPaletteWidget() override;

    QString paletteName() const override { return QStringLiteral("Colour Swatches"); }
    QString paletteInfo() const override {
        return QStringLiteral("Select, store and retrieve colours used by the Canvas workspace tools.");
    }
    QSize minSize() const override;
    QSize maxSize() const override;
    QSize defaultSize() const override { return QSize(220, 300); }
    QPoint defaultPosition() const override { return QPoint(200, 300); }
    bool dockable() const override { return true; }
    int orientationType() const override { return 0; }
    void selectWidget() override { updateUI(); }
    void updateUI_projectChanged() override {}
    void updateUI_assetsChanged() override {}
    void updateUI_panelChanged() override {}
    void updateUI_canvasChanged() override {}
    void updateUI_stageChanged() override {}
    void updateUI_stageSelectionChanged() override {}
    void updateUI_toolsChanged() override { updateUI(); }
    void updateUI() override;
    void resetUISettings(const std::string& workspaceUi) override;
    void initTooltips() override;

    bool showFavourites() const { return m_showFavourites; }
    bool showSwatches() const { return m_showSwatches; }
    QColorSwatchesScrollArea* libraryArea() const { return m_library; }
    QQuickColorSwatchesWidget* favouritesRow() const { return m_favourites; }
    QColorSwatchPaletteMoreMenu* moreMenu() const { return m_moreMenu; }
    QToolButton* deleteToolButton() const;
    QToolButton* addToolButton() const;

    // What a library drag does to the two buttons while it runs: the delete
    // button is enabled, both take drops through this palette's filter.
    void beginLibraryDrag();
    void endLibraryDrag();
    bool libraryDragRunning() const { return m_libraryDrag; }
    // A drop on the delete or the add button, taken only while a library
    // drag runs: removes the first library swatch with the dropped uuid, or
    // appends a copy of it (uuid included). True when the library changed.
    bool dropOnButton(QToolButton* button, const QMimeData* data, const QObject* source);

    // Appends a swatch of the dropped name and colour under a new uuid.
    void appendDropped(const std::string& name, const G3D::Color3& color);

public slots:
    void setFavouritesVisibilityToolButton();
    void setSwatchesVisibilityToolButton();
    void setLayersScrollBar(int) { updateUI(); }
    void setAddPushButton();
    void setImportPreset();
    void setExportPreset();
    void setWebPushButton();

protected:
    // "showFavourites" and "showSwatches".
    std::vector<UIFlag> uiFlags() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent*) override {}
    void showEvent(QShowEvent* event) override;

private:
    void clearPressedCells();
    // The first library swatch with this uuid; null when there is none.
    std::shared_ptr<ColorSwatch> findInLibrary(const std::string& uuid) const;

    std::unique_ptr<Ui_ColorSwatchPaletteWidget> m_ui;
    bool m_showFavourites = false;
    bool m_showSwatches = true;
    // The hidden swatch widget of each pressed cell; emptied on refresh.
    std::map<std::string, std::shared_ptr<QColorSwatchWidget>> m_pressedCells;
    QColorSwatchPaletteMoreMenu* m_moreMenu = nullptr;
    QColorSwatchesScrollArea* m_library = nullptr;
    QQuickColorSwatchesWidget* m_favourites = nullptr;
    bool m_libraryDrag = false;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPosition;
    std::shared_ptr<QColorSwatchWidget> m_pressedSwatchWidget;
};
