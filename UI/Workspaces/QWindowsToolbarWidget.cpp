/*
 * Builds and runs the palette and workspace group of the toolbar. The constructor sets up the
 * form, the palette menu and the signal connections; after that updateUI copies the state of
 * g_customApplication, the current workspace widget and the interface preferences into the
 * controls. Clicks go the other way: a slot records a usage event, changes that shared state and
 * may then refresh, through updateUI or through the application's updateUI_projectChanged. A
 * refresh writes to the same controls that the user operates, so it must not set off their slots.
 * The menu's actions are made once, in the constructor, and found again by palette name.
 */
#include "UI/Workspaces/QWindowsToolbarWidget.h"

#include "Base/UsageStatistics.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QWorkspaceManagerDialog.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/QApplicationPreferences.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include "ui_QWindowsToolbarWidget.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>

namespace {

const char* const kWindowsHelpTopic = "Workspaces";

// All events share the "Toolbar" key and the "Windows" segment with a count of one, so only value
// tells the controls apart.
void recordWindowsToolbarEvent(const QString& value)
{
    cly::Countly::getInstance().RecordEvent("Toolbar", {{"Windows", value.toStdString()}}, 1);
}

// Equal minimum and maximum sizes leave the layout no room to stretch or shrink the control.
// updateUI calls this again with other numbers when the sizing mode changes.
void setFixedButtonSize(QWidget* w, int width, int height)
{
    w->setMinimumSize(width, height);
    w->setMaximumSize(width, height);
}

} // namespace

QWindowsToolbarWidget::QWindowsToolbarWidget(QWidget* parent)
    : QToolbarBaseWidget(parent), ui(std::make_unique<Ui_WindowsToolbarWidget>())
{
    ui->setupUi(this);

    // The object-name selector limits the clear background to workspaceControlWidget, so other
    // child widgets keep theirs.
    setStyleSheet("QWidget#workspaceControlWidget { background-color: rgba(255, 255, 255, 0); }");
    // The four palette buttons read as one strip: the first loses its right corners, the two in
    // the middle lose all four and the last loses its left ones.
    ui->showThumbnailPalettetoolButton->setStyleSheet("border-top-right-radius: 0px; border-bottom-right-radius: 0px;");
    const char* middle = "border-top-left-radius: 0px; border-bottom-left-radius: 0px;"
                         "border-top-right-radius: 0px; border-bottom-right-radius: 0px;";
    ui->showPanelWasteBinPalettetoolButton->setStyleSheet(middle);
    ui->showAssetPalettetoolButton->setStyleSheet(middle);
    ui->showScriptEditorPalettetoolButton->setStyleSheet("border-top-left-radius: 0px; border-bottom-left-radius: 0px;");
    ui->workspaceComboBox->setStyleSheet("font-size: 13px; color: #eee; font-weight: bold;");

    m_paletteMenu = new QMenu(this);
    ui->moreToolButton_2->setMenu(m_paletteMenu);
    ui->moreToolButton_2->setPopupMode(QToolButton::InstantPopup);
    // Check marks and enabled states are brought up to date just before the menu opens, so nothing
    // has to track palettes while it is closed.
    connect(m_paletteMenu, &QMenu::aboutToShow, this, &QWindowsToolbarWidget::updatePaletteMenuShow);
    // The menu gets one action for each palette registered at this moment. The menu owns the
    // actions and this widget owns the menu, so the map can hold plain pointers. A palette
    // registered later has no action, and updatePaletteMenuShow skips it.
    if (g_customApplication) {
        for (const auto& [name, palette] : g_customApplication->paletteWidgets()) {
            if (!palette)
                continue;
            QAction* action = m_paletteMenu->addAction(name);
            action->setCheckable(true);
            // Unlike triggered, toggled also fires when code changes the check mark, so
            // updatePaletteMenuShow has to set the mark silently.
            connect(action, &QAction::toggled, this, &QWindowsToolbarWidget::setPaletteMenuAction);
            m_paletteMenuActions[name] = action;
        }
    }

    // Every scale above 1 gets the double-size images, 1.25 as well as 2.
    if (QCustomApplication::devicePixelRatio(this) > 1.0f) {
        const std::pair<QToolButton*, const char*> icons[] = {
            {ui->showThumbnailPalettetoolButton, ":/WorkspaceIcons/workspaceShowThumbnailPalette@2x"},
            {ui->showPanelWasteBinPalettetoolButton, ":/WorkspaceIcons/workspaceTrashPalette@2x"},
            {ui->showAssetPalettetoolButton, ":/WorkspaceIcons/workspaceShowAssetlPalette@2x"},
            {ui->showScriptEditorPalettetoolButton, ":/WorkspaceIcons/workspaceShowScriptEditorPalette@2x"},
            {ui->hidePalettesToolButton, ":/WorkspaceIcons/workspaceHidePalettes@2x"},
            {ui->switchWorkspaceToolButton, ":/WorkspaceIcons/workspaceSwitchWorkspace@2x"},
        };
        for (const auto& [button, name] : icons) {
            QPixmap pixmap(name);
            // Declares two image pixels per logical pixel: a 48-pixel image is laid out 24 units
            // wide instead of 48.
            pixmap.setDevicePixelRatio(2.0);
            button->setIcon(QIcon(pixmap));
        }
    }

    // released is not emitted by setChecked, so updateUI can change the check marks of these
    // buttons without running the slots.
    connect(ui->showThumbnailPalettetoolButton, &QToolButton::released, this,
            &QWindowsToolbarWidget::setShowThumbnailPalettetoolButton);
    connect(ui->showPanelWasteBinPalettetoolButton, &QToolButton::released, this,
            &QWindowsToolbarWidget::setShowPanelWasteBinToolButton);
    connect(ui->showAssetPalettetoolButton, &QToolButton::released, this,
            &QWindowsToolbarWidget::setShowAssetPaletteToolButton);
    connect(ui->showScriptEditorPalettetoolButton, &QToolButton::released, this,
            &QWindowsToolbarWidget::setShowScriptEditorPaletteToolButton);
    connect(ui->hidePalettesToolButton, &QToolButton::released, this, &QWindowsToolbarWidget::setHidePalettesToolButton);
    connect(ui->workspaceComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &QWindowsToolbarWidget::setWorkspaceComboBox);
    connect(ui->switchWorkspaceToolButton, &QToolButton::released, this,
            &QWindowsToolbarWidget::setSwitchWorkspaceToolButton);

    // A virtual call from a constructor runs this class's version, so an override in a subclass is
    // not reached from here. It needs the controls that setupUi has made.
    initTooltips();
}

