/*
 * Builds the assets menu and carries out its items. updateMenuShow sets the menu's enabled state
 * and the palette check mark on each opening; slots that need a project test for it again. Each
 * item slot first records a usage event and then works through the open project, the current
 * workspace widget or helpers inherited from QWorkspaceMenu.
 */
#include "UI/Workspaces/QWorkspaceAssetsMenu.h"

#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QAssetReferenceManagerDialog.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAction>
#include <QApplication>

namespace {
constexpr const char* kAssetsMenuEvent = "MenuAssets";
constexpr const char* kAssetLibraries = "Asset Libraries";

} // namespace

QWorkspaceAssetsMenu::QWorkspaceAssetsMenu(QWidget* parent, QWorkspaceWidget* workspace)
    : QWorkspaceMenu(tr("&Assets"), parent, workspace)
{
    // The actions belong to the menus that create them, so the members are plain pointers that
    // live as long as this menu.
    m_assetLibraryManager = addAction(tr("Asset Library Manager..."));
    QMenu* references = addMenu(tr("Asset References Manager"));
    m_assetRefManagerAll = references->addAction(tr("All Panels..."));
    m_assetRefManagerSelected = references->addAction(tr("Selected Panels..."));
    addSeparator();
    m_showAssetsPalette = addAction(tr("Show 'Assets Libraries' Palette Window"));
    m_showAssetsPalette->setShortcut(nativeKeys(tr("Ctrl+Shift+a")));
    m_showAssetsPalette->setCheckable(true);

    connect(this, &QMenu::aboutToShow, this, &QWorkspaceAssetsMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceAssetsMenu::updateMenuHide);
    connect(m_assetLibraryManager, &QAction::triggered, this,
            &QWorkspaceAssetsMenu::setProjectAssetLibraryManagerAction);
    connect(m_assetRefManagerAll, &QAction::triggered, this, &QWorkspaceAssetsMenu::setAssetRefManagerAllAction);
    connect(m_assetRefManagerSelected, &QAction::triggered, this,
            &QWorkspaceAssetsMenu::setAssetRefManagerSelectedAction);
    // triggered is not emitted when code sets the check mark, so the update in updateMenuShow
    // cannot toggle the palette.
    connect(m_showAssetsPalette, &QAction::triggered, this, &QWorkspaceAssetsMenu::showAssetsPaletteWindowAction);
}

QWorkspaceWidget* QWorkspaceAssetsMenu::currentWorkspaceWidget() const
{
    // Can still be null when the menu's own workspace is, so the caller tests the result.
    QWorkspaceWidget* current = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    return current ? current : workspace();
}

void QWorkspaceAssetsMenu::updateMenuShow()
{
    setEnabled(usable() && openProject());
    updatePaletteShowActionChecked(QString::fromLatin1(kAssetLibraries), m_showAssetsPalette);
}

// Nothing is undone on closing: the enabled state and the check mark stand until the next opening.
void QWorkspaceAssetsMenu::updateMenuHide() {}

void QWorkspaceAssetsMenu::setProjectAssetLibraryManagerAction()
{
    // Recorded ahead of the tests, so the choice is counted even when no project is open.
    recordUsage(kAssetsMenuEvent, "AssetsSettings", "AssetLibraryManager");
    QWorkspaceWidget* ws = currentWorkspaceWidget();
    if (!openProject() || !ws)
        return;
    ws->mangeAssetLibraries(true);
}

void QWorkspaceAssetsMenu::setAssetRefManagerAllAction()
{
    recordUsage(kAssetsMenuEvent, "AssetsSettings", "ReferenceManagerAll");
    Project* project = openProject();
    if (!project)
        return;
    std::map<std::string, bool> uuids;
    project->allPanelsUuids(uuids);
    runReferenceManager(uuids);
}

void QWorkspaceAssetsMenu::setAssetRefManagerSelectedAction()
{
    recordUsage(kAssetsMenuEvent, "AssetsSettings", "ReferenceManagerSelected");
    Project* project = openProject();
    if (!project)
        return;
    runReferenceManager(project->currentSelectedPanelsUuids());
}

void QWorkspaceAssetsMenu::runReferenceManager(const std::map<std::string, bool>& panelUuids)
{
    QAssetReferenceManagerDialog dialog(nullptr, panelUuids);
    dialog.setWindowTitle(tr("Asset Reference Manager"));
    dialog.setStyle(QApplication::style());
    dialog.setStyleSheet(QString());
    // The edits are applied only after acceptance, and while the dialog is still in scope; any
    // other result drops them with it.
    if (runDialog(dialog) == QDialog::Accepted)
        dialog.applyChanges();
}

void QWorkspaceAssetsMenu::showAssetsPaletteWindowAction()
{
    recordUsage(kAssetsMenuEvent, "Windows", "ShowAssetPalette");
    togglePaletteShow(QString::fromLatin1(kAssetLibraries));
}
