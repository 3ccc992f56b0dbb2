/*
 * Tests Matrix4 on points, boxes and normals with hand-worked results, and on decompositions that
 * are compared with the factors the matrix was built from. Vectors are columns, so the right
 * factor of a product acts first and the translation sits in column 3. Rotation times diagonal is
 * the usual way the tests build a scaled matrix, since it stretches the rotation's columns and
 * leaves them square to one another.
 */
#include "Base/CoordinateFrame.h"
#include "Base/Matrix4.h"

#include <gtest/gtest.h>

namespace Matrix4TestCases {

using G3D::Matrix3;
using G3D::Matrix4;
using G3D::Vector3;
using G3D::Vector4;

TEST(Matrix4Test, ProductAppliesRightOperandFirst) {
    // The point is doubled to (2, 2, 2) and then moved to (3, 2, 2); the other order would give
    // (4, 2, 2).
    const Matrix4 m = Matrix4::translation(1, 0, 0) * Matrix4::scale(2);
    const Vector3 p = m.transformPoint(Vector3(1, 1, 1));
    EXPECT_EQ(p, Vector3(3, 2, 2));
}

TEST(Matrix4Test, InverseUndoesAffineAndProjective) {
    const Matrix4 m(Matrix3::fromEulerAnglesXYZ(0.3f, 0.2f, -0.5f) * Matrix3::fromDiagonal(Vector3(2, 3, 4)),
                    Vector3(5, -6, 7));
    EXPECT_LT((m * m.inverse()).maxDifference(Matrix4::identity()), 1e-5f);
    // Here w is taken from z, so an inverse that assumed a last row of 0, 0, 0, 1 would fail. The
    // determinant is -2.
    const Matrix4 p(1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0);
    EXPECT_LT((p.inverse() * p).maxDifference(Matrix4::identity()), 1e-5f);
    EXPECT_EQ(Matrix4::zero().inverse(), Matrix4::zero());
}

TEST(Matrix4Test, OrthogonalProjectionMapsBoxOntoUnitCube) {
    // The view looks down negative z: near distance 1 is z = -1 and maps to -1, far distance 11 is
    // z = -11 and maps to 1.
    const Matrix4 gl = Matrix4::orthogonalProjection(-2, 6, -1, 3, 1, 11, 1.0f);
    EXPECT_EQ(gl.homoMul(Vector3(-2, -1, -1), 1), Vector3(-1, -1, -1));
    EXPECT_EQ(gl.homoMul(Vector3(6, 3, -11), 1), Vector3(1, 1, 1));
    // The last argument of -1 turns over y alone, so the top edge y = 3 lands on -1.
    const Matrix4 flipped = Matrix4::orthogonalProjection(-2, 6, -1, 3, 1, 11, -1.0f);
    EXPECT_EQ(flipped.homoMul(Vector3(6, 3, -11), 1), Vector3(1, -1, 1));
}

TEST(Matrix4Test, ExtractScalingAndShearLeavesRotation) {
    const Matrix3 r = Matrix3::fromEulerAnglesXYZ(0.4f, -0.3f, 1.2f);
    Matrix4 m(r * Matrix3::fromDiagonal(Vector3(2, 3, 0.5f)), Vector3(1, 2, 3));
    Vector3 scale, shear;
    // Works in place: m keeps the bare rotation and its translation, and the factors go to the two
    // outputs.
    m.extractAndRemoveScalingAndShear(scale, shear);
    EXPECT_NEAR(scale.x, 2, 1e-5f);
    EXPECT_NEAR(scale.y, 3, 1e-5f);
    EXPECT_NEAR(scale.z, 0.5f, 1e-5f);
    EXPECT_NEAR(shear.length(), 0, 1e-5f);
    EXPECT_LT(m.upper3x3().maxDifference(r), 1e-5f);
    EXPECT_EQ(m.column(3), Vector4(1, 2, 3, 1));
}

TEST(Matrix4Test, ExtractScalingMovesMirrorIntoScale) {
    Matrix4 m = Matrix4::scale(Vector3(-1, 1, 1));
    Vector3 scale, shear;
    m.extractAndRemoveScalingAndShear(scale, shear);
    // A rotation has determinant +1, so the mirror's sign has to move into scale. Which axis
    // carries it is left open, and therefore the product is compared instead of scale itself.
    EXPECT_NEAR(m.upper3x3().determinant(), 1.0f, 1e-6f);
    // Q * diag(scale) gives the input back.
    const Matrix3 back = m.upper3x3() * Matrix3::fromDiagonal(scale);
    EXPECT_LT(back.maxDifference(Matrix3::fromDiagonal(Vector3(-1, 1, 1))), 1e-6f);
}

TEST(Matrix4Test, ApproxCoordinateFrameDropsScale) {
    const Matrix3 r = Matrix3::rotationY(0.7f);
    const Matrix4 m(r * Matrix3::fromDiagonal(Vector3(3, 3, 3)), Vector3(4, 5, 6));
    const G3D::CoordinateFrame f = m.approxCoordinateFrame();
    EXPECT_LT(f.rotation.maxDifference(r), 1e-6f);
    EXPECT_EQ(f.translation, Vector3(4, 5, 6));
}

TEST(Matrix4Test, TheNormalMatrixKeepsNormalsSquareToScaledSurfaces) {
    // A plane through the origin with normal (1, 1, 0) squashed to half its
    // width in x: its tangent (1, -1, 0) becomes (0.5, -1, 0), and the
    // normal must stay square to it, whichever way the matrix mirrors or
    // however flat it makes the plane.
    struct Case {
        // The normal is the one expected before the turn by 0.3. A scale of 0.5 in x divides the
        // normal's x by 0.5, giving (2, 1, 0). For -0.5, cofactors alone would give (1, -0.5, 0),
        // which points the opposite way, so the determinant's sign matters. The flattened case has
        // no inverse, but its cofactors 0, 1, 0 still give (0, 1, 0).
        Vector3 scale;
        Vector3 normal;
    } cases[] = {
        {{0.5f, 1, 1}, Vector3(2, 1, 0).direction()},
        {{-0.5f, 1, 1}, Vector3(-2, 1, 0).direction()},
        {{3, 3, 3}, Vector3(1, 1, 0).direction()},
        {{1, 0, 1}, Vector3(0, 1, 0)}, // flattened onto y = 0
    };
    const Vector3 tangent(1, -1, 0), normal(1, 1, 0);
    for (const Case& c : cases) {
        const Matrix4 m = Matrix4(Matrix3::rotationY(0.3f), Vector3(4, 5, 6)) * Matrix4::scale(c.scale);
        const Vector3 n = m.normalMatrix().upper3x3() * normal;
        const Vector3 t = m.upper3x3() * tangent;
        EXPECT_NEAR(n.dot(t), 0.0f, 1e-5f) << c.scale.x;
        const Vector3 expected = Matrix3::rotationY(0.3f) * c.normal;
        // Only the direction is compared, as the matrix may change a normal's length.
        EXPECT_LT((n.direction() - expected).length(), 1e-5f) << c.scale.x;
        // Normals must not pick up the translation (4, 5, 6).
        EXPECT_EQ(m.normalMatrix().column(3), Vector4(0, 0, 0, 1)) << c.scale.x;
    }
}

} // namespace Matrix4TestCases
