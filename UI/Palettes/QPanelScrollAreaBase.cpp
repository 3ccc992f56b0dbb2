/*
 * Handles input for a scrolling view of the project's panels as cells: selection, in-place
 * editing, dragging out and dropping in. m_layout holds cell positions in content coordinates, and
 * cellRect turns them into view coordinates for hit tests and editors. A press records what was
 * hit, the move turns it into a rubber band or a drag, and the release into a selection. An editor
 * belongs to the panel in m_editingPanelUuid, which must be set before it opens; while
 * m_editingField is not 0, a press just closes it. Drops go to m_dropIndex, set during the drag
 * moves.
 */
#include "UI/Palettes/QPanelScrollAreaBase.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/Drawing/DrawSkiaThumbnails.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "Commands-Qt/PanelOrderCommands.h"
#include "Commands-Qt/PanelSelectionCommands.h"
#include "Commands-Qt/PanelTextUndoPoint.h"
#include "Base/FileSystem.h"
#include "Commands/Canvas/GroupDuplicateLayerCommands.h"
#include "Commands/Canvas/LayerImportCommands.h"
#include "Commands/Command.h"
#include "Core/AssetEntry.h"
#include "Core/Canvas.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/LayersDragPayload.h"
#include "UI/Palettes/PaletteContext.h"
#include "UI/Palettes/PaletteGeometry.h"
#include "UI/Palettes/PanelDragPayload.h"
#include "UI/Palettes/TimelineDragPayload.h"
#include "UI/Palettes/QPanelPaletteWidgetBase.h"
#include "UI/QCustomApplication.h"
#include "UI/QPanelUtils.h"
#include "UI/QProjectPanelManager.h"
#include "UI/Workspaces/CanvasAssetsPayload.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <set>

namespace {

// Internal payloads count only when the drag started in this application.
bool hasInternal(const QMimeData* data, const QObject* source, const char* type)
{
    return source && data && data->hasFormat(type);
}

// Interval of both scroll chains, panelScroll during a drop drag and dragScroll during a rubber
// band: ten steps a second.
constexpr int kScrollTickMs = 100;

// The asset-library kinds this view takes, beside its own panels and layers.
const char* const kAssetInsertTypes[] = {TimelineDragPayload::kAssetPanelMimeType, CanvasAssetsPayload::kMimeType};
// The mixed assets type is in both lists because such a payload can hold panels as well as images.
// The drop handlers sort out the entries with assetKeys.
const char* const kAssetIntoTypes[] = {TimelineDragPayload::kAssetImageMimeType,
                                       TimelineDragPayload::kAssetLayeredImageMimeType, CanvasAssetsPayload::kMimeType};

bool hasAny(const QMimeData* data, const QObject* source, const char* const* types, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (hasInternal(data, source, types[i]))
            return true;
    return false;
}

// The keys of the wanted kinds a payload carries: single-key payloads of the
// listed types, and the entries of a mixed assets payload whose type is
// wanted (the others counted as ignored). False for an unreadable payload.
bool assetKeys(const QMimeData& data, std::initializer_list<const char*> singles,
               std::initializer_list<AssetEntryType> wanted, std::vector<std::string>& keys, int& ignored)
{
    keys.clear();
    ignored = 0;
    for (const char* type : singles) {
        if (!data.hasFormat(type))
            continue;
        std::string key;
        // One unreadable key rejects the whole payload, even when keys were already collected, so
        // callers must not use the list after a false return.
        if (!TimelineDragPayload::readAssetKey(data.data(type), key))
            return false;
        keys.push_back(key);
    }
    if (data.hasFormat(CanvasAssetsPayload::kMimeType)) {
        std::vector<CanvasAssetsPayload::Entry> entries;
        if (!CanvasAssetsPayload::read(data.data(CanvasAssetsPayload::kMimeType), entries))
            return false;
        for (const CanvasAssetsPayload::Entry& entry : entries) {
            // An unwanted entry is counted, not refused: two images and a panel dropped for images
            // give two keys and ignored = 1.
            const AssetEntryType type = AssetEntry::stringToType(entry.typeName);
            if (std::find(wanted.begin(), wanted.end(), type) != wanted.end())
                keys.push_back(entry.path);
            else
                ++ignored;
        }
    }
    return true;
}

void warnIgnored(QWorkspaceWidget& workspace, int ignored, size_t kept)
{
    // With nothing kept there is no import to comment on; the handler then returns false and
    // dropEvent shows its own message.
    if (ignored == 0 || kept == 0)
        return;
    QMessageBox box(QMessageBox::Warning, QPanelScrollAreaBase::tr("Warning"),
                    QString::number(ignored) +
                        QPanelScrollAreaBase::tr(" Assets ignored.\n\nUnsupported type for destination."),
                    QMessageBox::Ok);
    workspace.runMessageBox(box);
}

// The four texts of a panel by editing field (3 action .. 6 notes).
const std::string& panelText(const Panel& panel, int field)
{
    // The field numbers equal the show flags of the palette, ShowAction 3 to ShowNotes 6. Anything
    // else ends up at the notes.
    switch (field) {
    case 3:
        return panel.actionText();
    case 4:
        return panel.dialogueText();
    case 5:
        return panel.cameraText();
    default:
        return panel.notesText();
    }
}

void setPanelText(Panel& panel, int field, const std::string& text)
{
    // Must pair each number with the same text as panelText, because completeTextEdit compares
    // through one and writes through the other.
    switch (field) {
    case 3:
        panel.setActionText(text);
        break;
    case 4:
        panel.setDialogueText(text);
        break;
    case 5:
        panel.setCameraText(text);
        break;
    default:
        panel.setNotesText(text);
        break;
    }
}

// Indexed by field - FieldAction, so field 4 is entry 1, DialogueText.
const char* const kTextEditTypes[4] = {"ActionText", "DialogueText", "CameraText", "NotesText"};

} // namespace

// ---------------------------------------------------------------- overlay

QPanelScrollAreaBase::Overlay::Overlay(QWidget* parent) : QWidget(parent)
{
    // The overlay lies over the cells while the mouse is in use; letting the mouse through keeps
    // move and release events going to the scroll area beneath.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QPanelScrollAreaBase::Overlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor colour = g_customApplication ? g_customApplication->highlightColor() : QColor(40, 120, 220);
    colour.setAlpha(170);
    painter.fillRect(rect(), colour);
    colour.setAlpha(255);
    painter.setPen(QPen(colour, 2));
    // The pen is 2 wide, so the frame is drawn one pixel in from the edge to keep it from being
    // clipped.
    painter.drawRect(QRect(QPoint(1, 1), QPoint(width() - 2, height() - 2)));
}

// ---------------------------------------------------------------- construction