// Defined here, where the form's full type is known: the header only forward-declares it, and
// std::unique_ptr needs the complete type to delete it.
QWindowsToolbarWidget::~QWindowsToolbarWidget() = default;

void QWindowsToolbarWidget::initTooltips()
{
    logStream() << "QWindowsToolbarWidget::initTooltips" << std::endl;
    const std::tuple<QWidget*, const char*, const char*> texts[] = {
        {ui->palettesLabel, "Workspace Palettes Settings", "Quick access to Workspace 'Palettes' visibility toggles."},
        {ui->moreToolButton_2, "Show Palette Popup Menu Button", "Toggle showing the All Palette floating windows."},
        {ui->showThumbnailPalettetoolButton, "Show 'Panel Organiser' Palette Button",
         "Toggle showing the 'Panel Organiser' Palette floating window with an expanded Panel Thumbnails view."},
        {ui->showPanelWasteBinPalettetoolButton, "'Panel Waste Bin' Palette Window Button",
         "Toggle the display of 'Panel Waste Bin' Palette Window."},
        {ui->showAssetPalettetoolButton, "'Assets' Palette Window Button", "Toggle the display of 'Assets' Palette Window."},
        {ui->showScriptEditorPalettetoolButton, "'Script Editor' Palette Window Button",
         "Toggle the display of 'Script Editor' Palette Window."},
        {ui->hidePalettesToolButton, "Palette Docks Visibility Button",
         "Toggle the visibility of Palette Windows docking areas into the Workspace Window."},
        {ui->workspaceLabel, "Workspace Layout Settings", "Switch/Manage the current Workspace layout."},
        {ui->workspaceComboBox, "Current Workspace Menu", "Switch/Manage the current Workspace layout."},
        {ui->switchWorkspaceToolButton, "Quick Workspace Switcher Button",
         "Switch between the current and previously used workspace."},
    };
    // The composed text is stored as What's This help, with the same help topic for every control.
    for (const auto& [widget, title, description] : texts) {
        QString help;
        QtUtils::composeToolTip(help, tr(title), tr(description), kWindowsHelpTopic);
        widget->setWhatsThis(help);
    }
}

