#pragma once
// The Asset Libraries palette's tree: sorted items keyed by the entry's full
// path (column 0, Qt::UserRole). A drag of the selected items carries their
// keys: one asset under its type's own MIME type, several as the asset list.
// Panels and layers dragged in from this application are written into the
// library or folder under the pointer (or the project's own library) as
// panel files, a PNG image (one layer) or a PSD file (several layers).

#include <QPoint>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

class AssetEntry;
class QTreeDropOverlay;

class QAssetsPaletteWidget;
class QMimeData;

class QAssetsTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    using Overlay = QTreeDropOverlay;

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

    // The drop marker; null before the first accepted drag enters.
    Overlay* overlay() const { return m_overlay; }
    // The key of the library or folder a drop writes into; empty for the
    // project's own library.
    const std::string& targetKey() const { return m_targetKey; }
    // The folder a drop writes into, without a trailing "/"; empty without
    // a project.
    std::string targetFolder() const;
    // The drag events' work on their data, source and position in the
    // viewport, so tests can drive it without a platform drag. Each answers
    // whether the drag is taken.
    bool dragEnterWith(const QMimeData* data, const QObject* source);
    bool dragMoveAt(const QMimeData* data, const QObject* source, const QPoint& position);
    void dropWith(const QMimeData* data, const QObject* source);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Every key is taken: the list has no keyboard navigation.
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // No data: every drag is started by mouseMoveEvent.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;

private:
    std::vector<std::shared_ptr<AssetEntry>> selectedEntryCopies() const;
    // Whether the data is a panel or layer drag of this application.
    static bool acceptsDrop(const QMimeData* data, const QObject* source);
    void exportPanels(const std::vector<std::string>& uuids);
    void exportLayers(const QByteArray& payload);
    void placeOverlay(const QRect& rect, bool frame);

    Overlay* m_overlay = nullptr;
    std::string m_hoveredKey;
    std::string m_targetKey;
    QAssetsPaletteWidget* m_palette = nullptr;
    bool m_pressed = false;
    QPoint m_pressPosition;
};
