#pragma once
// The tree of the "Stage Objects" palette. Beyond a plain tree it switches
// entries visible or locked by pressing or sweeping down the two right-hand
// columns (one undo step per sweep), deletes the stage's selection with
// Delete or Backspace, and re-parents the stage's selection by dragging it
// onto a row, inside this program only.

#include <QTreeWidget>
#include <QWidget>

#include <map>
#include <string>

class QMimeData;
class QStageOutlinerPaletteWidget;

class QStageOutlinerTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    // The drop indicator: a frame around the whole tree for a drop on the
    // stage root, otherwise a filled rounded area over the target row.
    class Overlay : public QWidget {
    public:
        explicit Overlay(QWidget* parent);
        bool framesWholeTree = false;

    protected:
        void paintEvent(QPaintEvent* event) override;
    };

    enum class ToggleZone { None, Locked, Visibility };
    // Where a press at x (in the view, rounded half away from zero) lands in
    // a tree width pixels wide: visibility for width - 38 < x < width, lock
    // for width - 60 < x < width - 38.
    static ToggleZone toggleZone(int width, double x);

    QStageOutlinerTreeWidget(QWidget* parent, QStageOutlinerPaletteWidget* palette);

    QStringList mimeTypes() const override;
    // The stage's selection, whichever rows are dragged; null without a stage.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;

    // The drag steps, apart from their events so that tests can drive them;
    // source is the drag's source widget, null for another program's drag.
    bool entriesDragEnter(const QMimeData* data, const QObject* source);
    bool entriesDragMove(const QMimeData* data, const QObject* source, const QPoint& position);
    void entriesDragLeave();
    // True when a re-parenting command ran.
    bool entriesDrop(const QMimeData* data, const QObject* source);

    const std::string& dropTargetUuid() const { return m_dropTargetUuid; }
    const Overlay* overlay() const { return m_overlay; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Flips the entry of the row under the pointer once per sweep; false
    // when there is no such entry or it was flipped already.
    bool toggleAt(const QPoint& position);
    QRect viewToTree(const QRect& r) const;

    QStageOutlinerPaletteWidget* m_palette = nullptr;
    Overlay* m_overlay = nullptr;
    std::string m_hoverItemUuid;
    // Empty means the stage root.
    std::string m_dropTargetUuid;
    bool m_togglingVisibility = false;
    bool m_togglingLocked = false;
    // Entries the running sweep flipped, with the value it gave them.
    std::map<std::string, bool> m_visibilityToggles;
    std::map<std::string, bool> m_lockedToggles;
    // What a sweep takes away and its release gives back, so that a click
    // still focuses the tree for the delete keys afterwards.
    Qt::FocusPolicy m_focusPolicyBeforeToggle = Qt::StrongFocus;
};