QPanelScrollAreaBase::QPanelScrollAreaBase(QPanelPaletteWidgetBase* palette)
    : QFrameSkiaSurface(palette), m_palette(palette), m_thumbnails(std::make_shared<DrawSkiaThumbnails>())
{
    // One set of editors serves every cell: they are created hidden and moved over the cell being
    // edited by updateEditingTextFieldGeo.
    m_titleLineEdit = new QLineEdit(this);
    m_timeLineEdit = new QLineEdit(this);
    // Three digits match the limit of 999 in completeTimeLineEdit.
    m_timeLineEdit->setMaxLength(3);
    for (QLineEdit* edit : {m_titleLineEdit, m_timeLineEdit}) {
        edit->hide();
        edit->installEventFilter(this);
    }
    for (QTextEdit*& edit : m_textEdits) {
        edit = new QTextEdit(this);
        edit->hide();
        edit->installEventFilter(this);
    }
    // A line edit reports its end itself, on Return or loss of focus. The text edits have no such
    // signal; they are completed by eventFilter or by completeEditingTextField.
    connect(m_titleLineEdit, &QLineEdit::editingFinished, this, &QPanelScrollAreaBase::setTitleLineEdit);
    connect(m_timeLineEdit, &QLineEdit::editingFinished, this, &QPanelScrollAreaBase::setTimeLineEdit);
    setStyleSheet("QTextEdit { font-size: 11px; }"
                  "QFrame { background-color: #222222; }"
                  "QScrollBar::handle:horizontal { background-color: #444444; min-height: 4px; border-radius: 2px; "
                  "margin: 3px 1px 1px 1px; }");
}

QPanelScrollAreaBase::~QPanelScrollAreaBase() = default;

// Converts a cell from content to view coordinates: x 500 with a view offset of 460 gives 40. The
// result may lie outside the view. An index without a layout entry gives a null rectangle, which
// contains no point.
QRect QPanelScrollAreaBase::cellRect(int index) const
{
    if (index < 0 || size_t(index) >= m_layout.x.size() || size_t(index) >= m_layout.y.size())
        return QRect();
    return QRect(m_layout.x[size_t(index)] - m_viewOffsetX, m_layout.y[size_t(index)] - m_viewOffsetY,
                 m_palette->widgetWidth(), m_palette->widgetHeight());
}

// One overlay, made at first use, is shared by the rubber band and the drop marker. Raising it
// puts it above the editors, which are also children of this view.
void QPanelScrollAreaBase::showOverlay(const QRect& rect)
{
    if (!m_overlay)
        m_overlay = new Overlay(this);
    m_overlay->setGeometry(rect);
    m_overlay->show();
    m_overlay->raise();
}

// The point is kept so that dragScroll can redraw the band while the mouse stands still. The
// corners are sorted, so the band can be pulled any way: anchor (200,150) and point (120,180) give
// (120,150) to (200,180).
void QPanelScrollAreaBase::updateDragOverlay(const QPoint& point)
{
    m_rubberPoint = point;
    if (m_rubberBand)
        showOverlay(QRect(QPoint(std::min(m_rubberAnchor.x(), point.x()), std::min(m_rubberAnchor.y(), point.y())),
                          QPoint(std::max(m_rubberAnchor.x(), point.x()), std::max(m_rubberAnchor.y(), point.y()))));
}

// ---------------------------------------------------------------- in-place editors

void QPanelScrollAreaBase::hideEditingTextField()
{
    // Hides without saving; whoever wants the text kept calls a complete method first.
    m_titleLineEdit->hide();
    m_timeLineEdit->hide();
    for (QTextEdit* edit : m_textEdits)
        edit->hide();
}

void QPanelScrollAreaBase::setLineSpacing(QTextEdit* edit, double percent)
{
    // textCursor returns a copy, so selecting the whole document on it formats each block without
    // changing the selection the user sees.
    QTextCursor cursor = edit->textCursor();
    cursor.clearSelection();
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
}

// Opens one text field over a cell. The caller must already have put the panel's uuid in
// m_editingPanelUuid, because the text is later written to the panel found by that uuid, not by
// this index.
void QPanelScrollAreaBase::showTextEdit(int index, int field)
{
    hideEditingTextField();
    Project* project = openProject();
    std::shared_ptr<::Panel> panel = project && index >= 0 ? project->panel(size_t(index)) : nullptr;
    QTextEdit* edit = textEdit(field);
    if (!panel || !m_scrollBar || !edit)
        return;
    edit->setPlainText(QString::fromStdString(panelText(*panel, field)));
    edit->setAlignment(Qt::AlignLeft);
    // Line spacing belongs to the text's blocks, so it is set after the text.
    setLineSpacing(edit, 80);
    edit->selectAll();
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    m_editingField = field;
    // Comes after show, since only visible editors are placed.
    updateEditingTextFieldGeo(index);
}

// Closes the editor and writes its text if it changed. Being visible is the sign that the editor
// is open, so calling this for a closed field does nothing.
void QPanelScrollAreaBase::completeTextEdit(int field, std::shared_ptr<::Panel> panel)
{
    QTextEdit* edit = textEdit(field);
    if (!edit || !edit->isVisible())
        return;
    edit->hide();
    const std::string text = edit->toPlainText().toStdString();
    // Without a panel or a workspace the typed text is dropped.
    if (!panel || !currentWorkspace() || text == panelText(*panel, field))
        return;
    // Recorded before the write, while the panel still holds the old text. Field 6 gives
    // NotesText.
    PanelTextUndoPoint::record(panel->uuid(), kTextEditTypes[field - FieldAction]);
    setPanelText(*panel, field, text);
    panel->setChangedSinceSave(true);
    g_customApplication->updateUI_panelChanged();
}

// Starts at the first text field at the earliest, so from the title the time field is skipped.
// With just dialogue and notes shown, the title leads to 4, 4 to 6, and 6 to FieldNone.
int QPanelScrollAreaBase::nextShownField(int field) const
{
    for (int next = std::max(field + 1, int(FieldAction)); next <= FieldNotes; ++next) {
        if (m_palette->showFlag(QPanelPaletteWidgetBase::ShowFlag(next)))
            return next;
    }
    return FieldNone;
}

// FieldNone opens nothing, so callers can pass on the result of nextShownField unchecked.
void QPanelScrollAreaBase::openField(int index, int field)
{
    if (field == FieldTitle)
        showTitleLineEdit(index);
    else if (field >= FieldAction)
        showTextEdit(index, field);
}

void QPanelScrollAreaBase::showTitleLineEdit(int index)
{
    hideEditingTextField();
    Project* project = openProject();
    std::shared_ptr<::Panel> panel = project && index >= 0 ? project->panel(size_t(index)) : nullptr;
    if (!panel || !m_scrollBar)
        return;
    m_titleLineEdit->setText(QString::fromStdString(panel->name()));
    m_titleLineEdit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_titleLineEdit->selectAll();
    m_titleLineEdit->show();
    m_titleLineEdit->setFocus(Qt::OtherFocusReason);
    // A value other than 0 tells the mouse handlers that an editor is open.
    m_editingField = 1;
    updateEditingTextFieldGeo(index);
}

