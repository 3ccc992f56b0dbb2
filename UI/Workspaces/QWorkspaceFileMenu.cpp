/*
 * Builds the File menu and carries out its commands. Project-level commands such as save, close
 * and export are handed to the workspace; the imports run here, and share one path: check
 * workspace, project and file access, ask for a file starting in the folder kept in QSettings,
 * remember that folder, then run a progress job or an undoable command. Items are enabled to suit
 * the open project while the menu is shown and are all enabled again when it hides, so the slots
 * repeat the checks they depend on instead of relying on the menu's state.
 */
#include "UI/Workspaces/QWorkspaceFileMenu.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/FinalCutPro7Import.h"
#include "UI/QCustomApplication.h"
#include "UI/QProjectPanelManager.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "UI/Workspaces/SceneDumpExport.h"
#include "UI/Workspaces/SceneDumpImport.h"
#include "App/App/FileAccessUtils.h"
#include "App/App/ScriptBaseInterpreter.h"
#include "UI/Palettes/QScriptEditorRunGuard.h"
#include "Base/FileSystem.h"
#include "Base/Image.h"
#include "Base/Matrix3.h"
#include "Base/Vector3.h"
#include "Commands/Canvas/LayerImportCommands.h"
#include "Commands/Command.h"
#include "Commands-Qt/AudioTrackCommands.h"
#include "Commands-Qt/Stage/ImportGeometryCommand.h"
#include "Core/AssetEntry.h"
#include "Core/Canvas.h"
#include "Core/ClipData.h"
#include "Core/Guid.h"
#include "Core/Track.h"
#include "UI/AssetLibraryScan.h"
#include "UI/ClipDataOpening.h"
#include "UI/QFilesProgressBarThread.h"
#include "UI/Dialogs/QNewImageDialog.h"
#include "UI/Dialogs/QProgressBarDialog.h"
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTextStream>

#include <QAction>
#include <QApplication>
#include <QSpinBox>
#include <QKeySequence>

namespace {
constexpr const char* kFileMenuEvent = "MenuFile";
// Kept untranslated here; the places that show it pass it through tr().
constexpr const char* kImportErrorsHeading = "The Following issues occurred during Importing:";

// Returns null when the application, its panel manager or the project is missing, so a caller
// needs to test one pointer only. A non-null result also proves that g_customApplication exists.
Project* panelManagerProject() {
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    return manager ? manager->project() : nullptr;
}

// The folder a file dialog starts in: the one remembered under key, else
// the documents folder.
std::string rememberedFileMenuFolder(const char* key) {
    // Dereferences g_customApplication without a test, and does so even when a folder is stored,
    // since the fallback is evaluated as an argument. Callers must have made sure that the
    // application object exists.
    return QSettings()
        .value(QLatin1String(key), g_customApplication->defaultDocumentFilePath())
        .toString()
        .toStdString();
}

// Keeps the parent folder, not the file. The key has to be the one given to
// rememberedFileMenuFolder, or the next dialog will not find it.
void rememberFileMenuFolderOf(const char* key, const std::string& path) {
    QSettings().setValue(QLatin1String(key), QString::fromStdString(G3D::FilePath::parent(path)));
}

// An "Error" box without parent through the application's message-box road.
void showFileMenuCritical(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QObject::tr("Error"), text, QMessageBox::Ok, nullptr);
    g_customApplication->runMessageBox(box);
}

// The end of every panel import: the first new panel current and shown, the
// errors reported, the project marked changed and the views told.
void finishPanelImport(QWorkspaceWidget* workspace, Project* project, QProgressBarThread& job,
                       const std::shared_ptr<Panel>& first) {
    // first is null when the job produced no panel. The lookup by uuid also rules out a panel that
    // was made but did not reach the project, which must not become the current one.
    if (first && project->panel(first->uuid())) {
        // The project's current panel is set before the workspace shows it and before the palettes
        // are told, because they read the current panel when they refresh.
        project->setCurrentPanelUuid(first->uuid(), true, true);
        workspace->setPanel(first, true, false, false, false);
        // The palettes show the panel that is current now.
        g_customApplication->updateUI_panelChanged();
    }
    // From here on everything runs even if no panel came in, so the errors of an import that
    // failed entirely are still shown.
    job.showErrorDialog(QObject::tr(kImportErrorsHeading));
    project->setChangedSinceSave(true);
    g_customApplication->updateUI_projectChanged();
    g_customApplication->updateUI_assetsChanged();
}

// A panel import from the file dialog: the files chosen in the folder
// remembered under key become panels through the job, then the import is
// finished. Nothing happens when the dialog is cancelled.
template <typename Job>
void importPanelFiles(QWorkspaceWidget* workspace, Project* project, FileAccessUtils* access, const char* key,
                      const std::map<std::string, std::string>& types, const QString& prompt, const char* sheet) {
    // Called before the dialog opens, so a tool in progress is completed even when the user then
    // cancels.
    workspace->completeTool(true);
    std::vector<std::string> paths;
    // The test for an empty list guards paths.front() below, should the dialog be accepted without
    // a file.
    if (!access->openFiles(rememberedFileMenuFolder(key), paths, types, prompt.toStdString()) || paths.empty())
        return;
    rememberFileMenuFolderOf(key, paths.front());
    // The job is declared outside the inner block because the dialog works on a pointer to it and
    // its panels and errors are read afterwards. The block ends the dialog before
    // finishPanelImport opens a box of its own.
    Job job(workspace, paths);
    {
        QProgressBarDialog dialog(g_customApplication->currentWorkSpaceWindow(), &job, sheet);
        dialog.exec();
    }
    // Only the first panel is handed on, to be shown; a null stands for an import that made none.
    finishPanelImport(workspace, project, job, job.panels().empty() ? nullptr : job.panels().front());
}
} // namespace

