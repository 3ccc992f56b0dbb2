/*
 * Builds the Stage menu and carries out its entries. Opening the menu works out which entries are
 * enabled from the viewport mode, the last selected entry and the selected material; closing it
 * goes back to the mode alone, so that shortcuts keep working. The slots look up workspace, panel
 * and stage afresh and return quietly when one is missing. Most then hand the workspace a command
 * that names the panel by uuid, to be run and added as an undo point. Tween and track go through a
 * dialog instead, and the Alembic export writes a file. The selection lives in the Stage, not
 * here.
 */
#include "UI/Workspaces/QWorkspaceStageMenu.h"

#include "App/App/FileAccessUtils.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "App/Export/ModelExportBase.h"
#include "Base/FileSystem.h"
#include "Commands-Qt/Stage/GeometryTransformCommands.h"
#include "Commands-Qt/Stage/NewStageEntryCommands.h"
#include "Commands-Qt/Stage/StageCopyCommands.h"
#include "Commands-Qt/Stage/StageMaterialCommands.h"
#include "Commands-Qt/Stage/StageParentingCommands.h"
#include "Commands-Qt/Stage/StageTransformCommands.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QStageObjectTrackDialog.h"
#include "UI/Dialogs/QStageObjectTweenDialog.h"
#include "UI/QCustomApplication.h"
#include "UI/QExportProgressBarThread.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QSettings>

#include <memory>
#include <vector>

namespace {
constexpr const char* kStageMenuEvent = "MenuStage";
// The light kinds this menu creates; 1, the point light, it does not.
constexpr int kSpotLight = 0;
constexpr int kDirectionalLight = 2;

// The current workspace's panel and its loaded stage, both or neither.
bool currentStage(QWorkspaceWidget*& widget, Stage*& stage) {
    // Callers go by the return value, not by widget: with a workspace that shows no panel, widget
    // is set while stage is null and the result is false. After true, widget->panel() can be used
    // without another test.
    widget = currentWorkspace();
    stage = widget && widget->panel() ? widget->stage() : nullptr;
    return stage != nullptr;
}
} // namespace

