#pragma once
// A 3 x 3 float matrix stored row by row, acting on column vectors (M * v;
// in A * B, B acts first). Rotations are right-handed.
//
// Euler angles: fromEulerAnglesABC(a, b, c) = RA(a) * RB(b) * RC(c), the axis
// rotations multiplied in the letter order (so RC acts on a point first).
// toEulerAnglesABC is its inverse for an orthonormal rotation: composing the
// returned angles with fromEulerAnglesABC gives the matrix back, with the
// middle angle b in [-pi/2, pi/2] and a, c in (-pi, pi]. At gimbal lock (b =
// +-pi/2, where only a +- c is determined) it returns c = 0 and puts the whole
// turn into a, and answers false; elsewhere it answers true.

#include "Base/Vector3.h"

namespace G3D {

class Matrix3 {
public:
    float elt[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    // The identity.
    constexpr Matrix3() = default;
    constexpr Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
        : elt{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}

    static constexpr Matrix3 identity() { return Matrix3(); }
    static constexpr Matrix3 zero() { return Matrix3(0, 0, 0, 0, 0, 0, 0, 0, 0); }
    static Matrix3 fromColumns(const Vector3& c0, const Vector3& c1, const Vector3& c2);
    static Matrix3 fromRows(const Vector3& r0, const Vector3& r1, const Vector3& r2);
    static Matrix3 fromDiagonal(const Vector3& d);

    float* operator[](int row) { return elt[row]; }
    const float* operator[](int row) const { return elt[row]; }
    Vector3 column(int c) const { return Vector3(elt[0][c], elt[1][c], elt[2][c]); }
    Vector3 row(int r) const { return Vector3(elt[r][0], elt[r][1], elt[r][2]); }
    void setColumn(int c, const Vector3& v);
    void setRow(int r, const Vector3& v);

    Matrix3 operator*(const Matrix3& m) const;
    Vector3 operator*(const Vector3& v) const;
    Matrix3 operator*(float s) const;
    Matrix3 operator+(const Matrix3& m) const;
    Matrix3 operator-(const Matrix3& m) const;
    bool operator==(const Matrix3& m) const;
    bool operator!=(const Matrix3& m) const { return !(*this == m); }

    float determinant() const;
    Matrix3 transpose() const;
    // The inverse; a matrix whose determinant is within tolerance of zero
    // gives the zero matrix.
    Matrix3 inverse(float tolerance = 1e-6f) const;
    // Gram-Schmidt on the columns, first column first: the result is
    // orthonormal whenever the columns are independent.
    void orthonormalize();
    // Largest absolute difference between corresponding elements.
    float maxDifference(const Matrix3& m) const;

    // Rotation by angle radians about axis (made unit here; a zero axis gives
    // the identity).
    static Matrix3 fromAxisAngle(const Vector3& axis, float angle);
    static Matrix3 fromUnitAxisAngle(const Vector3& unitAxis, float angle);
    // The shortest rotation turning direction from into direction to.
    static Matrix3 fromFromTo(const Vector3& from, const Vector3& to);
    // A rotation turning from into to that adds no roll: the result maps the
    // upright frame looking along from (with up) onto the upright frame
    // looking along to.
    static Matrix3 fromFromToWithUp(const Vector3& from, const Vector3& to, const Vector3& up);
    // The upright viewing rotation: columns right, up, back (-look), with
    // right = up x back. When look is parallel to up, +z and then +x stand in
    // for up. A zero look gives the identity.
    static Matrix3 fromLookDirection(const Vector3& look, const Vector3& up);

    static Matrix3 rotationX(float a);
    static Matrix3 rotationY(float a);
    static Matrix3 rotationZ(float a);

    static Matrix3 fromEulerAnglesXYZ(float x, float y, float z);
    static Matrix3 fromEulerAnglesXZY(float x, float z, float y);
    static Matrix3 fromEulerAnglesYXZ(float y, float x, float z);
    static Matrix3 fromEulerAnglesYZX(float y, float z, float x);
    static Matrix3 fromEulerAnglesZXY(float z, float x, float y);
    static Matrix3 fromEulerAnglesZYX(float z, float y, float x);

    bool toEulerAnglesXYZ(float& x, float& y, float& z) const;
    bool toEulerAnglesXZY(float& x, float& z, float& y) const;
    bool toEulerAnglesYXZ(float& y, float& x, float& z) const;
    bool toEulerAnglesYZX(float& y, float& z, float& x) const;
    bool toEulerAnglesZXY(float& z, float& x, float& y) const;
    bool toEulerAnglesZYX(float& z, float& y, float& x) const;

private:
    static Matrix3 fromEulerAngles(int i, int j, int k, float a, float b, float c);
    bool toEulerAngles(int i, int j, int k, float& a, float& b, float& c) const;
};

inline Vector3 operator*(const Vector3& v, const Matrix3& m) {
    return Vector3(v.dot(m.column(0)), v.dot(m.column(1)), v.dot(m.column(2)));
}

} // namespace G3D
