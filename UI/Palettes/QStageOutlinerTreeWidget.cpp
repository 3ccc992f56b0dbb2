/*
 * Handles the mouse, keys and drags of the stage tree, working on the current panel's stage and
 * not on the rows themselves. A press in one of the two marker columns starts a sweep: toggleAt
 * flips entries directly so the change shows at once, and the release replaces those flips by one
 * undoable command. A drag carries the uuids of the stage's selection; each move works out the
 * drop target and places the overlay, and the drop re-parents to the target the last move left.
 * Rows are tied to entries by uuid, so each step looks its entry up again.
 */
#include "UI/Palettes/QStageOutlinerTreeWidget.h"

#include "Commands-Qt/Stage/StageEntryCommands.h"
#include "Commands-Qt/Stage/StageEntryPropertyCommands.h"
#include "Commands-Qt/Stage/StageParentingCommands.h"
#include "Commands/Command.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Stage.h"
#include "Core/StageEntry.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/QStageOutlinerPaletteWidget.h"
#include "UI/Palettes/StageEntriesDragPayload.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <cmath>
#include <deque>

namespace {

// The current panel with its loaded stage, or false.
bool currentStage(QWorkspaceWidget*& workspace, std::shared_ptr<::Panel>& panel, Stage*& stage) {
    // The outputs are filled even when the result is false, and one or more may then be null, so
    // use them only after a true result.
    workspace = currentWorkspace();
    panel = workspace ? workspace->panel() : nullptr;
    stage = workspace ? workspace->stage() : nullptr;
    return panel && stage;
}

// Column 0 holds the uuid in its user role. A null item gives an empty string.
std::string rowUuid(const QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole).toString().toStdString() : std::string();
}

const char* const kOutlinerScrollBarStyle =
    "QScrollBar:vertical { border: none; background: #222222; width: 15px; margin: 0px 0px 0px 0px; }\n"
    "QScrollBar::handle:vertical { background: #444444; min-width: 5px; border-radius: 5px; margin: 2px; }\n"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; width: 0px; }\n"
    "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical { height: 0px; width: 0px; }\n"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }\n";

} // namespace

// ------------------------------------------------------------------ overlay

QStageOutlinerTreeWidget::Overlay::Overlay(QWidget* parent) : QWidget(parent) {
    // Without a system background the rows stay visible through the translucent paint, and mouse
    // events pass through to the tree.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QStageOutlinerTreeWidget::Overlay::paintEvent(QPaintEvent*) {
    QColor colour = g_customApplication ? g_customApplication->highlightColor() : QColor(255, 157, 0);
    colour.setAlpha(170);
    QPainter painter(this);
    // In a tree 220 pixels wide w is 219: the top and bottom bars cover 3 to 201 and the right bar
    // 202 to 204, which leaves the last 15 pixels, 205 to 219, to the 15 pixel scroll bar.
    if (framesWholeTree) {
        const int w = width() - 1;
        const int h = height() - 1;
        // Inclusive ranges; the right bar stops where the scroll bar begins.
        auto bar = [&](int x0, int x1, int y0, int y1) { painter.fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), colour); };
        bar(3, w - 18, 0, 2);
        bar(3, w - 18, h - 3, h - 1);
        bar(0, 2, 0, h);
        bar(w - 17, w - 15, 0, h);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(rect(), 4, 4, Qt::AbsoluteSize);
}

// --------------------------------------------------------------------- tree

QStageOutlinerTreeWidget::ToggleZone QStageOutlinerTreeWidget::toggleZone(int width, double x) {
    // For a width of 220, 183 to 219 is visibility and 161 to 181 is lock. Pixel 182 between them
    // belongs to neither, so a press there is an ordinary one.
    const long px = std::lround(x);
    if (px > width - 38 && px < width)
        return ToggleZone::Visibility;
    if (px > width - 60 && px < width - 38)
        return ToggleZone::Locked;
    return ToggleZone::None;
}

QStageOutlinerTreeWidget::QStageOutlinerTreeWidget(QWidget* parent, QStageOutlinerPaletteWidget* palette)
    : QTreeWidget(parent), m_palette(palette) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Move is only what the drag proposes; dropEvent replaces it before the drag ends.
    setDefaultDropAction(Qt::MoveAction);
    verticalScrollBar()->setStyleSheet(QLatin1String(kOutlinerScrollBarStyle));
}

