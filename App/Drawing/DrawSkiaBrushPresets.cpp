/*
 * Paints the brush list and the favourites strip and keeps the thumbnails they show. A list draw
 * walks the folder tree depth first, passing one running y from cell to cell, and a cell looks up
 * its thumbnails by preset uuid. A missing tip is rendered on the spot; a missing stroke is queued
 * on the pool and later draws poll its flag, so the caller has to draw again while the answer is
 * false. The two whole-view draws first compare width and scale (the list also the mode) with the
 * last call, because the uuid keys hold none of these; calling a cell method directly skips that
 * check. The height methods walk the same tree without painting.
 */
#include "App/Drawing/DrawSkiaBrushPresets.h"

#include "App/Drawing/DrawSkiaStyle.h"
#include "Base/Color3.h"
#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/BrushPreview.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"
#include "Core/ThreadPool.h"

#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Indexes into kIconFiles and Data::icons, in steps of two: the value itself is the plain file and
// value + 1 its @2x file. ExpandIcon = 6 thus owns slots 6 and 7. A new icon needs both files, at
// an even index, and a larger IconCount.
enum Icon { FolderIcon = 0, BehindIcon = 2, CollapseIcon = 4, ExpandIcon = 6, IconCount = 8 };

const char* const kIconFiles[IconCount] = {
    "symbols/folderIcon.png",          "symbols/folderIcon@2x.png",
    "symbols/behindIcon.png",          "symbols/behindIcon@2x.png",
    "symbols/collapseSymbolLarge.png", "symbols/collapseSymbolLarge@2x.png",
    "symbols/expandSymbolLarge.png",   "symbols/expandSymbolLarge@2x.png",
};

constexpr uint32_t kTextColor = 0xffb4b4b4;
constexpr uint32_t kPlaceholderColor = 0xff969696;
constexpr uint32_t kCellColor = 0xff4b4b4b;
constexpr uint32_t kCellSelectedColor = 0xff646464;
constexpr uint32_t kHeaderColor = 0xff414141;
// The painted header box. folderWidgetHeight moves y by 26, which leaves a one-pixel gap below it.
constexpr int kFolderHeaderHeight = 25;
constexpr int kFolderIndent = 10;
// Used by the height estimate for a preset in any mode, although a List cell is drawn 24 high and
// a Tip cell 48.
constexpr int kEstimatedPresetHeight = 54;

float cornerRadius(BrushPresetsDrawStyle drawStyle) {
    return drawStyle == BrushPresetsDrawStyleDefault ? 5.0f : 8.0f;
}

// y is the text's baseline, not its top. The font and pen stay changed on the painter, so callers
// wrap this in save and restore.
void drawText(QPainter* painter, const DrawSkiaStyle& style, float size, uint32_t argb, float x, float y,
              const std::string& text) {
    painter->setFont(DrawSkiaBase::sizedFont(style.typefaceRegular, size, painter));
    painter->setPen(QColor::fromRgba(argb));
    painter->drawText(QPointF(x, y), QString::fromStdString(text));
}

// The image at its pixel size divided by the scale (truncated) when the
// scale is not 1.
QSize drawnSize(const QImage& image, float scale) {
    if (scale == 1.0f)
        return image.size();
    // At scale 2 an image 73 pixels wide gets 36 logical pixels. Callers centre with this size
    // rather than the size they requested, so the result stays centred whatever size the image
    // came out.
    return QSize(static_cast<int>(image.width() / scale), static_cast<int>(image.height() / scale));
}

void drawScaled(QPainter* painter, const QImage& image, int x, int y, const QSize& size, float scale) {
    DrawSkiaBase::drawImageAt(painter, image, x, y, size.width(), size.height(), scale);
}

bool isStrokeMode(BrushPresetsStyle style) {
    return style == BrushPresetsStyleStroke || style == BrushPresetsStyleTipAndStroke;
}

} // namespace

