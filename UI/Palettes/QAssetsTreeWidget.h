#pragma once
// The Asset Libraries palette's tree: sorted items keyed by the entry's full
// path (column 0, Qt::UserRole). A drag of the selected items carries their
// keys: one asset under its type's own MIME type, several as the asset list.

#include <QPoint>
#include <QTreeWidget>

#include <memory>
#include <vector>

class AssetEntry;

class QAssetsPaletteWidget;
class QMimeData;

class QAssetsTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    QAssetsTreeWidget(QWidget* parent, QAssetsPaletteWidget* palette);

    // The MIME type one asset of the type travels under; empty for types
    // never dragged alone (libraries, unknown files).
    static QString singleAssetMimeType(int type);
    // The drag data a drag of the selection carries: one row its entry
    // alone (null for a library), any other number the list.
    QMimeData* selectionMimeData() const;
    // Whether the pointer has moved far enough from the press for a drag:
    // more than 8 pixels.
    static bool beyondDragDistance(const QPoint& press, const QPoint& now);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<std::shared_ptr<AssetEntry>> selectedEntryCopies() const;

    QAssetsPaletteWidget* m_palette = nullptr;
    bool m_pressed = false;
    QPoint m_pressPosition;
};
