/*
 * Paints the compact layer list of the current panel's canvas and turns mouse, wheel, key and drag
 * input into layer commands. A press stores the element and uuid under the pointer; moves extend a
 * lock or visibility sweep or start a drag; the release commits the sweep or selects the pressed
 * layer, then clears that state. Painting, hit tests and drop targets start from minus the scroll
 * bar's value, so they must agree on style and offset. A drag over the list leaves its target in
 * the palette, and the drop reads it back for the reorder command. Paints also re-arm a timer that
 * asks the workspace for missing thumbnails.
 */
#include "UI/Palettes/QLayersScrollArea.h"

#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteGeometry.h"

#include "App/Drawing/DrawSkiaStyle.h"
#include "Base/Rect2D.h"
#include "Commands/Canvas/LayerPropertyCommands.h"
#include "Commands/Canvas/LayerTreeCommands.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/LayerText.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"
#include "UI/Palettes/LayersDragPayload.h"
#include "UI/Palettes/QLayersPaletteWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Shared by drawing, hit testing, row offsets and drop rectangles. A call with another style would
// measure rows that differ from those on screen.
const CanvasLayersDrawStyle kCompact = CanvasLayersDrawStyleCompact;

// The elements that act on the press itself; rows and labels wait for the release, since a press
// on them may become a drag.
bool isToggle(int element) {
    return element == CanvasLayerElementLock || element == CanvasLayerElementVisibility ||
           element == CanvasLayerElementExpand;
}

// For the lock element the value is editable(), so true means unlocked, and the old and new values
// handed to SetLayerLockedCommand carry that sense too. The default branch stands for expand, so
// call this with elements that pass isToggle.
bool flagOf(const Layer& layer, int element) {
    switch (element) {
    case CanvasLayerElementLock: return layer.editable();
    case CanvasLayerElementVisibility: return layer.visible();
    default: return layer.groupExpand();
    }
}

// The command that sets the element's flag of the given layers.
Command* toggleCommand(int element, const std::string& panelUuid, const std::vector<std::string>& uuids,
                       const std::vector<bool>& newValues, const std::vector<bool>& oldValues) {
    // The caller owns the returned command: toggleInPlace keeps it in a unique_ptr, commitSweep
    // passes it to the workspace. New values come before old ones, and both run parallel to uuids.
    switch (element) {
    case CanvasLayerElementLock: return new SetLayerLockedCommand(panelUuid, uuids, newValues, oldValues);
    case CanvasLayerElementVisibility: return new SetLayerVisibilityCommand(panelUuid, uuids, newValues, oldValues);
    default: return new SetLayerGroupExpandCommand(panelUuid, uuids, newValues, oldValues);
    }
}

const char* const kListStyleSheet =
    "QFrame { background-color: #222222; }"
    "QScrollBar::handle:vertical { background-color: #444444; min-width: 4px; border-radius: 2px;"
    " margin: 1px 1px 1px 3px; }";
const char* const kScrollBarStyleSheet = "QScrollBar::handle:vertical { border-radius: 5px; margin: 2px 2px 2px 2px; }";
const char* const kNameEditorStyleSheet =
    "background-color: #323232; color: #c1c1c1; font-size: 10px; border: 1px solid #777;";

} // namespace

// Without a system background the rows show through the translucent fill, and mouse events pass
// through to the list below.
QLayersScrollArea::Overlay::Overlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QLayersScrollArea::Overlay::paintEvent(QPaintEvent*) {
    const QColor highlight =
        g_customApplication ? g_customApplication->highlightColor() : QColor(255, 157, 0);
    QPainter painter(this);
    QColor fill = highlight;
    fill.setAlpha(170);
    // A QRect built from two points includes both corners. For a width of 200 the fill spans x 0
    // to 184, that is 185 columns, and leaves 15 free at the right.
    painter.fillRect(QRect(QPoint(0, 0), QPoint(width() - 16, height() - 1)), fill);
    QColor edge = highlight;
    edge.setAlpha(255);
    painter.setPen(QPen(edge, 2));
    // The pen is 2 pixels wide and centred on the outline, so the rectangle is inset by 1 to keep
    // the stroke's outer half inside the filled area.
    painter.drawRect(QRect(QPoint(1, 1), QPoint(width() - 17, height() - 2)));
}