QWorkspaceStageMenu::QWorkspaceStageMenu(QWidget* parent, QWorkspaceWidget* workspace)
    : QWorkspaceMenu(tr("&Stage"), parent, workspace) {
    // Read once, while the menu is built: a later change of the preference neither adds nor
    // removes the development entries of this menu. Without an application or preferences they are
    // left out.
    const ApplicationPreferences* preferences =
        g_customApplication ? g_customApplication->preferences() : nullptr;
    const bool development = preferences && preferences->showDevelopmentFeatures();
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceStageMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceStageMenu::updateMenuHide);
    // Creates an entry in the given menu, which owns it, and connects it to a slot of this class.
    // Submenu entries use it too, so their slots also run on this object.
    const auto add = [this](QMenu* menu, const QString& text, void (QWorkspaceStageMenu::*slot)()) {
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    m_centerPivot = add(this, tr("Centre Model Pivot"), &QWorkspaceStageMenu::setCenterPivotAction);
    m_resetTransform = add(this, tr("Reset Model Transform"), &QWorkspaceStageMenu::setResetTransformAction);
    addSeparator();
    m_tween = add(this, tr("Tween Object..."), &QWorkspaceStageMenu::setTweenMenuAction);
    m_track = add(this, tr("Track Object..."), &QWorkspaceStageMenu::setTrackMenuAction);
    addSeparator();
    m_duplicate = add(this, tr("Duplicate Objects"), &QWorkspaceStageMenu::setDuplicateMenuAction);
    // The Project menu uses the same key for its panels. setViewportMode decides which of the two
    // holds it at a given moment.
    m_duplicate->setShortcut(nativeKeys(tr("Ctrl+Shift+d")));
    addSeparator();
    m_group = add(this, tr("Group Objects"), &QWorkspaceStageMenu::setGroupObjectsAction);
    m_group->setShortcut(nativeKeys(tr("Ctrl+G")));
    m_ungroup = add(this, tr("Ungroup Objects"), &QWorkspaceStageMenu::setUngroupObjectsAction);
    m_ungroup->setShortcut(nativeKeys(tr("Ctrl+Shift+G")));
    addSeparator();

    m_materials = addMenu(tr("Materials"));
    m_newMaterial = add(m_materials, tr("New Material"), &QWorkspaceStageMenu::setStageAddMaterialAction);
    m_materials->addSeparator();
    m_deleteMaterial =
        add(m_materials, tr("Delete Selected Material"), &QWorkspaceStageMenu::setStageDeleteSeletedMaterialAction);
    m_assignMaterial = add(m_materials, tr("Assign Selected Material to Selected Models"),
                           &QWorkspaceStageMenu::setStageAssignSelectedMaterialToSelectedModelsAction);
    m_selectMaterial = add(m_materials, tr("Select Material from Selected Model"),
                           &QWorkspaceStageMenu::setStageSelectedMaterialOfSelectedModelAction);

    m_nulls = addMenu(tr("Nulls"));
    m_newGroup = add(m_nulls, tr("New Group"), &QWorkspaceStageMenu::setStageAddGroupAction);
    m_newLocator = add(m_nulls, tr("New Locator"), &QWorkspaceStageMenu::setStageAddLocatorAction);

    m_lights = addMenu(tr("Lights"));
    m_newSpotLight = add(m_lights, tr("New Spotlight"), &QWorkspaceStageMenu::setStageAddSpotLightAction);
    // m_newPointLight stays null without development features, so code that touches it has to test
    // for that. It is also missing from stageModeEntries and selectionEntries, so showing or
    // hiding the menu never enables it.
    if (development) {
        m_newPointLight = add(m_lights, tr("New Point Light"), &QWorkspaceStageMenu::setStageAddPointLightAction);
        m_newPointLight->setEnabled(false);
    }
    m_newDirectionalLight =
        add(m_lights, tr("New Directional Light"), &QWorkspaceStageMenu::setStageAddDirectionalLightAction);

    // As with the point light, m_decals and m_newDecal stay null here without development
    // features; stageModeEntries tests m_decals before using it.
    if (development) {
        m_decals = addMenu(tr("Decals"));
        m_newDecal = add(m_decals, tr("New Decal"), &QWorkspaceStageMenu::setStageAddDecalAction);
    }
    addSeparator();
    m_export = addMenu(tr("Export Selected"));
    m_exportAlembic = add(m_export, tr("'ABC' Alembic File..."), &QWorkspaceStageMenu::setExportSelectedAlembicAction);
}

// Qt treats a key held by two enabled actions as ambiguous and triggers neither, so this entry
// gives the key up whenever the stage is not shown. In stage mode the second argument is false and
// the key is back.
void QWorkspaceStageMenu::setViewportMode(ViewportMode mode) {
    setShortcutWithheld(m_duplicate, mode != ViewportModeStage);
}

// A submenu is switched through its menuAction, which greys the whole submenu. The entries for
// groups, locators, lights and decals therefore need no place in the list themselves.
std::vector<QAction*> QWorkspaceStageMenu::stageModeEntries() const {
    std::vector<QAction*> entries = {m_tween, m_track, m_materials->menuAction(), m_nulls->menuAction(),
                                     m_lights->menuAction(), m_newMaterial};
    if (m_decals)
        entries.push_back(m_decals->menuAction());
    return entries;
}

// updateMenuShow enables these by selection and mode, updateMenuHide by mode alone. An entry added
// here must be valid for a last selected entry of whatever type, since only its presence is
// tested.
std::vector<QAction*> QWorkspaceStageMenu::selectionEntries() const {
    return {m_centerPivot, m_resetTransform, m_duplicate, m_group, m_ungroup, m_export->menuAction(),
            m_exportAlembic};
}

