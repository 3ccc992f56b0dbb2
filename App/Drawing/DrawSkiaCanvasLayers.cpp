/*
 * Draws the layers palette and answers its hit tests, drop positions and row counts from one set
 * of integer pixel offsets. Painting, the canvas-wide hit test and the drop search recurse into
 * expanded groups and share a running y by reference, so a nested call hands back the top of the
 * row after the group's children. Counting and row offsets flatten the same tree with a queue
 * instead. All these walks filter with hasRow and descend with isExpandedGroup, which keeps their
 * rows in step. The boxes painted by drawLayer are repeated as numbers in currentLayerElement, so
 * a change to one needs the same change in the other.
 */
#include "App/Drawing/DrawSkiaCanvasLayers.h"

#include "App/Drawing/DrawSkiaStyle.h"
#include "Base/Rect2D.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/SimpleImage.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <deque>

namespace {

// Each value is the index of an icon's plain file in kLayerIconFiles and the next index is its
// twin, hence the steps of two. LockDark is 10, so entries 10 and 11 belong to it. LayerIconCount
// counts files, not icons, and sizes both arrays.
enum LayerIcon {
    TickLight = 0,
    TickDark = 2,
    TickLightGreyed = 4,
    TickDarkGreyed = 6,
    LockLight = 8,
    LockDark = 10,
    LockLightGreyed = 12,
    LockDarkGreyed = 14,
    Folder = 16,
    Collapse = 18,
    Expand = 20,
    LayerIconCount = 22,
};

// Plain file first, its double-resolution twin second.
const char* const kLayerIconFiles[LayerIconCount] = {
    "symbols/tickSymbolLight.png",        "symbols/tickSymbolLight@2x.png",
    "symbols/tickSymbolDark.png",         "symbols/tickSymbolDark@2x.png",
    "symbols/tickSymbolLightGreyed.png",  "symbols/tickSymbolLightGreyed@2x.png",
    "symbols/tickSymbolDarkGreyed.png",   "symbols/tickSymbolDarkGreyed@2x.png",
    "symbols/lockSymbolLight.png",        "symbols/lockSymbolLight@2x.png",
    "symbols/lockSymbolDark.png",         "symbols/lockSymbolDark@2x.png",
    "symbols/lockSymbolLightGreyed.png",  "symbols/lockSymbolLightGreyed@2x.png",
    "symbols/lockSymbolDarkGreyed.png",   "symbols/lockSymbolDarkGreyed@2x.png",
    "symbols/folderIcon.png",             "symbols/folderIcon@2x.png",
    "symbols/collapseSymbolLarge.png",    "symbols/collapseSymbolLarge@2x.png",
    "symbols/expandSymbolLarge.png",      "symbols/expandSymbolLarge@2x.png",
};

constexpr uint32_t kSeparatorColor = 0xff484848;
constexpr uint32_t kFrameColor = 0xff323232;

bool isCompact(CanvasLayersDrawStyle drawStyle) {
    return drawStyle == CanvasLayersDrawStyleCompact;
}

// Whether the child gets a row: null entries and, unless asked for, the
// canvas's stage layer take no room.
bool hasRow(const std::shared_ptr<Layer>& child, const Canvas* canvas, bool showStageLayer) {
    if (!child)
        return false;
    // Without a canvas the stage layer cannot be told apart, so it gets a row like the others.
    if (!showStageLayer && canvas) {
        const std::shared_ptr<Layer> stage = canvas->getStageLayer();
        if (stage && stage->uuid() == child->uuid())
            return false;
    }
    return true;
}

// The one test for descending into children. A collapsed group adds only its own row, and the
// expand flag of a layer that is not a group is ignored.
bool isExpandedGroup(const Layer& layer) {
    return layer.type() == LayerType::Group && layer.groupExpand();
}

// Half-open box test: x0 <= x < x1 and y0 <= y < y1.
bool inBox(int x, int y, int x0, int y0, int x1, int y1) {
    // Half-open edges keep touching boxes apart: in a compact row the lock box ends at w - 22 and
    // the visibility box starts there, so x = w - 22 belongs to visibility alone.
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

} // namespace

// Holds the icon images, loaded once by the constructor and read by each drawLayer call. The
// palette object owns it through d.
class DrawSkiaCanvasLayers::Data {
public:
    QImage icons[LayerIconCount];

