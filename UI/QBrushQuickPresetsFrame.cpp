/*
 * Shows the quick brush presets as a row of cells and turns mouse input into three actions: a
 * click hands the preset to the current tool, a double click renames it, and a longer move starts
 * a drag. Cell indices are positions in the quick presets' root folder, so painting, hit testing
 * and drops share one numbering. A drag carries just the preset's uuid. On the receiving side,
 * entering prepares the highlight, each move records the target cell, and the drop uses that
 * recorded cell instead of its own position, so a drop without a preceding move changes nothing.
 */
#include "UI/QBrushQuickPresetsFrame.h"

#include "App/Drawing/DrawSkiaBrushPresets.h"
#include "App/Drawing/DrawSkiaStyle.h"
#include "Base/UsageStatistics.h"
#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/BrushesDragPayload.h"
#include "UI/QCustomApplication.h"
#include "UI/QDropHighlight.h"
#include "UI/QtUtils.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Adds nothing to its base but the inherited constructors. Being nested, it can be forward
// declared in the class, and other code sees it only as a QWidget through dropHighlight().
class QBrushQuickPresetsFrame::Overlay : public QDropHighlight {
public:
    using QDropHighlight::QDropHighlight;
};

namespace {

// One runner is shared by all frames and is empty until setDragRunner fills it. A function-local
// static is created on first use, so it does not depend on the order of static initialisation.
QBrushQuickPresetsFrame::DragRunner& quickPresetsDragRunner() {
    static QBrushQuickPresetsFrame::DragRunner runner;
    return runner;
}

std::shared_ptr<BrushPresets> quickPresets() {
    return g_customApplication ? g_customApplication->quickBrushPresets() : nullptr;
}

// The raw pointer does not keep the folder alive; it is good only while the application holds on
// to its quick presets. Use it at once and do not store it.
BrushFolder* quickRoot() {
    std::shared_ptr<BrushPresets> quick = quickPresets();
    return quick ? quick->rootFolder().get() : nullptr;
}

// A missing application or missing presets count as empty too, so callers need just this one test.
bool rootIsEmpty() {
    const BrushFolder* root = quickRoot();
    return !root || root->sizeBrushPresetBase() == 0;
}

// Accepts any index, including the -1 that presetAt returns for a miss, and yields null for it. An
// entry that is not a BrushPreset also yields null.
std::shared_ptr<BrushPreset> presetAtIndex(int index) {
    BrushFolder* root = quickRoot();
    if (!root || index < 0 || index >= root->sizeBrushPresetBase())
        return nullptr;
    return std::dynamic_pointer_cast<BrushPreset>(root->getBrushPresetBase(index));
}

QPoint roundedPoint(const QPointF& p) { return QPoint(qRound(p.x()), qRound(p.y())); }

} // namespace

QBrushQuickPresetsFrame::QBrushQuickPresetsFrame(QWidget* parent, int cellWidth, int cellHeight)
    : QFrameSkiaSurface(parent), m_drawer(std::make_shared<DrawSkiaBrushPresets>()), m_cellWidth(cellWidth),
      m_cellHeight(cellHeight) {
    // Without this Qt would deliver none of the drag and drop events handled below.
    setAcceptDrops(true);
    setStyleSheet(QStringLiteral("border-radius: 8px; background-color: rgba(0, 0, 0, 0);"));
    initTooltips();
}

QBrushQuickPresetsFrame::~QBrushQuickPresetsFrame() = default;

// Replaces the blocking QDrag::exec call in startDrag for all frames. Passing an empty runner
// brings exec back.
void QBrushQuickPresetsFrame::setDragRunner(DragRunner runner) { quickPresetsDragRunner() = std::move(runner); }

// The size feeds hit testing as well as painting, so a new width moves the clickable cells at
// once, even before the repaint.
void QBrushQuickPresetsFrame::setPresetWidth(int width) {
    if (width == m_cellWidth)
        return;
    m_cellWidth = width;
    update();
}

void QBrushQuickPresetsFrame::setPresetHeight(int height) {
    if (height == m_cellHeight)
        return;
    m_cellHeight = height;
    update();
}

void QBrushQuickPresetsFrame::initTooltips() {
    QString text;
    QtUtils::composeToolTip(text, tr("Favourite Brush Preset Brush"), QString(), QString());
    setWhatsThis(text);
}

