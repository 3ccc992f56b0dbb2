#pragma once
// The "P&layback" menu: plays and pauses the preview, the project's playback
// options (mute, loop, skipping panels of no duration), fixed or custom panel
// durations, and stepping to the previous, next, first or last panel. It
// keeps no state; every slot tests for an open project.

#include "UI/Workspaces/QWorkspaceMenu.h"

class QAction;

class QWorkspacePlaybackMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    QWorkspacePlaybackMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspacePlaybackMenu() override = default;

    QAction* playStopAction() const { return m_playStop; }
    QAction* muteAudioAction() const { return m_muteAudio; }
    QAction* loopPanelsAction() const { return m_loopPanels; }
    QAction* skipZeroDurationPanelsAction() const { return m_skipZeroDurationPanels; }
    QAction* fixedPlaybackTypeAction() const { return m_fixedPlaybackType; }
    QAction* customPlaybackTypeAction() const { return m_customPlaybackType; }
    QAction* prevPanelAction() const { return m_prevPanel; }
    QAction* nextPanelAction() const { return m_nextPanel; }
    QAction* firstPanelAction() const { return m_firstPanel; }
    QAction* lastPanelAction() const { return m_lastPanel; }

public slots:
    void updateMenuShow() override;
    void updateMenuHide() override;

    void setPlayStopPanelsAction();
    void setMuteAudioAction();
    void setLoopPanelsAction();
    void setSkipZeroDurationPanelsAction();
    void setFixedplaybackTypeAction();
    void setCustomplaybackTypeAction();
    void setPrevPanelAction();
    void setNextPanelAction();
    void setFirstPanelAction();
    void setLastPanelAction();

private:
    // Makes the nearest panel in the given direction current; with the skip
    // option on, panels of no duration are passed over.
    void stepPanel(int direction);
    void makeCurrent(size_t index);
    std::vector<QAction*> items() const;
    // The application's current workspace widget, else the menu's own.
    QWorkspaceWidget* currentWorkspaceWidget() const;

    QAction* m_playStop = nullptr;
    QAction* m_muteAudio = nullptr;
    QAction* m_loopPanels = nullptr;
    QAction* m_skipZeroDurationPanels = nullptr;
    QAction* m_fixedPlaybackType = nullptr;
    QAction* m_customPlaybackType = nullptr;
    QAction* m_prevPanel = nullptr;
    QAction* m_nextPanel = nullptr;
    QAction* m_firstPanel = nullptr;
    QAction* m_lastPanel = nullptr;
};
