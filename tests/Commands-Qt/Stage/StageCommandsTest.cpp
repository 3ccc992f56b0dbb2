// The stage commands, each through exec, undo, redo and undo on a whole
// stage, and the edge cases that decide their results.

#include "StageCommandFixture.h"

#include "Base/BinaryOutput.h"
#include "Commands-Qt/Stage/GeometryTransformCommands.h"
#include "Commands-Qt/Stage/NewStageEntryCommands.h"
#include "Commands-Qt/Stage/StageCopyCommands.h"
#include "Commands-Qt/Stage/StageEntryCommands.h"
#include "Commands-Qt/Stage/StageEntryRecord.h"
#include "Commands-Qt/Stage/StageMaterialCommands.h"
#include "Commands-Qt/Stage/StageParentingCommands.h"
#include "Commands-Qt/Stage/TransformObjectCommand.h"
#include "Core/ProjectDefaults.h"
#include "Core/StageEntryPrimitive.h"

#include <functional>

namespace StageCommandsTestCases {

namespace {

using StageCommandsTest = StageCommandFixture;

// One row of the table below: make builds the command, check looks at the stage after the first
// exec, and runRoundTrip does the undo and redo comparisons around them.
struct RoundTripCase {
    const char* name;
    // Runs before the first picture of the stage is taken, so what it prepares counts as part of
    // the starting state and is not undone with the command.
    std::function<Command*(StageCommandsTest&)> make;
    std::function<void(StageCommandsTest&)> check;
    // Off for commands whose redo reaches the same stage to four decimals but not to the last bit.
    bool sameBytes = true;
};

// Gives a null pointer when no entry has the label; the checks and the clean-up loop below rely on
// that.
std::shared_ptr<StageEntry> byLabel(Stage& stage, const std::string& label)
{
    return stage.stageEntryFromlabel(label, false);
}

} // namespace

TEST_F(StageCommandsTest, EveryCommandUndoesAndRedoesTheWholeStage)
{
    const RoundTripCase cases[] = {
        {"new group",
         [](auto& t) {
             // Set to a value of its own so that the check can see it arrive in the new group.
             // Undo doesn't reset it, so it also holds for the rows that follow.
             t.project()->defaults()->nullDisplaySize = 3.0f;
             return new NewStageGroupCommand(t.panelUuid, "", true);
         },
         [](auto& t) {
             auto group = std::dynamic_pointer_cast<StageEntryNull>(byLabel(*t.stage, "Untitled Group"));
             ASSERT_TRUE(group);
             EXPECT_EQ(group->nullDisplaySize, 3.0f);
             EXPECT_EQ(group->parent(), t.stage->root());
             EXPECT_EQ(t.stage->stageEntriesSelected(), std::deque<std::string>{group->uuid()});
         }},
        {"new spot light", [](auto& t) { return new NewStageLightCommand(t.panelUuid, 0, "Untitled Spot Light", true); },
         [](auto& t) { EXPECT_TRUE(byLabel(*t.stage, "Untitled Spot Light")); }},
        {"duplicate a group",
         [](auto& t) { return new DuplicateStageObjectsCommand({t.G->uuid()}, t.panelUuid, t.panelUuid, true, true); },
         [](auto& t) {
             auto copy = byLabel(*t.stage, "G 1");
             ASSERT_TRUE(copy);
             // The copy sits beside the original under the root, and its two children come along
             // though the command was given G alone.
             EXPECT_EQ(copy->parent(), t.stage->root());
             EXPECT_EQ(copy->children().size(), 2u);
             EXPECT_EQ(t.stage->stageEntriesSelected(), std::deque<std::string>{copy->uuid()});
             // The fixture has five entries, G, B, A, D and C; copying G with its two children
             // adds three, 5 + 3 = 8. The root and the cameras are not counted.
             EXPECT_EQ(t.stage->entryCount(false), 8);
         }},
        {"reparent keeping the world placement",
         [](auto& t) { return new ChangeStageObjectParentingCommad(t.panelUuid, {t.C->uuid()}, t.G->uuid(), true); },
         [](auto& t) {
             EXPECT_EQ(t.C->parent(), t.G);
             // C stands at (0, 4, 0) in the world. G is moved by 5 in x and scaled by 2, so to
             // stay in place C needs the local position (-2.5, 2, 0); the last column of the world
             // matrix has to show 0 and 4 again.
             const G3D::Matrix4 world = t.C->worldMatrix();
             EXPECT_NEAR(world[1][3], 4.0f, 1e-4);
             EXPECT_NEAR(world[0][3], 0.0f, 1e-4);
         }},
        {"group with centred pivots",
         [](auto& t) {
             return new GroupStageObjectsCommand(t.panelUuid, {t.A->uuid(), t.C->uuid()}, "Untitled Group", true, true,
                                                 true);
         },
         [](auto& t) {
             auto group = std::dynamic_pointer_cast<StageEntryNull>(byLabel(*t.stage, "Untitled Group"));
             ASSERT_TRUE(group);
             // The grouping keeps the null entry's own size, whatever the defaults say.
             EXPECT_EQ(group->nullDisplaySize, StageEntryNull("x").nullDisplaySize);
             EXPECT_EQ(t.A->parent(), group);
             EXPECT_EQ(t.C->parent(), group);
             // The new group has no transform yet, so moving its pivots to the centre needs no
             // offset to hold the children in place. The pivot point itself has to leave the
             // origin.
             EXPECT_EQ(group->rotationPivotTranslation(), G3D::Vector3::zero());
             EXPECT_EQ(group->scalePivotTranslation(), G3D::Vector3::zero());
             EXPECT_GT(group->rotationPivotPoint().length(), 0.0f);
         }},
        {"assign a material to a model, a null and a decal",
         [](auto& t) {
             // B is a null entry without a material. It is in the list to show that such an entry
             // is passed over without stopping the rest.
             return new AssignStageMaterialCommand(t.panelUuid, t.red->uuid(),
                                                   std::vector<std::string>{t.A->uuid(), t.B->uuid(), t.D->uuid()});
         },
         [](auto& t) {
             EXPECT_EQ(t.A->material, t.red->uuid());
             EXPECT_EQ(t.D->decalMaterial, t.red->uuid());
             // The material's user list has to follow the model's field: A moves from the users of
             // the default material, where the fixture put it, to those of red.
             EXPECT_TRUE(t.red->mappedOjects().count(t.A->uuid()));
             EXPECT_FALSE(t.stage->stageMaterial(Stage::defaultMaterialUuid)->mappedOjects().count(t.A->uuid()));
         }},
        {"select a material", [](auto& t) { return new SelectStageMaterialCommand(t.panelUuid, t.red->uuid()); },
         [](auto& t) { EXPECT_EQ(t.stage->stageMaterialSelected(), t.red->uuid()); }},
        {"transform objects",
         [](auto& t) {
             // The frame carries a rotation, a translation and a scale at once. The last two are
             // compared exactly, so they have to be stored as given and not worked out again from
             // a matrix.
             G3D::Matrix3 turn = G3D::Matrix3::fromAxisAngle(G3D::Vector3::unitY(), 0.5f);
             return new TransformObjectCommand(t.panelUuid, {t.C->uuid()},
                                               TransformObjectCommand::Frame(turn, G3D::Vector3(7, 8, 9),
                                                                             G3D::Vector3(1, 2, 3)),
                                               true, true);
         },
         [](auto& t) {
             EXPECT_EQ(t.C->translation(), G3D::Vector3(7, 8, 9));
             EXPECT_EQ(t.C->scale(), G3D::Vector3(1, 2, 3));
         }},
        {"translate the selection in world space",
         [](auto& t) { return new TranslateGeometryCommand(t.panelUuid, G3D::Vector3(2, 0, 0), true, true); },
         [](auto& t) {
             // A's parent G is scaled by 2: one world step is half a local one.
             EXPECT_EQ(t.A->translation(), G3D::Vector3(2, 2, 3));
         }},
        {"scale the selection",
         [](auto& t) { return new ScaleGeometryCommand(t.panelUuid, G3D::Vector3(3, 3, 3), false, true); },
         [](auto& t) { EXPECT_EQ(t.A->scale(), G3D::Vector3(3, 3, 3)); }},
        {"move pivots",
         [](auto& t) { return new MovePivotGeometryCommand(t.panelUuid, {t.C->uuid()}, G3D::Vector3(1, 1, 0), false); },
         [](auto& t) { EXPECT_NE(t.C->rotationPivotPoint(), G3D::Vector3::zero()); }},
        {"move the panel camera's look-at point",
         [](auto& t) {
             // Aimed at its point first, so that undo's re-aim turns it back exactly.
             auto camera = t.stage->panelCamera();
             camera->setCameraLookAtPos(camera->cameraLookAtPos(), true, true, G3D::Vector3::unitY());
             return new MoveLookAtPointObjectCommand(t.panelUuid, {camera->uuid()}, G3D::Vector3(3, 0, 0), false);
         },
         [](auto&) {},
         // Each run re-aims the camera, which leaves rounding in the last bits.
         false},
        {"reset a transform", [](auto& t) { return new ResetTransformGeometryCommand(t.panelUuid, t.G->uuid()); },
         [](auto& t) {
             // G starts with a translation of (5, 0, 0) and a scale of 2, so both values really
             // have to change for the reset to show.
             EXPECT_EQ(t.G->translation(), G3D::Vector3::zero());
             EXPECT_EQ(t.G->scale(), G3D::Vector3::one());
         }},
        {"panel camera transform",
         [](auto& t) {
             return new PanelCameraTransformCommand(t.panelUuid, t.stage->panelCamera()->uuid(), G3D::Vector3(0, 0, 0),
                                                    G3D::Vector3(0, 3, 30), G3D::Matrix3(), true, false,
                                                    G3D::Vector3::unitY());
         },
         [](auto& t) { EXPECT_EQ(t.stage->panelCamera()->translation(), G3D::Vector3(0, 3, 30)); }},
        {"delete a subtree and an unknown uuid",
         [](auto& t) {
             // G takes B and A with it and D goes by itself, so 5 - 4 leaves C alone. The unknown
             // uuid in the middle must not keep D from being deleted.
             return new DeleteGeometryCommand(t.panelUuid,
                                              std::vector<std::string>{t.G->uuid(), "{gone}", t.D->uuid()});
         },
         [](auto& t) { EXPECT_EQ(t.stage->entryCount(false), 1); }},
        {"rotation order",
         [](auto& t) { return new SetEntryRotationOrderCommand(t.panelUuid, t.G->uuid(), TransformRotationOrderZYX); },
         [](auto& t) { EXPECT_EQ(t.G->rotationOrder(), TransformRotationOrderZYX); }},
        {"lock", [](auto& t) { return new SetEntryLockedCommand(t.panelUuid, t.B->uuid(), true); },
         [](auto& t) { EXPECT_TRUE(t.B->locked()); }},
        {"reference file",
         [](auto& t) { return new SetEntryReferencePathCommand(t.panelUuid, t.A->uuid(), "missing.obj"); },
         [](auto& t) { EXPECT_EQ(t.A->referenceFilename, "missing.obj"); }},
        {"reference library",
         [](auto& t) { return new SetGeometryReferenceLibrarySourceCommand(t.panelUuid, t.A->uuid(), "local"); },
         [](auto& t) { EXPECT_EQ(t.A->referenceLibrary, "local"); }},
    };
    // The rows share one stage. That works because runRoundTrip ends with an undo, which puts the
    // fixture's tree back before the next row starts.
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        runRoundTrip(c.make(*this), [&] { c.check(*this); }, c.sameBytes);
    }
}

