/*
 * Checks the 3x3 float matrix type Matrix2D against values worked by hand, from element order and
 * products through inverse, decomposition and quad mapping to its binary, text and Any forms. The
 * tests share no state; each builds its own matrices. Results made from small integers are
 * compared exactly, because float arithmetic does not round them, while trigonometric and divided
 * results get a tolerance. Later tests rely on the row-major constructor and on operator==, which
 * the first three tests cover, so look at a failure there first.
 */
#include "Core/Matrix2D.h"

#include "Base/Any.h"
#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace Matrix2DTestCases {

using G3D::Matrix2;
using G3D::Matrix2D;
using G3D::Vector2;
using G3D::Vector3;

namespace {

// Walks the elements in row-major order, i / 3 giving the row and i % 3 the column, so i = 5 is
// element (1, 2). expected must hold at least nine values, since it is indexed without a check.
void expectElements(const Matrix2D& m, const std::vector<float>& expected) {
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(m(i / 3, i % 3), expected[size_t(i)]) << "element " << i;
}

} // namespace

TEST(Matrix2D, DefaultIsZeroAndIdentityHasOnesOnTheDiagonal) {
    const Matrix2D zero;
    const Matrix2D& identity = Matrix2D::identity();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(zero.row(r)[c], 0.0f);
            EXPECT_EQ(identity.row(r)[c], r == c ? 1.0f : 0.0f);
        }
    }
    EXPECT_EQ(zero, Matrix2D::zero());
}

