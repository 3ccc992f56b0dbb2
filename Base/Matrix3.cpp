#include "Base/Matrix3.h"

#include <algorithm>

namespace G3D {

Matrix3 Matrix3::fromColumns(const Vector3& c0, const Vector3& c1, const Vector3& c2) {
    Matrix3 m;
    m.setColumn(0, c0);
    m.setColumn(1, c1);
    m.setColumn(2, c2);
    return m;
}

Matrix3 Matrix3::fromRows(const Vector3& r0, const Vector3& r1, const Vector3& r2) {
    Matrix3 m;
    m.setRow(0, r0);
    m.setRow(1, r1);
    m.setRow(2, r2);
    return m;
}

Matrix3 Matrix3::fromDiagonal(const Vector3& d) { return Matrix3(d.x, 0, 0, 0, d.y, 0, 0, 0, d.z); }

void Matrix3::setColumn(int c, const Vector3& v) {
    elt[0][c] = v.x;
    elt[1][c] = v.y;
    elt[2][c] = v.z;
}

void Matrix3::setRow(int r, const Vector3& v) {
    elt[r][0] = v.x;
    elt[r][1] = v.y;
    elt[r][2] = v.z;
}

Matrix3 Matrix3::operator*(const Matrix3& m) const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.elt[i][j] = elt[i][0] * m.elt[0][j] + elt[i][1] * m.elt[1][j] + elt[i][2] * m.elt[2][j];
    return r;
}

Vector3 Matrix3::operator*(const Vector3& v) const { return Vector3(row(0).dot(v), row(1).dot(v), row(2).dot(v)); }

Matrix3 Matrix3::operator*(float s) const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.elt[i][j] = elt[i][j] * s;
    return r;
}

Matrix3 Matrix3::operator+(const Matrix3& m) const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.elt[i][j] = elt[i][j] + m.elt[i][j];
    return r;
}

Matrix3 Matrix3::operator-(const Matrix3& m) const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.elt[i][j] = elt[i][j] - m.elt[i][j];
    return r;
}

bool Matrix3::operator==(const Matrix3& m) const {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (elt[i][j] != m.elt[i][j])
                return false;
    return true;
}

float Matrix3::determinant() const { return row(0).dot(row(1).cross(row(2))); }

Matrix3 Matrix3::transpose() const { return fromRows(column(0), column(1), column(2)); }

Matrix3 Matrix3::inverse(float tolerance) const {
    const float det = determinant();
    if (std::fabs(det) <= tolerance)
        return zero();
    // The adjugate's rows are the cross products of the columns.
    const Vector3 c0 = column(0), c1 = column(1), c2 = column(2);
    return fromRows(c1.cross(c2), c2.cross(c0), c0.cross(c1)) * (1.0f / det);
}

void Matrix3::orthonormalize() {
    Vector3 c0 = column(0).direction();
    Vector3 c1 = column(1);
    c1 = (c1 - c0 * c0.dot(c1)).direction();
    Vector3 c2 = column(2);
    c2 = (c2 - c0 * c0.dot(c2) - c1 * c1.dot(c2)).direction();
    setColumn(0, c0);
    setColumn(1, c1);
    setColumn(2, c2);
}

float Matrix3::maxDifference(const Matrix3& m) const {
    float d = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            d = std::max(d, std::fabs(elt[i][j] - m.elt[i][j]));
    return d;
}

Matrix3 Matrix3::fromAxisAngle(const Vector3& axis, float angle) {
    const Vector3 u = axis.direction();
    if (u.isZero())
        return identity();
    return fromUnitAxisAngle(u, angle);
}

Matrix3 Matrix3::fromUnitAxisAngle(const Vector3& u, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    return Matrix3(t * u.x * u.x + c, t * u.x * u.y - s * u.z, t * u.x * u.z + s * u.y, t * u.x * u.y + s * u.z,
                   t * u.y * u.y + c, t * u.y * u.z - s * u.x, t * u.x * u.z - s * u.y, t * u.y * u.z + s * u.x,
                   t * u.z * u.z + c);
}

Matrix3 Matrix3::fromFromTo(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.direction();
    const Vector3 b = to.direction();
    if (a.isZero() || b.isZero())
        return identity();
    const Vector3 axis = a.cross(b);
    const float sinAngle = axis.length();
    const float cosAngle = a.dot(b);
    if (sinAngle < 1e-7f) {
        if (cosAngle > 0.0f)
            return identity();
        // Opposite directions: half a turn about any axis perpendicular to a.
        Vector3 helper = std::fabs(a.x) < 0.9f ? Vector3::unitX() : Vector3::unitY();
        return fromUnitAxisAngle(a.cross(helper).direction(), static_cast<float>(M_PI));
    }
    return fromUnitAxisAngle(axis / sinAngle, std::atan2(sinAngle, cosAngle));
}

