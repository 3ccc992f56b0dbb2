/*
 * Paints one panel's cell from the top down: card, tag, thumbnail, name, information line, text
 * blocks, and a cross over cells of zero duration. The offset dy carries the layout: a shown
 * section adds its height and the next starts there, so the order of the code is the order on
 * screen. Thumbnails come from a cache and pool shared by the cells this object draws. drawPanel
 * returns true while it shows a placeholder, which tells the caller that another draw is needed.
 */
#include "App/Drawing/DrawSkiaThumbnails.h"

#include "App/Drawing/DrawSkiaPanelThumbnailCache.h"
#include "App/Drawing/DrawSkiaStyle.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "Core/ThreadPool.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kThumbnailPlaceholderColor = 0xff646464;
constexpr uint32_t kZeroDurationColor = 0xffc80000;
constexpr uint32_t kCrossColor = 0xc8ff0000;

// The tag colours of the grid, without alpha.
uint32_t tagColor(PanelTagColor tag) {
    switch (tag) {
    case PanelTagColorGreen:
        return 0x00ff00;
    case PanelTagColorYellow:
        return 0xffff00;
    case PanelTagColorRed:
        return 0xff0000;
    case PanelTagColorBlue:
        return 0x0000ff;
    case PanelTagColorPurple:
        return 0xff00ff;
    // Also taken for no tag, which drawPanel filters out first.
    default:
        return 0x000000;
    }
}

// The pen goes straight to strokePath, so the painter's own pen stays as it was.
// strokeThumbnailRect does change pen and brush, and the steps after it set their own pen.
void strokePath(QPainter* painter, const QPainterPath& path, const QColor& color, float width) {
    QPen pen(color);
    pen.setWidthF(width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->strokePath(path, pen);
}

void strokeThumbnailRect(QPainter* painter, const QRectF& rect, const QColor& color) {
    QPen pen(color);
    pen.setWidth(1);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect);
}

} // namespace

// Members are destroyed in reverse order, so the cache goes before the pool. Jobs still held by
// the pool do not touch the cache, as they carry shared pointers to their own flag, image and
// panel.
class DrawSkiaThumbnails::Data {
public:
    std::shared_ptr<ThreadPool> pool = std::make_shared<ThreadPool>(-1);
    DrawSkiaPanelThumbnailCache cache;
    DrawSkiaRefreshIcons icons;
};

DrawSkiaThumbnails::DrawSkiaThumbnails() : d(new Data) {}

DrawSkiaThumbnails::~DrawSkiaThumbnails() {
    delete d;
}

void DrawSkiaThumbnails::clearPanelThumbanailPreviews() {
    // Jobs already queued keep their own images, but those are no longer looked up; the next
    // drawPanel queues new ones.
    d->cache.clear();
}

void DrawSkiaThumbnails::waitForJobs() {
    // Waiting does not put thumbnails on screen; a following drawPanel collects them through the
    // cache.
    d->pool->WaitAll();
}

int DrawSkiaThumbnails::nameFontSize(int cellWidth) {
    // Limits are exclusive and must stay ascending, as the first match wins: 69 gives 3, 70 gives
    // 4, and 181 or more gives 11.
    static constexpr std::pair<int, int> kBelow[] = {{70, 3},  {90, 4},  {100, 5},  {110, 6},
                                                     {125, 7}, {135, 8}, {160, 9}, {181, 10}};
    for (const auto& [limit, size] : kBelow)
        if (cellWidth < limit)
            return size;
    return 11;
}

std::string DrawSkiaThumbnails::durationText(int frames, int cellWidth) {
    // The longest text is 11 characters of number and 7 of unit plus the terminator, 19 in all.
    char text[48];
    std::snprintf(text, sizeof text, cellWidth > 89 ? "%d frames" : "%d fm", frames);
    return text;
}

int DrawSkiaThumbnails::durationFontSize(int cellWidth) {
    return cellWidth < 125 ? 7 : (cellWidth < 135 ? 8 : 9);
}

