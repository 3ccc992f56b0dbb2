// The project roads of the workspace widget: opening (by path, file dialog or
// folder), the recent list, creating, saving, closing, and making a panel
// current with its canvas loads, the open-panel limit and the layer limit.

#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/TimeLinePlaybackCubeb.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/SemaphoreRelease.h"

#include "App/App/FileAccessUtils.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/FileSystem.h"
#include "Base/System.h"
#include "Core/AssetsDirectory.h"
#include "Core/Canvas.h"
#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/PanelWasteBin.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryModel.h"
#include "UI/Dialogs/QManageAssetDirectoriesDialog.h"
#include "UI/Dialogs/QNewProjectDialog.h"
#include "UI/Dialogs/QProjectNotesWelcomeDialog.h"
#include "UI/Dialogs/QSaveAsProjectDialog.h"
#include "UI/CustomCursors.h"
#include "UI/ClipDataOpening.h"
#include "UI/QCustomApplication.h"
#include "UI/QFilesProgressBarThread.h"
#include "UI/QProjectPanelManager.h"
#include "UI/WorkspaceLayoutSettings.h"
#include "UI/Dialogs/QExportDialog.h"
#include "UI/Dialogs/QProgressBarDialog.h"
#include "UI/Dialogs/QProgressBarThread.h"
#include "UI/QExportProgressBarThread.h"
#include "Commands-Qt/PanelSelectionCommands.h"
#include "UI/Workspaces/CanvasSplitGrid.h"
#include "UI/Workspaces/OnionskinNeighbours.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "UI/Workspaces/WorkspaceCurrentSettings.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "Viewport/CanvasGLSettings.h"
#include "UI/SettingsSession.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <mutex>

namespace {

// Counts a project operation for as long as it runs.
class ProjectOperation {
public:
    // A scope guard: the count goes up here and down in the destructor, whichever return ends the
    // operation. Operations nest, so it is a count and not a flag: exportProject calling saveAll
    // brings it to 2, and it is back at 0 only when the outer one ends.
    explicit ProjectOperation(int& count) : m_count(count) { ++m_count; }
    ~ProjectOperation() { --m_count; }
    // A copy would count down a second time without having counted up, so copying is ruled out.
    ProjectOperation(const ProjectOperation&) = delete;
    ProjectOperation& operator=(const ProjectOperation&) = delete;

private:
    // Refers to the workspace's own counter, which must outlive the guard.
    int& m_count;
};

} // namespace

namespace {

// The subject follows the application's name directly, so callers pass it with its own separator,
// as in ": Open Project". The application object must exist.
QString workspaceAppTitle(const char* subject)
{
    return g_customApplication->appName() + subject;
}

std::string appTitleText(const char* subject)
{
    return workspaceAppTitle(subject).toStdString();
}

// The asset library manager as both roads show it.
void styleAssetLibraryManager(QDialog& dialog)
{
    dialog.setWindowTitle(workspaceAppTitle(": Manage Asset Libraries"));
    // QWidget::setStyle does not take ownership, so the application's style can be lent to a
    // dialog that lives on the stack.
    dialog.setStyle(QApplication::style());
    dialog.setStyleSheet(QString());
}

// Counts breaks, not lines: "a\nb" gives 1, and a last line without a break is not counted. The
// callers compare the result with 20 to choose between showing a text in full and moving it to the
// details.
int lineBreakCount(const std::string& text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

// The errors of a save or an export in one box: up to 19 lines as they are;
// more are summarised by their count, with the first ones shown and all of
// them in the details.
void showErrors(QWorkspaceWidget& workspace, WorkspaceMsgBoxType type, const std::string& title,
                const std::string& errors)
{
    const QProgressBarThread::ErrorSummary summary = QProgressBarThread::summariseErrors(errors, errors);
    // The summary leaves the detailed text empty when the errors are few enough to be shown as
    // they are.
    if (summary.detailedText.empty()) {
        workspace.showMsgBox(type, title, errors);
        return;
    }
    // After each turn, end lies just past one more line break, so the substring holds 19 whole
    // lines. This relies on at least 19 breaks being there: a failed find returns npos, which plus
    // one wraps to 0 and would start the walk over.
    size_t end = 0;
    for (int line = 0; line < 19; ++line)
        end = errors.find('\n', end) + 1;
    workspace.showMsgBox(type, title, errors.substr(0, end) + "...", summary.detailedText, summary.informativeText);
}

// Null without an application object; callers test the result before they read a setting.
const ApplicationPreferences* preferences()
{
    return g_customApplication ? g_customApplication->preferences() : nullptr;
}

// Access to a folder; without a file-access object nothing is restricted.
bool allowFolder(const std::string& folder)
{
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    return !access || access->allowFolder(folder, "", false);
}

// The parent folder without its closing slash, so that callers can append "/" and a name:
// "/work/film/film.zqz" gives "/work/film".
std::string folderOf(const std::string& path)
{
    return G3D::FilePath::removeTrailingSlash(G3D::FilePath::parent(path));
}

// Null when no project is open. closeProject takes the manager away from the application before it
// deletes it, so from then on this returns null although the project object still exists for a
// moment.
Project* openProjectOf()
{
    ProjectPanelManager* manager = panelManager();
    return manager ? manager->project() : nullptr;
}

// Null whenever a link of the chain is missing, such as before the GL views are made. Callers go
// on without a view in that case.
QCanvasGLWidget* activeCanvasGLWidget(WorkspaceGL* gl)
{
    QCanvasViewWidget* view = gl ? gl->canvasViewWidget() : nullptr;
    return view ? view->activeGLWidget() : nullptr;
}

// Requests the canvases of the neighbours the onion skins show, at the
// front of the loader queue, and has the workspace watch those still on
// their way.
void loadOnionskinNeighbours(QWorkspaceWidget& workspace, Project& project, ProjectPanelManager& manager,
                             const std::shared_ptr<Panel>& panel, QCanvasGLWidget* view)
{
    WorkspaceGL* gl = workspace.gl();
    const ApplicationPreferences* prefs = preferences();
    const CanvasPreferences* canvasPrefs = prefs ? prefs->canvas().get() : nullptr;
    if (!gl || !canvasPrefs)
        return;
    // The onion skin switches belong to the current workspace layout, while how far and by what
    // filter the skins reach comes from the canvas preferences.
    const CanvasGLSettings& settings = gl->glWidgetCanvasGLSettings(g_customApplication->currentWorkspaceUI());
    if (!settings.showOnionPrev() && !settings.showOnionNext())
        return;
    const int index = project.panelIdx(panel->uuid());
    if (index < 0)
        return;
    // A side whose skin is switched off keeps its default value and is passed on like that.
    OnionskinNeighbours::Side previous, next;
    if (settings.showOnionPrev())
        previous = {canvasPrefs->onionskinPrev().level, canvasPrefs->onionskinPrev().filter};
    if (settings.showOnionNext())
        next = {canvasPrefs->onionskinNext().level, canvasPrefs->onionskinNext().filter};
    // The choice of neighbours works on indexes and name numbers alone; the callback turns an
    // index into the numbering of that panel's name, which the filters can then compare.
    const std::vector<int> neighbours =
        OnionskinNeighbours::indexes(index, int(project.panelCount()), previous, next, [&](int i) {
            return manager.utils()->getNameNumbering(project.panel(size_t(i))->name());
        });
    std::vector<std::shared_ptr<Panel>> waiting;
    for (int i : neighbours) {
        std::shared_ptr<Panel> neighbour = project.panel(size_t(i));
        // A canvas that failed to load is passed over like a loaded one. This function runs again
        // whenever a load arrives, and would otherwise request the broken canvas each time.
        if (!neighbour || neighbour->canvasLoaded() || neighbour->canvasLoadFailed())
            continue;
        if (!neighbour->canvasLoading()) {
            waiting.push_back(neighbour);
            std::string remarks;
            manager.loadPanel(neighbour->uuid(), true, false, PanelLoadPriorityUrgent, remarks);
        }
        if (view)
            view->setLoading(true);
    }
    workspace.watchOnionskinLoads(waiting);
}

// Points every clip of the project at its media file and gives it the
// duration of the decoded audio, decoding each file once; the media open
// off the interface thread, and the durations follow.
void attachClipAudio(Project& project)
{
    // The clip is looked up again by its key, and an entry without a clip is skipped.
    for (const auto& entry : project.clips()) {
        std::shared_ptr<Clip> clip = project.clip(entry.first);
        if (!clip)
            continue;
        std::string folder, path;
        g_customApplication->getAssetFilePath(clip->referenceLibraryUuid(), clip->referenceFilename(), folder, path);
        // Backslashes become slashes before the path is stored and used for opening, so that one
        // file is not known under two spellings.
        std::replace(path.begin(), path.end(), '\\', '/');
        clip->setFullFilepath(path);
        ClipDataOpening::takeDuration(project, clip->uuid(), ClipDataOpening::forProject(project, path), false);
    }
}

// The settings key that remembers a dismissal of these notes: the raw MD5
// bytes of the notes read as UTF-8 text.
QString projectNotesKey(const std::string& notes)
{
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(notes), QCryptographicHash::Md5);
    QString key = "UI/ShowProjectNotesHash/";
    key.append(QString::fromUtf8(digest));
    return key;
}

// The project's notes greet the user: always (type 1), or until dismissed
// for this text (type 0).
void showProjectNotesOnOpen(QWorkspaceWidget& workspace, const Project& project)
{
    // Nothing is shown for empty notes or for a type other than 0 and 1. For type 0 the key
    // depends on the text, so edited notes are shown again although the earlier ones were
    // dismissed.
    if (project.projectNotes().empty())
        return;
    QString key;
    if (project.projectNotesType() == ProjectNotesType(0)) {
        key = projectNotesKey(project.projectNotes());
        if (QSettings().contains(key))
            return;
    } else if (project.projectNotesType() != ProjectNotesType(1)) {
        return;
    }
    QProjectNotesWelcomeDialog dialog(nullptr, &project);
    dialog.setWindowTitle(workspaceAppTitle(": Project Notes"));
    dialog.setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setStyle(QApplication::style());
    dialog.setStyleSheet(QString());
    workspace.runDialog(dialog);
    // The key is filled only for type 0. For type 1 it stays empty, so ticking the box stores
    // nothing and the notes appear at the next opening too.
    if (dialog.dontShowAgain() && !key.isEmpty())
        QSettings().setValue(key, true);
}

} // namespace

// Runs a dialog modally, unless a runner has been set: that one then gets the dialog and its
// result stands for the user's. Dialogs opened through here can therefore be answered without an
// event loop of their own.
int QWorkspaceWidget::runDialog(QDialog& dialog)
{
    if (m_dialogRunner)
        return m_dialogRunner(dialog);
    return dialog.exec();
}

// ---------------------------------------------------------------- recent list

void QWorkspaceWidget::addToRecentLoadedProjects(const std::string& path)
{
    // Puts the project at the front of the list. An entry with the same path is removed first, so
    // opening a known project moves it rather than listing it twice: with A, B, C in the list,
    // opening C gives C, A, B.
    if (!g_customApplication)
        return;
    auto& recent = g_customApplication->recentProjects();
    // Two projects may share a name in different folders: only the same
    // file is the same entry.
    auto same = std::find_if(recent.begin(), recent.end(), [&path](const auto& entry) { return entry.second == path; });
    if (same != recent.end())
        recent.erase(same);
    recent.emplace_front(G3D::FilePath::base(path), path);
    // A loop rather than a single removal, so a list that was already too long is cut back as
    // well. The oldest entries are at the end and go first.
    while (recent.size() > kMaxRecentProjects)
        recent.pop_back();
}