TEST_F(StageCommandsTest, UniqueLabelsDropATrailingNumberAndCountFromOne)
{
    // The rule the rows spell out: a free label is kept as it is, number or not. A taken one loses
    // a last word that begins with a digit, "3b" included, and gets the first free number from 1
    // up. A label that is nothing but a number keeps it, so "3" becomes "3 1".
    struct Case {
        std::vector<std::string> present;
        std::string label;
        std::string expected;
    } cases[] = {
        {{"Untitled Spot Light"}, "Untitled Spot Light", "Untitled Spot Light 1"},
        {{"Untitled Spot Light", "Untitled Spot Light 1"}, "Untitled Spot Light", "Untitled Spot Light 2"},
        {{"Light 3"}, "Light 3", "Light 1"},
        {{"Light 3b"}, "Light 3b", "Light 1"},
        {{"3"}, "3", "3 1"},
        {{}, "Box 7", "Box 7"},
    };
    for (const Case& c : cases) {
        for (const std::string& label : c.present)
            stage->addEntryToRoot(std::make_shared<StageEntryNull>(label));
        // The command is not run; it merely lends its label search, which looks at the stage of
        // the panel it was given.
        NewStageGroupCommand command(panelUuid, "x", true);
        std::string result;
        command.generateUniqueEntryLabel(c.label, result);
        EXPECT_EQ(result, c.expected) << c.label;
        // The labels are taken off again so that one row can't fill numbers for the next. The
        // inner loop goes on until none is left, in case two entries share a label.
        for (const std::string& label : c.present)
            while (auto e = byLabel(*stage, label))
                stage->removeEntry(e, true, true);
    }
    // With no stage to search there is nothing to clash with, so the label comes back unchanged,
    // even though the fixture's stage has a "G".
    NewStageGroupCommand noStage("{no panel}", "x", true);
    std::string result;
    noStage.generateUniqueEntryLabel("G", result);
    EXPECT_EQ(result, "G");
}

