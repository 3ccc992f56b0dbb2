#pragma once
// The job of the track dialog: over the selected panels after the first,
// one stage object is turned towards, moved with, or carried along with a
// target object so that it keeps the relation to the target it has in the
// first panel. Each panel's change runs on the GUI thread (the stage views
// paint the same entries); loading and saving run on the job's thread, and
// each changed panel's stage layer is drawn by the workspace. There is no
// undo: the panel files are rewritten.

#include "Base/Matrix3.h"
#include "Base/Vector3.h"
#include "UI/Dialogs/QProgressBarThread.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class Layer;
class Panel;
class QWorkspaceWidget;
class StageEntry;

class QTrackObjectProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    enum TrackMode : int32_t { TrackRotate = 1, TrackTranslate = 2, TrackRotateTranslate = 3 };

    explicit QTrackObjectProgressBarThread(QWorkspaceWidget* workspace);

    void exec() override;

    // What the first panel gives: the object's and the target's world
    // positions and the rotation of the target's world frame.
    struct Reference {
        G3D::Vector3 object;
        G3D::Vector3 target;
        G3D::Matrix3 targetRotation;
    };
    static Reference reference(const StageEntry& object, const StageEntry& target);
    // Moves object in one later panel after the mode, the camera's look-at
    // point carried along.
    static void track(TrackMode mode, bool removeRoll, const Reference& first, StageEntry& object,
                      const StageEntry& target);

    int32_t trackMode = TrackRotate;
    bool removeRoll = false;
    std::string objectLabel;
    std::string targetLabel;
    std::deque<std::shared_ptr<Panel>> selectedPanels;

signals:
    // Blocking queued to the workspace's generatePanelStageLayerSlot, which
    // releases one unit of its request semaphore.
    void generatePanelStageLayer(std::shared_ptr<Panel>* panel, std::shared_ptr<Layer>* layer);

private:
    // Not owned; the progress sheet keeps the user out while the job runs.
    QWorkspaceWidget* m_workspace;
};
