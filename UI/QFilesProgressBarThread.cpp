#include "UI/QFilesProgressBarThread.h"

#include "App/App/FileAccessUtils.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/Dispatch.h"
#include "Base/FileSystem.h"
#include "Base/SaveFile.h"
#include "Commands/Canvas/LayerImportCommands.h"
#include "Core/AssetEntry.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/PSD.h"
#include "Core/SimpleImage.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/QMutexPlus.h"
#include "UI/ThreadSanitizerHints.h"
#include "UI/Dialogs/QSaveAsProjectDialog.h"
#include "UI/AssetLibraryScan.h"
#include "UI/CurrentApplication.h"
#include "UI/QCustomApplication.h"
#include "UI/QProjectPanelManager.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <unistd.h>

namespace {

bool validateSavedFiles()
{
    const ApplicationPreferences* prefs = g_customApplication ? g_customApplication->preferences() : nullptr;
    return prefs && prefs->validateSavedFiles();
}

std::string projectFolder(const Project& project)
{
    return G3D::FilePath::removeTrailingSlash(G3D::FilePath::parent(project.currentFilePath()));
}

// One panel of a parallel save: its preview is made on the GUI thread, then
// the file is written (the manager names a panel that has no file yet);
// failure, remarks and progress are gathered under the job's lock.
void savePanelOfJob(QProgressBarThread& job, QWorkspaceWidget& workspace, std::mutex& mutex,
                    ProjectPanelManager& manager, const Project& project, std::shared_ptr<Panel> panel,
                    bool validate, bool record, int& completed, double step)
{
    workspace.runOnMainThread([&workspace, &panel]() { workspace.generatePanelPreview(panel, false); });
    if (!allowProjectFolder(project))
        return;
    std::string errors;
    const bool saved = manager.savePanel(panel, validate, record, errors);
    std::lock_guard<std::mutex> lock(mutex);
    if (!saved)
        job.setSucess(false);
    job.appendError(errors);
    ++completed;
    job.setValue(int(completed * step));
}

// What a save cut short by a kill left in the project's folders: the safe
// save's own temporary copies, nothing else.
void removeLeftoverTempFiles(const Project& project)
{
    const std::string folder = projectFolder(project);
    const std::string panels = G3D::FilePath::concat(folder, project.panelFilePath());
    const std::pair<std::string, bool> places[] = {
        {folder, false},
        {panels, false},
        {G3D::FilePath::concat(panels, project.wasteBinFilePath()), false},
        // The local library keeps folders of its own.
        {G3D::FilePath::concat(folder, project.localAssetsFilePath()), true},
    };
    for (const auto& [place, below] : places)
        for (const std::string& removed : G3D::SaveFile::removeLeftovers(place, below))
            logStream() << "Remove File: " << removed << "\n";
}

} // namespace

// ---------------------------------------------------------------- save panels

QSavePanelsProgressBarThread::QSavePanelsProgressBarThread(QWorkspaceWidget* workspace,
                                                           const std::vector<std::string>& uuids)
    : m_workspace(workspace), m_uuids(uuids)
{
}

void QSavePanelsProgressBarThread::exec()
{
    logStream() << "QSavePanelsProgressBarThread::exec \n";
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    Project* project = manager ? manager->project() : nullptr;
    if (!project)
        return;
    std::vector<std::shared_ptr<Panel>> panels;
    for (const std::string& uuid : m_uuids) {
        std::shared_ptr<Panel> panel = project->panel(uuid);
        if (panel && panel->changedSinceSave())
            panels.push_back(panel);
    }
    if (panels.empty())
        return;
    const double step = 100.0 / double(panels.size());
    const bool validate = validateSavedFiles();
    int completed = 0;
    Dispatch::apply(panels.size(), [&](size_t i) {
        savePanelOfJob(*this, *m_workspace, m_mutex, *manager, *project, panels[i], validate, true, completed, step);
    });
}

// ---------------------------------------------------------------- merge another project

QSaveMergePanelsProgressBarThread::QSaveMergePanelsProgressBarThread(QWorkspaceWidget* workspace, Project* other)
    : m_workspace(workspace), m_other(other)
{
}