// The values follow the field order of Sizes: menu button width, palette button width, palette
// button height, combo width, switch button width. Full size thus means 34, 34, 30, 200 and 60. A
// value outside the three modes is treated as full size.
QWindowsToolbarWidget::Sizes QWindowsToolbarWidget::sizesFor(QToolbarBaseWidgetSizing sizing)
{
    switch (sizing) {
    case QToolbarBaseWidgetSizingCompact:
        return {30, 30, 26, 180, 40};
    case QToolbarBaseWidgetSizingMinimal:
        // Wider than full size: only the buttons that stay visible use it.
        return {38, 38, 26, 180, 40};
    case QToolbarBaseWidgetSizingFull:
    default:
        return {34, 34, 30, 200, 60};
    }
}

// Null for a palette that got no action in the constructor. Callers either test for null or
// compare with an action known to exist, so a null never counts as a match.
QAction* QWindowsToolbarWidget::paletteMenuAction(const QString& paletteName) const
{
    const auto it = m_paletteMenuActions.find(paletteName);
    return it == m_paletteMenuActions.end() ? nullptr : it->second;
}

// Labels, sizes and visibility are set in any case; the check marks and the layout list need a
// workspace with an active viewport.
void QWindowsToolbarWidget::updateUI()
{
    ui->palettesLabel->setVisible(showLabels());
    ui->workspaceLabel->setVisible(showLabels());

    const Sizes s = sizesFor(sizing());
    setFixedButtonSize(ui->moreToolButton_2, s.menuButtonWidth, s.paletteButtonHeight);
    for (QToolButton* b : {ui->showThumbnailPalettetoolButton, ui->showPanelWasteBinPalettetoolButton,
                           ui->showAssetPalettetoolButton, ui->showScriptEditorPalettetoolButton, ui->hidePalettesToolButton})
        setFixedButtonSize(b, s.paletteButtonWidth, s.paletteButtonHeight);
    setFixedButtonSize(ui->workspaceComboBox, s.comboWidth, 30);
    setFixedButtonSize(ui->switchWorkspaceToolButton, s.switchButtonWidth, 30);

    // Minimal mode drops the four single-palette buttons and keeps the menu button and the docks
    // button.
    const bool paletteButtons = sizing() != QToolbarBaseWidgetSizingMinimal;
    for (QToolButton* b : {ui->showThumbnailPalettetoolButton, ui->showPanelWasteBinPalettetoolButton,
                           ui->showAssetPalettetoolButton, ui->showScriptEditorPalettetoolButton})
        b->setVisible(paletteButtons);
    ui->moreToolButton_2->setVisible(true);
    ui->hidePalettesToolButton->setVisible(true);

    QWorkspaceWidget* workspace = currentWorkspace();
    // Without a viewport the check marks and the layout list keep what the last full refresh gave
    // them.
    if (!workspace || workspace->viewportMode() == ViewportModeNone)
        return;
    updatePaletteToolButton("Panel Organiser", ui->showThumbnailPalettetoolButton);
    updatePaletteToolButton("Panel Waste Bin", ui->showPanelWasteBinPalettetoolButton);
    updatePaletteToolButton("Asset Libraries", ui->showAssetPalettetoolButton);
    updatePaletteToolButton("Script Editor", ui->showScriptEditorPalettetoolButton);
    // The button stands for "docks hidden", so the preference is inverted: visible docks leave it
    // unchecked.
    if (const QApplicationPreferences* preferences = QWorkspaceWidget::interfacePreferences())
        QtUtils::set(ui->hidePalettesToolButton, !preferences->paletteDocksVisible(), true);
    refillWorkspaceComboBox();
}

