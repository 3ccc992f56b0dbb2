/*
 * Builds the brush presets palette and its More menu, and passes their clicks and drops on to the
 * application object or the preset store. Two flags, for the favourites row and the main list,
 * decide both what is visible and the size limits; a click flips a flag and calls updateUI, which
 * brings the widgets in line. updateUI does nothing while the palette is hidden, so showEvent runs
 * it again. Drops on the add and delete buttons arrive through eventFilter, which duplicates or
 * removes the dragged presets after a yes/no question.
 */
#include "UI/Palettes/QBrushPresetsPaletteWidget.h"
#include "ui_QBrushPresetsPaletteWidget.h"

#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "UI/Palettes/PaletteContext.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QBrushPresetsScrollArea.h"
#include "UI/QBrushQuickPresetsFrame.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <vector>

namespace {

// The library height when shown and when folded; the favourites add a row.
constexpr int kListShownHeight = 168;
constexpr int kListHiddenHeight = 68;
constexpr int kFavouritesHeight = 32;

// Answers true for a reply of 1 alone. Without an application or a current workspace nothing can
// be asked and the answer is false, so callers treat that case as a No.
bool askYes(const std::string& text) {
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    return workspace && workspace->showMsgBox(WorkspaceMsgBoxYesNo, std::string(), text) == 1;
}

} // namespace

// ------------------------------------------------------------------ more menu

QBrushPresetsPaletteMoreMenu::QBrushPresetsPaletteMoreMenu(QWidget* parent, QBrushPresetsPaletteWidget* palette)
    : QMenu(parent), m_palette(palette) {
    connect(addAction(tr("&New Brush Preset...")), &QAction::triggered, this,
            &QBrushPresetsPaletteMoreMenu::setAddAction);
    connect(addAction(tr("&New Preset Group...")), &QAction::triggered, this,
            &QBrushPresetsPaletteMoreMenu::setAddGroupAction);
    addSeparator();
    connect(addAction(tr("&Reset Favourite Brush Presets")), &QAction::triggered, this,
            &QBrushPresetsPaletteMoreMenu::setResetQuickAction);
    addSeparator();
    connect(addAction(tr("&Reset Brush Presets")), &QAction::triggered, this,
            &QBrushPresetsPaletteMoreMenu::setResetAction);
    connect(addAction(tr("&Clear Brush Presets")), &QAction::triggered, this,
            &QBrushPresetsPaletteMoreMenu::setClearAction);
    addSeparator();
    connect(addAction(tr("&Import Brush Presets...")), &QAction::triggered, this,
            &QBrushPresetsPaletteMoreMenu::setImportAction);
    connect(addAction(tr("&Export Brush Presets...")), &QAction::triggered, this,
            &QBrushPresetsPaletteMoreMenu::setExportAction);
    addSeparator();
    // Labels, handlers and m_previewActions share one index, and the style number is that index
    // plus one: index 2 is the stroke preview, style 3. A new mode has to go into both arrays at
    // the same position, and the bounds of 4 here, in previewAction and in menuShow must grow with
    // it.
    const char* const labels[4] = {"&List Preview Mode", "&Tip Preview Mode", "&Stroke Preview Mode",
                                   "&Tip && Stroke Preview Mode"};
    void (QBrushPresetsPaletteMoreMenu::*handlers[4])() = {
        &QBrushPresetsPaletteMoreMenu::setPreviewListAction, &QBrushPresetsPaletteMoreMenu::setPreviewTipAction,
        &QBrushPresetsPaletteMoreMenu::setPreviewStrokeAction, &QBrushPresetsPaletteMoreMenu::setPreviewStrokeTipAction};
    for (int i = 0; i < 4; ++i) {
        m_previewActions[i] = addAction(tr(labels[i]));
        m_previewActions[i]->setCheckable(true);
        connect(m_previewActions[i], &QAction::triggered, this, handlers[i]);
    }
    // A click on a checkable action toggles its own mark, even on the mode already in use. Setting
    // the marks afresh at each opening makes them follow the stored style instead of the clicks.
    connect(this, &QMenu::aboutToShow, this, &QBrushPresetsPaletteMoreMenu::menuShow);
}