QLayersScrollArea::QLayersScrollArea(QLayersPaletteWidget* palette)
    : QFrameSkiaSurface(palette), m_palette(palette), m_drawer(std::make_shared<DrawSkiaCanvasLayers>()) {
    setAcceptDrops(true);
    setStyleSheet(QString::fromLatin1(kListStyleSheet));
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setStyleSheet(QString::fromLatin1(kScrollBarStyleSheet));

    // One editor serves all rows. It stays hidden until placeNameEditor puts it over a row, and
    // the event filter turns Return, Escape and loss of focus into the end of the edit.
    m_nameEditor = new QTextEdit(this);
    m_nameEditor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_nameEditor->setMaximumHeight(26);
    m_nameEditor->setAcceptRichText(false);
    m_nameEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_nameEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_nameEditor->setStyleSheet(QString::fromLatin1(kNameEditorStyleSheet));
    m_nameEditor->hide();
    m_nameEditor->installEventFilter(this);
}

QLayersScrollArea::~QLayersScrollArea() {
    // The filter goes first: hiding a focused editor sends a focus-out, which would otherwise run
    // eventFilter and commit a rename during destruction.
    m_nameEditor->removeEventFilter(this);
    m_nameEditor->hide();
}

// Pixels to scroll per tick while a drag hovers near an edge, from -7 (up) to 7 (down). The zones
// are 30 pixels deep and the speed grows by 1 for every 4 pixels. With h = 200, y = 190 gives d =
// 20 and a step of 5, y = 10 gives -5, and y = 100 gives 0.
int QLayersScrollArea::autoScrollStepFor(int y, int h) {
    if (h == 0 || y == 0)
        return 0;
    if (y > h - 30) {
        const int d = y - (h - 30);
        return d > 30 ? 7 : d / 4;
    }
    if (y <= 29) {
        // The cap at 30 covers a negative y above the list, which would otherwise scroll faster
        // than 7.
        const int d = std::min(30 - y, 30);
        return -(d / 4);
    }
    return 0;
}

// Moves the scroll value as little as possible to bring the row into view, and leaves it alone if
// the row already shows in full. With rows 30 high, h = 100 and value 0, a row at 120 gives 120 +
// 30 - 100 = 50. If h is smaller than a row, the bottom edge wins because it is tested last.
int QLayersScrollArea::scrollValueToShow(int value, int rowTop, int h) {
    value = std::min(value, rowTop);
    if (value + h < rowTop + kRowHeight)
        value = rowTop + kRowHeight - h;
    return value;
}

bool QLayersScrollArea::dragStarts(const QPoint& press, const QPoint& now) {
    const QPoint d = now - press;
    // Straight-line distance, strictly greater: a move of exactly kDragDistance still counts as a
    // click.
    return std::hypot(double(d.x()), double(d.y())) > double(kDragDistance);
}

int QLayersScrollArea::wheelScrollPixels(const QPoint& pixelDelta, const QPoint& angleDelta) {
    // A notch moves the desktop's rows, not a pixel.
    return PaletteGeometry::wheelScrollPixels(pixelDelta, angleDelta, kRowHeight, PaletteGeometry::wheelScrollLines());
}

int QLayersScrollArea::layerRowTop(const Canvas& canvas, const std::string& uuid) const {
    return m_drawer->layerYOffset(&canvas, uuid, kCompact, true);
}

int QLayersScrollArea::rowCount(const Canvas& canvas) const { return m_drawer->layerVisibleCount(&canvas, true); }

// Takes no lock, so callers that need the canvas to stay loaded lock canvasIOMutex themselves. On
// false, panel may already be set, so go by the return value and not by the pointers.
bool QLayersScrollArea::currentCanvas(std::shared_ptr<::Panel>& panel, Canvas*& canvas, bool load) const {
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    if (!currentWorkspace() || !project)
        return false;
    panel = project->currentPanel();
    if (!panel)
        return false;
    // The condition groups as (canvasLoaded() || load). With load false an unloaded canvas gives
    // null and the call fails, which keeps a stray mouse move or paint from reading a canvas in.
    canvas = panel->canvasLoaded() || load ? panel->canvas(load) : nullptr;
    return canvas != nullptr;
}

int QLayersScrollArea::hitTest(const Canvas& canvas, const QPoint& point, std::string& uuid) const {
    // Starting at minus the scroll value lets the point stay in widget coordinates. The y that the
    // drawer works on is dropped here; mouseDoubleClickEvent makes the same call itself because it
    // needs that y.
    int y = -m_scrollBar->value();
    return m_drawer->currentLayerElement(&canvas, canvas.getRootLayerGroup(), kCompact, contentWidth(), height(), 0,
                                         y, point.x(), point.y(), uuid, true);
}

