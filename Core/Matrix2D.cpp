/*
 * Builds, combines, inverts, decomposes and stores a 3x3 float matrix that transforms points of
 * the plane. Elements are kept as three rows and the point operators treat a point as a column, so
 * translation sits in the third column. The nine values travel row by row through the array
 * constructors, the text form and the binary form, so these must keep one order. Composition and
 * inversion build on the same rows, and the decomposition works on the columns of the upper 2x2
 * part.
 */
#include "Core/Matrix2D.h"

#include "Base/Any.h"
#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/StringUtils.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace G3D {

namespace {

// The name of the text form, and its element count.
constexpr const char* kAnyName = "Matrix2D";
constexpr int kElementCount = 9;

uint32 floatBits(float f) {
    uint32 bits = 0;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

float bitsFloat(uint32 bits) {
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

} // namespace

// True when both elements of row can be divided by scale without overflowing. A scale of 1 or more
// cannot enlarge them; below that, each must stay under scale x FLT_MAX. A zero scale makes the
// limit 0, which every finite element reaches, so it gives false.
bool checkForZeroScaleInRow(const float& scale, const Vector2& row) {
    const float absScale = std::fabs(scale);
    if (absScale >= 1.0f)
        return true;
    const float limit = absScale * FLT_MAX;
    return !(std::fabs(row.x) >= limit || std::fabs(row.y) >= limit);
}

Matrix2D::Matrix2D() = default;

Matrix2D::Matrix2D(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22) {
    m_rows[0] = Vector3(m00, m01, m02);
    m_rows[1] = Vector3(m10, m11, m12);
    m_rows[2] = Vector3(m20, m21, m22);
}

Matrix2D::Matrix2D(const float* e) : Matrix2D(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]) {}

Matrix2D::Matrix2D(const double* e)
    : Matrix2D(float(e[0]), float(e[1]), float(e[2]), float(e[3]), float(e[4]), float(e[5]), float(e[6]), float(e[7]),
               float(e[8])) {}

Matrix2D::Matrix2D(const Matrix2& linear, const Vector2& translation)
    : Matrix2D(linear[0][0], linear[0][1], translation.x, linear[1][0], linear[1][1], translation.y, 0, 0, 1) {}

Matrix2D::Matrix2D(const Any& any) {
    any.verifyNameBeginsWith(kAnyName);
    any.verifyType(Any::ARRAY);
    any.verify(any.name() == kAnyName, "Expected Matrix2D constructor");
    any.verifySize(kElementCount);
    for (int i = 0; i < kElementCount; ++i)
        m_rows[i / 3][i % 3] = float(any[i].number());
}

const Matrix2D& Matrix2D::identity() {
    static const Matrix2D m(1, 0, 0, 0, 1, 0, 0, 0, 1);
    return m;
}

const Matrix2D& Matrix2D::zero() {
    static const Matrix2D m;
    return m;
}

// Maps the unit square's corners (0,0), (1,0), (1,1), (0,1) to points 0 to 3. The result is laid
// out for row vectors, with x0, y0 in the bottom row, so transpose it before using the point
// operators here.
Matrix2D Matrix2D::SquareToQuad(const float& x0, const float& y0, const float& x1, const float& y1, const float& x2,
                                const float& y2, const float& x3, const float& y3) {
    const float sx = x0 - x1 + x2 - x3;
    const float sy = y0 - y1 + y2 - y3;
    float a, b, d, e, g, h;
    if (sx == 0.0f && sy == 0.0f) {
        // A parallelogram: the mapping is affine.
        a = x1 - x0;
        b = x2 - x1;
        d = y1 - y0;
        e = y2 - y1;
        g = 0.0f;
        h = 0.0f;
    } else {
        const float dx1 = x1 - x2;
        const float dx2 = x3 - x2;
        const float dy1 = y1 - y2;
        const float dy2 = y3 - y2;
        const float den = dx1 * dy2 - dx2 * dy1;
        // Corners 1, 2 and 3 lie on one line: no g and h can be solved for.
        if (den == 0.0f)
            return identity();
        // For (0,0), (1,0), (2,2), (0,1): sx = sy = 1 and den = -3, so g = h = -1/3. At (1,1) x is
        // 2/3 and w is 1/3, which gives corner 2's x of 2.
        g = (sx * dy2 - dx2 * sy) / den;
        h = (dx1 * sy - sx * dy1) / den;
        a = x1 - x0 + g * x1;
        b = x3 - x0 + h * x3;
        d = y1 - y0 + g * y1;
        e = y3 - y0 + h * y3;
    }
    return Matrix2D(a, d, g, b, e, h, x0, y0, 1.0f);
}

void Matrix2D::setColumn(int i, const Vector3& c) {
    m_rows[0][i] = c.x;
    m_rows[1][i] = c.y;
    m_rows[2][i] = c.z;
}

Matrix2 Matrix2D::upper2x2() const { return Matrix2(m_rows[0].x, m_rows[0].y, m_rows[1].x, m_rows[1].y); }

// Only reads the translation into out; the matrix does not change.
void Matrix2D::translate(Vector2& out) const { out = Vector2(m_rows[0].z, m_rows[1].z); }

// The product applies B first, then this matrix.
Matrix2D Matrix2D::operator*(const Matrix2D& B) const {
    Matrix2D r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += m_rows[i][k] * B.m_rows[k][j];
            r.m_rows[i][j] = sum;
        }
    }
    return r;
}

