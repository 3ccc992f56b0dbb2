/*
 * Builds the "&Project" menu and carries out its entries: project settings, the default panel,
 * creating, removing, naming and tagging panels, audio tracks and two palette windows. The
 * constructor makes the fixed actions once and connects them to slots; opening the menu then
 * refreshes its enabled state, the palette check marks and the two track submenus. A typical slot
 * records a usage event, looks up the open project afresh and returns quietly without one. It then
 * runs a dialog, or passes the change to the panel manager, to an undoable command or to the
 * project itself. Nothing about the project is cached between calls, so the entries follow
 * whichever project is open.
 */
#include "UI/Workspaces/QWorkspaceProjectMenu.h"

#include "App/App/FileAccessUtils.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/FileSystem.h"
#include "Commands-Qt/AudioTrackCommands.h"
#include "Commands/Project/PanelCommands.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QDocumentSettingsDialog.h"
#include "UI/Dialogs/QDocumentViewSettingsDialog.h"
#include "UI/Dialogs/QProjectInfoDialog.h"
#include "UI/Dialogs/QProjectOverlaysGuidesDialog.h"
#include "UI/Dialogs/QProjectPanelResizeDialog.h"
#include "UI/Dialogs/QProjectNotesDialog.h"
#include "UI/Dialogs/QRenamePanelDialog.h"
#include "UI/Dialogs/QSetPanelsNameDialog.h"
#include "UI/Dialogs/QTrackInformationDialog.h"
#include "UI/Dialogs/QProjectDefaultsDialog.h"
#include "UI/QCustomApplication.h"
#include "UI/QQuickOptionsMenus.h"
#include "UI/QProjectPanelManager.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceCurrentSettings.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QVariant>

#include <memory>

namespace {
constexpr const char* kProjectMenuEvent = "MenuProject";
// The two palette names are passed untranslated, both to show or hide a palette and to read its
// state for the check mark. The menu texts are translated separately, so a change of wording there
// must not reach these.
constexpr const char* kPanelOrganiser = "Panel Organiser";
constexpr const char* kPanelWasteBin = "Panel Waste Bin";
// The panel name given to the saved template. The file's path does not come from here but from the
// project, through defaultPanelPath().
constexpr const char* kDefaultPanelName = "DefaultPanel";
// These bounds limit the input dialog's number: a project holding 600 would open the dialog at
// 500, and 0 would open it at 1.
constexpr int kMinFramesPerSecond = 1;
constexpr int kMaxFramesPerSecond = 500;

// The cast gives null both when there is no manager and when the manager is of another type, so
// callers need just one test before they use it.
QProjectPanelManager* interfacePanelManager() { return dynamic_cast<QProjectPanelManager*>(panelManager()); }

// The selected panels' uuids in panel order.
std::vector<std::string> selectedPanelUuids(const Project& project) {
    // Null entries in the selection are skipped, so the result can be shorter than the selection.
    // It is empty when nothing is selected, which the remove and delete slots test for before they
    // call the manager.
    std::vector<std::shared_ptr<Panel>> panels;
    project.selectedPanels(panels);
    std::vector<std::string> uuids;
    for (const std::shared_ptr<Panel>& panel : panels)
        if (panel)
            uuids.push_back(panel->uuid());
    return uuids;
}

// The menu's dialogs: titled after the application and the subject, a title
// bar with only a close button, the application's style and, unless kept, an
// empty style sheet.
void dialogLook(QDialog& dialog, const QString& subject, bool clearStyleSheet = true) {
    dialog.setWindowTitle(g_customApplication->appName() + subject);
    // setWindowFlags replaces all the flags and hides a widget that is already visible, so this
    // has to happen before the dialog is run.
    dialog.setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setStyle(QApplication::style());
    if (clearStyleSheet)
        dialog.setStyleSheet(QString());
}

// "DefaultPanel.zqn" in the project's folder, where the panel manager loads
// the template from; empty without a project or without a folder (a
// project never written).
std::string defaultPanelPath() {
    // Callers treat the empty result as "no template possible". The folder is read at each call,
    // so a path taken before the project's first save is not valid after it.
    Project* project = openProject();
    ProjectPanelManager* manager = panelManager();
    if (!project || !manager || manager->projectFolder().empty())
        return std::string();
    return G3D::FilePath::concat(manager->projectFolder(), project->defaultPanelFilePath());
}
} // namespace