// The drawer's icons, cache keys and thumbnail caches. Only the painting thread touches the maps;
// a stroke job reaches its image and flag through its own shared pointers.
class DrawSkiaBrushPresets::Data {
public:
    QImage icons[IconCount];
    BrushPresetsStyle cachedStyle = static_cast<BrushPresetsStyle>(0);
    // No real width equals -1, so the first draw counts as a change and records its keys. Holds
    // the list's width or the strip's cell width, depending on which was drawn last.
    int cachedWidth = -1;
    float cachedScale = 1.0f;
    std::shared_ptr<ThreadPool> pool = std::make_shared<ThreadPool>(-1);
    // An entry is made when its job is queued, before it has pixels. While the uuid is also in
    // pendingStrokes the job may be writing the image, so it must not be read.
    std::map<std::string, std::shared_ptr<SimpleImage>> strokeImages;
    // Holds a uuid from the queueing of its job until the first draw that finds the flag true.
    // This keeps a preset from having two jobs at once.
    std::map<std::string, std::shared_ptr<std::atomic<bool>>> pendingStrokes;
    // Keyed by uuid alone, without the size: a caller asking for another size gets the stored
    // image until the cache is emptied. Null images are not stored.
    std::map<std::string, QImage> tipImages;

    // The double-resolution icon above a scale of 1; its own size at exactly
    // 1, else scaled into the box.
    void drawIcon(QPainter* painter, int icon, float x, float y, float size, float scale) const {
        // At scale 1.5 the @2x file is squeezed into the size x size logical box, so it is reduced
        // rather than the plain file enlarged.
        const QImage& image = scale > 1.0f ? icons[icon + 1] : icons[icon];
        DrawSkiaBase::drawImageAt(painter, image, x, y, size, size, scale);
    }
};

DrawSkiaBrushPresets::DrawSkiaBrushPresets() : d(new Data) {
    // Loaded once, up front. A file that cannot be loaded leaves a null image, which drawImageAt
    // skips, so the palette still draws without that icon.
    for (int i = 0; i < IconCount; ++i)
        d->icons[i] = loadPixmap(kIconFiles[i]);
}

DrawSkiaBrushPresets::~DrawSkiaBrushPresets() {
    delete d;
}

// Finished jobs remain listed in pendingStrokes afterwards; the next draw of each cell collects
// its image.
void DrawSkiaBrushPresets::waitForJobs() {
    d->pool->WaitAll();
}

int DrawSkiaBrushPresets::brushWidgetHeight(BrushPresetsDrawStyle, BrushPresetsStyle presetStyle) {
    switch (presetStyle) {
    case BrushPresetsStyleList:
        return 24;
    case BrushPresetsStyleTip:
        return 48;
    case BrushPresetsStyleStroke:
    case BrushPresetsStyleTipAndStroke:
        return 54;
    }
    return 48;
}

int DrawSkiaBrushPresets::folderWidgetHeight(BrushPresetsDrawStyle) {
    return 26;
}

void DrawSkiaBrushPresets::generateStrokeThumbnail(std::shared_ptr<std::atomic<bool>> done,
                                                   std::shared_ptr<SimpleImage> image,
                                                   std::shared_ptr<BrushPreset> preset, int width, int height,
                                                   float scale) {
    // The pixels must be complete before the flag is set: a draw that reads true goes on to read
    // the image without a lock. The atomic store and load make the job's writes visible to the
    // painting thread. A null flag is accepted for callers that do not poll.
    BrushPreview::strokePreview(image, preset, width, height, scale, G3D::Color3::white(), scale < 1.5f);
    if (done)
        done->store(true);
}

// ---------------------------------------------------------------- list