// Fills the box with the layouts, then a separator, then the edit item. With three layouts, rows 0
// to 2 are layouts, 3 is the separator and 4 the edit item. setWorkspaceComboBox decodes a choice
// by these positions, so the two methods must change together.
void QWindowsToolbarWidget::refillWorkspaceComboBox()
{
    if (!g_customApplication)
        return;
    // Clearing, adding and selecting can all emit currentIndexChanged, which would enter
    // setWorkspaceComboBox as if the user had chosen a layout and lead back here through updateUI.
    const QSignalBlocker block(ui->workspaceComboBox);
    ui->workspaceComboBox->clear();
    const auto& labels = g_customApplication->workspaceUILabels();
    for (const std::string& id : g_customApplication->workspaceUIIds()) {
        const auto label = labels.find(id);
        // A layout with no label, or an empty one, shows its id. The id is also kept as the item's
        // data, so the switch does not depend on the shown text.
        const std::string& text = label == labels.end() || label->second.empty() ? id : label->second;
        ui->workspaceComboBox->addItem(QString::fromStdString(text), QString::fromStdString(id));
    }
    ui->workspaceComboBox->insertSeparator(ui->workspaceComboBox->count());
    ui->workspaceComboBox->addItem(tr(kEditWorkspacesItem));
    ui->workspaceComboBox->setMaxVisibleItems(100);
    if (ui->workspaceComboBox->count() > 2) {
        const QString current = QString::fromStdString(g_customApplication->currentWorkspaceUI());
        // Stops before the separator and the edit item. If the current id is not among the
        // layouts, the box keeps the row Qt selected while it was being filled.
        for (int i = 0; i < ui->workspaceComboBox->count() - 2; ++i) {
            if (ui->workspaceComboBox->itemData(i).toString() == current) {
                ui->workspaceComboBox->setCurrentIndex(i);
                break;
            }
        }
    }
}

void QWindowsToolbarWidget::updatePaletteToolButton(const QString& paletteName, QToolButton* button)
{
    if (!g_customApplication)
        return;
    QPaletteWidget* palette = g_customApplication->paletteWidget(paletteName);
    if (palette)
        QtUtils::set(button, g_customApplication->paletteWidgetVisible(palette), true);
}

// Visibility is read from the application, while showing and hiding go through the workspace
// widget. If the palette or the workspace is missing, nothing changes and no refresh runs.
void QWindowsToolbarWidget::togglePaletteShow(const QString& paletteName)
{
    QPaletteWidget* palette = g_customApplication ? g_customApplication->paletteWidget(paletteName) : nullptr;
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!palette || !workspace)
        return;
    if (g_customApplication->paletteWidgetVisible(palette))
        workspace->paletteHide(palette);
    else
        workspace->paletteShow(palette, false);
    updateUI();
}

void QWindowsToolbarWidget::setShowThumbnailPalettetoolButton()
{
    recordWindowsToolbarEvent("ShowThumbnailPalette");
    // The string is the lookup key of the palette, not a display text; a key the application does
    // not know makes the click do nothing beyond the recorded event.
    togglePaletteShow("Panel Organiser");
}

void QWindowsToolbarWidget::setShowPanelWasteBinToolButton()
{
    recordWindowsToolbarEvent("ShowPanelWasteBin");
    togglePaletteShow("Panel Waste Bin");
}

void QWindowsToolbarWidget::setShowAssetPaletteToolButton()
{
    recordWindowsToolbarEvent("ShowAssetPalette");
    // The button's help text calls this palette 'Assets', but it is looked up as "Asset
    // Libraries".
    togglePaletteShow("Asset Libraries");
}

void QWindowsToolbarWidget::setShowScriptEditorPaletteToolButton()
{
    recordWindowsToolbarEvent("ShowScriptEditorPalette");
    togglePaletteShow("Script Editor");
}

void QWindowsToolbarWidget::setHidePalettesToolButton()
{
    recordWindowsToolbarEvent("HidePalettes");
    if (QApplicationPreferences* preferences = QWorkspaceWidget::interfacePreferences())
        preferences->setPaletteDocksVisible(!preferences->paletteDocksVisible());
    // Refreshes through the application instead of updateUI, because the docks lie outside this
    // toolbar.
    if (g_customApplication)
        g_customApplication->updateUI_projectChanged();
}

