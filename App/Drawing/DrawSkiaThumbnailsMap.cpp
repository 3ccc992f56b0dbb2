/*
 * Paints the project's panels as a narrow strip of cards and the organiser's grid as a scaled-down
 * column, and turns mouse positions in both back into panels or scroll distances. No layout is
 * stored between calls: painting and hit testing recompute it from the numbers passed in, through
 * mapScroll and cellHeight for the strip and geometry for the mini map. A hit test therefore
 * matches the picture only when it gets the same project, sizes and scroll values as the paint
 * before it. Only the strip keeps state, namely the thumbnail pool, cache and icons in its Data,
 * and its paint reports whether a thumbnail is still awaited.
 */
#include "App/Drawing/DrawSkiaThumbnailsMap.h"

#include "App/Drawing/DrawSkiaPanelThumbnailCache.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "Core/ThreadPool.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kWindowFill = 0x28ffffff;
constexpr uint32_t kWindowStroke = 0x64ffffff;

// The tag colours of both maps; white without a tag.
uint32_t tagColor(const Project& project, const std::string& uuid) {
    // Missing settings, a panel without a tag and an unlisted tag value all end in white, so
    // callers can tint a card with the result without testing for a tag first.
    PanelTagColor tag = PanelTagColorNone;
    const std::shared_ptr<const ProjectSettings> settings = project.settings();
    if (!settings || !settings->panelTagColor(uuid, tag))
        return 0xffffffff;
    switch (tag) {
    case PanelTagColorGreen:
        return 0xff00ff00;
    case PanelTagColorYellow:
        return 0xffffff00;
    case PanelTagColorRed:
        return 0xffff0000;
    case PanelTagColorBlue:
        return 0xff0000ff;
    case PanelTagColorPurple:
        return 0xffff00ff;
    default:
        return 0xffffffff;
    }
}

enum class PanelState { Plain, Selected, Current };

// The current panel is tested first, so a panel that is both current and selected counts as
// Current. The selection maps a uuid to a flag, and an entry whose flag is false is not a
// selection.
PanelState panelState(const Project& project, const std::string& uuid) {
    if (uuid == project.currentPanelUuid())
        return PanelState::Current;
    const auto& selection = project.currentSelectedPanelsUuids();
    const auto found = selection.find(uuid);
    return found != selection.end() && found->second ? PanelState::Selected : PanelState::Plain;
}

// Without settings the duration is 0, which drawVerticalMap takes as a panel to cross out.
int panelDuration(const Project& project, const std::string& uuid) {
    const std::shared_ptr<const ProjectSettings> settings = project.settings();
    return settings ? settings->customTimingPanelDuration(uuid) : 0;
}

uint32_t canvasBackground(const Project& project) {
    const std::shared_ptr<const ProjectSettings> settings = project.settings();
    return settings ? DrawSkiaBase::argb(settings->canvasBackgroundColor()) : 0xffffffff;
}

// Leaves its pen and an empty brush set on the painter, so it belongs between a save and a
// restore.
void fillAndStroke(QPainter* painter, const QRectF& rect, uint32_t fill, uint32_t stroke) {
    painter->fillRect(rect, QColor::fromRgba(fill));
    painter->setPen(QColor::fromRgba(stroke));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect);
}

} // namespace

// ---------------------------------------------------------------- panel map

class DrawSkiaThumbnailsMap::Data {
public:
    // Declared before the cache and the icons, so this reference to the pool is released after
    // both of them are destroyed.
    std::shared_ptr<ThreadPool> pool = std::make_shared<ThreadPool>(-1);
    DrawSkiaPanelThumbnailCache cache;
    DrawSkiaRefreshIcons icons;
};

DrawSkiaThumbnailsMap::DrawSkiaThumbnailsMap() : d(new Data) {}

DrawSkiaThumbnailsMap::~DrawSkiaThumbnailsMap() {
    delete d;
}

void DrawSkiaThumbnailsMap::waitForJobs() {
    d->pool->WaitAll();
}

// Worked example: a 1920 x 1080 canvas in a strip 116 wide gives 0.5625 x 100 = 56.25, rounded up
// to 57, and cellHeight then makes the row 65. Without a project or a canvas width the result is 0
// and a row is just the 8 pixel gap.
int DrawSkiaThumbnailsMap::thumbnailHeight(const Project* project, int width) {
    if (!project || project->defaultCanvasWidth() <= 0)
        return 0;
    const float aspect = static_cast<float>(project->defaultCanvasheight()) / project->defaultCanvasWidth();
    return static_cast<int>(std::ceil(aspect * static_cast<float>(width - 16)));
}