bool DrawSkiaBrushPresets::drawBrushPresets(const DrawSkiaStyle& style, QPainter* painter,
                                            BrushPresetsDrawStyle drawStyle, BrushPresetsStyle presetStyle,
                                            const std::shared_ptr<BrushPresets>& presets, int top, int width,
                                            float scale) {
    // Done before the early return below, so the keys follow the last call even when the library
    // is empty.
    if (presetStyle != d->cachedStyle || width != d->cachedWidth || scale != d->cachedScale) {
        // Pending jobs stay listed: they finish into images nobody keeps.
        d->strokeImages.clear();
        d->tipImages.clear();
        d->cachedStyle = presetStyle;
        d->cachedWidth = width;
        d->cachedScale = scale;
    }
    // Nothing is pending in an empty library, hence true: false would make the caller keep
    // redrawing.
    if (!presets || !presets->rootFolder() || presets->rootFolder()->sizeBrushPresetBase() == 0)
        return true;
    // drawBrushFolder takes both by reference; the final y is dropped here. The root is drawn
    // without a header, so its children start at indent 0.
    int x = 0;
    int y = top;
    return drawBrushFolder(style, painter, drawStyle, presetStyle, presets->rootFolder(), x, y, width, scale, false);
}

bool DrawSkiaBrushPresets::drawBrushFolder(const DrawSkiaStyle& style, QPainter* painter,
                                           BrushPresetsDrawStyle drawStyle, BrushPresetsStyle presetStyle,
                                           const std::shared_ptr<BrushFolder>& folder, int& x, int& y, int width,
                                           float scale, bool header) {
    if (!folder || !painter)
        return true;
    // A copy, so the caller's x stays unchanged and siblings keep their indent. Presets of the
    // root sit at 0, those in a subfolder at 10, those one level deeper at 20.
    int indent = x;
    if (header) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        // The box starts at 0, not at x: nested headers span the full width and only their icons
        // and label move right.
        fillRoundedRect(painter, QRectF(QPointF(0, y), QPointF(width, y + kFolderHeaderHeight)), cornerRadius(drawStyle),
                        color(kHeaderColor));
        drawText(painter, style, 11.0f, kTextColor, x + 55, y + 16, folder->label());
        d->drawIcon(painter, FolderIcon, x + 30, y + 3, 16, scale);
        d->drawIcon(painter, folder->collapsed() ? CollapseIcon : ExpandIcon, x + 10, y + 6, 10, scale);
        painter->restore();
        indent += kFolderIndent;
        y += folderWidgetHeight(drawStyle);
    }
    // Checked after the header, so a collapsed folder still shows it and y has moved past it. A
    // collapsed root, having no header, draws nothing.
    if (folder->collapsed())
        return true;
    // Combined with &=, which does not short-circuit: every child is drawn even after one answered
    // false. With && the cells after the first pending stroke would be neither painted nor queued.
    bool ready = true;
    for (int i = 0; i < folder->sizeBrushPresetBase(); ++i) {
        const std::shared_ptr<BrushPresetBase> child = folder->getBrushPresetBase(i);
        if (auto preset = std::dynamic_pointer_cast<BrushPreset>(child)) {
            ready &= drawBrushPreset(style, painter, drawStyle, presetStyle, preset, indent, y, width, scale, false);
        } else if (auto subfolder = std::dynamic_pointer_cast<BrushFolder>(child)) {
            ready &= drawBrushFolder(style, painter, drawStyle, presetStyle, subfolder, indent, y, width, scale, true);
        }
    }
    return ready;
}

QImage DrawSkiaBrushPresets::tipImage(const std::shared_ptr<BrushPreset>& preset, float size, float scale) {
    // The size plays no part in the lookup, so the caches must have been emptied after any change
    // of size or scale.
    const auto found = d->tipImages.find(preset->uuid());
    if (found != d->tipImages.end())
        return found->second;
    logStream() << "Regen Tip: " << preset->label() << "\n";
    auto image = std::make_shared<SimpleImage>();
    BrushPreview::thumbnailPreview(image, preset, size, scale, G3D::Color3::white(), true);
    // Returned without being stored, so the next draw of this preset tries the rendering again.
    if (!hasPixels(image.get()))
        return QImage();
    QImage tip = imageFromSimpleImage(*image, PixelAlpha::Unpremultiplied);
    if (!tip.isNull())
        d->tipImages[preset->uuid()] = tip;
    return tip;
}