void QPanelScrollAreaBase::showTimeLineEdit(int index)
{
    hideEditingTextField();
    Project* project = openProject();
    std::shared_ptr<::Panel> panel = project && index >= 0 ? project->panel(size_t(index)) : nullptr;
    // The duration is kept in the project settings under the panel's uuid, so without settings
    // there is nothing to show.
    if (!panel || !m_scrollBar || !project->settings())
        return;
    m_timeLineEdit->setText(QString::number(project->settings()->customTimingPanelDuration(panel->uuid())));
    m_timeLineEdit->setAlignment(Qt::AlignRight);
    m_timeLineEdit->selectAll();
    m_timeLineEdit->show();
    m_timeLineEdit->setFocus(Qt::OtherFocusReason);
    m_editingField = 2;
    updateEditingTextFieldGeo(index);
}

// Walks down the rows of the cell, c being the offset of the next one, and places the open editor
// over its row. With a thumbnail height of 130 and title and info shown, the title editor is at
// 138 - 6 = 132, the time editor at 154 - 8 = 146 and the action editor at 166 - 6 = 160. The row
// heights 16, 12 and 70 must match those in mouseDoubleClickEvent.
void QPanelScrollAreaBase::updateEditingTextFieldGeo(int index)
{
    const QRect cell = cellRect(index);
    if (cell.isNull())
        return;
    const int w = m_palette->widgetWidth();
    int c = m_palette->showFlag(QPanelPaletteWidgetBase::ShowThumbnails) ? m_palette->thumbnailHeight() + 8 : 8;
    if (m_titleLineEdit->isVisible())
        m_titleLineEdit->setGeometry(cell.x(), cell.y() + c - 6, w, 25);
    if (m_palette->showFlag(QPanelPaletteWidgetBase::ShowTitle))
        c += 16;
    // The time takes the right half of the info row.
    if (m_timeLineEdit->isVisible())
        m_timeLineEdit->setGeometry(cell.x() + w / 2, cell.y() + c - 8, w / 2, 25);
    if (m_palette->showFlag(QPanelPaletteWidgetBase::ShowInfo))
        c += 12;
    for (int field = FieldAction; field <= FieldNotes; ++field) {
        if (textEdit(field)->isVisible())
            textEdit(field)->setGeometry(cell.x(), cell.y() + c - 6, w, 80);
        if (m_palette->showFlag(QPanelPaletteWidgetBase::ShowFlag(field)))
            c += 70;
    }
}

void QPanelScrollAreaBase::completeTitleLineEdit(std::shared_ptr<::Panel> panel)
{
    if (!m_titleLineEdit->isVisible())
        return;
    // The text is read before hiding and the rename is skipped when the name is unchanged, so
    // opening and leaving a title makes no change.
    const std::string text = m_titleLineEdit->text().toStdString();
    m_titleLineEdit->hide();
    QProjectPanelManager* manager = qManager();
    if (openProject() && manager && panel && text != panel->name())
        manager->renamePanel(panel->uuid(), text, false);
}

// Empty or non-numeric input counts as 0; 0 to 999 is accepted. A value such as -5, or the
// duration already set, closes the editor and changes nothing.
void QPanelScrollAreaBase::completeTimeLineEdit(std::shared_ptr<::Panel> panel)
{
    if (!m_timeLineEdit->isVisible())
        return;
    m_timeLineEdit->hide();
    Project* project = openProject();
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!project || !panel || !workspace || !project->settings())
        return;
    bool ok = false;
    int value = m_timeLineEdit->text().toInt(&ok);
    if (!ok)
        value = 0;
    if (value < 0 || value > 999 || value == project->settings()->customTimingPanelDuration(panel->uuid()))
        return;
    workspace->execAndAddUndoPoint(new SetBasicTimingPanelDurationCommand(panel->uuid(), value), "");
    g_customApplication->updateUI_panelChanged();
}

// Each complete method checks that its own editor is visible, so calling them all finishes
// whichever is open. If the panel has meanwhile gone from the project, the text is discarded.
void QPanelScrollAreaBase::completeEditingTextField()
{
    Project* project = openProject();
    std::shared_ptr<::Panel> panel = project ? project->panel(m_editingPanelUuid) : nullptr;
    if (panel) {
        completeTitleLineEdit(panel);
        completeTimeLineEdit(panel);
        for (int field = FieldAction; field <= FieldNotes; ++field)
            completeTextEdit(field, panel);
    } else {
        hideEditingTextField();
    }
    m_editingField = 0;
}

void QPanelScrollAreaBase::setTitleLineEdit()
{
    // Hiding a focused editor reports editingFinished again.
    if (m_titleGuard)
        return;
    m_titleGuard = true;
    Project* project = openProject();
    std::shared_ptr<::Panel> panel = project ? project->panel(m_editingPanelUuid) : nullptr;
    m_editingField = 0;
    completeTitleLineEdit(panel);
    m_titleLineEdit->hide();
    m_titleGuard = false;
}

// Guarded like the title: completing hides the field, which can report editingFinished again.
void QPanelScrollAreaBase::setTimeLineEdit()
{
    if (m_timeGuard)
        return;
    m_timeGuard = true;
    Project* project = openProject();
    std::shared_ptr<::Panel> panel = project ? project->panel(m_editingPanelUuid) : nullptr;
    m_editingField = 0;
    completeTimeLineEdit(panel);
    m_timeLineEdit->hide();
    m_timeGuard = false;
}

// Handles keys in the title and text editors: Tab saves and goes to the next shown field, running
// on into the next panel, and Shift+Return or Shift+Enter saves and closes. Returning true keeps
// the key from the editor; other keys take their normal course.
bool QPanelScrollAreaBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !openProject())
        return QFrameSkiaSurface::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    Project* project = openProject();
    std::shared_ptr<::Panel> panel = project->panel(m_editingPanelUuid);
    // Stays FieldNone for the time editor, whose keys are left to the line edit itself.
    int field = FieldNone;
    if (watched == m_titleLineEdit)
        field = FieldTitle;
    for (int f = FieldAction; f <= FieldNotes; ++f)
        if (watched == textEdit(f))
            field = f;
    auto complete = [&]() {
        if (field == FieldTitle)
            completeTitleLineEdit(panel);
        else
            completeTextEdit(field, panel);
    };
    bool completed = false;
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && field != FieldNone && panel) {
        complete();
        completed = true;
        m_editingField = FieldNone;
        const int next = nextShownField(field);
        const int index = project->panelIdx(panel->uuid());
        if (next != FieldNone) {
            openField(index, next);
        } else {
            // The next panel's first shown field.
            for (size_t i = size_t(index + 1); i < project->panelCount(); ++i) {
                std::shared_ptr<::Panel> following = project->panel(i);
                if (!following)
                    continue;
                // Set before the field opens, so that the next completion writes to the following
                // panel and not to the one just left.
                m_editingPanelUuid = following->uuid();
                // Title first if shown, otherwise the first shown text. If the palette shows
                // neither, nothing opens and m_editingField stays FieldNone.
                openField(int(i), m_palette->showFlag(QPanelPaletteWidgetBase::ShowTitle) ? int(FieldTitle)
                                                                                            : nextShownField(FieldTitle));
                break;
            }
        }
    } else if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
               (key->modifiers() & Qt::ShiftModifier) && field != FieldNone && panel) {
        complete();
        m_editingField = FieldNone;
        completed = true;
    }
    if (completed) {
        logStream() << "QPanelThumbnailsScrollArea::eventFilter CAPTURE EVENT!\n";
        return true;
    }
    return QFrameSkiaSurface::eventFilter(watched, event);
}

