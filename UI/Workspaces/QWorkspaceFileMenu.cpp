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
#include "UI/Workspaces/SceneDumpExport.h"
#include "UI/Workspaces/SceneDumpImport.h"
#include "App/App/FileAccessUtils.h"
#include "App/App/ScriptBaseInterpreter.h"
#include "UI/Palettes/QScriptEditorRunGuard.h"
#include "Base/FileSystem.h"
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTextStream>

#include <QAction>
#include <QKeySequence>

namespace {
constexpr const char* kEvent = "MenuFile";
} // namespace

QWorkspaceFileMenu::QWorkspaceFileMenu(QWidget* parent, QWorkspaceWidget* workspace)
    : QWorkspaceMenu(tr("&File"), parent, workspace) {
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceFileMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceFileMenu::updateMenuHide);
    const bool dev = g_customApplication && g_customApplication->preferences() &&
                     g_customApplication->preferences()->showDevelopmentFeatures();

    m_newProject = addAction(tr("New Project Folder..."));
    m_newProject->setShortcut(nativeKeys(tr("Ctrl+Shift+Alt+n")));
    connect(m_newProject, &QAction::triggered, this, &QWorkspaceFileMenu::setFileNewProjectMenuAction);
    addSeparator();

    m_openProjectFolder = addAction(tr("Open Project Folder..."));
    m_openProjectFolder->setShortcut(standardKeys(QKeySequence::Open).value(0));
    connect(m_openProjectFolder, &QAction::triggered, this, &QWorkspaceFileMenu::setFileOpenProjectFolderMenuAction);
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
    addUnavailable(m_importMenu, tr("Project Panels (Merge Projects)..."));
    addUnavailable(m_importMenu, tr("Panel Files..."));
    m_importMenu->addSeparator();
    addUnavailable(m_importMenu, tr("Image Files As Panels..."));
    addUnavailable(m_importMenu, tr("Image Files As Layers..."));
    m_importMenu->addSeparator();
    if (dev) {
        addUnavailable(m_importMenu, tr("Model Geometry File..."));
        addUnavailable(m_importMenu, tr("Audio Clip File..."));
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

    rebuildOpenRecent();
}

bool QWorkspaceFileMenu::projectOpen() const {
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    return manager && manager->project();
}

void QWorkspaceFileMenu::rebuildOpenRecent() {
    // The rebuild can run while one of the old items is delivering its
    // triggered signal (opening a project refreshes the menus): the old items
    // leave the menu now and are deleted once control is back in the event
    // loop, never under their own signal.
    for (QAction* old : m_openRecentMenu->actions()) {
        m_openRecentMenu->removeAction(old);
        if (old->parent() == m_openRecentMenu)
            old->deleteLater();
    }
    if (!g_customApplication || g_customApplication->recentProjects().empty()) {
        m_openRecentMenu->addAction(tr("Empty"))->setEnabled(false);
    } else {
        for (const auto& entry : g_customApplication->recentProjects()) {
            QAction* item = m_openRecentMenu->addAction(QString::fromStdString(entry.second));
            connect(item, &QAction::triggered, this, &QWorkspaceFileMenu::setFileOpenRecentMenuAction);
        }
    }
    m_openRecentMenu->addSeparator();
    QAction* clear = m_openRecentMenu->addAction(tr("Clear Menu"));
    connect(clear, &QAction::triggered, this, &QWorkspaceFileMenu::setFileClearOpenRecentAction);
}

void QWorkspaceFileMenu::updateMenuShow() {
    setEnabled(usable());
    rebuildOpenRecent();
    const bool open = projectOpen();
    m_close->setEnabled(open);
    m_saveAll->setEnabled(open);
    m_saveAllAs->setEnabled(open);
    m_export->setEnabled(open);
    m_importXMLAudio->setEnabled(open);
    m_importXMLTiming->setEnabled(open);
    if (m_saveProject)
        m_saveProject->setEnabled(open);
    if (m_savePanel)
        m_savePanel->setEnabled(workspace() && workspace()->panel());
}