void QLayersScrollArea::paintEvent(QPaintEvent*) {
    std::shared_ptr<::Panel> panel;
    Canvas* canvas = nullptr;
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    if (!currentWorkspace() || !project || !(panel = project->currentPanel()))
        return;
    // The panel is looked up by hand, not through currentCanvas, so that the mutex is already held
    // when canvasLoaded() is asked, and it stays held for the whole drawing.
    std::lock_guard<std::mutex> lock(panel->canvasIOMutex());
    canvas = panel->canvasLoaded() ? panel->canvas(false) : nullptr;
    if (!canvas)
        return;

    // Replacing the timer at each paint restarts its interval, so thumbnails are asked for only
    // after the list has gone kThumbnailIntervalMs without a repaint, not in the middle of a
    // scroll.
    if (m_thumbnailTimer) {
        m_thumbnailTimer->disconnect();
        delete m_thumbnailTimer;
    }
    m_thumbnailTimer = new QTimer(this);
    m_thumbnailTimer->setInterval(kThumbnailIntervalMs);
    connect(m_thumbnailTimer, &QTimer::timeout, this, &QLayersScrollArea::updateMissingLayerPreviewsTimer);
    m_thumbnailTimer->start();

    createSkiaSurface();
    QImage* image = surface();
    if (!image)
        return;
    const float ratio = QCustomApplication::devicePixelRatio(this);
    const DrawSkiaStyle& style = *g_customApplication->drawSkiaStyle();
    {
        // The block ends this painter before the image is itself drawn onto the widget. The scale
        // lets the drawer work in logical pixels while the image holds device pixels.
        QPainter painter(image);
        painter.resetTransform();
        image->fill(QColor::fromRgba(style.backgroundColor));
        painter.scale(ratio, ratio);
        int y = -m_scrollBar->value();
        m_drawer->draw(&painter, kCompact, style, canvas, canvas->getRootLayerGroup(), contentWidth(), height(), 0, y,
                       ratio, true);
    }
    image->setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect target = contentsRect();
    // The source rectangle of drawImage counts image pixels, the target logical ones: a 200 by 300
    // target at ratio 2 reads 400 by 600 pixels.
    const QRect source(target.topLeft(), QSize(int(target.width() * ratio), int(target.height() * ratio)));
    painter.drawImage(target, *image, ratio > 1.0f ? source : QRect(QPoint(0, 0), image->size()));
}

void QLayersScrollArea::updateMissingLayerPreviewsTimer() {
    std::shared_ptr<::Panel> panel;
    Canvas* canvas = nullptr;
    if (!currentCanvas(panel, canvas, false))
        return;
    QWorkspaceWidget* workspace = currentWorkspace();
    int asked = 0;
    {
        std::lock_guard<std::mutex> lock(panel->canvasIOMutex());
        // currentCanvas looked before the mutex was held, so the canvas may have been unloaded in
        // between; the state is asked again under the lock before the pointer is used.
        if (!panel->canvasLoaded())
            return;
        for (std::shared_ptr<Layer> layer : canvas->getLayers()) {
            if (!layer)
                continue;
            const std::shared_ptr<SimpleImage>& thumbnail = layer->thumbnailImage();
            // A thumbnail object without data or with size 0 counts as missing, so its layer is
            // asked for again.
            if (thumbnail && thumbnail->data && thumbnail->size > 0)
                continue;
            // Runs with canvasIOMutex held. The mutex is not recursive, so this call must not lock
            // it again on this thread.
            workspace->generateLayerPreview(layer);
            ++asked;
        }
    }
    // update() just schedules a paint. The paint that deletes this timer therefore runs after the
    // timeout slot has returned, which a direct repaint() here would not ensure.
    if (asked > 0)
        update();
}

void QLayersScrollArea::resizeEvent(QResizeEvent* event) {
    QFrameSkiaSurface::resizeEvent(event);
    createSkiaSurface();
    // The scroll bar is a child without a layout, so it has to be placed by hand at each resize.
    m_scrollBar->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
}

// Flips one layer and records it in the sweep. The old value must be read before the command runs,
// since commitSweep needs it for undo; the two sweep vectors stay parallel.
void QLayersScrollArea::toggleInPlace(const ::Panel& panel, Canvas& canvas, const std::shared_ptr<Layer>& layer,
                                      int element) {
    const bool old = flagOf(*layer, element);
    m_sweepUuids.push_back(layer->uuid());
    m_sweepOldValues.push_back(old);
    // The flag changes at once so the row and the canvas show it while the
    // button is down; the release makes the whole gesture one undo step.
    std::unique_ptr<Command> preview(toggleCommand(element, panel.uuid(), {layer->uuid()}, {!old}, {old}));
    preview->exec();
    // The lock is the one toggle that queues no canvas rendering.
    if (element != CanvasLayerElementLock)
        currentWorkspace()->canvasRendererAddToQueue(&canvas, layer);
    g_customApplication->updateUI_canvasChanged();
}

