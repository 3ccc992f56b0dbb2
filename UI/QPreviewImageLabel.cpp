/*
 * Shows an asset's preview picture and turns a press followed by enough movement into a drag of
 * that asset. setAsset stores the asset and key that the drag later hands to the palette; a press
 * records where it began, moves are measured from there, and a release ends the gesture.
 */
#include "UI/QPreviewImageLabel.h"

#include "Core/AssetEntry.h"
#include "Core/SimpleImage.h"
#include "UI/AssetEntryPreview.h"
#include "UI/Palettes/QAssetsPaletteWidget.h"
#include "UI/Palettes/QAssetsTreeWidget.h"

#include <QImage>
#include <QMouseEvent>
#include <QPixmap>

QPreviewImageLabel::QPreviewImageLabel(QWidget* parent, QAssetsPaletteWidget* palette)
    : QLabel(parent), m_assetsPalette(palette)
{
}

void QPreviewImageLabel::setAsset(std::shared_ptr<AssetEntry> entry, const std::string& key)
{
    // Stored ahead of the picture checks, so an asset without a usable preview can still be
    // dragged.
    m_asset = entry;
    m_assetKey = key;
    if (!entry || !entry->preview || !entry->preview->image)
        return;
    const SimpleImage& picture = *entry->preview->image;
    // Rows are read as width times 4 bytes, so a 64 by 64 picture needs at least 16384 bytes.
    if (!picture.data || picture.width <= 0 || picture.height <= 0 ||
        picture.size < uint64_t(picture.width) * uint64_t(picture.height) * 4)
        return;
    const QImage wrapped(picture.data, picture.width, picture.height, picture.width * 4, QImage::Format_RGBX8888);
    // The pixmap copies the pixels, so the preview may go afterwards.
    QPixmap pixmap = QPixmap::fromImage(wrapped);
    if (entry->preview->pixelRatio > 1.0f)
        pixmap.setDevicePixelRatio(entry->preview->pixelRatio);
    setPixmap(pixmap);
}

void QPreviewImageLabel::mousePressEvent(QMouseEvent* event)
{
    if (isHidden())
        return;
    m_pressed = true;
    m_pressPosition = event->globalPosition().toPoint();
    QLabel::mousePressEvent(event);
}

void QPreviewImageLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed && m_asset && m_assetsPalette &&
        QAssetsTreeWidget::beyondDragDistance(m_pressPosition, event->globalPosition().toPoint())) {
        m_assetsPalette->dragAsset(m_asset, m_assetKey);
        return;
    }
    QLabel::mouseMoveEvent(event);
}

void QPreviewImageLabel::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
}