    // The plain icon at a ratio of exactly 1, else its double-resolution twin
    // scaled into the logical box.
    void drawIcon(QPainter* painter, int icon, float x, float y, float size, float pixelRatio) const {
        // The comparison is exact, so a ratio of 1.25 takes the twin just as 2 does. The icon
        // argument must be one of the even LayerIcon values, since icon + 1 is read as its twin.
        const QImage& image = pixelRatio == 1.0f ? icons[icon] : icons[icon + 1];
        DrawSkiaBase::drawImageAt(painter, image, x, y, size, size, pixelRatio);
    }
};

DrawSkiaCanvasLayers::DrawSkiaCanvasLayers() : d(new Data) {
    // Images and file names share their index, so reordering kLayerIconFiles means changing
    // LayerIcon as well.
    for (int i = 0; i < LayerIconCount; ++i)
        d->icons[i] = loadPixmap(kLayerIconFiles[i]);
}

DrawSkiaCanvasLayers::~DrawSkiaCanvasLayers() {
    delete d;
}

// The pitch is slightly larger than the painted bar, which is 39 or 58 pixels high. This leaves a
// gap of 1 pixel between compact rows and 2 between large ones.
int DrawSkiaCanvasLayers::rowHeight(CanvasLayersDrawStyle drawStyle) {
    return isCompact(drawStyle) ? 40 : 60;
}

// ---------------------------------------------------------------- painting

bool DrawSkiaCanvasLayers::draw(QPainter* painter, CanvasLayersDrawStyle drawStyle, const DrawSkiaStyle& style,
                                const Canvas* canvas, const std::shared_ptr<Layer>& parent, int width, int height,
                                int indent, int& y, float pixelRatio, bool showStageLayer) {
    if (!parent)
        return true;
    const int pitch = rowHeight(drawStyle);
    // Without a canvas the references below bind to lasting empty objects, so the loop needs no
    // null test of its own.
    static const std::string kNoUuid;
    const std::string& currentUuid = canvas ? canvas->getCurrentLayerUuid() : kNoUuid;
    static const SelectedLayerMap kNoSelection;
    const SelectedLayerMap& selection = canvas ? canvas->currentSelectedtLayerUuids() : kNoSelection;
    for (const std::shared_ptr<Layer>& child : parent->children()) {
        if (!hasRow(child, canvas, showStageLayer))
            continue;
        CanvasLayersStyle rowStyle = CanvasLayersStyleNormal;
        // The current layer is tested first, so it keeps the current style even when it is also
        // part of a selection.
        if (child->uuid() == currentUuid) {
            // A selection with fewer than two entries marks nothing beyond the current layer. An
            // entry must also map to true: with A true and B false the size test passes, but only
            // A is drawn as selected.
            rowStyle = CanvasLayersStyleCurrent;
        } else if (selection.size() >= 2) {
            const auto found = selection.find(child->uuid());
            if (found != selection.end() && found->second)
                rowStyle = CanvasLayersStyleSelected;
        }
        drawLayer(painter, drawStyle, rowStyle, style, child, width, indent, y, pixelRatio);
        // Advancing before the recursion puts the first child directly under its group. For a
        // large group row at 100 with two plain children, the children lie at 160 and 220, and the
        // next sibling starts at 280.
        y += pitch;
        if (isExpandedGroup(*child))
            draw(painter, drawStyle, style, canvas, child, width, height, indent + kIndentStep, y, pixelRatio,
                 showStageLayer);
    }
    return true;
}

std::string DrawSkiaCanvasLayers::infoText(const Layer& layer) {
    char percent[32];
    // The cast truncates rather than rounds: an opacity of 0.5 gives 50%, and 0.999 gives 99%.
    std::snprintf(percent, sizeof percent, "%d%%", static_cast<int>(layer.opacity() * 100.0f));
    std::string text = percent;
    if (layer.type() == LayerType::Group)
        return text;
    // Emptiness is tested before the blend mode, so an empty layer with a special blend mode shows
    // only "Blank".
    if (layer.boundingBox().isEmpty()) {
        text += " - Blank";
    } else if (layer.blendType() != LayerBlendType::Normal) {
        std::string name;
        layer.blendType(name);
        text += " - " + name;
    }
    return text;
}

// Makes an opaque checkerboard of 40 by 25 logical pixels at device resolution. A ratio of 2 gives
// 80 by 50 pixels with squares of 8.
QImage DrawSkiaCanvasLayers::placeholderThumbnail(float pixelRatio) {
    const int width = static_cast<int>(40.0f * pixelRatio);
    const int height = static_cast<int>(25.0f * pixelRatio);
    // The minimum of 1 keeps the divisions by square below valid for any ratio above zero, however
    // small.
    const int square = std::max(1, static_cast<int>(std::ceil(4.0f * pixelRatio)));
    // A ratio of zero or less, or one too small for a single pixel, yields a null image, which
    // drawLayer then skips.
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // The parity of the square's column plus its row picks the shade. At ratio 1, pixel
            // (0, 0) gives 255, (4, 0) gives 200 and (4, 4) gives 255 again.
            const uchar grey = ((x / square + y / square) % 2 == 0) ? 255 : 200;
            row[4 * x + 0] = grey;
            row[4 * x + 1] = grey;
            row[4 * x + 2] = grey;
            row[4 * x + 3] = 255;
        }
    }
    return image;
}