bool DrawSkiaBrushPresets::drawBrushPreset(const DrawSkiaStyle& style, QPainter* painter,
                                           BrushPresetsDrawStyle drawStyle, BrushPresetsStyle presetStyle,
                                           const std::shared_ptr<BrushPreset>& preset, int& x, int& y, int width,
                                           float scale, bool selected) {
    // y stays put here, so a skipped cell leaves no gap.
    if (!preset || !painter)
        return true;
    const int h = brushWidgetHeight(drawStyle, presetStyle);
    const uint32_t cellColor = selected ? kCellSelectedColor : kCellColor;
    const bool behind = preset->behind();
    bool ready = true;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);

    // 1. Background across the whole width.
    fillRoundedRect(painter, QRectF(QPointF(0, y), QPointF(width, y + h - 1)), cornerRadius(drawStyle), color(cellColor));

    // 2. Label.
    const std::string& label = preset->label();
    // The baselines follow from h: List y + 14, Tip y + 21 with the size below it at y + 37, and
    // the stroke modes y + 45, under the stroke image.
    switch (presetStyle) {
    case BrushPresetsStyleList:
        drawText(painter, style, 11.0f, kTextColor, x + 10, y + h / 2 + 2, label);
        break;
    case BrushPresetsStyleTip:
        drawText(painter, style, 11.0f, kTextColor, x + 60, y + h / 2 - 3, label);
        break;
    case BrushPresetsStyleStroke:
    case BrushPresetsStyleTipAndStroke:
        drawText(painter, style, 11.0f, kTextColor, x + 10, y + h - 9, label);
        break;
    }

    // 3. The end of a long label gives way to the behind icon.
    if (behind && (presetStyle == BrushPresetsStyleList || isStrokeMode(presetStyle)))
        painter->fillRect(QRectF(QPointF(width - 50, y), QPointF(width, y + h - 2)), QColor::fromRgba(cellColor));

    // 4. Size and 5. behind icon.
    char sizeText[32];
    // Shows the diameter in whole pixels: a radius of 12.3 gives 24.6 and prints "25px".
    std::snprintf(sizeText, sizeof sizeText, "%.0fpx", 2.0 * preset->radius());
    const float iconSize = 10.0f;
    // Has to follow the fill above, which covers the cell from width - 50 and would hide both: the
    // size starts at width - 45 and the icon at width - 15. Tip mode needs no fill, as its size
    // and icon sit below the label.
    switch (presetStyle) {
    case BrushPresetsStyleList:
        drawText(painter, style, 9.0f, kTextColor, width - 45, y + h / 2 + 2, sizeText);
        if (behind)
            d->drawIcon(painter, BehindIcon, width - 15, y + h / 2 - 9, iconSize, scale);
        break;
    case BrushPresetsStyleTip:
        drawText(painter, style, 9.0f, kTextColor, x + 60, y + h / 2 + 13, sizeText);
        if (behind)
            d->drawIcon(painter, BehindIcon, x + 85, y + h / 2 + 5, iconSize, scale);
        break;
    case BrushPresetsStyleStroke:
    case BrushPresetsStyleTipAndStroke:
        drawText(painter, style, 9.0f, kTextColor, behind ? width - 45 : width - 30, y + h - 9, sizeText);
        if (behind)
            d->drawIcon(painter, BehindIcon, width - 15, y + h - 20, iconSize, scale);
        break;
    }

    // 6. Tip thumbnail.
    if (presetStyle == BrushPresetsStyleTip || presetStyle == BrushPresetsStyleTipAndStroke) {
        const bool tipOnly = presetStyle == BrushPresetsStyleTip;
        // 36 in Tip mode, otherwise 54 - 25 = 29. A tip that comes out 29 wide at x + 10 ends at x
        // + 39, just before the stroke's start at x + 40.
        const QImage tip = tipImage(preset, tipOnly ? 36.0f : static_cast<float>(h - 25), scale);
        if (!tip.isNull()) {
            const QSize size = drawnSize(tip, scale);
            const int left = tipOnly ? x + 30 - size.width() / 2 : x + 10;
            const int top = (tipOnly ? y + 24 : y + 17) - size.height() / 2;
            drawScaled(painter, tip, left, top, size, scale);
        }
    }

    // 7. Stroke thumbnail.
    if (isStrokeMode(presetStyle)) {
        const bool both = presetStyle == BrushPresetsStyleTipAndStroke;
        const int sx = both ? x + 40 : x;
        const std::string& uuid = preset->uuid();
        std::shared_ptr<SimpleImage> image;
        // A stroke is in one of three states: not listed (use the stored image or queue a job),
        // listed with the flag false (placeholder), or listed with the flag true (collect it). The
        // draw that queues a job also shows the placeholder, so a new stroke takes at least two
        // draws to appear.
        const auto pending = d->pendingStrokes.find(uuid);
        if (pending == d->pendingStrokes.end()) {
            const auto stored = d->strokeImages.find(uuid);
            if (stored != d->strokeImages.end())
                image = stored->second;
            // Covers both a preset never rendered and a finished job that left no pixels; either
            // one queues a job.
            if (!hasPixels(image.get())) {
                image.reset();
                auto done = std::make_shared<std::atomic<bool>>(false);
                auto target = std::make_shared<SimpleImage>();
                // Copied on the painting thread before the job is queued, so later edits to the
                // preset cannot race with the rendering.
                auto copy = std::make_shared<BrushPreset>(*preset, false);
                d->pendingStrokes[uuid] = done;
                d->strokeImages[uuid] = target;
                // Reaches from sx to the right edge. With width 300 and x 10, Tip and Stroke gives
                // 250 pixels starting at 50, and Stroke alone 290 starting at 10.
                const int strokeWidth = both ? width - 40 - x : width - x;
                // Captures by value and without this: the job must not touch the drawer's maps,
                // the painter or any local of this call. The image is h - 20 = 34 high and is
                // drawn from y + 2, which leaves the label its row.
                d->pool->AddJob([done, target, copy, strokeWidth, h, scale] {
                    generateStrokeThumbnail(done, target, copy, strokeWidth, h - 20, scale);
                });
            }
        } else if (pending->second->load()) {
            const auto stored = d->strokeImages.find(uuid);
            if (stored != d->strokeImages.end())
                image = stored->second;
            d->pendingStrokes.erase(pending);
        }
        // Strokes are cached as SimpleImage and converted on each draw, unlike tips, which are
        // cached as QImage.
        const QImage stroke = hasPixels(image.get()) ? imageFromSimpleImage(*image, PixelAlpha::Unpremultiplied)
                                                     : QImage();
        if (!stroke.isNull()) {
            drawScaled(painter, stroke, sx, y + 2, drawnSize(stroke, scale), scale);
        } else {
            // The cell keeps its full height, so nothing below it shifts when the stroke arrives.
            drawText(painter, style, 9.0f, kPlaceholderColor, sx + 20, y + 22, kUpdatingStrokeText);
            ready = false;
        }
    }
    painter->restore();

    // 8.
    y += h;
    return ready;
}