TEST(Matrix2D, EqualityTreatsSignedZerosAsEqualAndNaNAsUnequal) {
    const Matrix2D plus(0, 0, 0, 0, 0, 0, 0, 0, 0);
    // -0.0f and 0.0f differ in their sign bit, so this pair would be unequal in a bytewise
    // comparison; equality has to go by value.
    const Matrix2D minus(-0.0f, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(plus, minus);
    const Matrix2D a(NAN, 0, 0, 0, 0, 0, 0, 0, 0);
    // NaN equals no number, so one NaN element is enough to make a differ from both matrices.
    EXPECT_NE(a, Matrix2D(1, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_NE(a, Matrix2D::zero());
}

TEST(Matrix2D, ConstructorsPlaceElementsRowMajor) {
    const float f[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const double d[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Matrix2D expected(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(Matrix2D(f), expected);
    EXPECT_EQ(Matrix2D(d), expected);
    // The 2x2 block goes to the upper left, the vector to the third column, and the bottom row
    // becomes (0, 0, 1).
    EXPECT_EQ(Matrix2D(Matrix2(1, 2, 4, 5), Vector2(3, 6)), Matrix2D(1, 2, 3, 4, 5, 6, 0, 0, 1));

    EXPECT_EQ(expected.column(1), Vector3(2, 5, 8));
    EXPECT_EQ(expected.upper2x2(), Matrix2(1, 2, 4, 5));
    Vector2 t;
    // translate reads the matrix and writes to its argument: t receives the first two elements of
    // the third column.
    expected.translate(t);
    EXPECT_EQ(t, Vector2(3, 6));
    Matrix2D m = expected;
    m.setColumn(2, Vector3(-1, -2, -3));
    // m.row(0).z is read after setColumn has stored -1 there, so the new row keeps that -1. With
    // the two calls swapped, the row would be written with the old 3.
    m.setRow(0, Vector3(10, 11, m.row(0).z));
    EXPECT_EQ(m, Matrix2D(10, 11, -1, 4, 5, -2, 7, 8, -3));
    EXPECT_EQ(expected.transpose(), Matrix2D(1, 4, 7, 2, 5, 8, 3, 6, 9));
}

TEST(Matrix2D, ProductMatchesHandComputedValues) {
    const Matrix2D a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const Matrix2D b(9, 8, 7, 6, 5, 4, 3, 2, 1);
    // Row i of a against column j of b, by hand.
    EXPECT_EQ(a * b, Matrix2D(30, 24, 18, 84, 69, 54, 138, 114, 90));
    EXPECT_EQ(a * 2.0f, Matrix2D(2, 4, 6, 8, 10, 12, 14, 16, 18));
    // Each row gives its first element minus its third: 1 - 3, 4 - 6 and 7 - 9 are all -2.
    EXPECT_EQ(a * Vector3(1, 0, -1), Vector3(-2, -2, -2));
}

TEST(Matrix2D, ProductAppliesTheRightOperandFirst) {
    const Matrix2D scale(2, 0, 0, 0, 3, 0, 0, 0, 1);
    const Matrix2D move(Matrix2::identity(), Vector2(10, 0));
    const Vector2 p(1, 1);
    // Scaling first takes (1, 1) to (2, 3), and the move then gives (12, 3).
    EXPECT_EQ((move * scale) * p, Vector2(12, 3));
    // Moving first takes (1, 1) to (11, 1), and the scale then doubles the offset too, giving (22,
    // 3).
    EXPECT_EQ((scale * move) * p, Vector2(22, 3));
}

TEST(Matrix2D, PointTransformDividesByTheProjectiveRowAndAffineIgnoresIt) {
    const Matrix2D m(2, 0, 1, 0, 2, 3, 0, 1, 1);
    // x' = 2*2 + 1 = 5, y' = 2*3 + 3 = 9, w = 3 + 1 = 4.
    EXPECT_EQ(m * Vector2(2, 3), Vector2(1.25f, 2.25f));
    Vector2 p(2, 3);
    // Overwrites p in place and leaves out the division by w = 4 that operator* does above.
    m.multiplyAffine(p);
    EXPECT_EQ(p, Vector2(5, 9));
}

TEST(Matrix2D, InverseScalesTheAdjugateByTheDeterminant) {
    // det = 2 * 4 - 1 * 3 = 5 for the linear part, translation (5, 6).
    const Matrix2D m(2, 1, 5, 3, 4, 6, 0, 0, 1);
    Matrix2D inv;
    ASSERT_TRUE(m.inverse(inv, 1e-6f));
    // The linear part is (4, -1, -3, 2) / 5. The translation is that part applied to (5, 6) and
    // negated: -(0.8 * 5 - 0.2 * 6) = -2.8 and -(-0.6 * 5 + 0.4 * 6) = 0.6.
    expectElements(inv, {0.8f, -0.2f, -2.8f, -0.6f, 0.4f, 0.6f, 0, 0, 1});
    const Matrix2D product = inv * m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(product(r, c), r == c ? 1.0f : 0.0f, 1e-6f);
}

TEST(Matrix2D, SingularInverseGivesTheUnscaledAdjugate) {
    const Matrix2D m(0, 0, 0, 0, 1, 0, 0, 0, 1);
    Matrix2D out;
    // The determinant is 0, so the call reports failure, yet it still writes to out. The cofactors
    // of diag(0, 1, 1) are 1 * 1, 0 * 1 and 0 * 1, hence diag(1, 0, 0).
    EXPECT_FALSE(m.inverse(out, 1e-6f));
    EXPECT_EQ(out, Matrix2D(1, 0, 0, 0, 0, 0, 0, 0, 0));
    // The overload that returns the matrix has no status to report and yields the same adjugate.
    EXPECT_EQ(m.inverse(1e-6f), Matrix2D(1, 0, 0, 0, 0, 0, 0, 0, 0));
}

TEST(Matrix2D, DecompositionSeparatesScaleShearAndRotation) {
    Matrix2D m(2, 0, 7, 0, -3, 8, 0, 0, 1);
    Vector2 scale;
    // Starts away from the expected 0, so the check below shows that the call wrote it.
    float shear = 1.0f;
    ASSERT_TRUE(m.extractAndRemoveScalingAndShear(scale, shear));
    EXPECT_FLOAT_EQ(scale.x, 2.0f);
    // The linear part mirrors, its determinant being -6. The sign goes into scale.y, which leaves
    // a pure rotation, here the identity, and the translation (7, 8) stays.
    EXPECT_FLOAT_EQ(scale.y, -3.0f);
    EXPECT_EQ(shear, 0.0f);
    EXPECT_EQ(m, Matrix2D(1, 0, 7, 0, 1, 8, 0, 0, 1));

    // Columns (1, 0) and (1, 1): shear 1, scale (1, 1), no rotation.
    Matrix2D sheared(1, 1, 0, 0, 1, 0, 0, 0, 1);
    ASSERT_TRUE(sheared.extractAndRemoveScalingAndShear(scale, shear));
    EXPECT_FLOAT_EQ(scale.x, 1.0f);
    EXPECT_FLOAT_EQ(scale.y, 1.0f);
    EXPECT_FLOAT_EQ(shear, 1.0f);
    EXPECT_EQ(sheared, Matrix2D::identity());

    // A rotation by 90 degrees scaled by 4 keeps its rotation.
    Matrix2D rotated(0, -4, 0, 4, 0, 0, 0, 0, 1);
    // The columns (0, 4) and (-4, 0) both have length 4 and the determinant is +16, so neither
    // scale turns negative.
    ASSERT_TRUE(rotated.extractAndRemoveScalingAndShear(scale, shear));
    EXPECT_FLOAT_EQ(scale.x, 4.0f);
    EXPECT_FLOAT_EQ(scale.y, 4.0f);
    EXPECT_EQ(rotated, Matrix2D(0, -1, 0, 1, 0, 0, 0, 0, 1));
}

TEST(Matrix2D, DecompositionOfADegenerateLinearPartFailsAndKeepsTheMatrix) {
    const Matrix2D cases[] = {
        Matrix2D(1, 0, 3, 0, 0, 4, 0, 0, 1), // zero second column
        Matrix2D(0, 1, 3, 0, 0, 4, 0, 0, 1), // zero first column
        Matrix2D(0, 0, 3, 0, 0, 4, 0, 0, 1), // no linear part at all
    };
    for (const Matrix2D& original : cases) {
        // The call edits its matrix in place, so it works on a copy. The first case has a usable
        // first column and fails at the second, and even then nothing may have been changed.
        Matrix2D m = original;
        Vector2 scale;
        float shear = 0.0f;
        EXPECT_FALSE(m.extractAndRemoveScalingAndShear(scale, shear)) << original.toString();
        EXPECT_EQ(m, original);
    }
}

TEST(Matrix2D, ZeroScaleCheckRefusesOnlyOverflowingDivisions) {
    // A divisor of magnitude 1 or more cannot make a quotient larger than the row: 1e38 / 2 fits
    // in a float.
    EXPECT_TRUE(G3D::checkForZeroScaleInRow(2.0f, Vector2(1e38f, 1e38f)));
    EXPECT_TRUE(G3D::checkForZeroScaleInRow(0.5f, Vector2(1, 1)));
    // 0 / 0 does not overflow but has no usable result either, and it is refused as well.
    EXPECT_FALSE(G3D::checkForZeroScaleInRow(0.0f, Vector2(0, 0)));
    // 3e38 / 0.5 = 6e38 is beyond the largest float, about 3.4e38. The negative divisor shows that
    // its magnitude is what counts.
    EXPECT_FALSE(G3D::checkForZeroScaleInRow(-0.5f, Vector2(0, 3e38f)));
}

TEST(Matrix2D, RotationReadsTheAngleOfTheLinearPart) {
    // 2.0 lies past a quarter turn, so the signs of both sine and cosine are needed: an arctangent
    // of their ratio alone would give about -1.14.
    const float angles[] = {0.5f, -1.0f, 2.0f, 0.0f};
    for (float theta : angles) {
        const Matrix2D m(std::cos(theta), -std::sin(theta), 5, std::sin(theta), std::cos(theta), 6, 0, 0, 1);
        // No angle in the list is near 99, so the second check proves that the argument is set as
        // well as the return value.
        float angle = 99.0f;
        EXPECT_NEAR(m.rotation(angle), theta, 1e-6f);
        EXPECT_NEAR(angle, theta, 1e-6f);
    }
    // Scale does not change the angle.
    const Matrix2D scaled(0, -3, 0, 3, 0, 0, 0, 0, 1);
    float angle = 0.0f;
    EXPECT_NEAR(scaled.rotation(angle), float(M_PI / 2), 1e-6f);
}

TEST(Matrix2D, SquareToQuadOfTheSquareIsTheIdentity) {
    EXPECT_EQ(Matrix2D::SquareToQuad(0, 0, 1, 0, 1, 1, 0, 1), Matrix2D::identity());
}

TEST(Matrix2D, SquareToQuadOfAParallelogramIsAffine) {
    // (0,0)->(2,1), (1,0)->(5,1), (1,1)->(6,3), (0,1)->(3,3).
    const Matrix2D m = Matrix2D::SquareToQuad(2, 1, 5, 1, 6, 3, 3, 3);
    // The result is laid out for row vectors: the first row is the edge (5 - 2, 1 - 1), the second
    // the edge (3 - 2, 3 - 1), and the first corner (2, 1) sits in the bottom row.
    EXPECT_EQ(m, Matrix2D(3, 0, 0, 1, 2, 0, 2, 1, 1));
}

TEST(Matrix2D, SquareToQuadMapsTheCornersOfATrapezoid) {
    // Worked by hand: sx = -1, sy = 0, den = -1, g = 0, h = 1, so the rows are
    // (2, 0, 0), (0, 2, 1), (0, 0, 1).
    const Matrix2D m = Matrix2D::SquareToQuad(0, 0, 2, 0, 1, 1, 0, 1);
    EXPECT_EQ(m, Matrix2D(2, 0, 0, 0, 2, 1, 0, 0, 1));
    // operator* treats the point as a column, so the matrix is transposed first. Corner (1, 1)
    // then gives x = 2, y = 2, w = 1 + 1 = 2, which divides to (1, 1).
    const Matrix2D columns = m.transpose();
    const Vector2 square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Vector2 quad[4] = {{0, 0}, {2, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(columns * square[i], quad[i]) << i;
}

TEST(Matrix2D, SquareToQuadOfADegenerateQuadIsTheIdentity) {
    // Three collinear corners: dx1 * dy2 - dx2 * dy1 = 0 while sx is not 0.
    EXPECT_EQ(Matrix2D::SquareToQuad(0, 0, 1, 0, 2, 0, 5, 0), Matrix2D::identity());
}

TEST(Matrix2D, SerializesNineFloatBitPatterns) {
    const Matrix2D m(1.5f, -2, 0.25f, -0.0f, 1e-30f, 3, 0, 0, 1);
    G3D::BinaryOutput out;
    m.serialize(out);
    // Nine floats of 4 bytes, with no header or padding.
    ASSERT_EQ(out.length(), 36);
    const G3D::uint8* bytes = out.getCArray();
    // 1.5f is 0x3fc00000, little-endian.
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[2], 0xc0);
    EXPECT_EQ(bytes[3], 0x3f);
    // -0.0f keeps its sign bit.
    EXPECT_EQ(bytes[12 + 3], 0x80);

    G3D::BinaryInput in(out.getCArray(), out.length(), G3D::G3D_LITTLE_ENDIAN);
    Matrix2D back;
    back.deserialize(in);
    // Compares bytes because == would accept 0.0f where -0.0f was written.
    EXPECT_EQ(std::memcmp(&back, &m, sizeof(Matrix2D)), 0);
}

TEST(Matrix2D, DeserializeOfATruncatedStreamThrowsBeforeReading) {
    G3D::BinaryOutput out;
    Matrix2D::identity().serialize(out);
    // One byte short of the 36 needed, so the first eight floats could still be read.
    G3D::BinaryInput in(out.getCArray(), 35, G3D::G3D_LITTLE_ENDIAN);
    Matrix2D m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_THROW(m.deserialize(in), G3D::BinaryInput::EndOfData);
    EXPECT_EQ(m, Matrix2D(1, 2, 3, 4, 5, 6, 7, 8, 9));
    // Position 0 means that the length is checked for the whole matrix before the first element is
    // taken; otherwise m would be left half overwritten.
    EXPECT_EQ(in.getPosition(), 0);
}

TEST(Matrix2D, ToStringSeparatesRowsByTwoSpaces) {
    EXPECT_EQ(Matrix2D::identity().toString(), "(1, 0, 0,  0, 1, 0,  0, 0, 1)");
    // Whole numbers print without a decimal point, and 1e6f switches to exponent form.
    EXPECT_EQ(Matrix2D(0.5f, -2, 1e6f, 0, 0, 0, 0, 0, 1).toString(), "(0.5, -2, 1e+06,  0, 0, 0,  0, 0, 1)");
}

TEST(Matrix2D, AnyFormRoundTrips) {
    const Matrix2D m(1, 2, 3, 4, 5.5f, 6, 7, 8, -9);
    const G3D::Any any = m.toAny();
    EXPECT_EQ(any.type(), G3D::Any::ARRAY);
    EXPECT_EQ(any.name(), "Matrix2D");
    ASSERT_EQ(any.size(), 9);
    // 5.5 has an exact binary form, so it passes from float to double and back unchanged.
    EXPECT_EQ(any[4].number(), 5.5);
    EXPECT_EQ(Matrix2D(any), m);
}

TEST(Matrix2D, AnyFormRefusesWrongNamesTypesAndSizes) {
    G3D::Any otherName(G3D::Any::ARRAY, "Vector3");
    // Starts with the right name, so a check of the prefix alone would let it through. Both
    // misnamed arrays hold nine numbers, which leaves the name as their one error.
    G3D::Any longerName(G3D::Any::ARRAY, "Matrix2Dx");
    for (int i = 0; i < 9; ++i) {
        otherName.append(0.0);
        longerName.append(0.0);
    }
    G3D::Any shortArray(G3D::Any::ARRAY, "Matrix2D");
    shortArray.append(1.0);
    G3D::Any number(1.0);
    // Name and size are right here; the elements are default Any values instead of numbers.
    G3D::Any notNumbers(G3D::Any::ARRAY, "Matrix2D");
    for (int i = 0; i < 9; ++i)
        notNumbers.append(G3D::Any());

    // The braces matter: as a statement, Matrix2D(otherName); would declare a new variable called
    // otherName and convert nothing.
    EXPECT_THROW(Matrix2D{otherName}, G3D::Any::ParseError);
    EXPECT_THROW(Matrix2D{shortArray}, G3D::Any::ParseError);
    EXPECT_THROW(Matrix2D{number}, G3D::Any::ParseError);
    EXPECT_THROW(Matrix2D{notNumbers}, G3D::Any::ParseError);
    // Written out by hand, since EXPECT_THROW would check the exception's type but not its
    // message.
    try {
        Matrix2D m(longerName);
        ADD_FAILURE() << "accepted " << m.toString();
    } catch (const G3D::Any::ParseError& e) {
        EXPECT_EQ(e.message(), "Expected Matrix2D constructor");
    }
}

} // namespace Matrix2DTestCases