Matrix2D Matrix2D::operator*(float s) const {
    Matrix2D r;
    for (int i = 0; i < 3; ++i)
        r.m_rows[i] = m_rows[i] * s;
    return r;
}

// Divides by w, so scaling all nine elements leaves the result the same; a w of 0 yields
// infinities or NaN.
Vector2 Matrix2D::operator*(const Vector2& p) const {
    const float x = (m_rows[0].x * p.x + m_rows[0].y * p.y) + m_rows[0].z;
    const float y = (m_rows[1].x * p.x + m_rows[1].y * p.y) + m_rows[1].z;
    const float w = (m_rows[2].x * p.x + m_rows[2].y * p.y) + m_rows[2].z;
    return Vector2(x / w, y / w);
}

// Ignores the bottom row, so it agrees with operator* only where that row is 0, 0, 1.
void Matrix2D::multiplyAffine(Vector2& p) const {
    const float x = (m_rows[0].x * p.x + m_rows[0].y * p.y) + m_rows[0].z;
    const float y = (m_rows[1].x * p.x + m_rows[1].y * p.y) + m_rows[1].z;
    p = Vector2(x, y);
}

Vector3 Matrix2D::operator*(const Vector3& v) const {
    return Vector3(m_rows[0].dot(v), m_rows[1].dot(v), m_rows[2].dot(v));
}

Matrix2D Matrix2D::transpose() const {
    Matrix2D r;
    for (int i = 0; i < 3; ++i)
        r.setColumn(i, m_rows[i]);
    return r;
}

bool Matrix2D::operator==(const Matrix2D& other) const {
    static_assert(sizeof(m_rows) == kElementCount * sizeof(float), "the elements are packed");
    // Equal bytes settle it first, so a matrix holding a NaN still equals its exact copy.
    if (std::memcmp(m_rows, other.m_rows, sizeof(m_rows)) == 0)
        return true;
    for (int r = 0; r < 3; ++r) {
        if (m_rows[r] != other.m_rows[r])
            return false;
    }
    return true;
}

// Writes the adjugate into out, then divides it by the determinant. out must be another matrix,
// since elements are still read after the first writes. On false, out holds the undivided
// adjugate.
bool Matrix2D::inverse(Matrix2D& out, float epsilon) const {
    const Matrix2D& m = *this;
    out(0, 0) = m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2);
    out(0, 1) = m(0, 2) * m(2, 1) - m(2, 2) * m(0, 1);
    out(0, 2) = m(0, 1) * m(1, 2) - m(1, 1) * m(0, 2);
    out(1, 0) = m(1, 2) * m(2, 0) - m(2, 2) * m(1, 0);
    out(1, 1) = m(0, 0) * m(2, 2) - m(2, 0) * m(0, 2);
    out(1, 2) = m(0, 2) * m(1, 0) - m(1, 2) * m(0, 0);
    out(2, 0) = m(1, 0) * m(2, 1) - m(2, 0) * m(1, 1);
    out(2, 1) = m(0, 1) * m(2, 0) - m(2, 1) * m(0, 0);
    out(2, 2) = m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1);
    const float det = (out(0, 0) * m(0, 0) + out(1, 0) * m(0, 1)) + out(2, 0) * m(0, 2);
    // Written as a negation so that a NaN determinant fails too.
    if (!(std::fabs(det) > epsilon))
        return false;
    const float invDet = 1.0f / det;
    for (int r = 0; r < 3; ++r)
        out.m_rows[r] *= invDet;
    return true;
}