// Item rectangles are in viewport coordinates, but the overlay is a child of the tree itself, so
// they are shifted by the viewport's offset.
QRect QStageOutlinerTreeWidget::viewToTree(const QRect& r) const { return r.translated(viewport()->pos()); }

// Changes the entry without a command and records its new value, which the release needs to undo
// the flip and build the command. The uuid is copied from the item first because the refresh at
// the end rebuilds the rows, after which the item pointer must not be used.
bool QStageOutlinerTreeWidget::toggleAt(const QPoint& position) {
    QWorkspaceWidget* workspace = nullptr;
    std::shared_ptr<::Panel> panel;
    Stage* stage = nullptr;
    QTreeWidgetItem* item = itemAt(position);
    if (!item || !currentStage(workspace, panel, stage))
        return false;
    const std::string uuid = rowUuid(item);
    const std::shared_ptr<StageEntry> entry = stage->stageEntry(uuid, true);
    if (!entry)
        return false;
    // False here means a lock sweep, so the caller must have set the sweep flags before. An entry
    // already in the map is left alone, otherwise moving back over a row, or just within it, would
    // flip it again.
    if (m_togglingVisibility) {
        if (m_visibilityToggles.count(uuid))
            return false;
        const bool visible = !entry->visibility();
        m_visibilityToggles[uuid] = visible;
        entry->setVisibility(visible);
    } else {
        if (m_lockedToggles.count(uuid))
            return false;
        const bool locked = !entry->locked();
        m_lockedToggles[uuid] = locked;
        entry->setLocked(locked);
    }
    if (m_palette)
        m_palette->updateUI();
    return true;
}

// Each press starts with empty sweep records. A press on a row in a marker column is kept from the
// base class, so it neither selects the row nor begins a drag; a press elsewhere, or below the
// last row, is handled as in a plain tree.
void QStageOutlinerTreeWidget::mousePressEvent(QMouseEvent* event) {
    if (!isVisible())
        return;
    m_togglingVisibility = false;
    m_togglingLocked = false;
    m_visibilityToggles.clear();
    m_lockedToggles.clear();
    const QPoint position = event->position().toPoint();
    const ToggleZone zone = toggleZone(width(), event->position().x());
    if (!itemAt(position) || zone == ToggleZone::None) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    m_togglingVisibility = zone == ToggleZone::Visibility;
    m_togglingLocked = zone == ToggleZone::Locked;
    // With selection off, moves passed to the base class during the sweep cannot select the rows
    // they cross.
    setSelectionMode(QAbstractItemView::NoSelection);
    m_focusPolicyBeforeToggle = focusPolicy();
    setFocusPolicy(Qt::NoFocus);
    toggleAt(position);
}