// ---------------------------------------------------------------- opening

bool QWorkspaceWidget::openProject(const std::string& path, bool inJob)
{
    const ProjectOperation running(m_projectOperations);
    (void)inJob;
    if (path.empty())
        return false;
    // Refused access ends the opening before a job is made; the result is false and no message is
    // shown here.
    if (!allowFolder(folderOf(path)))
        return false;
    // The job does the reading behind a modal sheet, and dialog.exec() returns when the sheet
    // ends. The parts that need the interface thread are done in openProjectSlot, which the job
    // waits for. The sheet has its own block so that it is destroyed before the line below is
    // logged.
    QOpenProjectProgressBarThread job(this, path);
    {
        QProgressBarDialog dialog(workspaceWindow(), &job, tr("Open Project..."));
        dialog.exec();
    }
    // The job's own last line comes before its sheet has gone; until then
    // the sheet, being modal, takes the window's input.
    logStream() << "QWorkspaceWidget::openProject DONE!\n";
    return job.loaded();
}

// Closes the open project before it asks for a file. When the user cancels the question about
// unsaved work nothing changes; when the file chooser is cancelled the result is false as well,
// but the earlier project is closed by then.
bool QWorkspaceWidget::openProject(bool ask)
{
    logStream() << "QWorkspaceWidget::openProject\n";
    if (!closeProject(ask, false))
        return false;
    QSettings settings;
    const std::string start =
        settings.value("UI/FileDialogPaths/openProject", g_customApplication->defaultDocumentFilePath())
            .toString()
            .toStdString();
    FileAccessUtils* access = g_customApplication->fileAccess();
    std::string chosen;
    if (!access || !access->openFile(start, chosen, "zqz", tr("Quarvel Project").toStdString(),
                                     tr("Open Project File:").toStdString()))
        return false;
    // Only the folder is remembered, as the place where the chooser starts next time. It is stored
    // before the project loads, so a project that fails to open still moves it.
    settings.setValue("UI/FileDialogPaths/openProject", QString::fromStdString(folderOf(chosen)));
    return openProject(chosen, true);
}

bool QWorkspaceWidget::openProjectFolder(bool ask)
{
    logStream() << "QWorkspaceWidget::openProjectFolder\n";
    if (!closeProject(ask, false))
        return false;
    FileAccessUtils* access = g_customApplication->fileAccess();
    QSettings settings;
    // Repeats until a folder with a project file is chosen or the chooser is cancelled. The chosen
    // folder is stored before it is searched, so after the message the chooser opens again at the
    // folder that had no project in it.
    for (;;) {
        const std::string start =
            settings.value("UI/FileDialogPaths/openProjectFolder", g_customApplication->defaultDocumentFilePath())
                .toString()
                .toStdString();
        std::string folder;
        if (!access || !access->openFolder(start, folder, "", false))
            return false;
        settings.setValue("UI/FileDialogPaths/openProjectFolder", QString::fromStdString(folder));
        std::vector<std::string> matches;
        G3D::FileSystem::list(folder + "/*.zqz", matches);
        // With several project files in the folder, the first one listed is opened.
        if (!matches.empty())
            return openProject(folder + "/" + matches.front(), true);
        showMsgBox(WorkspaceMsgBoxCritical, "Quarvel: Project Folder Open",
                   "Selected Folder does not contain a 'Quarvel Project File'.");
    }
}

// Takes over a project the job has read and makes it the open one. On entry ok tells whether the
// reading worked, on return whether the project was accepted. The project belongs to this method:
// it is deleted on both refusals, and otherwise lives until closeProject deletes it, so the job
// must not use the pointer after a false result.
void QWorkspaceWidget::openProjectSlot(Project* project, std::string& errors, bool& ok)
{
    // The job waits for this permit on every path, and reads ok after it.
    SemaphoreRelease release(mainThreadSemaphore);
    if (!ok) {
        delete project;
        const int n = lineBreakCount(errors);
        if (n < 20)
            showMsgBox(WorkspaceMsgBoxCritical, appTitleText(": Open Project"),
                       "The Following issues occurred during loading:", "", errors);
        else
            showMsgBox(WorkspaceMsgBoxCritical, appTitleText(": Open Project"),
                       "The Following issues occurred during loading:", errors,
                       std::to_string(n) + " errors were encountered.");
        return;
    }
    // Refused before a manager is made, as the steps below need a first panel to show. The caller
    // learns of the refusal through ok.
    if (project->panelCount() == 0) {
        showMsgBox(WorkspaceMsgBoxCritical, "Error",
                   std::string("Quarvel Error:\n\n") + "This Project can not be loaded. \nIt contains no Panels.\n");
        delete project;
        ok = false;
        return;
    }

    // The manager becomes the application's before a panel is shown, because setPanel and the
    // helpers find the project through it. Its limit of open panels is set first, so that the
    // default panel is already loaded under it.
    auto* manager = new QProjectPanelManager(this, project);
    if (const ApplicationPreferences* prefs = preferences())
        manager->setMaximumLoadedPanels(prefs->maximumOpenPanels());
    g_customApplication->setProjectPanelManager(manager, true);
    manager->loadDefaultPanel(false);

    // External libraries that cannot be reached.
    int missing = 0;
    FileAccessUtils* access = g_customApplication->fileAccess();
    for (const auto& library : project->externalAssetsFilePathsConst()) {
        if (!library)
            continue;
        // A library counts as missing when its path does not exist, or when it exists but file
        // access does not allow it. Without a file-access object only existence is tested.
        if (!G3D::FileSystem::exists(library->path) || (access && !access->isAllowedFileOrFolder(library->path, true)))
            ++missing;
    }
    if (missing != 0 &&
        showMsgBox(WorkspaceMsgBoxYesNo, appTitleText(": Open Project"),
                   "External Asset Libraries used by this Project could not be found or accessed.", "",
                   "Do you wish to update the locations?") == 1) {
        QManageAssetDirectoriesDialog dialog(nullptr);
        styleAssetLibraryManager(dialog);
        runDialog(dialog);
    }

    // The waste bin against its folder, rebuilt only when the user says so.
    if (std::shared_ptr<PanelWasteBin> wasteBin = project->panelWasteBin()) {
        const std::string folder = folderOf(project->currentFilePath()) + "/" + project->panelFilePath() + "/" +
                                   project->wasteBinFilePath() + "/";
        std::string report;
        // The first pass only fills the report. The second one, with its third argument false,
        // runs after the user agreed, and the info file is saved after it so that the file matches
        // the rebuilt bin. An empty report asks nothing.
        if (!wasteBin->validateAgainstDirContents(folder, report, true, true, true) && !report.empty()) {
            const int n = lineBreakCount(report);
            int answer;
            if (n > 19)
                answer = showMsgBox(WorkspaceMsgBoxOkCancel, appTitleText(": Validate 'Panel Waste Bin' contents."),
                                    std::to_string(n) + " inconsistencies were found.\n\n" +
                                        "Do you wish to rebuild with these changes?\n",
                                    report, "");
            else
                answer = showMsgBox(WorkspaceMsgBoxOkCancel, appTitleText(": Validate 'Panel Waste Bin' contents."),
                                    "The following inconsistencies were found:\n\n" + report, "",
                                    "Do you wish to rebuild with these changes?\n");
            if (answer == 1) {
                // Emptied so that the second pass does not add to the text the user has already
                // seen.
                report.clear();
                wasteBin->validateAgainstDirContents(folder, report, false, true, true);
                project->saveWasteBinInfoFile();
            }
        }
    }

    addToRecentLoadedProjects(project->currentFilePath());
    g_customApplication->updateUI_assetsChanged();
    // A project without a valid current panel shows its first one, which exists because empty
    // projects were refused above.
    setPanel(project->currentPanel() ? project->currentPanel() : project->panel(size_t(0)), false, true, false, false);
    attachClipAudio(*project);

    // Said at once, not when the first save fails after an hour of work.
    const std::string projectFolder = folderOf(project->currentFilePath());
    // A check that was set on the workspace takes the place of the file system's answer. Either
    // way the project stays open when the folder is read-only; the user is only warned.
    const bool writable = m_folderWritableCheck ? m_folderWritableCheck(projectFolder)
                                                : QFileInfo(QString::fromStdString(projectFolder)).isWritable();
    if (!writable)
        showMsgBox(WorkspaceMsgBoxWarning, appTitleText(": Open Project"),
                   "This project's folder is read-only: changes to the project cannot be saved there.\n\n" +
                       projectFolder,
                   "", "Use File > Save As to keep your work in a folder you can write to.");

    // Errors that come with ok set did not prevent the loading, so they are shown as information,
    // and only after the project is on screen.
    if (!errors.empty()) {
        const int n = lineBreakCount(errors);
        if (n < 20)
            showMsgBox(WorkspaceMsgBoxInformation, appTitleText(": Open Project"),
                       "The Following issues occurred during loading:", "", errors);
        else
            showMsgBox(WorkspaceMsgBoxInformation, appTitleText(": Open Project"),
                       "The Following issues occurred during loading:", errors,
                       std::to_string(n) + " non critical errors were encountered.");
    }
    // Started once the questions above are answered, so no automatic save falls into a project
    // that is still being set up.
    startAutoSaveTimer();
    updateViewport(false);
    showProjectNotesOnOpen(*this, *project);
    ok = true;
}

// ---------------------------------------------------------------- closing

bool QWorkspaceWidget::closeProject(bool ask, bool hideWindow)
{
    const ProjectOperation running(m_projectOperations);
    logStream() << "closeProject\n";
    g_customApplication->cursors().setDefaultCursor();
    stopAutoSaveTimer();
    // A project never written that holds no panel has nothing to keep: saved,
    // it would be a project that cannot be opened again. It goes without the
    // question.
    const Project* open = openProjectOf();
    // Both conditions are needed. A project with a folder but no panels may have lost them by an
    // edit that should be saved, and one without a folder but with panels holds work that has
    // never been written.
    const bool nothingToKeep = open && open->projectFolder().empty() && open->panelCount() == 0;
    if (!nothingToKeep && !saveAll(ask, true))
        return false;
    // The clock holds the project it plays; it ends before the project goes,
    // and before the layout is stored, so no view is stored in its playing
    // state.
    m_timeLinePlayback->stop();
    // The application's settings, the layout and the palettes the welcome
    // page closes are stored through one settings object (written where
    // they sync), not each through its own.
    std::optional<SettingsSession> settingsSession(std::in_place);
    g_customApplication->saveSettings();
    // Stored while the viewport still shows: the layout is kept in the mode
    // it was left in, which the welcome page's own save cannot know.
    if (m_viewportMode != ViewportModeNone) {
        const std::string id = g_customApplication->currentWorkspaceUI();
        logStream() << " UI Save: " << id << "\n";
        g_customApplication->saveUISettings(id);
        WorkspaceLayoutSettings::save(*this, id);
    }
    // The pointer is kept because the application forgets the manager on the next line. With no
    // manager set, setPanel takes its road for no project: the viewport mode becomes None and the
    // pending stage layers are dropped.
    ProjectPanelManager* manager = panelManager();
    g_customApplication->setProjectPanelManager(nullptr, false);
    setPanel(std::shared_ptr<Panel>(), true, false, false, hideWindow);
    g_customApplication->updateUI_projectChanged();
    settingsSession.reset();
    commandLock.pauseLock();
    // Events already queued for the old views run while the project still exists. User input is
    // held back by the flag and delivered later, so a key pressed meanwhile does not reach a
    // half-closed workspace.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    commandLock.continueLock();
    if (manager) {
        // The project is read from the manager first, since the manager is deleted before the
        // project it works on.
        Project* project = manager->project();
        delete manager;
        delete project;
    }
    // The undo and redo steps name panels and layers of the project that has gone; kept, they
    // would be applied to the next one.
    undoQueue().clear();
    redoQueue().clear();
    // The next project's views make their GL objects again on first use.
    if (m_gl)
        m_gl->cleanup();
    G3D::System::returnFreedMemory();
    return true;
}

