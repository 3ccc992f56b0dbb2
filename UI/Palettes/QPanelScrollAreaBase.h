#pragma once
// The view of panel cells that the Panel Organiser grid builds on: the cell
// positions and visible range its subclass fills on every paint, hit tests
// against them, the in-place title and duration editors, selection by click,
// Shift-click, Control-click and rubber band (each change one undo step
// through the workspace), the start of a panel drag, the drops of panels,
// deleted panels and layers, the autoscrolls while dragging, and the overlay
// that shows the selection rectangle and the drop position. Main thread only.

#include "UI/QFrameSkiaSurface.h"
#include "UI/Palettes/PanelGridGeometry.h"

#include <QPoint>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DrawSkiaThumbnails;
class Panel;
class Project;
class QLineEdit;
class QTextEdit;
class QScrollBar;
class QPanelPaletteWidgetBase;
class QWorkspaceWidget;
class QDropEvent;
class QMimeData;

class QPanelScrollAreaBase : public QFrameSkiaSurface {
    Q_OBJECT
public:
    // The translucent rectangle of the selection and of the drop position.
    class Overlay : public QWidget {
    public:
        explicit Overlay(QWidget* parent);

    protected:
        void paintEvent(QPaintEvent* event) override;
    };

    explicit QPanelScrollAreaBase(QPanelPaletteWidgetBase* palette);
    ~QPanelScrollAreaBase() override;

    QPanelPaletteWidgetBase* palette() const { return m_palette; }
    QScrollBar* scrollBar() const { return m_scrollBar; }
    QLineEdit* titleLineEdit() const { return m_titleLineEdit; }
    QLineEdit* timeLineEdit() const { return m_timeLineEdit; }
    // Fields: 1 title, 2 time, 3 action, 4 dialogue, 5 camera, 6 notes.
    enum EditingField { FieldNone, FieldTitle, FieldTime, FieldAction, FieldDialogue, FieldCamera, FieldNotes };
    QTextEdit* textEdit(int field) const { return field >= FieldAction && field <= FieldNotes ? m_textEdits[field - FieldAction] : nullptr; }
    Overlay* overlay() const { return m_overlay; }
    int editingField() const { return m_editingField; }
    int dropIndex() const { return m_dropIndex; }
    int firstVisibleIndex() const { return m_firstVisible; }
    int lastVisibleIndex() const { return m_lastVisible; }
    const PanelGridGeometry::GridLayout& cellLayout() const { return m_layout; }
    // The rectangle of panel index i's cell in view coordinates.
    QRect cellRect(int index) const;

    void drawPlusSymbol(bool on) { m_plusCell = on; }
    void updateDragOverlay(const QPoint& point);
    void showTitleLineEdit(int index);
    void showTimeLineEdit(int index);
    void showTextEdit(int index, int field);
    static void setLineSpacing(QTextEdit* edit, double percent);
    void hideEditingTextField();
    void updateEditingTextFieldGeo(int index);
    void completeTitleLineEdit(std::shared_ptr<::Panel> panel);
    void completeTimeLineEdit(std::shared_ptr<::Panel> panel);
    void completeTextEdit(int field, std::shared_ptr<::Panel> panel);
    void completeEditingTextField();

    // Drop handlers, each true when it took the drop.
    bool dropEventPanels(QDropEvent* event, bool selectOnOwnCell);
    bool dropEventWastePanels(QDropEvent* event);
    bool dropEventCanvasLayers(QDropEvent* event);
    bool dropEventAssetPanels(QDropEvent* event);
    bool dropEventAssetImages(QDropEvent* event);
    // The two halves of a drop that do not depend on the drag itself: the
    // zone under a point (sets the drop index and the overlay; the action it
    // means, IgnoreAction for none) and the panels drop of a payload.
    Qt::DropAction updateDropZone(const QPoint& pos, bool insert, bool into);
    bool dropPanels(const QByteArray& payload, const QPoint& pos, bool selectOnOwnCell);
    // Shared with the timeline: the flagged panels of a panels payload moved
    // to an insertion index (renamed first when the preferences say so), and
    // layers copied onto a panel within its layer limit. True when a command
    // ran.
    static bool reorderDroppedPanels(Project& project, QWorkspaceWidget& workspace, const QByteArray& payload,
                                     int dropIndex);
    static bool copyLayersToPanel(QWorkspaceWidget& workspace, const std::vector<std::string>& layers,
                                  const std::shared_ptr<::Panel>& source, const std::shared_ptr<::Panel>& target);
    // Also shared with the timeline, for drops from the asset libraries: the
    // panel assets of a payload loaded as new panels before an insertion
    // index, and the image and layered-image assets made layers of the
    // panel at an index. True when a command ran.
    static bool addAssetPanels(Project& project, QWorkspaceWidget& workspace, const QMimeData& data, int dropIndex);
    static bool addAssetImageLayers(Project& project, QWorkspaceWidget& workspace, const QMimeData& data,
                                    int dropIndex);
    // The file an asset of the application's libraries stands for; empty
    // when its library is unknown.
    static std::string assetFilePath(const std::string& libraryId, const std::string& relativePath);

    // The payload a drag of the pressed panel carries: the selection in
    // project order when the pressed panel is one of two or more selected.
    static std::vector<std::string> dragUuids(const Project& project, const std::string& pressedUuid);
    // Movement beyond which a press becomes a drag, in pixels.
    static constexpr double kDragDistance = 8.0;

public slots:
    void setTitleLineEdit();
    void setTimeLineEdit();
    void panelScroll();
    void dragScroll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Whether the pointer lies along the scroll axis (the grid: y).
    virtual int scrollAxis(const QPoint& p) const { return p.y(); }
    virtual int scrollLength() const { return height(); }
    // The palette's grouping (the grid's); 0 without groups.
    virtual int grouping() const { return 0; }
    virtual void refreshPalette() {}
    void startDrag();
    // The first shown text field after field (title: 1), 0 for none.
    int nextShownField(int field) const;
    void openField(int index, int field);
    void showOverlay(const QRect& rect);

    QPanelPaletteWidgetBase* m_palette;
    std::shared_ptr<DrawSkiaThumbnails> m_thumbnails;
    Overlay* m_overlay = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    QLineEdit* m_titleLineEdit = nullptr;
    QLineEdit* m_timeLineEdit = nullptr;
    QTextEdit* m_textEdits[4] = {};
    int m_editingField = 0;
    std::string m_editingPanelUuid;
    bool m_titleGuard = false;
    bool m_timeGuard = false;
    bool m_plusCell = false;
    int m_plusX = 0;
    int m_plusY = 0;
    PanelGridGeometry::GridLayout m_layout;
    int m_firstVisible = -1;
    int m_lastVisible = -1;
    bool m_rubberBand = false;
    QPoint m_rubberAnchor;
    QPoint m_rubberPoint;
    int m_dragScrollStep = 0;
    bool m_pressedOnPanel = false;
    bool m_dragStarted = false;
    QPoint m_pressGlobal;
    QPoint m_pressOffset;
    int m_pressedIndex = -1;
    int m_dropIndex = -1;
    int m_panelScrollStep = 0;
    bool m_groupPressed = false;
    QPoint m_groupPressPos;
    uint64_t m_groupKey = 0;
    int m_viewOffsetX = 0;
    int m_viewOffsetY = 0;
};
