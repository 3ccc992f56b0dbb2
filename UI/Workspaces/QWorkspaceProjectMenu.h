#pragma once
// The "&Project" menu: the open project as a whole. Its settings (frame
// rate), the template panel new panels start from, creating, duplicating,
// removing, deleting and colour-tagging panels, the audio tracks and the two
// panel palettes. The menu keeps no project state; every slot records its
// usage event and then tests what it needs. Entries whose dialogs or
// commands are not in this program yet are present and stay disabled.

#include "UI/Workspaces/QWorkspaceMenu.h"

#include "App/App/ProjectPanelManagerUtils.h"
#include "Core/ProjectSettings.h"

class QAction;

class QWorkspaceProjectMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    QWorkspaceProjectMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceProjectMenu() override = default;

    // The key "Ctrl+Shift+d" belongs to the stage's objects while the stage
    // is shown; the menu bar tells the menu each mode change.
    void setViewportMode(ViewportMode mode);

    QAction* framesPerSecondAction() const { return m_framesPerSecond; }
    QAction* copyToDefaultPanelAction() const { return m_copyToDefaultPanel; }
    QAction* clearDefaultPanelAction() const { return m_clearDefaultPanel; }
    QAction* newPanelAction(PanelIncrement increment) const { return m_newPanel[increment]; }
    QAction* duplicatePanelAction(PanelIncrement increment) const { return m_duplicatePanel[increment]; }
    QAction* removePanelsAction() const { return m_removePanels; }
    QAction* deletePanelsAction() const { return m_deletePanels; }
    QAction* tagColorAction(PanelTagColor color) const { return m_tagColor[color]; }
    QAction* showPanelOrganiserAction() const { return m_showPanelOrganiser; }
    QAction* showPanelWasteBinAction() const { return m_showPanelWasteBin; }
    QMenu* editInfoAudioTrackMenu() const { return m_editInfoAudioTrackMenu; }
    QMenu* removeAudioTrackMenu() const { return m_removeAudioTrackMenu; }

public slots:
    void updateMenuShow() override;
    void updateMenuHide() override {}

    void setProjectViewSettingsAction();
    void setProjectInfoAction();
    void setProjectOverlaysGuidesAction();
    // Stores the naming scheme after the "Rename Panels." question, as one
    // undo step.
    void setProjectPanelNamingAction();
    void setProjectPanelResizeAction();
    void setProjectFramesPerSecondAction();
    void setCopyToDefaultPanel();
    void setClearDefaultPanel();
    void setStageUnitsAction();
    void setNewPanelAction();
    void setNewPanelShotAction();
    void setNewPanelSceneAction();
    void setDuplicatePanelAction();
    void setRenamePanelAction();
    void setProjectNotesAction();
    void setDuplicatePanelShotAction();
    void setDuplicatePanelSceneAction();
    void setRemovePanelAction();
    void setDeletePanelAction();
    // Works without a project: the window itself checks on each press.
    void setSetPanelsNameAction();
    void setPanelTagColorNoneAction();
    void setPanelTagColorGreenAction();
    void setPanelTagColorYellowAction();
    void setPanelTagColorRedAction();
    void setPanelTagColorBlueAction();
    void setPanelTagColorPurpleAction();
    void setEditInfoAudioTrackMenuShow();
    void setEditInfoAudioTrackAction();
    void setRemoveAudioTrackMenuShow();
    void setNewAudioTrackAction();
    void setRemoveAudioTrackAction();
    void setShowThumbnailPaletteWindowAction();
    void setShowPanelWasteBinWindowAction();

private:
    // Through the workspace's dialog seam when there is one.
    int runMenuDialog(QDialog& dialog);
    void setPanelTagColor(PanelTagColor color);
    // Records the tag's usage event, then tags the selected panels.
    void tagPanels(PanelTagColor color);

    struct TagColorRow {
        const char* text;
        const char* usage;
        PanelTagColor color;
        void (QWorkspaceProjectMenu::*slot)();
    };
    static const TagColorRow kTagColors[6];
    void newPanel(PanelIncrement increment, const char* event);
    void duplicatePanels(PanelIncrement increment, const char* event);
    // One entry per track, titled by the prefix, the label and the suffix;
    // the track's uuid is the entry's data. Without a slot the entries are
    // disabled.
    void rebuildTrackMenu(QMenu* menu, const char* event, const QString& prefix, const QString& suffix,
                          void (QWorkspaceProjectMenu::*slot)() = nullptr);

    QAction* m_framesPerSecond = nullptr;
    QAction* m_copyToDefaultPanel = nullptr;
    QAction* m_clearDefaultPanel = nullptr;
    QAction* m_newPanel[3] = {};
    QAction* m_duplicatePanel[3] = {};
    QAction* m_removePanels = nullptr;
    QAction* m_deletePanels = nullptr;
    QAction* m_tagColor[6] = {};
    QMenu* m_editInfoAudioTrackMenu = nullptr;
    QMenu* m_removeAudioTrackMenu = nullptr;
    QAction* m_showPanelOrganiser = nullptr;
    QAction* m_showPanelWasteBin = nullptr;
};