// Runs on each opening, because selection and mode may have changed since the last one. The mode
// comes from this menu's own workspace(), the selection from currentWorkspace().
void QWorkspaceStageMenu::updateMenuShow() {
    QWorkspaceWidget* w = workspace();
    setEnabled(usable() && w && w->panel());
    const bool stageMode = w && w->viewportMode() == ViewportModeStage;
    bool last = false;
    bool model = false;
    bool material = false;
    // Only a stage that is already loaded is looked at: opening a menu never
    // loads one.
    QWorkspaceWidget* current = currentWorkspace();
    const std::shared_ptr<Panel> panel = current ? current->panel() : nullptr;
    if (openProject() && panel && panel->stageLoaded()) {
        const Stage& stage = *panel->stage();
        if (!stage.stageEntriesSelected().empty()) {
            // Only the last selected uuid counts. With a light selected first and a model second,
            // model becomes true; in the reverse order it stays false and the entries that need a
            // model are greyed, although one is selected.
            const auto found = stage.stageEntries().find(stage.stageEntriesSelected().back());
            // A selected uuid may have no entry, or a null one. Both leave last false, and the
            // test of last on the next line keeps found from being dereferenced.
            last = found != stage.stageEntries().end() && found->second;
            model = last && found->second->type() == StageEntryTypeModel;
        }
        material = !stage.stageMaterialSelected().empty();
    }
    for (QAction* action : selectionEntries())
        action->setEnabled(last && stageMode);
    for (QAction* action : stageModeEntries())
        action->setEnabled(stageMode);
    // The three material entries differ in what they need. With a light as the last selected entry
    // and a material selected in stage mode, Delete is enabled, while Assign and Select stay grey
    // because model is false.
    m_deleteMaterial->setEnabled(material && stageMode);
    m_assignMaterial->setEnabled(material && model && stageMode);
    m_selectMaterial->setEnabled(model && stageMode);
}

// Qt does not fire the shortcut of a disabled action. If the menu closed with nothing selected and
// its entries stayed grey, Ctrl+G would remain dead after the user selected objects. So the
// selection is ignored here, and a slot may be reached by key without the tests of updateMenuShow.
void QWorkspaceStageMenu::updateMenuHide() {
    QWorkspaceWidget* w = workspace();
    const bool stageMode = w && w->viewportMode() == ViewportModeStage;
    for (QAction* action : selectionEntries())
        action->setEnabled(stageMode);
    for (QAction* action : stageModeEntries())
        action->setEnabled(stageMode);
    for (QAction* action : {m_deleteMaterial, m_assignMaterial, m_selectMaterial})
        action->setEnabled(stageMode);
}

void QWorkspaceStageMenu::showError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, tr("Error"), text, QMessageBox::Ok, nullptr);
    box.setDefaultButton(QMessageBox::Ok);
    // The box is shown through the application object; without one the message is dropped and the
    // caller simply carries on.
    if (g_customApplication)
        g_customApplication->runMessageBox(box);
}

// Acts on the whole selection, unlike the transform reset below, which takes one entry. The stage
// comes from the current workspace, but the command runs through this menu's own workspace(), so
// both must exist.
void QWorkspaceStageMenu::setCenterPivotAction() {
    QWorkspaceWidget* current = currentWorkspace();
    std::shared_ptr<Panel> panel = current ? current->panel() : nullptr;
    Stage* stage = panel ? panel->stage(true) : nullptr;
    if (!stage || !workspace() || stage->stageEntriesSelected().empty())
        return;
    recordUsage(kStageMenuEvent, "StageObject", "CenterPivot");
    workspace()->execAndAddUndoPoint(new CenterPivotGeometryCommand(panel->uuid(), stage->stageEntriesSelected()), "");
}

void QWorkspaceStageMenu::setResetTransformAction() {
    QWorkspaceWidget* current = currentWorkspace();
    std::shared_ptr<Panel> panel = current ? current->panel() : nullptr;
    Stage* stage = panel ? panel->stage(true) : nullptr;
    if (!stage || !workspace() || stage->stageEntriesSelected().empty())
        return;
    // The first selected entry, while the enabling rule looks at the last.
    const std::string first = stage->stageEntriesSelected().front();
    // The menu's check covered the last entry only, so the first is looked up again here. If its
    // uuid has no entry, the slot ends before usage is recorded or an undo point added.
    const auto found = stage->stageEntries().find(first);
    if (found == stage->stageEntries().end() || !found->second)
        return;
    recordUsage(kStageMenuEvent, "StageObject", "ResetTransform");
    workspace()->execAndAddUndoPoint(new ResetTransformGeometryCommand(panel->uuid(), first), "");
}

// Only too few panels brings up the message; a wrong mode, no stage or no project returns false
// without a word. For tween, needed is 3: two selected panels give the error, three go on to the
// dialog.
bool QWorkspaceStageMenu::panelsForDialog(size_t needed, const QString& message) {
    QWorkspaceWidget* current = currentWorkspace();
    Project* project = openProject();
    if (!current || current->viewportMode() != ViewportModeStage || !current->stage() || !project)
        return false;
    if (project->currentSelectedPanelsUuids().size() < needed) {
        showError(message);
        return false;
    }
    return true;
}

