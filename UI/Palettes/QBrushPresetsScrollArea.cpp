/*
 * Draws the brush library as a scrolling tree of rows and turns mouse and drag gestures into
 * changes of the tool's brush or of the library. Painting, clicks and drops start from rows(),
 * whose rectangles are in content coordinates; a widget position becomes one by adding
 * m_scrollOffset, which paintEvent sets. A press stores a row index; a long enough move then
 * starts a drag, and a release without one counts as a click. dragMoveAt stores the target folder
 * and index that dropWith reads, so a drop needs a move before it. A rename or completed drop ends
 * with setNeedSave and updateUI_toolsChanged.
 */
#include "UI/Palettes/QBrushPresetsScrollArea.h"

#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteContext.h"
#include "UI/Palettes/PaletteGeometry.h"

#include "App/Drawing/DrawSkiaBrushPresets.h"
#include "App/Drawing/DrawSkiaStyle.h"
#include "Base/UsageStatistics.h"
#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "UI/Palettes/BrushesDragPayload.h"
#include "UI/Palettes/QBrushPresetsPaletteWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QDropHighlight.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

// Adds nothing to its base. The header only forward-declares this nested class, so QDropHighlight
// is needed in this source file alone.
class QBrushPresetsScrollArea::Overlay : public QDropHighlight {
public:
    using QDropHighlight::QDropHighlight;
};

namespace {

// The current tool's brush for "CURRENT": the paint brush for Paint, the
// eraser brush for Eraser, none for any other tool.
std::shared_ptr<BrushPreset> currentToolBrush() {
    // Returns the tool's own object, not a copy. dropWith has to copy it before it goes into the
    // library.
    CanvasToolsSettings* tools = toolSettings();
    if (!tools)
        return nullptr;
    switch (tools->currentTool()) {
    case CanvasToolPaint: return tools->paintBrush();
    case CanvasToolEraser: return tools->eraseBrush();
    default: return nullptr;
    }
}

// Whether folder lies anywhere inside group.
bool contains(const BrushFolder& group, const BrushFolder& folder) {
    // Depth-first search by object identity, not by uuid. The group itself does not count as lying
    // inside itself, so dropWith tests that case separately.
    for (int i = 0; i < group.sizeBrushPresetBase(); ++i) {
        auto child = std::dynamic_pointer_cast<BrushFolder>(group.getBrushPresetBase(i));
        if (child && (child.get() == &folder || contains(*child, folder)))
            return true;
    }
    return false;
}

// Mouse and drop events give fractional positions, while the row rectangles use whole pixels. Each
// coordinate is rounded to the nearest one, so 10.6 becomes 11.
QPoint qRounded(const QPointF& p) { return QPoint(qRound(p.x()), qRound(p.y())); }

} // namespace

QBrushPresetsScrollArea::QBrushPresetsScrollArea(QBrushPresetsPaletteWidget* palette)
    : QFrameSkiaSurface(palette), m_palette(palette) {
    // Without this Qt sends the widget no drag or drop events, and the four handlers at the end
    // would not run.
    setAcceptDrops(true);
    setStyleSheet(QStringLiteral("QFrame { background-color: #222222; } QScrollBar::handle:vertical { "
                                 "background-color: #444444; min-width: 4px; border-radius: 2px; margin: 1px 1px "
                                 "1px 3px; }"));
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_drawer = std::make_shared<DrawSkiaBrushPresets>();
}

// The height depends on the preview style, so a change of style moves the rows below each preset.
// The layout asks for it anew on each walk instead of storing it.
int QBrushPresetsScrollArea::presetRowHeight(int presetStyle) {
    return DrawSkiaBrushPresets::brushWidgetHeight(BrushPresetsDrawStyleDefault, BrushPresetsStyle(presetStyle));
}

int QBrushPresetsScrollArea::folderRowHeight() {
    return DrawSkiaBrushPresets::folderWidgetHeight(BrushPresetsDrawStyleDefault);
}