void QSaveMergePanelsProgressBarThread::exec()
{
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    Project* project = manager ? manager->project() : nullptr;
    if (!project || !m_other)
        return;
    if (m_other->panelCount() == 0) {
        m_collected += "Imported project contains no panels!";
        return;
    }
    const double step = 100.0 / double(m_other->panelCount());
    const bool validate = validateSavedFiles();
    for (size_t i = 0; i < m_other->panelCount(); ++i) {
        std::shared_ptr<Panel> panel = m_other->panel(i);
        if (!panel)
            continue;
        // The other project's panels are this job's alone until handed over.
        panel->loadCanvas();
        panel->loadStage();
        // The other project keeps a panel's own duration under its old uuid;
        // without an entry the panel takes the open project's default.
        int32_t frames = 0;
        bool hasOwnDuration = false;
        if (const std::shared_ptr<ProjectSettings> otherSettings = m_other->settings()) {
            const auto& durations = otherSettings->customTimingPanelDurations();
            const auto own = durations.find(panel->uuid());
            hasOwnDuration = own != durations.end();
            frames = hasOwnDuration ? own->second : 0;
        }
        panel->generateNewUuid();
        panel->setCurrentFilePath(std::string());
        bool allowed = true;
        m_workspace->runOnMainThread([&]() {
            const std::string oldName = panel->name();
            if (project->panelNameIdx(oldName) != -1) {
                for (int n = 1;; ++n) {
                    const std::string candidate = oldName + "_" + std::to_string(n);
                    if (project->panelNameIdx(candidate) == -1) {
                        panel->setName(candidate);
                        break;
                    }
                }
                m_collected += "Imported Panel \"" + oldName + "\" has been renamed \"" + panel->name() + "\".\n";
            }
            const std::string path = manager->panelFilePathForName(panel->name());
            logStream() << "Generate new filename: " << path << "\n";
            panel->setCurrentFilePath(path);
            project->panels().push_back(panel);
            if (hasOwnDuration)
                project->settings()->setCustomTimingPanelDuration(panel->uuid(), frames);
            // The timeline, playback and exports follow the timing list, which
            // must know every panel of the new order.
            project->settings()->updateTimingPanelDurationsList();
            panel->setChangedSinceSave(true);
            project->setChangedSinceSave(true);
            allowed = allowProjectFolder(*project);
        });
        if (!allowed)
            break;
        std::string errors;
        // A panel whose save was refused keeps what it holds in memory: it
        // has no file to load it from again.
        if (manager->savePanel(panel, validate, true, errors)) {
            panel->closeCanvas();
            panel->closeStage();
        }
        m_collected += errors;
        setValue(int(double(i + 1) * step));
    }
}

// ---------------------------------------------------------------- import panel files

QImportPanelsProgressBarThread::QImportPanelsProgressBarThread(QWorkspaceWidget* workspace,
                                                               const std::vector<std::string>& paths)
    : m_workspace(workspace), m_paths(paths)
{
}

void QImportPanelsProgressBarThread::exec()
{
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    Project* project = manager ? manager->project() : nullptr;
    if (!project || m_paths.empty())
        return;
    const double step = 100.0 / double(m_paths.size());
    const bool validate = validateSavedFiles();
    int completed = 0;
    for (const std::string& path : m_paths) {
        auto panel = std::make_shared<Panel>();
        panel->setCurrentFilePath(path);
        logStream() << "  LOAD PANEL: " << path << "\n";
        std::string errors;
        if (!panel->loadHeader(errors) || !panel->loadCanvas(errors) || !panel->loadStage(errors)) {
            appendError("Panel failed to load:\n  " + errors);
            setSucess(false);
            return;
        }
        panel->setName("TEMP");
        panel->generateNewUuid();
        panel->setCurrentFilePath(std::string());
        logStream() << "stageUsedexternalAssetsFilePaths: " << panel->stageUsedexternalAssetsFilePaths().size()
                    << "\n";
        bool added = false;
        m_workspace->runOnMainThread([&]() {
            std::deque<std::shared_ptr<Panel>> incoming{panel};
            m_workspace->mergeAssetLibraries(panel->stageUsedexternalAssetsFilePaths(), incoming);
            if (!allowProjectFolder(*project))
                return;
            std::shared_ptr<Panel> last = project->panelCount() ? project->panel(project->panelCount() - 1) : nullptr;
            added = !manager->addPanel(panel, last ? last->uuid() : std::string()).empty();
        });
        if (!added)
            return;
        m_panels.push_back(panel);
        std::string saveErrors;
        if (!manager->savePanel(panel, validate, true, saveErrors)) {
            appendError(saveErrors);
            setSucess(false);
            return;
        }
        ++completed;
        setValue(int(double(completed) * step));
    }
}