void QWindowsToolbarWidget::setWorkspaceComboBox(int index)
{
    recordWindowsToolbarEvent("WorkspaceComboBox");
    if (!currentWorkspace())
        return;
    const int count = ui->workspaceComboBox->count();
    // Layout rows end two before the count. With two layouts the count is 4: rows 0 and 1 switch,
    // row 2 is the separator and does nothing, row 3 opens the manager.
    if (index >= 0 && index < count - 2) {
        // Taken before updateUI clears and refills the box, so the id does not depend on the rows
        // after the refill.
        const std::string id = ui->workspaceComboBox->itemData(index).toString().toStdString();
        // A chosen layout shows its docks.
        if (QApplicationPreferences* preferences = QWorkspaceWidget::interfacePreferences())
            preferences->setPaletteDocksVisible(true);
        updateUI();
        switchWorkspaceUI(id);
    } else if (index == count - 1) {
        // The manager edits the list; the box is refilled from it and shows
        // the current layout again.
        QWorkspaceManagerDialog manager(nullptr);
        currentWorkspace()->runDialog(manager);
        updateUI();
    }
}

void QWindowsToolbarWidget::setSwitchWorkspaceToolButton()
{
    recordWindowsToolbarEvent("SwitchWorkspace");
    if (!g_customApplication)
        return;
    // Held as a copy before the refresh and the switch below, so neither can change which layout
    // is meant.
    const std::string previous = g_customApplication->previousWorkspaceUI();
    QApplicationPreferences* preferences = QWorkspaceWidget::interfacePreferences();
    // The docks are shown again, as for a choice in the combo box, but the application is
    // refreshed only if the preference really changes.
    if (preferences && !preferences->paletteDocksVisible()) {
        preferences->setPaletteDocksVisible(true);
        g_customApplication->updateUI_projectChanged();
    }
    switchWorkspaceUI(previous);
}

void QWindowsToolbarWidget::switchWorkspaceUI(const std::string& id)
{
    if (QWorkspaceWidget* workspace = currentWorkspace())
        workspace->switchWorkspaceUI(id);
}

void QWindowsToolbarWidget::updatePaletteMenuShow()
{
    if (!g_customApplication)
        return;
    QWorkspaceWidget* workspace = currentWorkspace();
    const bool viewport = workspace && workspace->viewportMode() != ViewportModeNone;
    for (const auto& [name, palette] : g_customApplication->paletteWidgets()) {
        QAction* action = paletteMenuAction(name);
        if (!action || !palette)
            continue;
        QPaletteTabWidget* tabs = palette->tabWidget();
        // Checked means that the palette's tab widget exists and is visible. A toggled signal from
        // here would run setPaletteMenuAction and show or remove the palette, so the mark must
        // change silently.
        QtUtils::set(action, tabs && tabs->isVisible(), true);
        // Without a viewport "Script Editor" is the one entry that can still be used.
        action->setEnabled(viewport || name == "Script Editor");
    }
}

void QWindowsToolbarWidget::setPaletteMenuAction(bool checked)
{
    // Qualified because the local variable hides the method of the same name, even within its own
    // initialiser. The result is null when the slot is called directly and not by a signal; the
    // slot then does nothing.
    auto* sender = qobject_cast<QAction*>(QObject::sender());
    if (!sender || !g_customApplication)
        return;
    if (checked) {
        // The constructor gave the action the palette's name as its text, so the text serves as
        // the lookup key.
        QPaletteWidget* palette = g_customApplication->paletteWidget(sender->text());
        if (QWorkspaceWidget* workspace = currentWorkspace(); workspace && palette)
            workspace->paletteShow(palette, false);
        recordWindowsToolbarEvent(sender->text());
    } else {
        // Unchecking finds the palette by comparing actions, then removes its page from the tab
        // widget that holds it. A palette without a tab widget is passed over and no event is
        // recorded for it.
        for (const auto& [name, palette] : g_customApplication->paletteWidgets()) {
            if (!palette || paletteMenuAction(name) != sender || !palette->tabWidget())
                continue;
            palette->tabWidget()->removePage(palette->paletteName(), true, true);
            recordWindowsToolbarEvent(name);
            break;
        }
    }
    g_customApplication->updateUI_projectChanged();
}