// ---------------------------------------------------------------- creating

bool QWorkspaceWidget::newProject()
{
    if (!closeProject(true, false))
        return false;
    auto project = std::make_unique<Project>(1920, 1080);
    QNewProjectDialog dialog(nullptr, project.get());
    dialog.setWindowTitle(workspaceAppTitle(": New Project"));
    dialog.setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setStyleSheet(QString());
    if (runDialog(dialog) != QDialog::Accepted) {
        updateViewport(false);
        return true;
    }
    // The fields are found by object name. A name that does not match gives an empty text or 0
    // instead of a crash, so renaming a field in the dialog must be followed here.
    auto text = [&dialog](const char* name) {
        auto* edit = dialog.findChild<QLineEdit*>(name);
        return edit ? edit->text() : QString();
    };
    auto number = [&dialog](const char* name) {
        auto* box = dialog.findChild<QDoubleSpinBox*>(name);
        return box ? box->value() : 0.0;
    };

    // The name may hold "/" or ":": as one legal file name it cannot leave
    // the chosen folder.
    const std::string name = QSaveAsProjectDialog::legalProjectName(text("projectNameLineEdit").toStdString());
    const std::string parent = text("parentDirectoryLineEdit").toStdString();
    const std::string folder = parent + "/" + name;
    const std::string panelFolderName =
        G3D::FilePath::makeLegalFilename(text("panelDirectoryLineEdit").toStdString(), 255);
    const std::string assetsFolderName =
        G3D::FilePath::makeLegalFilename(text("localAssetsDirectoryLineEdit").toStdString(), 255);
    // The parent may not exist yet (a new account without its Documents
    // folder): the whole path is made. A folder that cannot be made is said
    // before any project is set up.
    for (const std::string& path : {folder, folder + "/" + panelFolderName, folder + "/" + assetsFolderName}) {
        // The error_code overloads report failure instead of throwing. The is_directory test also
        // catches a plain file that already has the folder's name.
        std::error_code failed;
        std::filesystem::create_directories(path, failed);
        if (failed || !std::filesystem::is_directory(path, failed)) {
            showMsgBox(WorkspaceMsgBoxCritical, "Error",
                       "The Project Folder could not be made: \"" + path + "\"" +
                           (failed ? ": " + failed.message() : std::string()) + ".\n");
            updateViewport(false);
            return false;
        }
    }

    // Up to here the unique_ptr deletes the project on an early return. From here the open project
    // belongs to the workspace, and closeProject deletes it together with its manager.
    Project* raw = project.release();
    auto* manager = new QProjectPanelManager(this, raw);
    if (const ApplicationPreferences* prefs = preferences())
        manager->setMaximumLoadedPanels(prefs->maximumOpenPanels());
    g_customApplication->setProjectPanelManager(manager, true);

    // The sizes must be set before the first panel is made below, as the panel takes its own width
    // and height from them.
    raw->setDefaultCanvasWidth(text("resolutionXLineEdit").toInt());
    raw->setDefaultCanvasheight(text("resolutionYLineEdit").toInt());
    raw->setCurrentFilePath(folder + "/" + name + ".zqz");
    raw->setPanelFilePath(panelFolderName);
    raw->setLocalAssetsFilePath(assetsFolderName);
    raw->setPreviewSize(float(number("previewResolutionDoubleSpinBox")));
    const double fps = number("framesPerSecondsDoubleSpinBox");
    if (std::shared_ptr<ProjectSettings> settings = raw->settings()) {
        // Each value is cut to a whole number separately. With 24 frames per second they become
        // 24, 48 and 48; with 23.976 they become 23, 47 and 47, because the doubling comes before
        // the cut.
        settings->setFramesPerSecond(int(fps));
        settings->setFixedPlaybackFrameInterval(int(fps * 2.0));
        settings->setCustomTimingDefaultDuration(int(fps * 2.0));
    }
    auto* unit = dialog.findChild<QComboBox*>("previewResolutionUnitTypeComboBox");
    // Any choice but the first one in the list counts as 1; a missing list counts as 0.
    raw->setPreviewUnits(PreviewUnit(unit && unit->currentIndex() != 0 ? 1 : 0));

    auto panel = std::make_shared<Panel>(manager->utils()->firstPanelName(), raw->defaultCanvasWidth(),
                                         raw->defaultCanvasheight(), raw->defaults());
    raw->panelPushBack(panel);
    // The project learns the current panel before the workspace shows it, so both agree when the
    // interface is refreshed from setPanel.
    raw->setCurrentPanelUuid(panel->uuid(), true, true);
    setPanel(panel, true, false, false, false);
    generatePanelPreview(panel, false);

    if (!allowFolder(folder))
        return false;
    std::string errors;
    // The panel is written before the project file that names it, so the file on disk does not
    // point at a panel that was never saved.
    if (!manager->savePanel(panel, validateSaves(), true, errors)) {
        showMsgBox(WorkspaceMsgBoxCritical, "Error", errors);
        return false;
    }
    if (!raw->save(errors, validateSaves(), true)) {
        // The failed save leaves the project marked as changed, so that a later save tries again.
        // The project stays open although the result is false.
        raw->setChangedSinceSave(true);
        showMsgBox(WorkspaceMsgBoxCritical, "Error", errors);
        return false;
    }
    // Both were just written: the title and the panel views, drawn while
    // they were made, say they hold unsaved work.
    updateWindowTitle();
    g_customApplication->updateUI_projectChanged();
    startAutoSaveTimer();
    updateViewport(false);
    return true;
}

// ---------------------------------------------------------------- saving

bool QWorkspaceWidget::saveProject(std::string& errors, bool recordRecent)
{
    Project* project = openProjectOf();
    if (!project || !project->changedSinceSave())
        return true;
    if (!allowFolder(folderOf(project->currentFilePath())))
        return false;
    // The new panels it names are on disk first, as far as they could be.
    if (ProjectPanelManager* manager = g_customApplication->projectPanelManager())
        manager->settlePanelWrites();
    bool saved;
    {
        // The lock covers the writing alone and is released before the recent list is touched.
        std::lock_guard<QMutexPlus> lock(projectFileLock);
        saved = project->save(errors, validateSaves(), true);
    }
    if (!saved) {
        // The old file is untouched; the project still holds unsaved work.
        project->setChangedSinceSave(true);
        return false;
    }
    if (recordRecent)
        addToRecentLoadedProjects(project->currentFilePath());
    return true;
}

// The save the user asks for, with its message boxes. It writes the project file through the other
// overload and not the changed panels, except for a project without a path, which goes through the
// Save As dialog and is written whole.
bool QWorkspaceWidget::saveProject(bool ask)
{
    (void)ask;
    Project* project = openProjectOf();
    if (!project || !project->changedSinceSave())
        return true;
    // Nowhere to write it yet: asked where, as Save All As does.
    if (project->currentFilePath().empty())
        return saveAllAs();
    std::string errors;
    const bool saved = saveProject(errors);
    if (saved) {
        // Errors alongside success are warnings: the file has been written.
        if (!errors.empty())
            showMsgBox(WorkspaceMsgBoxWarning, "Warning", errors);
        g_customApplication->updateUI_projectChanged();
    } else {
        showMsgBox(WorkspaceMsgBoxCritical, "Error", errors);
    }
    return saved;
}

// Writes the changed panels and the project file, after asking if wanted. True means the caller
// may go on: all was saved, there was nothing to save, or the user chose to go on without saving.
// False means cancelled or failed, and closeProject then leaves the project open. The automatic
// saving is stopped on entry and started again on each way out.
bool QWorkspaceWidget::saveAll(bool ask, bool allowCancel)
{
    const ProjectOperation running(m_projectOperations);
    logStream() << "QWorkspaceWidget::saveAll\n";
    stopAutoSaveTimer();
    completeTool(true);
    ProjectPanelManager* manager = panelManager();
    Project* project = openProjectOf();
    bool result = true;
    // The common ending. It reads result at the moment of the call, so result has to be set before
    // finish() is returned.
    auto finish = [&]() {
        if (manager)
            manager->rebuildLoadedPanels(true);
        startAutoSaveTimer();
        // The files are where they go (or the failure was said): the title's
        // mark and the progress window both come and go later than the key.
        logStream() << "QWorkspaceWidget::saveAll DONE!\n";
        return result;
    };
    if (!project)
        return finish();
    // A project file deleted or replaced since it was saved is written
    // again, or the project would not open from it. Without its folder
    // there is nowhere to write it back.
    const QFileInfo projectFile(QString::fromStdString(project->currentFilePath()));
    // Applies to a project that counts as unchanged. If its folder is still there but the file is
    // gone or belongs to another project, the mark is set here and the normal saving below writes
    // it. The path has to be absolute, as a project never saved has an empty one.
    if (!project->changedSinceSave() && projectFile.isAbsolute() && projectFile.dir().exists() &&
        !project->fileOnDiskIsThisProject()) {
        logStream() << "The Project File is missing or not this project's: it is written again.\n";
        project->setChangedSinceSave(true);
    }

    std::vector<std::shared_ptr<Panel>> changed;
    for (const auto& panel : project->panels()) {
        if (panel && panel->changedSinceSave())
            changed.push_back(panel);
    }
    // The number of changed panels decides the layout of the question. Up to 19 are listed in the
    // box itself with the question below them; from 20 on the question with the count comes first
    // and the list moves into the details.
    const size_t k = changed.size();
    if (!project->changedSinceSave() && k == 0)
        return finish();

    if (ask) {
        std::string list;
        if (project->changedSinceSave())
            list += "The Current Project has been modified.\n\n";
        if (k > 0) {
            list += "The Following Panels has been modified:\n";
            for (const auto& panel : changed)
                list += "  \"" + panel->name() + "\".\n";
            list += "\n";
        }
        std::string question;
        WorkspaceMsgBoxType type;
        if (allowCancel) {
            question = k < 20 ? "Do you want to save changes?\n"
                              : std::to_string(k) + " files have been editied do you want to save changes?\n";
            type = WorkspaceMsgBoxSaveDiscardCancel;
        } else {
            question = k < 20 ? "Do you want to save changes (recommended) or continue without saving?\n"
                              : std::to_string(k) + " files have been editied do you want to save changes "
                                                    "(recommended) or continue without saving?\n";
            type = WorkspaceMsgBoxSaveContinue;
        }
        const int answer = k < 20 ? showMsgBox(type, appTitleText(": Save changes"), list, "", question)
                                  : showMsgBox(type, appTitleText(": Save changes"), question, list, "");
        // Three answers: 1 saves, -1 goes on without saving and gives true, anything else cancels
        // and gives false. The marks of unsaved work stay as they are in the last two cases.
        if (answer == -1) {
            startAutoSaveTimer();
            return true;
        }
        if (answer != 1) {
            startAutoSaveTimer();
            return false;
        }
    }

    commandLock.pauseLock();
    // Lets the question's box disappear and queued work run before the saving starts, while user
    // input stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    commandLock.continueLock();

    // The file gets the stage picture the user sees, not an older one.
    if (m_panel && m_viewportMode == ViewportModeStage) {
        // The picture is drawn anew only if it is out of date. The stage camera's focal length is
        // copied to the panel as well, so what is written agrees with the camera shown.
        if (stageLayerStale(m_panel))
            generatePanelStageLayer(m_panel);
        if (Stage* shown = stage()) {
            if (const auto camera = shown->panelCamera())
                m_panel->setStageCameraFocalLength(camera->cameraFocalLength);
            if (m_gl)
                m_gl->setDrawOverlaysDirty(true);
        }
        g_customApplication->updateUI_projectChanged();
        g_customApplication->updateUI_assetsChanged();
    }

    // A project never written (an import cancelled after it made the
    // project) has no file to write to: its save asks where, as Save All As
    // does, and writes the project and its panels there.
    if (project->currentFilePath().empty()) {
        // A cancelled Save As dialog gives false here, and so closeProject does not throw the
        // project away.
        result = saveAllAs();
        return finish();
    }

    // Every changed panel with a fresh preview, then the project file once
    // they are all on disk.
    const bool projectWasChanged = project->changedSinceSave();
    QSaveAllProgressBarThread job(this);
    {
        QProgressBarDialog dialog(workspaceWindow(), &job, tr("Save All..."));
        dialog.exec();
    }
    result = job.success();
    if (!result) {
        // A failed write leaves the project marked, to be saved again.
        if (projectWasChanged)
            project->setChangedSinceSave(true);
        showErrors(*this, WorkspaceMsgBoxCritical, "Error", job.errors());
    } else if (!job.errors().empty()) {
        showErrors(*this, WorkspaceMsgBoxWarning, "Warning", job.errors());
    }
    g_customApplication->updateUI_projectChanged();
    return finish();
}