void QLayersScrollArea::mousePressEvent(QMouseEvent* event) {
    std::shared_ptr<::Panel> panel;
    Canvas* canvas = nullptr;
    if (!isVisible() || !currentCanvas(panel, canvas, false))
        return;
    std::string uuid;
    const int element = hitTest(*canvas, event->position().toPoint(), uuid);
    m_pressedElement = element;
    m_pressedUuid = uuid;
    m_pressGlobal = event->globalPosition().toPoint();
    logStream() << "QLayersScrollArea::mousePressEvent " << element << " " << uuid << std::endl;
    // Taking the focus also ends an open rename: the name editor gets a focus-out, and the event
    // filter commits its text.
    setFocus(Qt::MouseFocusReason);
    m_sweepUuids.clear();
    m_sweepOldValues.clear();

    if (isToggle(element)) {
        const std::shared_ptr<Layer> layer = canvas->getLayer(uuid);
        // The stage layer's lock cannot be toggled. The sweep then stays empty, so the following
        // moves and the release do nothing either.
        const bool stageLock = element == CanvasLayerElementLock && layer && layer == canvas->getStageLayer();
        if (layer && !stageLock) {
            toggleInPlace(*panel, *canvas, layer, element);
            return;
        }
    }
    QFrameSkiaSurface::mousePressEvent(event);
}

void QLayersScrollArea::mouseMoveEvent(QMouseEvent* event) {
    std::shared_ptr<::Panel> panel;
    Canvas* canvas = nullptr;
    // Expand is left out: it toggles on the press but does not sweep. A non-empty sweep also shows
    // that the press really flipped a layer.
    const bool sweeping = (m_pressedElement == CanvasLayerElementLock ||
                           m_pressedElement == CanvasLayerElementVisibility) &&
                          !m_sweepUuids.empty();
    if (sweeping) {
        if (!currentCanvas(panel, canvas, true))
            return;
        std::string uuid;
        const int element = hitTest(*canvas, event->position().toPoint(), uuid);
        // Only the kind of element that was pressed joins the sweep, so a pointer that strays from
        // the lock column into the visibility column changes nothing.
        const std::shared_ptr<Layer> layer = element == m_pressedElement ? canvas->getLayer(uuid) : nullptr;
        if (!layer || (element == CanvasLayerElementLock && layer == canvas->getStageLayer()))
            return;
        // A layer flips once per gesture; passing back over its row does not flip it again.
        if (std::find(m_sweepUuids.begin(), m_sweepUuids.end(), uuid) != m_sweepUuids.end())
            return;
        toggleInPlace(*panel, *canvas, layer, element);
        return;
    }
    // Distance is measured in global coordinates, so it does not depend on the list's own
    // position. Once m_dragging is set, further moves start no second drag.
    if ((m_pressedElement == CanvasLayerElementRow || m_pressedElement == CanvasLayerElementLabel) &&
        !m_dragging && !m_pressedUuid.empty() && dragStarts(m_pressGlobal, event->globalPosition().toPoint()))
        startDrag(event->position().toPoint());
}

// Walks the layer list from its end to its start, so the entries follow the list's order and not
// that of the selection map. Map entries whose flag is false go along with that flag, and the
// receiver picks the flagged ones.
std::vector<LayersDragPayload::Entry> QLayersScrollArea::selectionDragEntries(const Canvas& canvas,
                                                                           const std::string& panelUuid) {
    std::vector<LayersDragPayload::Entry> entries;
    const SelectedLayerMap& selection = canvas.currentSelectedtLayerUuids();
    const LayerList& layers = canvas.getLayers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (!*it)
            continue;
        const auto key = selection.find((*it)->uuid());
        if (key != selection.end())
            entries.push_back({panelUuid, key->first, key->second});
    }
    return entries;
}

// A runner replaces drag.exec and its nested event loop; an empty one brings drag.exec back. Its
// result is treated like that of a real drag.
void QLayersScrollArea::setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }

void QLayersScrollArea::startDrag(const QPoint& pressPoint) {
    logStream() << "Drag Layer " << m_pressedUuid << std::endl;
    std::shared_ptr<::Panel> panel;
    Canvas* canvas = nullptr;
    if (!currentCanvas(panel, canvas, true))
        return;
    const float ratio = QCustomApplication::devicePixelRatio(this);
    const SelectedLayerMap& selection = canvas->currentSelectedtLayerUuids();
    const auto pressed = selection.find(m_pressedUuid);
    std::vector<LayersDragPayload::Entry> entries;
    QPixmap pixmap;
    QPoint hotSpot;
    // The whole selection is dragged only if the pressed layer is a flagged part of it and the map
    // has more than one entry. Otherwise just the pressed layer goes, and the selection is left as
    // it is.
    if (selection.size() > 1 && pressed != selection.end() && pressed->second) {
        entries = selectionDragEntries(*canvas, panel->uuid());
        // The badge is never shown; it exists to be laid out by adjustSize and grabbed into the
        // pixmap, and its layout and label die with it.
        QWidget badge;
        badge.setStyleSheet(QStringLiteral("color: rgb(200, 200, 200); background-color: rgb(80, 80, 80); "
                                           "font-size: 10px;"));
        auto* layout = new QVBoxLayout(&badge);
        layout->setSpacing(8);
        layout->setContentsMargins(24, 16, 24, 16);
        layout->addWidget(new QLabel(QString::number(entries.size()) + tr(" Layers"), &badge));
        badge.adjustSize();
        pixmap = badge.grab();
        pixmap.setDevicePixelRatio(ratio);
        hotSpot = QPoint(10, 16);
    } else {
        // The row is drawn on the list's own surface, overwriting its picture. That does no harm,
        // as paintEvent clears and redraws the surface before showing it.
        createSkiaSurface();
        QImage* image = surface();
        if (!image)
            return;
        const DrawSkiaStyle& style = *g_customApplication->drawSkiaStyle();
        image->fill(QColor::fromRgba(style.backgroundColor));
        {
            QPainter painter(image);
            painter.scale(ratio, ratio);
            m_drawer->drawLayer(&painter, kCompact, CanvasLayersStyleCurrent, style, canvas->getLayer(m_pressedUuid),
                                width(), 0, 0, ratio);
        }
        // copy() counts device pixels, hence the factor; setting the ratio on the pixmap brings it
        // back to one row in logical size.
        pixmap = QPixmap::fromImage(image->copy(0, 0, int(width() * ratio), int(kRowHeight * ratio)));
        pixmap.setDevicePixelRatio(ratio);
        // pressPoint is the position of the move that passed the drag distance, so the picture
        // hangs at the pointer's current x.
        hotSpot = QPoint(pressPoint.x(), 16);
        entries.push_back({panel->uuid(), m_pressedUuid, true});
    }

    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(LayersDragPayload::kMimeType), LayersDragPayload::write(entries));
    QDrag drag(this);
    // The QDrag takes ownership of the mime data.
    drag.setMimeData(data);
    drag.setPixmap(pixmap);
    drag.setHotSpot(hotSpot);
    // Set before the drag runs, so that a release does not also select the pressed layer.
    m_dragging = true;
    const Qt::DropAction result = m_dragRunner ? m_dragRunner(drag) : drag.exec(Qt::MoveAction, Qt::MoveAction);
    // A cancelled or refused drag gives another action and needs no refresh.
    if (result == Qt::MoveAction)
        g_customApplication->updateUI_projectChanged();
}

// Turns the sweep into one undo step. The previews have already set the flags, so the new values
// are read back from the layers. After a sweep over visible A and hidden B the old values are
// {true, false} and the new ones {false, true}. Reads m_pressedElement, so it must run before
// resetGesture.
void QLayersScrollArea::commitSweep() {
    std::shared_ptr<::Panel> panel;
    Canvas* canvas = nullptr;
    if (currentCanvas(panel, canvas, true)) {
        std::vector<bool> newValues;
        for (const std::string& uuid : m_sweepUuids) {
            const std::shared_ptr<Layer> layer = canvas->getLayer(uuid);
            // A layer that has gone still adds a value, to keep the vector as long as
            // m_sweepUuids.
            newValues.push_back(layer ? flagOf(*layer, m_pressedElement) : false);
        }
        currentWorkspace()->execAndAddUndoPoint(
            toggleCommand(m_pressedElement, panel->uuid(), m_sweepUuids, newValues, m_sweepOldValues), "");
    }
    m_sweepUuids.clear();
    m_sweepOldValues.clear();
}