void QWorkspaceFileMenu::updateMenuHide() {
    m_close->setEnabled(true);
    m_saveAll->setEnabled(true);
    m_saveAllAs->setEnabled(true);
    m_export->setEnabled(true);
    m_importXMLAudio->setEnabled(true);
    m_importXMLTiming->setEnabled(true);
    if (m_saveProject)
        m_saveProject->setEnabled(true);
    if (m_savePanel)
        m_savePanel->setEnabled(true);
}

void QWorkspaceFileMenu::setFileNewProjectMenuAction() {
    recordUsage(kEvent, "File", "NewProject");
    if (workspace())
        workspace()->newProject();
}

void QWorkspaceFileMenu::setFileOpenProjectFolderMenuAction() {
    recordUsage(kEvent, "File", "OpenProjectFolder");
    if (workspace())
        workspace()->openProjectFolder(true);
}

void QWorkspaceFileMenu::setFileOpenRecentMenuAction() {
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !g_customApplication || !workspace())
        return;
    const std::string path = action->text().toStdString();
    bool known = false;
    for (const auto& entry : g_customApplication->recentProjects())
        known = known || entry.second == path;
    if (!known)
        return;
    recordUsage(kEvent, "File", "OpenRecentProject");
    if (workspace()->closeProject(true, false))
        workspace()->openProject(path, true);
}

void QWorkspaceFileMenu::setFileClearOpenRecentAction() {
    recordUsage(kEvent, "File", "ClearRecentProject");
    if (g_customApplication)
        g_customApplication->recentProjects().clear();
}

void QWorkspaceFileMenu::setFileCloseMenuAction() {
    recordUsage(kEvent, "File", "CloseProject");
    if (workspace())
        workspace()->closeProject(true, false);
}

void QWorkspaceFileMenu::setFileSaveAllMenuAction() {
    recordUsage(kEvent, "File", "SaveAll");
    if (workspace())
        workspace()->saveAll(false, true);
}

void QWorkspaceFileMenu::setFileSaveAllAsMenuAction() {
    recordUsage(kEvent, "File", "SaveAll");
    if (workspace())
        workspace()->saveAllAs();
}

void QWorkspaceFileMenu::setFileExportAction() {
    recordUsage(kEvent, "File", "Export");
    if (workspace())
        workspace()->exportProject();
}

void QWorkspaceFileMenu::setFileImportXMLSequenceAction() {
    recordUsage(kEvent, "File", "ImportXMLSequence");
    if (workspace())
        FinalCutPro7Import::importXMLPanelSequence(workspace());
}

void QWorkspaceFileMenu::setFileImportXMLTimingAction() {
    recordUsage(kEvent, "File", "ImportXMLTiming");
    if (workspace() && projectOpen())
        FinalCutPro7Import::importXMLPanelTiming(workspace());
}

void QWorkspaceFileMenu::setFileImportXMLAudioAction() {
    recordUsage(kEvent, "File", "ImportXMLAudio");
    if (workspace() && projectOpen())
        FinalCutPro7Import::importXMLAudioTracks(workspace());
}

void QWorkspaceFileMenu::setFileSaveProjectMenuAction() {
    recordUsage(kEvent, "File", "SaveProject");
    if (workspace())
        workspace()->saveProject(false);
}

void QWorkspaceFileMenu::setFileSavePanelMenuAction() {
    recordUsage(kEvent, "File", "SavePanel");
    QWorkspaceWidget* w = workspace();
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    auto* manager = dynamic_cast<QProjectPanelManager*>(g_customApplication ? g_customApplication->projectPanelManager() : nullptr);
    if (!w || !project || !manager || !w->panel() || !w->panel()->stage() || !project->currentPanel())
        return;
    manager->savePanel(project->currentPanel()->uuid(), false);
}