// The column pressed first fixes what the sweep changes: straying into the other column flips
// nothing. Moves that flip no entry go on to the base class.
void QStageOutlinerTreeWidget::mouseMoveEvent(QMouseEvent* event) {
    if (m_togglingVisibility || m_togglingLocked) {
        const ToggleZone own = m_togglingVisibility ? ToggleZone::Visibility : ToggleZone::Locked;
        if (toggleZone(width(), event->position().x()) == own && toggleAt(event->position().toPoint()))
            return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

// Ends a sweep or an ordinary press. The map matching the pressed column holds the flips; three
// rows swept in the visibility column, for example, become three commands inside one compound.
void QStageOutlinerTreeWidget::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasToggling = m_togglingVisibility || m_togglingLocked;
    QWorkspaceWidget* workspace = nullptr;
    std::shared_ptr<::Panel> panel;
    Stage* stage = nullptr;
    if (wasToggling && currentStage(workspace, panel, stage)) {
        // The sweep changed the entries directly; put them back and let one
        // command make the change again, so the sweep is one undo step.
        std::deque<Command*> commands;
        for (const auto& [uuid, visible] : m_visibilityToggles) {
            if (const std::shared_ptr<StageEntry> entry = stage->stageEntry(uuid, true)) {
                // Each record came from a flip, so its opposite is the value before the sweep.
                // Restoring it first lets the command start from the true old state.
                entry->setVisibility(!visible);
                commands.push_back(new SetEntryVisibilityCommand(panel->uuid(), uuid, visible));
            }
        }
        for (const auto& [uuid, locked] : m_lockedToggles) {
            if (const std::shared_ptr<StageEntry> entry = stage->stageEntry(uuid, true)) {
                entry->setLocked(!locked);
                commands.push_back(new SetEntryLockedCommand(panel->uuid(), uuid, locked));
            }
        }
        if (!commands.empty())
            workspace->execAndAddUndoPoint(
                new CompoundCommand(commands, "Set Stage Entry Visibility/Locked", false), "");
    }
    // Runs after every release, sweep or not, and before the base class sees the event.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The saved policy is current only if this press began a sweep; after an ordinary press it
    // would be a stale value.
    if (wasToggling)
        setFocusPolicy(m_focusPolicyBeforeToggle);
    m_togglingVisibility = false;
    m_togglingLocked = false;
    m_visibilityToggles.clear();
    m_lockedToggles.clear();
    QTreeWidget::mouseReleaseEvent(event);
}

void QStageOutlinerTreeWidget::keyPressEvent(QKeyEvent* event) {
    // The tree has no keyboard navigation and no key that starts editing.
    event->accept();
    // Deletion takes the stage's selection, not the tree's selected rows. Other keys end here,
    // already accepted, so they do not travel on to the parent widget.
    if (event->key() != Qt::Key_Delete && event->key() != Qt::Key_Backspace)
        return;
    QWorkspaceWidget* workspace = nullptr;
    std::shared_ptr<::Panel> panel;
    Stage* stage = nullptr;
    if (currentStage(workspace, panel, stage))
        workspace->execAndAddUndoPoint(new DeleteGeometryCommand(panel->uuid(), stage->stageEntriesSelected()), "");
}

QStringList QStageOutlinerTreeWidget::mimeTypes() const {
    logStream() << "SmimeTypes" << std::endl;
    return {QString::fromLatin1(StageEntriesDragPayload::kMimeType)};
}

QMimeData* QStageOutlinerTreeWidget::mimeData(const QList<QTreeWidgetItem*>&) const {
    logStream() << "SmimeData" << std::endl;
    // The drag carries the stage's selection, whichever rows were dragged.
    QWorkspaceWidget* workspace = nullptr;
    std::shared_ptr<::Panel> panel;
    Stage* stage = nullptr;
    // With null data the view starts no drag.
    if (!currentStage(workspace, panel, stage))
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(StageEntriesDragPayload::kMimeType),
                  StageEntriesDragPayload::write(stage->stageEntriesSelected()));
    return data;
}

// Returning true makes the event handler accept the drag, which Qt requires before it sends this
// widget any moves. The source is null for a drag from another program.
bool QStageOutlinerTreeWidget::entriesDragEnter(const QMimeData* data, const QObject* source) {
    logStream() << "SdragEnterEvent" << std::endl;
    if (!data)
        return false;
    logStream() << "DRAG  " << (data->formats().isEmpty() ? std::string() : data->formats().front().toStdString())
                << std::endl;
    // Only a drag that started in this program; another's payload is not ours.
    if (!source || !data->hasFormat(QString::fromLatin1(StageEntriesDragPayload::kMimeType)))
        return false;
    // Created by the first drag that is accepted and reused afterwards; as a child of the tree it
    // is deleted with it.
    if (!m_overlay)
        m_overlay = new Overlay(this);
    m_hoverItemUuid.clear();
    return true;
}