// The colour tags in menu order, with the usage event value each records.
const QWorkspaceProjectMenu::TagColorRow QWorkspaceProjectMenu::kTagColors[] = {
    {QT_TR_NOOP("&None"), "TagColorNone", PanelTagColorNone, &QWorkspaceProjectMenu::setPanelTagColorNoneAction},
    {QT_TR_NOOP("&Green"), "TagColorGreen", PanelTagColorGreen, &QWorkspaceProjectMenu::setPanelTagColorGreenAction},
    {QT_TR_NOOP("&Yellow"), "TagColorYellow", PanelTagColorYellow,
     &QWorkspaceProjectMenu::setPanelTagColorYellowAction},
    {QT_TR_NOOP("&Red"), "TagColorRed", PanelTagColorRed, &QWorkspaceProjectMenu::setPanelTagColorRedAction},
    {QT_TR_NOOP("&Blue"), "TagColorBlue", PanelTagColorBlue, &QWorkspaceProjectMenu::setPanelTagColorBlueAction},
    {QT_TR_NOOP("&Purple"), "TagColorPurple", PanelTagColorPurple,
     &QWorkspaceProjectMenu::setPanelTagColorPurpleAction},
};

QWorkspaceProjectMenu::QWorkspaceProjectMenu(QWidget* parent, QWorkspaceWidget* workspace)
    : QWorkspaceMenu(tr("&Project"), parent, workspace) {
    // Slots run in the order they were connected: the enabled state and check marks are refreshed
    // first, then the two track submenus connected at the end of the constructor.
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceProjectMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceProjectMenu::updateMenuHide);
    // Adds one entry to the given menu, which owns the action, and connects it to a member slot.
    // The returned pointer is kept just for actions that need a shortcut, a check mark or later
    // access.
    const auto add = [this](QMenu* menu, const QString& text, void (QWorkspaceProjectMenu::*slot)()) {
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    add(this, tr("Project Information..."), &QWorkspaceProjectMenu::setProjectInfoAction);
    add(this, tr("Project Notes..."), &QWorkspaceProjectMenu::setProjectNotesAction);
    addSeparator();

    QMenu* settings = addMenu(tr("&Project Settings"));
    add(settings, tr("Panel &View..."), &QWorkspaceProjectMenu::setProjectViewSettingsAction);
    add(settings, tr("Panel Overlays && Guides..."), &QWorkspaceProjectMenu::setProjectOverlaysGuidesAction);
    add(settings, tr("Panel &Naming..."), &QWorkspaceProjectMenu::setProjectPanelNamingAction);
    m_framesPerSecond =
        add(settings, tr("Panel &Frames Per Second..."), &QWorkspaceProjectMenu::setProjectFramesPerSecondAction);
    settings->addSeparator();
    add(settings, tr("Panel Resolution &Resize..."), &QWorkspaceProjectMenu::setProjectPanelResizeAction);

    QMenu* defaults = addMenu(tr("Project Panel &Defaults"));
    m_copyToDefaultPanel = add(defaults, tr("Copy 'Current Panel' to 'Default Panel'..."),
                               &QWorkspaceProjectMenu::setCopyToDefaultPanel);
    m_clearDefaultPanel =
        add(defaults, tr("Clear 'Default Panel'..."), &QWorkspaceProjectMenu::setClearDefaultPanel);
    defaults->addSeparator();
    add(defaults, tr("&Stage Units..."), &QWorkspaceProjectMenu::setStageUnitsAction);
    addSeparator();

    // addMenu does not take ownership of a menu passed to it; the parent given here is what
    // deletes the submenu along with this one.
    addMenu(new QAutoPanelRenamingOptionsMenu(tr("Auto Panel Renaming"), this));
    addSeparator();

    using Slot = void (QWorkspaceProjectMenu::*)();
    // New and duplicate panels, each by the part of the number it increments;
    // only the panel number has a shortcut.
    const char* const increments[] = {QT_TR_NOOP("Increment &Panel Number"), QT_TR_NOOP("Increment &Shot Number"),
                                      QT_TR_NOOP("Increment &Scene Number")};
    // Each row describes one submenu. The actions pointer refers to a member array, so the loop
    // below stores the new actions straight into m_newPanel or m_duplicatePanel.
    const struct {
        const char* text;
        const char* keys;
        QAction** actions;
        Slot entrySlots[3];
    } families[] = {
        {QT_TR_NOOP("&New Panel"),
         QT_TR_NOOP("Ctrl+n"),
         m_newPanel,
         {&QWorkspaceProjectMenu::setNewPanelAction, &QWorkspaceProjectMenu::setNewPanelShotAction,
          &QWorkspaceProjectMenu::setNewPanelSceneAction}},
        {QT_TR_NOOP("&Duplicate Panels"),
         QT_TR_NOOP("Ctrl+Shift+d"),
         m_duplicatePanel,
         {&QWorkspaceProjectMenu::setDuplicatePanelAction, &QWorkspaceProjectMenu::setDuplicatePanelShotAction,
          &QWorkspaceProjectMenu::setDuplicatePanelSceneAction}},
    };
    for (const auto& family : families) {
        QMenu* menu = addMenu(tr(family.text));
        // The enum value indexes three arrays at once: the texts, the slots and the stored
        // actions. The values must therefore run from 0 to 2 in the order panel, shot, scene; a
        // new value in between would shift texts against slots.
        for (int i = PanelIncrementPanel; i <= PanelIncrementScene; ++i)
            family.actions[i] = add(menu, tr(increments[i]), family.entrySlots[i]);
        // The key text goes through tr() as well, so a translation can change the shortcut and not
        // just the label.
        family.actions[PanelIncrementPanel]->setShortcut(nativeKeys(tr(family.keys)));
    }
    addSeparator();

    m_removePanels = add(this, tr("&Remove Panels"), &QWorkspaceProjectMenu::setRemovePanelAction);
    m_deletePanels = add(this, tr("&Delete Panels..."), &QWorkspaceProjectMenu::setDeletePanelAction);
    addSeparator();

    add(this, tr("&Rename Panel..."), &QWorkspaceProjectMenu::setRenamePanelAction);
    add(this, tr("&Set Panels Name..."), &QWorkspaceProjectMenu::setSetPanelsNameAction);
    QMenu* tag = addMenu(tr("&Colour Tag Panels"));
    // The table supplies text, slot and usage name together, and the colour value is the index
    // into m_tagColor. A new colour needs a row in the table, a slot and room in that array. The
    // separator sets "None" apart from the real colours.
    for (const TagColorRow& row : kTagColors) {
        m_tagColor[row.color] = add(tag, tr(row.text), row.slot);
        if (row.color == PanelTagColorNone)
            tag->addSeparator();
    }
    addSeparator();

    // Editing a track's information is not in this program yet: its entries
    // are built for every track, disabled.
    add(this, tr("New Audio Track..."), &QWorkspaceProjectMenu::setNewAudioTrackAction);
    // Both track submenus start empty. Their entries depend on the open project and are made anew
    // each time the Project menu opens.
    m_editInfoAudioTrackMenu = addMenu(tr("Edit Audio Track Information"));
    m_removeAudioTrackMenu = addMenu(tr("Remove Audio Track"));
    addSeparator();

    m_showPanelOrganiser = add(this, tr("Show 'Panel Organiser' Palette Window"),
                               &QWorkspaceProjectMenu::setShowThumbnailPaletteWindowAction);
    // Clicking a checkable action flips its mark by itself; updateMenuShow sets the mark again
    // from the palette's state the next time the menu opens.
    m_showPanelOrganiser->setCheckable(true);
    m_showPanelOrganiser->setShortcut(nativeKeys(tr("Ctrl+alt+p")));
    m_showPanelWasteBin = add(this, tr("Show 'Panel Waste Bin' Palette Window"),
                              &QWorkspaceProjectMenu::setShowPanelWasteBinWindowAction);
    m_showPanelWasteBin->setCheckable(true);
    m_showPanelWasteBin->setShortcut(nativeKeys(tr("Ctrl+Shift+Backspace")));

    // The signal is that of the Project menu and not of the submenus, so the track entries are
    // already in place when the user reaches a submenu.
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceProjectMenu::setEditInfoAudioTrackMenuShow);
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceProjectMenu::setRemoveAudioTrackMenuShow);
}