int DrawSkiaThumbnailsMap::cellHeight(const Project* project, int width) {
    return thumbnailHeight(project, width) + 8;
}

int DrawSkiaThumbnailsMap::mapScroll(const Project* project, int startPanelIndex, int visiblePanelCount, int width,
                                     int height) {
    if (!project)
        return 0;
    const int c = cellHeight(project, width);
    const int rows = static_cast<int>(project->panelCount()) + 1;
    // The window ends at the add-panel row at the latest, even when the canvas view has room for
    // more panels.
    const int visible = std::min(rows - startPanelIndex, visiblePanelCount);
    const int top = startPanelIndex * c;
    const int windowHeight = visible * c;
    // Solves for the scroll that puts the window's middle at height / 2; the 4 is there because
    // the window is painted 4 pixels above its first card. With rows of 65, start 10, 4 visible
    // and height 400 this is 130 + 650 - 200 - 4 = 576, and the window is painted from 70 to 330,
    // around 200.
    int s = windowHeight / 2 + top - height / 2 - 4;
    // The test also keeps the clamp's upper limit above its lower one, as std::clamp requires.
    // Shorter content keeps its raw value, which may be negative and then moves the cards down: 3
    // rows of 65 with the first one visible in a height of 400 give 32 - 200 - 4 = -172.
    if (rows * c > height)
        s = std::clamp(s, 0, rows * c - height);
    return s;
}

bool DrawSkiaThumbnailsMap::drawVerticalMap(QPainter* painter, const Project* project, int startPanelIndex,
                                            int visiblePanelCount, int width, int height, float pixelRatio) {
    logStream() << "DrawSkiaThumbnailsMap::drawVerticalMap\n";
    if (!painter || !project)
        return false;
    const int th = thumbnailHeight(project, width);
    const int c = th + 8;
    const int rows = static_cast<int>(project->panelCount()) + 1;
    const int visible = std::min(rows - startPanelIndex, visiblePanelCount);
    const int windowTop = startPanelIndex * c;
    const int windowHeight = visible * c;
    const int s = mapScroll(project, startPanelIndex, visiblePanelCount, width, height);
    const float radius = width > 45 ? 2.0f : 1.0f;
    // The height inside the card's 2 pixel margins at top and bottom. It is both the size asked of
    // the cache and the size a cached image must have to be drawn.
    const int hp = th - 4;
    bool waiting = false;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);

    fillAndStroke(painter, QRectF(QPointF(4, windowTop - s - 4), QPointF(width - 4, windowTop - s - 4 + windowHeight)),
                  kWindowFill, kWindowStroke);

    int row = 0;
    d->cache.keepOnly(project->panels());
    // A null entry takes no row, so the cards close up over it. insidePanel counts rows in the
    // same way and has to change together with this loop.
    for (const std::shared_ptr<Panel>& panel : project->panels()) {
        if (!panel)
            continue;
        const int y = row * c - s;
        ++row;
        const PanelState state = panelState(*project, panel->uuid());
        const uint32_t tag = tagColor(*project, panel->uuid());
        const QRectF cardRect(QPointF(8, y), QPointF(width - 8, y + th));
        const QPainterPath card = roundedRect(cardRect, radius);
        const int fillAlpha = state == PanelState::Current ? 180 : (state == PanelState::Selected ? 120 : 50);
        const int strokeAlpha = state == PanelState::Current ? 180 : (state == PanelState::Selected ? 150 : 50);
        painter->fillPath(card, color(tag, fillAlpha));

        const QRectF area(QPointF(10, y + 2), QPointF(width - 10, y + 2 + th - 4));
        const std::shared_ptr<SimpleImage> preview = panel->previewImageCompressed();
        // A panel with preview data shows its thumbnail or, until that is ready, a grey area with
        // the refresh icon. A panel without preview data shows the canvas background and does not
        // count as waiting, as there is nothing to make a thumbnail from.
        if (hasData(preview.get())) {
            const DrawSkiaPanelThumbnailCache::Result found =
                d->cache.take(panel, hp, *d->pool, generatePanelThumbnailJob);
            QImage image;
            // An image of another height, such as one made for a different strip width, is passed
            // over and the card counts as waiting.
            if (found.image && found.image->height == hp)
                image = imageFromSimpleImage(*found.image, PixelAlpha::Opaque);
            if (!image.isNull()) {
                drawImageAt(painter, image, area.x(), area.y(), area.width(), area.height(), pixelRatio);
            } else {
                painter->fillRect(area, color(0xff646464));
                const QPointF centre = cardRect.center();
                drawImageAt(painter, d->icons.icon(state != PanelState::Plain, pixelRatio), centre.x() - 8,
                            centre.y() - 8, 16, 16, pixelRatio);
                waiting = true;
            }
        } else {
            painter->fillRect(area, color(canvasBackground(*project)));
        }

        // The cross goes over the thumbnail but under the outline, which is stroked last.
        if (panelDuration(*project, panel->uuid()) == 0) {
            QPen cross(color(0xc8ff0000));
            cross.setWidth(2);
            painter->setPen(cross);
            painter->drawLine(cardRect.topRight(), cardRect.bottomLeft());
            painter->drawLine(cardRect.bottomRight(), cardRect.topLeft());
        }
        QPen outline(color(tag, strokeAlpha));
        outline.setWidth(1);
        painter->strokePath(card, outline);
    }

    // The add-panel card.
    const int y = row * c - s;
    const QPainterPath add = roundedRect(QRectF(QPointF(8, y), QPointF(width - 8, y + th)), radius);
    painter->fillPath(add, color(0xffffffff, 25));
    const float cx = 8 + (width - 16) * 0.5f;
    const float cy = y + th * 0.5f;
    // The plus is sized by the card's shorter side in integer division: a card of 100 x 57 gives m
    // = 57, so the bars reach 57 / 3 = 19 from the centre and are 2 x (57 / 20) = 4 thick. Below
    // 20 the thickness becomes 0 and no plus appears.
    const int m = std::min(width - 16, th);
    painter->fillRect(QRectF(QPointF(cx - m / 20, cy - m / 3), QPointF(cx + m / 20, cy + m / 3)), color(0xff787878));
    painter->fillRect(QRectF(QPointF(cx - m / 3, cy - m / 20), QPointF(cx + m / 3, cy + m / 20)), color(0xff787878));
    QPen outline(color(0xffffffff, 25));
    outline.setWidth(1);
    painter->strokePath(add, outline);

    painter->restore();
    return waiting;
}