// ---------------------------------------------------------------- favourites

bool DrawSkiaBrushPresets::drawBrushFavorites(const DrawSkiaStyle& style, QPainter* painter,
                                              const std::shared_ptr<BrushPresets>& presets, int cellWidth,
                                              int cellHeight, float scale, int selectedIndex) {
    // The cell height is not compared, since the tip size depends on the width alone. Stroke
    // images and the cached mode are left as they are, because the strip uses neither.
    if (cellWidth != d->cachedWidth || scale != d->cachedScale) {
        d->tipImages.clear();
        d->cachedWidth = cellWidth;
        d->cachedScale = scale;
    }
    if (!presets || !presets->rootFolder())
        return true;
    const std::shared_ptr<BrushFolder>& root = presets->rootFolder();
    // i counts folders too, so selectedIndex is a position among all children of the root, not
    // among its presets. With cells 60 wide, child 3 starts at x = 186 whatever precedes it.
    for (int i = 0; i < root->sizeBrushPresetBase(); ++i) {
        auto preset = std::dynamic_pointer_cast<BrushPreset>(root->getBrushPresetBase(i));
        if (preset)
            drawBrushFavorite(style, painter, preset, i * (cellWidth + 2), 0, cellWidth, cellHeight, scale,
                              i == selectedIndex);
    }
    return true;
}