// Writes the whole project under a new parent folder and name, without asking. Empty results come
// from the job: its success decides the return value, and its errors are shown as errors or, after
// a success, as warnings.
bool QWorkspaceWidget::saveAllAs(const QString& parentFolder, const QString& projectName)
{
    const ProjectOperation running(m_projectOperations);
    Project* project = openProjectOf();
    if (!project)
        return false;
    completeTool(true);
    QSaveAllAsProgressBarThread job(this, parentFolder, projectName);
    {
        QProgressBarDialog dialog(workspaceWindow(), &job, tr("Save All As..."));
        dialog.exec();
    }
    // The current panel is set again whether or not the job succeeded, so that the views show the
    // project as the job left it.
    setPanel(project->currentPanel(), true, false, false, false);
    if (!job.success()) {
        showErrors(*this, WorkspaceMsgBoxCritical, "Error", job.errors());
        return false;
    }
    if (!job.errors().empty())
        showErrors(*this, WorkspaceMsgBoxWarning, "Warning", job.errors());
    // Only after success is the project's path the new one that belongs in the recent list.
    addToRecentLoadedProjects(project->currentFilePath());
    if (ProjectPanelManager* manager = panelManager())
        manager->loadDefaultPanel(true);
    updateWindowTitle();
    g_customApplication->updateUI_projectChanged();
    return true;
}

bool QWorkspaceWidget::saveAllAs()
{
    Project* project = openProjectOf();
    if (!project)
        return false;
    QSaveAsProjectDialog dialog(nullptr);
    dialog.setWindowTitle(workspaceAppTitle(": Save As All"));
    dialog.setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setStyle(QApplication::style());
    dialog.setStyleSheet(QString());
    auto* name = dialog.findChild<QLineEdit*>("projectNameLineEdit");
    auto* parent = dialog.findChild<QLineEdit*>("parentDirectoryLineEdit");
    // The dialog's fields are needed for both the suggestion and the result, so nothing is asked
    // when one is not found.
    if (!name || !parent)
        return false;
    // Suggests the present file's name without folder and extension: "film.zqz" is offered as
    // "film".
    name->setText(QString::fromStdString(G3D::FilePath::base(project->currentFilePath())));
    if (runDialog(dialog) != QDialog::Accepted)
        return false;
    return saveAllAs(parent->text(), name->text());
}

// Offers to save, runs the export and shows the panel that was current before. The result is false
// only when there is no project or no current panel; a failed export is reported in a box and
// still gives true.
bool QWorkspaceWidget::exportProject()
{
    const ProjectOperation running(m_projectOperations);
    if (!openProjectOf())
        return false;
    // The user may save first or go on; the export reads what is in memory.
    saveAll(true, false);
    // Held by shared pointer across the export, so that the same panel can be made current again
    // afterwards.
    std::shared_ptr<Panel> remembered = m_panel;
    if (!remembered)
        return false;
    std::string remarks;
    // Remarks are shown whatever the result. The second box is for a failure that left no text; a
    // cancelled dialog gives true without remarks and so shows neither.
    const bool exported = runExport(remarks);
    if (!remarks.empty())
        showErrors(*this, WorkspaceMsgBoxCritical, "Export Error:", remarks);
    else if (!exported)
        showMsgBox(WorkspaceMsgBoxCritical, "Export Error:", "Unknown Error (this should not get here).");
    setPanel(remembered, true, false, false, false);
    return true;
}

bool QWorkspaceWidget::runExport(std::string& remarks)
{
    QExportDialog dialog(workspaceWindow());
    dialog.setWindowTitle(workspaceAppTitle(": Export Panels"));
    dialog.setStyle(QApplication::style());
    dialog.setStyleSheet(QString());
    // Cancelled: nothing is exported and nothing went wrong.
    if (runDialog(dialog) != QDialog::Accepted)
        return true;
    // The job reads its own copy of the options, made here on the GUI thread.
    QExportProgressBarThread job(this, dialog.settings());
    {
        QProgressBarDialog sheet(workspaceWindow(), &job, tr("Exporting Panels..."));
        sheet.exec();
    }
    remarks += job.errors();
    return job.success();
}

// ---------------------------------------------------------------- current panel

void QWorkspaceWidget::deleteLoadingTimers()
{
    // The list holds the addresses of the two members, so that clearing *timer clears the member
    // itself. The null matters: loadPanelCanvas and watchOnionskinLoads make a new timer only
    // where the member is null.
    for (QTimer** timer : {&m_canvasLoadingTimer, &m_onionskinLoadingTimer}) {
        if (*timer) {
            // May be the timer whose timeout is being handled.
            (*timer)->stop();
            (*timer)->disconnect();
            (*timer)->deleteLater();
            *timer = nullptr;
        }
    }
}

// Makes a panel current, or none. With a project open it settles or queues stage pictures, checks
// the open-panel limit, requests what the viewport mode needs and refreshes the interface. It does
// not wait for canvases: the loading timers call it again with the same panel when one arrives, so
// its steps have to bear repetition. refreshLeftStage queues the stage picture of the panel being
// left; the unnamed flag is not read.
void QWorkspaceWidget::setPanel(std::shared_ptr<Panel> panel, bool refreshLeftStage, bool, bool deferFullView,
                                bool hideWindowIfNone)
{
    deleteLoadingTimers();
    // A poll sets the same panel again: the panel to fall back to is then
    // still the one that was current before it, not the panel itself.
    if (panel != m_panel)
        m_panelBeforeCurrent = m_panel;
    // Going from A to B gives A here. When a timer then sets B again, m_panel is already B, and
    // the remembered A is used. A canvas that only now turns out to have too many layers therefore
    // still falls back to A.
    std::shared_ptr<Panel> previous = panel == m_panel ? m_panelBeforeCurrent : m_panel;
    m_panel = panel;
    ProjectPanelManager* manager = panelManager();
    Project* project = openProjectOf();
    if (!project) {
        // The window is hidden only when the caller asks for it.
        if (hideWindowIfNone && workspaceWindow())
            workspaceWindow()->hide();
        m_viewportMode = ViewportModeNone;
        dropPendingStageLayers();
    } else {
        // The active tool is completed before the loading starts.
        completeTool(true);
        logStream() << "QWorkspaceWidget::setPanel " << refreshLeftStage << " " << (m_viewportMode == ViewportModeStage)
                    << " " << previous.get() << " " << (previous != m_panel) << "\n";
        // The panel left behind keeps the stage picture it was left with,
        // drawn once this step has shown the new panel.
        if (refreshLeftStage && previous && previous != m_panel && stageLayerStale(previous))
            queueStageLayer(previous);
        // The panel shown now is read as it was left.
        if (m_panel)
            settlePanelStageLayer(m_panel);
        if (m_viewportMode == ViewportModeNone)
            m_viewportMode = ViewportModeCanvas;
        if (m_panel) {
            std::string errors;
            // The open-panel limit: changed panels cannot be unloaded.
            const int max = manager->maximumLoadedPanels();
            std::vector<std::shared_ptr<Panel>> changed;
            // A copy: the loader threads add to the list meanwhile.
            for (const auto& open : manager->copyOpenPanels()) {
                if (open->changedSinceSave())
                    changed.push_back(open);
            }
            const int c = int(changed.size());
            // An unchanged panel needs a place of its own beside the changed ones, while a changed
            // one that is open is already counted among them. With a limit of 5, four changed
            // panels bring the question for an unchanged panel, and five for a changed one.
            if ((c >= max - 1 && !m_panel->changedSinceSave()) || (c >= max && m_panel->changedSinceSave())) {
                std::string detailed = "The Following modified Panels will be saved:\n";
                for (const auto& open : changed)
                    detailed += "  \"" + open->name() + "\".\n";
                detailed += "\n";
                const int answer = showMsgBox(
                    WorkspaceMsgBoxSaveContinue, "Maximum Open Panels Reached:",
                    "The Maximum '" + std::to_string(max) + "' currently open Panels has been Reached.\n\n" +
                        "Save 'Unsaved Panels' so they can be unloaded?\n",
                    detailed, "The 'Maximum Open Panels' can be adjusted in the \n'Quarvel Settings/Preferences'.\n\n");
                if (answer == 1)
                    saveAll(false, false);
            }
            bool ok = true;
            // loadPanelCanvas receives m_panel by reference and replaces it when it refuses the
            // canvas. The comparison with this copy further down tells a refusal, which has had
            // its message, from another failure.
            const std::shared_ptr<Panel> asked = m_panel;
            if (m_viewportMode == ViewportModeCanvas) {
                // The canvas views may show any panel of a grid.
                settlePendingStageLayers();
                // deleteLoadingTimers has removed the timers at the top; their queues are emptied
                // here, as the loads below fill them anew for the panel shown now.
                m_canvasLoadingQueue.clear();
                m_onionskinLoadingQueue.clear();
                QCanvasGLWidget* view = activeCanvasGLWidget(m_gl.get());
                const int layout = view ? view->layoutMode() : CanvasGLWidgetLayoutSingle;
                if (!CanvasSplitGrid::isSplit(layout)) {
                    // The manager is told which panels are on screen before a load is requested.
                    // With a single view that is just the current one.
                    manager->setPanelsInUse({m_panel->uuid()});
                    // Playback shows the previews: nothing is loaded.
                    if (layout != CanvasGLWidgetLayoutPlayback)
                        ok = loadPanelCanvas(m_panel, previous, deferFullView);
                } else {
                    // Every panel of the grid, until one is refused.
                    int first = 0, end = 0;
                    // The range is half open: first is shown, end is not. It is worked out from
                    // the view's offset, the number of places in the grid and the number of
                    // panels.
                    CanvasSplitGrid::panelsInUse(view->splitOffsetIdx(), view->layoutModePanelCount(),
                                                 int(project->panelCount()), first, end);
                    std::set<std::string> inUse;
                    for (int i = first; i < end; ++i)
                        inUse.insert(project->panel(size_t(i))->uuid());
                    manager->setPanelsInUse(inUse);
                    for (int i = first; i < end && ok; ++i) {
                        std::shared_ptr<Panel> shown = project->panel(size_t(i));
                        // The local pointer is passed by reference, so a refusal changes that and
                        // m_panel, but not the project's list. The loop then stops, as the grid no
                        // longer belongs to the panel that was asked for.
                        ok = loadPanelCanvas(shown, previous, deferFullView);
                    }
                }
            }
            if (ok && m_viewportMode == ViewportModeStage)
                loadPanelStage(m_panel);
            // Neither the canvas nor the stage is asked for here, because at least one of them is
            // in memory. The messages of this call end up in errors and are shown below.
            if (m_panel && (m_panel->canvasLoaded() || m_panel->stageLoaded()))
                manager->loadPanel(m_panel->uuid(), false, false, errors);
            // A refused canvas put the previous panel back and said why.
            const bool refused = m_panel != asked;
            if (m_panel && (!errors.empty() || (!ok && !refused))) {
                const std::string title = "Quarvel Panel Loading: \"" + m_panel->name() + "\".";
                if (!errors.empty())
                    showMsgBox(ok ? WorkspaceMsgBoxInformation : WorkspaceMsgBoxCritical, title,
                               "The following " + std::string(ok ? "Messages" : "Errors") +
                                   " occurred during loading \"" + m_panel->name() + "\":",
                               "", errors);
                else
                    showMsgBox(WorkspaceMsgBoxCritical, title,
                               "An Unknown Error occurred during loading \"" + m_panel->name() + "\".");
            }
            updateWindowTitle();
        }
    }
    if (m_menuBar) {
        m_menuBar->setViewportMode(m_viewportMode);
        m_menuBar->refreshEnabled();
    }
    // Runs with and without a project, so the interface also empties when the last panel goes.
    // While the full view is deferred the tools are not refreshed, which keeps quick stepping
    // through panels light.
    g_customApplication->updateUI_panelChanged();
    if (!deferFullView)
        g_customApplication->updateUI_toolsChanged();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const ApplicationPreferences* prefs = preferences();
    // A project never written has no folder for the panel's file yet; its
    // first save asks where.
    if (project && previous && previous != m_panel && prefs && prefs->autoSaveOnPanelChange() &&
        !project->currentFilePath().empty() && project->panelIdx(previous->uuid()) >= 0) {
        // The panel that was left is saved only now, after the events above have shown the new
        // one. It must still be in the project, as it may have been left because it was deleted.
        logStream() << "Auto Save On Panel Change: " << previous->name() << "\n";
        if (auto* qmanager = dynamic_cast<QProjectPanelManager*>(manager))
            qmanager->savePanel(previous->uuid(), false);
        g_customApplication->updateUI_panelChanged();
        updateViewportUI();
    }
    // Queued behind the events processed above, the new panel's frame
    // among them.
    queuePendingStageLayersDrawing();
}