int DrawSkiaThumbnailsMap::moveViewNewStartPanelIdx(const Project* project, int startPanelIndex, int, int width, int,
                                                    float, int fromY, int toY) {
    const int c = cellHeight(project, width);
    // A very narrow strip can make the row height zero or negative, which the division below
    // cannot use.
    if (c <= 0)
        return startPanelIndex;
    // Rounds down, not towards zero: with rows of 65, moving 64 down gives 0 and 65 gives 1, but
    // moving 1 up already gives -1. The result is not limited to the project's panels; that is
    // left to the caller.
    return startPanelIndex + static_cast<int>(std::floor(static_cast<float>(toY - fromY) / static_cast<float>(c)));
}

bool DrawSkiaThumbnailsMap::insideViewWindow(const Project* project, int startPanelIndex, int visiblePanelCount,
                                             int width, int height, float, int y) {
    if (!project)
        return false;
    const int c = cellHeight(project, width);
    const int s = mapScroll(project, startPanelIndex, visiblePanelCount, width, height);
    // The same top edge as drawVerticalMap gives the window, including its 4 pixels above the
    // first card.
    const int top = startPanelIndex * c - s - 4;
    return y >= top && y <= top + visiblePanelCount * c;
}

int DrawSkiaThumbnailsMap::viewWindowSize(const Project* project, int, int visiblePanelCount, int width) {
    if (!project)
        return 0;
    const int c = cellHeight(project, width);
    const int panels = static_cast<int>(project->panelCount());
    // The extra row is the add-panel card: 3 panels with 10 visible and rows of 65 give 4 x 65 =
    // 260.
    return panels < visiblePanelCount ? (panels + 1) * c : visiblePanelCount * c;
}