Matrix3 Matrix3::fromLookDirection(const Vector3& look, const Vector3& up) {
    const Vector3 back = -look.direction();
    if (back.isZero())
        return identity();
    Vector3 right = up.cross(back);
    if (right.length() < 1e-6f)
        right = Vector3::unitZ().cross(back);
    if (right.length() < 1e-6f)
        right = Vector3::unitX().cross(back);
    right = right.direction();
    return fromColumns(right, back.cross(right), back);
}

Matrix3 Matrix3::fromFromToWithUp(const Vector3& from, const Vector3& to, const Vector3& up) {
    if (from.direction().isZero() || to.direction().isZero())
        return identity();
    return fromLookDirection(to, up) * fromLookDirection(from, up).transpose();
}

Matrix3 Matrix3::rotationX(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Matrix3(1, 0, 0, 0, c, -s, 0, s, c);
}

Matrix3 Matrix3::rotationY(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Matrix3(c, 0, s, 0, 1, 0, -s, 0, c);
}

Matrix3 Matrix3::rotationZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Matrix3(c, -s, 0, s, c, 0, 0, 0, 1);
}

static Matrix3 axisRotation(int axis, float a) {
    return axis == 0 ? Matrix3::rotationX(a) : (axis == 1 ? Matrix3::rotationY(a) : Matrix3::rotationZ(a));
}

Matrix3 Matrix3::fromEulerAngles(int i, int j, int k, float a, float b, float c) {
    return axisRotation(i, a) * axisRotation(j, b) * axisRotation(k, c);
}

// For M = Ri(a) Rj(b) Rk(c) with (i, j, k) a permutation of the axes and s = +1
// for the cyclic orders (XYZ, YZX, ZXY), -1 for the others:
//   M[i][k] = s sin b,  M[j][k] = -s sin a cos b,  M[k][k] = cos a cos b,
//   M[i][j] = -s cos b sin c,  M[i][i] = cos b cos c.
// At cos b = 0 with c = 0: M[k][j] = s sin a, M[j][j] = cos a.
bool Matrix3::toEulerAngles(int i, int j, int k, float& a, float& b, float& c) const {
    const float s = ((j - i + 3) % 3 == 1) ? 1.0f : -1.0f;
    const float sinB = std::clamp(s * elt[i][k], -1.0f, 1.0f);
    b = std::asin(sinB);
    if (std::fabs(sinB) < 1.0f - 1e-6f) {
        a = std::atan2(-s * elt[j][k], elt[k][k]);
        c = std::atan2(-s * elt[i][j], elt[i][i]);
        return true;
    }
    c = 0.0f;
    a = std::atan2(s * elt[k][j], elt[j][j]);
    return false;
}

Matrix3 Matrix3::fromEulerAnglesXYZ(float x, float y, float z) { return fromEulerAngles(0, 1, 2, x, y, z); }
Matrix3 Matrix3::fromEulerAnglesXZY(float x, float z, float y) { return fromEulerAngles(0, 2, 1, x, z, y); }
Matrix3 Matrix3::fromEulerAnglesYXZ(float y, float x, float z) { return fromEulerAngles(1, 0, 2, y, x, z); }
Matrix3 Matrix3::fromEulerAnglesYZX(float y, float z, float x) { return fromEulerAngles(1, 2, 0, y, z, x); }
Matrix3 Matrix3::fromEulerAnglesZXY(float z, float x, float y) { return fromEulerAngles(2, 0, 1, z, x, y); }
Matrix3 Matrix3::fromEulerAnglesZYX(float z, float y, float x) { return fromEulerAngles(2, 1, 0, z, y, x); }

bool Matrix3::toEulerAnglesXYZ(float& x, float& y, float& z) const { return toEulerAngles(0, 1, 2, x, y, z); }
bool Matrix3::toEulerAnglesXZY(float& x, float& z, float& y) const { return toEulerAngles(0, 2, 1, x, z, y); }
bool Matrix3::toEulerAnglesYXZ(float& y, float& x, float& z) const { return toEulerAngles(1, 0, 2, y, x, z); }
bool Matrix3::toEulerAnglesYZX(float& y, float& z, float& x) const { return toEulerAngles(1, 2, 0, y, z, x); }
bool Matrix3::toEulerAnglesZXY(float& z, float& x, float& y) const { return toEulerAngles(2, 0, 1, z, x, y); }
bool Matrix3::toEulerAnglesZYX(float& z, float& y, float& x) const { return toEulerAngles(2, 1, 0, z, y, x); }

} // namespace G3D