// ---------------------------------------------------------------- images as panels

namespace {

// Whether the file decodes with the reader its layer command uses, so a file
// that cannot be read never leaves an empty panel behind.
bool imageDecodes(const std::string& path, bool layered, std::string& errors)
{
    if (!G3D::FileSystem::exists(path)) {
        errors += "Image file not found: " + path + "\n";
        return false;
    }
    if (layered) {
        std::string readErrors;
        std::unique_ptr<Canvas> file(PSD().load(path, readErrors));
        errors += readErrors;
        if (!file && readErrors.empty())
            errors += "Its layers could not be read.\n";
        return file && readErrors.empty() && file->layerCount() > 0;
    }
    // The reader's lines say why a file is not read.
    SimpleImage image(path, &errors);
    return image.data && image.channels() == 4;
}

// Leaves only the stage layer among the canvas's top-level layers.
void keepOnlyStageLayer(Canvas& canvas)
{
    const std::shared_ptr<Layer> stage = canvas.getStageLayer();
    std::vector<std::string> others;
    for (const std::shared_ptr<Layer>& layer : canvas.getRootLayerGroup()->children())
        if (layer && layer != stage)
            others.push_back(layer->uuid());
    for (const std::string& uuid : others)
        canvas.removeLayer(uuid);
    canvas.updateLayersOrderFromHierarchy();
    canvas.setCurrentLayer(std::string(), true);
}

} // namespace

QImportImagesAsPanelsProgressBarThread::QImportImagesAsPanelsProgressBarThread(QWorkspaceWidget* workspace,
                                                                               const std::vector<std::string>& paths)
    : m_workspace(workspace), m_paths(paths)
{
}

void QImportImagesAsPanelsProgressBarThread::exec()
{
    auto* manager =
        dynamic_cast<QProjectPanelManager*>(g_customApplication ? g_customApplication->projectPanelManager() : nullptr);
    Project* project = manager ? manager->project() : nullptr;
    if (!project || m_paths.empty())
        return;
    const double step = 100.0 / double(m_paths.size());
    const bool validate = validateSavedFiles();
    int completed = 0;
    std::shared_ptr<Panel> anchor;
    m_workspace->runOnMainThread([&]() { anchor = project->currentPanel(); });
    for (const std::string& path : m_paths) {
        const bool layered = AssetLibraryScan::typeForPath(path) == AssetEntryTypeLayeredImage;
        std::string readErrors;
        if (!imageDecodes(path, layered, readErrors)) {
            appendError(std::string(kImageFailed) + "\"" + path + "\"\n" + readErrors);
            setSucess(false);
            continue;
        }
        std::shared_ptr<Panel> panel;
        m_workspace->runOnMainThread(
            [&]() { panel = manager->newPanel(anchor, PanelIncrementPanel, false, false, false); });
        if (!panel) {
            appendError("A panel could not be made for \"" + path + "\".\n");
            setSucess(false);
            continue;
        }
        // The new panel is not current and not shown: its canvas is this
        // job's alone until the preview request below.
        Canvas* canvas = panel->canvas(true);
        bool imported = false;
        std::string message;
        if (canvas) {
            keepOnlyStageLayer(*canvas);
            if (layered) {
                NewLayersFromLayeredImageFileCommand command(panel->uuid(), path, true, false, 0, 0, false, false);
                command.process();
                command.msgExec(message);
                imported = command.successExec() && !command.importedLayerUuids().empty();
            } else {
                NewLayerFromImageFileCommand command(panel->uuid(), path, true, false, 0, 0);
                imported = command.process() != nullptr;
                command.msgExec(message);
            }
        }
        appendError(message);
        if (!imported) {
            // Read once already, so this is a file changed under the job: the
            // empty panel goes again.
            appendError(std::string(kImageFailed) + "\"" + path + "\"\n");
            setSucess(false);
            m_workspace->runOnMainThread([&]() {
                std::string errors;
                manager->deletePanels({panel->uuid()}, errors);
            });
            continue;
        }
        if (canvas->layerCount() > 0)
            canvas->setCurrentLayer(canvas->getLayers().front(), true);
        m_workspace->runOnMainThread([&]() { m_workspace->generatePanelPreview(panel, false); });
        m_panels.push_back(panel);
        anchor = panel;
        std::string errors;
        if (!manager->savePanel(panel, validate, true, errors)) {
            appendError(errors);
            setSucess(false);
            continue;
        }
        ++completed;
        setValue(int(double(completed) * step));
    }
}