// Draws the waiting stage pictures when control is back in the event loop. The flag keeps several
// calls from queuing several drawings, and is cleared first in the callback so that panels added
// later can queue a new one.
void QWorkspaceWidget::queuePendingStageLayersDrawing()
{
    if (m_pendingStageLayers.empty() || m_pendingStageLayersQueued)
        return;
    m_pendingStageLayersQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_pendingStageLayersQueued = false;
        // A job's sheet processes events while its job reads panels on
        // another thread: the drawing waits for the job's end.
        if (m_jobDialogsRunning > 0) {
            // jobDialogEnded looks at this mark and queues the drawing again when the last sheet
            // has closed.
            m_stageLayersAfterJobs = true;
            return;
        }
        settlePendingStageLayers();
    });
}

// Paired with jobDialogEnded. Sheets can overlap, so they are counted.
void QWorkspaceWidget::jobDialogStarting()
{
    ++m_jobDialogsRunning;
}

void QWorkspaceWidget::jobDialogEnded()
{
    if (m_jobDialogsRunning > 0)
        --m_jobDialogsRunning;
    // Only the end of the last sheet releases the drawing. It is queued and not done here, so the
    // sheet's own closing can finish first.
    if (m_jobDialogsRunning == 0 && m_stageLayersAfterJobs) {
        m_stageLayersAfterJobs = false;
        queuePendingStageLayersDrawing();
    }
}

// Puts a panel on the waiting list once and pins it with the manager. Pins and entries go
// together: whatever takes a panel off the list also unpins it, in drawPendingStageLayer,
// dropPanelStageLayer or dropPendingStageLayers.
void QWorkspaceWidget::queueStageLayer(const std::shared_ptr<Panel>& panel)
{
    if (std::find(m_pendingStageLayers.begin(), m_pendingStageLayers.end(), panel) != m_pendingStageLayers.end())
        return;
    m_pendingStageLayers.push_back(panel);
    // Changed already, as the drawing will leave it: the save roads that
    // pass unchanged panels by then reach the save, which draws it first.
    panel->setChangedSinceSave(true);
    if (ProjectPanelManager* manager = panelManager())
        manager->pinPanel(panel->uuid());
}

// Draws the waiting picture of one panel at once, for a caller that is about to read its canvas.
// Nothing happens for a panel that is not on the list.
void QWorkspaceWidget::settlePanelStageLayer(const std::shared_ptr<Panel>& panel)
{
    // Drawn on the interface thread only, where the GL work is; the jobs
    // that read canvases elsewhere find every layer drawn when they start.
    if (!panel || !onGuiThread())
        return;
    const auto pending = std::find(m_pendingStageLayers.begin(), m_pendingStageLayers.end(), panel);
    if (pending == m_pendingStageLayers.end())
        return;
    // The pointer is copied out before the erase, which makes the iterator invalid and could
    // release the last reference held by the list.
    std::shared_ptr<Panel> left = *pending;
    m_pendingStageLayers.erase(pending);
    drawPendingStageLayer(left);
}

// Takes a panel off the list without drawing its picture. The mark of unsaved work set by
// queueStageLayer stays.
void QWorkspaceWidget::dropPanelStageLayer(const std::shared_ptr<Panel>& panel)
{
    const auto pending = std::find(m_pendingStageLayers.begin(), m_pendingStageLayers.end(), panel);
    if (pending == m_pendingStageLayers.end())
        return;
    m_pendingStageLayers.erase(pending);
    if (ProjectPanelManager* manager = panelManager())
        manager->unpinPanel(panel->uuid());
    logStream() << "QWorkspaceWidget::dropPanelStageLayer " << panel->name() << "\n";
}

void QWorkspaceWidget::settlePendingStageLayers()
{
    if (!onGuiThread())
        return;
    // Takes the first entry until none is left, and does not iterate, because drawing can itself
    // change the list and would make an iterator invalid.
    while (!m_pendingStageLayers.empty()) {
        std::shared_ptr<Panel> left = m_pendingStageLayers.front();
        m_pendingStageLayers.erase(m_pendingStageLayers.begin());
        drawPendingStageLayer(left);
    }
}

// Draws one picture whose entry the caller has already removed. The pointer is taken by value so
// that the panel lives through the drawing, even if the project lets go of it meanwhile. The pin
// is given up before any of the early returns.
void QWorkspaceWidget::drawPendingStageLayer(std::shared_ptr<Panel> panel)
{
    // Out of the list before drawing: the drawing makes the panel's
    // preview, which settles the panel again.
    ProjectPanelManager* manager = panelManager();
    Project* project = openProjectOf();
    if (manager)
        manager->unpinPanel(panel->uuid());
    // A panel removed or a project closed meanwhile has nothing to draw.
    if (!manager || !project || project->panelIdx(panel->uuid()) < 0 || !m_gl || !panel->stagePreviewChanged() ||
        !panel->stageLoaded())
        return;
    std::string remarks;
    // The canvas may have been unloaded since, so it is asked for again; without a canvas, its
    // stage layer or the stage there is nothing to draw on.
    manager->loadPanel(panel->uuid(), true, false, remarks);
    Canvas* canvas = panel->canvas(false);
    Stage* stage = panel->stage(false);
    if (!canvas || !canvas->getStageLayer() || !stage)
        return;
    logStream() << "QWorkspaceWidget::drawPendingStageLayer " << panel->name() << "\n";
    // The stage was shown in the Stage view and its scene is there; one
    // that was read again since has its scene built first.
    if (!stage->scene()) {
        // Its models are read behind their sheet, whose event loop may see
        // the panel go.
        updateStageElements(panel, true);
        canvas = panel->canvas(false);
        // Checked anew after the sheet: the project may have been closed or replaced, the panel
        // removed or its canvas unloaded. The canvas pointer is fetched again for the same reason.
        if (project != openProjectOf() || project->panelIdx(panel->uuid()) < 0 || !m_gl || !canvas ||
            !canvas->getStageLayer())
            return;
    }
    m_gl->generateStageLayer(panel, canvas->getStageLayer());
}

// Empties the list when no project is left. closeProject has taken the manager away by then, and
// without one there is nothing to unpin from.
void QWorkspaceWidget::dropPendingStageLayers()
{
    ProjectPanelManager* manager = panelManager();
    for (const auto& panel : m_pendingStageLayers)
        if (manager)
            manager->unpinPanel(panel->uuid());
    m_pendingStageLayers.clear();
}

