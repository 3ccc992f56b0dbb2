#pragma once
// The job that reads the model files of a stage behind a progress sheet:
// one parallel task per model, each reading its file into CPU data; the
// engine scene takes the models on the GUI thread afterwards. The count of
// models done is the process-wide g_QLoadStageModelReferencesProgressBarThreadProgress.

#include "UI/Dialogs/QProgressBarThread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class Project;
class StageEntryModel;
class StageModelReads;

extern std::atomic<int> g_QLoadStageModelReferencesProgressBarThreadProgress;

class QLoadStageModelReferencesProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    // The list and the reads are the caller's and must outlive the job; the
    // reads, when given, keep each refusal for the entries loaded after.
    explicit QLoadStageModelReferencesProgressBarThread(std::vector<std::shared_ptr<StageEntryModel>>* models,
                                                        StageModelReads* reads = nullptr);
    // Each model loaded by load (on the tasks' threads) instead of by its
    // reference resolved through the workspace.
    using Load = std::function<void(Project*, const std::shared_ptr<StageEntryModel>&, StageModelReads*)>;
    QLoadStageModelReferencesProgressBarThread(std::vector<std::shared_ptr<StageEntryModel>>* models,
                                               StageModelReads* reads, Load load);

    void exec() override;

private:
    std::vector<std::shared_ptr<StageEntryModel>>* m_models = nullptr;
    StageModelReads* m_reads = nullptr;
    Load m_load;
};
