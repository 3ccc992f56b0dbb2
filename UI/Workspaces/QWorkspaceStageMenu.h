#pragma once
// The "&Stage" menu: the 3D stage of the current panel. Centring pivots and
// resetting a transform, tweening and tracking an object over the selected
// panels, duplicating, grouping and ungrouping, new materials, nulls, lights
// and decals, the material of the selection, and the Alembic export of the
// selected objects. Each slot records its usage event only once its own
// checks hold, then runs one undoable command through the workspace.

#include "UI/Workspaces/QWorkspaceMenu.h"

class QAction;
class QDialog;
class QMenu;
class Stage;

class QWorkspaceStageMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    QWorkspaceStageMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceStageMenu() override = default;

    // The key "Ctrl+Shift+d" is the stage's while the stage is shown and the
    // Project menu's otherwise; the menu bar tells the menu each mode change.
    void setViewportMode(ViewportMode mode);

    QAction* centerPivotAction() const { return m_centerPivot; }
    QAction* resetTransformAction() const { return m_resetTransform; }
    QAction* tweenAction() const { return m_tween; }
    QAction* trackAction() const { return m_track; }
    QAction* duplicateAction() const { return m_duplicate; }
    QAction* groupAction() const { return m_group; }
    QAction* ungroupAction() const { return m_ungroup; }
    QMenu* materialsMenu() const { return m_materials; }
    QAction* newMaterialAction() const { return m_newMaterial; }
    QAction* deleteMaterialAction() const { return m_deleteMaterial; }
    QAction* assignMaterialAction() const { return m_assignMaterial; }
    QAction* selectMaterialAction() const { return m_selectMaterial; }
    QMenu* nullsMenu() const { return m_nulls; }
    QAction* newGroupAction() const { return m_newGroup; }
    QAction* newLocatorAction() const { return m_newLocator; }
    QMenu* lightsMenu() const { return m_lights; }
    QAction* newSpotLightAction() const { return m_newSpotLight; }
    // Null unless development features were on when the menu was built.
    QAction* newPointLightAction() const { return m_newPointLight; }
    QAction* newDirectionalLightAction() const { return m_newDirectionalLight; }
    QMenu* decalsMenu() const { return m_decals; }
    QAction* newDecalAction() const { return m_newDecal; }
    QMenu* exportMenu() const { return m_export; }
    QAction* exportAlembicAction() const { return m_exportAlembic; }

    static constexpr const char* kAlembicFolderKey = "UI/FileDialogPaths/exportAlembic";

public slots:
    void updateMenuShow() override;
    void updateMenuHide() override;

    void setCenterPivotAction();
    void setResetTransformAction();
    void setTweenMenuAction();
    void setTrackMenuAction();
    void setDuplicateMenuAction();
    void setGroupObjectsAction();
    void setUngroupObjectsAction();
    void setStageAddSpotLightAction();
    void setStageAddDecalAction();
    void setStageAddGroupAction();
    void setStageAddLocatorAction();
    void setStageAddPointLightAction();
    void setStageAddDirectionalLightAction();
    void setStageAddMaterialAction();
    void setStageDeleteSeletedMaterialAction();
    void setStageAssignSelectedMaterialToSelectedModelsAction();
    void setStageSelectedMaterialOfSelectedModelAction();
    void setExportSelectedAlembicAction();

private:
    // The entries enabled in stage mode whatever the selection.
    std::vector<QAction*> stageModeEntries() const;
    // The entries that need the last selected entry.
    std::vector<QAction*> selectionEntries() const;
    // Tween and track: stage mode, a loaded stage and enough selected panels.
    bool panelsForDialog(size_t needed, const QString& message);
    // Title, decorations and look of the tween and track dialogs.
    static void prepareDialog(QDialog& dialog, const QString& subject);
    // A critical box with an OK button and no parent.
    void showError(const QString& text);

    QAction* m_centerPivot = nullptr;
    QAction* m_resetTransform = nullptr;
    QAction* m_tween = nullptr;
    QAction* m_track = nullptr;
    QAction* m_duplicate = nullptr;
    QAction* m_group = nullptr;
    QAction* m_ungroup = nullptr;
    QMenu* m_materials = nullptr;
    QAction* m_newMaterial = nullptr;
    QAction* m_deleteMaterial = nullptr;
    QAction* m_assignMaterial = nullptr;
    QAction* m_selectMaterial = nullptr;
    QMenu* m_nulls = nullptr;
    QAction* m_newGroup = nullptr;
    QAction* m_newLocator = nullptr;
    QMenu* m_lights = nullptr;
    QAction* m_newSpotLight = nullptr;
    QAction* m_newPointLight = nullptr;
    QAction* m_newDirectionalLight = nullptr;
    QMenu* m_decals = nullptr;
    QAction* m_newDecal = nullptr;
    QMenu* m_export = nullptr;
    QAction* m_exportAlembic = nullptr;
};