// Walks the tree depth first, so rows come out in the order they are seen from top to bottom. Each
// row also keeps the folder that holds it, which dragMoveAt needs to turn a row into a drop
// position.
void QBrushPresetsScrollArea::brushPresetsGeo(std::vector<Row>& rows, const std::shared_ptr<BrushFolder>& folder,
                                              int indent, int width, int presetStyle) {
    if (!folder)
        return;
    for (int i = 0; i < folder->sizeBrushPresetBase(); ++i) {
        std::shared_ptr<BrushPresetBase> child = folder->getBrushPresetBase(i);
        if (!child)
            continue;
        // QRect::bottom() is top + height - 1, hence the + 1: a first row 40 high has bottom 39
        // and the next one starts at 40. Taking the last row in the shared vector keeps the rows
        // stacked across the recursion.
        const int top = rows.empty() ? 0 : rows.back().rect.bottom() + 1;
        if (auto group = std::dynamic_pointer_cast<BrushFolder>(child)) {
            rows.push_back({QRect(indent, top, width, folderRowHeight()), child, folder});
            // The children of a collapsed folder get no rows, so they can be neither clicked nor
            // used as a drop position. The indent shifts a child row to the right but does not
            // make it narrower.
            if (!group->collapsed())
                brushPresetsGeo(rows, group, indent + kFolderIndent, width, presetStyle);
        } else {
            rows.push_back({QRect(indent, top, width, presetRowHeight(presetStyle)), child, folder});
        }
    }
}

std::vector<QBrushPresetsScrollArea::Row> QBrushPresetsScrollArea::rows() const {
    std::vector<Row> built;
    // Without a library the list is empty, and callers have to cope with that before they use
    // back() or an index.
    if (std::shared_ptr<BrushPresets> presets = PaletteContext::brushPresets())
        brushPresetsGeo(built, presets->rootFolder(), 0, width(), m_palette->brushPresetsStyle());
    return built;
}

// The position must be in content coordinates. The strip to the left of an indented row belongs to
// no row and gives -1, as does the space below the last one.
int QBrushPresetsScrollArea::rowAt(const std::vector<Row>& rows, const QPoint& position) const {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].rect.contains(position))
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------- drawing

void QBrushPresetsScrollArea::resizeEvent(QResizeEvent* event) {
    QFrameSkiaSurface::resizeEvent(event);
    createSkiaSurface();
    m_scrollBar->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
}

// Draws at the image's own origin and ignores row.rect, so the image need only be as large as one
// row. The result tells whether the drawing was complete; without a style there is nothing to wait
// for, so it is true.
bool QBrushPresetsScrollArea::drawRow(QImage& surface, const Row& row, float ratio) {
    const DrawSkiaStyle* style = g_customApplication ? g_customApplication->drawSkiaStyle() : nullptr;
    if (!style)
        return true;
    QPainter painter(&surface);
    painter.scale(ratio, ratio);
    int x = 0;
    int y = 0;
    const auto presetStyle = BrushPresetsStyle(m_palette->brushPresetsStyle());
    if (auto group = std::dynamic_pointer_cast<BrushFolder>(row.item))
        return m_drawer->drawBrushFolder(*style, &painter, BrushPresetsDrawStyleDefault, presetStyle, group, x, y,
                                         width(), ratio, true);
    return m_drawer->drawBrushPreset(*style, &painter, BrushPresetsDrawStyleDefault, presetStyle,
                                     std::dynamic_pointer_cast<BrushPreset>(row.item), x, y, width(), ratio, false);
}

