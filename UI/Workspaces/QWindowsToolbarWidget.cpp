#include "UI/Workspaces/QWindowsToolbarWidget.h"

#include "Base/UsageStatistics.h"
#include "Core/Log.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>

namespace {

const char* const kHelpTopic = "Workspaces";

void recordEvent(const QString& value)
{
    cly::Countly::getInstance().RecordEvent("Toolbar", {{"Windows", value.toStdString()}}, 1);
}

QWorkspaceWidget* currentWorkspace()
{
    return g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
}

void setFixed(QWidget* w, int width, int height)
{
    w->setMinimumSize(width, height);
    w->setMaximumSize(width, height);
}

} // namespace

QWindowsToolbarWidget::QWindowsToolbarWidget(QWidget* parent) : QToolbarBaseWidget(parent)
{
    setupUi(this);

    setStyleSheet("QWidget#workspaceControlWidget { background-color: rgba(255, 255, 255, 0); }");
    showThumbnailPalettetoolButton->setStyleSheet("border-top-right-radius: 0px; border-bottom-right-radius: 0px;");
    const char* middle = "border-top-left-radius: 0px; border-bottom-left-radius: 0px;"
                         "border-top-right-radius: 0px; border-bottom-right-radius: 0px;";
    showPanelWasteBinPalettetoolButton->setStyleSheet(middle);
    showAssetPalettetoolButton->setStyleSheet(middle);
    showScriptEditorPalettetoolButton->setStyleSheet("border-top-left-radius: 0px; border-bottom-left-radius: 0px;");
    workspaceComboBox->setStyleSheet("font-size: 13px; color: #eee; font-weight: bold;");

    m_paletteMenu = new QMenu(this);
    moreToolButton_2->setMenu(m_paletteMenu);
    moreToolButton_2->setPopupMode(QToolButton::InstantPopup);
    connect(m_paletteMenu, &QMenu::aboutToShow, this, &QWindowsToolbarWidget::updatePaletteMenuShow);
    if (g_customApplication) {
        for (const auto& [name, palette] : g_customApplication->paletteWidgets()) {
            if (!palette)
                continue;
            QAction* action = m_paletteMenu->addAction(name);
            action->setCheckable(true);
            connect(action, &QAction::toggled, this, &QWindowsToolbarWidget::setPaletteMenuAction);
            m_paletteMenuActions[name] = action;
        }
    }

    if (QCustomApplication::devicePixelRatio(this) > 1.0f) {
        const std::pair<QToolButton*, const char*> icons[] = {
            {showThumbnailPalettetoolButton, ":/WorkspaceIcons/workspaceShowThumbnailPalette@2x"},
            {showPanelWasteBinPalettetoolButton, ":/WorkspaceIcons/workspaceTrashPalette@2x"},
            {showAssetPalettetoolButton, ":/WorkspaceIcons/workspaceShowAssetlPalette@2x"},
            {showScriptEditorPalettetoolButton, ":/WorkspaceIcons/workspaceShowScriptEditorPalette@2x"},
            {hidePalettesToolButton, ":/WorkspaceIcons/workspaceHidePalettes@2x"},
            {switchWorkspaceToolButton, ":/WorkspaceIcons/workspaceSwitchWorkspace@2x"},
        };
        for (const auto& [button, name] : icons) {
            QPixmap pixmap(name);
            pixmap.setDevicePixelRatio(2.0);
            button->setIcon(QIcon(pixmap));
        }
    }

    connect(showThumbnailPalettetoolButton, &QToolButton::released, this,
            &QWindowsToolbarWidget::setShowThumbnailPalettetoolButton);
    connect(showPanelWasteBinPalettetoolButton, &QToolButton::released, this,
            &QWindowsToolbarWidget::setShowPanelWasteBinToolButton);
    connect(showAssetPalettetoolButton, &QToolButton::released, this,
            &QWindowsToolbarWidget::setShowAssetPaletteToolButton);
    connect(showScriptEditorPalettetoolButton, &QToolButton::released, this,
            &QWindowsToolbarWidget::setShowScriptEditorPaletteToolButton);
    connect(hidePalettesToolButton, &QToolButton::released, this, &QWindowsToolbarWidget::setHidePalettesToolButton);
    connect(workspaceComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &QWindowsToolbarWidget::setWorkspaceComboBox);
    connect(switchWorkspaceToolButton, &QToolButton::released, this,
            &QWindowsToolbarWidget::setSwitchWorkspaceToolButton);

    initTooltips();
}