int DrawSkiaThumbnailsMap::insidePanel(const Project* project, int startPanelIndex, int visiblePanelCount, int width,
                                       int height, float, int y) {
    if (!project || project->panelCount() == 0)
        return -1;
    const int c = cellHeight(project, width);
    const int s = mapScroll(project, startPanelIndex, visiblePanelCount, width, height);
    // Rows count the cards as drawn while the result is an index into the project's list, and the
    // two differ after a null entry: in a list of panel, null, panel, the second card is row 1 but
    // index 2.
    int row = 0;
    const auto& panels = project->panels();
    for (size_t index = 0; index < panels.size(); ++index) {
        if (!panels[index])
            continue;
        const int top = row * c - s;
        ++row;
        if (y >= top && y <= top + c)
            return static_cast<int>(index);
    }
    return -1;
}

// ---------------------------------------------------------------- mini map

class DrawSkiaThumbnailsMiniMap::Data {};

DrawSkiaThumbnailsMiniMap::DrawSkiaThumbnailsMiniMap() : d(new Data) {}

DrawSkiaThumbnailsMiniMap::~DrawSkiaThumbnailsMiniMap() {
    delete d;
}

DrawSkiaThumbnailsMiniMap::Geometry DrawSkiaThumbnailsMiniMap::geometry(const std::vector<int>& cellY, int gridWidth,
                                                                        int viewportHeight, int scrollY, int mapWidth,
                                                                        int cellHeight) {
    // Worked example: a map 200 wide for a grid 900 wide gives k = 0.2. A last cell at 3800 with
    // height 186 gives total 3996, or 800 map pixels. In a viewport of 500 at scrollY 1748 the
    // grid is half way (1748 of 3496), so the map scrolls half of 800 - 500, which is 150. The
    // last entry of cellY is taken as the lowest cell, so the cells must run top to bottom.
    Geometry g;
    g.k = gridWidth > 0 ? static_cast<float>(mapWidth) / static_cast<float>(gridWidth) * 0.9f : 0.0f;
    g.total = (cellY.empty() ? 0 : cellY.back()) + cellHeight + 10;
    // Only a grid taller than its viewport scrolls; the division below would
    // otherwise be by zero or by a negative span.
    if (g.total > viewportHeight) {
        const float fraction = std::min(1.0f, static_cast<float>(scrollY) / static_cast<float>(g.total - viewportHeight));
        const float span = std::ceil(static_cast<float>(g.total) * g.k) - static_cast<float>(viewportHeight);
        // A grid that scrolls may still fit the viewport once scaled down; span is then negative
        // and the map stays at 0.
        g.scroll = std::max(0, static_cast<int>(span * fraction));
    }
    return g;
}