void QWorkspaceProjectMenu::setViewportMode(ViewportMode mode) {
    // Only the duplicate entry that increments the panel number has a shortcut, so it is the only
    // one concerned. In stage mode the shortcut is withheld while the entry stays in the menu; any
    // other mode passes false.
    setShortcutWithheld(m_duplicatePanel[PanelIncrementPanel], mode == ViewportModeStage);
}

void QWorkspaceProjectMenu::updateMenuShow() {
    // The menu as a whole is switched, not each entry. The slots still test for a project
    // themselves, since this state is refreshed only when the menu opens and a shortcut can
    // trigger an action without that.
    setEnabled(usable() && openProject());
    updatePaletteShowActionChecked(QString::fromLatin1(kPanelOrganiser), m_showPanelOrganiser);
    updatePaletteShowActionChecked(QString::fromLatin1(kPanelWasteBin), m_showPanelWasteBin);
}

void QWorkspaceProjectMenu::setProjectViewSettingsAction() {
    recordUsage(kProjectMenuEvent, "ProjectSettings", "View");
    if (!openProject())
        return;
    // Modeless: it stays open beside the window.
    if (QDocumentViewSettingsDialog* dialog = g_customApplication->documentViewSettingsDialog()) {
        // The dialog belongs to the application and is reused, so its controls are refreshed from
        // the current state before it is shown again.
        dialog->updateUI();
        dialog->raise();
        dialog->show();
    }
}