// The target is cleared before anything else, so each path that names no row leaves it empty, and
// a drop there goes to the stage root.
bool QStageOutlinerTreeWidget::entriesDragMove(const QMimeData* data, const QObject* source, const QPoint& position) {
    logStream() << "SdragMoveEvent" << std::endl;
    m_dropTargetUuid.clear();
    if (!source || !data || !data->hasFormat(QString::fromLatin1(StageEntriesDragPayload::kMimeType)) || !m_overlay)
        return false;
    QTreeWidgetItem* item = itemAt(position);
    if (!item) {
        m_overlay->setGeometry(rect());
        m_overlay->framesWholeTree = true;
        if (!m_hoverItemUuid.empty()) {
            m_overlay->hide();
            m_hoverItemUuid.clear();
        }
    } else {
        const std::string uuid = rowUuid(item);
        QWorkspaceWidget* workspace = nullptr;
        std::shared_ptr<::Panel> panel;
        Stage* stage = nullptr;
        std::shared_ptr<StageEntry> entry;
        if (currentStage(workspace, panel, stage)) {
            const auto found = stage->stageEntries().find(uuid);
            if (found != stage->stageEntries().end())
                entry = found->second;
        }
        // Camera rows name no entry: the drop goes to the root, and the
        // indicator stays where the last move put it.
        if (entry) {
            logStream() << entry->label() << " " << uuid << std::endl;
            const QRect r = visualItemRect(item);
            // A pointer on the row's line can still lie outside its rectangle, as in the
            // indentation to its left. Inside, the entry becomes the new parent; outside, the drop
            // goes beside it, to the entry's own parent.
            if (r.contains(position)) {
                m_overlay->setGeometry(viewToTree(r.adjusted(2, 2, -2, -2)));
                m_overlay->framesWholeTree = false;
                m_dropTargetUuid = uuid;
                logStream() << "itemUuid " << m_dropTargetUuid << std::endl;
            } else if (!entry->parent() || !entry->parent()->parent()) {
                // An entry whose parent has no parent sits directly under the root, so the root is
                // the target and the whole tree is framed.
                m_overlay->setGeometry(rect());
                m_overlay->framesWholeTree = true;
            } else if (QTreeWidgetItem* parentItem = item->parent()) {
                m_overlay->setGeometry(viewToTree(visualItemRect(parentItem).adjusted(2, 2, -2, 0)));
                m_overlay->framesWholeTree = false;
                m_dropTargetUuid = rowUuid(parentItem);
                logStream() << "parentUuid " << m_dropTargetUuid << std::endl;
            }
        }
        if (uuid != m_hoverItemUuid) {
            m_overlay->hide();
            m_hoverItemUuid = uuid;
        }
    }
    // Raised above the viewport, and repainted explicitly because framesWholeTree is a plain field
    // whose change triggers no paint.
    m_overlay->raise();
    m_overlay->show();
    m_overlay->update();
    return true;
}

void QStageOutlinerTreeWidget::entriesDragLeave() {
    logStream() << "SdragLeaveEvent" << std::endl;
    if (m_overlay)
        m_overlay->hide();
}

// Uses the target left by the last entriesDragMove and does not look at the drop position. The
// overlay is hidden before the checks, so a refused drop leaves no indicator behind.
bool QStageOutlinerTreeWidget::entriesDrop(const QMimeData* data, const QObject* source) {
    logStream() << "SdropEvent " << m_dropTargetUuid << std::endl;
    QCoreApplication::processEvents();
    if (m_overlay)
        m_overlay->hide();
    QWorkspaceWidget* workspace = nullptr;
    std::shared_ptr<::Panel> panel;
    Stage* stage = nullptr;
    const QString type = QString::fromLatin1(StageEntriesDragPayload::kMimeType);
    if (!source || !data || !data->hasFormat(type) || !currentStage(workspace, panel, stage))
        return false;
    std::deque<std::string> uuids;
    // The entries to move come from the payload, not from the selection at the time of the drop. A
    // payload that cannot be read runs no command.
    if (!StageEntriesDragPayload::read(data->data(type), uuids)) {
        logStream() << "QStageOutlinerTreeWidget::dropEvent refused a malformed payload" << std::endl;
        return false;
    }
    logStream() << "selectionCount In " << uuids.size() << std::endl;
    // The command passes over uuids that name no entry of this stage.
    workspace->execAndAddUndoPoint(new ChangeStageObjectParentingCommad(panel->uuid(), uuids, m_dropTargetUuid, true),
                                   "");
    return true;
}

void QStageOutlinerTreeWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (entriesDragEnter(event->mimeData(), event->source()))
        event->acceptProposedAction();
}

void QStageOutlinerTreeWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (entriesDragMove(event->mimeData(), event->source(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void QStageOutlinerTreeWidget::dragLeaveEvent(QDragLeaveEvent*) { entriesDragLeave(); }

void QStageOutlinerTreeWidget::dropEvent(QDropEvent* event) {
    // The tree moves no rows itself, and the source must remove nothing.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    entriesDrop(event->mimeData(), event->source());
}