bool DrawSkiaThumbnails::drawPanel(QPainter* painter, const std::shared_ptr<Panel>& panel, const Project* project,
                                   const Settings& settings, const DrawSkiaStyle& style, bool current, bool selected,
                                   float pixelRatio, int x, int y, int cellWidth, int cellHeight, int thumbnailWidth,
                                   int thumbnailHeight) {
    if (!painter || !project || !panel)
        return false;
    const std::shared_ptr<const ProjectSettings> projectSettings = project->settings();
    const int W = cellWidth;
    const int H = cellHeight;
    const int TW = thumbnailWidth;
    const int TH = thumbnailHeight;
    const bool marked = current || selected;
    bool waiting = false;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);

    // Card.
    const QPainterPath card = roundedRect(QRectF(x, y, W, H), 4);
    painter->fillPath(card, color(current ? style.itemCurrentColor
                                          : (selected ? style.itemSelectedColor : style.itemDarkColor)));
    strokePath(painter, card, color(marked ? 0x50ffffff : 0x1effffff), 2);

    // Tag.
    PanelTagColor tag = PanelTagColorNone;
    if (projectSettings && projectSettings->panelTagColor(panel->uuid(), tag) && tag != PanelTagColorNone) {
        const uint32_t rgb = tagColor(tag);
        // A faint tint, alpha 10 of 255, so the card's colour still shows through; the outline
        // uses 120.
        painter->fillPath(card, color(rgb, 0x0a));
        strokePath(painter, roundedRect(QRectF(QPointF(x + 1, y + 1), QPointF(x + W - 1, y + H - 1)), 4),
                   color(rgb, 0x78), 2);
    }

    // Centres the thumbnail, and the sections below it share this left edge: W = 150 and TW = 140
    // give 75 - 70 = 5.
    int dx = W / 2 - TW / 2;
    int dy = 4;

    // Thumbnail.
    if (settings.showThumbnail) {
        // Height in device pixels: TH = 90 at ratio 2 gives 180. Under 5 nothing is drawn, but dy
        // still moves past the space.
        const int hp = static_cast<int>(TH * pixelRatio);
        if (hp >= 5) {
            const QRectF area(x + dx, y + 4, TW, TH);
            const std::shared_ptr<SimpleImage> preview = panel->previewImageCompressed();
            // A panel without preview data gets a plain background and does not count as waiting,
            // so it does not ask for another draw.
            if (hasData(preview.get())) {
                d->cache.keepOnly(project->panels());
                const DrawSkiaPanelThumbnailCache::Result found =
                    d->cache.take(panel, hp, *d->pool, generatePanelThumbnailJob);
                QImage image;
                // The cache may return an image made for another height; it is treated as missing,
                // and the placeholder is drawn.
                if (found.image && found.image->height == hp)
                    image = imageFromSimpleImage(*found.image, PixelAlpha::Opaque, -1, hp);
                if (!image.isNull()) {
                    drawImageAt(painter, image, area.x(), area.y(), area.width(), area.height(), pixelRatio);
                } else {
                    painter->fillRect(area, color(kThumbnailPlaceholderColor));
                    drawImageAt(painter, d->icons.icon(marked, pixelRatio),
                                x + dx + TW / 2 - 8, y + 4 + TH / 2 - 8, 16, 16, pixelRatio);
                    waiting = true;
                }
            } else {
                painter->fillRect(area, color(argb(projectSettings ? projectSettings->canvasBackgroundColor()
                                                                   : G3D::Color3::white())));
            }
            strokeThumbnailRect(painter, area, color(marked ? 0x78000000 : 0x32ffffff));
        }
        dy = 4 + TH;
    }

    // Name.
    QFont font = style.typefaceThin;
    if (settings.showName) {
        // The choice outlives this section: the information line draws its marks in the same face,
        // which stays thin if names are hidden.
        font = marked ? style.typefaceBold : style.typefaceThin;
        painter->setFont(sizedFont(font, static_cast<float>(nameFontSize(W)), painter));
        painter->setPen(color(marked ? style.textSelectedColor : style.textColor));
        const QRectF clip(QPointF(x + dx, y + dy + 3), QPointF(x + dx + TW, y + dy + 16));
        painter->save();
        painter->setClipRect(clip);
        drawAlignedText(painter, QString::fromStdString(panel->name()), static_cast<float>(clip.center().x()),
                        static_cast<float>(clip.bottom() - 2), TextAlign::Center);
        painter->restore();
        dy += 16;
    }

    // Without project settings the duration counts as 0, so the cell gets the red number and the
    // cross.
    const int duration = projectSettings ? projectSettings->customTimingPanelDuration(panel->uuid()) : 0;

    // Information line.
    if (settings.showInfo) {
        const QColor secondary = color(marked ? style.textSecondarySelectedColor : style.textSecondaryColor);
        const QRectF left(QPointF(x + dx, y + dy + 2), QPointF(x + dx + TW / 2, y + dy + 12));
        painter->save();
        painter->setClipRect(left);
        painter->setPen(secondary);
        if (panel->changedSinceSave()) {
            const bool narrow = W <= 134;
            painter->setFont(sizedFont(font, narrow ? 16.0f : 20.0f, painter));
            // The asterisk sits high in its glyph, so its baseline goes 5 or 7 below the clip to
            // bring it into the line.
            painter->drawText(QPointF(left.left(), left.bottom() + (narrow ? 5 : 7)), QStringLiteral("*"));
        }
        if (settings.showDevelopmentFeatures) {
            painter->setFont(sizedFont(font, 8.0f, painter));
            if (panel->canvasLoaded())
                painter->drawText(QPointF(left.left() + 12, left.bottom() - 1), QStringLiteral("C"));
            if (panel->stageLoaded())
                painter->drawText(QPointF(left.left() + 22, left.bottom() - 1), QStringLiteral("S"));
        }
        painter->restore();

        // TW is halved before doubling so that both halves are equally wide: TW = 141 gives 70 and
        // 70, ending one pixel short of the thumbnail's edge.
        const QRectF right(QPointF(x + dx + TW / 2, y + dy + 2), QPointF(x + dx + 2 * (TW / 2), y + dy + 12));
        uint32_t durationColor = kZeroDurationColor;
        if (duration != 0) {
            if (projectSettings && projectSettings->playbackType() == 1)
                durationColor = marked ? style.textSecondarySelectedColor : style.textSecondaryColor;
            else
                durationColor = marked ? 0xff3c3c3c : 0xff646464;
        }
        painter->save();
        painter->setClipRect(right);
        painter->setFont(sizedFont(style.typefaceThin, static_cast<float>(durationFontSize(W)), painter));
        painter->setPen(color(durationColor));
        drawAlignedText(painter, QString::fromStdString(durationText(duration, W)), static_cast<float>(right.right()),
                        static_cast<float>(right.bottom() - 1), TextAlign::Right);
        painter->restore();
        dy += 12;
    }

    // Text blocks.
    const struct {
        bool shown;
        const char* title;
        // A reference is enough even for a getter that returns a temporary: bound in this braced
        // initialisation, it lives as long as blocks.
        const std::string& text;
    } blocks[] = {
        {settings.showAction, "Actions:", panel->actionText()},
        {settings.showDialogue, "Dialogue:", panel->dialogueText()},
        {settings.showCamera, "Camera:", panel->cameraText()},
        {settings.showNotes, "Notes:", panel->notesText()},
    };
    for (const auto& block : blocks) {
        if (!block.shown)
            continue;
        // drawPanelText leaves its text size in font, so each block starts again from the face
        // without a size.
        font = style.typefaceThin;
        drawPanelText(painter, font, style, x, y, W, H, TW, TH, current, selected, dx, dy, block.title,
                      block.text.c_str());
    }

    // Zero duration.
    if (duration == 0) {
        // Drawn last so that it lies over everything else in the cell.
        QPen cross(color(kCrossColor));
        cross.setWidth(2);
        painter->setPen(cross);
        painter->drawLine(QPointF(x, y), QPointF(x + W, y + H));
        painter->drawLine(QPointF(x + W, y), QPointF(x, y + H));
    }
    painter->restore();
    return waiting;
}