void QWorkspaceProjectMenu::setProjectInfoAction() {
    recordUsage(kProjectMenuEvent, "Windows", "Info");
    if (!openProject())
        return;
    QProjectInfoDialog dialog(nullptr);
    dialogLook(dialog, QStringLiteral(": Project Information"));
    runMenuDialog(dialog);
}

void QWorkspaceProjectMenu::setProjectOverlaysGuidesAction() {
    recordUsage(kProjectMenuEvent, "ProjectSettings", "OverlaysGuides");
    if (!openProject())
        return;
    QProjectOverlaysGuidesDialog dialog(nullptr);
    runMenuDialog(dialog);
}

// Two confirmations come before any change: the settings dialog, then a question that warns that
// existing panels keep their names. Cancelling either leaves the project's naming settings as they
// were.
void QWorkspaceProjectMenu::setProjectPanelNamingAction() {
    recordUsage(kProjectMenuEvent, "ProjectSettings", "Naming");
    Project* project = openProject();
    if (!project)
        return;
    QDocumentSettingsDialog dialog(nullptr);
    // Its own style sheet stays.
    dialogLook(dialog, QStringLiteral(": Project Settings"), false);
    if (runMenuDialog(dialog) != QDialog::Accepted)
        return;
    QMessageBox question(QMessageBox::Question, tr("Rename Panels."),
                         tr("Existing Panels will NOT be renamed.\n\nDo you wish to continue?"),
                         QMessageBox::Ok | QMessageBox::Cancel);
    question.setDefaultButton(QMessageBox::Ok);
    // Stays null if no button is reported. Null differs from the Ok button, so closing the
    // question counts as a refusal.
    QAbstractButton* answer = nullptr;
    if (workspace()) {
        answer = workspace()->runMessageBox(question);
    } else {
        question.exec();
        answer = question.clickedButton();
    }
    // Compares button pointers, because both ways of running the box give back the clicked button
    // and not a result code.
    if (answer != question.button(QMessageBox::Ok))
        return;
    // The undo point is added while the project still holds the old naming settings; placed after
    // the setters it would come too late to record them. Without a workspace the settings change
    // with no undo point.
    if (workspace())
        workspace()->addProjectPanelNamingSettingsUndoPoint("");
    std::string scheme;
    dialog.nameingScheme(scheme);
    project->setNamingScheme(scheme);
    project->setNumSchemeStart(dialog.numSchemeStart());
    project->setNumSchemeIncreament(dialog.numSchemeIncreament());
    project->setNumSchemePadding(dialog.numSchemePadding());
    // The padding is read back from the project, so the value it has stored decides. With a
    // padding of 1 the in-between increment is not written and the project keeps its previous one.
    if (project->numSchemePadding() >= 2)
        project->setNumSchemeInbetweenIncreament(dialog.numSchemeInbetweenIncreament());
}

void QWorkspaceProjectMenu::setProjectPanelResizeAction() {
    recordUsage(kProjectMenuEvent, "ProjectSettings", "Resize");
    Project* project = openProject();
    if (!project)
        return;
    // Accepting only closes the dialog; the resizing itself is a separate call made afterwards,
    // while the dialog object still holds the chosen values.
    QProjectPanelResizeDialog dialog(nullptr, project);
    dialogLook(dialog, QStringLiteral(": Set Project Panel Resolution"));
    if (runMenuDialog(dialog) == QDialog::Accepted)
        dialog.resizeProject();
}

