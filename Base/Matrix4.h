#pragma once
// A 4 x 4 float matrix stored row by row, acting on column vectors (M * p;
// in A * B, B acts first). The translation sits in the last column.

#include "Base/Matrix3.h"
#include "Base/Vector4.h"

namespace G3D {

class CoordinateFrame;

class Matrix4 {
public:
    float elt[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    // The identity.
    constexpr Matrix4() = default;
    constexpr Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
                      float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : elt{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}
    // Upper 3 x 3 = upper, last column = (translation, 1), bottom row (0, 0, 0, 1).
    Matrix4(const Matrix3& upper, const Vector3& translation);
    explicit Matrix4(const CoordinateFrame& frame);

    static constexpr Matrix4 identity() { return Matrix4(); }
    static constexpr Matrix4 zero() { return Matrix4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
    static Matrix4 translation(const Vector3& v);
    static Matrix4 translation(float x, float y, float z) { return translation(Vector3(x, y, z)); }
    static Matrix4 scale(const Vector3& s);
    static Matrix4 scale(float s) { return scale(Vector3(s, s, s)); }

    // The orthographic projection of the box [left, right] x [bottom, top]
    // x [-near, -far] (camera looking down -z) onto the cube [-1, 1]^3.
    // upDirection +1 gives the OpenGL (glOrtho) matrix; -1 mirrors y, for
    // targets whose rows run top down.
    static Matrix4 orthogonalProjection(float left, float right, float bottom, float top, float nearval, float farval,
                                        float upDirection = -1.0f);

    float* operator[](int row) { return elt[row]; }
    const float* operator[](int row) const { return elt[row]; }
    Vector4 column(int c) const { return Vector4(elt[0][c], elt[1][c], elt[2][c], elt[3][c]); }
    Vector4 row(int r) const { return Vector4(elt[r][0], elt[r][1], elt[r][2], elt[r][3]); }
    void setColumn(int c, const Vector4& v);
    void setRow(int r, const Vector4& v);
    Matrix3 upper3x3() const;

    Matrix4 operator*(const Matrix4& m) const;
    Vector4 operator*(const Vector4& v) const;
    Matrix4 operator*(float s) const;
    bool operator==(const Matrix4& m) const;
    bool operator!=(const Matrix4& m) const { return !(*this == m); }

    // The point (v, w) mapped and divided by the resulting w (no division
    // when that w is 0).
    Vector3 homoMul(const Vector3& v, float w) const;
    Vector3 transformPoint(const Vector3& p) const { return (*this * Vector4(p, 1.0f)).xyz(); }

    float determinant() const;
    Matrix4 transpose() const;
    // The inverse; a singular matrix (determinant exactly 0) gives the zero matrix.
    Matrix4 inverse() const;
    float maxDifference(const Matrix4& m) const;

    // The matrix that carries object-space normals to world space for this
    // object-to-world matrix: the cofactors of the upper 3 x 3 (its inverse
    // transpose up to a positive factor, defined even for a zero scale),
    // divided by their largest magnitude; zero translation. Normals through
    // it need normalising.
    Matrix4 normalMatrix() const;

    // The rigid frame nearest this matrix: the orthonormalised upper 3 x 3 and
    // the translation column. Scale and shear are dropped.
    CoordinateFrame approxCoordinateFrame() const;

    // Splits the upper 3 x 3 into Q * U by Gram-Schmidt on its columns, Q a
    // rotation (determinant +1) and U upper triangular: scale receives U's
    // diagonal (negated when the input mirrors), shear the off-diagonal terms
    // (xy, xz, yz) relative to the scale. The upper 3 x 3 is replaced by Q;
    // the translation column is kept. A zero column yields a zero scale and is
    // left as it is.
    void extractAndRemoveScalingAndShear(Vector3& scale, Vector3& shear);
};

} // namespace G3D
