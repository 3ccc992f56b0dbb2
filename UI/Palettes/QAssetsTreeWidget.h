#pragma once
// The Asset Libraries palette's tree: sorted items keyed by the entry's full
// path (column 0, Qt::UserRole). A drag of the selected items carries their
// keys: one asset under its type's own MIME type, several as the asset list.

#include <QPoint>
#include <QTreeWidget>

class QAssetsPaletteWidget;
class QMimeData;

class QAssetsTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    QAssetsTreeWidget(QWidget* parent, QAssetsPaletteWidget* palette);

    // The MIME type one asset of the type travels under; empty for types
    // never dragged alone (libraries, unknown files).
    static QString singleAssetMimeType(int type);
    // The drag data of the selected items' entries; null when none can be
    // dragged.
    QMimeData* selectionMimeData() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QAssetsPaletteWidget* m_palette = nullptr;
    bool m_pressed = false;
    QPoint m_pressPosition;
};