// Runs the dialog through the workspace when the menu has one, otherwise directly. Both ways give
// a dialog code that callers compare with QDialog::Accepted.
int QWorkspaceProjectMenu::runMenuDialog(QDialog& dialog) {
    return workspace() ? workspace()->runDialog(dialog) : dialog.exec();
}

void QWorkspaceProjectMenu::setProjectFramesPerSecondAction() {
    recordUsage(kProjectMenuEvent, "ProjectSettings", "FramesPerSecond");
    Project* project = openProject();
    if (!project || !project->settings())
        return;
    // Holds a shared reference, so the settings object outlives the dialog's own event loop even
    // if the project lets go of it meanwhile.
    std::shared_ptr<ProjectSettings> settings = project->settings();
    QInputDialog dialog(g_customApplication->currentWorkSpaceWindow());
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setWindowTitle(tr("Frames Per Second:"));
    dialog.setLabelText(tr("Frames Per Second:"));
    dialog.setIntRange(kMinFramesPerSecond, kMaxFramesPerSecond);
    dialog.setIntStep(1);
    dialog.setIntValue(settings->framesPerSecond());
    // Cancel keeps the project as it was.
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    const int fps = dialog.intValue();
    // The frame rate also resets both default durations to two seconds' worth of frames: 24 gives
    // 48, 30 gives 60. Any other values set for them before are overwritten, even if the user
    // accepts the rate unchanged.
    settings->setFramesPerSecond(fps);
    settings->setFixedPlaybackFrameInterval(2 * fps);
    settings->setCustomTimingDefaultDuration(2 * fps);
}

// Saves a copy of the current panel as the project's template and then makes it the manager's
// default panel. Refusing the save or the overwrite question ends the slot before anything is
// written to the template.
void QWorkspaceProjectMenu::setCopyToDefaultPanel() {
    recordUsage(kProjectMenuEvent, "ProjectDefaults", "FramesPerSecond");
    Project* project = openProject();
    ProjectPanelManager* manager = panelManager();
    QWorkspaceWidget* w = workspace();
    if (!project || !manager || !w)
        return;
    std::shared_ptr<Panel> current = project->currentPanel();
    if (!current)
        return;
    // The template lives beside the project file: a project never written
    // is saved where the user says first.
    if (manager->projectFolder().empty() && !w->saveAllAs())
        return;
    // Path and folder are read only now, because the save above may just have given the project
    // its folder.
    const std::string path = defaultPanelPath();
    const std::string folder = manager->projectFolder();
    FileAccessUtils* access = g_customApplication->fileAccess();
    if (G3D::FileSystem::exists(path)) {
        // The message box returns 1 for Continue; any other answer keeps the existing template.
        if (w->showMsgBox(WorkspaceMsgBoxContinueCancel, tr("Default Panel Exists:").toStdString(),
                          tr("Do you wish to overwrite the Current 'Default Panel'?\n\nThis action is NOT "
                             "Undoable.\n")
                              .toStdString()) != 1)
            return;
        std::string granted;
        if (access)
            access->allowFile(path, granted, "", false);
        // The old template is not removed first: the save writes beside it
        // and replaces it only once the new file is complete.
    }
    if (access)
        access->allowFolder(folder, "", false);
    // saveAs is called on a separate Panel object, so the current panel is not itself saved under
    // the template's name and path.
    auto copy = std::make_shared<Panel>(*current, false);
    std::string errors;
    if (copy->saveAs(errors, kDefaultPanelName, path, false)) {
        // The manager gets the new template only after a successful save. On failure it keeps the
        // one it had, and the message shows the error text that saveAs filled in.
        manager->setDefaultPanel(copy);
        w->showMsgBox(WorkspaceMsgBoxInformation, tr("Default Panel:").toStdString(),
                      tr("New 'Default Panel' has been set.\n").toStdString());
    } else {
        w->showMsgBox(WorkspaceMsgBoxCritical, tr("Default Panel:").toStdString(),
                      tr("Failed to set new 'Default Panel'.\n\n'").toStdString() + errors + "'\n");
    }
}

