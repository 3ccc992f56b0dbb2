#pragma once
// The job that finishes an asset reference update: the model entries were
// re-pointed in memory and their panels marked changed; each changed panel
// is loaded fully, its stage layer redrawn by the GUI thread when asked, and
// saved when asked. Errors are gathered for the opener to show.

#include "UI/Dialogs/QProgressBarThread.h"

#include <memory>
#include <unordered_set>

class Layer;
class Panel;
class QWorkspaceWidget;

class QUpdateReferencesProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    explicit QUpdateReferencesProgressBarThread(QWorkspaceWidget* workspace);

    void exec() override;

    // Set by the creator before the start.
    bool regenerateStageLayers = true;
    bool savePanels = true;
    std::unordered_set<std::shared_ptr<Panel>> changedPanels;

signals:
    // Answered on the GUI thread (blocking); the sender holds a permit of the
    // workspace's mainThreadSemaphore, which the slot gives back.
    void generatePanelStageLayer(std::shared_ptr<Panel>* panel, std::shared_ptr<Layer>* layer);
    // Connected by the creator like its siblings'; this job sends neither.
    void generatePanelPreview(std::shared_ptr<Panel>* panel);
    void generateLayerPreview(std::shared_ptr<Layer>* layer);

private:
    QWorkspaceWidget* m_workspace = nullptr;
};