void QWorkspaceStageMenu::prepareDialog(QDialog& dialog, const QString& subject) {
    // The subject brings its own colon, so ": Tween Object" directly follows the application's
    // name in the title.
    dialog.setWindowTitle(g_customApplication->appName() + subject);
    // CustomizeWindowHint turns off the default window decorations, which leaves the title and the
    // close button named here.
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    dialog.setStyle(QApplication::style());
    dialog.setStyleSheet(QString());
}

void QWorkspaceStageMenu::setTweenMenuAction() {
    if (!panelsForDialog(3, tr("At least three Panels are required to be selected.")))
        return;
    recordUsage(kStageMenuEvent, "StageObject", "Tween");
    // The result rewrites the selected panels for good: the dialog asks once
    // more before its job runs.
    auto dialog = std::make_unique<QStageObjectTweenDialog>(nullptr);
    prepareDialog(*dialog, tr(": Tween Object"));
    // The dialog object outlives its own run because tweenObject is called on it afterwards. The
    // current workspace is looked up again at that point rather than kept from before the dialog.
    // A dialog that is not accepted changes nothing here.
    if (runDialog(*dialog) == QDialog::Accepted)
        dialog->tweenObject(currentWorkspace(), true);
}

void QWorkspaceStageMenu::setTrackMenuAction() {
    if (!panelsForDialog(2, tr("At least two Panels are required to be selected.")))
        return;
    recordUsage(kStageMenuEvent, "StageObject", "Track");
    // Follows the tween slot step by step, with two panels as the minimum instead of three.
    auto dialog = std::make_unique<QStageObjectTrackDialog>(nullptr);
    prepareDialog(*dialog, tr(": Track Object"));
    if (runDialog(*dialog) == QDialog::Accepted)
        dialog->trackObject(currentWorkspace(), true);
}

// Takes the panel from the project's current panel rather than from the workspace, and needs the
// panel manager as well, since the stage may still have to be loaded.
void QWorkspaceStageMenu::setDuplicateMenuAction() {
    QWorkspaceWidget* current = currentWorkspace();
    Project* project = openProject();
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    std::shared_ptr<Panel> panel = project ? project->currentPanel() : nullptr;
    if (!current || !manager || !panel)
        return;
    // The duplicate works on the stage itself: load it first, here.
    std::string errors;
    manager->loadPanel(panel->uuid(), false, true, errors);
    // Fetched only after loadPanel, so that the selection read below is that of the loaded stage.
    // This null test, not the errors text, decides whether the duplicate goes ahead.
    Stage* stage = panel->stage(true);
    if (!stage)
        return;
    recordUsage(kStageMenuEvent, "StageObject", "Duplicate");
    current->execAndAddUndoPoint(
        new DuplicateStageObjectsCommand(stage->stageEntriesSelected(), panel->uuid(), panel->uuid(), true, true), "");
}

// The pattern for the plain slots below: currentStage supplies workspace and stage, usage is
// recorded only after that succeeds, and one command goes to the workspace. Recording earlier
// would count choices that did nothing.
void QWorkspaceStageMenu::setGroupObjectsAction() {
    QWorkspaceWidget* current = nullptr;
    Stage* stage = nullptr;
    if (!currentStage(current, stage))
        return;
    recordUsage(kStageMenuEvent, "StageObject", "Group");
    current->execAndAddUndoPoint(new GroupStageObjectsCommand(current->panel()->uuid(), stage->stageEntriesSelected(),
                                                              "Untitled Group", true, true, true),
                                 "");
}

void QWorkspaceStageMenu::setUngroupObjectsAction() {
    QWorkspaceWidget* current = nullptr;
    Stage* stage = nullptr;
    if (!currentStage(current, stage))
        return;
    recordUsage(kStageMenuEvent, "StageObject", "Ungroup");
    current->execAndAddUndoPoint(
        new UngroupStageObjectsCommand(current->panel()->uuid(), stage->stageEntriesSelected(), true), "");
}