// ---------------------------------------------------------------- fast rename

QRenameFastPanelsProgressBarThread::QRenameFastPanelsProgressBarThread(QWorkspaceWidget* workspace,
                                                                       const std::vector<std::string>& uuids,
                                                                       const std::vector<std::string>& names)
    : m_workspace(workspace), m_uuids(uuids), m_names(names)
{
}

void QRenameFastPanelsProgressBarThread::exec()
{
    logStream() << "QRenameFastPanelsProgressBarThread::exec \n";
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    Project* project = manager ? manager->project() : nullptr;
    if (!project)
        return;
    const size_t count = std::min(m_uuids.size(), m_names.size());
    size_t existing = 0;
    m_workspace->runOnMainThread([&]() {
        for (size_t i = 0; i < count; ++i)
            existing += project->panel(m_uuids[i]) ? 1 : 0;
    });
    if (existing == 0)
        return;
    const double step = 100.0 / double(2 * existing);
    std::string errors;
    size_t attempted = 0;
    for (const char* suffix : {kTemporarySuffix, ""}) {
        for (size_t i = 0; i < count; ++i) {
            bool renamed = true;
            bool present = false;
            m_workspace->runOnMainThread([&]() {
                if (!project->panel(m_uuids[i]))
                    return;
                present = true;
                renamed = manager->renamePanel(m_uuids[i], m_names[i] + suffix, errors);
            });
            if (!present)
                continue;
            setValue(int(double(attempted) * step));
            ++attempted;
            if (!renamed)
                setSucess(false);
        }
    }
    appendError(errors);
}

// ---------------------------------------------------------------- folder copy

namespace {

bool insideTree(const QString& root, const QString& canonical)
{
    return canonical == root || canonical.startsWith(root + QLatin1Char('/'));
}

bool copyTree(const QString& root, const QString& source, const QString& destination, const QString& skip)
{
    bool ok = true;
    const QDir folder(source);
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link may point anywhere: it is not followed and not copied.
        if (entry.isSymLink())
            continue;
        const QString canonical = entry.canonicalFilePath();
        if (canonical.isEmpty() || !insideTree(root, canonical) || canonical == skip)
            continue;
        const QString target = destination + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            if (!QDir().mkpath(target)) {
                ok = false;
                continue;
            }
            ok = copyTree(root, canonical, target, skip) && ok;
        } else if (entry.isFile()) {
            // A file the save already wrote there is newer than the old copy:
            // it stays, and keeping it is no failure.
            if (!QFileInfo::exists(target))
                ok = QFile::copy(canonical, target) && ok;
        }
    }
    return ok;
}

} // namespace

bool copyPath(const QString& source, const QString& destination)
{
    const QFileInfo info(source);
    if (!info.exists() || !info.isDir())
        return true;
    const QString root = info.canonicalFilePath();
    if (!QDir().mkpath(destination))
        return false;
    // A destination inside the source would otherwise copy itself.
    return copyTree(root, root, destination, QFileInfo(destination).canonicalFilePath());
}

// ---------------------------------------------------------------- open project

QOpenProjectProgressBarThread::QOpenProjectProgressBarThread(QWorkspaceWidget* workspace, const std::string& path)
    : m_workspace(workspace), m_path(path)
{
}

void QOpenProjectProgressBarThread::exec()
{
    logStream() << "QOpenProjectProgressBarThread::exec \n";
    setText("Opening Project File...");
    auto* project = new Project(1920, 1080);
    project->setCurrentFilePath(m_path);
    project->setChangedSinceSave(false);
    std::string errors;
    bool ok;
    {
        std::lock_guard<QMutexPlus> lock(m_workspace->projectFileLock);
        ok = project->load(errors, this);
    }
    if (ok)
        removeLeftoverTempFiles(*project);
    setText("Initializing Workspace...");
    setMin(0);
    setMax(2);
    setValue(0);
    setValue(1);
    // The slot owns the project from here and releases the permit.
    m_workspace->mainThreadSemaphore.acquire();
    threadSanitizerRelease(&m_workspace->mainThreadSemaphore);
    QMetaObject::invokeMethod(
        m_workspace,
        [&]() {
            // Taken over before the slot's arguments are read.
            threadSanitizerAcquire(&m_workspace->mainThreadSemaphore);
            m_workspace->openProjectSlot(project, errors, ok);
        },
        Qt::BlockingQueuedConnection);
    m_workspace->mainThreadSemaphore.acquire();
    threadSanitizerAcquire(&m_workspace->mainThreadSemaphore);
    m_workspace->mainThreadSemaphore.release();
    m_loaded = ok;
    if (!ok)
        setSucess(false);
    logStream() << "QOpenProjectProgressBarThread::exec DONE!\n";
    setValue(100);
}