void QLayersScrollArea::clickLayer(Qt::KeyboardModifiers modifiers) {
    logStream() << "Click Layer " << m_pressedUuid << std::endl;
    std::shared_ptr<::Panel> panel;
    Canvas* canvas = nullptr;
    if (!currentCanvas(panel, canvas, true))
        return;
    const std::string current = canvas->getCurrentLayerUuid();
    const std::string& pressed = m_pressedUuid;
    const SelectedLayerMap& selection = canvas->currentSelectedtLayerUuids();
    const bool shift = modifiers & Qt::ShiftModifier;
    // Shift wins when both modifiers are down.
    const bool control = !shift && (modifiers & Qt::ControlModifier);
    // The selected layers; a Command-click on one of them takes it out.
    std::deque<std::string> uuids;
    for (const auto& [uuid, flag] : selection)
        if (flag && !(control && uuid == pressed))
            uuids.push_back(uuid);
    QWorkspaceWidget* workspace = currentWorkspace();

    // Adds the layers between the current and the pressed one, both included, to those already
    // selected: indices 5 and 2 add 2, 3, 4 and 5. A layer selected before can thus be in uuids
    // twice. The current layer stays current.
    if (shift) {
        const int a = canvas->getLayerIdx(current);
        const int b = canvas->getLayerIdx(pressed);
        // A negative index means the layer is not in the canvas, so there is no range to select.
        if (a < 0 || b < 0)
            return;
        for (int i = std::min(a, b); i <= std::max(a, b); ++i)
            uuids.push_back(canvas->getLayer(i)->uuid());
        workspace->execAndAddUndoPoint(new SetCurrentLayerCommand(panel->uuid(), uuids, current), "");
    } else if (control) {
        // The current layer cannot be taken out of the selection this way.
        if (pressed == current || !canvas->getLayer(pressed))
            return;
        // A flagged layer was already left out by the loop above, so not adding it here deselects
        // it; one that is absent or unflagged is added.
        const auto key = selection.find(pressed);
        if (key == selection.end() || !key->second)
            uuids.push_back(pressed);
        workspace->execAndAddUndoPoint(new SetCurrentLayerCommand(panel->uuid(), uuids, current), "");
    } else {
        // A click on the current layer is dropped only while the selection map is empty. Otherwise
        // it still runs, so that a multiple selection shrinks to that one layer.
        if ((selection.empty() && pressed == current) || !canvas->getLayer(pressed))
            return;
        const std::shared_ptr<Layer> currentLayer = canvas->getCurrentLayer();
        const std::shared_ptr<CanvasToolsSettings>& tools = g_customApplication->canvasToolsSettings();
        // Must come before the command, while the text layer is still the current one. Either end
        // differing from -1 counts as a text selection.
        if (currentLayer && currentLayer->type() == LayerType::Text && currentLayer->layerText() &&
            !currentLayer->layerText()->text().empty() && tools &&
            (tools->textSelectionStart() != -1 || tools->textSelectionEnd() != -1))
            currentLayer->layerText()->setNeedsRedraw(true);
        workspace->execAndAddUndoPoint(new SetCurrentLayerCommand(panel->uuid(), pressed), "");
    }
}

void QLayersScrollArea::resetGesture() {
    m_sweepUuids.clear();
    m_sweepOldValues.clear();
    m_pressedUuid.clear();
    m_pressedElement = CanvasLayerElementNone;
    m_dragging = false;
}

void QLayersScrollArea::mouseReleaseEvent(QMouseEvent* event) {
    m_autoScrollStep = 0;
    if (isToggle(m_pressedElement) && !m_sweepUuids.empty())
        commitSweep();
    else if (!m_dragging &&
             (m_pressedElement == CanvasLayerElementRow || m_pressedElement == CanvasLayerElementLabel))
        clickLayer(event->modifiers());
    // Comes last, because commitSweep and clickLayer still read the pressed element and uuid.
    resetGesture();
}

// Places the editor over the label of the row at rowTop. It starts at 45 pixels plus 20 per
// ancestor: with two ancestors and a width of 300 it runs from x 85 to 279, which is 195 wide as
// both ends count. The caller sets m_nameEditorUuid, from which commitRename finds the layer.
void QLayersScrollArea::placeNameEditor(const std::shared_ptr<Layer>& layer, int rowTop) {
    int ancestors = 0;
    for (std::shared_ptr<Layer> p = layer->parent().lock(); p; p = p->parent().lock())
        ++ancestors;
    const int left = 45 + 20 * ancestors;
    const int right = width() - 21;
    m_nameEditor->setGeometry(left, rowTop, right - left + 1, 26);
    m_nameEditor->setPlainText(QString::fromStdString(layer->label()));
    m_nameEditor->setFocus(Qt::OtherFocusReason);
    m_nameEditor->selectAll();
    m_nameEditor->show();
}

