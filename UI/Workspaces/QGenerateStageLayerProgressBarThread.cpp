/*
 * Regenerates the stage layers of a list of panels in a job and, when asked, saves the panels. The
 * static run asks for consent, connects the signal and shows the progress dialog; exec loads each
 * panel, hands its stage layer to the workspace's slot and waits for the answer. A load or save
 * error is added to the job's error text and the loop goes on, while a refused project folder ends
 * the job. run shows the gathered errors after the dialog has closed.
 */
#include "UI/Workspaces/QGenerateStageLayerProgressBarThread.h"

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
#include "UI/Dialogs/QProgressBarDialog.h"
#include "UI/QCustomApplication.h"
#include "UI/ThreadSanitizerHints.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"

QGenerateStageLayerProgressBarThread::QGenerateStageLayerProgressBarThread(QWorkspaceWidget* workspace,
                                                                           std::vector<std::shared_ptr<Panel>> panels,
                                                                           bool permanent)
    : m_workspace(workspace), m_panels(std::move(panels)), m_permanent(permanent) {}

void QGenerateStageLayerProgressBarThread::run(QWorkspaceWidget* workspace, std::vector<std::shared_ptr<Panel>>& panels,
                                               bool permanent) {
    if (!workspace)
        return;
    workspace->completeTool(true);
    if (permanent) {
        const QString app = g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel");
        const std::string title = (app + QStringLiteral(": Generate Stage Layer")).toStdString();
        const std::string text =
            std::to_string(panels.size()) + " Panels will be permanently modified.\nDo you wish to continue.";
        // An answer other than 1 returns before a panel is loaded or changed.
        if (workspace->showMsgBox(WorkspaceMsgBoxContinueCancel, title, text, std::string(),
                                  "These actions are not undoable.\n") != 1)
            return;
    }
    // The job gets its own copy of the list. It is declared outside the block below so that it
    // outlives the dialog, which is given its address.
    QGenerateStageLayerProgressBarThread job(workspace, panels, permanent);
    // Blocking delivery keeps exec waiting until the slot returns, which lets it pass the
    // addresses of its own local pointers. It also means that exec must run on another thread than
    // the workspace's, or the emit would deadlock.
    connect(&job, &QGenerateStageLayerProgressBarThread::generatePanelStageLayer, workspace,
            &QWorkspaceWidget::generatePanelStageLayerSlot, Qt::BlockingQueuedConnection);
    {
        QProgressBarDialog dialog(workspace->workspaceWindow(), &job, tr("Generating Stage Layers..."));
        dialog.exec();
    }
    // The per-panel load and save errors would otherwise be lost, and a
    // save that failed would look like success.
    job.showErrorDialog(tr("The following Errors occurred while generating Stage Layers:"));
    workspace->updateUI();
}

void QGenerateStageLayerProgressBarThread::exec() {
    logStream() << "QGenerateStageLayerProgressBarThread::exec \n";
    Application* application = Application::current();
    ProjectPanelManager* manager = application ? application->projectPanelManager() : nullptr;
    Project* project = application ? application->project() : nullptr;
    if (!manager || !project || !m_workspace) {
        setSucess(false);
        return;
    }
    // The current panel stays loaded while the others come and go.
    const std::shared_ptr<Panel> current = project->currentPanel();
    const ApplicationPreferences* preferences = application->preferences();
    const bool validate = preferences && preferences->validateSavedFiles();
    // Percent per panel; an empty list gives 0 instead of a division by zero.
    const float step = m_panels.empty() ? 0.0f : 100.0f / float(m_panels.size());
    for (size_t i = 0; i < m_panels.size(); ++i) {
        std::shared_ptr<Panel> panel = m_panels[i];
        if (panel) {
            // Fresh for each panel, so the errors of one are not reported again with the next.
            std::string errors;
            const bool loaded = manager->loadPanel(panel->uuid(), true, true, errors) != nullptr;
            if (!loaded)
                errors += "Panel \"" + panel->name() + "\" is not part of the project.\n";
            Canvas* canvas = panel->canvas();
            std::shared_ptr<Layer> stageLayer = canvas ? canvas->getStageLayer() : nullptr;
            if (stageLayer) {
                logStream() << "  Regen Stage Layer: " << panel->name() << "\n";
                // One permit is taken before the emit and given back by the slot. The second
                // acquire therefore passes only after that release, and the last release leaves
                // the semaphore with the count it had before.
                m_workspace->mainThreadSemaphore.acquire();
                // The panel and layer are handed to the GUI thread and back
                // through Qt's blocking call, which the race checker cannot see.
                threadSanitizerRelease(&m_workspace->mainThreadSemaphore);
                emit generatePanelStageLayer(&panel, &stageLayer);
                m_workspace->mainThreadSemaphore.acquire();
                threadSanitizerAcquire(&m_workspace->mainThreadSemaphore);
                m_workspace->mainThreadSemaphore.release();
            }
            // Only a panel that loaded is saved; without this test the result of a failed load
            // could be written over the panel's file.
            if (m_permanent && loaded) {
                FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
                const std::string folder = G3D::FilePath::parent(project->currentFilePath());
                if (access && !access->allowFolder(folder, "", false)) {
                    appendError("Access to \"" + folder + "\" was refused.\n");
                    setSucess(false);
                    return;
                }
                manager->savePanel(panel, validate, true, errors);
            }
            if (!errors.empty()) {
                appendError(errors);
                setSucess(false);
            }
        }
        // Cut to whole percent: with 8 panels the step is 12.5, so the values run 12, 25, 37 and
        // on to 100. Null entries count as well.
        setValue(int(float(i + 1) * step));
    }
}