void DrawSkiaThumbnailsMiniMap::drawMiniMap(QPainter* painter, const Project* project, const std::vector<int>& cellX,
                                            const std::vector<int>& cellY, const std::vector<int>& groups,
                                            int gridWidth, int viewportHeight, int scrollY, int mapX, int mapY,
                                            int mapWidth, int mapHeight, int cellWidth, int cellHeight) {
    if (!painter)
        return;
    const Geometry g = geometry(cellY, gridWidth, viewportHeight, scrollY, mapWidth, cellHeight);
    const float k = g.k;
    // ox and oy are where the grid's origin falls on the map; cells and window are placed from
    // them by adding scaled grid positions.
    const int ox = mapX + static_cast<int>(40.0f * k);
    const int oy = mapY - g.scroll;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(QRectF(QPointF(mapX, mapY), QPointF(mapX + mapWidth, mapY + mapHeight)), color(0xff5a5a5a));
    painter->setPen(color(0xff828282));
    painter->drawLine(QPointF(mapX, mapY), QPointF(mapX, mapY + mapHeight));

    // Group bands: one boundary per group start, and one past the last row.
    std::vector<std::pair<int, int>> entries; // value, row y
    for (size_t i = 0; i < groups.size() && i < cellY.size(); ++i)
        entries.emplace_back(groups[i], cellY[i]);
    // Closes the last band. The 25 added here cancels the 25 taken off each boundary below, so the
    // band ends at the full content height.
    entries.emplace_back((groups.empty() ? 0 : groups.back()) + 1, g.total + 25);
    int previous = 0;
    // Each entry ends the band above it, so an even value shades the group before it: reaching
    // group 2 fills from the start of group 1 to the start of group 2. Cells marked -1 start no
    // group and leave the band open. The first boundary only sets previous and draws no line.
    for (const auto& [value, rowY] : entries) {
        if (value == -1)
            continue;
        const int b = static_cast<int>(std::ceil(static_cast<float>(rowY - 25) * k)) + oy;
        if (value != 0 && value % 2 == 0)
            painter->fillRect(QRectF(QPointF(mapX + 1, previous), QPointF(mapX + 1 + mapWidth, b)), color(0x14c8c8c8));
        if (previous != 0 && value != 0) {
            painter->setPen(color(0x1ec8c8c8));
            painter->drawLine(QPointF(mapX + 1, b), QPointF(mapX + mapWidth + 1, b));
        }
        previous = b;
    }

    // Cells.
    int cw = static_cast<int>(std::floor(cellWidth * k));
    int ch = static_cast<int>(std::floor(cellHeight * k));
    // Takes a gap out of the cell so that neighbours stay apart, but nothing from cells too small
    // to spare it. A cell 182 wide at k = 0.2 becomes 36, then 34 after shortening, which is above
    // 29 and gets the larger radius.
    const int shorten = cw < 3 ? 0 : (cw < 5 ? 1 : 2);
    cw -= shorten;
    ch -= shorten;
    const float radius = cw > 29 ? 2.0f : 1.0f;
    if (project) {
        const auto& panels = project->panels();
        // Stops at the shortest of the three lists. Unlike in the strip, a null panel leaves its
        // place empty, because positions are looked up by project index.
        for (size_t i = 0; i < panels.size() && i < cellX.size() && i < cellY.size(); ++i) {
            if (!panels[i])
                continue;
            const PanelState state = panelState(*project, panels[i]->uuid());
            const uint32_t tag = tagColor(*project, panels[i]->uuid());
            const int fillAlpha = state == PanelState::Current ? 180 : (state == PanelState::Selected ? 120 : 50);
            const int strokeAlpha = state == PanelState::Current ? 150 : fillAlpha;
            const float left = ox + std::ceil(cellX[i] * k);
            const float top = oy + std::ceil(cellY[i] * k);
            const QPainterPath cell = roundedRect(QRectF(left, top, cw, ch), radius);
            painter->fillPath(cell, color(tag, fillAlpha));
            QPen outline(color(tag, strokeAlpha));
            outline.setWidth(1);
            painter->strokePath(cell, outline);
        }
    }

    // View window.
    const int windowTop = static_cast<int>(scrollY * k) + oy;
    const int windowHeight = static_cast<int>(mapHeight * k);
    painter->fillRect(QRectF(QPointF(mapX + 1, windowTop), QPointF(mapX + 1 + mapWidth, windowTop + windowHeight)),
                      color(kWindowFill));
    painter->setPen(color(kWindowStroke));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(QPointF(mapX + 1, windowTop), QPointF(mapX + 1 + mapWidth - 7, windowTop + windowHeight)));
    painter->restore();
}

int DrawSkiaThumbnailsMiniMap::mapToViewY(const std::vector<int>& cellY, int gridWidth, int viewportHeight,
                                          int scrollY, int mapY, int mapWidth, int mapHeight, int cellHeight,
                                          int mouseY, bool fitContent) {
    const Geometry g = geometry(cellY, gridWidth, viewportHeight, scrollY, mapWidth, cellHeight);
    if (g.k <= 0.0f)
        return 0;
    // The distance below the window's top in map pixels. With k = 0.2, map scroll 150, scrollY
    // 1748, mapY 0 and the mouse at 300 this is 300 + 150 - 349 = 101, about 505 grid pixels after
    // the division by k.
    int t = mouseY + g.scroll - mapY - static_cast<int>(g.k * scrollY);
    // Stretches the distance when the scaled grid is taller than the map, so that the map's height
    // can reach the whole content: 3996 x 0.2 over a map height of 500 is about 1.6 and turns 101
    // into 161. A grid that fits keeps the factor 1.
    if (fitContent && mapHeight > 0)
        t = static_cast<int>(t * std::max(1.0f, static_cast<float>(g.total) / mapHeight * g.k));
    return static_cast<int>(t / g.k);
}

bool DrawSkiaThumbnailsMiniMap::insideViewWindowY(const std::vector<int>& cellY, int gridWidth, int viewportHeight,
                                                  int scrollY, int mapY, int mapWidth, int mapHeight, int cellHeight,
                                                  int mouseY) {
    const Geometry g = geometry(cellY, gridWidth, viewportHeight, scrollY, mapWidth, cellHeight);
    const int top = mapY + static_cast<int>(g.k * scrollY) - g.scroll;
    // Both ends are excluded here, while the strip's insideViewWindow includes them.
    return mouseY > top && mouseY < top + static_cast<int>(g.k * mapHeight);
}