void QBrushPresetsScrollArea::paintEvent(QPaintEvent* event) {
    QFrameSkiaSurface::paintEvent(event);
    if (!g_customApplication || !g_customApplication->currentWorkSpaceWidget() || !g_customApplication->project())
        return;
    // The surface is requested before each paint as well as on resize; surface() can still be
    // null, and then nothing is drawn.
    createSkiaSurface();
    QImage* surface = this->surface();
    if (!surface)
        return;
    const std::vector<Row> built = rows();
    const int v = m_scrollBar->value();
    {
        // Adjusting the bar would emit valueChanged in the middle of a paint. The blocker holds
        // that back until the range, page step and value agree.
        const QSignalBlocker blocker(m_scrollBar);
        const int content = built.empty() ? 0 : built.back().rect.bottom() + 1;
        m_scrollBar->setRange(0, std::max(0, content - height()));
        m_scrollBar->setPageStep(height());
        m_scrollBar->setValue(v);
    }
    // Read back from the bar because the range may have clamped it: with 500 pixels of content in
    // a view of 300 the range is 0 to 200, so an old value of 350 becomes 200. Hit tests add this
    // offset, so they match what was last painted.
    m_scrollOffset = m_scrollBar->value();
    const float ratio = QCustomApplication::devicePixelRatio(this);
    surface->fill(QColor(0x32, 0x32, 0x32));
    bool complete = true;
    if (const DrawSkiaStyle* style = g_customApplication->drawSkiaStyle()) {
        QPainter canvas(surface);
        canvas.scale(ratio, ratio);
        complete = m_drawer->drawBrushPresets(
            *style, &canvas, BrushPresetsDrawStyleDefault, BrushPresetsStyle(m_palette->brushPresetsStyle()),
            PaletteContext::brushPresets(), -m_scrollOffset, width() - kScrollBarWidth, ratio);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(contentsRect(), *surface);
    if (!complete) {
        // Stroke thumbnails are still being made: look again shortly.
        logStream() << "QBrushPresetsScrollArea delayedUpdateUI required" << std::endl;
        // The palette is the timer's context object, so Qt drops the call if the palette is
        // destroyed within the 200 ms.
        QTimer::singleShot(200, m_palette, &QBrushPresetsPaletteWidget::delayedUpdateUI);
    }
}

// A positive wheel delta scrolls up, so it is subtracted. The bar clamps the result to its range,
// and no check is needed here.
void QBrushPresetsScrollArea::wheelEvent(QWheelEvent* event) {
    // A notch moves the desktop's rows of folder height, not a pixel.
    m_scrollBar->setValue(m_scrollBar->value() -
                          PaletteGeometry::wheelScrollPixels(event->pixelDelta(), event->angleDelta(),
                                                             folderRowHeight(), PaletteGeometry::wheelScrollLines()));
    event->accept();
}

// ---------------------------------------------------------------------- clicks

void QBrushPresetsScrollArea::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::OtherFocusReason);
    m_pressedRow = -1;
    m_pressed = false;
    const QPoint p = qRounded(event->position());
    // Only the index is kept, not the row, since the rows are built again for each event. Code
    // that uses m_pressedRow later must check it against the new size.
    const int row = rowAt(rows(), QPoint(p.x(), p.y() + m_scrollOffset));
    if (row >= 0) {
        m_pressedRow = row;
        m_pressed = true;
        // Kept in global coordinates, like the position mouseMoveEvent compares it with. m_hotSpot
        // is relative to the widget instead, and startDrag uses only its x.
        m_pressPosition = qRounded(event->globalPosition());
        m_hotSpot = p - QPoint(2, 2);
    }
    update();
    QFrameSkiaSurface::mousePressEvent(event);
}

void QBrushPresetsScrollArea::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || m_pressedRow < 0) {
        QFrameSkiaSurface::mouseMoveEvent(event);
        return;
    }
    const QPoint moved = qRounded(event->globalPosition()) - m_pressPosition;
    // A straight-line distance of 8 pixels or less is still a click, so a slightly unsteady hand
    // does not start a drag: (5, 6) is about 7.8 and stays a click, (6, 6) is about 8.5 and drags.
    if (std::hypot(double(moved.x()), double(moved.y())) <= kDragDistance)
        return;
    const std::vector<Row> built = rows();
    if (m_pressedRow >= int(built.size()))
        return;
    startDrag(built[size_t(m_pressedRow)]);
}