// Null until a brush drag first enters the frame.
QWidget* QBrushQuickPresetsFrame::dropHighlight() const { return m_dropHighlight; }

// The spacing follows each cell and belongs to none, so a click in it hits nothing. For example,
// with a width of 40 and a spacing of 4, cell 2 would cover x = 88 to 127.
QRect QBrushQuickPresetsFrame::cellRect(int index, int cellWidth, int cellHeight) {
    return QRect((cellWidth + kCellSpacing) * index, 0, cellWidth, cellHeight);
}

// Lies inside the cell by one pixel at the left, top and right and by two at the bottom: a 40 by
// 30 cell at index 0 gives x = 1 to 38 and y = 1 to 27.
QRect QBrushQuickPresetsFrame::highlightRect(int index, int cellWidth, int cellHeight) {
    return QRect((cellWidth + kCellSpacing) * index + 1, 1, cellWidth - 2, cellHeight - 3);
}

// Returns the folder index of the hit preset, or -1. With forDrop the smaller highlight rectangle
// is tested, so a drop counts only where the highlight would be drawn.
int QBrushQuickPresetsFrame::presetAt(const BrushFolder* root, const QPoint& p, int cellWidth, int cellHeight,
                                      bool forDrop) {
    if (!root)
        return -1;
    for (int i = 0; i < root->sizeBrushPresetBase(); ++i) {
        // Entries that are not presets cannot be hit but still take up their slot, which keeps the
        // returned index valid for the folder.
        if (!std::dynamic_pointer_cast<BrushPreset>(root->getBrushPresetBase(i)))
            continue;
        const QRect cell = forDrop ? highlightRect(i, cellWidth, cellHeight) : cellRect(i, cellWidth, cellHeight);
        if (cell.contains(p))
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------- drawing

void QBrushQuickPresetsFrame::resizeEvent(QResizeEvent* event) {
    QFrameSkiaSurface::resizeEvent(event);
    createSkiaSurface();
    // A fresh drawer for the new surface, so that nothing the old one may have kept is carried
    // over.
    m_drawer = std::make_shared<DrawSkiaBrushPresets>();
}

// Paints in two steps: the cells go into the off-screen surface at device resolution, and the
// surface is then drawn into the widget. Without an application, workspace, project or presets
// only the base class paints.
void QBrushQuickPresetsFrame::paintEvent(QPaintEvent* event) {
    QFrameSkiaSurface::paintEvent(event);
    if (!g_customApplication || !g_customApplication->currentWorkSpaceWidget() || !g_customApplication->project())
        return;
    createSkiaSurface();
    QImage* surface = this->surface();
    if (!surface || rootIsEmpty())
        return;
    const float ratio = QCustomApplication::devicePixelRatio(this);
    surface->fill(QColor(50, 50, 50));
    if (const DrawSkiaStyle* style = g_customApplication->drawSkiaStyle()) {
        // This painter lives in its own block, so it has finished with the surface before the
        // surface is drawn to the widget.
        QPainter canvas(surface);
        // Cell sizes are in logical pixels: at a ratio of 2, a cell 40 wide covers 80 surface
        // pixels.
        canvas.scale(ratio, ratio);
        m_drawer->drawBrushFavorites(*style, &canvas, quickPresets(), m_cellWidth, m_cellHeight, ratio,
                                     m_pressed ? m_pressedCell : -1);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(contentsRect(), *surface);
}

// ---------------------------------------------------------------------- clicks

void QBrushQuickPresetsFrame::mousePressEvent(QMouseEvent* event) {
    logStream() << "QBrushQuickPresetsFrame::mousePressEvent\n";
    setFocus(Qt::MouseFocusReason);
    if (rootIsEmpty())
        return;
    m_pressedCell = -1;
    m_pressed = false;
    const QPoint p = roundedPoint(event->position());
    const int hit = presetAt(quickRoot(), p, m_cellWidth, m_cellHeight, false);
    if (hit >= 0) {
        m_pressed = true;
        // Kept in global coordinates, because mouseMoveEvent measures the drag distance from
        // global positions.
        m_pressPosition = roundedPoint(event->globalPosition());
        m_pressedCell = hit;
        // The grab point within the cell, used later as the hot spot of the drag picture. Cells
        // start at y = 0, so only x needs shifting.
        m_pressOffset = QPoint(p.x() - cellRect(hit, m_cellWidth, m_cellHeight).left(), p.y());
        update();
    }
    QFrameSkiaSurface::mousePressEvent(event);
}

// The text is both the suggestion and the result. It changes only when true is returned; a refused
// dialog or an empty name leaves it as it was.
bool QBrushQuickPresetsFrame::askAbbreviatedName(std::string& text) {
    if (!g_customApplication)
        return false;
    QString name = QString::fromStdString(text);
    if (!g_customApplication->askText(g_customApplication->appName() + QStringLiteral(": New Brush abbreviated name"),
                                      QStringLiteral("Name: "), name) ||
        name.isEmpty())
        return false;
    text = name.toStdString();
    return true;
}

void QBrushQuickPresetsFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    logStream() << "QBrushQuickPresetsFrame::mouseDoubleClickEvent\n";
    // Qt sends another release after a double click. With the press cleared, that release does not
    // select the brush a second time.
    m_pressedCell = -1;
    m_pressed = false;
    const int hit = presetAt(quickRoot(), roundedPoint(event->position()), m_cellWidth, m_cellHeight, false);
    std::shared_ptr<BrushPreset> preset = presetAtIndex(hit);
    if (!preset)
        return;
    std::string name = preset->abbreviatedLabel();
    if (!askAbbreviatedName(name))
        return;
    preset->setAbbreviatedLabel(name);
    g_customApplication->updateUI_toolsChanged();
}

void QBrushQuickPresetsFrame::mouseReleaseEvent(QMouseEvent* event) {
    logStream() << "QBrushQuickPresetsFrame::mouseReleaseEvent " << (m_pressed ? 1 : 0) << " " << (m_dragging ? 1 : 0)
                << " " << m_pressedCell << "\n";
    CanvasToolsSettings* tools = toolSettings();
    if (m_pressed && !m_dragging && tools) {
        if (std::shared_ptr<BrushPreset> preset = presetAtIndex(m_pressedCell)) {
            // The tool receives a BrushPreset object of its own, not the one held by the strip.
            auto copy = std::make_shared<BrushPreset>(*preset);
            // Every tool other than CanvasToolPaint counts as erasing here, both for the recorded
            // event and for the brush that is set.
            const bool paint = tools->currentTool() == CanvasToolPaint;
            cly::Countly::getInstance().RecordEvent(
                "BrushQuickPresets", {{paint ? "PaintBrushPreset" : "EraseBrushPreset", preset->label()}}, 1);
            if (paint)
                tools->setPaintBrush(copy);
            else
                tools->setEraseBrush(copy);
            g_customApplication->updateUI_toolsChanged();
        }
    }
    m_pressed = false;
    m_dragging = false;
    update();
    QFrameSkiaSurface::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------------- dragging a cell

void QBrushQuickPresetsFrame::mouseMoveEvent(QMouseEvent* event) {
    const QPoint moved = roundedPoint(event->globalPosition()) - m_pressPosition;
    // The move has to exceed kDragDistance; at exactly that distance it is still a click. A move
    // of 3 across and 4 down measures 5.
    if (!m_pressed || m_pressedCell < 0 || std::hypot(double(moved.x()), double(moved.y())) <= kDragDistance) {
        QFrameSkiaSurface::mouseMoveEvent(event);
        return;
    }
    if (rootIsEmpty() || m_cellHeight <= 0)
        return;
    std::shared_ptr<BrushPreset> preset = presetAtIndex(m_pressedCell);
    if (!preset)
        return;
    logStream() << "Drag quickBrushPreset \n";
    startDrag(preset);
}

void QBrushQuickPresetsFrame::startDrag(const std::shared_ptr<BrushPreset>& preset) {
    // Cleared before the drag runs, so that further moves start no second drag and a late release
    // selects no brush.
    m_pressed = false;
    m_dragging = true;
    auto* data = new QMimeData;
    // Only the uuid travels; dropWith looks the preset up again by that key.
    data->setData(QLatin1String(BrushesDragPayload::kMimeType), BrushesDragPayload::write(preset->uuid()));

    const float ratio = QCustomApplication::devicePixelRatio(this);
    QImage picture(QFrameSkiaSurface::surfaceSize(QSize(m_cellWidth, m_cellHeight), ratio) + QSize(1, 0),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(70, 70, 70));
    if (const DrawSkiaStyle* style = g_customApplication->drawSkiaStyle()) {
        QPainter painter(&picture);
        painter.scale(ratio, ratio);
        m_drawer->drawBrushFavorite(*style, &painter, preset, 0, 0, m_cellWidth, m_cellHeight, ratio, true);
    }
    // Set after painting on purpose. QPainter applies an image's pixel ratio by itself, so setting
    // it earlier would scale twice: a ratio of 2 would act as 4.
    picture.setDevicePixelRatio(ratio);

    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(picture));
    // The press was inside the cell, so the limit matters only if the cell height has shrunk
    // since.
    drag->setHotSpot(QPoint(m_pressOffset.x(), std::min(m_pressOffset.y(), m_cellHeight)));
    update();
    // exec blocks in an event loop of its own until the drag ends, and a drop on this same frame
    // is handled during that time.
    const Qt::DropAction action =
        quickPresetsDragRunner() ? quickPresetsDragRunner()(*drag) : drag->exec(Qt::MoveAction, Qt::MoveAction);
    drag->deleteLater();
    // The application pointer is tested again because other events have run in the meantime.
    if (action == Qt::MoveAction && g_customApplication)
        g_customApplication->updateUI_projectChanged();
}

// ---------------------------------------------------------------------- drops

bool QBrushQuickPresetsFrame::dragEnterWith(const QMimeData* data, const QObject* source) {
    logStream() << "QBrushQuickPresetsFrame::dragEnterEvent\n";
    if (!BrushesDragPayload::isBrushesDrag(data, source))
        return false;
    // Created once, on the first brush drag, and then reused; as a child widget it is deleted
    // together with the frame.
    if (!m_dropHighlight)
        m_dropHighlight = new Overlay(this);
    m_dropHighlight->hide();
    m_dropCell = -1;
    return true;
}

bool QBrushQuickPresetsFrame::dragMoveAt(const QMimeData* data, const QObject* source, const QPoint& position) {
    logStream() << "QBrushQuickPresetsFrame::dragMoveEvent\n";
    // An empty strip has no cell to aim at, so it refuses the move.
    if (rootIsEmpty())
        return false;
    m_pressedCell = -1;
    m_pressed = false;
    if (!BrushesDragPayload::isBrushesDrag(data, source))
        return false;
    // A position over no cell forgets the last one hovered, so that a drop
    // there replaces nothing.
    m_dropCell = presetAt(quickRoot(), position, m_cellWidth, m_cellHeight, true);
    if (m_dropHighlight) {
        if (m_dropCell >= 0)
            m_dropHighlight->setGeometry(highlightRect(m_dropCell, m_cellWidth, m_cellHeight));
        m_dropHighlight->setVisible(m_dropCell >= 0);
    }
    return m_dropCell >= 0;
}

// Also called by dropEvent for a foreign payload, since the highlight and the target cell need the
// same clearing there.
void QBrushQuickPresetsFrame::dragLeave() {
    logStream() << "QBrushQuickPresetsFrame::dragLeaveEvent\n";
    if (m_dropHighlight)
        m_dropHighlight->hide();
    m_dropCell = -1;
}

void QBrushQuickPresetsFrame::dropWith(const QMimeData* data, const QObject* source) {
    logStream() << "QBrushQuickPresetsFrame::dropEvent\n";
    if (m_dropHighlight)
        m_dropHighlight->hide();
    if (!BrushesDragPayload::isBrushesDrag(data, source))
        return;
    // Lets pending events run first, among them the repaint after hiding the highlight. The
    // presets and the target cell are fetched afterwards, so they reflect whatever those events
    // changed.
    QCoreApplication::processEvents();
    std::shared_ptr<BrushPresets> quick = quickPresets();
    // Taken and cleared together, so none of the early returns below leaves an old target behind
    // for the next drop.
    const int dropCell = m_dropCell;
    m_dropCell = -1;
    if (!quick || dropCell < 0)
        return;
    const BrushesDragPayload::Entries entries = BrushesDragPayload::read(data, source);
    if (entries.empty())
        return;
    // Only the first entry is used, even if the payload holds several.
    const std::string& key = entries.begin()->first;
    BrushFolder& root = *quick->rootFolder();
    // The folder may have shrunk since the last move recorded the cell, so the index is checked
    // again.
    const bool dropInside = dropCell < root.sizeBrushPresetBase();

    std::shared_ptr<BrushPreset> dragged;
    int position = -1;
    // The key names the brush in use rather than a stored preset. With a tool that neither paints
    // nor erases, dragged stays null and the drop ends without effect.
    if (key == BrushesDragPayload::kCurrentBrush) {
        if (CanvasToolsSettings* tools = toolSettings()) {
            if (tools->currentTool() == CanvasToolPaint)
                dragged = tools->paintBrush();
            else if (tools->currentTool() == CanvasToolEraser)
                dragged = tools->eraseBrush();
        }
    } else if ((position = root.getBrushPresetBaseIdx(key, false)) >= 0) {
        // A position of 0 or more marks a preset that already lives in this strip; the code below
        // relies on it to choose between swapping and copying.
        dragged = std::dynamic_pointer_cast<BrushPreset>(root.getBrushPresetBase(position));
        if (!dragged)
            position = -1;
    } else if (std::shared_ptr<BrushPresets> library = g_customApplication->brushPresets()) {
        auto found = library->brushes().find(key);
        if (found != library->brushes().end())
            dragged = found->second;
    }
    if (!dragged)
        return;

    if (position >= 0 && dropInside) {
        logStream() << "Switch existing quick Favourite position.\n";
        // These two pointers keep the presets alive while they are out of the folder.
        std::shared_ptr<BrushPresetBase> target = root.getBrushPresetBase(dropCell);
        std::shared_ptr<BrushPresetBase> moved = root.getBrushPresetBase(position);
        // The higher index is removed first, so the lower one still names the right entry.
        root.remove(std::max(dropCell, position));
        root.remove(std::min(dropCell, position));
        if (dropCell < position) {
            root.insert(moved, dropCell);
            root.insert(target, position);
        } else if (dropCell > position) {
            // The lower index is filled first, so the second insert lands where it should.
            // Dragging A onto C in A, B, C, D leaves B, D after the removals, then C, B, D, and
            // finally C, B, A, D.
            root.insert(target, position);
            root.insert(moved, dropCell);
        } else {
            root.insert(moved, position);
        }
        g_customApplication->updateUI_toolsChanged();
    } else {
        logStream() << "Copy Brush from current/main brush library.\n";
        auto copy = std::make_shared<BrushPreset>(*dragged);
        // The copy is a preset of its own: under the source's uuid the two
        // libraries (or the strip itself) would hold two presets of one uuid.
        copy->generateNewUuid();
        // A copy without a short name is offered the one of the preset it replaces as its
        // suggestion.
        if (dropInside && copy->abbreviatedLabel().empty())
            if (std::shared_ptr<BrushPreset> replaced = presetAtIndex(dropCell))
                copy->setAbbreviatedLabel(replaced->abbreviatedLabel());
        std::string name = copy->abbreviatedLabel();
        // Refusing the name ends the drop here. The copy is still local, so the strip has not been
        // altered.
        if (!askAbbreviatedName(name))
            return;
        copy->setAbbreviatedLabel(name);
        g_customApplication->updateUI_toolsChanged();
        if (position < 0) {
            // The entry to replace has to be looked up before the insert below, because dropCell
            // names the copy afterwards.
            if (std::shared_ptr<BrushPresetBase> replaced = dropInside ? root.getBrushPresetBase(dropCell) : nullptr)
                quick->remove(replaced->uuid());
            quick->add(copy);
            quick->rootFolder()->insert(copy, dropCell);
        } else {
            // Reached only when a preset of this strip was dropped on a cell that no longer
            // exists; its copy goes to the end.
            quick->append(copy);
        }
        g_customApplication->updateUI_toolsChanged();
    }
    if (m_dropHighlight)
        m_dropHighlight->hide();
}

void QBrushQuickPresetsFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (dragEnterWith(event->mimeData(), event->source()))
        event->acceptProposedAction();
}

void QBrushQuickPresetsFrame::dragMoveEvent(QDragMoveEvent* event) {
    if (dragMoveAt(event->mimeData(), event->source(), roundedPoint(event->position()))) {
        // The drop is always offered as a move, whatever action was proposed.
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

void QBrushQuickPresetsFrame::dragLeaveEvent(QDragLeaveEvent*) { dragLeave(); }

void QBrushQuickPresetsFrame::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    if (!BrushesDragPayload::isBrushesDrag(event->mimeData(), event->source())) {
        dragLeave();
        return;
    }
    // The action is settled before dropWith runs, so the drag source sees a move even if the user
    // then refuses the name. For a drag begun in startDrag this triggers the project update.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    dropWith(event->mimeData(), event->source());
}