void QWorkspaceProjectMenu::setStageUnitsAction() {
    recordUsage(kProjectMenuEvent, "ProjectDefaults", "StageUnits");
    Project* project = openProject();
    if (!project)
        return;
    QProjectDefaultsDialog dialog(nullptr, project);
    // The dialog covers more than stage units, so the section that does not belong here is hidden
    // before it runs. A dialog without a widget of that name is shown whole.
    dialogLook(dialog, tr(": Set Project Stage Defaults"));
    // The project's own grid size and occlusion radius are not stage units.
    if (QWidget* section = dialog.findChild<QWidget*>(QStringLiteral("stageSettingsWidget")))
        section->hide();
    if (runDialog(dialog) == QDialog::Accepted)
        dialog.setResults(project->defaults());
}

void QWorkspaceProjectMenu::setClearDefaultPanel() {
    recordUsage(kProjectMenuEvent, "ProjectDefaults", "FramesPerSecond");
    QWorkspaceWidget* w = workspace();
    // Empty when there is no project, no manager or no project folder. In those cases the slot
    // ends without a message, unlike the case below, where the folder is known but holds no
    // template.
    const std::string path = defaultPanelPath();
    if (path.empty() || !w)
        return;
    if (!G3D::FileSystem::exists(path)) {
        w->showMsgBox(WorkspaceMsgBoxInformation, tr("Default Panel:").toStdString(),
                      tr("No 'Default Panel' is currently set.\n").toStdString());
        return;
    }
    if (w->showMsgBox(WorkspaceMsgBoxContinueCancel, tr("Default Panel Exists:").toStdString(),
                      tr("Remove the Current 'Default Panel'?\n\nThis action is NOT Undoable.\n").toStdString()) !=
        1)
        return;
    std::string granted;
    // File access is requested before the removal, and only after the user has agreed. Without an
    // access object the step is skipped and the removal goes ahead.
    if (FileAccessUtils* access = g_customApplication->fileAccess())
        access->allowFile(path, granted, "", false);
    G3D::FileSystem::removeFile(path);
}

// Shared by the three "New Panel" slots, which differ only in the number to increment and the
// usage name. The current panel is passed as the reference for the new one and may be null.
void QWorkspaceProjectMenu::newPanel(PanelIncrement increment, const char* event) {
    recordUsage(kProjectMenuEvent, "Panels", event);
    Project* project = openProject();
    QProjectPanelManager* manager = interfacePanelManager();
    if (!project || !manager)
        return;
    manager->newPanel(project->currentPanel(), increment, true, true, true);
}

void QWorkspaceProjectMenu::duplicatePanels(PanelIncrement increment, const char* event) {
    recordUsage(kProjectMenuEvent, "Panels", event);
    Project* project = openProject();
    QProjectPanelManager* manager = interfacePanelManager();
    if (!project || !manager)
        return;
    // Works on the whole selection in panel order, where newPanel() uses the current panel alone.
    // An empty selection is passed on as an empty list.
    manager->duplicatePanels(selectedPanelUuids(*project), increment, true, true);
}

void QWorkspaceProjectMenu::setNewPanelAction() { newPanel(PanelIncrementPanel, "NewPanel"); }
void QWorkspaceProjectMenu::setNewPanelShotAction() { newPanel(PanelIncrementShot, "NewShot"); }
void QWorkspaceProjectMenu::setNewPanelSceneAction() { newPanel(PanelIncrementScene, "NewScene"); }
void QWorkspaceProjectMenu::setDuplicatePanelAction() { duplicatePanels(PanelIncrementPanel, "DuplicatePanel"); }
void QWorkspaceProjectMenu::setDuplicatePanelShotAction() { duplicatePanels(PanelIncrementShot, "DuplicateShot"); }
void QWorkspaceProjectMenu::setDuplicatePanelSceneAction() {
    duplicatePanels(PanelIncrementScene, "DuplicateScene");
}

void QWorkspaceProjectMenu::setProjectNotesAction() {
    recordUsage(kProjectMenuEvent, "Windows", "Notes");
    Project* project = openProject();
    if (!project)
        return;
    QProjectNotesDialog dialog(nullptr, project);
    dialogLook(dialog, QStringLiteral(": Project Notes"));
    if (workspace())
        workspace()->runDialog(dialog);
    else
        dialog.exec();
    // The editor marks the project changed; the title shows the unsaved mark.
    if (workspace())
        workspace()->updateWindowTitle();
}

