/*
 * Loads the references of a list of stage models through Dispatch::apply, one task per model, and
 * reports the share that is finished. Each task uses the loader given to the constructor or,
 * without one, the current workspace's. The tasks share an atomic counter and a lock around the
 * progress value.
 */
#include "UI/Workspaces/QLoadStageModelReferencesProgressBarThread.h"

#include "App/App/Application.h"
#include "Base/Dispatch.h"
#include "Base/ReaderProcess.h"
#include "Core/Log.h"
#include "Core/StageEntryModel.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <mutex>
#include <utility>

std::atomic<int> g_QLoadStageModelReferencesProgressBarThreadProgress{0};

QLoadStageModelReferencesProgressBarThread::QLoadStageModelReferencesProgressBarThread(
    std::vector<std::shared_ptr<StageEntryModel>>* models, StageModelReads* reads)
    : m_models(models), m_reads(reads) {}

QLoadStageModelReferencesProgressBarThread::QLoadStageModelReferencesProgressBarThread(
    std::vector<std::shared_ptr<StageEntryModel>>* models, StageModelReads* reads, Load load)
    : m_models(models), m_reads(reads), m_load(std::move(load)) {}

void QLoadStageModelReferencesProgressBarThread::exec() {
    logStream() << "QLoadStageModelReferencesProgressBarThread::exec\n";
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    Application* application = Application::current();
    Project* project = application ? application->project() : nullptr;
    // A workspace is required even when a loader was passed in. An empty list is no error: it
    // passes this test and leaves no model to load.
    if (!workspace || !application || !application->preferences() || !project || !m_models) {
        setSucess(false);
        return;
    }
    // The list is only pointed to, so the caller must keep it alive and unchanged until exec
    // returns.
    const std::vector<std::shared_ptr<StageEntryModel>>& models = *m_models;
    const float step = models.empty() ? 0.0f : 100.0f / float(models.size());
    g_QLoadStageModelReferencesProgressBarThreadProgress = 0;
    // The tasks report one at a time: the job's progress value is not atomic.
    std::mutex report;
    Dispatch::apply(models.size(), [&](size_t i) {
        // Cancel stops the readers of every task, on whichever thread.
        const G3D::ReaderProcess::CancelScope cancel(cancelFlag());
        if (m_load)
            m_load(project, models[i], m_reads);
        else
            workspace->loadStageModelReference(project, models[i], m_reads);
        // The atomic increment gives each task its own count in whatever order they finish: with 4
        // models the step is 25, and the third to finish reports 75.
        const int done = ++g_QLoadStageModelReferencesProgressBarThreadProgress;
        std::lock_guard<std::mutex> lock(report);
        setValue(int(float(done) * step));
    });
}