// ---------------------------------------------------------------- save all

QSaveAllProgressBarThread::QSaveAllProgressBarThread(QWorkspaceWidget* workspace) : m_workspace(workspace) {}

void QSaveAllProgressBarThread::exec()
{
    logStream() << "QSaveAllProgressBarThread::exec \n";
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    Project* project = manager ? manager->project() : nullptr;
    if (!project)
        return;
    // New panels' files still with the writer are on disk first; one that
    // failed stays changed, is written again here and is said.
    std::string earlier;
    manager->takePanelWriteFailures(earlier, true);
    appendError(earlier);
    std::vector<std::shared_ptr<Panel>> panels;
    m_workspace->runOnMainThread([&]() {
        for (const auto& panel : project->panels())
            if (panel && panel->changedSinceSave())
                panels.push_back(panel);
    });
    const bool projectChanged = project->changedSinceSave();
    const size_t steps = panels.size() + (projectChanged ? 1 : 0);
    if (steps == 0)
        return;
    const double step = 100.0 / double(steps);
    const bool validate = validateSavedFiles();
    // A refused folder saves nothing: the job says so instead of success.
    if (!allowProjectFolder(*project)) {
        setSucess(false);
        appendError(std::string(kFolderRefused) + "\"" + projectFolder(*project) + "\".\n");
        return;
    }
    int completed = 0;
    Dispatch::apply(panels.size(), [&](size_t i) {
        savePanelOfJob(*this, *m_workspace, m_mutex, *manager, *project, panels[i], validate, false, completed, step);
    });
    // The project file last, and only once every panel it names is on
    // disk: after a failed panel the old project file stays as it was (a
    // panel file it does not name is harmless), and the project stays
    // changed, to be saved again.
    if (projectChanged && success()) {
        std::string errors;
        bool saved;
        {
            std::lock_guard<QMutexPlus> lock(m_workspace->projectFileLock);
            saved = project->save(errors, validate, true);
        }
        if (saved)
            m_workspace->runOnMainThread(
                [&]() { QWorkspaceWidget::addToRecentLoadedProjects(project->currentFilePath()); });
        else
            setSucess(false);
        appendError(errors);
        setValue(100);
    }
}

// ---------------------------------------------------------------- save all as

QSaveAllAsProgressBarThread::QSaveAllAsProgressBarThread(QWorkspaceWidget* workspace, const QString& parentFolder,
                                                         const QString& projectName)
    : m_workspace(workspace), m_parentFolder(parentFolder), m_projectName(projectName)
{
}

