#pragma once
// The one-shot camera operations of a stage view, without the view: home
// view, remove roll, look at, frame and fit a box, and the boxes of all or
// of the selected entries. A change of the panel camera goes to a recorder
// (the view makes it one undo step); every other camera is changed here.
// Each operation answers whether the caller must mark the panel changed and
// repaint.
//
// An operation whose result would hold a non-finite value (a field of view
// of 0 makes the framing distance infinite) leaves the camera as it was,
// records nothing and answers false.

#include "Base/AABox.h"
#include "Base/Matrix3.h"
#include "Base/Vector3.h"
#include "Core/Stage.h"

#include <functional>

class StageEntryCamera;

// A placement applied in the order of PanelCameraTransformCommand:
// translation, rotation, then the look-at point (re-aiming when reaim).
struct StageCameraPlacement {
    G3D::Vector3 lookAt;
    G3D::Vector3 translation;
    G3D::Matrix3 rotation;
    bool reaim = true;
    bool keepRoll = true;
};

// Records a placement of the panel camera as an undo step; empty for every
// other camera, which is then changed directly.
using StageCameraRecorder = std::function<void(const StageCameraPlacement&)>;

namespace StageCameraFraming {

// pi / 2 as the float the home rotations use.
inline constexpr float kHalfPi = 1.5707964f;
// Boxes of a smaller volume are points or flat: framed by aiming only.
inline constexpr float kMinimumVolume = 0.0001f;

void applyPlacement(StageEntryCamera& camera, const StageCameraPlacement& placement);

// The home view at distance d (the project's camera position offset):
// orthographic cameras look at the origin with width 2d from their side
// (which names the stage camera: left, top or front), perspective ones from
// (d, d, d).
bool home(StageEntryCamera& camera, StageCamera which, float d, const StageCameraRecorder& record);
// Re-aims a perspective camera at its look-at point with up +Y.
bool removeRoll(StageEntryCamera& camera, const StageCameraRecorder& record);
// Aims at the box's centre; never recorded, also for the panel camera.
bool lookAt(StageEntryCamera& camera, const G3D::AABox& box);
// Turns towards the box and backs off until it fits the field of view.
bool frame(StageEntryCamera& camera, const G3D::AABox& box, const StageCameraRecorder& record);
// Moves along the current viewing direction until the box fits.
bool fit(StageEntryCamera& camera, const G3D::AABox& box, const StageCameraRecorder& record);

// The world box of every entry but the cameras (their own bounds, children
// not included).
G3D::AABox allEntriesBox(Stage& stage);
// The world box of the selected entries; a selected camera adds its
// position and its look-at point.
G3D::AABox selectedEntriesBox(Stage& stage);

} // namespace StageCameraFraming