// Creates the items once and wires each to its slot. The order of the calls is the order on
// screen, so a new item goes where it should appear.
QWorkspaceFileMenu::QWorkspaceFileMenu(QWidget* parent, QWorkspaceWidget* workspace)
    : QWorkspaceMenu(tr("&File"), parent, workspace) {
    // Showing and hiding work as a pair: the first greys out what cannot run now, the second
    // undoes that. Dropping the second connection would leave items disabled, and with them their
    // shortcuts.
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceFileMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceFileMenu::updateMenuHide);
    // Read once, while the menu is built: the items behind it are created now or not at all, and a
    // preference changed later has no effect on this menu. Code that touches m_savePanel,
    // m_saveProject, m_importGeometry or m_importAudioClip therefore tests for null.
    const bool dev = g_customApplication && g_customApplication->preferences() &&
                     g_customApplication->preferences()->showDevelopmentFeatures();

    m_newProject = addAction(tr("New Project Folder..."));
    m_newProject->setShortcut(nativeKeys(tr("Ctrl+Shift+Alt+n")));
    connect(m_newProject, &QAction::triggered, this, &QWorkspaceFileMenu::setFileNewProjectMenuAction);
    m_newImage = addAction(tr("New Image..."));
    connect(m_newImage, &QAction::triggered, this, &QWorkspaceFileMenu::setFileNewImageMenuAction);
    addSeparator();

    m_openProjectFolder = addAction(tr("Open Project Folder..."));
    // value(0) takes the first of the platform's key sequences and yields an empty one, meaning no
    // shortcut, if the list has none; indexing would read past the end.
    m_openProjectFolder->setShortcut(standardKeys(QKeySequence::Open).value(0));
    connect(m_openProjectFolder, &QAction::triggered, this, &QWorkspaceFileMenu::setFileOpenProjectFolderMenuAction);
    // Left empty here. The call to rebuildOpenRecent at the end of the constructor fills it, so
    // the submenu has to exist by then.
    m_openRecentMenu = addMenu(tr("Open Recent"));
    addSeparator();

    m_close = addAction(tr("Close Project"));
    m_close->setShortcut(nativeKeys(tr("Ctrl+w")));
    connect(m_close, &QAction::triggered, this, &QWorkspaceFileMenu::setFileCloseMenuAction);
    addSeparator();

    m_saveAll = addAction(tr("Save"));
    m_saveAll->setShortcut(standardKeys(QKeySequence::Save).value(0));
    connect(m_saveAll, &QAction::triggered, this, &QWorkspaceFileMenu::setFileSaveAllMenuAction);
    m_saveAllAs = addAction(tr("Save As..."));
    m_saveAllAs->setShortcut(standardKeys(QKeySequence::SaveAs).value(0));
    connect(m_saveAllAs, &QAction::triggered, this, &QWorkspaceFileMenu::setFileSaveAllAsMenuAction);
    if (dev) {
        m_savePanel = addAction(tr("Save Panel"));
        connect(m_savePanel, &QAction::triggered, this, &QWorkspaceFileMenu::setFileSavePanelMenuAction);
        m_saveProject = addAction(tr("Save Project"));
        connect(m_saveProject, &QAction::triggered, this, &QWorkspaceFileMenu::setFileSaveProjectMenuAction);
    }
    addSeparator();

    m_importMenu = addMenu(tr("Import"));
    m_importXMLTrack = m_importMenu->addAction(tr("Edit XML Panel Track..."));
    connect(m_importXMLTrack, &QAction::triggered, this, &QWorkspaceFileMenu::setFileImportXMLSequenceAction);
    m_importXMLTiming = m_importMenu->addAction(tr("Edit XML Panel Timing..."));
    connect(m_importXMLTiming, &QAction::triggered, this, &QWorkspaceFileMenu::setFileImportXMLTimingAction);
    m_importXMLAudio = m_importMenu->addAction(tr("Edit XML Audio Tracks..."));
    connect(m_importXMLAudio, &QAction::triggered, this, &QWorkspaceFileMenu::setFileImportXMLAudioAction);
    m_importMenu->addSeparator();
    m_importProjectPanels = m_importMenu->addAction(tr("Project Panels (Merge Projects)..."));
    connect(m_importProjectPanels, &QAction::triggered, this,
            &QWorkspaceFileMenu::setFileImportProjectPanelFilesAction);
    m_importPanels = m_importMenu->addAction(tr("Panel Files..."));
    connect(m_importPanels, &QAction::triggered, this, &QWorkspaceFileMenu::setFileImportPanelsAction);
    m_importMenu->addSeparator();
    m_importImagesAsPanels = m_importMenu->addAction(tr("Image Files As Panels..."));
    connect(m_importImagesAsPanels, &QAction::triggered, this, &QWorkspaceFileMenu::setFileImportImagesAsPanelsAction);
    m_importImageAsLayer = m_importMenu->addAction(tr("Image Files As Layers..."));
    connect(m_importImageAsLayer, &QAction::triggered, this, &QWorkspaceFileMenu::setFileImportImageAsLayerAction);
    m_importMenu->addSeparator();
    // The separator before this block is added in any case, while the one inside belongs to the
    // development items and comes only with them.
    if (dev) {
        m_importGeometry = m_importMenu->addAction(tr("Model Geometry File..."));
        connect(m_importGeometry, &QAction::triggered, this, &QWorkspaceFileMenu::setFileImportGeometryAction);
        m_importAudioClip = m_importMenu->addAction(tr("Audio Clip File..."));
        connect(m_importAudioClip, &QAction::triggered, this, &QWorkspaceFileMenu::setFileImportAudioClipAction);
        m_importMenu->addSeparator();
        m_importLumbrelScene = m_importMenu->addAction(tr("Lumbrel Scene Dump..."));
        connect(m_importLumbrelScene, &QAction::triggered, this, &QWorkspaceFileMenu::setFileImportLumbrelSceneAction);
    }
    m_export = addAction(tr("Export..."));
    connect(m_export, &QAction::triggered, this, &QWorkspaceFileMenu::setFileExportAction);
    if (dev) {
        addSeparator();
        m_exportLumbrelScene = addAction(tr("Current Panel Stage As Lumbrel Scene Dump..."));
        connect(m_exportLumbrelScene, &QAction::triggered, this, &QWorkspaceFileMenu::setFileExportLumbrelSceneAction);
    }
    addSeparator();
    m_runPythonScript = addAction(tr("Run Python Script..."));
    connect(m_runPythonScript, &QAction::triggered, this, &QWorkspaceFileMenu::setRunPythonScriptAction);

    // A Linux program's File menu ends with Quit. It closes the main window,
    // which asks about unsaved work exactly as the window's own close does.
    addSeparator();
    m_quit = addAction(tr("Quit"));
    m_quit->setShortcut(standardKeys(QKeySequence::Quit).value(0));
    // On macOS Qt moves an action with this role into the application menu; elsewhere it stays
    // where it was added.
    m_quit->setMenuRole(QAction::QuitRole);
    // The window is looked up when the item is triggered, not captured now, since it may not exist
    // yet while the menu is being built or may be gone later.
    connect(m_quit, &QAction::triggered, this, [] {
        if (g_customApplication && g_customApplication->workspaceWindow())
            g_customApplication->workspaceWindow()->close();
    });

    // Gives the submenu its content before the first time the menu is shown.
    rebuildOpenRecent();
}