// Requests the canvas of one panel and prepares the view for it. True also covers a load that is
// deferred or still running; false means no panel or project, or a canvas with too many layers. In
// that last case both m_panel and the caller's panel are set back to previous, which may be null.
bool QWorkspaceWidget::loadPanelCanvas(std::shared_ptr<Panel>& panel, std::shared_ptr<Panel>& previous,
                                       bool deferFullView)
{
    ProjectPanelManager* manager = panelManager();
    Project* project = openProjectOf();
    if (!panel || !manager || !project)
        return false;
    // Without the GL views (tests, before the first canvas mode) the loads
    // run all the same; only the view's preview and loading marks are left.
    QCanvasGLWidget* view = activeCanvasGLWidget(m_gl.get());
    const bool split = view && CanvasSplitGrid::isSplit(view->layoutMode());
    if (deferFullView) {
        logStream() << "delayedFullView " << m_delayedFullViewTimer << "\n";
        // Each call starts the wait afresh and discards the timer before it. Three steps through
        // single panels 100 ms apart thus load only the third one, 250 ms after the last step;
        // until then the view shows the preview.
        if (m_delayedFullViewTimer) {
            m_delayedFullViewTimer->stop();
            m_delayedFullViewTimer->disconnect();
            m_delayedFullViewTimer->deleteLater();
        }
        m_delayedFullViewTimer = new QTimer(this);
        m_delayedFullViewTimer->setSingleShot(true);
        m_delayedFullViewTimer->setInterval(split ? 500 : 250);
        connect(m_delayedFullViewTimer, &QTimer::timeout, this, &QWorkspaceWidget::setCanvasDelayedFullViewTimer);
        m_delayedFullViewTimer->start();
        if (view) {
            view->setPreview(true);
            view->setLoading(false);
        }
        return true;
    }
    if (view) {
        // Show what there is now, and let queued work run before the load.
        updateGL();
        commandLock.pauseLock();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        commandLock.continueLock();
    }
    std::string remarks;
    manager->loadPanel(panel->uuid(), true, false, PanelLoadPriorityUrgent, remarks);
    // Only one panel is watched at a time. In a grid this is the first one still on its way; when
    // it arrives, setPanel goes through the whole grid again and watches the next missing one. A
    // failed load is not waited for, or the timer would never end.
    if (!panel->canvasLoaded() && !panel->canvasLoadFailed() && !m_canvasLoadingTimer) {
        m_canvasLoadingTimer = new QTimer(this);
        m_canvasLoadingTimer->setInterval(100);
        connect(m_canvasLoadingTimer, &QTimer::timeout, this, &QWorkspaceWidget::setCanvasLoadingTimer);
        m_canvasLoadingQueue.push_back(panel);
        m_canvasLoadingTimer->start();
    }
    if (view)
        view->setLoading(panel->canvasLoading());
    // The neighbours are requested only once the panel itself is there, so they do not compete
    // with it for the loader. setPanel comes through here again when the canvas arrives.
    if (panel->canvasLoaded())
        loadOnionskinNeighbours(*this, *project, *manager, panel, view);
    if (panel->canvasLoaded()) {
        const ApplicationPreferences* prefs = preferences();
        const int limit = prefs && prefs->canvas() ? prefs->canvas()->maxLayers() : CanvasPreferences::kMaxLayers;
        Canvas* canvas = panel->canvas();
        // A canvas with exactly the permitted number of layers is accepted: with a limit of 50,
        // the 51st layer brings the refusal. The number is known only after loading, which is why
        // a loaded canvas is closed again here.
        if (canvas && int(canvas->getLayers().size()) > limit) {
            // The load asked for above may still be queued: let it finish
            // first, or it would read the refused canvas back in behind us.
            manager->waitForLoads();
            panel->closeCanvas();
            // The manager is told that the canvas was closed here, outside its own unloading, so
            // its record of open panels stays right.
            manager->recordPanelClosed(panel);
            // Both are set because they need not be the same variable: in a single view panel
            // refers to m_panel, in a grid to a local of the caller.
            m_panel = previous;
            panel = previous;
            if (previous)
                project->setCurrentPanelUuid(previous->uuid(), true, true);
            showMsgBox(WorkspaceMsgBoxCritical, "Error", "Panel Maximum Total Layers " + std::to_string(limit) + ".");
            return false;
        }
        updateViewportUI();
    }
    return true;
}

// Adds the panels to those already watched. A running timer goes on and sees the new entries at
// its next turn; a new one is made only when none exists.
void QWorkspaceWidget::watchOnionskinLoads(const std::vector<std::shared_ptr<Panel>>& waiting)
{
    for (const auto& neighbour : waiting)
        m_onionskinLoadingQueue.push_back(neighbour);
    if (m_onionskinLoadingQueue.empty() || m_onionskinLoadingTimer)
        return;
    m_onionskinLoadingTimer = new QTimer(this);
    m_onionskinLoadingTimer->setInterval(200);
    connect(m_onionskinLoadingTimer, &QTimer::timeout, this, &QWorkspaceWidget::setCanvasOnionskinLoadingTimer);
    m_onionskinLoadingTimer->start();
}

// Loads the panel's stage and, if there are stage views, prepares overlays, models and cameras for
// them. The result is true in each case, also without a stage or views, so setPanel does not
// report an error on its account.
bool QWorkspaceWidget::loadPanelStage(std::shared_ptr<Panel>& panel)
{
    ProjectPanelManager* manager = panelManager();
    if (panel && manager) {
        std::string remarks;
        manager->loadPanel(panel->uuid(), false, true, PanelLoadPriorityUrgent, remarks);
    }
    QStageViewWidget* views = m_gl ? m_gl->stageViewWidget() : nullptr;
    Stage* stage = panel && panel->stageLoaded() ? panel->stage() : nullptr;
    Project* project = Application::current() ? Application::current()->project() : nullptr;
    if (!views || !stage)
        return true;
    const ProjectSettings* settings = project ? project->settings().get() : nullptr;
    // One of the two overlay settings is enough to generate them. Otherwise the old ones are
    // cleared, or those of the panel shown before would remain.
    if (settings && (settings->showStageCanvasForgroundOverlay() || settings->showStageCanvasBackgroundOverlay()))
        m_gl->generateCanvasStageOverlays(panel, panel->canvasWidth(), panel->canvasHeight());
    else
        m_gl->clearCanvasStageOverlays();
    updateStageElements(panel, true);
    views->updateTransformMaipulator(false);
    const ApplicationPreferences* prefs = Application::current() ? Application::current()->preferences() : nullptr;
    // With the override on, both cameras are switched from the high to the fast mode whenever a
    // stage is shown. Other modes are left alone.
    if (prefs && prefs->stage() && prefs->stage()->highQualityRenderingOverride())
        for (const auto& camera : {stage->panelCamera(), stage->editCamera()})
            if (camera && camera->cameraRenderMode == StageEntryCameraRenderModeHigh)
                camera->cameraRenderMode = StageEntryCameraRenderModeFast;
    return true;
}

// Looks every 100 ms whether a watched canvas has arrived. Loaded and failed ones both leave the
// queue, and either one leads to setPanel, which shows the canvas or reports the state. While
// nothing has arrived the timer runs on.
void QWorkspaceWidget::setCanvasLoadingTimer()
{
    logStream() << "QWorkspaceWidget::setCanvasLoadingTimer \n";
    bool arrived = false;
    std::deque<std::shared_ptr<Panel>> waiting;
    for (const auto& panel : m_canvasLoadingQueue) {
        if (panel->canvasLoaded() || panel->canvasLoadFailed())
            arrived = true;
        else
            waiting.push_back(panel);
    }
    m_canvasLoadingQueue = waiting;
    // The timer is deleted later and not at once, because this method runs inside its timeout
    // signal.
    if (m_canvasLoadingQueue.empty() && m_canvasLoadingTimer) {
        m_canvasLoadingTimer->stop();
        m_canvasLoadingTimer->deleteLater();
        m_canvasLoadingTimer = nullptr;
    }
    if (!arrived) {
        if (m_canvasLoadingTimer)
            m_canvasLoadingTimer->start();
        return;
    }
    // refreshLeftStage is false: the panel that was left had its stage picture queued when it was
    // left.
    setPanel(m_panel, false, false, false, false);
}

// The same look at the queue for the neighbours' canvases, every 200 ms. Setting the panel again
// draws it with the skins that have arrived and requests those still missing.
void QWorkspaceWidget::setCanvasOnionskinLoadingTimer()
{
    logStream() << "QWorkspaceWidget::setCanvasOnionskinLoadingTimer \n";
    bool arrived = false;
    std::deque<std::shared_ptr<Panel>> waiting;
    for (const auto& panel : m_onionskinLoadingQueue) {
        if (panel->canvasLoaded() || panel->canvasLoadFailed())
            arrived = true;
        else
            waiting.push_back(panel);
    }
    m_onionskinLoadingQueue = waiting;
    if (m_onionskinLoadingQueue.empty() && m_onionskinLoadingTimer) {
        m_onionskinLoadingTimer->stop();
        m_onionskinLoadingTimer->deleteLater();
        m_onionskinLoadingTimer = nullptr;
    }
    // Nothing new to show, so the view is left as it is until the next turn.
    if (!arrived) {
        if (m_onionskinLoadingTimer)
            m_onionskinLoadingTimer->start();
        return;
    }
    setPanel(m_panel, false, false, false, false);
}

// Ends the wait begun by loadPanelCanvas with deferFullView. The last panel set is set again, this
// time without deferring, and its canvas is really requested.
void QWorkspaceWidget::setCanvasDelayedFullViewTimer()
{
    logStream() << "QWorkspaceWidget::setCanvasDelayedFullViewTimer\n";
    // Setting the panel completes the tools, which stops playback: a Play
    // pressed before the full view came waits for it no longer, the full
    // view waits for the playback to end.
    if (m_delayedFullViewTimer && playbackActive()) {
        // The timer is single-shot, so it has to be started again to wait for another interval.
        m_delayedFullViewTimer->start();
        return;
    }
    if (m_delayedFullViewTimer) {
        m_delayedFullViewTimer->deleteLater();
        m_delayedFullViewTimer = nullptr;
    }
    setPanel(m_panel, false, false, false, false);
}

// ---------------------------------------------------------------- adding panels

bool QWorkspaceWidget::addPanels(const std::vector<std::shared_ptr<Panel>>& panels, const std::string& after,
                                 bool mergeLibraries, bool makePreviews, bool makeCurrent, bool keepNames)
{
    logStream() << "QWorkspaceWidget::addPanels\n";
    ProjectPanelManager* manager = panelManager();
    Project* project = openProjectOf();
    // Null entries are counted out here and skipped in the loop; a list of nothing but nulls is
    // refused like an empty one.
    const size_t count = size_t(std::count_if(panels.begin(), panels.end(), [](const auto& p) { return bool(p); }));
    if (!manager || !project || count == 0)
        return false;
    completeTool(true);
    const ApplicationPreferences* prefs = preferences();
    auto* interfaceManager = dynamic_cast<QProjectPanelManager*>(manager);
    // When automatic renaming covers added panels and the numbering has no gap after the given
    // panel, the following names are moved on by the number of new panels. The tests run from left
    // to right, so the names are advanced only when all the settings ask for it. If that fails,
    // nothing is added.
    if (!keepNames && interfaceManager && prefs && prefs->autoRenamingActive() && prefs->autoRenamingPanels() &&
        prefs->autoRenamingActionsAdd() && manager->utils()->availableGapAfterPanel(after, PanelIncrementPanel) == 0 &&
        !interfaceManager->advancePanelNames(after, int(count), PanelIncrementPanel, true,
                                             prefs->autoRenamingSettingsPrefixSuffix()))
        return false;
    std::shared_ptr<Panel> last;
    std::vector<std::string> added;
    for (std::shared_ptr<Panel> panel : panels) {
        if (!panel)
            continue;
        manager->addPanel(panel, after);
        if (mergeLibraries) {
            // A list holding only this panel, so that the merging changes the library references
            // of the new panel and not those of panels already in the project.
            std::deque<std::shared_ptr<Panel>> incoming{panel};
            mergeAssetLibraries(panel->stageUsedexternalAssetsFilePaths(), incoming);
        }
        if (makePreviews)
            generatePanelPreview(panel, false);
        if (panel->canvasLoaded() || panel->stageLoaded()) {
            std::string remarks;
            manager->loadPanel(panel->uuid(), false, false, remarks);
        }
        added.push_back(panel->uuid());
        last = panel;
    }
    if (makeCurrent && last) {
        project->setCurrentPanelUuid(last->uuid(), true, true);
        setPanel(last, true, false, false, false);
        auto& selection = project->currentSelectedPanelsUuids();
        // Replaced after the last new panel became current, so all the new ones end up selected,
        // with that one as the current panel.
        selection.clear();
        for (const std::string& uuid : added)
            selection[uuid] = true;
    }
    return true;
}

