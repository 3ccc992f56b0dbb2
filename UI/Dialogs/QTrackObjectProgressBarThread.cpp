/*
 * Rewrites one object's pose panel by panel so that it follows a target. exec checks its inputs,
 * takes a Reference from the first panel, then for each later panel loads it, lets track change
 * the object on the main thread, and draws and saves the result. The lambdas fill locals by
 * reference that exec reads straight afterwards, so runOnMainThread must not return before they
 * have run. Since every panel is measured against the first, errors do not add up from panel to
 * panel.
 */
#include "UI/Dialogs/QTrackObjectProgressBarThread.h"

#include "App/App/Application.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/CoordinateFrame.h"
#include "Base/Matrix4.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntry.h"
#include "Core/StageEntryCamera.h"
#include "UI/Dialogs/StageObjectPanels.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

namespace {
// The fourth column of a world matrix holds its translation.
G3D::Vector3 worldPosition(const StageEntry& entry) { return entry.worldMatrix().column(3).xyz(); }
G3D::Matrix4 rotationMatrix(const G3D::Matrix3& r) { return G3D::Matrix4(r, G3D::Vector3::zero()); }
} // namespace

QTrackObjectProgressBarThread::QTrackObjectProgressBarThread(QWorkspaceWidget* workspace) : m_workspace(workspace) {}

QTrackObjectProgressBarThread::Reference QTrackObjectProgressBarThread::reference(const StageEntry& object,
                                                                                  const StageEntry& target) {
    return Reference{worldPosition(object), worldPosition(target),
                     target.worldMatrix().approxCoordinateFrame().rotation};
}

// Builds a world-space change for the object from how the target differs from the first panel. The
// change is applied on top of the pose the object already has in this panel.
void QTrackObjectProgressBarThread::track(TrackMode mode, bool removeRoll, const Reference& first, StageEntry& object,
                                          const StageEntry& target) {
    // Taken before the change, because carryLookAt below needs the old frame to move a camera's
    // look-at point along.
    const G3D::Matrix4 before = object.worldMatrix();
    const G3D::Vector3 e = before.column(3).xyz();
    const G3D::Matrix4 targetWorld = target.worldMatrix();
    const G3D::Vector3 f = targetWorld.column(3).xyz();
    switch (mode) {
    case TrackRotate: {
        // Both directions start at the object's present position: a points to where the target was
        // in the first panel, b to where it is now. With the object at the origin and the target
        // going from (0,0,-5) to (5,0,0), a is (0,0,-1), b is (1,0,0), and the object makes a
        // quarter turn about Y.
        const G3D::Vector3 a = (first.target - e).direction();
        const G3D::Vector3 b = (f - e).direction();
        const G3D::Matrix3 r = removeRoll ? G3D::Matrix3::fromFromToWithUp(a, b, G3D::Vector3::unitY())
                                          : G3D::Matrix3::fromFromTo(a, b);
        // Read from right to left: move the object to the origin, turn, move back. Without the two
        // translations the turn would also swing the object around the world origin.
        StageObjectPanels::applyWorldChange(
            object, G3D::Matrix4::translation(e) * rotationMatrix(r) * G3D::Matrix4::translation(-e));
        break;
    }
    case TrackTranslate:
        // Adds the target's displacement since the first panel. A target that went from x=1 to x=4
        // shifts the object by 3, wherever it stands. removeRoll has no effect in this mode.
        StageObjectPanels::applyWorldChange(object, G3D::Matrix4::translation(f - first.target));
        break;
    case TrackRotateTranslate: {
        // The target's turn since the first panel; identity if it has not turned.
        const G3D::Matrix3 turn = targetWorld.approxCoordinateFrame().rotation * first.targetRotation.inverse(1e-6f);
        // The rightmost step cancels the object's present position e and puts it at its
        // first-panel offset from the target; that offset is then turned and added to the target's
        // new position. Offset (0,0,5), a quarter turn about Y and a target now at (10,0,0) put
        // the object at (15,0,0).
        StageObjectPanels::applyWorldChange(object, G3D::Matrix4::translation(f) * rotationMatrix(turn) *
                                                        G3D::Matrix4::translation((first.object - first.target) - e));
        if (removeRoll)
            StageObjectPanels::removeRoll(object);
        break;
    }
    }
    if (auto* camera = dynamic_cast<StageEntryCamera*>(&object))
        StageObjectPanels::carryLookAt(*camera, before.approxCoordinateFrame());
    object.updateEntryFrame();
    object.updateChildrenDisplayTransforms();
}