// True under the same conditions as a non-null panelManagerProject(); updateMenuShow relies on the
// two agreeing.
bool QWorkspaceFileMenu::projectOpen() const {
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    return manager && manager->project();
}

// Empties the submenu and fills it anew from the application's recent projects. It runs in the
// constructor and each time the menu is about to show, so it must cope with being called again and
// again.
void QWorkspaceFileMenu::rebuildOpenRecent() {
    // The rebuild can run while one of the old items is delivering its
    // triggered signal (opening a project refreshes the menus): the old items
    // leave the menu now and are deleted once control is back in the event
    // loop, never under their own signal.
    for (QAction* old : m_openRecentMenu->actions()) {
        m_openRecentMenu->removeAction(old);
        // Only actions that the submenu itself owns are deleted. An action that belongs to another
        // object is just taken out of the submenu, and its owner stays responsible for it.
        if (old->parent() == m_openRecentMenu)
            old->deleteLater();
    }
    if (!g_customApplication || g_customApplication->recentProjects().empty()) {
        // A disabled placeholder instead of an empty list; it has no slot connected.
        m_openRecentMenu->addAction(tr("Empty"))->setEnabled(false);
    } else {
        for (const auto& entry : g_customApplication->recentProjects()) {
            // The item's text is the path itself, and setFileOpenRecentMenuAction reads it back
            // from there and compares it with the list. Showing a shortened or decorated path
            // would need the real one stored elsewhere, or the comparison would fail.
            QAction* item = m_openRecentMenu->addAction(QString::fromStdString(entry.second));
            connect(item, &QAction::triggered, this, &QWorkspaceFileMenu::setFileOpenRecentMenuAction);
        }
    }
    m_openRecentMenu->addSeparator();
    // Added after the entries, also when the list is empty; it is rebuilt with the rest, so its
    // connection is made anew each time.
    QAction* clear = m_openRecentMenu->addAction(tr("Clear Menu"));
    connect(clear, &QAction::triggered, this, &QWorkspaceFileMenu::setFileClearOpenRecentAction);
}

// Brings the menu in line with the moment it opens. Any item disabled here has to be enabled again
// in updateMenuHide.
void QWorkspaceFileMenu::updateMenuShow() {
    setEnabled(usable());
    rebuildOpenRecent();
    const bool open = projectOpen();
    m_close->setEnabled(open);
    m_newImage->setEnabled(open);
    m_saveAll->setEnabled(open);
    m_saveAllAs->setEnabled(open);
    m_export->setEnabled(open);
    m_importXMLAudio->setEnabled(open);
    m_importXMLTiming->setEnabled(open);
    m_importProjectPanels->setEnabled(open);
    m_importPanels->setEnabled(open);
    m_importImagesAsPanels->setEnabled(open);
    // A layer needs a canvas to go into, so an open project is not enough: the workspace must have
    // both a panel and its canvas. The slot makes the same test.
    m_importImageAsLayer->setEnabled(open && workspace() && workspace()->panel() && workspace()->canvas());
    if (m_importGeometry)
        m_importGeometry->setEnabled(workspace() && workspace()->panel());
    // The project is dereferenced only behind open, which is true only if that same pointer is not
    // null; swapping the operands would crash without a project. At least one track is needed
    // because the clip is put on the first one.
    if (m_importAudioClip)
        m_importAudioClip->setEnabled(open && !panelManagerProject()->tracks().empty());
    if (m_saveProject)
        m_saveProject->setEnabled(open);
    if (m_savePanel)
        m_savePanel->setEnabled(workspace() && workspace()->panel());
}