// The one-panel form. Without a panel to follow, an empty uuid is passed on. The result is the
// given panel, or null when nothing was added.
std::shared_ptr<Panel> QWorkspaceWidget::addPanel(std::shared_ptr<Panel> panel, std::shared_ptr<Panel> after,
                                                  bool mergeLibraries, bool makePreviews, bool makeCurrent,
                                                  bool keepNames)
{
    if (addPanels({panel}, after ? after->uuid() : std::string(), mergeLibraries, makePreviews, makeCurrent, keepNames))
        return panel;
    return nullptr;
}

// ---------------------------------------------------------------- asset libraries

bool QWorkspaceWidget::askMergeLibrary(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text);
    QPushButton* merge = box.addButton(tr("Merge"), QMessageBox::YesRole);
    box.addButton(tr("Add New"), QMessageBox::AcceptRole);
    box.setDefaultButton(merge);
    QAbstractButton* clicked = nullptr;
    if (m_msgBoxAnswerer) {
        clicked = m_msgBoxAnswerer(box);
    } else {
        box.exec();
        clicked = box.clickedButton();
    }
    return clicked == merge;
}

// A notice, not a question: it has one button, and the caller adds the library however the box is
// closed.
void QWorkspaceWidget::showAddLibraryNotice(const QString& text)
{
    QMessageBox box(QMessageBox::Information, workspaceAppTitle(": Merge Projects"), text);
    QPushButton* add = box.addButton(tr("Add"), QMessageBox::AcceptRole);
    box.setDefaultButton(add);
    if (m_msgBoxAnswerer)
        m_msgBoxAnswerer(box);
    else
        box.exec();
}

// The entry for a job on another thread, which waits for the permit. The guard stands first, so
// that the job goes on after null arguments too.
void QWorkspaceWidget::mergeAssetLibrariesSlot(std::deque<std::shared_ptr<AssetsDirectory>>* libraries,
                                               std::deque<std::shared_ptr<Panel>>* panels)
{
    SemaphoreRelease release(mainThreadSemaphore);
    logStream() << "QWorkspaceWidget::mergeAssetLibrariesSlot \n";
    if (libraries && panels)
        mergeAssetLibraries(*libraries, *panels);
}

// Brings the libraries of incoming panels into the project. Each one is compared with the known
// libraries by uuid, then by path, then by label, and the first match decides what is asked. A
// merged library is not added: the panels' models are pointed at the existing one. Any other is
// added as a copy, after a notice if nothing matched.
void QWorkspaceWidget::mergeAssetLibraries(const std::deque<std::shared_ptr<AssetsDirectory>>& libraries,
                                           std::deque<std::shared_ptr<Panel>>& panels)
{
    ProjectPanelManager* manager = panelManager();
    Project* project = openProjectOf();
    if (!manager || !project)
        return;
    // The later library wins where two share a key.
    std::map<std::string, std::shared_ptr<AssetsDirectory>> byUuid, byLabel, byPath;
    for (const auto& library : project->externalAssetsFilePathsConst()) {
        if (!library)
            continue;
        byUuid[library->uuid] = library;
        byLabel[library->label] = library;
        byPath[library->path] = library;
    }
    // The given panels' models of one library point at another.
    auto repoint = [&](const std::string& from, const std::string& to) {
        for (std::shared_ptr<Panel>& panel : panels) {
            if (!panel)
                continue;
            std::string remarks;
            // The stage has to be loaded before its models can be changed. A panel whose stage
            // cannot be had is skipped and keeps its references.
            manager->loadPanel(panel->uuid(), false, true, remarks);
            Stage* stage = panel->stage();
            if (!stage)
                continue;
            for (auto& entry : stage->stageEntries()) {
                auto model = std::dynamic_pointer_cast<StageEntryModel>(entry.second);
                if (model && model->referenceLibrary == from)
                    model->referenceLibrary = to;
            }
            // Marks the panel so that the new references are written with it.
            panel->setChangedSinceSave(true);
        }
    };
    auto q = [](const std::string& text) { return QString::fromStdString(text); };
    const QString ask = "\nDo you wish to merge the library with the existing or add as new to the project.\n\n";
    bool anyAdded = false;
    for (const std::shared_ptr<AssetsDirectory>& incoming : libraries) {
        if (!incoming)
            continue;
        std::shared_ptr<AssetsDirectory> target;
        bool decided = false;
        bool merge = false;
        bool uuidClash = false;
        if (auto found = byUuid.find(incoming->uuid); found != byUuid.end()) {
            // The ids "local" and "primitive" are shared between projects, so such a library needs
            // neither a question nor a new entry.
            if (found->second->uuid == "local" || found->second->uuid == "primitive")
                continue;
            target = found->second;
            uuidClash = true;
            decided = true;
            // The same uuid and the same label are taken as the same library and merged without
            // asking. With a different label the user decides, and "Add New" then needs a new
            // uuid, which uuidClash remembers.
            merge = target->label == incoming->label ||
                    askMergeLibrary(workspaceAppTitle(": Merge Projects:"),
                                    "Panel/Project contains unknown Asset Library \"" + q(incoming->label) +
                                        "\".\nThis Asset shares the same internal ID with the existing library \"" +
                                        q(target->label) + "\"." + ask + "Path: \"" + q(incoming->path) + "\".");
        }
        if (!decided) {
            if (auto found = byPath.find(incoming->path); found != byPath.end()) {
                target = found->second;
                decided = true;
                merge = askMergeLibrary(workspaceAppTitle(": Merge Projects"),
                                        "Panel/Project contains unknown Asset Library \"" + q(incoming->label) +
                                            "\".\nThis Asset shares the same file path with the existing library \"" +
                                            q(target->label) + "\"." + ask + "Path: \"" + q(incoming->path) + "\".");
            }
        }
        if (!decided) {
            if (auto found = byLabel.find(incoming->label); found != byLabel.end()) {
                target = found->second;
                decided = true;
                merge = askMergeLibrary(workspaceAppTitle(": Merge Projects"),
                                        "Panel/Project contains unknown Asset Library \"" + q(incoming->label) +
                                            "\".\nThis Asset shares the same label with an existing library." + ask +
                                            "Merged Path: \"" + q(incoming->path) + "\".\nExisting Path: \"" +
                                            q(target->path) + "\".");
            }
        }
        if (!decided)
            showAddLibraryNotice("Panel/Project contains unknown Asset Library \"" + q(incoming->label) +
                                 "\".\nThis Asset Library will be added to the current Project.\n\nPath: \"" +
                                 q(incoming->path) + "\".");
        // Declining a merge leads on to the adding below. Without a uuid clash the library keeps
        // its uuid, so the incoming models already point at it.
        if (merge && target) {
            repoint(incoming->uuid, target->uuid);
            continue;
        }
        // A copy of its own, so that a new uuid does not alter the incoming object.
        auto added = std::make_shared<AssetsDirectory>(*incoming);
        if (uuidClash) {
            // Two libraries of one uuid could not be told apart: the new one
            // gets its own, and the incoming panels' models follow it.
            added->uuid = Guid::createBraced();
            repoint(incoming->uuid, added->uuid);
        }
        project->externalAssetsFilePaths().push_back(added);
        // Entered in the maps at once, so that a later library in the same list that equals this
        // one is recognised instead of being added twice.
        byUuid[added->uuid] = added;
        byLabel[added->label] = added;
        byPath[added->path] = added;
        anyAdded = true;
    }
    // The user checks the libraries that came in.
    if (anyAdded)
        mangeAssetLibraries(true);
}

// Shows the library manager and then, if asked, reads the models again whose library was moved or
// removed. The folders are noted by uuid before and after the dialog, since it edits the project's
// list directly.
void QWorkspaceWidget::mangeAssetLibraries(bool reloadModels)
{
    Project* project = openProjectOf();
    if (!project)
        return;
    std::map<std::string, std::string> before; // uuid to folder
    for (const auto& library : project->externalAssetsFilePathsConst()) {
        if (library)
            before[library->uuid] = library->path;
    }
    QManageAssetDirectoriesDialog dialog(nullptr);
    styleAssetLibraryManager(dialog);
    runDialog(dialog);

    // Moved or removed libraries; one added in the dialog has no models yet.
    std::map<std::string, std::string> after;
    for (const auto& library : project->externalAssetsFilePathsConst()) {
        if (library)
            after[library->uuid] = library->path;
    }
    std::set<std::string> changed;
    for (const auto& [uuid, path] : before) {
        const auto now = after.find(uuid);
        // With U1 at /a and U2 at /b before, and U1 at /a and U2 at /c after, only U2 is changed.
        // A library that is gone counts as changed as well.
        if (now == after.end() || now->second != path)
            changed.insert(uuid);
    }
    // The models are those of the workspace that is current now, which need not be this one.
    QWorkspaceWidget* current = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!reloadModels || !current || !current->panel())
        return;
    if (Stage* stage = current->panel()->stage(true)) {
        // The models of a moved or removed library are read again through
        // their references, on the stage-model sheet: a removed library
        // leaves nothing to read, and its entries stay empty.
        std::vector<std::shared_ptr<StageEntryModel>> reloaded;
        for (auto& [uuid, entry] : stage->stageEntries()) {
            auto model = std::dynamic_pointer_cast<StageEntryModel>(entry);
            if (!model || model->referenceLibrary.empty() || !changed.count(model->referenceLibrary))
                continue;
            // The entity leaves the scene before the reference is unloaded, as the scene would
            // otherwise go on holding an entity without its model.
            if (model->entity() && stage->scene())
                stage->scene()->remove(model->entity());
            model->unloadReference(project, false);
            // Errors from the old folder say nothing about the new one, so the model starts
            // without them.
            model->forgetLoadErrors();
            reloaded.push_back(model);
        }
        for (const auto& model : current->loadStageModelReferences(reloaded, true, false))
            stage->addStageEntrytoLumbrelScene(model);
    }
    if (Application* application = Application::current()) {
        application->updateUI_stageChanged();
        application->updateUI_projectChanged();
        application->updateUI_assetsChanged();
    }
}

// ---------------------------------------------------------------- selection and renaming

QAbstractButton* QWorkspaceWidget::runMessageBox(QMessageBox& box)
{
    if (m_msgBoxAnswerer)
        return m_msgBoxAnswerer(box);
    box.exec();
    return box.clickedButton();
}