// ---------------------------------------------------------------- scrolls

void QPanelScrollAreaBase::panelScroll()
{
    logStream() << "QPanelScrollAreaBase::panelScroll " << m_panelScrollStep << "\n";
    // A step of 0 ends the timer chain. The drag, drop and release handlers change the step, and
    // the pending tick sees the new value up to 100 ms later.
    if (m_panelScrollStep == 0 || !m_scrollBar)
        return;
    const int old = m_scrollBar->value();
    m_scrollBar->setValue(old + m_panelScrollStep);
    // The scroll bar limits the value to its range, so at either end nothing moves and no repaint
    // is asked for, though the ticks go on.
    if (old != m_scrollBar->value())
        update();
    QTimer::singleShot(kScrollTickMs, this, &QPanelScrollAreaBase::panelScroll);
}

void QPanelScrollAreaBase::dragScroll()
{
    if (m_dragScrollStep == 0 || !m_scrollBar)
        return;
    const int old = m_scrollBar->value();
    m_scrollBar->setValue(old + m_dragScrollStep);
    // Going from 100 to 120 gives moved = -20, so the anchor moves up by 20 with the content and
    // the band grows over the cells scrolled past.
    const int moved = old - m_scrollBar->value();
    // The anchor stays on the same content.
    m_rubberAnchor.ry() += moved;
    if (moved != 0)
        updateDragOverlay(m_rubberPoint);
    QTimer::singleShot(kScrollTickMs, this, &QPanelScrollAreaBase::dragScroll);
}

// ---------------------------------------------------------------- mouse

void QPanelScrollAreaBase::mousePressEvent(QMouseEvent* event)
{
    Project* project = openProject();
    if (!isVisible() || !project)
        return;
    // A press while an editor is open saves and closes it, and selects nothing.
    if (m_editingField != 0) {
        completeEditingTextField();
        return;
    }
    setFocus(Qt::OtherFocusReason);
    if (project->panelCount() == 0)
        return;
    const QPoint pos = PaletteGeometry::rounded(event->position());
    // Clears what an earlier press left, as the checks below set flags but do not reset them.
    m_pressedIndex = -1;
    m_pressedOnPanel = false;
    m_rubberBand = false;
    m_groupPressed = false;
    if (rect().contains(pos)) {
        // Hit test over the visible range alone; a first index below 0 ends it at once.
        for (int i = m_firstVisible; i >= 0 && i <= m_lastVisible && size_t(i) < project->panelCount(); ++i) {
            if (!project->panel(size_t(i)))
                continue;
            const QRect cell = cellRect(i);
            if (cell.contains(pos)) {
                m_pressedOnPanel = true;
                // Kept in global coordinates, to be compared in mouseMoveEvent with the distance
                // that starts a drag.
                m_pressGlobal = PaletteGeometry::rounded(event->globalPosition());
                m_pressedIndex = i;
                m_pressOffset = pos - cell.topLeft();
            }
        }
        const QRect plus(m_plusX - m_viewOffsetX, m_plusY - m_viewOffsetY, m_palette->widgetWidth(),
                         m_palette->widgetHeight());
        // The extra cell after the panels adds a new panel following the last one. Returning here
        // leaves the press flags clear, so the release does not select anything.
        if (m_plusCell && plus.contains(pos)) {
            QProjectPanelManager* manager = qManager();
            std::shared_ptr<::Panel> last = project->panel(project->panelCount() - 1);
            if (manager && last)
                manager->newPanel(last, PanelIncrementPanel, true, true, true);
            return;
        }
    }
    if (!m_pressedOnPanel && grouping() != 0 && !m_layout.groupHeaderY.empty() && m_scrollBar) {
        const int v = m_scrollBar->value();
        const int h = height();
        // A group's area runs from 25 above its header position to just before the next group's:
        // headers at 100 and 400, unscrolled, give 75 to 374 for the first. The last group has no
        // next one and gets a very large end.
        for (size_t k = 0; k < m_layout.groupHeaderY.size(); ++k) {
            const int top = m_layout.groupHeaderY[k] - v;
            const int next = k + 1 < m_layout.groupHeaderY.size() ? m_layout.groupHeaderY[k + 1] - v : 100000000;
            // Shown when the top edge is in view, or the bottom edge is, or the group reaches past
            // both ends of the view.
            const bool shown = (top >= 25 && top - 25 < h) || (next >= 25 && next - 25 < h) ||
                               (top <= 25 && next - 25 >= h);
            if (shown && QRect(QPoint(0, top - 25), QPoint(width() - 1, next - 26)).contains(pos)) {
                m_groupPressed = true;
                m_groupPressPos = pos;
                m_groupKey = m_layout.groupKeys[k];
            }
        }
    }
    // A press on a group starts a rubber band as well; the release decides which of the two it was
    // by how far the mouse moved.
    if (!m_pressedOnPanel) {
        m_rubberBand = true;
        m_rubberAnchor = pos;
    }
    QFrameSkiaSurface::mousePressEvent(event);
}

void QPanelScrollAreaBase::mouseMoveEvent(QMouseEvent* event)
{
    if (m_editingField != 0)
        return;
    const QPoint pos = PaletteGeometry::rounded(event->position());
    if (m_rubberBand) {
        const bool wasScrolling = m_dragScrollStep != 0;
        m_dragScrollStep = PanelGridGeometry::selectionScrollStep(scrollAxis(pos), scrollLength());
        updateDragOverlay(pos);
        // One tick chain at a time; it reads the step as it changes.
        if (m_dragScrollStep != 0 && !wasScrolling)
            QTimer::singleShot(kScrollTickMs, this, &QPanelScrollAreaBase::dragScroll);
    } else if (rect().contains(pos) && m_pressedOnPanel && m_pressedIndex != -1) {
        const QPointF moved = PaletteGeometry::rounded(event->globalPosition()) - m_pressGlobal;
        // Straight-line distance: 3 across and 4 down count as 5. Up to kDragDistance the press
        // can still become a click.
        if (std::hypot(moved.x(), moved.y()) <= kDragDistance)
            return;
        startDrag();
        return;
    }
    QFrameSkiaSurface::mouseMoveEvent(event);
}

