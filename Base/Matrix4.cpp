#include "Base/Matrix4.h"

#include "Base/CoordinateFrame.h"

#include <algorithm>

namespace G3D {

Matrix4::Matrix4(const Matrix3& upper, const Vector3& translation) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            elt[i][j] = upper.elt[i][j];
        elt[i][3] = translation[i];
    }
}

Matrix4::Matrix4(const CoordinateFrame& frame) : Matrix4(frame.rotation, frame.translation) {}

Matrix4 Matrix4::translation(const Vector3& v) { return Matrix4(Matrix3::identity(), v); }

Matrix4 Matrix4::scale(const Vector3& s) { return Matrix4(Matrix3::fromDiagonal(s), Vector3::zero()); }

Matrix4 Matrix4::orthogonalProjection(float left, float right, float bottom, float top, float nearval, float farval,
                                      float upDirection) {
    const float x = 2.0f / (right - left);
    const float y = 2.0f / (top - bottom) * upDirection;
    const float z = -2.0f / (farval - nearval);
    const float tx = -(right + left) / (right - left);
    const float ty = -(top + bottom) / (top - bottom) * upDirection;
    const float tz = -(farval + nearval) / (farval - nearval);
    return Matrix4(x, 0, 0, tx, 0, y, 0, ty, 0, 0, z, tz, 0, 0, 0, 1);
}

void Matrix4::setColumn(int c, const Vector4& v) {
    for (int i = 0; i < 4; ++i)
        elt[i][c] = v[i];
}

void Matrix4::setRow(int r, const Vector4& v) {
    for (int j = 0; j < 4; ++j)
        elt[r][j] = v[j];
}

Matrix3 Matrix4::upper3x3() const {
    return Matrix3(elt[0][0], elt[0][1], elt[0][2], elt[1][0], elt[1][1], elt[1][2], elt[2][0], elt[2][1], elt[2][2]);
}

Matrix4 Matrix4::operator*(const Matrix4& m) const {
    Matrix4 r = zero();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.elt[i][j] += elt[i][k] * m.elt[k][j];
    return r;
}

Vector4 Matrix4::operator*(const Vector4& v) const {
    return Vector4(row(0).dot(v), row(1).dot(v), row(2).dot(v), row(3).dot(v));
}

Matrix4 Matrix4::operator*(float s) const {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.elt[i][j] = elt[i][j] * s;
    return r;
}

bool Matrix4::operator==(const Matrix4& m) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (elt[i][j] != m.elt[i][j])
                return false;
    return true;
}

Vector3 Matrix4::homoMul(const Vector3& v, float w) const {
    const Vector4 r = *this * Vector4(v, w);
    return r.w != 0.0f ? r.xyz() / r.w : r.xyz();
}

// The 3 x 3 minor without row r and column c.
static float minor3(const Matrix4& m, int r, int c) {
    float a[3][3];
    for (int i = 0, ii = 0; i < 4; ++i) {
        if (i == r)
            continue;
        for (int j = 0, jj = 0; j < 4; ++j) {
            if (j == c)
                continue;
            a[ii][jj++] = m.elt[i][j];
        }
        ++ii;
    }
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

static float cofactor(const Matrix4& m, int r, int c) { return ((r + c) % 2 == 0 ? 1.0f : -1.0f) * minor3(m, r, c); }

float Matrix4::determinant() const {
    float d = 0.0f;
    for (int j = 0; j < 4; ++j)
        d += elt[0][j] * cofactor(*this, 0, j);
    return d;
}

Matrix4 Matrix4::transpose() const {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.elt[i][j] = elt[j][i];
    return r;
}

Matrix4 Matrix4::inverse() const {
    const float det = determinant();
    if (det == 0.0f)
        return zero();
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.elt[j][i] = cofactor(*this, i, j) / det;
    return r;
}

float Matrix4::maxDifference(const Matrix4& m) const {
    float d = 0.0f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            d = std::max(d, std::fabs(elt[i][j] - m.elt[i][j]));
    return d;
}

Matrix4 Matrix4::normalMatrix() const {
    const Matrix3 a = upper3x3();
    Matrix3 c;
    float largest = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            c[i][j] = a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
            largest = std::max(largest, std::fabs(c[i][j]));
        }
    // A mirroring matrix has a negative determinant; its cofactors would
    // turn normals inwards.
    const float sign = a.determinant() < 0.0f ? -1.0f : 1.0f;
    const float k = largest > 0.0f ? sign / largest : 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            c[i][j] *= k;
    return Matrix4(c, Vector3::zero());
}

CoordinateFrame Matrix4::approxCoordinateFrame() const {
    Matrix3 r = upper3x3();
    r.orthonormalize();
    return CoordinateFrame(r, column(3).xyz());
}

void Matrix4::extractAndRemoveScalingAndShear(Vector3& scale, Vector3& shear) {
    const Matrix3 m = upper3x3();
    Vector3 c0 = m.column(0), c1 = m.column(1), c2 = m.column(2);

    scale.x = c0.length();
    if (scale.x > 0.0f)
        c0 /= scale.x;
    shear.x = c0.dot(c1);
    c1 -= c0 * shear.x;
    scale.y = c1.length();
    if (scale.y > 0.0f) {
        c1 /= scale.y;
        shear.x /= scale.y;
    }
    shear.y = c0.dot(c2);
    c2 -= c0 * shear.y;
    shear.z = c1.dot(c2);
    c2 -= c1 * shear.z;
    scale.z = c2.length();
    if (scale.z > 0.0f) {
        c2 /= scale.z;
        shear.y /= scale.z;
        shear.z /= scale.z;
    }
    // A mirroring input: put the reflection into the scale so Q stays a rotation.
    if (c0.dot(c1.cross(c2)) < 0.0f) {
        scale = -scale;
        c0 = -c0;
        c1 = -c1;
        c2 = -c2;
    }
    for (int i = 0; i < 3; ++i) {
        elt[i][0] = c0[i];
        elt[i][1] = c1[i];
        elt[i][2] = c2[i];
    }
}

} // namespace G3D