// Paints from back to front: bar, texts, type-specific content, control box, separators, icons.
// The order matters because the control box is filled with the row colour and hides whatever lies
// under it.
bool DrawSkiaCanvasLayers::drawLayer(QPainter* painter, CanvasLayersDrawStyle drawStyle, CanvasLayersStyle layerStyle,
                                     const DrawSkiaStyle& style, const std::shared_ptr<Layer>& layer, int width,
                                     int indent, int y, float pixelRatio) {
    if (!painter || !layer)
        return true;
    const bool compact = isCompact(drawStyle);
    const bool marked = layerStyle != CanvasLayersStyleNormal;
    const int i = indent;
    const int w = width;
    const uint32_t rowColor = layerStyle == CanvasLayersStyleCurrent    ? style.itemCurrentColor
                              : layerStyle == CanvasLayersStyleSelected ? style.itemSelectedColor
                                                                        : style.itemColor;
    const QColor textColor = color(marked ? style.textSelectedColor : style.textColor, 255);
    const QColor secondaryColor = color(marked ? style.textSecondarySelectedColor : style.textSecondaryColor, 255);
    // This is the layer's own flag and selects upright or italic type. A layer that fails only
    // worldEditable keeps the upright face but still gets a lock further down.
    const bool editable = layer->editable();
    const QFont& face = marked ? (editable ? style.typefaceBold : style.typefaceBoldItalic)
                               : (editable ? style.typefaceThin : style.typefaceThinItalic);
    const float radius = compact ? 5.0f : 8.0f;

    // The outer save and restore keep the hints, fonts, pens and brush set here from leaking into
    // the next row or the caller's drawing.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);

    // a. Row bar.
    const QRectF bar = compact ? QRectF(QPointF(2, y), QPointF(w - 2, y + 39))
                               : QRectF(QPointF(3, y), QPointF(w - 3, y + 58));
    fillRoundedRect(painter, bar, radius, color(rowColor));

    // b. Label, clipped to the bar.
    painter->save();
    painter->setClipRect(bar);
    painter->setFont(sizedFont(face, compact ? 11.0f : 13.0f, painter));
    painter->setPen(textColor);
    painter->drawText(compact ? QPointF(i + 70, y + 17) : QPointF(i + 105, y + 25),
                      QString::fromStdString(layer->label()));
    // Removes the clip together with the label's font and pen, so the info line has to set both
    // again and is not clipped to the bar.
    painter->restore();

    // c. Info line.
    painter->setFont(sizedFont(face, compact ? 9.0f : 11.0f, painter));
    painter->setPen(secondaryColor);
    painter->drawText(compact ? QPointF(i + 70, y + 30) : QPointF(i + 105, y + 42),
                      QString::fromStdString(infoText(*layer)));

    // d. Content by layer type.
    switch (layer->type()) {
    case LayerType::Bitmap: {
        const std::shared_ptr<SimpleImage>& thumbnail = layer->thumbnailImage();
        float ratio = layer->thumbnailImagePixelRatio();
        QImage image;
        if (thumbnail) {
            image = imageFromSimpleImage(*thumbnail, PixelAlpha::Unpremultiplied);
        } else {
            image = placeholderThumbnail(ratio);
        }
        // The ratio is a divisor just below, so a bitmap row without a usable ratio is drawn with
        // no thumbnail and no frame.
        if (!image.isNull() && ratio > 0.0f) {
            // Converts device pixels to logical ones: an image 80 pixels wide at ratio 2 takes 40.
            // In a compact row it is centred on i + 35, so its left edge lies at i + 15.
            const int logicalWidth = static_cast<int>(image.width() / ratio);
            const int logicalHeight = static_cast<int>(image.height() / ratio);
            const int centreX = compact ? i + 35 : i + 51;
            const int centreY = compact ? y + 19 : y + 29;
            const int left = centreX - logicalWidth / 2;
            const int top = centreY - logicalHeight / 2;
            drawImageAt(painter, image, left, top, logicalWidth, logicalHeight, ratio);
            painter->setPen(color(kFrameColor));
            painter->setBrush(Qt::NoBrush);
            // A one-pixel outline covers one column and row more than its rectangle's size, so
            // starting at -1 and adding 1 puts the frame just outside the image. For a width of 40
            // it runs along left - 1 and left + 40.
            painter->drawRect(QRect(left - 1, top - 1, logicalWidth + 1, logicalHeight + 1));
        }
        break;
    }
    case LayerType::Group:
        // The offsets are the same in both row styles. The 10-pixel symbol fills exactly the box
        // that currentLayerElement reports as the expand element.
        d->drawIcon(painter, layer->groupExpand() ? Expand : Collapse, i + 12, y + 15, 10, pixelRatio);
        d->drawIcon(painter, Folder, i + 36, y + 12, 16, pixelRatio);
        break;
    case LayerType::Text: {
        // The two-point QRect includes its second corner, hence the - 1. The filled box is 27 by
        // 27 pixels and matches the half-open text box of the hit test.
        const QRect box(QPoint(i + 21, y + 7), QPoint(i + 48 - 1, y + 34 - 1));
        painter->fillRect(box, color(marked ? style.itemColor : style.itemDarkColor));
        painter->setPen(color(kFrameColor));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box);
        painter->setFont(sizedFont(face, compact ? 22.0f : 26.0f, painter));
        painter->setPen(secondaryColor);
        painter->drawText(compact ? QPointF(i + 28, y + 29) : QPointF(i + 29, y + 33), QStringLiteral("T"));
        break;
    }
    }

    // e. Control box.
    const QRectF controls = compact ? QRectF(QPointF(w - 44, y), QPointF(w - 2, y + 39))
                                    : QRectF(QPointF(w - 44, y), QPointF(w - 2, y + 58));
    // Repaints the right end of the bar so that a long label or info line does not run under the
    // symbols there. It must follow the texts and precede the separators and icons.
    fillRoundedRect(painter, controls, radius, color(rowColor));

    // f. Separators.
    painter->setPen(color(kSeparatorColor));
    const int separatorBottom = compact ? y + 39 : y + 59;
    // These columns are also the left edges of the visibility and lock boxes in
    // currentLayerElement: w - 22 and w - 42 compact, w - 42 and w - 82 large.
    const int separators[2] = {compact ? w - 22 : w - 42, compact ? w - 42 : w - 82};
    for (int x : separators)
        painter->drawLine(QPoint(x, y), QPoint(x, separatorBottom - 1));

    // g. Lock, h. tick.
    if (!editable || !layer->worldEditable()) {
        // The greyed lock means the layer's own flag allows editing and only worldEditable is
        // false. The full lock means the layer itself is not editable.
        const int icon = marked ? (editable ? LockDarkGreyed : LockDark) : (editable ? LockLightGreyed : LockLight);
        // The 12-pixel symbol is centred in its column: the compact lock column runs from w - 42
        // to w - 22, and the icon from w - 38 to w - 26.
        d->drawIcon(painter, icon, compact ? w - 38 : w - 68, compact ? y + 13 : y + 23, 12, pixelRatio);
    }
    if (layer->visible()) {
        const bool world = layer->worldVisible();
        // A visible layer whose worldVisible is false gets the greyed tick. A layer that is itself
        // hidden gets no symbol at all.
        const int icon = marked ? (world ? TickDark : TickDarkGreyed) : (world ? TickLight : TickLightGreyed);
        d->drawIcon(painter, icon, compact ? w - 18 : w - 28, compact ? y + 13 : y + 23, 12, pixelRatio);
    }
    painter->restore();
    return true;
}

