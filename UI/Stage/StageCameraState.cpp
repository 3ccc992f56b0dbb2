/*
 * Snapshots a camera entry's placement and writes it back when an operation has left a non-finite
 * value; callers take the snapshot before their first write.
 */
#include "UI/Stage/StageCameraState.h"

#include "Core/StageEntryCamera.h"

#include <cmath>

StageCameraState StageCameraState::of(const StageEntryCamera& camera) {
    StageCameraState state;
    state.lookAt = camera.cameraLookAtPos();
    state.translation = camera.translation();
    state.rotation = camera.rotation();
    state.orthographicWidth = camera.cameraOrthographicWidth;
    return state;
}

void StageCameraState::restore(StageEntryCamera& camera) const {
    camera.setTranslation(translation, false);
    camera.setRotation(rotation, false);
    // Set without re-aiming, so the rotation restored just above survives.
    camera.setCameraLookAtPos(lookAt, false, true, G3D::Vector3::unitY());
    camera.cameraOrthographicWidth = orthographicWidth;
}

bool StageCameraState::isFinite() const {
    return lookAt.isFinite() && translation.isFinite() && rotation.isFinite() && std::isfinite(orthographicWidth);
}

// The snapshot itself is not checked: the answer depends only on what the camera holds now.
bool StageCameraState::keepIfFinite(StageEntryCamera& camera, const StageCameraState& before) {
    if (of(camera).isFinite())
        return true;
    before.restore(camera);
    return false;
}