bool DrawSkiaBrushPresets::drawBrushFavorite(const DrawSkiaStyle& style, QPainter* painter,
                                             const std::shared_ptr<BrushPreset>& preset, int x, int y, int width,
                                             int height, float scale, bool selected) {
    if (!preset || !painter)
        return true;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF cell(QPointF(x, y), QPointF(x + width, y + height - 1));
    const QPainterPath path = roundedRect(cell, 5);
    painter->fillPath(path, QColor::fromRgba(selected ? 0xff464646 : 0xff282828));
    QPen outline(QColor::fromRgba(selected ? 0xffaaaaaa : 0xff555555));
    // A cosmetic pen of width 0 stays one device pixel wide however the painter is scaled. It is
    // stroked after the fill so that the outline lies on top.
    outline.setCosmetic(true);
    outline.setWidth(0);
    painter->strokePath(path, outline);

    const QImage tip = tipImage(preset, width * 0.5f, scale);
    if (!tip.isNull()) {
        const QSize size = drawnSize(tip, scale);
        // Centred across the cell and a little below its upper quarter. In a 60 x 60 cell a tip 30
        // pixels square is centred at (x + 30, y + 17) and spans y + 2 to y + 32, clear of the
        // label's baseline at y + 55.
        drawScaled(painter, tip, x + width / 2 - size.width() / 2, y + height / 4 + 2 - size.height() / 2, size,
                   scale);
    }
    drawText(painter, style, 11.0f, 0xffdcdcdc, x + 7, y + height - 5, preset->abbreviatedLabel());
    painter->restore();
    return true;
}

// ---------------------------------------------------------------- heights

int DrawSkiaBrushPresets::drawHeight(BrushPresetsDrawStyle drawStyle, BrushPresetsStyle presetStyle,
                                     const std::shared_ptr<BrushPresets>& presets) {
    if (!presets || !presets->rootFolder())
        return 0;
    return drawBrushFolderHeight(drawStyle, presetStyle, presets->rootFolder(), false);
}

int DrawSkiaBrushPresets::drawBrushFolderHeight(BrushPresetsDrawStyle drawStyle, BrushPresetsStyle presetStyle,
                                                const std::shared_ptr<BrushFolder>& folder, bool header) {
    if (!folder)
        return 0;
    // A root with two presets and an open folder of three gives 108 + 25 + 162 = 295; with that
    // folder collapsed, 133. The style arguments are passed down but do not change the sum.
    int height = header ? kFolderHeaderHeight : 0;
    if (folder->collapsed())
        return height;
    // Mirrors the walk in drawBrushFolder, including the skipping of children that are neither
    // preset nor folder; a new kind of child has to be added in both.
    for (int i = 0; i < folder->sizeBrushPresetBase(); ++i) {
        const std::shared_ptr<BrushPresetBase> child = folder->getBrushPresetBase(i);
        if (std::dynamic_pointer_cast<BrushPreset>(child))
            height += kEstimatedPresetHeight;
        else if (auto subfolder = std::dynamic_pointer_cast<BrushFolder>(child))
            height += drawBrushFolderHeight(drawStyle, presetStyle, subfolder, true);
    }
    return height;
}
