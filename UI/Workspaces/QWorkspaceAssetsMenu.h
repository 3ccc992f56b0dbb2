#pragma once
// The "&Assets" menu: the project's asset-library manager, the asset
// reference manager for all or the selected panels, and the Asset Libraries
// palette shown or hidden. It keeps no state; every slot tests for an open
// project.

#include "UI/Workspaces/QWorkspaceMenu.h"

#include <map>
#include <string>

class QAction;

class QWorkspaceAssetsMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    QWorkspaceAssetsMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceAssetsMenu() override = default;

    QAction* assetLibraryManagerAction() const { return m_assetLibraryManager; }
    QAction* assetRefManagerAllAction() const { return m_assetRefManagerAll; }
    QAction* assetRefManagerSelectedAction() const { return m_assetRefManagerSelected; }
    QAction* showAssetsPaletteAction() const { return m_showAssetsPalette; }

public slots:
    void updateMenuShow() override;
    void updateMenuHide() override;

    void setProjectAssetLibraryManagerAction();
    void setAssetRefManagerAllAction();
    void setAssetRefManagerSelectedAction();
    void showAssetsPaletteWindowAction();

private:
    // Opens the reference manager over the panels flagged true and applies
    // its edits when it is accepted.
    void runReferenceManager(const std::map<std::string, bool>& panelUuids);
    // The application's current workspace widget, else the menu's own.
    QWorkspaceWidget* currentWorkspaceWidget() const;

    QAction* m_assetLibraryManager = nullptr;
    QAction* m_assetRefManagerAll = nullptr;
    QAction* m_assetRefManagerSelected = nullptr;
    QAction* m_showAssetsPalette = nullptr;
};