// Pressing a panel that is part of a selection of two or more drags the whole selection; otherwise
// the pressed panel goes alone. With A and B selected, pressing C drags C. The map's flag is
// checked as well, because a uuid can be listed but switched off.
std::vector<std::string> QPanelScrollAreaBase::dragUuids(const Project& project, const std::string& pressedUuid)
{
    const auto& selection = project.currentSelectedPanelsUuids();
    const auto it = selection.find(pressedUuid);
    if (selection.size() >= 2 && it != selection.end() && it->second) {
        std::vector<std::string> uuids;
        project.selectedPanels(uuids);
        return uuids;
    }
    return {pressedUuid};
}

void QPanelScrollAreaBase::startDrag()
{
    Project* project = openProject();
    std::shared_ptr<::Panel> pressed = project ? project->panel(size_t(m_pressedIndex)) : nullptr;
    if (!project || project->panelCount() == 0 || !pressed)
        return;
    const std::vector<std::string> uuids = dragUuids(*project, pressed->uuid());
    // Tells mouseReleaseEvent that this press was a drag and not a click.
    m_dragStarted = true;
    auto* mime = new QMimeData;
    mime->setData(PanelDragPayload::kPanelsMimeType, PanelDragPayload::write(uuids));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const float ratio = QCustomApplication::devicePixelRatio(this);
    if (uuids.size() > 1) {
        // The widget is not shown; it is laid out off screen and grabbed as the picture for a drag
        // of several panels.
        QWidget label;
        auto* layout = new QVBoxLayout(&label);
        layout->setSpacing(8);
        layout->setContentsMargins(24, 16, 24, 16);
        label.setStyleSheet("color: rgb(200, 200, 200); background-color: rgb(80, 80, 80); font-size: 10px;");
        layout->addWidget(new QLabel(QString::number(project->currentSelectedPanelsUuids().size()) + tr(" Panels")));
        label.adjustSize();
        QPixmap pixmap = label.grab();
        pixmap.setDevicePixelRatio(ratio);
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(10, 16));
    } else {
        const int th = m_palette->thumbnailHeight();
        drag->setPixmap(QPanelUtils::generateDragPreview(project, pressed, m_palette->thumbnailWidth(), th,
                                                         m_palette->widgetWidth(), ratio, m_palette));
        // Keeps the hot spot near the picture when the press was on the text rows below: with a
        // thumbnail height of 130 and a press at 200, it is set at 154.
        drag->setHotSpot(QPoint(m_pressOffset.x(), std::min(m_pressOffset.y(), th + 24)));
    }
    // Blocks until the drag ends, and drops on this same view are handled meanwhile.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void QPanelScrollAreaBase::mouseReleaseEvent(QMouseEvent* event)
{
    m_panelScrollStep = 0;
    if (m_editingField != 0)
        return;
    Project* project = openProject();
    QWorkspaceWidget* workspace = currentWorkspace();
    const QPoint pos = PaletteGeometry::rounded(event->position());
    // The exits below go through finish, so that no press state is carried into the next press.
    auto finish = [&]() {
        m_groupPressed = false;
        m_rubberBand = false;
        m_dragScrollStep = 0;
        m_pressedOnPanel = false;
        m_dragStarted = false;
        QFrameSkiaSurface::mouseReleaseEvent(event);
    };
    if (!project || !workspace)
        return finish();
    // A missing panel leaves an empty string, so positions in order stay equal to the project's
    // panel indexes that cellRect needs.
    std::vector<std::string> order;
    for (const auto& panel : project->panels())
        order.push_back(panel ? panel->uuid() : std::string());

    // Up to 7 pixels of movement on each axis is a click on the group; more is a rubber band.
    if (m_groupPressed && std::abs(pos.x() - m_groupPressPos.x()) <= 7 && std::abs(pos.y() - m_groupPressPos.y()) <= 7) {
        int episode, scene, shot, number;
        ProjectPanelManagerUtils::unpackNumbers(m_groupKey, episode, scene, shot, number);
        std::vector<std::string> list;
        ProjectPanelManager* manager = g_customApplication->projectPanelManager();
        for (const auto& panel : project->panels()) {
            if (!panel || !manager)
                continue;
            int e, s, h, p;
            manager->utils()->getNameNumbering(panel->name(), e, s, h, p);
            const int level = grouping();
            // Each grouping level compares one more number: 1 the episode, 2 also the scene, 3
            // also the shot. At level 2 a press on episode 1, scene 3 takes its panels whatever
            // their shot.
            if (e == episode && (level < 2 || s == scene) && (level < 3 || h == shot))
                list.push_back(panel->uuid());
        }
        m_rubberBand = false;
        if (m_overlay)
            m_overlay->hide();
        // The first panel of the group becomes the current one.
        if (!list.empty())
            workspace->setPanelsUndoable(list, list.front(), true, true, true, false);
        return finish();
    }
    if (m_rubberBand && m_overlay) {
        m_rubberBand = false;
        m_overlay->hide();
        update();
        // Lets the hidden band disappear from the screen before the selection is applied.
        QCoreApplication::processEvents();
        const QRect band(QPoint(std::min(m_rubberAnchor.x(), m_rubberPoint.x()),
                                std::min(m_rubberAnchor.y(), m_rubberPoint.y())),
                         QPoint(std::max(m_rubberAnchor.x(), m_rubberPoint.x()),
                                std::max(m_rubberAnchor.y(), m_rubberPoint.y())));
        std::vector<std::string> list;
        bool currentInBand = false;
        for (size_t i = 0; i < order.size(); ++i) {
            // Cells scrolled out of view count too: cellRect gives them positions outside the
            // view, and dragScroll moved the anchor along with the content.
            if (order[i].empty() || !cellRect(int(i)).intersects(band))
                continue;
            list.push_back(order[i]);
            currentInBand = currentInBand || order[i] == project->currentPanelUuid();
        }
        const bool shift = g_customApplication->shiftModifier() || (event->modifiers() & Qt::ShiftModifier);
        // Shift adds the band to the selection instead of replacing it.
        if (shift) {
            for (const auto& [uuid, on] : project->currentSelectedPanelsUuids()) {
                if (on)
                    list.push_back(uuid);
            }
        }
        if (!list.empty()) {
            // The current panel is kept when Shift is held or when it lies inside the band;
            // otherwise the first banded panel becomes current.
            const std::string current = shift || currentInBand ? project->currentPanelUuid() : list.front();
            workspace->setPanelsUndoable(list, current, true, true, true, false);
        }
        return finish();
    }
    if (m_pressedOnPanel && !m_dragStarted && m_pressedIndex != -1) {
        logStream() << "QPanelThumbnailsScrollArea:: Click Panel \n";
        std::shared_ptr<::Panel> clicked = project->panel(size_t(m_pressedIndex));
        if (!clicked)
            return finish();
        const std::string oldCurrent = project->currentPanelUuid();
        PanelGridGeometry::ClickResult result;
        // clickSelection works out the new selection from the old one, the panel order and the
        // modifiers; a false result leaves the selection alone.
        if (PanelGridGeometry::clickSelection(project->currentSelectedPanelsUuids(), order, oldCurrent,
                                              clicked->uuid(),
                                              g_customApplication->shiftModifier() ||
                                                  (event->modifiers() & Qt::ShiftModifier),
                                              g_customApplication->controlModifier() ||
                                                  (event->modifiers() & Qt::ControlModifier),
                                              result)) {
            if (result.single)
                workspace->setPanelUndoable(result.current, true, true, true, false);
            else
                workspace->setPanelsUndoable(result.uuids, result.current, true, true, true, false);
        }
        // If the command left no current panel, the former one is put back.
        if (project->currentPanelUuid().empty())
            project->setCurrentPanelUuid(oldCurrent, true, true);
    }
    finish();
}