TEST_F(StageCommandsTest, LightsTakeTheDefaultsAndOnlySpotsKeepTheirShadow)
{
    // The default asks for shadows on new lights, so the directional light without one shows that
    // the type overrules the default.
    project()->defaults()->lightShadow = true;
    workspace.execAndAddUndoPoint(new NewStageLightCommand(panelUuid, 0, "Untitled Spot Light", true), "");
    // The same label is asked for twice on purpose; the second light has to come out as "Untitled
    // Spot Light 1".
    workspace.execAndAddUndoPoint(new NewStageLightCommand(panelUuid, 0, "Untitled Spot Light", true), "");
    workspace.execAndAddUndoPoint(new NewStageLightCommand(panelUuid, 2, "Untitled Directional Light", true), "");
    auto spot = std::dynamic_pointer_cast<StageEntryLight>(byLabel(*stage, "Untitled Spot Light"));
    auto second = std::dynamic_pointer_cast<StageEntryLight>(byLabel(*stage, "Untitled Spot Light 1"));
    auto directional = std::dynamic_pointer_cast<StageEntryLight>(byLabel(*stage, "Untitled Directional Light"));
    ASSERT_TRUE(spot && second && directional);
    EXPECT_TRUE(spot->lightShadow);
    EXPECT_FALSE(directional->lightShadow);
    // A new light replaces the selection instead of joining it, so after three of them the last is
    // selected alone.
    EXPECT_EQ(stage->stageEntriesSelected(), std::deque<std::string>{directional->uuid()});
    // Undo and redo give the entry its first uuid back.
    const std::string uuidBefore = directional->uuid();
    workspace.undoCommand();
    EXPECT_FALSE(stage->stageEntry(uuidBefore, false));
    // Undo puts the earlier selection back as well, and that was the second spot light.
    EXPECT_EQ(stage->stageEntriesSelected(), std::deque<std::string>{second->uuid()});
    workspace.redoCommand();
    // A redo that made a new uuid would leave any later step naming this light by its uuid without
    // a target.
    EXPECT_TRUE(stage->stageEntry(uuidBefore, false));
}