void QTrackObjectProgressBarThread::exec() {
    logStream() << "QTrackObjectProgressBarThread::exec \n";
    Application* application = Application::current();
    Project* project = application ? application->project() : nullptr;
    ProjectPanelManager* manager = application ? application->projectPanelManager() : nullptr;
    if (!project || !manager || !m_workspace || selectedPanels.empty() || !selectedPanels.front()) {
        setSucess(false);
        return;
    }
    const TrackMode mode = TrackMode(trackMode);
    // trackMode is a plain integer that can hold other values, so it is checked before a panel is
    // flagged or loaded.
    if (mode != TrackRotate && mode != TrackTranslate && mode != TrackRotateTranslate) {
        setSucess(false);
        appendError("Unknown track mode " + std::to_string(trackMode) + ".\n");
        return;
    }
    m_workspace->runOnMainThread([this]() {
        for (const std::shared_ptr<Panel>& panel : selectedPanels)
            if (panel)
                panel->setChangedSinceSave(true);
    });
    const float step = 100.0f / float(selectedPanels.size());

    // The first panel is the reference: without both objects there is no
    // relation to keep, and no panel is changed.
    std::shared_ptr<Panel> first = selectedPanels.front();
    std::string errors;
    // The loaded panel may be another object than the one in the selection, so it replaces the
    // local pointer; if loading returns null, the selected one is used.
    if (std::shared_ptr<Panel> loaded = manager->loadPanel(first->uuid(), false, true, errors))
        first = loaded;
    Reference reference{G3D::Vector3::zero(), G3D::Vector3::zero(), G3D::Matrix3::identity()};
    std::string missing;
    m_workspace->runOnMainThread([&]() {
        Stage* stage = first->stage();
        if (!stage)
            return;
        const std::shared_ptr<StageEntry> object = StageObjectPanels::findObject(stage, objectLabel);
        const std::shared_ptr<StageEntry> target = StageObjectPanels::findObject(stage, targetLabel);
        if (object && target)
            reference = QTrackObjectProgressBarThread::reference(*object, *target);
        else
            missing = StageObjectPanels::notFoundLine(object ? targetLabel : objectLabel, first->name());
    });
    if (!missing.empty()) {
        setSucess(false);
        appendError(missing);
        return;
    }

    int done = 0;
    // Starts at 1: the first panel only supplies the reference and is not redrawn.
    for (size_t i = 1; i < selectedPanels.size(); ++i) {
        std::shared_ptr<Panel> panel = selectedPanels[i];
        if (!panel) {
            ++done;
            continue;
        }
        std::string loadErrors;
        if (std::shared_ptr<Panel> loaded = manager->loadPanel(panel->uuid(), false, true, loadErrors))
            panel = loaded;
        bool changed = false;
        missing.clear();
        m_workspace->runOnMainThread([&]() {
            Stage* stage = panel->stage();
            const std::shared_ptr<StageEntry> object = StageObjectPanels::findObject(stage, objectLabel);
            const std::shared_ptr<StageEntry> target = StageObjectPanels::findObject(stage, targetLabel);
            if (!object || !target) {
                missing = StageObjectPanels::notFoundLine(object ? targetLabel : objectLabel, panel->name());
                return;
            }
            track(mode, removeRoll, reference, *object, *target);
            changed = true;
        });
        // A panel without the object or the target marks the job as failed, but the remaining
        // panels are still processed. A false result from drawAndSavePanel, in contrast, ends the
        // job.
        if (!changed) {
            setSucess(false);
            appendError(missing);
            ++done;
            continue;
        }
        if (!StageObjectPanels::drawAndSavePanel(
                *this, *m_workspace, *manager, *project, panel,
                [this](std::shared_ptr<Panel>* p, std::shared_ptr<Layer>* l) { emit generatePanelStageLayer(p, l); }))
            return;
        emit updateProgress(int(float(done) * step));
        ++done;
    }
}