void QWindowsToolbarWidget::initTooltips()
{
    logStream() << "QWindowsToolbarWidget::initTooltips" << std::endl;
    const std::tuple<QWidget*, const char*, const char*> texts[] = {
        {palettesLabel, "Workspace Palettes Settings", "Quick access to Workspace 'Palettes' visibility toggles."},
        {moreToolButton_2, "Show Palette Popup Menu Button", "Toggle showing the All Palette floating windows."},
        {showThumbnailPalettetoolButton, "Show 'Panel Organiser' Palette Button",
         "Toggle showing the 'Panel Organiser' Palette floating window with an expanded Panel Thumbnails view."},
        {showPanelWasteBinPalettetoolButton, "'Panel Waste Bin' Palette Window Button",
         "Toggle the display of 'Panel Waste Bin' Palette Window."},
        {showAssetPalettetoolButton, "'Assets' Palette Window Button", "Toggle the display of 'Assets' Palette Window."},
        {showScriptEditorPalettetoolButton, "'Script Editor' Palette Window Button",
         "Toggle the display of 'Script Editor' Palette Window."},
        {hidePalettesToolButton, "Palette Docks Visibility Button",
         "Toggle the visibility of Palette Windows docking areas into the Workspace Window."},
        {workspaceLabel, "Workspace Layout Settings", "Switch/Manage the current Workspace layout."},
        {workspaceComboBox, "Current Workspace Menu", "Switch/Manage the current Workspace layout."},
        {switchWorkspaceToolButton, "Quick Workspace Switcher Button",
         "Switch between the current and previously used workspace."},
    };
    for (const auto& [widget, title, description] : texts) {
        QString help;
        QtUtils::composeToolTip(help, tr(title), tr(description), kHelpTopic);
        widget->setWhatsThis(help);
    }
}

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

QAction* QWindowsToolbarWidget::paletteMenuAction(const QString& paletteName) const
{
    const auto it = m_paletteMenuActions.find(paletteName);
    return it == m_paletteMenuActions.end() ? nullptr : it->second;
}

void QWindowsToolbarWidget::updateUI()
{
    palettesLabel->setVisible(showLabels());
    workspaceLabel->setVisible(showLabels());

    const Sizes s = sizesFor(sizing());
    setFixed(moreToolButton_2, s.menuButtonWidth, s.paletteButtonHeight);
    for (QToolButton* b : {showThumbnailPalettetoolButton, showPanelWasteBinPalettetoolButton,
                           showAssetPalettetoolButton, showScriptEditorPalettetoolButton, hidePalettesToolButton})
        setFixed(b, s.paletteButtonWidth, s.paletteButtonHeight);
    setFixed(workspaceComboBox, s.comboWidth, 30);
    setFixed(switchWorkspaceToolButton, s.switchButtonWidth, 30);

    const bool paletteButtons = sizing() != QToolbarBaseWidgetSizingMinimal;
    for (QToolButton* b : {showThumbnailPalettetoolButton, showPanelWasteBinPalettetoolButton,
                           showAssetPalettetoolButton, showScriptEditorPalettetoolButton})
        b->setVisible(paletteButtons);
    moreToolButton_2->setVisible(true);
    hidePalettesToolButton->setVisible(true);

    QWorkspaceWidget* workspace = currentWorkspace();
    if (!workspace || workspace->viewportMode() == ViewportModeNone)
        return;
    updatePaletteToolButton("Panel Organiser", showThumbnailPalettetoolButton);
    updatePaletteToolButton("Panel Waste Bin", showPanelWasteBinPalettetoolButton);
    updatePaletteToolButton("Asset Libraries", showAssetPalettetoolButton);
    updatePaletteToolButton("Script Editor", showScriptEditorPalettetoolButton);
    refillWorkspaceComboBox();
}