// Styles count from 1 and the array from 0, so style 4 gives m_previewActions[3]. Any number
// outside 1 to 4 gives null, which callers must check.
QAction* QBrushPresetsPaletteMoreMenu::previewAction(int style) const {
    return style >= 1 && style <= 4 ? m_previewActions[style - 1] : nullptr;
}

void QBrushPresetsPaletteMoreMenu::menuShow() {
    const int style = m_palette->brushPresetsStyle();
    // An unknown style leaves the marks as they were.
    if (style < 1 || style > 4)
        return;
    // The actions are in no exclusive group, so this loop is what keeps a single mark set.
    // setChecked does not emit triggered, so the style handlers do not run from here.
    for (int i = 0; i < 4; ++i)
        m_previewActions[i]->setChecked(i + 1 == style);
}

void QBrushPresetsPaletteMoreMenu::setAddAction() { g_customApplication->brushPresetsAddBrush(); }
void QBrushPresetsPaletteMoreMenu::setAddGroupAction() { g_customApplication->brushPresetsAddGroup(); }

// The refresh goes through the application and not through this palette's updateUI, because the
// favourites also appear in the canvas view toolbar.
void QBrushPresetsPaletteMoreMenu::setResetQuickAction() {
    g_customApplication->resetQuickBrushPresets();
    g_customApplication->updateUI_toolsChanged();
}

void QBrushPresetsPaletteMoreMenu::setResetAction() {
    g_customApplication->resetBrushPresets();
    m_palette->updateUI();
}

void QBrushPresetsPaletteMoreMenu::setClearAction() {
    // Without a preset store there is nothing to clear, but the palette is still refreshed below.
    if (std::shared_ptr<BrushPresets> presets = PaletteContext::brushPresets()) {
        presets->setNeedSave();
        presets->clear();
    }
    m_palette->updateUI();
}

void QBrushPresetsPaletteMoreMenu::setImportAction() {
    // The flag records the request and the zero timer runs it from the event loop, after the menu
    // has finished handling the click. Export works the same way.
    m_pendingImport = true;
    QTimer::singleShot(0, this, &QBrushPresetsPaletteMoreMenu::runPending);
}

void QBrushPresetsPaletteMoreMenu::setExportAction() {
    m_pendingExport = true;
    QTimer::singleShot(0, this, &QBrushPresetsPaletteMoreMenu::runPending);
}

// Serves both timers. If both requests are set before the first timer fires, that call runs the
// import and then the export, and the second call finds nothing to do.
void QBrushPresetsPaletteMoreMenu::runPending() {
    if (m_pendingImport) {
        // Cleared before the call, so that a second runPending, arriving while the import is still
        // running its own event loop, does not start it again.
        m_pendingImport = false;
        g_customApplication->brushPresetsImport();
    }
    if (m_pendingExport) {
        m_pendingExport = false;
        g_customApplication->brushPresetsExport();
    }
}

void QBrushPresetsPaletteMoreMenu::setStyle(int style) {
    // Assigns through the reference brushPresetsStyle returns, so the stored setting itself
    // changes. It must come before updateUI for the repaint to use the new style.
    m_palette->brushPresetsStyle() = style;
    m_palette->updateUI();
}

// The check marks match these handlers as long as the four constants run from 1 to 4 in menu
// order, since menuShow compares the style with the index plus one.
void QBrushPresetsPaletteMoreMenu::setPreviewListAction() { setStyle(BrushPresetsStyleList); }
void QBrushPresetsPaletteMoreMenu::setPreviewTipAction() { setStyle(BrushPresetsStyleTip); }
void QBrushPresetsPaletteMoreMenu::setPreviewStrokeAction() { setStyle(BrushPresetsStyleStroke); }
void QBrushPresetsPaletteMoreMenu::setPreviewStrokeTipAction() { setStyle(BrushPresetsStyleTipAndStroke); }