TEST_F(StageCommandsTest, ParentingRefusesLoopsAndMovesAParentWithoutItsListedChild)
{
    // G onto its own child B: nothing moves.
    ChangeStageObjectParentingCommad loop(panelUuid, {G->uuid()}, B->uuid(), false);
    // Under its own child, G would be cut off from the root and a walk up the parents would not
    // end.
    loop.exec();
    EXPECT_EQ(G->parent(), stage->root());
    // G and its child A under C: only G moves, A stays under G.
    ChangeStageObjectParentingCommad both(panelUuid, {G->uuid(), A->uuid()}, C->uuid(), false);
    both.exec();
    EXPECT_EQ(G->parent(), C);
    // Moving A as well would flatten the tree, as both would become children of C.
    EXPECT_EQ(A->parent(), G);
    both.undo();
    EXPECT_EQ(G->parent(), stage->root());
    // Undo appends G to the root's children instead of returning it to its first place: G, D, C
    // ends with G last. The text picture of the stage sorts the children, so the round trips above
    // don't notice this order.
    EXPECT_EQ(stage->root()->children().back(), G);
}

TEST_F(StageCommandsTest, DuplicateOfAChildAloneGoesUnderTheRootAndKeepsKnownMaterials)
{
    A->material = red->uuid();
    // The child is listed before its parent, so the command has to look at the whole list before
    // it can tell that A comes along with G.
    DuplicateStageObjectsCommand command({A->uuid(), G->uuid()}, panelUuid, panelUuid, true, true);
    command.exec();
    // A is a child of G: copied once, under G's copy.
    EXPECT_EQ(stage->entryCount(false), 8);
    auto copyOfA = std::dynamic_pointer_cast<StageEntryModel>(byLabel(*stage, "A 1"));
    ASSERT_TRUE(copyOfA);
    EXPECT_EQ(copyOfA->parent(), byLabel(*stage, "G 1"));
    // Red is known to the stage the copy goes to, so the copy keeps it.
    EXPECT_EQ(copyOfA->material, red->uuid());

    A->material = "{no such material}";
    // G is not in the list this time, so the copy has no copied parent to go under. The first
    // command was not undone, which leaves "A 1" taken and makes this one "A 2".
    DuplicateStageObjectsCommand alone({A->uuid()}, panelUuid, panelUuid, true, true);
    alone.exec();
    auto copy = std::dynamic_pointer_cast<StageEntryModel>(byLabel(*stage, "A 2"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent(), stage->root());
    // The copy must not carry a uuid that leads to no material, so it takes the default one.
    EXPECT_EQ(copy->material, Stage::defaultMaterialUuid);
}

TEST_F(StageCommandsTest, DuplicatingAPrimitiveLeavesItOutInsteadOfCrashing)
{
    auto primitive = std::make_shared<StageEntryPrimitive>("P");
    stage->addEntryToRoot(primitive);
    auto child = std::make_shared<StageEntryNull>("under P");
    stage->addEntryToParent(primitive, child);
    // Taken after the primitive and its child were added, so the rise by one below is the copied
    // child alone.
    const int before = stage->entryCount(false);
    DuplicateStageObjectsCommand command({primitive->uuid()}, panelUuid, panelUuid, true, true);
    command.exec();
    // Leaving an entry out is not a failure; the command goes on with what it can copy.
    EXPECT_TRUE(command.successExec());
    // The primitive has no stored form; its child is copied under the root.
    EXPECT_EQ(stage->entryCount(false), before + 1);
    auto copy = byLabel(*stage, "under P 1");
    ASSERT_TRUE(copy);
    // Its parent has no copy, so the child can't be put under one.
    EXPECT_EQ(copy->parent(), stage->root());
}

TEST_F(StageCommandsTest, TranslateAndScaleUndoTheEntriesTheyMovedNotTheCurrentSelection)
{
    const G3D::Vector3 a = A->translation();
    const G3D::Vector3 b = B->translation();
    workspace.execAndAddUndoPoint(new TranslateGeometryCommand(panelUuid, G3D::Vector3(4, 0, 0), false, true), "");
    EXPECT_NE(A->translation(), a);
    // The selection is changed behind the command's back. An undo that asked the stage for its
    // selection would now move B and leave A where it is.
    stage->stageEntriesSelected() = {B->uuid()};
    workspace.undoCommand();
    EXPECT_EQ(A->translation(), a);
    EXPECT_EQ(B->translation(), b);
    // Redo has to use the remembered entries as well, although B is still the one selected.
    workspace.redoCommand();
    EXPECT_NE(A->translation(), a);
    EXPECT_EQ(B->translation(), b);
    workspace.undoCommand();

    stage->stageEntriesSelected() = {A->uuid()};
    workspace.execAndAddUndoPoint(new ScaleGeometryCommand(panelUuid, G3D::Vector3(2, 2, 2), false, true), "");
    stage->stageEntriesSelected() = {B->uuid()};
    workspace.undoCommand();
    workspace.redoCommand();
    // Undo and redo both ran with B selected: A has its scale of 2 again and B is still at 1.
    EXPECT_EQ(A->scale(), G3D::Vector3(2, 2, 2));
    EXPECT_EQ(B->scale(), G3D::Vector3::one());
}

TEST_F(StageCommandsTest, WorldLockedEntriesKeepTheirPivotsUnlessTheLockIsIgnored)
{
    // The lock is on the parent alone; A counts as locked because a group above it is.
    G->setLocked(true);
    const G3D::Vector3 pivot = A->rotationPivotPoint();
    // The last argument is false here and the pivot stays where it was. The nudge below passes
    // true and moves A under the very same lock.
    MovePivotGeometryCommand manipulator(panelUuid, {A->uuid()}, G3D::Vector3(1, 0, 0), false);
    manipulator.exec();
    EXPECT_EQ(A->rotationPivotPoint(), pivot);
    stage->stageEntriesSelected() = {A->uuid()};
    TranslateGeometryCommand nudge(panelUuid, G3D::Vector3(1, 0, 0), false, true);
    nudge.exec();
    EXPECT_NE(A->translation(), G3D::Vector3(1, 2, 3));
}

TEST_F(StageCommandsTest, TransformObjectCarriesTheCameraLookAtAndRefusesAWrongFrameCount)
{
    auto camera = stage->panelCamera();
    const G3D::Vector3 lookAt = camera->cameraLookAtPos();
    G3D::Matrix3 r;
    camera->rotation(r);
    const G3D::Vector3 d(1, 2, 3);
    // Rotation and scale are the camera's own, so the frame differs from the present one by the
    // shift d alone, and the look-at point has to shift by the same amount.
    TransformObjectCommand move(panelUuid, {camera->uuid()},
                                TransformObjectCommand::Frame(r, camera->translation() + d, camera->scale()), true,
                                true);
    move.exec();
    // The point may go through a few float operations on its way, so a small distance is allowed
    // instead of exact equality.
    EXPECT_NEAR((camera->cameraLookAtPos() - (lookAt + d)).length(), 0.0f, 1e-3);

    const std::string before = describe();
    // Three entries and two frames: the command has to refuse the lot instead of moving the first
    // two. Undo after that refusal must change nothing either.
    TransformObjectCommand wrong(panelUuid, {A->uuid(), B->uuid(), C->uuid()},
                                 std::deque<TransformObjectCommand::Frame>(2), true, false);
    wrong.exec();
    wrong.undo();
    EXPECT_EQ(describe(), before);
}

TEST_F(StageCommandsTest, RotationOrderKeepsTheOrientation)
{
    // All three angles differ from zero, because with a turn about a single axis the order would
    // make no difference.
    G->setRotation(G3D::Vector3(0.3f, 0.2f, 0.1f));
    const G3D::Matrix4 world = G->worldMatrix();
    SetEntryRotationOrderCommand command(panelUuid, G->uuid(), TransformRotationOrderZXY);
    command.exec();
    // The same orientation in another order needs other angles, so the matrix has to stay while
    // the numbers change. Storing the new order alone would turn the entry.
    EXPECT_LT(G->worldMatrix().maxDifference(world), 1e-4f);
    EXPECT_NE(vec(G->rotation()), vec(G3D::Vector3(0.3f, 0.2f, 0.1f)));
}

TEST_F(StageCommandsTest, UndoOfAnAssignmentLeavesEntriesWhosePreviousMaterialIsGone)
{
    auto blue = std::make_shared<StageMaterial>("Blue");
    stage->addStageMaterial(blue);
    // Both sides are set by hand, the model's field and the material's user list, so that the
    // command finds Blue as A's material before it.
    A->material = blue->uuid();
    blue->addMappedObject(A->uuid());
    AssignStageMaterialCommand command(panelUuid, red->uuid(), A->uuid());
    command.exec();
    ASSERT_EQ(A->material, red->uuid());
    // Blue goes away between exec and undo, so undo has a uuid to go back to but no material
    // behind it.
    stage->removeStageMaterial(blue->uuid());
    command.undo();
    EXPECT_EQ(A->material, red->uuid());
    // The user list has to agree with the field: as A keeps red, red has to keep A among its
    // users.
    EXPECT_TRUE(red->mappedOjects().count(A->uuid()));
}

} // namespace StageCommandsTestCases
