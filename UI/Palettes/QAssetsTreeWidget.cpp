#include "UI/Palettes/QAssetsTreeWidget.h"

#include "Core/AssetEntry.h"
#include "Core/Log.h"
#include "UI/Palettes/QAssetsPaletteWidget.h"
#include "UI/Workspaces/CanvasAssetsPayload.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

#include <cmath>

namespace {
// Whole global pixels the pointer moves from the press before a drag starts.
constexpr double kDragDistance = 8.0;
} // namespace

QAssetsTreeWidget::QAssetsTreeWidget(QWidget* parent, QAssetsPaletteWidget* palette)
    : QTreeWidget(parent), m_palette(palette)
{
}

QString QAssetsTreeWidget::singleAssetMimeType(int type)
{
    switch (type) {
    case AssetEntryTypeGroup: return QStringLiteral("application/x-quarvel-asset-group");
    case AssetEntryTypePanel: return QStringLiteral("application/x-quarvel-asset-panel");
    case AssetEntryTypeImage: return QStringLiteral("application/x-quarvel-asset-image");
    case AssetEntryTypeLayeredImage: return QStringLiteral("application/x-quarvel-asset-layeredimage");
    case AssetEntryTypeGeometry: return QStringLiteral("application/x-quarvel-asset-geometry");
    case AssetEntryTypeAudio: return QStringLiteral("application/x-quarvel-asset-audio");
    default: return QString();
    }
}

QMimeData* QAssetsTreeWidget::selectionMimeData() const
{
    std::vector<CanvasAssetsPayload::Entry> entries;
    int singleType = 0;
    std::string singlePath;
    for (QTreeWidgetItem* item : selectedItems()) {
        const std::shared_ptr<AssetEntry> entry = m_palette ? m_palette->entryOf(item) : nullptr;
        if (!entry)
            continue;
        const AssetEntry copy(*entry);
        std::string typeName;
        AssetEntry::typeToString(copy.type, typeName);
        entries.push_back({typeName, copy.filePath});
        singleType = copy.type;
        singlePath = copy.filePath;
    }
    if (entries.empty())
        return nullptr;
    auto* data = new QMimeData();
    if (entries.size() == 1) {
        const QString mime = singleAssetMimeType(singleType);
        if (mime.isEmpty()) {
            delete data;
            return nullptr;
        }
        data->setData(mime, QByteArray::fromStdString(singlePath));
    } else {
        data->setData(QLatin1String(CanvasAssetsPayload::kMimeType), CanvasAssetsPayload::write(entries));
    }
    return data;
}

void QAssetsTreeWidget::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    m_pressed = event->button() == Qt::LeftButton;
    m_pressPosition = event->globalPosition().toPoint();
}

void QAssetsTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint moved = event->globalPosition().toPoint() - m_pressPosition;
    if (std::hypot(double(moved.x()), double(moved.y())) <= kDragDistance)
        return;
    m_pressed = false;
    QMimeData* data = selectionMimeData();
    if (!data)
        return;
    logStream() << "DRAG  " << data->formats().join(QLatin1Char(' ')).toStdString() << "\n";
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

void QAssetsTreeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    QTreeWidget::mouseReleaseEvent(event);
}