void QWorkspaceProjectMenu::setRenamePanelAction() {
    recordUsage(kProjectMenuEvent, "Panels", "Rename");
    Project* project = openProject();
    QProjectPanelManager* manager = interfacePanelManager();
    // The shared pointer keeps the panel alive while the dialog runs, so its uuid can still be
    // read afterwards. A missing project and a missing current panel both end up as null here.
    std::shared_ptr<Panel> panel = project ? project->currentPanel() : nullptr;
    if (!manager || !panel)
        return;
    QRenamePanelDialog dialog(nullptr, QString::fromStdString(panel->name()));
    if ((workspace() ? workspace()->runDialog(dialog) : dialog.exec()) != QDialog::Accepted)
        return;
    QString name;
    dialog.panelName(name);
    // The panel is named by uuid, not by position. The name is converted to UTF-8, matching the
    // fromStdString call that filled the dialog.
    manager->renamePanel(panel->uuid(), name.toUtf8().toStdString(), false);
}

void QWorkspaceProjectMenu::setSetPanelsNameAction() {
    recordUsage(kProjectMenuEvent, "Windows", "SetPanelsName");
    if (!g_customApplication)
        return;
    // The window is shared and stays open after this slot returns, so it is shown and not run for
    // a result. No project is needed to open it.
    if (QSetPanelsNameDialog* window = g_customApplication->setPanelsNameDialog()) {
        window->raise();
        window->show();
    }
}

void QWorkspaceProjectMenu::setRemovePanelAction() {
    recordUsage(kProjectMenuEvent, "Panels", "Remove");
    Project* project = openProject();
    QProjectPanelManager* manager = interfacePanelManager();
    if (!project || !manager)
        return;
    // The uuids are copied out before the call, so the list does not depend on the selection,
    // which may change as panels are removed.
    const std::vector<std::string> uuids = selectedPanelUuids(*project);
    if (!uuids.empty())
        manager->removePanels(uuids, true, true);
}

void QWorkspaceProjectMenu::setDeletePanelAction() {
    recordUsage(kProjectMenuEvent, "Panels", "Delete");
    Project* project = openProject();
    QProjectPanelManager* manager = interfacePanelManager();
    if (!project || !manager)
        return;
    const std::vector<std::string> uuids = selectedPanelUuids(*project);
    // The manager asks before it deletes anything.
    if (!uuids.empty())
        manager->deletePanels(uuids, false);
}

void QWorkspaceProjectMenu::setPanelTagColor(PanelTagColor color) {
    Project* project = openProject();
    // Uses the application's current workspace widget and not the menu's own, so the undo point
    // goes to the workspace the user is working in. Without one, no panel is tagged.
    QWorkspaceWidget* target = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!project || !target)
        return;
    target->execAndAddUndoPoint(new SetPanelsTagColorCommand(project->currentSelectedPanelsUuids(), color), "");
}

// Finds the usage name by looking the colour up in the menu table, then applies the colour. A
// colour with no row would still be applied, just without a usage event.
void QWorkspaceProjectMenu::tagPanels(PanelTagColor color) {
    for (const TagColorRow& row : kTagColors)
        if (row.color == color)
            recordUsage(kProjectMenuEvent, "Panels", row.usage);
    setPanelTagColor(color);
}

void QWorkspaceProjectMenu::setPanelTagColorNoneAction() { tagPanels(PanelTagColorNone); }
void QWorkspaceProjectMenu::setPanelTagColorGreenAction() { tagPanels(PanelTagColorGreen); }
void QWorkspaceProjectMenu::setPanelTagColorYellowAction() { tagPanels(PanelTagColorYellow); }
void QWorkspaceProjectMenu::setPanelTagColorRedAction() { tagPanels(PanelTagColorRed); }
void QWorkspaceProjectMenu::setPanelTagColorBlueAction() { tagPanels(PanelTagColorBlue); }
void QWorkspaceProjectMenu::setPanelTagColorPurpleAction() { tagPanels(PanelTagColorPurple); }

