// The magic transform, rotation and centre-pivot commands: where entries
// end up, what a camera's look-at point does, and what undo gives back.

#include "StageCommandFixture.h"

#include "Base/Matrix4.h"
#include "Commands-Qt/Stage/StageTransformCommands.h"
#include "Core/Log.h"

#include <sstream>

namespace StageTransformCommandsTestCases {

namespace {

using StageTransformCommandsTest = StageCommandFixture;

// Called without an argument, rotation() returns a Vector3. The overload used here fills a matrix,
// which can be multiplied and compared with a tolerance.
G3D::Matrix3 rotationOf(const StageEntry& entry)
{
    G3D::Matrix3 m;
    entry.rotation(m);
    return m;
}

float maxDifference(const G3D::Matrix3& a, const G3D::Matrix3& b)
{
    return a.maxDifference(b);
}

// Looks at both pivots and at both pivot translations, because a division by a zero scale could
// leave an infinity or a NaN in just one of the four.
bool finite(const StageEntry& e)
{
    return e.scalePivotPoint().isFinite() && e.rotationPivotPoint().isFinite() &&
           e.scalePivotTranslation().isFinite() && e.rotationPivotTranslation().isFinite();
}

} // namespace

TEST_F(StageTransformCommandsTest, EachCommandUndoesAndRedoesTheWholeStage)
{
    const G3D::Matrix3 turn = G3D::Matrix3::fromAxisAngle(G3D::Vector3::unitZ(), 0.5f);
    // A single frame serves both entries. The checks split it between them: its translation is
    // read from C and its rotation from B.
    runRoundTrip(new MagicTransformObjectCommand(panelUuid, {C->uuid(), B->uuid()},
                                                 G3D::CoordinateFrame(turn, G3D::Vector3(1, 2, 3)), false),
                 [&] {
                     EXPECT_EQ(C->translation(), G3D::Vector3(1, 2, 3));
                     EXPECT_LT(maxDifference(rotationOf(*B), turn), 1e-5f);
                     // The selection is emptied; undo gives it back.
                     EXPECT_TRUE(stage->stageEntriesSelected().empty());
                 });
    // The next command relies on this: RotateGeometryCommand is given no uuids and works on the
    // current selection, which must be A again.
    EXPECT_EQ(stage->stageEntriesSelected(), std::deque<std::string>{A->uuid()});
    runRoundTrip(new RotateGeometryCommand(panelUuid, turn, false, true),
                 [&] { EXPECT_LT(maxDifference(rotationOf(*A), turn), 1e-5f); });
    // A locator inside G gives it bounds; an empty group has none.
    auto marker = std::make_shared<StageEntryNull>("marker");
    marker->nullType = StageEntryNullTypeLocator;
    marker->setTranslation(G3D::Vector3(1, 0, 0));
    stage->addEntryToParent(G, marker);
    // Taken before the command, because centring may move only the pivot. G is scaled, so a new
    // pivot without a matching pivot translation would shift it.
    const G3D::Matrix4 world = G->worldMatrix();
    const G3D::Vector3 bPivot = B->rotationPivotPoint();
    // The last uuid matches no entry. It must be passed over without keeping G from being centred.
    runRoundTrip(new CenterPivotGeometryCommand(panelUuid, std::vector<std::string>{G->uuid(), B->uuid(), "{gone}"}),
                 [&] {
                     // The marker, at x = 5 + 2 * 1 in the world, is G's centre; B, empty, has no bounds.
                     EXPECT_LT((G->worldRotationPivotPoint() - G3D::Vector3(7, 0, 0)).length(), 1e-4f);
                     EXPECT_LT(G->worldMatrix().maxDifference(world), 1e-4f);
                     EXPECT_EQ(B->rotationPivotPoint(), bPivot);
                 });
}

TEST_F(StageTransformCommandsTest, WorldRotationUsesOnlyTheParentsRotation)
{
    // G: scaled (2, 1, 1) and turned about y; A inside it.
    const G3D::Matrix3 parentTurn = G3D::Matrix3::fromAxisAngle(G3D::Vector3::unitY(), 0.7f);
    // The uneven scale is what gives the test its force: a command that used G's full matrix in
    // place of its rotation would get another result for A.
    G->setScale(G3D::Vector3(2, 1, 1));
    G->setRotation(parentTurn);
    const G3D::Matrix3 m = rotationOf(*A);
    // Turned about x while the parent is turned about y. The two do not commute, so a product in
    // the wrong order fails the comparison.
    const G3D::Matrix3 r = G3D::Matrix3::fromAxisAngle(G3D::Vector3::unitX(), 0.4f);
    RotateGeometryCommand command(panelUuid, r, true, true);
    command.exec();
    // In world terms A's rotation is parentTurn * m, and it should become r * parentTurn * m.
    // Multiplying by the parent's inverse from the left brings that back into G's space, where A
    // stores it.
    const G3D::Matrix3 expected = parentTurn.inverse() * r * parentTurn * m;
    EXPECT_LT(maxDifference(rotationOf(*A), expected), 1e-5f);
    command.undo();
    EXPECT_LT(maxDifference(rotationOf(*A), m), 1e-5f);
}

TEST_F(StageTransformCommandsTest, RotatingACameraTurnsItsLookAtPointAboutIt)
{
    auto camera = stage->panelCamera();
    const G3D::Vector3 t = camera->translation();
    const G3D::Vector3 lookAt = camera->cameraLookAtPos();
    const G3D::Matrix3 r = G3D::Matrix3::fromAxisAngle(G3D::Vector3::unitY(), 0.3f);
    // stageEntriesSelected() hands out a reference that can be assigned to. The camera replaces A
    // here, since the command turns whatever is selected.
    stage->stageEntriesSelected() = {camera->uuid()};
    RotateGeometryCommand command(panelUuid, r, true, true);
    command.exec();
    EXPECT_NEAR((camera->cameraLookAtPos() - t).length(), (lookAt - t).length(), 1e-3f);
    // Turning a point p about the camera's position t gives t + r * (p - t), so the distance
    // checked above stays the same.
    EXPECT_LT((camera->cameraLookAtPos() - (t + r * (lookAt - t))).length(), 1e-3f);
    // Still in front of the camera, where its view looks.
    const G3D::Vector3 forward = -rotationOf(*camera).column(2);
    // The camera looks along its negative z axis, hence the negated third column. A dot product of
    // 0.999 allows an angle of about 2.6 degrees.
    EXPECT_GT(forward.dot((camera->cameraLookAtPos() - t).direction()), 0.999f);
    command.undo();
    EXPECT_LT((camera->cameraLookAtPos() - lookAt).length(), 1e-3f);
}

TEST_F(StageTransformCommandsTest, MagicTransformLeavesLockedEntriesAloneAndRefusesAWrongFrameCount)
{
    // The lock is set on the group while the command names A, so this covers a lock that A gets
    // from its parent.
    G->setLocked(true);
    const G3D::Vector3 a = A->translation();
    MagicTransformObjectCommand locked(panelUuid, {A->uuid()},
                                       G3D::CoordinateFrame(G3D::Matrix3(), G3D::Vector3(9, 9, 9)), false);
    locked.exec();
    EXPECT_EQ(A->translation(), a);
    // Undo after an exec that skipped its entry must leave that entry alone too.
    locked.undo();
    EXPECT_EQ(A->translation(), a);

    std::ostringstream log;
    std::ostream* previous = out;
    // out is a shared stream pointer and log is a local, so the pointer is put back right after
    // the command, before the checks.
    out = &log;
    const std::string before = describe();
    // Two entries but only one frame in the deque. The count does not match, so the whole command
    // must be refused instead of moving C alone.
    MagicTransformObjectCommand wrong(panelUuid, {C->uuid(), D->uuid()},
                                      std::deque<G3D::CoordinateFrame>(1), true);
    wrong.exec();
    out = previous;
    EXPECT_NE(log.str().find("MagicTransformObjectCommand: Not correct amount of transforms."), std::string::npos);
    // Not even the selection changes.
    EXPECT_EQ(describe(), before);
}

TEST_F(StageTransformCommandsTest, CentredPivotsDoNotMoveTheEntryAndStayFiniteOnAZeroScale)
{
    // A locator marks its own position: its bounds are that point.
    auto marker = std::make_shared<StageEntryNull>("marker");
    marker->nullType = StageEntryNullTypeLocator;
    marker->setTranslation(G3D::Vector3(3, 1, 0));
    stage->addEntryToParent(B, marker);
    B->setRotation(G3D::Matrix3::fromAxisAngle(G3D::Vector3::unitZ(), 0.6f));
    B->setTranslation(G3D::Vector3(0, 2, 0));
    // With a y scale of 0 the matrix has no inverse, and a pivot correction that divides by the
    // scale would not be finite.
    B->setScale(G3D::Vector3(2, 0, 1));
    const G3D::Matrix4 world = B->worldMatrix();

    std::ostringstream log;
    std::ostream* previous = out;
    out = &log;
    CenterPivotGeometryCommand command(panelUuid, std::deque<std::string>{B->uuid(), C->uuid()});
    command.exec();
    out = previous;
    EXPECT_TRUE(finite(*B));
    EXPECT_NE(log.str().find("zero scale"), std::string::npos);
    EXPECT_LT(B->worldMatrix().maxDifference(world), 1e-4f);

    // Each entry gets its own pivots back.
    C->setRotationPivotPoint(G3D::Vector3(5, 5, 5));
    // The pivot of C was set to (5, 5, 5) after exec. Finding zero below shows that undo writes
    // back the value recorded for C and does not just leave C as it is.
    command.undo();
    EXPECT_EQ(B->scalePivotPoint(), G3D::Vector3::zero());
    EXPECT_EQ(B->rotationPivotPoint(), G3D::Vector3::zero());
    EXPECT_EQ(C->rotationPivotPoint(), G3D::Vector3::zero());
}

} // namespace StageTransformCommandsTestCases
