// New locators, decals and materials, deleting a material with the entries
// that used it, and the single-property commands on entries and cameras.

#include "StageCommandFixture.h"

#include "Commands-Qt/Stage/NewStageEntryCommands.h"
#include "Commands-Qt/Stage/StageEntryPropertyCommands.h"
#include "Commands-Qt/Stage/StageMaterialCommands.h"
#include "Base/ArticulatedModel.h"
#include "Base/VisibleEntity.h"
#include "Core/ProjectDefaults.h"

#include <functional>

namespace StageCreationCommandsTestCases {

namespace {

using StageCreationCommandsTest = StageCommandFixture;

// Sorted because the callers compare the whole list, and that must not hang on the order in which
// stageEntries() yields its entries. Duplicate labels stay in the result.
std::vector<std::string> labelsOf(const Stage& stage, StageEntryType type)
{
    std::vector<std::string> labels;
    for (const auto& [uuid, entry] : stage.stageEntries())
        if (entry->type() == type)
            labels.push_back(entry->label());
    std::sort(labels.begin(), labels.end());
    return labels;
}

} // namespace

TEST_F(StageCreationCommandsTest, EveryCommandUndoesAndRedoesTheWholeStage)
{
    // Changed before the first case builds its command. The locator check expects the same 2.5,
    // which shows that a new locator takes its size from the project's defaults.
    project()->defaults()->nullDisplaySize = 2.5f;
    // Each case holds a factory instead of a finished command, so uuids and other arguments are
    // read when its turn comes in the loop, not when the table is built.
    const struct {
        const char* name;
        std::function<Command*()> make;
        std::function<void()> check;
    } cases[] = {
        {"new locator", [&] { return new NewStageLocatorCommand(panelUuid, "", true); },
         [&] {
             auto locator =
                 std::dynamic_pointer_cast<StageEntryNull>(stage->stageEntryFromlabel("Untitled Locator", false));
             // A failed ASSERT in a lambda returns from that lambda only. It keeps the lines below
             // from dereferencing a null pointer, but the remaining cases still run.
             ASSERT_TRUE(locator);
             EXPECT_EQ(locator->nullType, StageEntryNullTypeLocator);
             EXPECT_EQ(locator->nullDisplaySize, 2.5f);
             // Comparing the whole deque also shows that the new locator replaces the earlier
             // selection and does not join it.
             EXPECT_EQ(stage->stageEntriesSelected(), std::deque<std::string>{locator->uuid()});
         }},
        {"new decal", [&] { return new NewStageDecalCommand(panelUuid, "", true); },
         [&] { EXPECT_TRUE(stage->stageEntryFromlabel("Untitled Decal", false)); }},
        {"new material", [&] { return new NewStageMaterialCommand(panelUuid, "", true); },
         [&] {
             auto material = stage->stageMaterialFromlabel("Untitled Material");
             ASSERT_TRUE(material);
             EXPECT_EQ(stage->stageMaterialSelected(), material->uuid());
         }},
        // Labels are not made unique: C may be called G.
        {"label", [&] { return new SetEntryLabelCommand(panelUuid, C->uuid(), "G"); },
         [&] { EXPECT_EQ(C->label(), "G"); }},
        {"camera label", [&] { return new SetEntryLabelCommand(panelUuid, stage->panelCamera()->uuid(), "Shot"); },
         [&] { EXPECT_EQ(stage->panelCamera()->label(), "Shot"); }},
        {"visibility", [&] { return new SetEntryVisibilityCommand(panelUuid, G->uuid(), false); },
         [&] { EXPECT_FALSE(G->visibility()); }},
        {"look-at point",
         [&] {
             return new SetEntryCameraLookAtPointCommand(panelUuid, stage->panelCamera()->uuid(),
                                                         G3D::Vector3(1, 2, 3));
         },
         [&] {
             EXPECT_EQ(stage->panelCamera()->cameraLookAtPos(), G3D::Vector3(1, 2, 3));
             // The point is stored; the camera does not turn to it.
             EXPECT_EQ(vec(stage->panelCamera()->rotation()), vec(G3D::Vector3(-0.6155f, 0.7854f, 0)));
         }},
    };
    for (const auto& c : cases) {
        // The checks inside runRoundTrip are shared by all the cases, so the trace is what tells
        // which case a failure belongs to.
        SCOPED_TRACE(c.name);
        runRoundTrip(c.make(), c.check);
    }
}

TEST_F(StageCreationCommandsTest, NewLocatorsAreNumberedAndRedoBringsBackTheSameUuid)
{
    // The same label is asked for three times. The first locator gets it unchanged, the second
    // gets " 1" and the third " 2".
    for (int i = 0; i < 3; ++i)
        workspace.execAndAddUndoPoint(new NewStageLocatorCommand(panelUuid, "Untitled Locator", true), "");
    EXPECT_EQ(labelsOf(*stage, StageEntryTypeNull),
              (std::vector<std::string>{"B", "G", "Untitled Locator", "Untitled Locator 1", "Untitled Locator 2"}));
    // A copy, since the stage's own selection changes with the undo below.
    const std::deque<std::string> selected = stage->stageEntriesSelected();
    workspace.undoCommand();
    // Undo takes away the third locator and selects the second again, the one labelled "Untitled
    // Locator 1".
    EXPECT_FALSE(stage->stageEntry(selected.front(), false));
    EXPECT_EQ(stage->stageEntriesSelected().front(), stage->stageEntryFromlabel("Untitled Locator 1", false)->uuid());
    workspace.redoCommand();
    // Commands name their entries by uuid, so a redo that made a fresh uuid would leave later
    // commands in the queue pointing at nothing.
    EXPECT_EQ(stage->stageEntriesSelected(), selected);
}

TEST_F(StageCreationCommandsTest, NewMaterialLabelsDropATrailingNumber)
{
    // In the first case 1 is taken, so the next number is 2. In the second "Metal 7" is taken: the
    // 7 is dropped and counting starts again at 1, giving "Metal 1". With no clash, as in the
    // third, the label is kept as given, number included.
    const struct {
        std::vector<std::string> present;
        std::string label;
        std::string expected;
    } cases[] = {
        {{"Untitled Material", "Untitled Material 1"}, "Untitled Material", "Untitled Material 2"},
        {{"Metal 7"}, "Metal 7", "Metal 1"},
        {{}, "Metal 7", "Metal 7"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> added;
        for (const std::string& label : c.present) {
            // Added straight to the stage, so that the labels of the case are present exactly as
            // written and don't pass through the command's numbering.
            auto material = std::make_shared<StageMaterial>(label);
            stage->addStageMaterial(material);
            added.push_back(material->uuid());
        }
        NewStageMaterialCommand command(panelUuid, c.label, true);
        command.exec();
        EXPECT_EQ(stage->stageMaterial(command.newUuid())->label(), c.expected) << c.label;
        // Both the new material and those added above must go before the next case. A "Metal 7"
        // left over from the second case would turn the third case's result from "Metal 7" into
        // "Metal 1".
        command.undo();
        for (const std::string& uuid : added)
            stage->removeStageMaterial(uuid);
    }
}

TEST_F(StageCreationCommandsTest, DeletingAMaterialMovesItsModelsAndDecalsToDefault)
{
    auto second = std::make_shared<StageEntryModel>("second");
    auto repainted = std::make_shared<StageEntryModel>("repainted");
    stage->addEntryToRoot(second);
    stage->addEntryToRoot(repainted);
    // The link is held on both sides: the model stores the material's uuid, and the material lists
    // the model. All three stay in red's list, even repainted, whose own material changes below,
    // so the list alone does not tell who still uses red.
    for (const auto& model : {A, second, repainted}) {
        model->material = red->uuid();
        red->addMappedObject(model->uuid());
    }
    D->decalMaterial = red->uuid();
    red->addMappedObject(D->uuid());
    // Given another material since: not the delete's business.
    repainted->material = Stage::defaultMaterialUuid;
    // Selected so that the delete also has to move the selection to the default material, and undo
    // has to bring it back.
    stage->setStageMaterialSelected(red->uuid());

    // The default material keeps its new users after undo, so the stage is
    // compared as stored.
    const std::vector<uint8_t> before = streamBytes();
    workspace.execAndAddUndoPoint(new DeleteStageMaterialCommand(panelUuid, red->uuid()), "");
    const std::vector<uint8_t> after = streamBytes();
    EXPECT_FALSE(stage->stageMaterial(red->uuid()));
    EXPECT_EQ(A->material, Stage::defaultMaterialUuid);
    EXPECT_EQ(second->material, Stage::defaultMaterialUuid);
    EXPECT_EQ(D->decalMaterial, Stage::defaultMaterialUuid);
    EXPECT_EQ(repainted->material, Stage::defaultMaterialUuid);
    EXPECT_EQ(stage->stageMaterialSelected(), Stage::defaultMaterialUuid);
    workspace.undoCommand();
    // Compared inside EXPECT_TRUE so that a failure does not print the byte vectors.
    EXPECT_TRUE(streamBytes() == before);
    workspace.redoCommand();
    EXPECT_TRUE(streamBytes() == after);
    // This undo follows a redo, so it also shows that the redo kept what undo needs. The two users
    // of red and the decal get it back, while repainted stays on the default material.
    workspace.undoCommand();
    EXPECT_EQ(A->material, red->uuid());
    EXPECT_EQ(second->material, red->uuid());
    EXPECT_EQ(D->decalMaterial, red->uuid());
    EXPECT_EQ(repainted->material, Stage::defaultMaterialUuid);
    EXPECT_EQ(stage->stageMaterialSelected(), red->uuid());
}

TEST_F(StageCreationCommandsTest, HidingAGroupHidesItsDescendantsInTheEngineScene)
{
    // A needs an engine object whose visibility can be read. The assertion below ends the test if
    // the entity is not a VisibleEntity.
    A->setArticulatedModel(G3D::ArticulatedModel::createEmpty("A"));
    auto engine = std::dynamic_pointer_cast<G3D::VisibleEntity>(A->entity());
    ASSERT_TRUE(engine);
    // Only G is named in the command. A lies inside G, so a change in A's engine object shows that
    // the flag was carried down.
    workspace.execAndAddUndoPoint(new SetEntryVisibilityCommand(panelUuid, G->uuid(), false), "");
    EXPECT_FALSE(engine->visible());
    workspace.undoCommand();
    EXPECT_TRUE(engine->visible());
}

} // namespace StageCreationCommandsTestCases
