#pragma once
// A perspective projection: near and far plane z (negative, in front of the
// eye looking down -z) and a field of view measured across the viewport's
// width (direction 0) or height (direction 1).

#include "Base/Matrix4.h"
#include "Base/Rect2D.h"

#include <cmath>

namespace G3D {

class Projection {
public:
    enum FOVDirection { HORIZONTAL = 0, VERTICAL = 1 };

    float nearPlaneZ() const { return m_nearPlaneZ; }
    float farPlaneZ() const { return m_farPlaneZ; }
    void setNearPlaneZ(float z) { m_nearPlaneZ = z; }
    void setFarPlaneZ(float z) { m_farPlaneZ = z; }

    float fieldOfViewAngle() const { return m_fieldOfView; }
    FOVDirection fieldOfViewDirection() const { return m_direction; }
    void setFieldOfViewAngle(float radians) { m_fieldOfView = radians; }
    void setFieldOfViewDirection(FOVDirection direction) { m_direction = direction; }
    void setFieldOfView(float radians, FOVDirection direction) {
        m_fieldOfView = radians;
        m_direction = direction;
    }

    // The OpenGL perspective matrix onto the cube [-1, 1]^3 for a viewport of
    // that aspect ratio. An empty viewport counts as square.
    Matrix4 getProjectUnitMatrix(const Rect2D& viewport) const;

private:
    float m_nearPlaneZ = -0.1f;
    float m_farPlaneZ = -1000.0f;
    float m_fieldOfView = 0.7853982f;
    FOVDirection m_direction = HORIZONTAL;
};

inline Matrix4 Projection::getProjectUnitMatrix(const Rect2D& viewport) const {
    const float w = viewport.width() > 0.0f ? viewport.width() : 1.0f;
    const float h = viewport.height() > 0.0f ? viewport.height() : 1.0f;
    const float t = std::tan(m_fieldOfView * 0.5f);
    float sx, sy;
    if (m_direction == HORIZONTAL) {
        sx = 1.0f / t;
        sy = sx * w / h;
    } else {
        sy = 1.0f / t;
        sx = sy * h / w;
    }
    const float n = -m_nearPlaneZ;
    const float f = -m_farPlaneZ;
    return Matrix4(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, -(f + n) / (f - n), -2.0f * f * n / (f - n), 0, 0, -1, 0);
}

} // namespace G3D