void QWorkspaceStageMenu::setStageAddMaterialAction() {
    QWorkspaceWidget* current = nullptr;
    Stage* stage = nullptr;
    if (!currentStage(current, stage))
        return;
    recordUsage(kStageMenuEvent, "StageObjectAdd", "Material");
    current->execAndAddUndoPoint(new NewStageMaterialCommand(current->panel()->uuid(), "Untitled Material", true), "");
}

// Adds a new group without passing the selection on; Group Objects above is the entry that hands
// the selected objects to its command.
void QWorkspaceStageMenu::setStageAddGroupAction() {
    QWorkspaceWidget* current = nullptr;
    Stage* stage = nullptr;
    if (!currentStage(current, stage))
        return;
    recordUsage(kStageMenuEvent, "StageObjectAdd", "Group");
    current->execAndAddUndoPoint(new NewStageGroupCommand(current->panel()->uuid(), "Untitled Group", true), "");
}

void QWorkspaceStageMenu::setStageAddLocatorAction() {
    QWorkspaceWidget* current = nullptr;
    Stage* stage = nullptr;
    if (!currentStage(current, stage))
        return;
    recordUsage(kStageMenuEvent, "StageObjectAdd", "Locator");
    current->execAndAddUndoPoint(new NewStageLocatorCommand(current->panel()->uuid(), "Untitled Locator", true), "");
}

void QWorkspaceStageMenu::setStageAddSpotLightAction() {
    QWorkspaceWidget* current = nullptr;
    Stage* stage = nullptr;
    if (!currentStage(current, stage))
        return;
    recordUsage(kStageMenuEvent, "StageObjectAdd", "LightSpot");
    current->execAndAddUndoPoint(
        new NewStageLightCommand(current->panel()->uuid(), kSpotLight, "Untitled Spot Light", true), "");
}

void QWorkspaceStageMenu::setStageAddPointLightAction() {}

// The panel's uuid comes from the project here, not from the workspace as for the spotlight, which
// is why an open project is required too.
void QWorkspaceStageMenu::setStageAddDirectionalLightAction() {
    QWorkspaceWidget* current = nullptr;
    Stage* stage = nullptr;
    Project* project = openProject();
    if (!project || !currentStage(current, stage))
        return;
    recordUsage(kStageMenuEvent, "StageObjectAdd", "LightDirectional");
    current->execAndAddUndoPoint(new NewStageLightCommand(project->currentPanelUuid(), kDirectionalLight,
                                                          "Untitled Directional Light", true),
                                 "");
}

void QWorkspaceStageMenu::setStageAddDecalAction() {
    QWorkspaceWidget* current = nullptr;
    Stage* stage = nullptr;
    if (!currentStage(current, stage))
        return;
    recordUsage(kStageMenuEvent, "StageObjectAdd", "Decal");
    current->execAndAddUndoPoint(new NewStageDecalCommand(current->panel()->uuid(), "Untitled Decal", true), "");
}

// updateMenuShow only asks whether some material is selected, so Delete is enabled for the
// built-in one as well. The test in this slot is what protects it, and it returns before usage is
// recorded.
void QWorkspaceStageMenu::setStageDeleteSeletedMaterialAction() {
    QWorkspaceWidget* current = nullptr;
    Stage* stage = nullptr;
    Project* project = openProject();
    if (!project || !currentStage(current, stage))
        return;
    const std::string material = stage->stageMaterialSelected();
    // The built-in material is never deleted.
    if (material.empty() || material == Stage::defaultMaterialUuid)
        return;
    recordUsage(kStageMenuEvent, "StageMaterial", "DeleteSeleted");
    current->execAndAddUndoPoint(new DeleteStageMaterialCommand(project->currentPanelUuid(), material), "");
}