void QWindowsToolbarWidget::refillWorkspaceComboBox()
{
    if (!g_customApplication)
        return;
    const QSignalBlocker block(workspaceComboBox);
    workspaceComboBox->clear();
    const auto& labels = g_customApplication->workspaceUILabels();
    for (const std::string& id : g_customApplication->workspaceUIIds()) {
        const auto label = labels.find(id);
        const std::string& text = label == labels.end() || label->second.empty() ? id : label->second;
        workspaceComboBox->addItem(QString::fromStdString(text), QString::fromStdString(id));
    }
    workspaceComboBox->insertSeparator(workspaceComboBox->count());
    workspaceComboBox->addItem(tr(kEditWorkspacesItem));
    workspaceComboBox->setMaxVisibleItems(100);
    if (workspaceComboBox->count() > 2) {
        const QString current = QString::fromStdString(g_customApplication->currentWorkspaceUI());
        for (int i = 0; i < workspaceComboBox->count() - 2; ++i) {
            if (workspaceComboBox->itemData(i).toString() == current) {
                workspaceComboBox->setCurrentIndex(i);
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

void QWindowsToolbarWidget::togglePaletteShow(const QString& paletteName)
{
    QPaletteWidget* palette = g_customApplication ? g_customApplication->paletteWidget(paletteName) : nullptr;
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!palette || !workspace)
        return;
    if (g_customApplication->paletteWidgetVisible(palette)) {
        if (QPaletteTabWidget* tabs = palette->tabWidget())
            tabs->removePage(palette);
    }
    updateUI();
}

void QWindowsToolbarWidget::setShowThumbnailPalettetoolButton()
{
    recordEvent("ShowThumbnailPalette");
    togglePaletteShow("Panel Organiser");
}

void QWindowsToolbarWidget::setShowPanelWasteBinToolButton()
{
    recordEvent("ShowPanelWasteBin");
    togglePaletteShow("Panel Waste Bin");
}

void QWindowsToolbarWidget::setShowAssetPaletteToolButton()
{
    recordEvent("ShowAssetPalette");
    togglePaletteShow("Asset Libraries");
}

void QWindowsToolbarWidget::setShowScriptEditorPaletteToolButton()
{
    recordEvent("ShowScriptEditorPalette");
    togglePaletteShow("Script Editor");
}

void QWindowsToolbarWidget::setHidePalettesToolButton()
{
    recordEvent("HidePalettes");
    if (g_customApplication)
        g_customApplication->updateUI_projectChanged();
}

void QWindowsToolbarWidget::setWorkspaceComboBox(int index)
{
    recordEvent("WorkspaceComboBox");
    if (!currentWorkspace())
        return;
    const int count = workspaceComboBox->count();
    if (index == count - 1)
        updateUI();
}

void QWindowsToolbarWidget::setSwitchWorkspaceToolButton() { recordEvent("SwitchWorkspace"); }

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
        QtUtils::set(action, tabs && tabs->isVisible(), true);
        action->setEnabled(viewport || name == "Script Editor");
    }
}

void QWindowsToolbarWidget::setPaletteMenuAction(bool checked)
{
    auto* sender = qobject_cast<QAction*>(QObject::sender());
    if (!sender || !g_customApplication)
        return;
    if (!checked) {
        for (const auto& [name, palette] : g_customApplication->paletteWidgets()) {
            if (!palette || paletteMenuAction(name) != sender || !palette->tabWidget())
                continue;
            palette->tabWidget()->removePage(palette);
            recordEvent(name);
            break;
        }
    }
    g_customApplication->updateUI_projectChanged();
}