// Fills a submenu with one entry per track, such as Remove "Audio Track 1" from the prefix, the
// label and the suffix. A null slot gives disabled entries. The usage event is recorded on each
// rebuild, thus whenever the Project menu opens, not when an entry is chosen.
void QWorkspaceProjectMenu::rebuildTrackMenu(QMenu* menu, const char* event, const QString& prefix,
                                             const QString& suffix, void (QWorkspaceProjectMenu::*slot)()) {
    recordUsage(kProjectMenuEvent, "Edit", event);
    // Clearing comes before the project test, so that without a project no entries of an earlier
    // one remain.
    menu->clear();
    Project* project = openProject();
    if (!project)
        return;
    for (const std::shared_ptr<Track>& track : project->tracks()) {
        if (!track)
            continue;
        QAction* entry = menu->addAction(prefix + QString::fromStdString(track->label()) + suffix);
        // The uuid is what links an entry to its track. Labels are free text and can repeat, so
        // the slots never look a track up by its label.
        entry->setData(QString::fromStdString(track->uuid()));
        if (slot)
            connect(entry, &QAction::triggered, this, slot);
        else
            entry->setEnabled(false);
    }
}

void QWorkspaceProjectMenu::setEditInfoAudioTrackMenuShow() {
    rebuildTrackMenu(m_editInfoAudioTrackMenu, "EditInfoAudioTrack", tr("Edit \""), QStringLiteral("\"..."),
                     &QWorkspaceProjectMenu::setEditInfoAudioTrackAction);
}

void QWorkspaceProjectMenu::setRemoveAudioTrackMenuShow() {
    rebuildTrackMenu(m_removeAudioTrackMenu, "RemoveAudioTrack", tr("Remove \""), QStringLiteral("\""),
                     &QWorkspaceProjectMenu::setRemoveAudioTrackAction);
}

void QWorkspaceProjectMenu::setNewAudioTrackAction() {
    recordUsage(kProjectMenuEvent, "Edit", "NewAudioTrack");
    Project* project = openProject();
    QWorkspaceWidget* w = workspace();
    if (!project || !w)
        return;
    QInputDialog dialog(g_customApplication->currentWorkSpaceWindow());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(tr("New Audio Track:"));
    dialog.setLabelText(tr("Label:"));
    dialog.setTextEchoMode(QLineEdit::Normal);
    // Suggests a label from the track count: with two tracks it is "Audio Track 3". The label need
    // not be unique; after removing the first of three tracks, the suggestion is "Audio Track 3"
    // again.
    dialog.setTextValue(QString::asprintf("Audio Track %zu", project->tracks().size() + 1));
    if (runDialog(dialog) != QDialog::Accepted || dialog.textValue().isEmpty())
        return;
    // The track is added through a command, so it can be undone. An empty label has already been
    // treated like Cancel above.
    w->execAndAddUndoPoint(new AddTrackCommand(dialog.textValue().toStdString()), "");
}

void QWorkspaceProjectMenu::setEditInfoAudioTrackAction() {
    Project* project = openProject();
    QWorkspaceWidget* w = workspace();
    // One slot serves all entries, so the sender tells which was chosen. sender() is null when the
    // slot is called directly instead of by a signal, and the slot then does nothing.
    auto* action = qobject_cast<QAction*>(sender());
    if (!project || !w || !action)
        return;
    // The track is looked up again by uuid, so an entry whose track has gone since the menu was
    // built has no effect.
    if (std::shared_ptr<Track> track = project->track(action->data().toString().toStdString()))
        QTrackInformationDialog::editTrack(*w, track);
}

void QWorkspaceProjectMenu::setRemoveAudioTrackAction() {
    recordUsage(kProjectMenuEvent, "Edit", "RemoveAudioTrack");
    Project* project = openProject();
    QWorkspaceWidget* w = workspace();
    auto* action = qobject_cast<QAction*>(sender());
    if (!project || !w || !action)
        return;
    const std::string uuid = action->data().toString().toStdString();
    // Testing for the track first keeps a command that has nothing to remove off the undo list.
    if (project->track(uuid))
        w->execAndAddUndoPoint(new RemoveTrackCommand(uuid), "");
}

void QWorkspaceProjectMenu::setShowThumbnailPaletteWindowAction() {
    recordUsage(kProjectMenuEvent, "Windows", "ShowThumbnailPalette");
    // Must use the same name as updateMenuShow(), or the check mark would follow a different
    // palette from the one toggled here.
    togglePaletteShow(QString::fromLatin1(kPanelOrganiser));
}

void QWorkspaceProjectMenu::setShowPanelWasteBinWindowAction() {
    recordUsage(kProjectMenuEvent, "Windows", "ShowPanelWasteBinPalette");
    togglePaletteShow(QString::fromLatin1(kPanelWasteBin));
}
