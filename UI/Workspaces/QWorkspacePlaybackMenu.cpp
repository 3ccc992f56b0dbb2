/*
 * Builds the playback menu and carries out its entries on the open project and a workspace. The
 * entries serve both as menu items and as shortcuts, so their state is matched to the project just
 * before the menu shows and they are all enabled again when it hides. Slots therefore cannot trust
 * that an entry was enabled and check the project themselves. Mute, loop and skip are written
 * straight to the project settings, while the duration mode goes through an undoable command and
 * panel changes through the workspace.
 */
#include "UI/Workspaces/QWorkspacePlaybackMenu.h"

#include "Commands-Qt/PanelOrderCommands.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/CurrentApplication.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAction>

// Prefers the workspace the application calls current and falls back to the menu's own. The result
// can still be null, so callers check it.
QWorkspaceWidget* QWorkspacePlaybackMenu::currentWorkspaceWidget() const {
    QWorkspaceWidget* current = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    return current ? current : workspace();
}

QWorkspacePlaybackMenu::QWorkspacePlaybackMenu(QWidget* parent, QWorkspaceWidget* workspace)
    : QWorkspaceMenu(tr("P&layback"), parent, workspace) {
    connect(this, &QMenu::aboutToShow, this, &QWorkspacePlaybackMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspacePlaybackMenu::updateMenuHide);
    // A run that ends by itself while the menu shows: the entry must not go
    // on offering to pause, where a click would play again.
    if (workspace)
        connect(workspace, &QWorkspaceWidget::playbackActiveChanged, this, [this]() {
            // Only for a visible menu: updateMenuShow may disable entries, and with the menu
            // closed no updateMenuHide would follow to enable them again.
            if (isVisible())
                updateMenuShow();
        });
    // Makes one entry with its shortcut and slot. It listens to triggered, which setChecked does
    // not emit, so updating a check mark in updateMenuShow does not run the slot.
    const auto add = [this](QMenu* menu, const QString& text, const QString& keys, bool checkable,
                            void (QWorkspacePlaybackMenu::*slot)()) {
        QAction* action = menu->addAction(text);
        if (!keys.isEmpty())
            setOwnShortcut(action, nativeKeys(keys));
        action->setCheckable(checkable);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_playStop = add(this, tr("&Play Preview"), tr("Meta+Space"), true, &QWorkspacePlaybackMenu::setPlayStopPanelsAction);
    addSeparator();
    m_muteAudio = add(this, tr("Mute Audio"), tr("Ctrl+m"), true, &QWorkspacePlaybackMenu::setMuteAudioAction);
    m_loopPanels = add(this, tr("Loop Panels"), tr("Ctrl+l"), true, &QWorkspacePlaybackMenu::setLoopPanelsAction);
    m_skipZeroDurationPanels = add(this, tr("Skip Zero duration Panels"), QString(), true,
                                   &QWorkspacePlaybackMenu::setSkipZeroDurationPanelsAction);
    QMenu* mode = addMenu(QStringLiteral("Panel Duration Mode"));
    m_fixedPlaybackType = add(mode, tr("Fixed"), QString(), true, &QWorkspacePlaybackMenu::setFixedplaybackTypeAction);
    m_customPlaybackType =
        add(mode, tr("Custom"), QString(), true, &QWorkspacePlaybackMenu::setCustomplaybackTypeAction);
    addSeparator();
    m_prevPanel = add(this, tr("&Previous Panel"), tr("Ctrl+Left"), false, &QWorkspacePlaybackMenu::setPrevPanelAction);
    m_nextPanel = add(this, tr("&Next Panel"), tr("Ctrl+Right"), false, &QWorkspacePlaybackMenu::setNextPanelAction);
    addSeparator();
    m_firstPanel =
        add(this, tr("&First Panel"), tr("Ctrl+Shift+Left"), false, &QWorkspacePlaybackMenu::setFirstPanelAction);
    m_lastPanel =
        add(this, tr("&Last Panel"), tr("Ctrl+Shift+Right"), false, &QWorkspacePlaybackMenu::setLastPanelAction);
}

// The entries whose enabled state is switched as a group on show and hide. A new entry must be
// listed here too, or it is left out of both.
std::vector<QAction*> QWorkspacePlaybackMenu::items() const {
    return {m_playStop,          m_muteAudio,          m_loopPanels, m_skipZeroDurationPanels,
            m_fixedPlaybackType, m_customPlaybackType, m_prevPanel,  m_nextPanel,
            m_firstPanel,        m_lastPanel};
}

// Brings check marks, text and enabled state in line with the project. Without a project or
// settings the marks are cleared and the mode counts as fixed.
void QWorkspacePlaybackMenu::updateMenuShow() {
    Project* project = openProject();
    std::shared_ptr<ProjectSettings> settings = project ? project->settings() : nullptr;
    setEnabled(usable() && project);
    QtUtils::set(m_muteAudio, settings && settings->audioMute(), true);
    QtUtils::set(m_loopPanels, settings && settings->playbackLoop(), true);
    QtUtils::set(m_skipZeroDurationPanels, settings && settings->skipZeroDurationPanels(), true);
    for (QAction* action : items())
        action->setEnabled(project != nullptr);
    QWorkspaceWidget* widget = workspace();
    // Must come after the loop, which enables this entry for any open project; playing also needs
    // the canvas view.
    m_playStop->setEnabled(project && widget && widget->viewportMode() == ViewportModeCanvas);
    if (widget && widget->gl()) {
        const bool playing = widget->playbackActive();
        QtUtils::set(m_playStop, playing, true);
        m_playStop->setText(playing ? tr("&Pause Preview") : tr("&Play Preview"));
    }
    const int type = settings ? int(settings->playbackType()) : int(ProjectPlaybackTypeFixed);
    // For any other type value both marks stay as they were.
    if (type == ProjectPlaybackTypeFixed || type == ProjectPlaybackTypeCustom) {
        QtUtils::set(m_fixedPlaybackType, type == ProjectPlaybackTypeFixed, true);
        QtUtils::set(m_customPlaybackType, type == ProjectPlaybackTypeCustom, true);
    }
}

// Qt does not fire the shortcut of a disabled action, so the state set for showing must not remain
// once the menu is closed.
void QWorkspacePlaybackMenu::updateMenuHide() {
    // Closed, the shortcuts act in every mode; the slots check what they need.
    for (QAction* action : items())
        action->setEnabled(true);
}

// Toggles from the workspace's own playback state, not from the entry's check mark, which may be
// out of date when the shortcut is used with the menu closed.
void QWorkspacePlaybackMenu::setPlayStopPanelsAction() {
    QWorkspaceWidget* widget = currentWorkspaceWidget();
    if (!openProject() || !widget)
        return;
    widget->setPlaybackActive(!widget->playbackActive());
}

// Flips the stored value and makes no undo point, then lets the application refresh what depends
// on the project. Loop works the same way.
void QWorkspacePlaybackMenu::setMuteAudioAction() {
    Project* project = openProject();
    if (!project || !project->settings())
        return;
    project->settings()->setAudioMute(!project->settings()->audioMute());
    g_customApplication->updateUI_projectChanged();
}

void QWorkspacePlaybackMenu::setLoopPanelsAction() {
    Project* project = openProject();
    if (!project || !project->settings())
        return;
    project->settings()->setPlaybackLoop(!project->settings()->playbackLoop());
    g_customApplication->updateUI_projectChanged();
}

// stepPanel reads this setting on each call, so the next step already follows the new value.
void QWorkspacePlaybackMenu::setSkipZeroDurationPanelsAction() {
    Project* project = openProject();
    if (!project || !project->settings())
        return;
    project->settings()->setSkipZeroDurationPanels(!project->settings()->skipZeroDurationPanels());
}

// Runs as a command with an undo point, unlike the toggles above. The check marks of the two modes
// follow when the menu is next shown.
void QWorkspacePlaybackMenu::setFixedplaybackTypeAction() {
    QWorkspaceWidget* widget = currentWorkspaceWidget();
    if (openProject() && widget)
        widget->execAndAddUndoPoint(std::make_shared<SetPlaybackTypeCommand>(ProjectPlaybackTypeFixed), "");
}

void QWorkspacePlaybackMenu::setCustomplaybackTypeAction() {
    QWorkspaceWidget* widget = currentWorkspaceWidget();
    if (openProject() && widget)
        widget->execAndAddUndoPoint(std::make_shared<SetPlaybackTypeCommand>(ProjectPlaybackTypeCustom), "");
}

// Turns an index into the panel's uuid, by which the workspace selects it. With no project, panel
// or workspace nothing happens.
void QWorkspacePlaybackMenu::makeCurrent(size_t index) {
    Project* project = openProject();
    QWorkspaceWidget* widget = workspace();
    std::shared_ptr<Panel> panel = project ? project->panel(index) : nullptr;
    if (panel && widget)
        widget->setPanelUndoable(panel->uuid(), true, true, true, true);
}

// Walks from the current panel in the given direction, 1 or -1, to the first one that may be
// selected. With skipping on, panel 0 current and panel 1 of duration 0, a step forward tries 1,
// passes it and selects 2. If the walk runs off either end, the current panel stays; it does not
// wrap round.
void QWorkspacePlaybackMenu::stepPanel(int direction) {
    Project* project = openProject();
    if (!project || !project->settings())
        return;
    const int current = project->panelIdx(project->currentPanelUuid());
    if (current < 0)
        return;
    const bool skip = project->settings()->skipZeroDurationPanels();
    // Signed on purpose: stepping back from panel 0 makes i -1, which ends the loop, where an
    // unsigned index would wrap to a huge value.
    const int count = int(project->panelCount());
    for (int i = current + direction; i >= 0 && i < count; i += direction) {
        std::shared_ptr<Panel> panel = project->panel(size_t(i));
        if (!panel)
            continue;
        // Looks at the custom timing duration whichever playback type is set, so panels with a
        // custom duration of 0 are passed over in fixed mode too.
        if (skip && project->settings()->customTimingPanelDuration(panel->uuid()) == 0)
            continue;
        makeCurrent(size_t(i));
        return;
    }
}

void QWorkspacePlaybackMenu::setPrevPanelAction() { stepPanel(-1); }

void QWorkspacePlaybackMenu::setNextPanelAction() { stepPanel(1); }

void QWorkspacePlaybackMenu::setFirstPanelAction() {
    Project* project = openProject();
    if (!project || !project->settings())
        return;
    // Done even when the first panel is already current, so the command also rewinds to frame 0
    // within it.
    project->settings()->setCurrentFrame(0);
    std::shared_ptr<Panel> first = project->panelCount() > 0 ? project->panel(0) : nullptr;
    // Selecting the panel that is already current is avoided, since makeCurrent goes through the
    // undoable path.
    if (first && first->uuid() != project->currentPanelUuid())
        makeCurrent(0);
    g_customApplication->updateUI_projectChanged();
}

void QWorkspacePlaybackMenu::setLastPanelAction() {
    Project* project = openProject();
    if (!project)
        return;
    const size_t count = project->panelCount();
    // The count is tested first because count - 1 on an unsigned 0 would wrap round to the largest
    // index.
    std::shared_ptr<Panel> last = count > 0 ? project->panel(count - 1) : nullptr;
    if (last && last->uuid() != project->currentPanelUuid())
        makeCurrent(count - 1);
    g_customApplication->updateUI_projectChanged();
}