// Runs a whole drag, from building its data to tidying up after the drop. It returns only when the
// drag is over, because drag->exec spins its own event loop.
void QBrushPresetsScrollArea::startDrag(const Row& row) {
    if (!row.item || !surface())
        return;
    // Cleared before the drag begins, so that move events arriving later cannot start a second
    // one. m_dragging keeps a release from being taken for a click.
    m_pressed = false;
    m_dragging = true;
    auto* data = new QMimeData;
    // The drag carries the item's uuid, not the item. The drop looks it up again in the library.
    data->setData(QLatin1String(BrushesDragPayload::kMimeType), BrushesDragPayload::write(row.item->uuid()));

    const float ratio = QCustomApplication::devicePixelRatio(this);
    QImage picture(QFrameSkiaSurface::surfaceSize(QSize(width(), row.rect.height()), ratio), QImage::Format_RGBX8888);
    picture.fill(QColor(0x46, 0x46, 0x46));
    drawRow(picture, row, ratio);
    // The row was painted at device pixels. Setting the ratio afterwards makes the pixmap appear
    // at its logical size, the units the hot spot is given in.
    picture.setDevicePixelRatio(ratio);

    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(picture));
    drag->setHotSpot(QPoint(m_hotSpot.x(), row.rect.height() / 2));

    update();
    QToolButton* remove = m_palette->deleteBrushToolButton();
    QToolButton* add = m_palette->addBrushToolButton();
    remove->setEnabled(true);
    // Both buttons take drops only while a drag from this list runs. The palette, as their event
    // filter, sees those drops; outside exec the buttons behave as plain buttons again.
    for (QToolButton* button : {remove, add}) {
        button->setAcceptDrops(true);
        button->installEventFilter(m_palette);
    }
    // Blocks until the drop or its cancellation. Everything the buttons need must be set up before
    // this line and undone after it.
    const Qt::DropAction action = drag->exec(Qt::MoveAction, Qt::MoveAction);
    remove->setAcceptDrops(false);
    remove->removeEventFilter(m_palette);
    remove->setEnabled(false);
    add->setAcceptDrops(false);
    add->removeEventFilter(m_palette);
    if (action == Qt::MoveAction && g_customApplication)
        g_customApplication->updateUI_projectChanged();
}

void QBrushPresetsScrollArea::mouseReleaseEvent(QMouseEvent* event) {
    const std::vector<Row> built = rows();
    // A release counts as a click only if a row was pressed, no drag took place and the index
    // still fits the rebuilt rows. The row used is the one pressed, not the one under the pointer
    // now.
    if (!m_pressed || m_dragging || m_pressedRow < 0 || m_pressedRow >= int(built.size())) {
        m_pressed = false;
        m_dragging = false;
        update();
        QFrameSkiaSurface::mouseReleaseEvent(event);
        return;
    }
    const Row& row = built[size_t(m_pressedRow)];
    CanvasToolsSettings* tools = toolSettings();
    if (auto preset = std::dynamic_pointer_cast<BrushPreset>(row.item); preset && tools) {
        // The event names the tool only: a preset's label is the user's own
        // text and stays on this machine.
        auto copy = std::make_shared<BrushPreset>(*preset);
        if (tools->currentTool() == CanvasToolPaint) {
            cly::Countly::getInstance().RecordEvent("BrushPresetsPalette", {{"PaintBrushPreset", "Library"}}, 1);
            tools->setPaintBrush(copy);
        } else {
            cly::Countly::getInstance().RecordEvent("BrushPresetsPalette", {{"EraseBrushPreset", "Library"}}, 1);
            tools->setEraseBrush(copy);
        }
        g_customApplication->updateUI_toolsChanged();
    } else if (auto group = std::dynamic_pointer_cast<BrushFolder>(row.item)) {
        // The fold state lives in the folder itself, so the next rows() call adds or leaves out
        // the children.
        group->setCollapsed(!group->collapsed());
        g_customApplication->updateUI_toolsChanged();
    }
    m_pressed = false;
    m_dragging = false;
    update();
}

// Qt sends a press and a release before the double-click, so the first click has already taken
// effect. Clearing the press here keeps the closing release from acting as another one.
void QBrushPresetsScrollArea::mouseDoubleClickEvent(QMouseEvent* event) {
    m_pressedRow = -1;
    m_pressed = false;
    const QPoint p = qRounded(event->position());
    const std::vector<Row> built = rows();
    const int row = rowAt(built, QPoint(p.x(), p.y() + m_scrollOffset));
    if (row < 0 || !built[size_t(row)].item || !g_customApplication)
        return;
    // A reference into the local rows, whose shared pointer keeps the item alive while the dialog
    // is open, even if the library lets go of it.
    const std::shared_ptr<BrushPresetBase>& item = built[size_t(row)].item;
    QString name = QString::fromStdString(item->label());
    if (!g_customApplication->askText(g_customApplication->appName() + QStringLiteral(": New Brush Name"),
                                      QStringLiteral("Name: "), name) ||
        name.isEmpty())
        return;
    item->setLabel(name.toStdString());
    if (std::shared_ptr<BrushPresets> presets = PaletteContext::brushPresets())
        presets->setNeedSave();
    g_customApplication->updateUI_toolsChanged();
}