void QSaveAllAsProgressBarThread::exec()
{
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    Project* project = manager ? manager->project() : nullptr;
    if (!project)
        return;
    // The copy reads no panel file the writer is still making.
    manager->settlePanelWrites();
    const QString oldFolder = QString::fromStdString(projectFolder(*project));
    // One legal file name: the typed name cannot leave the parent folder.
    const QString name =
        QString::fromStdString(QSaveAsProjectDialog::legalProjectName(m_projectName.toStdString()));
    const QString newFolder = m_parentFolder + "/" + name;
    const QString newFile = newFolder + "/" + name + ".zqz";
    FileAccessUtils* access = g_customApplication->fileAccess();
    const bool newFolderExisted = QFileInfo(newFolder).isDir();
    // Checked before the project changes, so a refusal leaves it as it was.
    std::error_code made;
    std::string refused;
    if ((access && !access->allowFolder(m_parentFolder.toStdString(), "", false)) ||
        (!std::filesystem::create_directories(newFolder.toStdString(), made) && made) ||
        (access && !access->allowFolder(newFolder.toStdString(), "", false)))
        refused = made ? made.message() : std::string(kAccessRefused);
    else if (::access(newFolder.toStdString().c_str(), W_OK) != 0)
        refused = std::strerror(errno);
    if (!refused.empty()) {
        setSucess(false);
        appendError(std::string(kFolderNotWritten) + "\"" + newFolder.toStdString() + "\": " + refused + ".\n");
        return;
    }
    const std::string oldFile = project->currentFilePath();
    const bool oldChanged = project->changedSinceSave();
    const bool validate = validateSavedFiles();
    std::string errors;
    // The copy is complete or it is not there: what was made of a failed one
    // goes again, and the project stays where it was.
    const QString panelFolder = newFolder + "/" + QString::fromStdString(project->panelFilePath());
    const bool panelFolderExisted = QFileInfo(panelFolder).isDir();
    const bool projectFileExisted = QFileInfo::exists(newFile);
    bool projectMoved = false;
    auto fail = [&]() {
        if (projectMoved) {
            m_workspace->runOnMainThread([&]() {
                project->setCurrentFilePath(oldFile);
                project->setChangedSinceSave(oldChanged);
            });
            if (!projectFileExisted)
                QFile::remove(newFile);
        }
        if (!newFolderExisted)
            QDir(newFolder).removeRecursively();
        else if (!panelFolderExisted)
            QDir(panelFolder).removeRecursively();
        setSucess(false);
        appendError(errors);
    };

    // The trees that go with the project, before any panel.
    const QString panels = QString::fromStdString(project->panelFilePath());
    const QString wasteBin = "/" + panels + "/" + QString::fromStdString(project->wasteBinFilePath());
    const QString assets = "/" + QString::fromStdString(project->localAssetsFilePath());
    const QString defaultPanel = "/" + QString::fromStdString(project->defaultPanelFilePath());
    // A project never written has no folder: there is nothing to copy, and
    // its empty folder would name the root.
    const bool fromDisk = !oldFolder.isEmpty();
    const QFileInfo defaultSource(oldFolder + defaultPanel);
    if (!QDir().mkpath(panelFolder) || !QDir().mkpath(newFolder + wasteBin) ||
        (fromDisk && !copyPath(oldFolder + wasteBin, newFolder + wasteBin)))
        errors += "The Panel Waste Bin could not be copied completely.\n";
    else if (!QDir().mkpath(newFolder + assets) || (fromDisk && !copyPath(oldFolder + assets, newFolder + assets)))
        errors += "The Local Assets could not be copied completely.\n";
    else if (fromDisk && defaultSource.exists() && !defaultSource.isSymLink() &&
             !QFileInfo::exists(newFolder + defaultPanel) &&
             !QFile::copy(oldFolder + defaultPanel, newFolder + defaultPanel))
        errors += "The Default Panel could not be copied: \"" + (newFolder + defaultPanel).toStdString() + "\".\n";
    if (!errors.empty()) {
        fail();
        return;
    }

    std::vector<std::shared_ptr<Panel>> all;
    std::vector<std::string> paths;
    for (size_t i = 0; i < project->panelCount(); ++i) {
        std::shared_ptr<Panel> panel = project->panel(i);
        if (!panel)
            continue;
        // Named as the panel manager names panel files, bounded to one file name.
        const size_t extension = std::char_traits<char>::length(ProjectPanelManager::kPanelFileExtension);
        all.push_back(panel);
        paths.push_back(
            panelFolder.toStdString() + "/" +
            G3D::FilePath::makeLegalFilename(panel->name(), ProjectPanelManager::kMaxPanelFileNameBytes - extension) +
            ProjectPanelManager::kPanelFileExtension);
    }
    const double step = 100.0 / double(all.size() + 1);
    // The project file is written once every panel file is ready, and the
    // panels move into place only once it is.
    const auto writeProject = [&](std::string& projectErrors) {
        m_workspace->runOnMainThread([&]() {
            project->setCurrentFilePath(newFile.toStdString());
            project->setChangedSinceSave(true);
        });
        projectMoved = true;
        std::lock_guard<QMutexPlus> lock(m_workspace->projectFileLock);
        return project->save(projectErrors, validate, true);
    };
    const bool saved = Panel::saveAllAs(all, paths, errors, validate, writeProject,
                                        [&](size_t written) { setValue(int(double(written) * step)); });
    if (!saved) {
        fail();
        return;
    }
    setValue(100);
    appendError(errors);
}
