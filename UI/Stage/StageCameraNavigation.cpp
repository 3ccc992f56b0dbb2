/*
 * Turns pointer positions, modifier keys, mouse moves and wheel deltas into pad buttons,
 * navigation modes and camera changes. The hit tests are pure arithmetic on the view width and
 * pixel ratio and touch no camera. Mouse and wheel steps share one pattern: check the camera and
 * view size, snapshot the camera, read its frame once, write the new values by camera type, then
 * keep them only if they are finite. Where a step re-aims the camera, translation and rotation
 * must be written after the look-at point.
 */
#include "UI/Stage/StageCameraNavigation.h"

#include "Base/Camera.h"
#include "Base/Matrix4.h"
#include "Core/StageEntryCamera.h"
#include "UI/Stage/StageCameraState.h"

#include <cmath>

namespace StageCameraNavigation {

namespace {

// The truncation toward zero that every pad edge is measured with.
int trunc(float v) { return int(v); }

// Both ends are excluded, so a pointer exactly on the edge shared by two rows hits neither of
// them.
bool between(float v, int low, int high) { return float(low) < v && v < float(high); }

// Which button of a translate or rotate row: the triangle below the
// diagonal from the row's top left to its bottom right is the first.
int rowButton(float x, float y, int left, float width, int top, float height, int row) {
    // u and t run from 0 to 1 across and down the row. In a 36 x 40 row, the point 10 right and 30
    // down gives u = 0.28, t = 0.75 and returns row; 30 right and 10 down returns row + 3, as does
    // a tie.
    const float u = (x - float(left)) / width;
    const float t = (y - float(top)) / height;
    return t > u ? row : row + 3;
}

// Translate and rotate pads: three rows of (top edge, bottom edge, height).
struct PadRow {
    int top;
    int bottom;
    float height;
};

// Finds the column first, then the row. With W = 800 and s = 1 the column lies between x = 749 and
// 785.
int padButtonAt(int W, float s, const G3D::Vector2& p, const PadRow (&rows)[3]) {
    const int left = trunc(float(W) - 51.0f * s);
    if (!between(p.x, left, trunc(float(W) - 15.0f * s)))
        return -1;
    for (int row = 0; row < 3; ++row)
        if (between(p.y, rows[row].top, rows[row].bottom))
            return rowButton(p.x, p.y, left, 36.0f * s, rows[row].top, rows[row].height, row);
    return -1;
}

} // namespace

// The order settles overlaps: plain left comes last, since Control or Shift with left would
// otherwise start mode 2, and Shift wins over Control.
int modifierMode(bool alt, bool control, bool meta, bool shift, bool left, bool middle, bool right) {
    if (!alt)
        return 0;
    if (right || (meta && left) || (shift && left))
        return 3;
    if (middle || (control && left))
        return 1;
    if (left)
        return 2;
    return 0;
}

// With W = 800 and s = 1 the pad spans x 737 to 785, and its rows are split at y = 18, 68, 115,
// 161, 186 and 211. The last two rows are halved at x = 761, which itself counts as left.
int navigationButtonAt(int W, float s, const G3D::Vector2& p) {
    const int left = trunc(float(W) - 63.0f * s);
    if (!between(p.x, left, trunc(float(W) - 15.0f * s)))
        return 0;
    const float D = float(trunc(15.0f * s));
    const auto row = [&](float top, float bottom) { return between(p.y, trunc(top * s + D), trunc(bottom * s + D)); };
    const bool leftHalf = p.x <= float(left) + 24.0f * s;
    if (row(3, 53))
        return 2;
    if (row(53, 100))
        return 1;
    if (row(100, 146))
        return 3;
    if (row(146, 171))
        return leftHalf ? 4 : 5;
    if (row(171, 196))
        return leftHalf ? 6 : 7;
    return 0;
}

// At s = 1 the rows run from y = 226 to 265, 265 to 300 and 300 to 339; the rotate pad's begin at
// 351.
int translateButtonAt(int W, float s, const G3D::Vector2& p) {
    const int c = trunc(225.0f * s);
    const PadRow rows[3] = {{trunc(s) + c, trunc(40.0f * s) + c, 40.0f * s},
                            {trunc(40.0f * s) + c, trunc(75.0f * s) + c, 35.0f * s},
                            {trunc(75.0f * s) + c, trunc(114.0f * s) + c, 39.0f * s}};
    return padButtonAt(W, s, p, rows);
}

int rotateButtonAt(int W, float s, const G3D::Vector2& p) {
    const float c = float(trunc(350.0f * s));
    const PadRow rows[3] = {{trunc(s + c), trunc(40.0f * s + c), 40.0f * s},
                            {trunc(40.0f * s + c), trunc(75.0f * s + c), 35.0f * s},
                            {trunc(75.0f * s + c), trunc(114.0f * s + c), 39.0f * s}};
    return padButtonAt(W, s, p, rows);
}

// The hover areas have edges of their own: at W = 800 and s = 1 this one spans x 732 to 780 and y
// 21 to 217, so changing the press edges does not move it.
bool inNavigationHover(int W, float s, const G3D::Vector2& p) {
    const float top = float(trunc(20.0f * s));
    return between(p.x, trunc(float(W) - 68.0f * s), trunc(float(W) - 20.0f * s)) &&
           between(p.y, trunc(s + top), trunc(197.0f * s + top));
}

bool inTranslateHover(int W, float s, const G3D::Vector2& p) {
    const float top = float(trunc(235.0f * s));
    return between(p.x, trunc(float(W) - 56.0f * s), trunc(float(W) - 20.0f * s)) &&
           between(p.y, trunc(s + top), trunc(112.0f * s + top));
}

bool inRotateHover(int W, float s, const G3D::Vector2& p) {
    const float top = float(trunc(365.0f * s));
    return between(p.x, trunc(float(W) - 56.0f * s), trunc(float(W) - 20.0f * s)) &&
           between(p.y, trunc(s + top), trunc(112.0f * s + top));
}

namespace {

// Slides the camera and its look-at point together in the view plane by
// d along the frame's right and up vectors, keeping the rotation.
void slide(StageEntryCamera& camera, const G3D::CoordinateFrame& F, const G3D::Vector2& d) {
    const G3D::Vector3 L = camera.cameraLookAtPos();
    const G3D::Vector3 L2 = L + F.rightVector() * d.x + F.upVector() * d.y;
    const G3D::Vector3 T2 = L2 + (F.translation - L);
    // Re-aiming may turn the camera, so the wanted translation and the old rotation are written
    // after it.
    camera.setCameraLookAtPos(L2, true, true, G3D::Vector3::unitY());
    camera.setTranslation(T2, false);
    camera.setRotation(F.rotation, false);
}

bool orthographicStep(StageEntryCamera& camera, const G3D::CoordinateFrame& F, float dx, float dy, float W,
                      bool move, bool dolly, float mult) {
    const float ow = camera.cameraOrthographicWidth;
    if (move) {
        // The view's W pixels show ow world units: at ow = 20 and W = 800, a drag of 40 pixels
        // right slides the camera 1 unit left, so the scene follows the pointer. Height uses the
        // same scale, hence W for dy too.
        slide(camera, F, G3D::Vector2(-dx / W * ow * mult, dy / W * ow * mult));
        return true;
    }
    if (dolly) {
        float g = std::sqrt(dx * dx + dy * dy);
        // The drag's length sets the amount and the sign of dx the direction. At W = 800 and mult
        // 1, 40 pixels right gives a factor of 0.9, which zooms in.
        if (dx > 0.0f)
            g = -g;
        camera.cameraOrthographicWidth = ow * (1.0f + mult * g / (W * 0.5f));
        return true;
    }
    return false;
}

// Turns the camera on the spot: the look-at point swings about the camera position by the same
// matrix as the rotation. It is set without re-aiming, which would replace the rotation just
// written. At mult 1, 300 pixels make one radian.
void axisPan(StageEntryCamera& camera, float dx, float dy, float mult) {
    const float k = 300.0f / mult;
    const float rx = -dx / k;
    const float ry = dy / k;
    if (ry != 0.0f) {
        const G3D::Matrix3 M = G3D::Matrix3::fromEulerAnglesXYZ(0.0f, ry, 0.0f);
        G3D::Matrix3 Q;
        camera.rotation(Q);
        const G3D::Vector3 T = camera.translation();
        const G3D::Vector3 L = camera.cameraLookAtPos();
        camera.setRotation(M * Q, false);
        camera.setCameraLookAtPos(M * (L - T) + T, false, true, G3D::Vector3::unitY());
    }
    if (rx != 0.0f) {
        // Read again, because the turn above may have changed the rotation and the look-at point.
        G3D::Matrix3 Q;
        camera.rotation(Q);
        const G3D::Vector3 T = camera.translation();
        const G3D::Vector3 L = camera.cameraLookAtPos();
        // Horizontal axis across the view. Its length is below 1 when the camera is pitched, so it
        // does not go to fromUnitAxisAngle.
        const G3D::Vector3 axis = Q.column(2).cross(G3D::Vector3::unitY());
        const G3D::Matrix3 M = G3D::Matrix3::fromAxisAngle(axis, rx);
        camera.setRotation(M * Q, false);
        camera.setCameraLookAtPos(M * (L - T) + T, false, true, G3D::Vector3::unitY());
    }
}

// Orbits the camera about its look-at point: the mouse's x turns about
// world up, its y about the camera's right vector.
void orbit(StageEntryCamera& camera, G3D::CoordinateFrame F, float dx, float dy, float mult) {
    const float k = 300.0f / mult;
    const G3D::Vector2 a(-dx / k, -dy / k);
    const G3D::Vector3 L = camera.cameraLookAtPos();
    const G3D::Vector3 r = F.rightVector().direction();
    // Moving the look-at point to the origin makes the turn an orbit about it; it is added back
    // below. F is a copy, so the caller's frame is untouched.
    F.translation = F.translation - L;
    // The right-hand factor acts first: pitch about the current right vector, then yaw about world
    // up, which keeps a level horizon level.
    const G3D::Matrix3 A =
        G3D::Matrix3::fromUnitAxisAngle(G3D::Vector3(0, 1, 0), a.x) * G3D::Matrix3::fromUnitAxisAngle(r, a.y);
    G3D::CoordinateFrame F2 = (G3D::Matrix4(A, G3D::Vector3()) * G3D::Matrix4(F)).approxCoordinateFrame();
    F2.translation = F2.translation + L;
    camera.setTranslation(F2.translation, false);
    camera.setRotation(F2.rotation, false);
}

bool perspectiveStep(StageEntryCamera& camera, const G3D::CoordinateFrame& F, float dx, float dy, float W, float H,
                     bool axisPanning, bool pan, bool move, bool dolly, float mult) {
    const float fov = camera.camera()->projection().fieldOfViewAngle();
    const float dist = (F.translation - camera.cameraLookAtPos()).length();
    if (axisPanning) {
        axisPan(camera, dx, dy, mult);
        return true;
    }
    if (pan) {
        orbit(camera, F, dx, dy, mult);
        return true;
    }
    if (move) {
        G3D::Vector2 d(-dx * 1.5f * mult, dy * 1.5f * mult);
        d.x = std::fabs(dist / std::tan(fov * H / W)) * (d.x / W) * 0.5f;
        d.y = std::fabs(dist / std::tan(fov)) * (d.y / H) * 0.5f;
        slide(camera, F, d);
        return true;
    }
    if (dolly) {
        float g = std::sqrt(dx * dx + dy * dy);
        if (dx < 0.0f)
            g = -g;
        // The step is proportional to the distance, so it shrinks as the camera nears the look-at
        // point, which stays where it is.
        const float step = std::fabs(dist / std::tan(fov)) * mult * g / H;
        camera.setTranslation(F.translation + F.lookVector() * step, false);
        camera.setRotation(F.rotation, false);
        return true;
    }
    return false;
}

} // namespace

bool mouseStep(StageEntryCamera& camera, const MouseStep& step) {
    if (!camera.camera() || step.width <= 0 || step.height <= 0)
        return false;
    const auto either = [&](int mode) { return step.overlayMode == mode || step.modifierMode == mode; };
    G3D::Vector2 c = step.current;
    G3D::Vector2 p = step.previous;
    // Mode 4 feeds sideways motion into dy, which axisPan turns about world Y: x going from 100 to
    // 130 gives dx = 0, dy = 30 and, at mult 1, a turn of 0.1 radian. Mode 5 feeds vertical motion
    // into dx for the tilt.
    if (either(4)) {
        c.y = c.x;
        p.y = p.x;
        c.x = p.x = 0.0f;
    }
    if (either(5)) {
        c.x = c.y;
        p.x = p.y;
        c.y = p.y = 0.0f;
    }
    if (either(6))
        c.y = p.y = 0.0f;
    if (either(7))
        c.x = p.x = 0.0f;
    const float dx = c.x - p.x;
    const float dy = c.y - p.y;
    const bool move = either(1) || either(6) || either(7);
    const bool pan = either(2);
    const bool axisPanning = either(4) || either(5);
    const bool dolly = either(3);

    const StageCameraState before = StageCameraState::of(camera);
    const G3D::CoordinateFrame F = camera.camera()->frame();
    const float W = float(step.width);
    const float H = float(step.height);
    bool changed = false;
    if (camera.cameraType == StageEntryCameraTypeOrthographic)
        changed = orthographicStep(camera, F, dx, dy, W, move, dolly, step.mult);
    else if (camera.cameraType == StageEntryCameraTypePerspective)
        changed = perspectiveStep(camera, F, dx, dy, W, H, axisPanning, pan, move, dolly, step.mult);
    return changed && StageCameraState::keepIfFinite(camera, before);
}

// Any pixel delta takes precedence, so (12, 0) gives 0 even when the angle delta is not 0.
float wheelDelta(int pixelDeltaX, int pixelDeltaY, int, int angleDeltaY) {
    if (pixelDeltaX != 0 || pixelDeltaY != 0)
        return float(pixelDeltaY);
    return float(angleDeltaY);
}

// A delta of 120 gives about 0.887, -120 about 1.127 and 0 exactly 1; opposite deltas cancel out.
float wheelFactor(float delta) { return float(std::pow(double(kWheelStepPerUnit), double(delta))); }

bool wheelStep(StageEntryCamera& camera, float delta, int W, int H) {
    if (!camera.camera() || W <= 0 || H <= 0)
        return false;
    const StageCameraState before = StageCameraState::of(camera);
    const float factor = wheelFactor(delta);
    if (camera.cameraType == StageEntryCameraTypeOrthographic) {
        camera.cameraOrthographicWidth *= factor;
    } else if (camera.cameraType == StageEntryCameraTypePerspective) {
        // Along the view by the part of the distance to the look-at point
        // that the factor takes away, so steps shrink near it and never
        // carry the camera past it.
        const G3D::CoordinateFrame F = camera.camera()->frame();
        const float dist = (F.translation - camera.cameraLookAtPos()).length();
        // From distance 10, a delta of 120 moves the camera about 1.13 forward and leaves 8.87.
        camera.setTranslation(F.translation + F.lookVector() * (dist * (1.0f - factor)), false);
        camera.setRotation(F.rotation, false);
    } else {
        return false;
    }
    return StageCameraState::keepIfFinite(camera, before);
}

} // namespace StageCameraNavigation
