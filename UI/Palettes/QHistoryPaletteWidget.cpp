/*
 * Draws a window onto the history: a refresh throws the old rows away and creates widgets only for
 * the indices that fall inside the content area at the present scroll value. Index 0 is the base
 * row, 1 to u are undo commands and the rest redo commands, so the row whose index equals the undo
 * queue's size is the current state. Drawing and clicking both rest on that numbering. Scrolling,
 * showing and resizing lead to updateUI, while the buttons and row clicks only ask the workspace
 * to undo or redo.
 */
#include "UI/Palettes/QHistoryPaletteWidget.h"

#include "ui_QHistoryPaletteWidget.h"

#include "Commands/Command.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/QHistoryScrollArea.h"
#include "UI/Palettes/QHistoryWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The map key of the base row, which has no command.
constexpr const char* kBaseRowKey = "Undo Limit";

} // namespace

// Starts disabled and with an empty scroll range; the first updateUI that finds a workspace while
// the palette is visible enables it.
QHistoryPaletteWidget::QHistoryPaletteWidget(QWidget* parent)
    : QPaletteWidget(parent), m_ui(std::make_unique<Ui_HistoryPaletteWidget>()) {
    m_ui->setupUi(this);
    setEnabled(false);

    auto* frameLayout = new QVBoxLayout(m_ui->historyViewFrame);
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QHistoryScrollArea(this);
    m_scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frameLayout->addWidget(m_scrollArea);

    {
        const QSignalBlocker blocker(m_scrollArea->scrollBar());
        m_scrollArea->scrollBar()->setRange(0, 0);
        m_scrollArea->scrollBar()->setPageStep(0);
        m_scrollArea->scrollBar()->setValue(0);
    }

    const struct {
        QToolButton* button;
        const char* resource;
    } icons[] = {{m_ui->undoToolButton, ":/WorkspaceIcons/workspaceUndo"},
                 {m_ui->redoToolButton, ":/WorkspaceIcons/workspaceRedo"}};
    const bool retina = QCustomApplication::devicePixelRatio(this) > 1.0f;
    for (const auto& icon : icons) {
        if (retina) {
            // The double-size image is loaded by name and told its ratio, so that 40 pixels, say,
            // are drawn as 20 points and not twice too large.
            QPixmap pixmap(QString::fromLatin1(icon.resource) + QStringLiteral("@2x"));
            pixmap.setDevicePixelRatio(2.0);
            icon.button->setIcon(QIcon(pixmap));
        } else {
            icon.button->setIcon(QIcon(QString::fromLatin1(icon.resource)));
        }
    }

    connect(m_scrollArea->scrollBar(), &QScrollBar::valueChanged, this, &QHistoryPaletteWidget::setLayersScrollBar);
    connect(m_ui->undoToolButton, &QToolButton::released, this, &QHistoryPaletteWidget::setUndoToolButton);
    connect(m_ui->redoToolButton, &QToolButton::released, this, &QHistoryPaletteWidget::setRedoToolButton);
    initTooltips();
}

// Rows are held by shared pointers and also have a Qt parent. The pointers are let go while the
// content widget still lives, so each row leaves its parent's child list and is not deleted twice.
QHistoryPaletteWidget::~QHistoryPaletteWidget() {
    clearRows();
    m_clickedRow.reset();
}

QString QHistoryPaletteWidget::paletteInfo() const {
    return tr("Expanded visual representation of the Quarvel's Command History.");
}

void QHistoryPaletteWidget::initTooltips() {
    logStream() << "QHistoryPaletteWidget::initTooltips\n";
    const struct {
        QWidget* control;
        const char* title;
        const char* text;
    } tips[] = {
        {m_ui->historyViewFrame, QT_TR_NOOP("History List View"),
         QT_TR_NOOP("Selectable list of Undo/Redo State History.")},
        {m_ui->undoToolButton, QT_TR_NOOP("Undo Button"), QT_TR_NOOP("Undo the previous command.")},
        {m_ui->redoToolButton, QT_TR_NOOP("Redo Button"), QT_TR_NOOP("Redo the previous command.")},
    };
    for (const auto& tip : tips) {
        QString text;
        QtUtils::composeToolTip(text, tr(tip.title), tr(tip.text), tr("Undo_History"));
        tip.control->setWhatsThis(text);
    }
}

// Closing hides a row at once, even where m_clickedRow still holds it and so puts off its
// destruction. Both containers share the same rows and are emptied together.
void QHistoryPaletteWidget::clearRows() {
    for (auto& [key, row] : m_rowMap)
        if (row)
            row->close();
    m_rowMap.clear();
    m_rowList.clear();
}

