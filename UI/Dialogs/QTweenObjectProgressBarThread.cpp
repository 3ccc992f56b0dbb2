/*
 * Blends an object's pose between two keys and writes the result into the panels after the first.
 * exec reads both keys by value before the loop, so rewriting the last panel cannot disturb the
 * blend. Each panel is then loaded, changed by tween on the main thread, drawn and saved. The
 * public option fields steer both key and tween, so they must be set before the job starts and
 * stay unchanged while it runs.
 */
#include "UI/Dialogs/QTweenObjectProgressBarThread.h"

#include "App/App/Application.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/CoordinateFrame.h"
#include "Base/Matrix3.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntry.h"
#include "Core/StageEntryCamera.h"
#include "UI/Dialogs/StageObjectPanels.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

namespace {
// Linear: t=0 gives a, t=1 gives b, and 2 and 6 at t=0.25 give 3.
template <class T>
T blend(const T& a, const T& b, float t) {
    return a * (1.0f - t) + b * t;
}
} // namespace

QTweenObjectProgressBarThread::QTweenObjectProgressBarThread(QWorkspaceWidget* workspace) : m_workspace(workspace) {}

// Takes the rotation in two forms, as the entry's own angles for the legacy mode and as a
// quaternion for the default one, so tween can pick either. The camera fields are filled only for
// a camera.
QTweenObjectProgressBarThread::Key QTweenObjectProgressBarThread::key(const StageEntry& entry) const {
    Key key;
    key.translation = entry.translation();
    key.rotation = entry.rotation();
    G3D::Matrix3 r;
    entry.rotation(r);
    key.quat = G3D::Quat(r);
    key.scale = entry.scale();
    if (const auto* camera = dynamic_cast<const StageEntryCamera*>(&entry)) {
        key.camera = true;
        key.lookAt = camera->cameraLookAtPos();
        // Measured from the entry's own translation, and left at 0 when the option is off, since
        // tween then does not use it.
        key.lookAtDistance = retainLookAtOffset ? (key.translation - key.lookAt).length() : 0.0f;
        key.focalLength = camera->cameraFocalLength;
        key.aperture = camera->cameraAperture;
    }
    return key;
}

// Order matters: translation, rotation and scale first, then the camera's look-at point, which can
// replace the translation, and roll removal last, on the finished pose. Parts that are switched
// off keep what the panel already holds.
void QTweenObjectProgressBarThread::tween(const Key& first, const Key& last, float t, StageEntry& object) const {
    if (tweenTranslation)
        object.setTranslation(blend(first.translation, last.translation, t));
    // The default mode turns along the arc between the two orientations; the legacy mode blends
    // the three angles one by one, so 350 and 10 degrees meet at 180. Another mode value leaves
    // the rotation step out.
    if (tweenRotationMode == RotationDefault)
        object.setRotation(first.quat.slerp(last.quat, t, 0.05f).toRotationMatrix());
    else if (tweenRotationMode == RotationLegacy)
        object.setRotation(blend(first.rotation, last.rotation, t));
    if (tweenScale)
        object.setScale(blend(first.scale, last.scale, t));
    auto* camera = dynamic_cast<StageEntryCamera*>(&object);
    // The object and both keys must be cameras; if a key came from another kind of entry, its
    // look-at and lens fields hold nothing to blend.
    if (camera && first.camera && last.camera) {
        camera->setCameraLookAtPos(blend(first.lookAt, last.lookAt, t), tweenRotationMode == RotationLegacy, true,
                                   G3D::Vector3::unitY());
        // Places the camera anew on its local Z axis, at the blended distance from the look-at
        // point, overriding the translation set above. Distances 4 and 8 at t=0.5 put it 6 units
        // away. Blending positions alone could bring it closer: keys on opposite sides of the
        // point would meet at the point itself.
        if (retainLookAtOffset) {
            G3D::Matrix3 r;
            camera->rotation(r);
            const float distance = first.lookAtDistance * (1.0f - t) + last.lookAtDistance * t;
            camera->setTranslation(r.column(2).direction() * distance + camera->cameraLookAtPos(), false);
        }
        if (tweenCameraAttributes) {
            camera->cameraFocalLength = first.focalLength * (1.0f - t) + last.focalLength * t;
            camera->cameraAperture = blend(first.aperture, last.aperture, t);
        }
    }
    if (removeRoll) {
        // The frame before roll removal is needed to carry the look-at point along, which happens
        // only when removeRoll reports a change.
        const G3D::CoordinateFrame before = object.worldMatrix().approxCoordinateFrame();
        if (StageObjectPanels::removeRoll(object) && camera)
            StageObjectPanels::carryLookAt(*camera, before);
    }
    object.updateEntryFrame();
    object.updateChildrenDisplayTransforms();
}

