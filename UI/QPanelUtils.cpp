/*
 * Paints the card in logical units onto an image sized in device pixels, then converts it to a
 * pixmap with the same ratio. For a panel with a compressed preview, a thumbnail finished in the
 * palette's queue is tried first, then one requested directly, then a grey box; a panel without a
 * compressed preview gets a box in the canvas background colour.
 */
#include "UI/QPanelUtils.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "UI/Palettes/QPanelPaletteWidgetBase.h"

#include <QImage>
#include <QPainter>

QPixmap QPanelUtils::generateDragPreview(Project* project, const std::shared_ptr<Panel>& panel, int tw, int th,
                                         int ww, float dpr, QPanelPaletteWidgetBase* palette)
{
    // The 24 extra units hold 4 above the thumbnail and the name line from th + 7 to th + 20. With
    // ww 120, th 90 and dpr 2 the image is 240 by 228 pixels.
    QImage image(int(float(ww) * dpr), int(float(th + 24) * dpr), QImage::Format_RGB888);
    image.setDevicePixelRatio(dpr);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, ww, th + 24), QColor(70, 70, 70));
    const int x = ww / 2 - tw / 2;
    const int pixelHeight = int(float(th) * dpr);
    if (panel && pixelHeight > 4) {
        if (panel->previewImageCompressed()) {
            const PanelThumbnailType kind =
                palette && palette->paletteName() == "Panel Organiser" ? PanelThumbnailTypeOrganiser
                : palette && palette->paletteName() == "Panel Timeline" ? PanelThumbnailTypeTimeline
                                                                         : PanelThumbnailTypeUncached;
            std::shared_ptr<SimpleImage> thumbnail;
            if (palette) {
                auto& queue = palette->thumbnailQueue();
                const auto it = queue.find(panel->uuid());
                // An entry with nothing available yet stays queued. A finished one is erased after
                // the lookup, and if that returned null the request below still runs.
                if (it != queue.end() && it->second && it->second->available() > 0) {
                    thumbnail = panel->thumbnailRawImageWithHeight(pixelHeight, kind, false);
                    queue.erase(it);
                }
            }
            if (!thumbnail)
                thumbnail = panel->thumbnailRawImageWithHeight(pixelHeight, kind, true);
            // The product is taken in 64 bits; a 200 by 100 thumbnail needs at least 80000 bytes.
            if (thumbnail && thumbnail->data && thumbnail->channels() == 4 &&
                thumbnail->size >= G3D::uint64(thumbnail->width) * G3D::uint64(thumbnail->height) * 4) {
                // Wraps the bytes without copying, so thumbnail must stay alive until drawImage
                // returns.
                QImage pixels(thumbnail->data, thumbnail->width, thumbnail->height, thumbnail->width * 4,
                              QImage::Format_RGBX8888);
                pixels.setDevicePixelRatio(dpr);
                painter.drawImage(QPoint(x, 4), pixels);
            } else {
                painter.fillRect(QRect(x, 4, tw, th), QColor(100, 100, 100));
            }
        } else {
            const G3D::Color3 background =
                project && project->settings() ? project->settings()->canvasBackgroundColor() : G3D::Color3(1, 1, 1);
            painter.fillRect(QRect(x, 4, tw, th), QColor::fromRgbF(background.r, background.g, background.b));
        }
    }
    if (panel) {
        QFont font;
        font.setWeight(QFont::Normal);
        font.setPixelSize(9);
        painter.setFont(font);
        painter.setPen(QColor(200, 200, 200));
        painter.drawText(QRect(x, th + 7, tw, 13), Qt::AlignCenter, QString::fromStdString(panel->name()));
    }
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}