// Draws one titled block and moves dy down by 14 + 56 = 70; dx is left as it is. With dy = 100 the
// line is at y + 102, the title is clipped to y + 104 to 116, the text to y + 118 to 172, and the
// next block starts from dy = 170. A null painter leaves dy unchanged.
void DrawSkiaThumbnails::drawPanelText(QPainter* painter, QFont& font, const DrawSkiaStyle& style, int x, int y,
                                       int cellWidth, int, int textWidth, int, bool current, bool selected, int& dx,
                                       int& dy, const char* title, const char* text) {
    if (!painter)
        return;
    const bool marked = current || selected;
    const bool wide = cellWidth >= 135;
    const float titleSize = wide ? 10.0f : 9.0f;
    const float textSize = wide ? 11.0f : 9.0f;
    const uint32_t label = marked ? style.labelSelectedColor : style.labelColor;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setPen(color(label, 150));
    painter->drawLine(QPointF(x + dx, y + dy + 2), QPointF(x + dx + textWidth, y + dy + 2));

    font = sizedFont(font, titleSize, painter);
    painter->setFont(font);
    painter->setPen(color(label, 255));
    painter->save();
    painter->setClipRect(QRectF(x + 4 + dx, y + 4 + dy, textWidth, 12));
    painter->drawText(QPointF(x + 4 + dx, y + 4 + dy + 10), QString::fromUtf8(title ? title : ""));
    painter->restore();
    dy += 14;

    font = sizedFont(font, textSize, painter);
    const QRectF box(x + 4 + dx, y + 4 + dy, textWidth, 54);
    painter->save();
    // Text that runs past the 54 pixels is cut here; without the clip it could run into the next
    // block.
    painter->setClipRect(box);
    DrawText(painter, text, static_cast<float>(box.left()), static_cast<float>(box.top()) + textSize,
             static_cast<float>(box.width()), static_cast<float>(box.height()), font,
             color(marked ? style.textSecondarySelectedColor : style.textSecondaryColor));
    painter->restore();
    dy += 56;
    painter->restore();
}

void DrawSkiaThumbnails::drawPlusSymbol(QPainter* painter, const DrawSkiaStyle&, int x, int y, int width,
                                        int height) {
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    strokePath(painter, roundedRect(QRectF(x, y, width, height), 4), color(0x0fffffff), 1);
    const int s = std::min(width, height);
    // Whole-number division: s = 100 gives t = 4 and bars 8 thick and 50 long, while below 25 t is
    // 0 and the bars have no area.
    const float t = static_cast<float>(s / 25);
    const float u = s * 0.25f;
    const float cx = x + width * 0.5f;
    const float cy = y + height * 0.5f;
    painter->fillRect(QRectF(QPointF(cx - t, cy - u), QPointF(cx + t, cy + u)), color(0xff5f5f5f));
    painter->fillRect(QRectF(QPointF(cx - u, cy - t), QPointF(cx + u, cy + t)), color(0xff5f5f5f));
    painter->restore();
}