// Selects panels as an undo step. If the last step is a selection too, that one is updated and no
// new one is added: stepping through ten panels in a row is undone at once, back to where it
// began.
void QWorkspaceWidget::setPanelsUndoable(const std::vector<std::string>& uuids, const std::string& currentUuid,
                                         bool movePlaybackFrame, bool scrollSplitView, bool stopPlayback,
                                         bool deferFullView)
{
    Project* project = openProjectOf();
    if (!project || project->panelCount() == 0)
        return;
    if (!undoQueue().empty()) {
        if (auto* selection = dynamic_cast<SetCurrentPanelCommand*>(undoQueue().back().get())) {
            selection->updatePanelUuids(uuids, currentUuid, movePlaybackFrame, scrollSplitView, stopPlayback,
                                        deferFullView);
            return;
        }
    }
    execAndAddUndoPoint(new SetCurrentPanelCommand(uuids, currentUuid, movePlaybackFrame, scrollSplitView,
                                                   stopPlayback, deferFullView),
                        "");
}

// Copies the uuids into a vector and goes on as above.
void QWorkspaceWidget::setPanelsUndoable(const std::deque<std::string>& uuids, const std::string& currentUuid,
                                         bool movePlaybackFrame, bool scrollSplitView, bool stopPlayback,
                                         bool deferFullView)
{
    setPanelsUndoable(std::vector<std::string>(uuids.begin(), uuids.end()), currentUuid, movePlaybackFrame,
                      scrollSplitView, stopPlayback, deferFullView);
}

// One panel is both the whole selection and the current panel.
void QWorkspaceWidget::setPanelUndoable(const std::string& uuid, bool movePlaybackFrame, bool scrollSplitView,
                                        bool stopPlayback, bool deferFullView)
{
    setPanelsUndoable(std::vector<std::string>{uuid}, uuid, movePlaybackFrame, scrollSplitView, stopPlayback,
                      deferFullView);
}

namespace {

// The project's panels that are selected, and the current one when asked,
// by name.
std::map<std::string, std::shared_ptr<Panel>> affectedPanels(Project& project,
                                                             const std::map<std::string, bool>& selection,
                                                             bool withCurrent)
{
    // Keyed by name, so the callers get the panels in name order and not in project order.
    std::map<std::string, std::shared_ptr<Panel>> byName;
    const std::string current = withCurrent ? project.currentPanelUuid() : std::string();
    for (const std::shared_ptr<Panel>& panel : project.panels()) {
        if (!panel)
            continue;
        const auto selected = selection.find(panel->uuid());
        // A uuid listed with the value false is not selected. The current panel is taken even when
        // the selection does not name it, provided withCurrent is set.
        if (panel->uuid() == current || (selected != selection.end() && selected->second))
            byName[panel->name()] = panel;
    }
    return byName;
}

// Saves the panels to rename, then renames them as one undo step.
void applyPanelRenames(QWorkspaceWidget& workspace, QProjectPanelManager& manager,
                       const std::vector<std::string>& uuids, const std::vector<std::string>& names)
{
    // The two lists run in parallel: uuids[i] receives names[i]. If the saving fails, no panel is
    // renamed.
    if (!manager.savePanels(uuids, true))
        return;
    workspace.execAndAddUndoPoint(new QRenamePanelsCommand(uuids, names), "");
}

void logNumbers(const Panel& panel, const PanelNameNumbers& n)
{
    logStream() << "Rename " << panel.uuid() << " " << panel.name() << " " << n.episode << " " << n.scene << " "
                << n.shot << " " << n.panel << "\n";
}

} // namespace

// Moves the numbers of the selected panels and the current one up or down by the project's
// numbering step, on the level given. All new names are worked out first and applied by one
// command, so the project still has the old names while the loop runs.
void QWorkspaceWidget::adjustNamePanels(const std::map<std::string, bool>& selection, PanelIncrement level,
                                        bool increase)
{
    Project* project = openProjectOf();
    auto* manager = dynamic_cast<QProjectPanelManager*>(panelManager());
    if (!project || !manager)
        return;
    const ProjectPanelManagerUtils& utils = *manager->utils();
    const std::map<std::string, std::shared_ptr<Panel>> byName = affectedPanels(*project, selection, true);
    // Held are the old names of panels not yet handled, which may not be taken. Released are those
    // of panels already handled, which may be, although the project still lists them.
    std::set<std::string> held, released;
    std::vector<std::shared_ptr<Panel>> order;
    for (const auto& [name, panel] : byName) {
        held.insert(name);
        order.push_back(panel);
    }
    // Raising starts at the highest name so that each one moves into room
    // the one above it has just left.
    if (increase)
        std::reverse(order.begin(), order.end());
    const int delta = increase ? project->numSchemeIncreament() : -project->numSchemeIncreament();
    std::vector<std::string> uuids, names;
    for (const std::shared_ptr<Panel>& panel : order) {
        PanelNameNumbers n = utils.getNameNumbering(panel->name());
        logNumbers(*panel, n);
        // Any level but shot and panel moves the scene; the episode is not changed here.
        if (level == PanelIncrementShot)
            n.shot += delta;
        else if (level == PanelIncrementPanel)
            n.panel += delta;
        else
            n.scene += delta;
        std::string chosen;
        // Below 0 the scheme has no name: such a panel keeps its own.
        if (n.episode >= 0 && n.scene >= 0 && n.shot >= 0) {
            // Looks for the first free number from the wanted one upwards. With step 10, raising
            // panels 10 and 20 handles 20 first: it takes 30, or 31 if a panel outside the
            // selection has 30. Then 10 takes 20, which has been released. A panel number lowered
            // below 0 starts at 0.
            for (int number = std::max(n.panel, 0); number <= ProjectPanelManagerUtils::kMaxNumber; ++number) {
                const std::string candidate = utils.generateName(n.episode, n.scene, n.shot, number);
                const bool free = project->panelNameIdx(candidate) == -1 || released.count(candidate) != 0;
                if (free && held.count(candidate) == 0) {
                    chosen = candidate;
                    break;
                }
            }
        }
        logStream() << "Remove name " << panel->name() << "\n";
        held.erase(panel->name());
        released.insert(panel->name());
        if (!chosen.empty() && chosen != panel->name()) {
            uuids.push_back(panel->uuid());
            names.push_back(chosen);
        }
    }
    applyPanelRenames(*this, *manager, uuids, names);
}

// Gives the selected panels and the current one a name with the set number. The names are asked
// for from the highest old name down; a panel for which none can be made is left out.
void QWorkspaceWidget::setPanelsName(const std::map<std::string, bool>& selection, PanelNumberingType type,
                                     unsigned number)
{
    Project* project = openProjectOf();
    auto* manager = dynamic_cast<QProjectPanelManager*>(panelManager());
    if (!project || !manager)
        return;
    const std::map<std::string, std::shared_ptr<Panel>> byName = affectedPanels(*project, selection, true);
    std::vector<std::string> uuids, names;
    for (auto it = byName.rbegin(); it != byName.rend(); ++it) {
        const std::shared_ptr<Panel>& panel = it->second;
        logStream() << "Rename " << panel->uuid() << " " << panel->name() << "\n";
        std::string name;
        if (manager->utils()->generateSetName(name, panel->uuid(), type, int(number), {})) {
            logStream() << " new name " << name << "\n";
            uuids.push_back(panel->uuid());
            names.push_back(name);
        }
    }
    // From the lowest old name up.
    std::reverse(uuids.begin(), uuids.end());
    std::reverse(names.begin(), names.end());
    applyPanelRenames(*this, *manager, uuids, names);
}

// Numbers the selected panels one after the other in project order. Unlike the two methods above,
// the current panel is not added when it is not selected.
void QWorkspaceWidget::setPanelsNameIncremental(const std::map<std::string, bool>& selection, unsigned firstNumber,
                                                bool restartPerShot)
{
    Project* project = openProjectOf();
    auto* manager = dynamic_cast<QProjectPanelManager*>(panelManager());
    if (!project || !manager)
        return;
    const ProjectPanelManagerUtils& utils = *manager->utils();
    std::vector<std::shared_ptr<Panel>> affected;
    std::set<std::string> held, given;
    for (const std::shared_ptr<Panel>& panel : project->panels()) {
        // A null panel gets the end iterator and so is skipped by the next test.
        const auto selected = panel ? selection.find(panel->uuid()) : selection.end();
        if (selected != selection.end() && selected->second) {
            affected.push_back(panel);
            held.insert(panel->name());
        }
    }
    int counter = int(firstNumber);
    // Numbers no name has, so the first panel counts as the start of a shot.
    int episode = -999999, scene = -999999, shot = -999999;
    std::vector<std::string> uuids, names;
    for (const std::shared_ptr<Panel>& panel : affected) {
        const PanelNameNumbers n = utils.getNameNumbering(panel->name());
        logNumbers(*panel, n);
        // A change of episode, scene or shot starts the count again. From 10 in steps of 10, three
        // panels of one shot and one of the next get 10, 20, 30 and 10.
        if (restartPerShot && (n.episode != episode || n.scene != scene || n.shot != shot))
            counter = int(firstNumber);
        episode = n.episode;
        scene = n.scene;
        shot = n.shot;
        std::string chosen;
        for (int number = std::max(counter, 0); number <= ProjectPanelManagerUtils::kMaxNumber; ++number) {
            const std::string candidate = utils.generateName(n.episode, n.scene, n.shot, number);
            // A name held by a panel of the selection counts as free, because that panel is being
            // renumbered too.
            if (project->panelNameIdx(candidate) == -1 || held.count(candidate) != 0) {
                chosen = candidate;
                break;
            }
        }
        if (chosen.empty()) {
            // The scheme offers no free name: the panel keeps its own.
            chosen = panel->name();
        } else if (given.count(chosen) != 0) {
            const std::string base = chosen;
            // Different panels can arrive at one name. With start 10 and step 1, and 10 taken by a
            // panel outside the selection, the first panel gets 11; the second also starts at 11
            // and becomes that name with "_1" added.
            for (int suffix = 1; suffix <= ProjectPanelManagerUtils::kMaxNumber && given.count(chosen) != 0; ++suffix)
                chosen = base + "_" + std::to_string(suffix);
        }
        if (chosen != panel->name()) {
            uuids.push_back(panel->uuid());
            names.push_back(chosen);
        }
        given.insert(chosen);
        // The count goes on from the wanted number, not the one found: if 20 was taken and 21 was
        // given, the next panel still starts at 30 with step 10.
        counter += project->numSchemeIncreament();
    }
    applyPanelRenames(*this, *manager, uuids, names);
}

// Renames through a job behind a modal sheet, without adding an undo step here. The active tool is
// completed before the job starts, and the unnamed flag is not read.
bool QWorkspaceWidget::renamePanelsFast(const std::vector<std::string>& uuids, const std::vector<std::string>& names,
                                        bool)
{
    completeTool(true);
    QRenameFastPanelsProgressBarThread job(this, uuids, names);
    {
        QProgressBarDialog dialog(workspaceWindow(), &job, tr("Rename Panels..."));
        dialog.exec();
    }
    if (!job.success())
        showMsgBox(WorkspaceMsgBoxCritical, "Error", job.errors());
    else if (!job.errors().empty())
        showMsgBox(WorkspaceMsgBoxWarning, "Warning", job.errors());
    g_customApplication->updateUI_projectChanged();
    // Marked whatever the job's result, so that a later save writes the project file again.
    if (Project* project = openProjectOf())
        project->setChangedSinceSave(true);
    return job.success();
}