// -------------------------------------------------------------------- palette

QBrushPresetsPaletteWidget::QBrushPresetsPaletteWidget(QWidget* parent) : QPaletteWidget(parent) {
    // setupUi creates the widgets that the rest of the constructor reaches through m_ui, so it has
    // to run first.
    m_ui = std::make_unique<Ui_BrushPresetsPaletteWidget>();
    m_ui->setupUi(this);
    m_addButton = m_ui->addBrushButton;
    m_deleteButton = m_ui->deleteBrushButton;
    // Qt offers drags to a widget that accepts drops; without these two calls eventFilter would
    // see no drag events for the buttons.
    m_ui->addBrushButton->setAcceptDrops(true);
    m_ui->deleteBrushButton->setAcceptDrops(true);

    auto* quickLayout = new QHBoxLayout(m_ui->quickBrushViewFrame);
    quickLayout->setSpacing(0);
    quickLayout->setContentsMargins(0, 0, 0, 0);
    m_ui->quickBrushViewFrame->setFixedSize(216, 34);
    m_quickPresets = new QBrushQuickPresetsFrame(m_ui->quickBrushViewFrame, 34, 34);
    quickLayout->addWidget(m_quickPresets);

    auto* listLayout = new QHBoxLayout(m_ui->brushViewFrame);
    listLayout->setSpacing(0);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new QBrushPresetsScrollArea(this);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    listLayout->addWidget(m_list);
    {
        // The bar starts with an empty range, and its signals are held back while that is set. The
        // braces end the blocker's life here, so later changes are signalled normally.
        const QSignalBlocker blocker(m_list->scrollBar());
        m_list->scrollBar()->setRange(0, 0);
        m_list->scrollBar()->setPageStep(0);
        m_list->scrollBar()->setValue(0);
    }

    m_ui->toolBarWidget->setStyleSheet(QStringLiteral("QToolButton { border: 0px; background-color: rgba(255, 255, 255, 0); }"));
    PaletteIcons::setIcon(m_ui->moreToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconMore"));
    PaletteIcons::setIcon(m_ui->deleteBrushButton, this, QStringLiteral(":/PaletteIcons/PaletteIconMinus"));
    PaletteIcons::setIcon(m_ui->addBrushButton, this, QStringLiteral(":/PaletteIcons/PaletteIconAdd"));
    PaletteIcons::setIcon(m_ui->importToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconImportSmall"));
    PaletteIcons::setIcon(m_ui->exportToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconExportSmall"));
    PaletteIcons::setIcon(m_ui->webToolButton, this, QStringLiteral(":/PaletteIcons/paletteWWW"));
    m_ui->newGroupToolButton->setIcon(QIcon(QStringLiteral(":/PaletteIcons/PaletteIconNewGroup")));

    // The menu has no parent, and setMenu does not take ownership, so the destructor deletes it.
    m_moreMenu = new QBrushPresetsPaletteMoreMenu(nullptr, this);
    m_ui->moreToolButton->setMenu(m_moreMenu);
    initTooltips();

    connect(m_ui->favouritesVisibilityToolButton, &QToolButton::released, this,
            &QBrushPresetsPaletteWidget::setFavouritesVisibilityToolButton);
    connect(m_ui->brushesVisibilityToolButton, &QToolButton::released, this,
            &QBrushPresetsPaletteWidget::setBrushesVisibilityToolButton);
    connect(m_list->scrollBar(), &QScrollBar::valueChanged, this, &QBrushPresetsPaletteWidget::setBrushPresetsScrollBar);
    connect(m_ui->addBrushButton, &QToolButton::released, this, &QBrushPresetsPaletteWidget::setAddPushButton);
    connect(m_ui->newGroupToolButton, &QToolButton::released, this, &QBrushPresetsPaletteWidget::setAddGroupPushButton);
    // The application object is the receiver here, so it must exist before the palette is built.
    // These buttons start the import and export directly, without the menu's timer.
    connect(m_ui->importToolButton, &QToolButton::released, g_customApplication,
            &QCustomApplication::brushPresetsImport);
    connect(m_ui->exportToolButton, &QToolButton::released, g_customApplication,
            &QCustomApplication::brushPresetsExport);
    connect(m_ui->webToolButton, &QToolButton::released, this, &QBrushPresetsPaletteWidget::setWebPushButton);
}

QBrushPresetsPaletteWidget::~QBrushPresetsPaletteWidget() { delete m_moreMenu; }

// With both parts shown the height is 168 + 32 = 200; with the list folded it is 68 + 32 = 100,
// and with both folded 68.
QSize QBrushPresetsPaletteWidget::minSize() const {
    const int favourites = m_showFavourites ? kFavouritesHeight : 0;
    return QSize(220, (m_showBrushes ? kListShownHeight : kListHiddenHeight) + favourites);
}

// With the list folded this height equals that of minSize, 100 with favourites or 68 without, so
// the palette can then be resized in width alone, from 220 to 500.
QSize QBrushPresetsPaletteWidget::maxSize() const {
    if (m_showBrushes)
        return QSize(500, 1500);
    return QSize(500, kListHiddenHeight + (m_showFavourites ? kFavouritesHeight : 0));
}

void QBrushPresetsPaletteWidget::updateUI() {
    // Also true when a parent is hidden. Changes made meanwhile stay in the flags and settings and
    // are picked up by showEvent.
    if (!isVisible())
        return;
    toggleVisibilityToolButton(m_showFavourites, m_ui->favouritesVisibilityToolButton);
    toggleVisibilityToolButton(m_showBrushes, m_ui->brushesVisibilityToolButton);
    m_ui->favouriteWidget->setVisible(m_showFavourites);
    m_ui->brushViewFrame->setVisible(m_showBrushes);
    const std::shared_ptr<CanvasToolsSettings>& tools = g_customApplication->canvasToolsSettings();
    // Missing tool settings count as no tool, which disables the add button below.
    const CanvasToolMode tool = tools ? tools->currentTool() : CanvasToolNone;
    // A new preset is made from the current brush settings, so the button needs a tool that has a
    // brush: paint or eraser.
    m_ui->addBrushButton->setEnabled(tool == CanvasToolPaint || tool == CanvasToolEraser);
    m_list->update();
    m_quickPresets->update();
    // Called last, when the parts are already shown or hidden to match the flags that minSize and
    // maxSize read.
    updateParentUI();
}

// Pairs each name with the address of the live member, so a value written through the pointer
// shows at the next updateUI. The pointers are valid as long as the palette exists.
std::vector<QPaletteWidget::UIFlag> QBrushPresetsPaletteWidget::uiFlags() {
    return {{"showFavourites", &m_showFavourites}, {"showBrushes", &m_showBrushes}};
}

// Each entry gives the widgets that share one help text, then its title and body. It takes the
// widgets from m_ui and so must run after setupUi.
void QBrushPresetsPaletteWidget::initTooltips() {
    logStream() << "QBrushPresetsPaletteWidget::initTooltips" << std::endl;
    setHelpTexts<QBrushPresetsPaletteWidget>(
        {
            {{m_ui->favouritesVisibilityToolButton, m_ui->quickBrushViewFrame},
             "Favourite Brush Presets",
             "Also shown in the Canvas view toolbar."},
            {{m_ui->brushesVisibilityToolButton, m_ui->brushViewFrame},
             "Main Brush Presets",
             "Select and edit Brush Presets."},
            {{m_ui->moreToolButton}, "More Tools Button", "Popup menu. Additional Brush Preset related functionality."},
            {{m_ui->deleteBrushButton}, "Remove Button", "Drag Brush Preset onto button to remove."},
            {{m_ui->addBrushButton}, "Add Button", "Create New Brush Preset. From current brush settings."},
        },
        QStringLiteral("Brush_Presets"));
}

void QBrushPresetsPaletteWidget::setFavouritesVisibilityToolButton() {
    m_showFavourites = !m_showFavourites;
    updateUI();
}

void QBrushPresetsPaletteWidget::setBrushesVisibilityToolButton() {
    m_showBrushes = !m_showBrushes;
    updateUI();
}

void QBrushPresetsPaletteWidget::setAddPushButton() { g_customApplication->brushPresetsAddBrush(); }

void QBrushPresetsPaletteWidget::setAddGroupPushButton() { g_customApplication->brushPresetsAddGroup(); }

void QBrushPresetsPaletteWidget::setWebPushButton() {
    // The page name is appended as it stands, so the base address has to bring its own trailing
    // separator.
    QDesktopServices::openUrl(
        QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("Brush_Presets_Downloads")));
}

void QBrushPresetsPaletteWidget::showEvent(QShowEvent* event) {
    QPaletteWidget::showEvent(event);
    // By now isVisible is true, so updateUI no longer returns early.
    updateUI();
}

// Entries whose flag is unset are passed over. The result tells whether the user agreed, which
// eventFilter turns into a done or a refused drop.
bool QBrushPresetsPaletteWidget::removeDropped(const BrushesDragPayload::Entries& entries) {
    std::shared_ptr<BrushPresets> presets = PaletteContext::brushPresets();
    if (!presets || entries.empty())
        return false;
    bool removed = false;
    if (askYes("Permanently delete " + std::to_string(entries.size()) +
               " brush presets.\n\nDo you wish to continue?")) {
        removed = true;
        for (const auto& [uuid, flag] : entries)
            if (flag)
                presets->remove(uuid);
    }
    presets->setNeedSave();
    return removed;
}

bool QBrushPresetsPaletteWidget::duplicateDropped(const BrushesDragPayload::Entries& entries) {
    std::shared_ptr<BrushPresets> presets = PaletteContext::brushPresets();
    if (!presets || entries.empty())
        return false;
    // Looks the presets up before asking, so the question counts what will be copied: of five
    // entries, one unflagged and one with an unknown uuid, it names three. The shared pointers
    // also keep those presets alive while the message box is open.
    std::vector<std::shared_ptr<BrushPreset>> collected;
    for (const auto& [uuid, flag] : entries) {
        if (!flag)
            continue;
        auto found = presets->brushes().find(uuid);
        if (found != presets->brushes().end() && found->second)
            collected.push_back(found->second);
    }
    if (!askYes("Duplicate " + std::to_string(collected.size()) + " brush presets.\n\nDo you wish to continue?"))
        return false;
    // Appends from the last to the first: A, B, C dropped together go in as C, B, A.
    for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
        auto copy = std::make_shared<BrushPreset>(**it);
        // Presets are looked up by uuid, so the copy needs one of its own before it is appended;
        // otherwise it would share the original's key.
        copy->generateNewUuid();
        presets->append(copy);
    }
    presets->setNeedSave();
    return true;
}

bool QBrushPresetsPaletteWidget::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QToolButton*>(watched);
    // Events of other watched objects go to the base class, which has its own filtering.
    if (!button || (button != m_ui->addBrushButton && button != m_ui->deleteBrushButton))
        return QPaletteWidget::eventFilter(watched, event);
    return buttonDragFilter(button, watched, event, BrushesDragPayload::isBrushesDrag,
                            [this, button](const QMimeData* data, const QObject* source) {
                                const BrushesDragPayload::Entries entries = BrushesDragPayload::read(data, source);
                                // Nothing readable in the drag counts as ignored, and no question
                                // is asked. A No from the user, in contrast, ends as refused.
                                if (entries.empty())
                                    return ButtonDropIgnored;
                                const bool done = button == m_ui->deleteBrushButton ? removeDropped(entries)
                                                                                    : duplicateDropped(entries);
                                return done ? ButtonDropDone : ButtonDropRefused;
                            });
}