// Drops the success flag: a caller that must detect a singular matrix needs the other form.
Matrix2D Matrix2D::inverse(float epsilon) const {
    Matrix2D out;
    inverse(out, epsilon);
    return out;
}

// Orthogonalises the two columns, leaving a pure rotation in the upper 2x2 part. Columns (2,0) and
// (3,4) give scale (2,4) and shear 0.75: the second is 4 x (0.75 x (1,0) + (0,1)). On false the
// matrix is unchanged, but scale and shear may already be written.
bool Matrix2D::extractAndRemoveScalingAndShear(Vector2& scale, float& shear) {
    Vector2 c0(m_rows[0].x, m_rows[1].x);
    Vector2 c1(m_rows[0].y, m_rows[1].y);

    // Normalise by the largest element first so the lengths below cannot
    // overflow.
    const float s = std::fmax(std::fmax(std::fabs(c0.x), std::fabs(c0.y)), std::fmax(std::fabs(c1.x), std::fabs(c1.y)));
    if (s != 0.0f) {
        if (!checkForZeroScaleInRow(s, c0))
            return false;
        c0 /= s;
        if (!checkForZeroScaleInRow(s, c1))
            return false;
        c1 /= s;
    }

    scale.x = c0.length();
    if (!checkForZeroScaleInRow(scale.x, c0))
        return false;
    c0 /= scale.x;

    shear = c0.dot(c1);
    c1 = c1 - c0 * shear;

    scale.y = c1.length();
    // Parallel columns leave nothing of c1 here, so they fail.
    if (!checkForZeroScaleInRow(scale.y, c1))
        return false;
    c1 /= scale.y;
    shear /= scale.y;

    // A mirrored basis is turned into a rotation by moving the flip into scale.y; negating shear
    // as well keeps the product the same.
    if (c0.x * c1.y - c0.y * c1.x < 0.0f) {
        c1 = -c1;
        scale.y = -scale.y;
        shear = -shear;
    }

    m_rows[0].x = c0.x;
    m_rows[1].x = c0.y;
    m_rows[0].y = c1.x;
    m_rows[1].y = c1.y;
    // Undoes the first normalisation; shear is a ratio and needs no such step.
    scale *= s;
    return true;
}

// Reads cosine and minus sine from the top row after normalising each column, so positive scaling
// does not matter but shear does.
float Matrix2D::rotation(float& angle) const {
    const Vector2 c0 = Vector2(m_rows[0].x, m_rows[1].x).direction();
    const Vector2 c1 = Vector2(m_rows[0].y, m_rows[1].y).direction();
    angle = -std::atan2(c1.x, c0.x);
    return angle;
}

// Stores bit patterns, so negative zero and NaN survive; deserialize reads the same 36 bytes in
// the same order.
void Matrix2D::serialize(BinaryOutput& b) const {
    for (int i = 0; i < kElementCount; ++i)
        b.writeUInt32(floatBits(m_rows[i / 3][i % 3]));
}

void Matrix2D::deserialize(BinaryInput& b) {
    b.prepareToRead(int64(kElementCount) * 4);
    for (int i = 0; i < kElementCount; ++i)
        m_rows[i / 3][i % 3] = bitsFloat(b.readUInt32());
}

// %g keeps six significant digits, so this text may not restore the exact values; toAny passes
// them on unrounded.
std::string Matrix2D::toString() const {
    const Matrix2D& m = *this;
    return format("(%g, %g, %g,  %g, %g, %g,  %g, %g, %g)", double(m(0, 0)), double(m(0, 1)), double(m(0, 2)),
                  double(m(1, 0)), double(m(1, 1)), double(m(1, 2)), double(m(2, 0)), double(m(2, 1)), double(m(2, 2)));
}

Any Matrix2D::toAny() const {
    Any any(Any::ARRAY, kAnyName);
    for (int i = 0; i < kElementCount; ++i)
        any.append(double(m_rows[i / 3][i % 3]));
    return any;
}

} // namespace G3D
