/*
 * Moves panels between the waste bin and the panel views by drag and drop, in both directions.
 * Going out, a press stores the pointer position, a move beyond kDragDistance calls startDrag, and
 * that packs the waste-bin ids of the selected rows into a QDrag. Coming in, the Qt drag handlers
 * pass the mime data and its source to panelsDragEnter, panelsDragMove and panelsDrop, which share
 * the hasPanels test and one overlay. A drop hands the uuids to the panel manager and doesn't
 * touch the rows of this tree itself.
 */
#include "UI/Palettes/QWasteBinTreeWidget.h"

#include "Base/FileSystem.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/PanelWasteBin.h"
#include "Core/Project.h"
#include "UI/Palettes/PanelDragPayload.h"
#include "UI/QCustomApplication.h"
#include "UI/QPanelUtils.h"
#include "UI/QProjectPanelManager.h"
#include "UI/QtUtils.h"

#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// The panel of a waste-bin entry with its header: the entry's own while an
// undo can still bring it back, else read from its file in the waste bin.
std::shared_ptr<::Panel> wastePanelHeader(const WastePanel& record)
{
    if (record.panel)
        return record.panel;
    // Null without an application, a manager or a file name that passes isSingleName, so a name
    // that fails the test is never joined to the folder path.
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    // The file name comes from the restore information on disk.
    if (!manager || !G3D::FilePath::isSingleName(record.filenameInWasteBin))
        return nullptr;
    auto panel = std::make_shared<::Panel>();
    panel->setCurrentFilePath(G3D::FilePath::concat(manager->wasteBinFolder(), record.filenameInWasteBin));
    // The error text is dropped here: a header that fails to load reaches startDrag only as null,
    // which cancels the drag.
    std::string errors;
    return panel->loadHeader(errors) ? panel : nullptr;
}

// Halves away from zero, as the press position is kept.
QPoint roundedGlobal(const QMouseEvent* event)
{
    // Negative halves move away from zero too: 10.5 gives 11 and -10.5 gives -11. Global
    // coordinates can be negative on a screen to the left of the primary one.
    const QPointF global = event->globalPosition();
    return QPoint(int(std::lround(global.x())), int(std::lround(global.y())));
}

// One sheet serves both scroll bars, so it sets width and height alike and hides the arrows of
// both directions.
const char* const kWasteBinScrollBarStyle =
    "QScrollBar { border: none; background: #222222; width: 15px; height: 15px; margin: 0px; }"
    "QScrollBar::handle { background: #444444; min-width: 5px; min-height: 5px; border-radius: 5px; "
    "margin: 2px; }"
    "QScrollBar::add-line, QScrollBar::sub-line { border: none; width: 0px; height: 0px; }"
    "QScrollBar::up-arrow, QScrollBar::down-arrow, QScrollBar::left-arrow, QScrollBar::right-arrow "
    "{ border: none; width: 0px; height: 0px; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }";

// Panels dragged from this application's panel views only.
bool hasPanels(const QMimeData* data, const QObject* source)
{
    // Only the presence of the format is tested. The content is first parsed in panelsDrop, so a
    // drag can be accepted all the way and its drop still move nothing.
    return source && data && data->hasFormat(QLatin1String(PanelDragPayload::kPanelsMimeType));
}

} // namespace

QWasteBinTreeWidget::QWasteBinTreeWidget(QWidget* parent, QWasteBinPaletteWidget* palette)
    : QTreeWidget(parent), m_palette(palette)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    verticalScrollBar()->setStyleSheet(QLatin1String(kWasteBinScrollBarStyle));
    horizontalScrollBar()->setStyleSheet(QLatin1String(kWasteBinScrollBarStyle));
}

void QWasteBinTreeWidget::mousePressEvent(QMouseEvent* event)
{
    if (isVisible()) {
        m_pressed = true;
        // Rounded the same way as in mouseMoveEvent, so that the difference of the two points is
        // the movement in whole pixels.
        m_pressPosition = roundedGlobal(event);
    }
    QtUtils::selectPressedRow(*this, *event);
    QTreeWidget::mousePressEvent(event);
}

void QWasteBinTreeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    QTreeWidget::mouseReleaseEvent(event);
}

void QWasteBinTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed && currentItem()) {
        const QPoint moved = roundedGlobal(event) - m_pressPosition;
        // Straight-line distance, compared strictly: a move of (8, 0) gives 8 and starts nothing,
        // while (6, 6) gives about 8.49 and starts a drag.
        const float distance = std::sqrt(float(moved.x()) * float(moved.x()) + float(moved.y()) * float(moved.y()));
        if (distance > kDragDistance)
            startDrag();
    }
    QTreeWidget::mouseMoveEvent(event);
}