// ---------------------------------------------------------------------- drops

bool QBrushPresetsScrollArea::dragEnterWith(const QMimeData* data, const QObject* source) {
    if (!BrushesDragPayload::isBrushesDrag(data, source))
        return false;
    // Made on the first accepted drag and owned by this widget as its parent. It stays hidden
    // until dragMoveAt has found a target.
    if (!m_overlay)
        m_overlay = new Overlay(this);
    m_overlay->hide();
    m_dropFolder.reset();
    m_dropIndex = -1;
    return true;
}

// Starts from no target at each move and tries three cases in order: into a folder, beside a row,
// at the end of the library. The first match wins and is stored together with the marker that
// shows it.
bool QBrushPresetsScrollArea::dragMoveAt(const QMimeData* data, const QObject* source, const QPoint& p) {
    m_pressedRow = -1;
    m_dropFolder.reset();
    m_dropIndex = -1;
    m_pressed = false;
    bool found = false;
    QRect marker;
    if (BrushesDragPayload::isBrushesDrag(data, source)) {
        const std::vector<Row> built = rows();
        // Into a folder: the middle half of its row.
        for (const Row& row : built) {
            auto group = std::dynamic_pointer_cast<BrushFolder>(row.item);
            if (!group)
                continue;
            // With a row 40 high, half is 20 and quarter is 10, so y from 10 to 29 means into the
            // folder. The upper and lower tests of the next loop cover 0 to 19 and 20 to 39, but
            // for a folder row only 0 to 9 and 30 to 39 get that far.
            const int t = row.rect.top() - m_scrollOffset, h = row.rect.height(), half = h / 2, quarter = h / 4;
            if (QRect(row.rect.left(), t + half - quarter, row.rect.width(), half).contains(p)) {
                m_dropFolder = group;
                m_dropIndex = 0;
                marker = QRect(row.rect.left(), t, row.rect.width(), h);
                found = true;
                break;
            }
        }
        // Before or after a row: its upper or lower half.
        for (size_t i = 0; !found && i < built.size(); ++i) {
            const Row& row = built[i];
            const int t = row.rect.top() - m_scrollOffset, h = row.rect.height(), half = h / 2, quarter = h / 4;
            const bool upper = QRect(row.rect.left(), t, row.rect.width(), half).contains(p);
            const bool lower = QRect(row.rect.left(), t + half, row.rect.width(), half).contains(p);
            if (!upper && !lower)
                continue;
            const int index = row.folder->getBrushPresetBaseIdx(row.item->uuid(), false);
            m_dropFolder = row.folder;
            m_dropIndex = upper ? index : index + 1;
            // The marker is half a row high and centred on the edge where the item will go. For a
            // row 40 high at t it spans t - 10 to t + 9 above, or t + 30 to t + 49 below.
            marker = QRect(row.rect.left(), upper ? t - quarter : t + h - quarter, row.rect.width(), half);
            found = true;
        }
        // Otherwise the end of the library.
        if (!found) {
            if (std::shared_ptr<BrushPresets> presets = PaletteContext::brushPresets();
                presets && presets->rootFolder()) {
                m_dropFolder = presets->rootFolder();
                m_dropIndex = m_dropFolder->sizeBrushPresetBase();
                if (built.empty()) {
                    marker = rect();
                } else {
                    const int h = built.back().rect.height();
                    const int below = built.back().rect.bottom() + 1 - m_scrollOffset;
                    marker = QRect(0, below - h / 4, width(), h / 2);
                }
                found = true;
            }
        }
    }
    if (m_overlay) {
        if (found)
            m_overlay->setGeometry(marker);
        m_overlay->setVisible(found);
    }
    return found;
}