void QWorkspaceStageMenu::setStageAssignSelectedMaterialToSelectedModelsAction() {
    QWorkspaceWidget* current = nullptr;
    Stage* stage = nullptr;
    Project* project = openProject();
    if (!project || !currentStage(current, stage))
        return;
    // Looked up only to make sure that the selected uuid leads to a material; the command itself
    // is given the uuid.
    const std::shared_ptr<StageMaterial> material = current->selectedStageMaterial();
    if (!material)
        return;
    // Only models and decals carry a material.
    std::vector<std::string> kept;
    // Filters the selection in its order. A light, a model, a decal and a uuid without an entry
    // leave the model and the decal in kept. If nothing fits, kept is empty and the command is
    // still issued.
    for (const std::string& uuid : stage->stageEntriesSelected()) {
        const auto found = stage->stageEntries().find(uuid);
        if (found == stage->stageEntries().end())
            continue;
        if (std::dynamic_pointer_cast<StageEntryModel>(found->second) ||
            std::dynamic_pointer_cast<StageEntryDecal>(found->second))
            kept.push_back(uuid);
    }
    recordUsage(kStageMenuEvent, "StageMaterial", "AssignSelected");
    current->execAndAddUndoPoint(
        new AssignStageMaterialCommand(project->currentPanelUuid(), stage->stageMaterialSelected(), kept), "");
}

// The reverse of assigning: it selects the material that the selected entry carries. The entry
// comes from workspace(), while the command runs through currentWorkspace().
void QWorkspaceStageMenu::setStageSelectedMaterialOfSelectedModelAction() {
    QWorkspaceWidget* w = workspace();
    QWorkspaceWidget* current = currentWorkspace();
    Project* project = openProject();
    std::shared_ptr<StageEntry> entry = w && w->stage() ? w->selectedStageEntry() : nullptr;
    if (!project || !entry || !current)
        return;
    recordUsage(kStageMenuEvent, "StageMaterial", "SelectedMaterial");
    // Models and decals keep their material in different fields, so each type needs its own
    // branch. For another type, such as a light, usage has been recorded but no command runs.
    if (auto model = std::dynamic_pointer_cast<StageEntryModel>(entry))
        current->execAndAddUndoPoint(new SelectStageMaterialCommand(project->currentPanelUuid(), model->material), "");
    else if (auto decal = std::dynamic_pointer_cast<StageEntryDecal>(entry))
        current->execAndAddUndoPoint(new SelectStageMaterialCommand(project->currentPanelUuid(), decal->decalMaterial),
                                     "");
}

// Checks run from cheap to intrusive: objects to export, then the plug-in, then the file question.
// Unlike the editing slots, this one records no usage event and adds no undo point.
void QWorkspaceStageMenu::setExportSelectedAlembicAction() {
    QWorkspaceWidget* current = nullptr;
    Stage* stage = nullptr;
    if (!currentStage(current, stage))
        return;
    std::vector<std::shared_ptr<StageEntry>> entries;
    // Selected uuids that lead to no entry are skipped, so a selection that is partly stale still
    // exports the rest. The error below appears only when none is left.
    for (const std::string& uuid : stage->stageEntriesSelected())
        if (std::shared_ptr<StageEntry> entry = stage->stageEntry(uuid, false))
            entries.push_back(entry);
    if (entries.empty()) {
        showError(tr("No Valid Stage Entry selected.\n"));
        return;
    }
    // This build may have no Alembic plug-in: say so before asking for a
    // file that could not be written.
    std::shared_ptr<ModelExportBase> exporter = g_customApplication->modelAlembicExport();
    if (!exporter) {
        showError(tr("The Alembic export plug-in (libQuarvelPluginAlembic.so) is not installed."));
        return;
    }
    FileAccessUtils* access = g_customApplication->fileAccess();
    const QString key = QString::fromLatin1(kAlembicFolderKey);
    // The dialog starts in the folder of the last export, or in the default document folder when
    // none has been stored yet.
    const std::string folder =
        QSettings().value(key, g_customApplication->defaultDocumentFilePath()).toString().toStdString();
    std::string path;
    if (access)
        access->saveFile(folder, path, "abc", tr("Alembic").toStdString(), tr("Save Alembic Cache File:").toStdString());
    // An empty path means that no file was chosen, or that there was no file access to ask with.
    // Either way the stored folder stays as it was.
    if (path.empty())
        return;
    // Only the folder is kept: for /work/shots/a.abc that is /work/shots. It is stored before the
    // export runs, so the choice is remembered whatever becomes of the save.
    QSettings().setValue(key, QString::fromStdString(G3D::FilePath::parent(path)));
    ModelAlembicExportSettings settings;
    settings.archiveType = 1;
    settings.exportPanelCamera = false;
    settings.exportStageObjects = true;
    settings.visibilityAsZeroScale = false;
    exporter->save(path, entries, settings);
}