// Builds and runs one drag for the selected rows; the id of a row is the UserRole data of its
// column 0. Nothing starts without an open project that has a waste bin, or when the single
// selected row has no record or no readable header.
void QWasteBinTreeWidget::startDrag()
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    if (!project || !project->panelWasteBin())
        return;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    std::vector<std::string> ids;
    for (QTreeWidgetItem* item : selected)
        ids.push_back(item->data(0, Qt::UserRole).toString().toStdString());
    const float ratio = QCustomApplication::devicePixelRatio(this);

    // The unique_ptr frees the drag on the early return below, when no panel can be had for the
    // preview.
    auto drag = std::make_unique<QDrag>(this);
    if (ids.size() == 1) {
        const std::shared_ptr<WastePanel> record = project->panelWasteBin()->wastePanel(ids.front());
        const std::shared_ptr<::Panel> panel = record ? wastePanelHeader(*record) : nullptr;
        if (!panel)
            return;
        // The preview is 200 wide and its height follows the canvas: 1000 by 500 gives 500 / 1000
        // * 200 = 100. A canvas without width gives height 0 instead of a division by zero.
        const int width = panel->canvasWidth();
        const int height =
            width > 0 ? int(float(panel->canvasHeight()) / float(width) * 200.0f) : 0;
        drag->setPixmap(QPanelUtils::generateDragPreview(project, panel, 200, height, 216, ratio, nullptr));
        drag->setHotSpot(QPoint(10, 10));
    } else {
        // With a count other than one, the drag picture is a text label, grabbed from a widget
        // that is never shown. The layout and the QLabel belong to that widget and go with it at
        // the end of this branch.
        auto label = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(label.get());
        layout->setSpacing(8);
        layout->setContentsMargins(24, 16, 24, 16);
        label->setStyleSheet(
            QStringLiteral("color: rgb(200, 200, 200); background: rgb(80, 80, 80); font-size: 10px;"));
        layout->addWidget(new QLabel(QString::number(ids.size()) + QStringLiteral(" Waste Bin Panels")));
        QPixmap pixmap = label->grab();
        pixmap.setDevicePixelRatio(ratio);
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(10, 16));
    }
    logStream() << "Drag WastePanel " << ids.size() << "\n";
    // The drag takes ownership of the mime data in setMimeData, so it isn't deleted here.
    auto* data = new QMimeData();
    data->setData(QLatin1String(PanelDragPayload::kWastePanelsMimeType), PanelDragPayload::write(ids));
    drag->setMimeData(data);
    // The mime data and picture must be set by now. The default exec returns only when the drag is
    // over, so mouseMoveEvent waits in startDrag until then.
    if (m_dragRunner)
        m_dragRunner(*drag);
    else
        drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void QWasteBinTreeWidget::keyPressEvent(QKeyEvent* event)
{
    // Consumed: no navigation or type-ahead in this list.
    event->accept();
}

bool QWasteBinTreeWidget::panelsDragEnter(const QMimeData* data, const QObject* source)
{
    if (!hasPanels(data, source))
        return false;
    // Made once and kept for later drags; it stays as it is until the first move gives it a size
    // and shows it.
    if (!m_overlay)
        m_overlay = new Overlay(viewport());
    return true;
}

bool QWasteBinTreeWidget::panelsDragMove(const QMimeData* data, const QObject* source)
{
    if (!hasPanels(data, source))
        return false;
    // Made here as well, so that a move doesn't depend on an enter having come first.
    if (!m_overlay)
        m_overlay = new Overlay(viewport());
    // Taken anew on each move: the viewport may have been resized, and panelsDrop leaves the
    // overlay with an empty rectangle.
    m_overlay->setGeometry(viewport()->rect());
    m_overlay->frameMode = true;
    m_overlay->show();
    m_overlay->update();
    return true;
}

bool QWasteBinTreeWidget::panelsDrop(const QMimeData* data, const QObject* source)
{
    // The marker is taken down before any test, so a refused drop clears it too.
    if (m_overlay) {
        m_overlay->setGeometry(QRect());
        m_overlay->frameMode = false;
        m_overlay->hide();
    }
    if (!hasPanels(data, source))
        return false;
    const std::vector<std::string> uuids =
        PanelDragPayload::flaggedUuids(data->data(QLatin1String(PanelDragPayload::kPanelsMimeType)));
    if (uuids.empty())
        return false;
    // The application hands out the manager by a base type, so a missing manager and one of
    // another kind both end as null and refuse the drop.
    auto* manager = g_customApplication
                        ? dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager())
                        : nullptr;
    if (!manager)
        return false;
    manager->removePanels(uuids, true, true);
    // True means that the uuids were handed over; no outcome of removePanels is looked at.
    return true;
}

void QWasteBinTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    logStream() << "WdragEnterEvent\n";
    // The base class handler isn't called here, nor in the move, leave and drop handlers, so the
    // tree's built-in item dropping doesn't run.
    if (panelsDragEnter(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void QWasteBinTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    logStream() << "WdragMoveEvent\n";
    if (panelsDragMove(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void QWasteBinTreeWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    logStream() << "WdragLeaveEvent\n";
    // Hiding is enough: the next panelsDragMove sets geometry and frame mode again before it shows
    // the overlay.
    if (m_overlay)
        m_overlay->hide();
    event->accept();
}

void QWasteBinTreeWidget::dropEvent(QDropEvent* event)
{
    logStream() << "WdropEvent \n";
    // Never a completed move for the dragging view: it must not delete.
    event->setDropAction(Qt::IgnoreAction);
    // Plain accept() keeps the action set above, where acceptProposedAction() would put the
    // proposed one back.
    event->accept();
    // The answer isn't needed, since the event is accepted with IgnoreAction whether or not panels
    // were moved.
    panelsDrop(event->mimeData(), event->source());
}

QMimeData* QWasteBinTreeWidget::mimeData(const QList<QTreeWidgetItem*>&) const
{
    // The tree's own item dragging stays off; mouseMoveEvent starts drags.
    logStream() << "WmimeData\n";
    // Qt's item view gives up its own drag when it gets no mime data, so the base mouseMoveEvent
    // can't start a second drag beside startDrag.
    return nullptr;
}