void QBrushPresetsScrollArea::dropWith(const QMimeData* data, const QObject* source) {
    if (m_overlay)
        m_overlay->hide();
    if (!BrushesDragPayload::isBrushesDrag(data, source))
        return;
    // Lets pending events run, such as the repaint after the marker is hidden, before a name
    // dialog may open. The library and the target are read only after this.
    QCoreApplication::processEvents();
    std::shared_ptr<BrushPresets> presets = PaletteContext::brushPresets();
    if (!presets || !m_dropFolder || m_dropIndex < 0)
        return;
    const BrushesDragPayload::Entries entries = BrushesDragPayload::read(data, source);
    if (entries.empty())
        return;
    // Only the first entry is used; a drop on the list moves one item.
    const std::string key = entries.begin()->first;

    // What the key names. Favourites and the current brush come in as copies,
    // so the library never shares an object with them.
    std::shared_ptr<BrushPresetBase> item;
    bool fromOutside = false;
    if (std::shared_ptr<BrushPresets> quick = g_customApplication->quickBrushPresets()) {
        auto found = quick->brushes().find(key);
        if (found != quick->brushes().end() && found->second) {
            item = std::make_shared<BrushPreset>(*found->second);
            fromOutside = true;
        }
    }
    if (key == BrushesDragPayload::kCurrentBrush) {
        item.reset();
        fromOutside = false;
        if (std::shared_ptr<BrushPreset> current = currentToolBrush()) {
            auto copy = std::make_shared<BrushPreset>(*current);
            // The current brush carries the uuid of the preset it was taken
            // from; under that uuid the library would hold two presets.
            if (presets->brushes().count(copy->uuid()) ||
                presets->rootFolder()->getBrushPresetBase(copy->uuid(), true))
                copy->generateNewUuid();
            item = copy;
        }
    }
    if (!item && key != BrushesDragPayload::kCurrentBrush)
        item = presets->rootFolder()->getBrushPresetBase(key, true);
    // Reached when the key matches nothing, or for the current brush when the tool has none to
    // give.
    if (!item) {
        presets->setNeedSave();
        g_customApplication->updateUI_toolsChanged();
        return;
    }

    if (item->uuid() == m_dropFolder->uuid())
        return;
    // Moving a folder into one of its own descendants would cut the branch off from the root and
    // make it contain itself.
    if (auto group = std::dynamic_pointer_cast<BrushFolder>(item); group && contains(*group, *m_dropFolder))
        return;

    if (item->label().empty()) {
        QString name;
        if (g_customApplication->askText(g_customApplication->appName() + QStringLiteral(": New Brush Name"),
                                         QStringLiteral("Name: "), name) &&
            !name.isEmpty())
            item->setLabel(name.toStdString());
    }

    // Must be read before the item is removed, since removal shifts what follows. In A B C D,
    // dropping A before D gives index 3; once A is gone D is at 2, so the index becomes 2 and the
    // result is B C A D.
    const int present = m_dropFolder->getBrushPresetBaseIdx(item->uuid(), false);
    int index = m_dropIndex;
    if (present >= 0 && present < index)
        --index;

    // A moved item leaves its old place; a favourite replaces the library
    // preset of its uuid; a current brush under a new uuid replaces nothing.
    if (!fromOutside || presets->rootFolder()->getBrushPresetBase(item->uuid(), true))
        presets->remove(item->uuid());
    // Presets are registered with the library as well as placed in the tree; a folder goes into
    // the tree only. The local shared pointer keeps the item alive between remove and insert.
    if (auto preset = std::dynamic_pointer_cast<BrushPreset>(item))
        presets->add(preset);
    m_dropFolder->insert(item, index);

    presets->setNeedSave();
    g_customApplication->updateUI_toolsChanged();
    if (m_overlay)
        m_overlay->hide();
}

void QBrushPresetsScrollArea::dragEnterEvent(QDragEnterEvent* event) {
    if (dragEnterWith(event->mimeData(), event->source()))
        event->acceptProposedAction();
}

void QBrushPresetsScrollArea::dragMoveEvent(QDragMoveEvent* event) {
    if (dragMoveAt(event->mimeData(), event->source(), qRounded(event->position()))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

// Only the marker goes. The stored target stays until the next enter or move resets it.
void QBrushPresetsScrollArea::dragLeaveEvent(QDragLeaveEvent*) {
    if (m_overlay)
        m_overlay->hide();
}

void QBrushPresetsScrollArea::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    if (!BrushesDragPayload::isBrushesDrag(event->mimeData(), event->source())) {
        if (m_overlay)
            m_overlay->hide();
        return;
    }
    // The move action is what drag->exec returns in startDrag, where it triggers the project
    // refresh.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    dropWith(event->mimeData(), event->source());
}

// Defined here because the conversion to QWidget* needs the full Overlay class.
QWidget* QBrushPresetsScrollArea::overlay() const { return m_overlay; }