void QLayersScrollArea::mouseDoubleClickEvent(QMouseEvent* event) {
    std::shared_ptr<::Panel> panel;
    Canvas* canvas = nullptr;
    if (!currentCanvas(panel, canvas, false))
        return;
    std::string uuid;
    // Goes in as the scroll offset and is used afterwards as the top of the row that was hit,
    // where the name editor is placed.
    int rowTop = -m_scrollBar->value();
    const int element = m_drawer->currentLayerElement(canvas, canvas->getRootLayerGroup(), kCompact, contentWidth(),
                                                      height(), 0, rowTop, int(event->position().x()),
                                                      int(event->position().y()), uuid, true);
    // The first press of the double-click has already taken the focus and so committed an open
    // rename; the old uuid is no longer needed.
    m_nameEditorUuid = uuid;
    logStream() << "QLayersScrollArea::mouseDoubleClickEvent " << element << " " << uuid << std::endl;
    const std::shared_ptr<Layer> layer = canvas->getLayer(uuid);
    if (!layer)
        return;
    // Makes the text layer current and switches to the text tool with the whole text selected and
    // the cursor at its end. An empty text gets the tool but no selection.
    if (element == CanvasLayerElementText && layer->type() == LayerType::Text) {
        currentWorkspace()->execAndAddUndoPoint(new SetCurrentLayerCommand(panel->uuid(), uuid), "");
        const std::shared_ptr<CanvasToolsSettings>& tools = g_customApplication->canvasToolsSettings();
        tools->setCurrentTool(CanvasToolText);
        if (layer->layerText() && !layer->layerText()->text().empty()) {
            const int length = int(layer->layerText()->text().size());
            tools->setTextCursorPos(length);
            tools->setTextSelectionStart(0);
            tools->setTextSelectionEnd(length);
            layer->layerText()->setNeedsRedraw(true);
        }
        g_customApplication->updateUI_canvasChanged();
        g_customApplication->updateUI_toolsChanged();
    } else if (element == CanvasLayerElementLabel && layer != canvas->getStageLayer()) {
        placeNameEditor(layer, rowTop);
    }
}

// Applies the editor's text to the layer noted at the double-click. An empty or stale uuid finds
// no layer, and nothing happens. On success the editor is refilled from the label, as that is the
// name the layer ended up with.
void QLayersScrollArea::commitRename() {
    std::shared_ptr<::Panel> panel;
    Canvas* canvas = nullptr;
    if (!currentCanvas(panel, canvas, false))
        return;
    // renameLayer runs under this mutex and must not lock it again on the same thread.
    std::lock_guard<std::mutex> lock(panel->canvasIOMutex());
    const std::shared_ptr<Layer> layer = canvas->getLayer(m_nameEditorUuid);
    QWorkspaceWidget* workspace = currentWorkspace();
    if (layer && workspace &&
        workspace->renameLayer(layer, m_nameEditor->toPlainText(), false)) {
        m_nameEditor->setPlainText(QString::fromStdString(layer->label()));
        logStream() << "B update()" << std::endl;
        update();
    }
}

bool QLayersScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_nameEditor)
        return QFrameSkiaSurface::eventFilter(watched, event);
    const bool returnKey = event->type() == QEvent::KeyPress &&
                           (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    // Escape leaves the name as it was, as in every list; the editor's
    // focus-out that the hiding sends then finds no layer to rename.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_nameEditorUuid.clear();
        m_nameEditor->hide();
        update();
        return true;
    }
    const bool ends = returnKey || event->type() == QEvent::FocusOut;
    if (!ends)
        return QFrameSkiaSurface::eventFilter(watched, event);
    logStream() << "QLayersScrollArea::eventFilter " << int(event->type()) << " 1 " << (returnKey ? 1 : 0)
                << std::endl;
    // Hiding a focused editor sends a focus-out that re-enters this filter, so one Return can run
    // commitRename twice, the inner run first. Keep the hide ahead of commitRename and outside its
    // lock: the inner run needs the same mutex.
    m_nameEditor->hide();
    std::shared_ptr<::Panel> panel;
    Canvas* canvas = nullptr;
    if (!currentCanvas(panel, canvas, false))
        return true;
    commitRename();
    // Return is swallowed so that no line break reaches the editor, while a focus-out goes on to
    // it for its own handling.
    return returnKey;
}

void QLayersScrollArea::wheelEvent(QWheelEvent* event) {
    const int amount = wheelScrollPixels(event->pixelDelta(), event->angleDelta());
    if (amount != 0) {
        const int old = m_scrollBar->value();
        m_scrollBar->setValue(old - amount);
        // Moves the open editor by the change the scroll bar really made, not by the amount asked
        // for. At the end of the range the value stays put, and so does the editor.
        if (m_nameEditor->isVisible())
            m_nameEditor->move(m_nameEditor->x(), m_nameEditor->y() + old - m_scrollBar->value());
    }
    event->accept();
}

bool QLayersScrollArea::layersDragEnter(const QMimeData* data, const QObject* source) {
    if (!LayersDragPayload::accepts(data, source))
        return false;
    // Forgets the target of an earlier drag, so that a drop before the first hit reorders nothing.
    m_palette->clearDropTargetUuid();
    if (!m_overlay)
        m_overlay = new Overlay(this);
    m_autoScrollStep = 0;
    return true;
}