// ---------------------------------------------------------------- rows

namespace {

// The rows in palette order: a work queue from the root's children, the
// children of an expanded group put in front so that they come next.
template <class Visit>
void walkRows(const Canvas* canvas, bool showStageLayer, Visit visit) {
    // Without a canvas or a root group nothing is visited, so the count and the offset built on
    // this walk are both 0.
    if (!canvas)
        return;
    const std::shared_ptr<Layer> root = canvas->getRootLayerGroup();
    if (!root)
        return;
    std::deque<std::shared_ptr<Layer>> queue(root->children().begin(), root->children().end());
    while (!queue.empty()) {
        // Copied by value because pop_front destroys the queue's entry while the layer is still
        // needed below.
        const std::shared_ptr<Layer> layer = queue.front();
        queue.pop_front();
        if (!hasRow(layer, canvas, showStageLayer))
            continue;
        if (!visit(*layer))
            return;
        // For a root with group G and layer C, where G is expanded and holds A and B, removing G
        // leaves C and the insert makes the queue A, B, C. The visit order is G, A, B, C, as in
        // draw.
        if (isExpandedGroup(*layer))
            queue.insert(queue.begin(), layer->children().begin(), layer->children().end());
    }
}

} // namespace

int DrawSkiaCanvasLayers::layerVisibleCount(const Canvas* canvas, bool showStageLayer) {
    int count = 0;
    walkRows(canvas, showStageLayer, [&](const Layer&) {
        ++count;
        return true;
    });
    return count;
}