// Enables everything whatever the state, because Qt ignores the shortcut of a disabled action.
// Suppose the menu was opened without a project, so that Save was greyed out: if it stayed so, its
// shortcut would do nothing after a project was opened by other means. The price is that a slot
// can be reached when its item would be grey, and has to check for itself.
void QWorkspaceFileMenu::updateMenuHide() {
    m_close->setEnabled(true);
    m_newImage->setEnabled(true);
    m_saveAll->setEnabled(true);
    m_saveAllAs->setEnabled(true);
    m_export->setEnabled(true);
    m_importXMLAudio->setEnabled(true);
    m_importXMLTiming->setEnabled(true);
    // The list may hold null pointers for the development items, hence the test inside the loop.
    for (QAction* import : {m_importProjectPanels, m_importPanels, m_importImagesAsPanels, m_importImageAsLayer,
                            m_importGeometry, m_importAudioClip})
        if (import)
            import->setEnabled(true);
    if (m_saveProject)
        m_saveProject->setEnabled(true);
    if (m_savePanel)
        m_savePanel->setEnabled(true);
}

void QWorkspaceFileMenu::setFileNewProjectMenuAction() {
    recordUsage(kFileMenuEvent, "File", "NewProject");
    if (workspace())
        workspace()->newProject();
}