void QLayersScrollArea::dragEnterEvent(QDragEnterEvent* event) {
    logStream() << "YdragEnterEvent" << std::endl;
    if (layersDragEnter(event->mimeData(), event->source()))
        event->acceptProposedAction();
}

bool QLayersScrollArea::layersDragMove(const QMimeData* data, const QObject* source, const QPoint& point) {
    if (!LayersDragPayload::accepts(data, source))
        return false;
    m_autoScrollStep = autoScrollStepFor(point.y(), height());
    if (m_autoScrollStep != 0)
        QTimer::singleShot(kAutoScrollIntervalMs, this, &QLayersScrollArea::layerDragScroll);

    std::shared_ptr<::Panel> panel;
    Canvas* canvas = nullptr;
    if (m_overlay && currentCanvas(panel, canvas, false)) {
        // The overlay first covers the whole list and shrinks to the drop rectangle on a hit.
        // Without a hit the full cover stays and the palette's target is left as it was.
        m_overlay->setGeometry(rect());
        m_overlay->show();
        G3D::Rect2D dropRect;
        std::string uuid;
        bool intoGroup = false;
        bool below = false;
        int y = -m_scrollBar->value();
        if (m_drawer->dragLayerRect(dropRect, uuid, intoGroup, below, canvas, canvas->getRootLayerGroup(), kCompact,
                                    width(), 0, y, point.x(), point.y(), true)) {
            m_overlay->setGeometry(int(dropRect.x0()), int(dropRect.y0()), int(dropRect.width()),
                                   int(dropRect.height()));
            m_overlay->show();
            m_palette->setDropTarget(uuid, intoGroup, below);
        }
    }
    return true;
}

void QLayersScrollArea::dragMoveEvent(QDragMoveEvent* event) {
    if (!layersDragMove(event->mimeData(), event->source(), event->position().toPoint()))
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// Re-arms itself while the step is not 0, even at the end of the range. Moving out of the edge
// zones, leaving, dropping or releasing sets the step to 0, and the next tick then ends the chain.
void QLayersScrollArea::layerDragScroll() {
    logStream() << "QLayersScrollArea::layerDragScroll " << m_autoScrollStep << std::endl;
    if (m_autoScrollStep == 0)
        return;
    const int old = m_scrollBar->value();
    m_scrollBar->setValue(old + m_autoScrollStep);
    if (m_scrollBar->value() != old)
        update();
    QTimer::singleShot(kAutoScrollIntervalMs, this, &QLayersScrollArea::layerDragScroll);
}

void QLayersScrollArea::dragLeaveEvent(QDragLeaveEvent*) {
    logStream() << "YdragLeaveEvent" << std::endl;
    m_autoScrollStep = 0;
    if (m_overlay)
        m_overlay->hide();
}

// True means that the data was a layer drag, not that layers moved: an empty target or no layers
// of this panel also give true. The step and overlay are reset before the data is checked, so a
// refused drop cleans up too.
bool QLayersScrollArea::layersDrop(const QMimeData* data, const QObject* source) {
    m_autoScrollStep = 0;
    if (m_overlay)
        m_overlay->hide();
    if (!LayersDragPayload::accepts(data, source))
        return false;
    // Lets the hidden overlay vanish from the screen before the command runs. Other events may run
    // here as well, so the panel and canvas are looked up afterwards.
    QCoreApplication::processEvents();

    std::shared_ptr<::Panel> panel;
    Canvas* canvas = nullptr;
    if (m_palette->dropTargetUuid().empty() || !currentCanvas(panel, canvas, true))
        return true;
    // Layers dragged from another panel are not moved here.
    const std::vector<std::string> uuids = LayersDragPayload::flaggedLayerUuids(data, source, panel->uuid());
    if (uuids.empty())
        return true;
    currentWorkspace()->execAndAddUndoPoint(new ReorderLayersCommand(panel->uuid(), m_palette->dropTargetUuid(),
                                                                     m_palette->dropIntoGroup(), m_palette->dropBelow(),
                                                                     uuids),
                                            "");
    return true;
}

void QLayersScrollArea::dropEvent(QDropEvent* event) {
    if (!LayersDragPayload::accepts(event->mimeData(), event->source())) {
        // Called for its clean-up alone; this relies on accepts refusing null data.
        layersDrop(nullptr, nullptr);
        return;
    }
    event->acceptProposedAction();
    // startDrag refreshes the UI only when the drag ends as a move, so the action is set to that
    // whatever was proposed.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    layersDrop(event->mimeData(), event->source());
}