void QHistoryPaletteWidget::updateUI() {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!workspace || !isVisible())
        return;

    setEnabled(false);
    clearRows();

    QScrollBar* bar = m_scrollArea->scrollBar();
    int scroll = bar->value();
    const Workspace::CommandQueue& undo = workspace->undoQueue();
    const Workspace::CommandQueue& redo = workspace->redoQueue();
    const int u = int(undo.size());
    const int r = int(redo.size());
    const int n = u + r;

    m_ui->undoToolButton->setEnabled(u != 0);
    m_ui->redoToolButton->setEnabled(r != 0);
    setEnabled(true);

    QWidget* content = m_scrollArea->contentWidget();
    const int height = content->height();
    const int width = content->width();

    // Only a change of the undo queue brings the current row into view, so
    // that scrolling alone never snaps the list back.
    if (u != m_lastUndoCount) {
        m_lastUndoCount = u;
        // The minimum puts the current row at the top when it lies above the view; the test then
        // covers a row below it. With height 200 and u = 10 the row spans 250 to 275: a scroll of
        // 0 becomes 75, one of 300 becomes 250, and one of 100 stays.
        const int top = std::min(scroll, kRowHeight * u);
        if (top + height < kRowHeight * u + kRowHeight)
            scroll = kRowHeight * u + kRowHeight - height;
        else
            scroll = top;
    }

    // last is inclusive, one row more than fits, to fill the gap left when the first row is partly
    // scrolled off. With height 210 and scroll 49, first is 1 and last is 10 in a long history:
    // row 10 starts at 201 and still shows.
    const int first = scroll >= 1 ? std::max(0, int(std::floor(float(scroll) / float(kRowHeight)))) : 0;
    const int last = std::min(n, int(std::ceil(float(height) / float(kRowHeight))) + first);

    for (int i = first; i <= last; ++i) {
        std::shared_ptr<Command> command;
        QHistoryWidget::HistoryWidgetType type = QHistoryWidget::HistoryWidgetTypeUndo;
        if (i >= 1 && i <= u) {
            command = undo[size_t(i - 1)];
        } else if (i > u) {
            // The back of the redo queue is redone next, so it is read from the end: with u = 3
            // and r = 2, row 4 takes redo[1] and row 5 takes redo[0].
            command = redo[size_t(r - (i - u))];
            type = QHistoryWidget::HistoryWidgetTypeRedo;
        }
        auto row = std::make_shared<QHistoryWidget>(content, command, i, width);
        if (!command)
            type = QHistoryWidget::HistoryWidgetTypeBase;
        // Tested last so that the current state wins: with nothing to undo, the base row itself is
        // drawn as current.
        if (i == u)
            type = QHistoryWidget::HistoryWidgetTypeCurrent;
        row->setType(type);
        row->setGeometry(0, kRowHeight * i - scroll, width, kRowHeight);
        row->show();
        const std::string key = command ? command->uuid() : std::string(kBaseRowKey);
        m_rowMap[key] = row;
        m_rowList.push_back(row);
    }

    // Unblocked, setValue would call setLayersScrollBar and start this refresh again. The range
    // comes before the value because the bar clamps a value to the range it has.
    const QSignalBlocker blocker(bar);
    bar->setRange(0, std::max(0, kRowHeight * n + kRowHeight - height));
    bar->setPageStep(height);
    bar->setValue(scroll);
}

void QHistoryPaletteWidget::setLayersScrollBar(int) { updateUI(); }

void QHistoryPaletteWidget::setUndoToolButton() {
    if (QWorkspaceWidget* workspace = currentWorkspace())
        workspace->undoCommand();
}

void QHistoryPaletteWidget::setRedoToolButton() {
    if (QWorkspaceWidget* workspace = currentWorkspace())
        workspace->redoCommand();
}

// updateUI skips a hidden palette, so changes made in the meantime are caught up here.
void QHistoryPaletteWidget::showEvent(QShowEvent* event) {
    QPaletteWidget::showEvent(event);
    updateUI();
}

void QHistoryPaletteWidget::resizeEvent(QResizeEvent* event) {
    updateUI();
    QPaletteWidget::resizeEvent(event);
}

void QHistoryPaletteWidget::mousePressEvent(QMouseEvent* event) {
    if (isVisible()) {
        setFocus(Qt::MouseFocusReason);
        m_clickedRow.reset();
        m_clickedIndex = -1;
        // Only the part of a row inside the list counts: a row cut off below
        // the view must not catch a press beside the buttons.
        QWidget* content = m_scrollArea->contentWidget();
        const QPoint global = event->globalPosition().toPoint();
        for (const auto& row : m_rowList) {
            // Row geometry and the content's rectangle share the content's coordinates; the
            // overlap is then moved to screen coordinates to be compared with the global pointer
            // position.
            const QRect visible = row->geometry().intersected(content->rect());
            const QRect onScreen(content->mapToGlobal(visible.topLeft()), visible.size());
            if (!visible.isEmpty() && onScreen.contains(global)) {
                m_pressed = true;
                // The shared pointer keeps the row alive if a refresh replaces the rows before the
                // button is released.
                m_clickedRow = row;
                m_clickedIndex = row->index();
            }
        }
    }
    QPaletteWidget::mousePressEvent(event);
}

// Uses the index from the press but the queue sizes of now. With 5 undo commands and enough to
// redo, row 2 takes three undos, row 7 two redos, row 5 nothing, and row 0 undoes all five.
void QHistoryPaletteWidget::mouseReleaseEvent(QMouseEvent* event) {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (m_pressed && m_clickedRow && workspace) {
        logStream() << "Click Undo " << m_clickedIndex << "\n";
        const int undoCount = int(workspace->undoQueue().size());
        const int redoCount = int(workspace->redoQueue().size());
        const int target = m_clickedIndex;
        // Each step must move the history; a step that leaves both queues as
        // they were (a command that cannot be undone) ends the jump, so its
        // report shows once.
        const auto step = [workspace](bool undo) {
            const size_t undoBefore = workspace->undoQueue().size();
            const size_t redoBefore = workspace->redoQueue().size();
            if (undo)
                workspace->undoCommand();
            else
                workspace->redoCommand();
            return workspace->undoQueue().size() != undoBefore || workspace->redoQueue().size() != redoBefore;
        };
        if (target < undoCount) {
            for (int i = 0; i < undoCount - target; ++i)
                if (!step(true))
                    break;
        } else if (target > undoCount) {
            const int steps = std::min(target - undoCount, redoCount);
            for (int i = 0; i < steps; ++i)
                if (!step(false))
                    break;
        }
    }
    m_pressed = false;
    QPaletteWidget::mouseReleaseEvent(event);
}