void QPanelScrollAreaBase::mouseDoubleClickEvent(QMouseEvent* event)
{
    logStream() << "QPanelThumbnailsScrollArea::mouseDoubleClickEvent\n";
    Project* project = openProject();
    if (!project || project->panelCount() == 0)
        return;
    // Drops the press state, so the release after a double click is not taken as a click on the
    // cell.
    m_pressedIndex = -1;
    m_pressedOnPanel = false;
    const QPoint pos = PaletteGeometry::rounded(event->position());
    for (int i = m_firstVisible; i >= 0 && i <= m_lastVisible && size_t(i) < project->panelCount(); ++i) {
        std::shared_ptr<::Panel> panel = project->panel(size_t(i));
        const QRect cell = cellRect(i);
        if (!panel || !cell.contains(pos))
            continue;
        m_editingPanelUuid = panel->uuid();
        const int w = m_palette->widgetWidth();
        // m is the top of the next row. A canvas of 1920 x 1080 gives r = 0.5625; with a cell
        // width of 230 the thumbnail is int(0.5625 * 215) = 120 high, so the title row covers 128
        // to 143 and the info row 144 to 155.
        int m = 8;
        if (m_palette->showFlag(QPanelPaletteWidgetBase::ShowThumbnails) && project->defaultCanvasWidth() > 0) {
            const float r = float(project->defaultCanvasheight()) / float(project->defaultCanvasWidth());
            m = int(r * float(int(float(w) - 8.0f / r))) + 8;
        }
        if (m_palette->showFlag(QPanelPaletteWidgetBase::ShowTitle)) {
            if (QRect(cell.x(), cell.y() + m, w, 16).contains(pos))
                showTitleLineEdit(i);
            m += 16;
        }
        if (m_palette->showFlag(QPanelPaletteWidgetBase::ShowInfo)) {
            if (QRect(cell.x(), cell.y() + m, w, 12).contains(pos))
                showTimeLineEdit(i);
            m += 12;
        }
        // Text rows are 70 high and take no space when hidden.
        for (int field = FieldAction; field <= FieldNotes; ++field) {
            if (!m_palette->showFlag(QPanelPaletteWidgetBase::ShowFlag(field)))
                continue;
            if (QRect(cell.x(), cell.y() + m, w, 70).contains(pos))
                showTextEdit(i, field);
            m += 70;
        }
    }
}

// ---------------------------------------------------------------- drops

void QPanelScrollAreaBase::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    const QObject* source = event->source();
    // Returning without accepting refuses the drag, so no move or drop follows for it.
    if (!hasInternal(data, source, PanelDragPayload::kPanelsMimeType) &&
        !hasInternal(data, source, PanelDragPayload::kWastePanelsMimeType) &&
        !hasInternal(data, source, LayersDragPayload::kMimeType) &&
        !hasAny(data, source, kAssetInsertTypes, std::size(kAssetInsertTypes)) &&
        !hasAny(data, source, kAssetIntoTypes, std::size(kAssetIntoTypes)))
        return;
    event->acceptProposedAction();
    if (!m_overlay)
        m_overlay = new Overlay(this);
    m_overlay->hide();
    // No target until a move finds one; the handlers treat -1 as none.
    m_dropIndex = -1;
    m_panelScrollStep = 0;
}

void QPanelScrollAreaBase::dragMoveEvent(QDragMoveEvent* event)
{
    Project* project = openProject();
    if (!project)
        return;
    const QMimeData* data = event->mimeData();
    const QObject* source = event->source();
    // Panels go between cells, and layers or images go into one. A mixed assets payload sets both
    // flags, and the drop zone under the mouse decides.
    const bool insert = hasInternal(data, source, PanelDragPayload::kPanelsMimeType) ||
                        hasInternal(data, source, PanelDragPayload::kWastePanelsMimeType) ||
                        hasAny(data, source, kAssetInsertTypes, std::size(kAssetInsertTypes));
    const bool into = hasInternal(data, source, LayersDragPayload::kMimeType) ||
                      hasAny(data, source, kAssetIntoTypes, std::size(kAssetIntoTypes));
    const QPoint pos = PaletteGeometry::rounded(event->position());
    if (project->panelCount() == 0) {
        if (insert && rect().contains(pos)) {
            // With no cells to stand between, a marker 50 wide (10 to 59) stands at the left and
            // the drop goes to index 0.
            showOverlay(QRect(QPoint(10, 6), QPoint(59, height() - 19)));
            event->setDropAction(Qt::MoveAction);
            m_dropIndex = 0;
        } else if (m_overlay) {
            m_overlay->hide();
        }
        event->accept();
        return;
    }
    const bool wasScrolling = m_panelScrollStep != 0;
    m_panelScrollStep = PanelGridGeometry::dropScrollStep(scrollAxis(pos), scrollLength());
    if (m_panelScrollStep != 0 && !wasScrolling)
        QTimer::singleShot(kScrollTickMs, this, &QPanelScrollAreaBase::panelScroll);
    m_pressedIndex = -1;
    m_pressedOnPanel = false;

    const Qt::DropAction action = updateDropZone(pos, insert, into);
    if (action != Qt::IgnoreAction)
        event->setDropAction(action);
    event->accept();
}

Qt::DropAction QPanelScrollAreaBase::updateDropZone(const QPoint& pos, bool insert, bool into)
{
    std::vector<int> xs(m_layout.x.size()), ys(m_layout.y.size());
    for (size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
        // Empty places are marked -1, -1. The mark is passed on unchanged, as an offset of 100
        // would turn it into an ordinary position, -101.
        const bool empty = m_layout.x[i] == -1 && m_layout.y[i] == -1;
        xs[i] = empty ? -1 : m_layout.x[i] - m_viewOffsetX;
        ys[i] = empty ? -1 : m_layout.y[i] - m_viewOffsetY;
    }
    const PanelGridGeometry::DropZone zone =
        PanelGridGeometry::dropZoneAt(xs, ys, m_firstVisible, m_lastVisible, m_palette->widgetWidth(),
                                      m_palette->widgetHeight(), pos.x(), pos.y(), insert, into);
    if (zone.kind == PanelGridGeometry::DropZoneKind::None) {
        if (m_overlay)
            m_overlay->hide();
        return Qt::IgnoreAction;
    }
    showOverlay(QRect(QPoint(zone.left, zone.top), QPoint(zone.right, zone.bottom)));
    m_dropIndex = zone.index;
    // Inserting is offered as a move, putting something into a panel as a copy.
    return zone.kind == PanelGridGeometry::DropZoneKind::Insert ? Qt::MoveAction : Qt::CopyAction;
}

