#pragma once
// A half-line from origin along a unit direction.

#include "Base/Vector3.h"

namespace G3D {

class Ray {
public:
    Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction) : m_origin(origin), m_direction(direction) {}
    const Vector3& origin() const { return m_origin; }
    const Vector3& direction() const { return m_direction; }

private:
    Vector3 m_origin;
    Vector3 m_direction = Vector3(0, 0, -1);
};

} // namespace G3D
