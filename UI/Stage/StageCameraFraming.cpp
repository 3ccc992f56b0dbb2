/*
 * Works out where a stage camera must stand and aim for the one-shot view commands, and gathers
 * the boxes they act on. Frame and fit share one routine that branches on box volume, then camera
 * type. A placement built as a value passes one gate, which refuses non-finite numbers and then
 * records or applies it. Where a snapshot guards a change, it is taken before the first write,
 * because a bad result is undone by going back to it.
 */
#include "UI/Stage/StageCameraFraming.h"

#include "Base/Camera.h"
#include "Base/Matrix4.h"
#include "Core/StageEntryCamera.h"
#include "UI/Stage/StageCameraState.h"

#include <cmath>

namespace StageCameraFraming {

namespace {

const G3D::Vector3 kUp = G3D::Vector3::unitY();

bool isFinite(const StageCameraPlacement& p) {
    for (int i = 0; i < 3; ++i)
        if (!p.rotation.column(i).isFinite())
            return false;
    return p.lookAt.isFinite() && p.translation.isFinite();
}

float volume(const G3D::AABox& box) {
    const G3D::Vector3 e = box.extent();
    return e.x * e.y * e.z;
}

// Hands the placement to the recorder when there is one, else applies it
// directly in the recorder's order; a non-finite placement goes nowhere.
bool place(StageEntryCamera& camera, const StageCameraPlacement& p, const StageCameraRecorder& record) {
    if (!isFinite(p))
        return false;
    if (record)
        record(p);
    else
        applyPlacement(camera, p);
    return true;
}

// Shared body of frame and fit. The two differ in the viewing direction v and, for tiny boxes, in
// whether the camera moves; an orthographic camera takes the same path for both. An empty box or
// an entry without a camera changes nothing.
bool frameOrFit(StageEntryCamera& camera, const G3D::AABox& box, bool fitting, const StageCameraRecorder& record) {
    if (box.isEmpty() || !camera.camera())
        return false;
    const StageCameraState before = StageCameraState::of(camera);
    const G3D::Vector3 c = box.center();
    const G3D::Vector3 L = camera.cameraLookAtPos();
    const G3D::Vector3 T = camera.translation();
    // Volume decides, not size: a 10 x 10 x 0 plane has volume 0 and stops here, while a cube of
    // side 0.05 (volume 0.000125) goes on. The camera type is not looked at yet.
    if (volume(box) < kMinimumVolume) {
        if (fitting) {
            camera.setCameraLookAtPos(c, false, true, kUp);
            // T and L were read before the look-at point moved, so c - L is still the full offset;
            // shifting both points by it keeps the viewing direction.
            camera.setTranslation(T + (c - L), false);
        } else {
            camera.setCameraLookAtPos(c, true, true, kUp);
        }
        return StageCameraState::keepIfFinite(camera, before);
    }
    if (camera.cameraType == StageEntryCameraTypeOrthographic) {
        camera.cameraOrthographicWidth = box.extent().length();
        camera.setTranslation(T + (c - L), false);
        camera.setCameraLookAtPos(c, false, true, kUp);
        return StageCameraState::keepIfFinite(camera, before);
    }
    if (camera.cameraType != StageEntryCameraTypePerspective)
        return false;
    const G3D::CoordinateFrame F = camera.camera()->frame();
    const G3D::Vector3 v = fitting ? (L - F.translation).direction() : (c - F.translation).direction();
    const float r = ((box.high() - box.low()) * 0.5f).length();
    const float angle = camera.camera()->projection().fieldOfViewAngle();
    // Example: a box from (-1, -1, -1) to (1, 1, 1) has r = 1.732; with a field of view of 90
    // degrees the tangent is 1, so the camera ends up 1.732 from the centre.
    const float distance = r / std::tan(angle * 0.5f);
    StageCameraPlacement p;
    p.lookAt = c;
    p.translation = c - v * distance;
    // Only a starting value: reaim keeps its default of true, so the look-at step turns the camera
    // towards c.
    p.rotation = F.rotation;
    return place(camera, p, record) && StageCameraState::keepIfFinite(camera, before);
}

} // namespace

// The look-at point goes last because re-aiming turns the camera from the position it has by then,
// overriding the rotation set before.
void applyPlacement(StageEntryCamera& camera, const StageCameraPlacement& p) {
    camera.setTranslation(p.translation, false);
    camera.setRotation(p.rotation, false);
    camera.setCameraLookAtPos(p.lookAt, p.reaim, p.keepRoll, kUp);
}

bool home(StageEntryCamera& camera, StageCamera which, float d, const StageCameraRecorder& record) {
    if (camera.cameraType == StageEntryCameraTypeOrthographic) {
        camera.setCameraLookAtPos(G3D::Vector3(), true, true, kUp);
        camera.cameraOrthographicWidth = 2.0f * d;
        struct Side {
            StageCamera camera;
            G3D::Vector3 translation;
            G3D::Vector3 rotation;
        };
        // A value of which without a row here gets only the aiming and the width set above.
        static const Side sides[] = {
            {StageCameraLeft, G3D::Vector3(-1, 0, 0), G3D::Vector3(0, -kHalfPi, 0)},
            {StageCameraTop, G3D::Vector3(0, 1, 0), G3D::Vector3(-kHalfPi, 0, 0)},
            {StageCameraFront, G3D::Vector3(0, 0, 1), G3D::Vector3(0, 0, -kHalfPi)},
        };
        for (const Side& side : sides)
            if (side.camera == which) {
                camera.setTranslation(side.translation, false);
                camera.setRotation(side.rotation, false);
            }
        return true;
    }
    if (camera.cameraType != StageEntryCameraTypePerspective)
        return true;
    const G3D::Vector3 eye(d, d, d);
    if (record) {
        // lookAt stays at its default, the origin, and reaim replaces the identity rotation by one
        // that faces it.
        StageCameraPlacement p;
        p.translation = eye;
        p.rotation = G3D::Matrix3::identity();
        return place(camera, p, record);
    }
    const StageCameraState before = StageCameraState::of(camera);
    camera.setTranslation(eye, false);
    camera.setCameraLookAtPos(G3D::Vector3(), true, true, kUp);
    return StageCameraState::keepIfFinite(camera, before);
}

bool removeRoll(StageEntryCamera& camera, const StageCameraRecorder& record) {
    if (camera.cameraType != StageEntryCameraTypePerspective)
        return true;
    if (record) {
        StageCameraPlacement p;
        p.lookAt = camera.cameraLookAtPos();
        p.translation = camera.translation();
        camera.rotation(p.rotation);
        p.keepRoll = false;
        place(camera, p, record);
        return true;
    }
    camera.setCameraLookAtPos(camera.cameraLookAtPos(), true, false, kUp);
    return true;
}

bool lookAt(StageEntryCamera& camera, const G3D::AABox& box) {
    if (box.isEmpty())
        return false;
    const StageCameraState before = StageCameraState::of(camera);
    camera.setCameraLookAtPos(box.center(), true, true, kUp);
    return StageCameraState::keepIfFinite(camera, before);
}

bool frame(StageEntryCamera& camera, const G3D::AABox& box, const StageCameraRecorder& record) {
    return frameOrFit(camera, box, false, record);
}

bool fit(StageEntryCamera& camera, const G3D::AABox& box, const StageCameraRecorder& record) {
    return frameOrFit(camera, box, true, record);
}

// Hands one box to each entry in turn to extend. With nothing but cameras in the stage it stays
// empty, which frame, fit and lookAt answer with false.
G3D::AABox allEntriesBox(Stage& stage) {
    G3D::AABox box = G3D::AABox::empty();
    for (auto& [uuid, entry] : stage.stageEntries())
        if (entry && entry->type() != StageEntryTypeCamera)
            entry->boundingBox(box, false, true, true);
    return box;
}

G3D::AABox selectedEntriesBox(Stage& stage) {
    G3D::AABox box = G3D::AABox::empty();
    for (const std::string& uuid : stage.stageEntriesSelected()) {
        std::shared_ptr<StageEntry> entry = stage.stageEntry(uuid, true);
        if (!entry)
            continue;
        if (auto camera = std::dynamic_pointer_cast<StageEntryCamera>(entry)) {
            // A camera selected alone at (0, 0, 5) looking at the origin gives a box of volume 0,
            // so framing it takes the small-volume branch.
            box.merge(camera->worldMatrix().column(3).xyz());
            box.merge(camera->cameraLookAtPos());
        } else {
            entry->boundingBox(box, false, true, true);
        }
    }
    return box;
}

} // namespace StageCameraFraming
