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

std::vector<std::shared_ptr<AssetEntry>> QAssetsTreeWidget::selectedEntryCopies() const
{
    std::vector<std::shared_ptr<AssetEntry>> copies;
    for (QTreeWidgetItem* item : selectedItems())
        if (const std::shared_ptr<AssetEntry> entry = m_palette ? m_palette->entryOf(item) : nullptr)
            copies.push_back(std::make_shared<AssetEntry>(*entry));
    return copies;
}

QMimeData* QAssetsTreeWidget::selectionMimeData() const
{
    const QList<QTreeWidgetItem*> selection = selectedItems();
    if (selection.size() == 1) {
        const std::shared_ptr<AssetEntry> entry = m_palette ? m_palette->entryOf(selection.front()) : nullptr;
        if (!entry)
            return nullptr;
        const AssetEntry copy(*entry);
        return QAssetsPaletteWidget::assetMimeData(copy, copy.filePath);
    }
    return QAssetsPaletteWidget::assetsMimeData(selectedEntryCopies());
}

void QAssetsTreeWidget::mousePressEvent(QMouseEvent* event)
{
    if (isVisible()) {
        m_pressed = true;
        m_pressPosition = event->globalPosition().toPoint();
    }
    QTreeWidget::mousePressEvent(event);
}

bool QAssetsTreeWidget::beyondDragDistance(const QPoint& press, const QPoint& now)
{
    const QPoint moved = now - press;
    return std::sqrt(float(moved.x()) * float(moved.x()) + float(moved.y()) * float(moved.y())) >
           float(kDragDistance);
}

void QAssetsTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !currentItem() || !m_palette ||
        !beyondDragDistance(m_pressPosition, event->globalPosition().toPoint())) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    if (selectedItems().size() == 1) {
        const std::shared_ptr<AssetEntry> entry = m_palette->entryOf(currentItem());
        if (!entry)
            return;
        auto copy = std::make_shared<AssetEntry>(*entry);
        m_palette->dragAsset(copy, copy->filePath);
        return;
    }
    std::vector<std::shared_ptr<AssetEntry>> copies = selectedEntryCopies();
    m_palette->dragAssets(copies);
    QTreeWidget::mouseMoveEvent(event);
}

void QAssetsTreeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    QTreeWidget::mouseReleaseEvent(event);
}
