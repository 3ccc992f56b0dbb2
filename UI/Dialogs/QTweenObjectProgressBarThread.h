#pragma once
// The job of the tween dialog: the object's state in the first and the last
// selected panel are the keys, and every panel after the first gets their
// blend at t = i / (n - 1). Each panel's change runs on the GUI thread;
// loading and saving run on the job's thread, and each changed panel's
// stage layer is drawn by the workspace. There is no undo: the panel files
// are rewritten.

#include "Base/Quat.h"
#include "Base/Vector2.h"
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

class QTweenObjectProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    enum RotationMode : int32_t { RotationNone = 0, RotationDefault = 1, RotationLegacy = 2 };

    explicit QTweenObjectProgressBarThread(QWorkspaceWidget* workspace);

    void exec() override;

    // One key's values, read once when the job starts.
    struct Key {
        G3D::Vector3 translation;
        G3D::Vector3 rotation;
        G3D::Quat quat;
        G3D::Vector3 scale;
        bool camera = false;
        G3D::Vector3 lookAt;
        float lookAtDistance = 0.0f;
        float focalLength = 0.0f;
        G3D::Vector2 aperture;
    };
    Key key(const StageEntry& entry) const;
    // Sets object to the blend of the two keys at t after the job's fields.
    void tween(const Key& first, const Key& last, float t, StageEntry& object) const;

    bool tweenTranslation = true;
    int32_t tweenRotationMode = RotationDefault;
    bool tweenScale = true;
    bool removeRoll = false;
    bool retainLookAtOffset = true;
    bool tweenCameraAttributes = true;
    std::string objectLabel;
    std::deque<std::shared_ptr<Panel>> selectedPanels;

signals:
    // Blocking queued to the workspace's generatePanelStageLayerSlot, which
    // releases one unit of its request semaphore.
    void generatePanelStageLayer(std::shared_ptr<Panel>* panel, std::shared_ptr<Layer>* layer);

private:
    // Not owned; the progress sheet keeps the user out while the job runs.
    QWorkspaceWidget* m_workspace;
};
