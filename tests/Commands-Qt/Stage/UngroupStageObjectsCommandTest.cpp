// Taking entries out of their groups: one level up to the end of the
// grandparent's children, the world placement kept when asked, and undo
// putting each entry back at the end of its old group.

#include "StageCommandFixture.h"

#include "Base/Matrix4.h"
#include "Commands-Qt/Stage/StageParentingCommands.h"

namespace UngroupStageObjectsCommandTestCases {

namespace {

class UngroupStageObjectsCommandTest : public StageCommandFixture {
protected:
    void SetUp() override
    {
        StageCommandFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // G (translated, scaled) > B (rotated, translated) > X
        B->setRotation(G3D::Matrix3::fromAxisAngle(G3D::Vector3(1, 1, 0).direction(), 0.8f));
        B->setTranslation(G3D::Vector3(0, 3, -1));
        X = std::make_shared<StageEntryNull>("X");
        X->setTranslation(G3D::Vector3(1, 0, 2));
        X->setRotation(G3D::Vector3(0.1f, 0.2f, 0.3f));
        stage->addEntryToParent(B, X);
    }
    std::shared_ptr<StageEntryNull> X;
};

} // namespace

TEST_F(UngroupStageObjectsCommandTest, AChildMovesUpKeepingItsWorldMatrixAndComesBackLast)
{
    const G3D::Matrix4 world = X->worldMatrix();
    auto sibling = std::make_shared<StageEntryNull>("sibling");
    stage->addEntryToParent(B, sibling);
    ASSERT_EQ(B->children().front(), X);
    runRoundTrip(new UngroupStageObjectsCommand(panelUuid, {X->uuid()}, true), [&] {
        EXPECT_EQ(X->parent(), G);
        EXPECT_EQ(G->children().back(), X);
        EXPECT_LT(X->worldMatrix().maxDifference(world), 1e-5f);
        // The emptied-out group stays.
        EXPECT_EQ(B->parent(), G);
    });
    EXPECT_EQ(X->parent(), B);
    EXPECT_EQ(B->children().back(), X);
    EXPECT_EQ(X->translation(), G3D::Vector3(1, 0, 2));
    EXPECT_EQ(X->rotation(), G3D::Vector3(0.1f, 0.2f, 0.3f));
}

TEST_F(UngroupStageObjectsCommandTest, TopLevelEntriesAndChildrenOfListedEntriesStay)
{
    // G is under the root; X travels with its listed ancestor B.
    UngroupStageObjectsCommand command(panelUuid, {X->uuid(), G->uuid(), B->uuid(), "{gone}"}, false);
    command.exec();
    EXPECT_EQ(G->parent(), stage->root());
    EXPECT_EQ(X->parent(), B);
    // B sits under a listed G, which did not move: B stays too.
    EXPECT_EQ(B->parent(), G);

    UngroupStageObjectsCommand branch(panelUuid, {X->uuid(), B->uuid()}, false);
    branch.exec();
    EXPECT_EQ(B->parent(), stage->root());
    EXPECT_EQ(X->parent(), B);
    branch.undo();
    EXPECT_EQ(B->parent(), G);
    EXPECT_EQ(X->parent(), B);
}

} // namespace UngroupStageObjectsCommandTestCases
