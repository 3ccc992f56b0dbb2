#pragma once
// A camera entry's placement (look-at point, translation, Euler rotation,
// orthographic width), taken before a camera operation so that a result
// with a non-finite value can be undone on the spot: a camera holding NaN
// or infinity draws nothing and cannot be navigated back.

#include "Base/Vector3.h"

class StageEntryCamera;

struct StageCameraState {
    G3D::Vector3 lookAt;
    G3D::Vector3 translation;
    G3D::Vector3 rotation;
    float orthographicWidth = 0.0f;

    static StageCameraState of(const StageEntryCamera& camera);
    void restore(StageEntryCamera& camera) const;
    bool isFinite() const;
    // Puts the camera back to before and answers false when the camera's
    // state is no longer finite; true otherwise.
    static bool keepIfFinite(StageEntryCamera& camera, const StageCameraState& before);
};
