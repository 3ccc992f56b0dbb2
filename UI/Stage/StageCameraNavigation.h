#pragma once
// Camera navigation of a stage view, without the view: the gesture a press
// with modifier keys starts, where the navigation, translate and rotate pads
// take presses and show their highlight, and how one mouse step or one wheel
// notch moves a camera. Sizes and positions are stage-render pixels (y from
// the top); s is the view's pixel ratio, halved while pixel doubling is on,
// and W the view's render width.
//
// A camera motion never leaves a non-finite value in the camera: when a step
// would (a field of view of 0, a view of no size), the camera is put back as
// it was and the step reports no change.

#include "Base/Vector2.h"

class StageEntryCamera;

namespace StageCameraNavigation {

// The navigation mode (StageNavigationOverlayMode) that Alt with a button
// starts, tested Dolly, Move, Pan in that order; 0 when none applies.
int modifierMode(bool alt, bool control, bool meta, bool shift, bool left, bool middle, bool right);

// The navigation pad's button under p: 1 Move, 2 Pan, 3 Dolly, 4 to 7 the
// single-axis pan and move halves; 0 for none.
int navigationButtonAt(int W, float s, const G3D::Vector2& p);
// The translate pad's button under p: 0 to 2 world X, Y, Z, 3 to 5 screen
// x, screen y, depth; -1 for none.
int translateButtonAt(int W, float s, const G3D::Vector2& p);
// The rotate pad's button under p: 0 to 2 Euler X, Y, Z, 3 to 5 camera X,
// Y, Z; -1 for none.
int rotateButtonAt(int W, float s, const G3D::Vector2& p);

// The areas that only light the pads up while the pointer is over them.
bool inNavigationHover(int W, float s, const G3D::Vector2& p);
bool inTranslateHover(int W, float s, const G3D::Vector2& p);
bool inRotateHover(int W, float s, const G3D::Vector2& p);

// One mouse move of a navigation gesture.
struct MouseStep {
    int overlayMode = 0;
    int modifierMode = 0;
    G3D::Vector2 current;
    G3D::Vector2 previous;
    int width = 0;
    int height = 0;
    // The overlay multiplier while overlayMode is set, else the cursor's.
    float mult = 1.0f;
};

// Moves, orbits, dollies or turns the camera by one step; true when the
// camera changed and the caller must mark the panel changed and repaint.
bool mouseStep(StageEntryCamera& camera, const MouseStep& step);

// The share of the distance to the look-at point (perspective) or of the
// orthographic width that one angle unit of the wheel keeps when scrolled
// up (0.999^120: a notch comes about 11% closer); scrolled down, the same
// step backwards (divided by that share).
constexpr float kWheelStepPerUnit = 0.999f;

// The wheel's step in angle units (eighths of a degree, 120 a notch) from
// an event's pixel delta and angle delta: a trackpad's pixel delta y counts
// as that many units; a sideways scroll is no step.
float wheelDelta(int pixelDeltaX, int pixelDeltaY, int angleDeltaX, int angleDeltaY);

// What a step of delta units multiplies the distance or width by.
float wheelFactor(float delta);

// Moves a perspective camera along its view towards the look-at point
// (delta > 0, wheel up) or away, or zooms an orthographic one in or out,
// by wheelFactor(delta), in a view W x H; true when the camera changed.
bool wheelStep(StageEntryCamera& camera, float delta, int W, int H);

} // namespace StageCameraNavigation