// Asks for a size, adds a panel of that size after the current one and then renames it. The
// project is fetched only once the dialog is accepted, and without one nothing is added.
void QWorkspaceFileMenu::setFileNewImageMenuAction() {
    recordUsage(kFileMenuEvent, "File", "NewImage");
    QWorkspaceWidget* w = workspace();
    if (!w)
        return;
    QNewImageDialog dialog(nullptr);
    dialog.setWindowTitle(g_customApplication->appName() + ": New Image");
    dialog.setWindowFlags(Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    // setStyle does not take ownership, so the dialog merely shares the application's style and
    // its end leaves that style alone.
    dialog.setStyle(QApplication::style());
    dialog.setStyleSheet(QString());
    if (w->runDialog(dialog) != QDialog::Accepted)
        return;
    Project* project = panelManagerProject();
    if (!project)
        return;
    // The name given here is provisional; the loop below settles the final one once the panel is
    // in the project.
    auto panel = std::make_shared<Panel>("Untitled 1", dialog.widthSpinBox()->value(),
                                         dialog.heightSpinBox()->value(), project->defaults());
    // A false result ends the command before the renaming, so the project is not marked as changed
    // for a panel that was not added.
    if (!w->addPanel(panel, project->currentPanel(), false, true, true, true))
        return;
    // The manager named it by the project's scheme. It is "Untitled 1", or
    // the next free number: two panels of one name would share one file.
    for (int n = 1;; ++n) {
        const std::string name = "Untitled " + std::to_string(n);
        // panelNameIdx gives -1 for a name no panel has. With "Untitled 1" and "Untitled 2" taken,
        // n reaches 3 and the panel becomes "Untitled 3". The loop ends because a project holds a
        // finite number of names.
        if (project->panelNameIdx(name) == -1) {
            panel->setName(name);
            break;
        }
    }
    project->setChangedSinceSave(true);
    g_customApplication->updateUI_projectChanged();
}

void QWorkspaceFileMenu::setFileOpenProjectFolderMenuAction() {
    recordUsage(kFileMenuEvent, "File", "OpenProjectFolder");
    if (workspace())
        workspace()->openProjectFolder(true);
}

void QWorkspaceFileMenu::setFileOpenRecentMenuAction() {
    // sender() is set only while a signal is being delivered to this slot. A direct call gets null
    // here and does nothing.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !g_customApplication || !workspace())
        return;
    // Copied out at once: closing or opening a project can rebuild the submenu and retire this
    // action, while the path is needed to the end.
    const std::string path = action->text().toStdString();
    // The path is opened only if the recent list still holds it, so a text that no longer matches
    // an entry is dropped, and no usage is recorded for it.
    bool known = false;
    for (const auto& entry : g_customApplication->recentProjects())
        known = known || entry.second == path;
    if (!known)
        return;
    recordUsage(kFileMenuEvent, "File", "OpenRecentProject");
    // The new project is opened only after the old one has really been closed. If closeProject
    // returns false, the current project stays and the chosen one is not touched.
    if (workspace()->closeProject(true, false))
        workspace()->openProject(path, true);
}

// Empties the application's list only. The submenu catches up the next time the menu is shown,
// when rebuildOpenRecent finds the list empty and puts the placeholder in.
void QWorkspaceFileMenu::setFileClearOpenRecentAction() {
    recordUsage(kFileMenuEvent, "File", "ClearRecentProject");
    if (g_customApplication)
        g_customApplication->recentProjects().clear();
}

void QWorkspaceFileMenu::setFileCloseMenuAction() {
    recordUsage(kFileMenuEvent, "File", "CloseProject");
    if (workspace())
        workspace()->closeProject(true, false);
}

void QWorkspaceFileMenu::setFileSaveAllMenuAction() {
    recordUsage(kFileMenuEvent, "File", "SaveAll");
    if (workspace())
        workspace()->saveAll(false, true);
}

void QWorkspaceFileMenu::setFileSaveAllAsMenuAction() {
    recordUsage(kFileMenuEvent, "File", "SaveAll");
    if (workspace())
        workspace()->saveAllAs();
}

void QWorkspaceFileMenu::setFileExportAction() {
    recordUsage(kFileMenuEvent, "File", "Export");
    if (workspace())
        workspace()->exportProject();
}

// Handed on without a test for an open project, unlike the timing and audio imports below;
// updateMenuShow accordingly leaves this item enabled without one.
void QWorkspaceFileMenu::setFileImportXMLSequenceAction() {
    recordUsage(kFileMenuEvent, "File", "ImportFinalCutXMLSequence");
    if (workspace())
        FinalCutPro7Import::importXMLPanelSequence(workspace());
}

// Tests for a project itself, since the item is enabled whenever the menu is closed. The usage is
// recorded before the test, so an attempt without a project counts too.
void QWorkspaceFileMenu::setFileImportXMLTimingAction() {
    recordUsage(kFileMenuEvent, "File", "ImportFinalCutXMLTiming");
    if (workspace() && projectOpen())
        FinalCutPro7Import::importXMLPanelTiming(workspace());
}

void QWorkspaceFileMenu::setFileImportXMLAudioAction() {
    recordUsage(kFileMenuEvent, "File", "ImportFinalCutXMLAudio");
    if (workspace() && projectOpen())
        FinalCutPro7Import::importXMLAudioTracks(workspace());
}

void QWorkspaceFileMenu::setFileSaveProjectMenuAction() {
    recordUsage(kFileMenuEvent, "File", "SaveProject");
    if (workspace())
        workspace()->saveProject(false);
}

void QWorkspaceFileMenu::setFileSavePanelMenuAction() {
    recordUsage(kFileMenuEvent, "File", "SavePanel");
    QWorkspaceWidget* w = workspace();
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    // dynamic_cast passes a null manager through as null, so one test below covers both a missing
    // manager and one of another class.
    auto* manager = dynamic_cast<QProjectPanelManager*>(g_customApplication ? g_customApplication->projectPanelManager() : nullptr);
    // The order matters, as each pointer is tested before the next is reached through it. The
    // panel that gets saved is the project's current one; the workspace's panel is only asked
    // whether its stage is there.
    if (!w || !project || !manager || !w->panel() || !w->panel()->stage() || !project->currentPanel())
        return;
    manager->savePanel(project->currentPanel()->uuid(), false);
}

// Reads a chosen file and runs it in the Python interpreter, with a message for each outcome from
// a missing interpreter to a finished run. The interpreter is looked for first, so the user is not
// asked for a file that could not be run.
void QWorkspaceFileMenu::setRunPythonScriptAction() {
    if (!g_customApplication)
        return;
    // Held as a shared_ptr, so the interpreter outlives the script even if the application lets go
    // of it meanwhile.
    std::shared_ptr<ScriptBaseInterpreter> python = g_customApplication->scriptPythonInterpreter();
    if (!python) {
        // Nothing can run the script: say why instead of claiming it ran.
        QMessageBox box(QMessageBox::Warning, tr("Run Python Script"),
                        tr("Python scripting is not available: the plug-in QuarvelPluginPython could not be loaded."),
                        QMessageBox::Ok, nullptr);
        g_customApplication->runMessageBox(box);
        return;
    }
    FileAccessUtils* access = g_customApplication->fileAccess();
    const char* const key = "UI/FileDialogPaths/runPythonScript";
    const std::string folder =
        QSettings().value(QLatin1String(key), g_customApplication->defaultDocumentFilePath()).toString().toStdString();
    std::string path;
    if (!access || !access->openFile(folder, path, "py", tr("Python Script").toStdString(),
                                     tr("Open Python Script:").toStdString()) ||
        path.empty())
        return;
    QSettings().setValue(QLatin1String(key), QString::fromStdString(G3D::FilePath::parent(path)));
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream stream(&file);
    // The text goes through QString, so exec receives UTF-8. The whole file is in memory before
    // the script starts, and later changes to the file do not affect the run.
    const std::string code = stream.readAll().toUtf8().toStdString();
    // The guard returns false, without the script having run, while another one is still active.
    // The lambda captures by reference, so it must not be kept beyond this call.
    if (!QScriptEditorRunGuard::run(*python, [&] { python->exec(code); })) {
        QMessageBox busy(QMessageBox::Warning, tr("Run Python Script"),
                         tr("Another Python script is still running: this one was not run."), QMessageBox::Ok,
                         nullptr);
        g_customApplication->runMessageBox(busy);
        return;
    }
    // Says that the run is over, not that it succeeded: nothing here looks at an error from exec,
    // which is why the text sends the user to the palette.
    QMessageBox done(QMessageBox::Information, tr("Run Python Script"),
                     tr("Python Script Execution Complete.\n\nCheck the 'Script Editor' Palette for error and output "
                        "messages.\n"),
                     QMessageBox::Ok, nullptr);
    g_customApplication->runMessageBox(done);
}

// Imports a scene dump into the stage of the current panel. This goes in two steps: importInto
// works on project, panel and stage and fills a list of model files, then loadModels deals with
// that list.
void QWorkspaceFileMenu::setFileImportLumbrelSceneAction() {
    recordUsage(kFileMenuEvent, "File", "ImportLumbrelScene");
    logStream() << "QWorkspaceFileMenu::setFileImportLumbrelSceneAction\n";
    QWorkspaceWidget* w = workspace();
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    std::shared_ptr<Panel> panel = w ? w->panel() : nullptr;
    Stage* stage = panel ? panel->stage() : nullptr;
    // A non-null project also proves that g_customApplication exists, so the code below uses it
    // without another test.
    if (!project || !stage) {
        logStream() << "  no open project or loaded stage\n";
        return;
    }
    FileAccessUtils* access = g_customApplication->fileAccess();
    const char* const key = "UI/FileDialogPaths/importLumbrelScene";
    const std::string folder = rememberedFileMenuFolder(key);
    std::string path;
    if (!access || !access->openFile(folder, path, "any", tr("Lumbrel File").toStdString(),
                                     tr("Lumbrel 'Any' File:").toStdString()) ||
        path.empty())
        return;
    rememberFileMenuFolderOf(key, path);
    std::string errors;
    std::vector<SceneDumpImport::ModelFile> models;
    // The result and the errors are looked at separately, so an import that succeeded with remarks
    // shows them and still loads its models.
    const bool imported = SceneDumpImport::importInto(*project, *panel, *stage, path, errors, models);
    if (!errors.empty())
        w->showMsgBox(WorkspaceMsgBoxWarning, (g_customApplication->appName() + QStringLiteral(": Error")).toStdString(),
                      errors);
    // Only after a successful import, since the model list is of no use without the entries it
    // belongs to. The panel is passed as a shared_ptr, which can keep it alive while its models
    // are loaded.
    if (imported)
        SceneDumpImport::loadModels(*w, panel, models);
    // The views are refreshed also after a failed import, in case it had already changed
    // something.
    g_customApplication->updateUI_projectChanged();
    g_customApplication->updateUI_assetsChanged();
}

// ---------------------------------------------------------------- imports

std::map<std::string, std::string> QWorkspaceFileMenu::imageFileTypes() {
    // Maps an extension, in lower case and without its dot, to the label for the file dialog.
    // std::map orders by extension, whatever the order written here. The labels are translated on
    // each call, so they follow the language in use at that time. Both image imports offer this
    // list.
    return {
        {"psd", tr("'Photo Editor' Layered Image").toStdString()}, {"png", tr("PNG Image").toStdString()},
        {"tga", tr("TARGA Image").toStdString()},                  {"jpg", tr("JPEG Image").toStdString()},
        {"jpeg", tr("JPEG Image").toStdString()},                  {"tif", tr("TIFF Image").toStdString()},
        {"bmp", tr("Bitmap Image").toStdString()},                 {"dds", tr("DirectDraw Image").toStdString()},
    };
}

// Two extensions may share a label, but an extension can stand here only once, being the key. An
// entry only makes the dialog offer such files; whether one can be loaded is settled by
// ImportGeometryCommand.
std::map<std::string, std::string> QWorkspaceFileMenu::geometryFileTypes() {
    return {
        {"abc", tr("Alembic Cache").toStdString()},
        {"usd", tr("Universal Scene Description").toStdString()},
        {"usda", tr("Universal Scene Description ASCII").toStdString()},
        {"usdc", tr("Universal Scene Description Binary").toStdString()},
        {"usdz", tr("Universal Scene Description Compressed").toStdString()},
        {"obj", tr("Wavefront Object").toStdString()},
        {"3ds", tr("3D Studio Scene").toStdString()},
        {"zqe", tr("Quarvel Geomentry Cache").toStdString()},
        {"duf", tr("DAZ Studio Scene").toStdString()},
        {"dsf", tr("DAZ Studio Asset").toStdString()},
        {"lbg", tr("Lumbrel Geomentry Cache").toStdString()},
    };
}

// Several of these are containers that may hold video, or no audio at all. The list only narrows
// the dialog; setFileImportAudioClipAction opens the chosen file to find out whether it has audio
// that can be read.
std::map<std::string, std::string> QWorkspaceFileMenu::audioFileTypes() {
    return {
        {"aac", tr("Advanced Audio Coding").toStdString()},
        {"mp3", tr("MP3 'MPG Audio Layer III'").toStdString()},
        {"m4a", tr("MP4 Audio").toStdString()},
        {"mp4", tr("MP4 Audio").toStdString()},
        {"mpg", tr("MPG Audio").toStdString()},
        {"qt", tr("Apple QuickTime").toStdString()},
        {"mov", tr("Apple QuickTime").toStdString()},
        {"mpc", tr("Musepack").toStdString()},
        {"flac", tr("Free Lossless Audio Codec").toStdString()},
        {"wav", tr("Waveform Audio Format").toStdString()},
        {"aif", tr("Audio Interchange Format").toStdString()},
        {"aiff", tr("Audio Interchange Format").toStdString()},
    };
}

// Loads a second project beside the open one, lets a job merge its panels, takes over its asset
// libraries and then discards it. The steps after the job depend on their order, because the
// panels are shared by both projects until the second one is emptied.
void QWorkspaceFileMenu::setFileImportProjectPanelFilesAction() {
    recordUsage(kFileMenuEvent, "File", "ImportProjectPanelFiles");
    QWorkspaceWidget* w = workspace();
    Project* project = panelManagerProject();
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    if (!w || !project || !access)
        return;
    w->completeTool(true);
    const char* const key = "UI/FileDialogPaths/importProjectPanel";
    std::string path;
    if (!access->openFile(rememberedFileMenuFolder(key), path, {{"zqz", tr("Quarvel Project").toStdString()}},
                          tr("Import Project File:").toStdString()) ||
        path.empty())
        return;
    rememberFileMenuFolderOf(key, path);

    // Owned by this method alone and never made the application's project, so an early return
    // destroys it without a trace in the open one.
    auto other = std::make_unique<Project>(1920, 1080);
    other->setCurrentFilePath(path);
    std::string errors;
    // On failure the method leaves before anything in the open project has been changed, so
    // nothing has to be undone or refreshed.
    if (!other->load(errors, nullptr)) {
        showFileMenuCritical(tr("Project failed to load:\n  ") + QString::fromStdString(errors));
        return;
    }
    // The job works on a raw pointer to the other project, which therefore has to stay alive and
    // keep its panels until the job is done.
    QSaveMergePanelsProgressBarThread job(w, other.get());
    {
        QProgressBarDialog dialog(g_customApplication->currentWorkSpaceWindow(), &job, "Save Merged Panels...");
        dialog.exec();
    }
    // The renames are remarks the user should see with the errors.
    job.appendError(job.collected());
    job.showErrorDialog(tr(kImportErrorsHeading));
    // A copy of the list, though the panels in it are shared: whatever mergeAssetLibraries does to
    // the list itself leaves other->panels() as it was.
    std::deque<std::shared_ptr<Panel>> merged = other->panels();
    w->mergeAssetLibraries(other->externalAssetsFilePaths(), merged);
    // Taken before the list is cleared below. As a shared_ptr it keeps the panel valid beyond that
    // point.
    const std::shared_ptr<Panel> first = other->panels().empty() ? nullptr : other->panels().front();
    // Shown only if the open project really holds it, since the job may have been stopped or may
    // have failed before this panel was merged.
    if (first && project->panel(first->uuid())) {
        project->setCurrentPanelUuid(first->uuid(), true, true);
        w->setPanel(first, true, false, false, false);
    }
    // The merged panels belong to the open project now.
    other->panels().clear();
    // Must come after the clear, so that the other project's destruction finds no panels that the
    // open project is now using.
    other.reset();
    project->setChangedSinceSave(true);
    g_customApplication->updateUI_projectChanged();
    g_customApplication->updateUI_assetsChanged();
}

// Needs only a panel with a loaded stage and makes no change to the project, so nothing is marked
// as changed or refreshed afterwards.
void QWorkspaceFileMenu::setFileExportLumbrelSceneAction() {
    recordUsage(kFileMenuEvent, "File", "ExportLumbrelScene");
    logStream() << "QWorkspaceFileMenu::setFileExportLumbrelSceneAction\n";
    QWorkspaceWidget* w = workspace();
    std::shared_ptr<Panel> panel = w ? w->panel() : nullptr;
    Stage* stage = panel ? panel->stage() : nullptr;
    if (!stage || !g_customApplication)
        return;
    FileAccessUtils* access = g_customApplication->fileAccess();
    const char* const key = "UI/FileDialogPaths/exportLumbrelScene";
    const std::string folder = rememberedFileMenuFolder(key);
    std::string path;
    if (!access || !access->saveFile(folder, path, "any", tr("Lumbrel").toStdString(),
                                     tr("Save Lumbrel Scene Dump:").toStdString()) ||
        path.empty())
        return;
    // Remembered before the export runs, so a failed attempt still opens the next dialog in the
    // same folder.
    rememberFileMenuFolderOf(key, path);
    std::string errors;
    if (!SceneDumpExport::exportStage(*stage, path, errors))
        w->showMsgBox(WorkspaceMsgBoxWarning, (g_customApplication->appName() + QStringLiteral(": Error")).toStdString(),
                      "The scene dump could not be written:\n" + errors);
}

// Supplies the job type, settings key, file type and texts; importPanelFiles does the rest. The
// three checks belong here, because that function uses its pointers untested.
void QWorkspaceFileMenu::setFileImportPanelsAction() {
    recordUsage(kFileMenuEvent, "File", "ImportPanels");
    QWorkspaceWidget* w = workspace();
    Project* project = panelManagerProject();
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    if (!w || !project || !access)
        return;
    importPanelFiles<QImportPanelsProgressBarThread>(w, project, access, "UI/FileDialogPaths/importPanel",
                                                     {{"zqn", tr("Quarvel Panel").toStdString()}},
                                                     tr("Open Panel Files:"), "Import Panels...");
}

void QWorkspaceFileMenu::setFileImportImagesAsPanelsAction() {
    recordUsage(kFileMenuEvent, "File", "ImportImagesAsPanels");
    importImagesAsPanels();
}

// Records no usage itself. The slot above does that, so a direct call is not counted as a use of
// the menu.
void QWorkspaceFileMenu::importImagesAsPanels() {
    QWorkspaceWidget* w = workspace();
    Project* project = panelManagerProject();
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    if (!w || !project || !access)
        return;
    // Differs from the panel import only in the job, the key and the file types. The separate key
    // gives the two dialogs a remembered folder each.
    importPanelFiles<QImportImagesAsPanelsProgressBarThread>(w, project, access,
                                                             "UI/FileDialogPaths/importImageAsPanel", imageFileTypes(),
                                                             tr("Open Image Files:"), "Import Images as Panels...");
}

// Adds a picture to the current canvas as one undoable command. A layered file goes to a command
// of its own that can make several layers, any other picture to the one that makes a single layer.
void QWorkspaceFileMenu::setFileImportImageAsLayerAction() {
    recordUsage(kFileMenuEvent, "File", "ImportImageAsLayer");
    QWorkspaceWidget* w = workspace();
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    if (!w || !panelManagerProject() || !access || !w->panel() || !w->canvas())
        return;
    const int limit = QWorkspaceWidget::maxLayers();
    // Checked before the dialog, so the user does not pick a file in vain. A canvas one short of
    // the limit passes and one that has reached it is refused. The check looks at the present
    // count only, not at how many layers a layered file would add.
    if (w->canvas()->layerCount() >= limit) {
        showFileMenuCritical(tr("Panel Maximum Total Layers ") + QString::number(limit) + ".");
        return;
    }
    w->completeTool(true);
    const char* const key = "UI/FileDialogPaths/importImageAsLayer";
    std::string path;
    if (!access->openFile(rememberedFileMenuFolder(key), path, imageFileTypes(),
                          tr("Open Image File:").toStdString()) ||
        path.empty())
        return;
    rememberFileMenuFolderOf(key, path);
    // The commands name the panel by uuid instead of holding a pointer to it, so they can look it
    // up whenever they run.
    const std::string uuid = w->panel()->uuid();
    // "X.PSD" is as layered as "x.psd".
    if (AssetLibraryScan::typeForPath(path) == AssetEntryTypeLayeredImage) {
        // Returns from here, so a layered file does not go through the picture test below.
        w->execAndAddUndoPoint(new NewLayersFromLayeredImageFileCommand(uuid, path, true, false, 0, 0, true, true), "");
        return;
    }
    // A file of no picture format is said at once and runs no command; one
    // that fails to decode is said by the command, which then leaves no
    // undo step.
    if (const std::string refusal = G3D::Image::pictureRefusal(path); !refusal.empty()) {
        logStream() << "Import refused: " << refusal << "\n";
        showFileMenuCritical(QString::fromStdString(refusal));
        return;
    }
    w->execAndAddUndoPoint(new NewLayerFromImageFileCommand(uuid, path, true, false, 0, 0), "");
}

// Imports a model file into the current panel through execModelImports. The tool is completed
// before the tests for panel and file access, so that happens even when no import follows.
void QWorkspaceFileMenu::setFileImportGeometryAction() {
    recordUsage(kFileMenuEvent, "File", "ImportGeometry");
    QWorkspaceWidget* w = workspace();
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    if (!w)
        return;
    w->completeTool(true);
    if (!w->panel() || !access)
        return;
    const char* const key = "UI/FileDialogPaths/importGeometry";
    std::string path;
    if (!access->openFile(rememberedFileMenuFolder(key), path, geometryFileTypes(),
                          tr("Open 3D Geometry File:").toStdString()) ||
        path.empty())
        return;
    rememberFileMenuFolderOf(key, path);
    // A zero vector, the identity matrix and a vector of ones are the neutral placement: the model
    // comes in unmoved, unrotated and at its own size.
    w->execModelImports(std::make_shared<ImportGeometryCommand>(w->panel()->uuid(), "", path, G3D::Vector3(0, 0, 0),
                                                                G3D::Matrix3::identity(), G3D::Vector3(1, 1, 1), true),
                        "");
}

// Works in two halves. The first chooses the file and starts opening it; the second, the lambda
// import, puts the clip on the first track once the outcome is known. Time may pass between them,
// so the second half takes nothing about the workspace or the project for granted.
void QWorkspaceFileMenu::setFileImportAudioClipAction() {
    recordUsage(kFileMenuEvent, "File", "ImportAudioClip");
    QWorkspaceWidget* w = workspace();
    Project* project = panelManagerProject();
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    // The first track is tested for null as well as for presence, because its uuid is needed when
    // the clip is added.
    if (!w || !project || !access || project->tracks().empty() || !project->tracks().front())
        return;
    w->completeTool(true);
    const char* const key = "UI/FileDialogPaths/importAudio";
    std::string path;
    if (!access->openFile(rememberedFileMenuFolder(key), path, audioFileTypes(),
                          tr("Open Audio File:").toStdString()) ||
        path.empty())
        return;
    rememberFileMenuFolderOf(key, path);
    // A file without audio we can decode would leave a silent clip of no
    // length on the track: say so and add nothing. Probing reads the file,
    // which may take long or never end: it is opened off the interface
    // thread, and the import follows once it has been answered.
    std::shared_ptr<ClipData> probe = project->clipData(path);
    // If the project already holds clip data for this path, that is used and nothing is opened
    // here. Otherwise a new object is probed outside the project and joins it only after it has
    // proved readable.
    if (!probe) {
        probe = std::make_shared<ClipData>(path);
        ClipDataOpening::open(probe, false);
    }
    // The uuid is kept rather than the pointer: the project may be destroyed while the file is
    // being opened, and a new one could even get the same address.
    const std::string projectUuid = project->uuid();
    // Everything is captured by value because the lambda may run after this method has returned;
    // the shared_ptr keeps the probe alive until then.
    auto import = [this, path, probe, projectUuid] {
        // Workspace and project are fetched anew and hide the outer variables of the same names,
        // which may be stale by now.
        QWorkspaceWidget* w = workspace();
        Project* project = panelManagerProject();
        // The project may have been closed, or its tracks removed, meanwhile.
        if (!w || !project || project->uuid() != projectUuid || project->tracks().empty() ||
            !project->tracks().front())
            return;
        // Comes before any change to the project, so an unreadable file leaves neither clip data
        // nor a clip behind.
        if (probe->isFailed()) {
            showFileMenuCritical(
                tr("The audio of this file cannot be read:\n  ") + QString::fromStdString(path) +
                (probe->failureText().empty() ? QString() : "\n" + QString::fromStdString(probe->failureText())));
            return;
        }
        // The opened media serves the clip: it is not opened twice.
        if (!project->clipData(probe->filePath())) {
            // Reached only if the project has no data for this file at this moment; another import
            // of the same file may have added it while this one waited. The copy is needed as a
            // plain shared_ptr, since the captured probe is const in here.
            std::shared_ptr<ClipData> opened = probe;
            project->addClipData(opened);
            g_customApplication->asyncBufferClipData(opened);
        }
        // The uuid is made up front so that all three steps can name the same clip before it
        // exists.
        std::string clipUuid;
        Guid::create(clipUuid, false);
        // The order counts: the first step creates the clip under clipUuid, and the two timing
        // steps then find it by that uuid and set its in and out points on the timeline.
        std::deque<Command*> steps{
            new ImportClipTrackCommand("", path, project->tracks().front()->uuid(), clipUuid),
            new SetTimingClipCommand(clipUuid, 0, ClipTimingTypeTimelineIn),
            new SetTimingClipCommand(clipUuid, 1000000, ClipTimingTypeTimelineOut),
        };
        // The steps go in as one compound command, so a single undo removes the clip together with
        // its timing.
        w->execAndAddUndoPoint(new CompoundCommand(steps, "Import Timeline Clip", false), "");
    };
    // A false result means that the callback will not be called because there is nothing to wait
    // for, as with data that is already open. The import is then run directly, so it happens once
    // in either case.
    if (!ClipDataOpening::whenOpened(probe, this, import))
        import();
}
