#pragma once
// A 3 x 3 single-precision matrix placing and deforming things in the canvas
// plane: layer transforms and distorts (affine and projective), text layer
// placement, radial blur samples and the canvas view's layer transform.
//
// Elements are stored row-major; points are column vectors, so a point maps
// through the rows and row 2 is the projective row (0, 0, 1 when affine).
// A x B applies B first.

#include "Base/Matrix2.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"

#include <string>

namespace G3D {

class Any;
class BinaryInput;
class BinaryOutput;

// False when dividing row by scale would overflow a float: |scale| < 1 and a
// component of row is at least |scale| times the largest float.
bool checkForZeroScaleInRow(const float& scale, const Vector2& row);

class Matrix2D {
public:
    // The all-zero matrix, not the identity.
    Matrix2D();
    // Nine elements, row-major.
    Matrix2D(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22);
    explicit Matrix2D(const float* rowMajor9);
    // Nine values, row-major, converted to float.
    explicit Matrix2D(const double* rowMajor9);
    // Rows (L00, L01, tx), (L10, L11, ty), (0, 0, 1).
    Matrix2D(const Matrix2& linear, const Vector2& translation);
    // From the value toAny writes: an array named "Matrix2D" of nine numbers.
    // Raises Any::ParseError for another name, type or size.
    explicit Matrix2D(const Any& any);

    static const Matrix2D& identity();
    static const Matrix2D& zero();

    // The projective mapping of the unit square's corners (0,0), (1,0),
    // (1,1), (0,1) onto (x0,y0) ... (x3,y3), in row-vector form:
    // [u v 1] x M = [x y w]. Transpose it before mapping column vectors.
    // A degenerate quadrilateral gives the identity.
    static Matrix2D SquareToQuad(const float& x0, const float& y0, const float& x1, const float& y1, const float& x2,
                                 const float& y2, const float& x3, const float& y3);

    // Element (r, c).
    float operator()(int r, int c) const { return m_rows[r][c]; }
    float& operator()(int r, int c) { return m_rows[r][c]; }

    const Vector3& row(int i) const { return m_rows[i]; }
    Vector3 column(int i) const { return Vector3(m_rows[0][i], m_rows[1][i], m_rows[2][i]); }
    void setRow(int i, const Vector3& r) { m_rows[i] = r; }
    void setColumn(int i, const Vector3& c);
    // The linear part: elements (0,0), (0,1), (1,0), (1,1).
    Matrix2 upper2x2() const;
    // Writes the translation (element (0,2), element (1,2)).
    void translate(Vector2& out) const;

    Matrix2D operator*(const Matrix2D& B) const;
    Matrix2D operator*(float s) const;
    // The projective point transform: (x' / w, y' / w); a point on the
    // vanishing line gives infinities.
    Vector2 operator*(const Vector2& p) const;
    // In place, ignoring the projective row.
    void multiplyAffine(Vector2& p) const;
    Vector3 operator*(const Vector3& v) const;
    Matrix2D transpose() const;

    // True when the 36 bytes match, or else when every pair of elements
    // compares equal as floats (+0 equals -0, NaN never equal).
    bool operator==(const Matrix2D& other) const;
    bool operator!=(const Matrix2D& other) const { return !(*this == other); }

    // out receives the adjugate, scaled by 1 / det when |det| > epsilon (then
    // true); otherwise out keeps the unscaled adjugate and the result is false.
    bool inverse(Matrix2D& out, float epsilon) const;
    // The same, returning out whatever the test said: a singular matrix gives
    // its adjugate.
    Matrix2D inverse(float epsilon) const;

    // Splits the linear part into scale, shear and a pure rotation, which
    // replaces the linear part; a reflection goes into a negative scale.y.
    // False for a degenerate linear part, leaving the matrix unchanged
    // (scale and shear may then hold partial values).
    bool extractAndRemoveScalingAndShear(Vector2& scale, float& shear);
    // The rotation angle in radians of the linear part, stored in angle and
    // returned.
    float rotation(float& angle) const;

    // The nine float bit patterns as u32, row-major: 36 bytes.
    void serialize(BinaryOutput& b) const;
    // Reads what serialize wrote. Checks that 36 bytes remain first and
    // throws BinaryInput::EndOfData when not, leaving the matrix unchanged.
    void deserialize(BinaryInput& b);

    // "(m00, m01, m02,  m10, m11, m12,  m20, m21, m22)" with %g.
    std::string toString() const;
    Any toAny() const;

private:
    Vector3 m_rows[3];
};

} // namespace G3D