void QPanelScrollAreaBase::dragLeaveEvent(QDragLeaveEvent*)
{
    // Stops the scroll chain when the pointer leaves; otherwise the view would go on scrolling by
    // itself.
    m_panelScrollStep = 0;
    if (m_overlay)
        m_overlay->hide();
}

void QPanelScrollAreaBase::dropEvent(QDropEvent* event)
{
    logStream() << "XdropEvent\n";
    m_panelScrollStep = 0;
    event->acceptProposedAction();
    if (m_overlay)
        m_overlay->hide();
    // Tried in this order until one returns true. A mixed assets payload is first searched for
    // panels and reaches the image handler if none were added. A false from all five, which also
    // covers a missing target or project, brings the message.
    if (!dropEventPanels(event, true) && !dropEventWastePanels(event) && !dropEventAssetPanels(event) &&
        !dropEventCanvasLayers(event) && !dropEventAssetImages(event)) {
        QMessageBox box(QMessageBox::Warning, tr("Warning"), tr("Drag & Drop type was not compatible."),
                        QMessageBox::Ok);
        if (QWorkspaceWidget* workspace = currentWorkspace())
            workspace->runMessageBox(box);
    }
    if (m_overlay)
        m_overlay->hide();
    refreshPalette();
}

bool QPanelScrollAreaBase::dropEventPanels(QDropEvent* event, bool selectOnOwnCell)
{
    const QMimeData* data = event->mimeData();
    Project* project = openProject();
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!hasInternal(data, event->source(), PanelDragPayload::kPanelsMimeType) || !project || !workspace)
        return false;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    QCoreApplication::processEvents();
    return dropPanels(data->data(PanelDragPayload::kPanelsMimeType), PaletteGeometry::rounded(event->position()),
                      selectOnOwnCell);
}

bool QPanelScrollAreaBase::reorderDroppedPanels(Project& project, QWorkspaceWidget& workspace,
                                                const QByteArray& payload, int dropIndex)
{
    std::vector<std::string> moved;
    for (const std::string& uuid : PanelDragPayload::flaggedUuids(payload)) {
        const int index = project.panelIdx(uuid);
        // A panel dropped at its own index stays where it is.
        if (index != -1 && index != dropIndex)
            moved.push_back(uuid);
    }
    const std::set<std::string> movedSet(moved.begin(), moved.end());
    std::string target;
    // Finds the nearest panel before the drop that is not itself moving, since a moving one cannot
    // serve as an anchor. In A B C D, dropping B and C before D starts the search at C and ends it
    // at A. With none found the target stays empty.
    for (int i = std::min(dropIndex, int(project.panelCount())) - 1; i >= 0; --i) {
        std::shared_ptr<::Panel> panel = project.panel(size_t(i));
        if (panel && movedSet.count(panel->uuid()) == 0) {
            target = panel->uuid();
            break;
        }
    }
    const ApplicationPreferences* prefs = g_customApplication->preferences();
    // Automatic renaming runs before the reorder, and when it reports failure the panels are not
    // moved either, so names and order do not part.
    bool renamed = true;
    if (!moved.empty() && prefs && prefs->autoRenamingActive() && prefs->autoRenamingPanels() &&
        prefs->autoRenamingActionsReorder()) {
        QProjectPanelManager* manager = qManager();
        renamed = manager && manager->reorderPanelsNames(target, moved, prefs->autoRenamingSettingsPrefixSuffix());
    }
    if (renamed && !moved.empty()) {
        workspace.execAndAddUndoPoint(new ReorderPanelsCommand(target, moved, false), "");
        return true;
    }
    return false;
}

bool QPanelScrollAreaBase::dropPanels(const QByteArray& payload, const QPoint& pos, bool selectOnOwnCell)
{
    Project* project = openProject();
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!project || !workspace)
        return false;
    if (m_dropIndex != -1 && reorderDroppedPanels(*project, *workspace, payload, m_dropIndex))
        return true;
    // A panel dropped back on its own cell counts as a click: the first dragged panel becomes
    // current.
    if (selectOnOwnCell) {
        const std::vector<std::string> all = PanelDragPayload::allUuids(payload);
        if (!all.empty()) {
            const int index = project->panelIdx(all.front());
            if (index != -1 && cellRect(index).contains(pos)) {
                workspace->execAndAddUndoPoint(new SetCurrentPanelCommand(all.front(), true, true, true, false), "");
                return true;
            }
        }
    }
    return false;
}

bool QPanelScrollAreaBase::dropEventWastePanels(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    Project* project = openProject();
    if (!hasInternal(data, event->source(), PanelDragPayload::kWastePanelsMimeType) || !project)
        return false;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    QCoreApplication::processEvents();
    const std::vector<std::string> uuids =
        PanelDragPayload::allUuids(data->data(PanelDragPayload::kWastePanelsMimeType));
    QProjectPanelManager* manager = qManager();
    if (uuids.empty() || !manager || m_dropIndex < 0)
        return false;
    // After the last panel there is nothing to stand before: the panels go
    // back to their former places.
    std::string target;
    if (size_t(m_dropIndex) < project->panelCount()) {
        std::shared_ptr<::Panel> panel = project->panel(size_t(m_dropIndex));
        target = panel ? panel->uuid() : std::string();
    }
    manager->restorePanels(uuids, target, true, true);
    return true;
}

bool QPanelScrollAreaBase::dropEventCanvasLayers(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    Project* project = openProject();
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!hasInternal(data, event->source(), LayersDragPayload::kMimeType) || m_dropIndex == -1 || !project ||
        !workspace)
        return false;
    event->acceptProposedAction();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    QCoreApplication::processEvents();
    // The layers are taken to come from the current panel.
    std::shared_ptr<::Panel> source = project->currentPanel();
    std::shared_ptr<::Panel> target = project->panel(size_t(m_dropIndex));
    std::vector<LayersDragPayload::Entry> entries;
    if (!source || !target || !LayersDragPayload::read(data->data(LayersDragPayload::kMimeType), entries) ||
        entries.empty())
        return false;
    std::vector<std::string> layers;
    // The payload can list layers that are not selected; those are left behind.
    for (const LayersDragPayload::Entry& entry : entries) {
        if (entry.selected)
            layers.push_back(entry.layerUuid);
    }
    return copyLayersToPanel(*workspace, layers, source, target);
}

