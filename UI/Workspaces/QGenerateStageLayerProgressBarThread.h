#pragma once
// The job that regenerates the stage layers of many panels: each panel is
// loaded and, when its canvas has a stage layer, the GUI thread draws the
// stage into it; permanent runs save each panel afterwards. Load and save
// errors are gathered and shown once the job has ended.

#include "UI/Dialogs/QProgressBarThread.h"

#include <memory>
#include <vector>

class Layer;
class Panel;
class QWorkspaceWidget;

class QGenerateStageLayerProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    QGenerateStageLayerProgressBarThread(QWorkspaceWidget* workspace, std::vector<std::shared_ptr<Panel>> panels,
                                         bool permanent);

    // Asks first when permanent, then runs the job behind a progress sheet.
    static void run(QWorkspaceWidget* workspace, std::vector<std::shared_ptr<Panel>>& panels, bool permanent);
    using QProgressBarThread::run;

    void exec() override;

signals:
    // Answered on the GUI thread (blocking); the sender holds a permit of the
    // workspace's mainThreadSemaphore, which the slot gives back.
    void generatePanelStageLayer(std::shared_ptr<Panel>* panel, std::shared_ptr<Layer>* layer);

private:
    QWorkspaceWidget* m_workspace = nullptr;
    std::vector<std::shared_ptr<Panel>> m_panels;
    bool m_permanent = false;
};