void QWorkspaceFileMenu::setRunPythonScriptAction() {
    if (!g_customApplication)
        return;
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
    const std::string code = stream.readAll().toUtf8().toStdString();
    if (!QScriptEditorRunGuard::run(*python, [&] { python->exec(code); })) {
        QMessageBox busy(QMessageBox::Warning, tr("Run Python Script"),
                         tr("Another Python script is still running: this one was not run."), QMessageBox::Ok,
                         nullptr);
        g_customApplication->runMessageBox(busy);
        return;
    }
    QMessageBox done(QMessageBox::Information, tr("Run Python Script"),
                     tr("Python Script Execution Complete.\n\nCheck the 'Script Editor' Palette for error and output "
                        "messages.\n"),
                     QMessageBox::Ok, nullptr);
    g_customApplication->runMessageBox(done);
}

void QWorkspaceFileMenu::setFileImportLumbrelSceneAction() {
    recordUsage(kEvent, "File", "ImportLumbrelScene");
    logStream() << "QWorkspaceFileMenu::setFileImportLumbrelSceneAction\n";
    QWorkspaceWidget* w = workspace();
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    std::shared_ptr<Panel> panel = w ? w->panel() : nullptr;
    Stage* stage = panel ? panel->stage() : nullptr;
    if (!project || !stage) {
        logStream() << "  no open project or loaded stage\n";
        return;
    }
    FileAccessUtils* access = g_customApplication->fileAccess();
    const char* const key = "UI/FileDialogPaths/importLumbrelScene";
    const std::string folder =
        QSettings().value(QLatin1String(key), g_customApplication->defaultDocumentFilePath()).toString().toStdString();
    std::string path;
    if (!access || !access->openFile(folder, path, "any", tr("Lumbrel File").toStdString(),
                                     tr("Lumbrel 'Any' File:").toStdString()) ||
        path.empty())
        return;
    QSettings().setValue(QLatin1String(key), QString::fromStdString(G3D::FilePath::parent(path)));
    std::string errors;
    const bool imported = SceneDumpImport::importInto(*project, *panel, *stage, path, errors);
    if (!errors.empty())
        w->showMsgBox(WorkspaceMsgBoxWarning, (g_customApplication->appName() + QStringLiteral(": Error")).toStdString(),
                      errors);
    if (imported)
        w->updateStageElements(panel, true);
    g_customApplication->updateUI_projectChanged();
    g_customApplication->updateUI_assetsChanged();
}

void QWorkspaceFileMenu::setFileExportLumbrelSceneAction() {
    recordUsage(kEvent, "File", "ExportLumbrelScene");
    logStream() << "QWorkspaceFileMenu::setFileExportLumbrelSceneAction\n";
    QWorkspaceWidget* w = workspace();
    std::shared_ptr<Panel> panel = w ? w->panel() : nullptr;
    Stage* stage = panel ? panel->stage() : nullptr;
    if (!stage || !g_customApplication)
        return;
    FileAccessUtils* access = g_customApplication->fileAccess();
    const char* const key = "UI/FileDialogPaths/exportLumbrelScene";
    const std::string folder =
        QSettings().value(QLatin1String(key), g_customApplication->defaultDocumentFilePath()).toString().toStdString();
    std::string path;
    if (!access || !access->saveFile(folder, path, "any", tr("Lumbrel").toStdString(),
                                     tr("Save Lumbrel Scene Dump:").toStdString()) ||
        path.empty())
        return;
    QSettings().setValue(QLatin1String(key), QString::fromStdString(G3D::FilePath::parent(path)));
    std::string errors;
    if (!SceneDumpExport::exportStage(*stage, path, errors))
        w->showMsgBox(WorkspaceMsgBoxWarning, (g_customApplication->appName() + QStringLiteral(": Error")).toStdString(),
                      "The scene dump could not be written:\n" + errors);
}
