/*
 * Walks the changed panels one at a time: gives an unsaved panel a file path, loads it, has its
 * stage layer redrawn through a signal, and saves it. The worker and the slot behind that signal
 * meet at the workspace's semaphore, so the redraw is over before the save starts. A failed save
 * is recorded and the walk goes on, while a refused folder ends it.
 */
#include "UI/Workspaces/QUpdateReferencesProgressBarThread.h"

#include "App/App/Application.h"
#include "App/App/FileAccessUtils.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/FileSystem.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/QCustomApplication.h"
#include "UI/QFilesProgressBarThread.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

namespace {
constexpr size_t kMaxFileNameLength = 100000;
} // namespace

QUpdateReferencesProgressBarThread::QUpdateReferencesProgressBarThread(QWorkspaceWidget* workspace)
    : m_workspace(workspace)
{
}

void QUpdateReferencesProgressBarThread::exec()
{
    logStream() << "QUpdateReferencesProgressBarThread::exec \n";
    Application* application = Application::current();
    ProjectPanelManager* manager = application ? application->projectPanelManager() : nullptr;
    Project* project = application ? application->project() : nullptr;
    // Nothing has been touched yet, so the job fails here without an error text.
    if (!manager || !project || !m_workspace) {
        setSucess(false);
        return;
    }
    const ApplicationPreferences* preferences = application->preferences();
    const bool validate = preferences && preferences->validateSavedFiles();
    const std::string projectFolder = G3D::FilePath::parent(project->currentFilePath());

    float count = 0.0f;
    for (const auto& panel : changedPanels)
        if (panel && panel->changedSinceSave())
            count += 1.0f;
    // With nothing to do the step is 0 rather than a division by zero; with 4 panels it is 25, and
    // the bar goes 25, 50, 75, 100.
    const float step = count > 0.0f ? 100.0f / count : 0.0f;

    int done = 0;
    // Taken by value because the signal needs the address of a non-const pointer, and the set's
    // elements are const.
    for (std::shared_ptr<Panel> panel : changedPanels) {
        if (!panel || !panel->changedSinceSave())
            continue;
        // Without a project folder the panel gets no name of a file: its
        // save below is refused with the reason.
        if (panel->currentFilePath().empty() && !project->projectFolder().empty()) {
            const std::string path = projectFolder + "/" + project->panelFilePath() + "/" +
                                     G3D::FilePath::makeLegalFilename(panel->name(), kMaxFileNameLength) + ".zqn";
            panel->setCurrentFilePath(path);
            logStream() << "Generate new filename: " << path << "\n";
        }
        std::string errors;
        manager->loadPanel(panel->uuid(), true, true, errors);
        appendError(errors);
        Canvas* canvas = panel->canvas(true);
        std::shared_ptr<Layer> stageLayer = canvas ? canvas->getStageLayer() : nullptr;
        if (regenerateStageLayers && stageLayer) {
            // The slot gives back the permit taken here, so the second acquire returns only once
            // it has done so; the release then restores the count. The signal carries addresses of
            // this loop's locals, which must outlive the slot's work, so the wait must stay.
            m_workspace->mainThreadSemaphore.acquire();
            emit generatePanelStageLayer(&panel, &stageLayer);
            m_workspace->mainThreadSemaphore.acquire();
            m_workspace->mainThreadSemaphore.release();
        }
        if (savePanels) {
            FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
            if (access && !access->allowFolder(projectFolder, "", false)) {
                // The panels not reached stay unsaved: that must not pass
                // for success.
                setSucess(false);
                appendError(std::string(QSaveAllProgressBarThread::kFolderRefused) + "\"" + projectFolder + "\".\n");
                return;
            }
            std::string saveErrors;
            if (!manager->savePanel(panel, validate, true, saveErrors)) {
                setSucess(false);
                appendError(saveErrors);
            }
        }
        // Counts a panel whose save failed too, so the bar still reaches the end.
        ++done;
        setValue(int(float(done) * step));
    }
}