void QTweenObjectProgressBarThread::exec() {
    logStream() << "QTweenObjectProgressBarThread::exec \n";
    Application* application = Application::current();
    Project* project = application ? application->project() : nullptr;
    ProjectPanelManager* manager = application ? application->projectPanelManager() : nullptr;
    // At least two panels are required: with one, the division by size minus one below would be a
    // division by zero.
    if (!project || !manager || !m_workspace || selectedPanels.size() < 2 || !selectedPanels.front() ||
        !selectedPanels.back()) {
        setSucess(false);
        return;
    }
    // The keys, as the first and the last panel hold them now.
    std::shared_ptr<Panel> firstPanel = selectedPanels.front();
    std::shared_ptr<Panel> lastPanel = selectedPanels.back();
    std::string errors;
    if (std::shared_ptr<Panel> loaded = manager->loadPanel(firstPanel->uuid(), false, true, errors))
        firstPanel = loaded;
    if (std::shared_ptr<Panel> loaded = manager->loadPanel(lastPanel->uuid(), false, true, errors))
        lastPanel = loaded;
    Key first, last;
    std::string missing;
    // Both lookups run even if the first fails, so the message can name both panels at once.
    m_workspace->runOnMainThread([&]() {
        const std::shared_ptr<StageEntry> k0 = StageObjectPanels::findObject(firstPanel->stage(), objectLabel);
        const std::shared_ptr<StageEntry> k1 = StageObjectPanels::findObject(lastPanel->stage(), objectLabel);
        if (k0)
            first = key(*k0);
        else
            missing += StageObjectPanels::notFoundLine(objectLabel, firstPanel->name());
        if (k1)
            last = key(*k1);
        else
            missing += StageObjectPanels::notFoundLine(objectLabel, lastPanel->name());
        for (const std::shared_ptr<Panel>& panel : selectedPanels)
            if (panel)
                panel->setChangedSinceSave(true);
    });
    // Without both keys there is nothing to blend: no panel is changed.
    if (!missing.empty()) {
        setSucess(false);
        appendError(missing);
        return;
    }

    const float step = 100.0f / float(selectedPanels.size());
    // Spacing follows the position in the selection. Five panels give dt=0.25, and the panels
    // after the first get t=0.25, 0.5, 0.75 and 1.
    const float dt = 1.0f / float(selectedPanels.size() - 1);
    float t = dt;
    int done = 0;
    // t advances in the loop header, so a null or failed panel still uses up its share and later
    // panels keep their timing. The last panel is rewritten too, with t at about 1.
    for (size_t i = 1; i < selectedPanels.size(); ++i, t += dt) {
        std::shared_ptr<Panel> panel = selectedPanels[i];
        if (!panel) {
            ++done;
            continue;
        }
        std::string loadErrors;
        if (std::shared_ptr<Panel> loaded = manager->loadPanel(panel->uuid(), false, true, loadErrors))
            panel = loaded;
        bool changed = false;
        m_workspace->runOnMainThread([&]() {
            const std::shared_ptr<StageEntry> object = StageObjectPanels::findObject(panel->stage(), objectLabel);
            if (!object)
                return;
            tween(first, last, t, *object);
            changed = true;
        });
        // A panel that lacks the object is reported and skipped, and the job counts as failed
        // although the others are still done.
        if (!changed) {
            setSucess(false);
            appendError(StageObjectPanels::notFoundLine(objectLabel, panel->name()));
            ++done;
            continue;
        }
        // A false result ends the job at once; panels already saved stay changed.
        if (!StageObjectPanels::drawAndSavePanel(
                *this, *m_workspace, *manager, *project, panel,
                [this](std::shared_ptr<Panel>* p, std::shared_ptr<Layer>* l) { emit generatePanelStageLayer(p, l); }))
            return;
        emit updateProgress(int(float(done) * step));
        ++done;
    }
}
