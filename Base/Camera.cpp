/*
 * Points go from world to viewport through one matrix and back through its inverse, so project()
 * and unproject() must keep mirrored formulas. Depth runs from 0 to 1 between them.
 */
#include "Base/Camera.h"

#include "Base/Matrix4.h"

namespace G3D {

namespace {

Matrix4 worldToScreen(const Camera& camera, const Rect2D& viewport) {
    return camera.projection().getProjectUnitMatrix(viewport) * Matrix4(camera.frame().inverse());
}

} // namespace

Vector3 Camera::project(const Vector3& point, const Rect2D& viewport) const {
    const Vector4 clip = worldToScreen(*this, viewport) * Vector4(point, 1.0f);
    // Dividing by such a w would fail or flip the signs.
    if (clip.w <= 0.0f)
        return Vector3::inf();
    const float nx = clip.x / clip.w;
    const float ny = clip.y / clip.w;
    const float nz = clip.z / clip.w;
    // Height is flipped because y grows downwards: in an 800 by 600 viewport at the origin, nx =
    // ny = 0.5 gives (600, 150).
    return Vector3(viewport.x0() + (nx + 1.0f) * 0.5f * viewport.width(),
                   viewport.y0() + (1.0f - ny) * 0.5f * viewport.height(), (nz + 1.0f) * 0.5f);
}

Vector3 Camera::unproject(const Vector3& v, const Rect2D& viewport) const {
    const float nx = (v.x - viewport.x0()) / viewport.width() * 2.0f - 1.0f;
    const float ny = 1.0f - (v.y - viewport.y0()) / viewport.height() * 2.0f;
    const float nz = v.z * 2.0f - 1.0f;
    const Vector4 world = worldToScreen(*this, viewport).inverse() * Vector4(nx, ny, nz, 1.0f);
    if (world.w == 0.0f)
        return Vector3::inf();
    return Vector3(world.x / world.w, world.y / world.w, world.z / world.w);
}

Ray Camera::worldRay(float x, float y, const Rect2D& viewport) const {
    // Depth 0 only fixes the direction; the ray itself starts at the eye.
    const Vector3 onNear = unproject(Vector3(x, y, 0.0f), viewport);
    const Vector3 eye = frame().translation;
    return Ray(eye, (onNear - eye).direction());
}

} // namespace G3D