bool QPanelScrollAreaBase::dropEventAssetPanels(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    Project* project = openProject();
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!hasAny(data, event->source(), kAssetInsertTypes, std::size(kAssetInsertTypes)) || !project || !workspace)
        return false;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    QCoreApplication::processEvents();
    return addAssetPanels(*project, *workspace, *data, m_dropIndex);
}

bool QPanelScrollAreaBase::dropEventAssetImages(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    Project* project = openProject();
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!hasAny(data, event->source(), kAssetIntoTypes, std::size(kAssetIntoTypes)) || !project || !workspace)
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return addAssetImageLayers(*project, *workspace, *data, m_dropIndex);
}

std::string QPanelScrollAreaBase::assetFilePath(const std::string& libraryId, const std::string& relativePath)
{
    std::string folder, path;
    if (Application* app = Application::current())
        app->getAssetFilePath(libraryId, relativePath, folder, path);
    return path;
}

bool QPanelScrollAreaBase::addAssetPanels(Project& project, QWorkspaceWidget& workspace, const QMimeData& data,
                                          int dropIndex)
{
    std::vector<std::string> keys;
    int ignored = 0;
    if (dropIndex == -1 ||
        !assetKeys(data, {TimelineDragPayload::kAssetPanelMimeType}, {AssetEntryTypePanel}, keys, ignored))
        return false;
    warnIgnored(workspace, ignored, keys.size());
    std::vector<std::shared_ptr<::Panel>> panels;
    for (const std::string& key : keys) {
        std::shared_ptr<AssetEntry> entry = PaletteContext::assetEntry(key);
        // An unknown key is passed over, while a panel that fails to load ends the import before
        // anything is added.
        if (!entry)
            continue;
        auto panel = std::make_shared<::Panel>();
        panel->setCurrentFilePath(assetFilePath(entry->libraryId, entry->relativePath));
        logStream() << "  LOAD PANEL: " << panel->currentFilePath() << "\n";
        std::string errors;
        // Stops at the first part that fails, so the later ones are not tried.
        const bool loaded = panel->loadHeader(errors) && panel->loadCanvas(errors) && panel->loadStage(errors);
        if (!loaded) {
            QMessageBox box(QMessageBox::Critical, tr("Error"),
                            tr("Panel failed to load:\n  ") + QString::fromStdString(errors), QMessageBox::Ok);
            workspace.runMessageBox(box);
            return false;
        }
        panel->setName("TEMP");
        // Several drops of one library panel must stay distinct in the project, and the cleared
        // path parts the copy from the library file.
        panel->generateNewUuid();
        panel->setCurrentFilePath("");
        panels.push_back(panel);
    }
    if (panels.empty())
        return false;
    // addPanels takes the panel to insert after, so drop index 3 names panel 2.
    const size_t at = size_t(dropIndex == 0 ? 0 : dropIndex - 1);
    std::shared_ptr<::Panel> after = at < project.panelCount() ? project.panel(at) : nullptr;
    // In an empty project, or where that panel is missing, the current panel is used, and failing
    // that an empty uuid.
    if (!after)
        after = project.currentPanel();
    workspace.addPanels(panels, after ? after->uuid() : std::string(), true, true, true, false);
    if (g_customApplication)
        g_customApplication->updateUI_projectChanged();
    return true;
}

bool QPanelScrollAreaBase::addAssetImageLayers(Project& project, QWorkspaceWidget& workspace, const QMimeData& data,
                                               int dropIndex)
{
    std::shared_ptr<::Panel> target =
        dropIndex >= 0 && size_t(dropIndex) < project.panelCount() ? project.panel(size_t(dropIndex)) : nullptr;
    std::vector<std::string> keys;
    int ignored = 0;
    if (!target ||
        !assetKeys(data, {TimelineDragPayload::kAssetImageMimeType, TimelineDragPayload::kAssetLayeredImageMimeType},
                   {AssetEntryTypeImage, AssetEntryTypeLayeredImage}, keys, ignored))
        return false;
    for (const std::string& key : keys)
        logStream() << "Drop Asset: " << key << "\n";
    warnIgnored(workspace, ignored, keys.size());
    Canvas* canvas = target->canvas(true);
    // Checked before a command is built. The present layers and the keys together must stay below
    // kMaxLayers; reaching it is refused too.
    if (!canvas || canvas->layerCount() + int(keys.size()) >= CanvasPreferences::kMaxLayers) {
        QMessageBox box(QMessageBox::Critical, tr("Error"),
                        tr("Panel Maximum Total Layers ") + QString::number(CanvasPreferences::kMaxLayers) + ".",
                        QMessageBox::Ok);
        workspace.runMessageBox(box);
        return false;
    }
    std::deque<Command*> commands;
    for (const std::string& key : keys) {
        std::shared_ptr<AssetEntry> entry = PaletteContext::assetEntry(key);
        if (!entry)
            continue;
        const std::string path = assetFilePath(entry->libraryId, entry->relativePath);
        // Entries without a file on disk are left out; the others are still imported.
        if (path.empty() || !G3D::FileSystem::exists(path))
            continue;
        logStream() << "Drop Asset cmd: " << path << "\n";
        if (entry->type == AssetEntryTypeLayeredImage)
            commands.push_back(
                new NewLayersFromLayeredImageFileCommand(target->uuid(), path, true, false, 0, 0, true, true));
        else if (entry->type == AssetEntryTypeImage)
            commands.push_back(new NewLayerFromImageFileCommand(target->uuid(), path, true, false, 0, 0));
    }
    if (commands.empty())
        return false;
    // Several imports are joined in one compound command, so that one undo step covers the whole
    // drop.
    if (commands.size() == 1)
        workspace.execAndAddUndoPoint(commands.front(), "");
    else
        workspace.execAndAddUndoPoint(new CompoundCommand(commands, "Import Image Assets", true), "");
    return true;
}

bool QPanelScrollAreaBase::copyLayersToPanel(QWorkspaceWidget& workspace, const std::vector<std::string>& layers,
                                             const std::shared_ptr<::Panel>& source,
                                             const std::shared_ptr<::Panel>& target)
{
    // Every copied layer counts: several of them must not take the panel
    // past its limit either.
    Canvas* canvas = target->canvas(true);
    // The comparison is strict, as in addAssetImageLayers: a total equal to kMaxLayers is refused.
    if (canvas && canvas->layerCount() + int(layers.size()) < CanvasPreferences::kMaxLayers) {
        workspace.execAndAddUndoPoint(new DuplicateLayerCommand(layers, source->uuid(), target->uuid()), "");
        return true;
    }
    QMessageBox box(QMessageBox::Critical, tr("Error"),
                    tr("Panel Maximum Total Layers ") + QString::number(CanvasPreferences::kMaxLayers) + ".",
                    QMessageBox::Ok);
    workspace.runMessageBox(box);
    return false;
}