int DrawSkiaCanvasLayers::layerYOffset(const Canvas* canvas, const std::string& layerUuid,
                                       CanvasLayersDrawStyle drawStyle, bool showStageLayer) {
    const int pitch = rowHeight(drawStyle);
    int offset = 0;
    walkRows(canvas, showStageLayer, [&](const Layer& layer) {
        // Stopping before the pitch is added yields the row's top: the third compact row gives 80.
        // A layer inside a collapsed group is never visited and counts as not found. The 2-pixel
        // start of the compact list is not included.
        if (layer.uuid() == layerUuid)
            return false;
        offset += pitch;
        return true;
    });
    return offset;
}

// ---------------------------------------------------------------- hit tests

int DrawSkiaCanvasLayers::currentLayerElement(const std::shared_ptr<Layer>& layer, CanvasLayersDrawStyle drawStyle,
                                              int width, int indent, int rowTop, int mouseX, int mouseY) {
    if (!layer)
        return CanvasLayerElementNone;
    const bool compact = isCompact(drawStyle);
    const int i = indent;
    const int w = width;
    const int y = rowTop;
    const int mx = mouseX;
    const int my = mouseY;
    // The boxes are tried from specific to general, and the first match wins. At indent 0 and
    // width 300 the compact label box runs from 70 to 258, exactly where the lock box begins.
    if (compact ? inBox(mx, my, i + 70, y + 6, i + 70 + (w - 112), y + 17)
                : inBox(mx, my, i + 105, y + 12, i + 105 + (w - 187), y + 25))
        return CanvasLayerElementLabel;
    if (layer->type() == LayerType::Group && inBox(mx, my, i + 12, y + 15, i + 22, y + 25))
        return CanvasLayerElementExpand;
    if (compact ? inBox(mx, my, w - 42, y, w - 22, y + 39) : inBox(mx, my, w - 82, y, w - 42, y + 59))
        return CanvasLayerElementLock;
    if (compact ? inBox(mx, my, w - 22, y, w - 4, y + 39) : inBox(mx, my, w - 42, y, w - 4, y + 59))
        return CanvasLayerElementVisibility;
    if (layer->type() == LayerType::Text && inBox(mx, my, i + 21, y + 7, i + 48, y + 34))
        return CanvasLayerElementText;
    // This box encloses the row's other elements, so it has to be tested last. It has the size of
    // the painted bar, so a compact row's gap line at y + 39 hits nothing.
    if (compact ? inBox(mx, my, 2, y, w - 2, y + 39) : inBox(mx, my, 3, y, w - 3, y + 58))
        return CanvasLayerElementRow;
    return CanvasLayerElementNone;
}

int DrawSkiaCanvasLayers::currentLayerElement(const std::shared_ptr<Layer>& layer, CanvasLayersDrawStyle drawStyle,
                                              int width, int indent, int listTop, int rowIndex, int mouseX,
                                              int mouseY) {
    // The 2 extra pixels match the start of the compact list in the canvas-wide test. With listTop
    // 0, row 3 starts at 122 compact and at 180 large.
    const int rowTop = listTop + rowIndex * rowHeight(drawStyle) + (isCompact(drawStyle) ? 2 : 0);
    return currentLayerElement(layer, drawStyle, width, indent, rowTop, mouseX, mouseY);
}

// On a hit, y stays at the top of the row that was hit, even when a nested call found it. On a
// miss it has moved past every row walked. The caller therefore has to set y afresh for each
// query.
int DrawSkiaCanvasLayers::currentLayerElement(const Canvas* canvas, const std::shared_ptr<Layer>& parent,
                                              CanvasLayersDrawStyle drawStyle, int width, int height, int indent,
                                              int& y, int mouseX, int mouseY, std::string& layerUuid,
                                              bool showStageLayer) {
    if (!parent)
        return CanvasLayerElementNone;
    // The compact list starts its first row 2 pixels down.
    if (isCompact(drawStyle) && canvas && parent == canvas->getRootLayerGroup())
        y += 2;
    const int pitch = rowHeight(drawStyle);
    for (const std::shared_ptr<Layer>& child : parent->children()) {
        if (!hasRow(child, canvas, showStageLayer))
            continue;
        const int element = currentLayerElement(child, drawStyle, width, indent, y, mouseX, mouseY);
        if (element != CanvasLayerElementNone) {
            layerUuid = child->uuid();
            return element;
        }
        y += pitch;
        if (isExpandedGroup(*child)) {
            // The nested call has the group as its parent, so the 2-pixel start is not added
            // again. It also writes layerUuid itself when it hits.
            const int inner = currentLayerElement(canvas, child, drawStyle, width, height, indent + kIndentStep, y,
                                                  mouseX, mouseY, layerUuid, showStageLayer);
            if (inner != CanvasLayerElementNone)
                return inner;
        }
    }
    return CanvasLayerElementNone;
}

// Tests each row's zones against mouseY while y holds that row's top. A false result from a nested
// call leaves y below the subtree, so the outer loop carries on with the next sibling.
bool DrawSkiaCanvasLayers::dragLayerRect(G3D::Rect2D& dropRect, std::string& layerUuid, bool& intoGroup,
                                         bool& below, const Canvas* canvas, const std::shared_ptr<Layer>& parent,
                                         CanvasLayersDrawStyle drawStyle, int width, int indent, int& y,
                                         int /*mouseX*/, int mouseY, bool showStageLayer) {
    intoGroup = false;
    if (!parent)
        return false;
    const int pitch = rowHeight(drawStyle);
    // Both pitches are even, so the two halves, 20 or 30 pixels each, cover a row exactly.
    const int half = pitch / 2;
    // Takes corners, not sizes: width is passed as the right edge, so a deeper indent moves only
    // the left edge of the drop rectangle.
    const auto rect = [](int x0, int y0, int x1, int y1) {
        return G3D::Rect2D::xyxy(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                                 static_cast<float>(y1));
    };
    const LayerList& children = parent->children();
    for (const std::shared_ptr<Layer>& child : children) {
        if (!hasRow(child, canvas, showStageLayer))
            continue;
        // Tested before the half-row zones, so the whole height of a group's row means dropping
        // into it. Dropping above a group needs the half pitch over its top.
        if (child->type() == LayerType::Group && mouseY >= y && mouseY < y + pitch) {
            dropRect = rect(indent, y, width, y + pitch);
            layerUuid = child->uuid();
            intoGroup = true;
            return true;
        }
        // The zone is centred on the boundary above the row. For a compact row at 80 it takes
        // mouseY 60 to 99, which includes the lower half of the row before it.
        if (mouseY >= y - half && mouseY < y + half) {
            dropRect = rect(indent, y - half, width, y + half);
            layerUuid = child->uuid();
            return true;
        }
        // Only the last child needs this zone, because the lower half of an earlier row falls into
        // the zone of the sibling that follows. For a last compact row at 80 it takes mouseY 100
        // to 119, and the rectangle spans 100 to 140.
        if (child == children.back() && mouseY >= y + pitch - half && mouseY < y + pitch) {
            dropRect = rect(indent, y + half, width, y + pitch + half);
            layerUuid = child->uuid();
            below = true;
            return true;
        }
        y += pitch;
        if (isExpandedGroup(*child) && dragLayerRect(dropRect, layerUuid, intoGroup, below, canvas, child, drawStyle,
                                                     width, indent + kIndentStep, y, 0, mouseY, showStageLayer))
            return true;
    }
    // Reached when no row claimed mouseY. At the root the drop then goes below the last top-level
    // layer, while a nested call returns false so that the outer walk continues. With three
    // compact rows from 0, y is now 120 and the rectangle again spans 100 to 140.
    if (canvas && parent == canvas->getRootLayerGroup() && !children.empty() && children.back()) {
        dropRect = rect(indent, y - half, width, y + half);
        layerUuid = children.back()->uuid();
        below = true;
        return true;
    }
    return false;
}
