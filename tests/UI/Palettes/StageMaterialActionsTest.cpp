// Get and Assign of stage materials on a real project's stage: which entry
// kinds take part, which material ends up selected, and when an undo step
// is added.

#include "UI/Palettes/StageMaterialActions.h"

#include "../Workspaces/MenuTestSupport.h"

#include "Commands/Command.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "Core/StageMaterial.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace StageMaterialActionsTestCases {

namespace {

// Builds a stage with two materials and four entries. The model starts with red and the decal with
// blue, so the material that ends up selected or assigned shows which entry was used; the light
// and the group are given none.
class StageMaterialActionsTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(newProject());
        panel = g_customApplication->project()->panel(size_t(0));
        workspace.setViewportMode(ViewportModeStage);
        workspace.setPanel(panel, false, false, false, false);
        stage = panel->stage(true);
        ASSERT_NE(stage, nullptr);
        red = std::make_shared<StageMaterial>("Red");
        blue = std::make_shared<StageMaterial>("Blue");
        stage->addStageMaterial(red);
        stage->addStageMaterial(blue);
        chair = std::make_shared<StageEntryModel>("Chair");
        chair->material = red->uuid();
        poster = std::make_shared<StageEntryDecal>("Poster");
        poster->decalMaterial = blue->uuid();
        lamp = std::make_shared<StageEntryLight>("Lamp");
        group = std::make_shared<StageEntryNull>("Group");
        // The explicit conversions give the braced list one element type, without which the loop
        // would not compile.
        for (const std::shared_ptr<StageEntry>& entry : {std::shared_ptr<StageEntry>(chair),
                                                         std::shared_ptr<StageEntry>(poster),
                                                         std::shared_ptr<StageEntry>(lamp),
                                                         std::shared_ptr<StageEntry>(group)})
            stage->addEntryToRoot(entry);
        // Setting up may not count as editing: the tests compare the queue's size and newest label
        // from an empty start.
        workspace.undoQueue().clear();
    }
    // Returns an empty string when there is no undo step, since back() must not be called on an
    // empty queue.
    std::string newestLabel() {
        std::string label;
        if (!workspace.undoQueue().empty())
            workspace.undoQueue().back()->label(label);
        return label;
    }

    std::shared_ptr<Panel> panel;
    Stage* stage = nullptr;
    std::shared_ptr<StageMaterial> red, blue;
    std::shared_ptr<StageEntryModel> chair;
    std::shared_ptr<StageEntryDecal> poster;
    std::shared_ptr<StageEntryLight> lamp;
    std::shared_ptr<StageEntryNull> group;
};

} // namespace

TEST_F(StageMaterialActionsTest, GetTakesTheMaterialOfTheFirstSelectedEntryOnly) {
    // The decal leads: its material wins over the model's behind it.
    stage->stageEntriesSelected() = {poster->uuid(), chair->uuid()};
    EXPECT_TRUE(StageMaterialActions::getSelectedEntryMaterial(&workspace));
    EXPECT_EQ(stage->stageMaterialSelected(), blue->uuid());
    EXPECT_EQ(newestLabel(), "Select Stage Material");

    // The same two entries in the other order now give red, so position in the selection decides
    // and not the kind of entry.
    stage->stageEntriesSelected() = {chair->uuid(), poster->uuid()};
    EXPECT_TRUE(StageMaterialActions::getSelectedEntryMaterial(&workspace));
    EXPECT_EQ(stage->stageMaterialSelected(), red->uuid());
    EXPECT_EQ(workspace.undoQueue().size(), 2u);

    // Undoing the second Get brings back blue, the material the first Get had selected, so each
    // step remembers the selection just before it.
    workspace.undoCommand();
    EXPECT_EQ(stage->stageMaterialSelected(), blue->uuid());
}

TEST_F(StageMaterialActionsTest, GetWithALightGroupCameraOrNothingFirstAddsNoStep) {
    stage->setStageMaterialSelected(red->uuid());
    // In the first selection a model with a material stands behind the light. Get still returns
    // false, so it looks at the leading entry and does not search on for one that has a material.
    const std::deque<std::string> selections[] = {
        {lamp->uuid(), chair->uuid()}, {group->uuid()}, {stage->panelCamera()->uuid()}, {}};
    for (const auto& selection : selections) {
        stage->stageEntriesSelected() = selection;
        EXPECT_FALSE(StageMaterialActions::getSelectedEntryMaterial(&workspace));
    }
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_EQ(stage->stageMaterialSelected(), red->uuid());
}

TEST_F(StageMaterialActionsTest, AssignGivesTheSelectedMaterialToModelsAndDecalsOnly) {
    stage->setStageMaterialSelected(red->uuid());
    stage->stageEntriesSelected() = {lamp->uuid(), poster->uuid(), stage->editCamera()->uuid(), chair->uuid()};
    // Both the model and the decal now hold blue while red is selected, so the assignment changes
    // both and the undo below has a visible effect on each.
    chair->material = blue->uuid();
    EXPECT_TRUE(StageMaterialActions::assignSelectedMaterial(&workspace));
    EXPECT_EQ(newestLabel(), "Assign Stage Material");
    EXPECT_EQ(chair->material, red->uuid());
    EXPECT_EQ(poster->decalMaterial, red->uuid());

    // One undo restores both entries, so a single Assign is one step however many entries it
    // changes.
    workspace.undoCommand();
    EXPECT_EQ(chair->material, blue->uuid());
    EXPECT_EQ(poster->decalMaterial, blue->uuid());
}

// Unlike Get, Assign does not depend on the kinds of the selected entries: with a valid material
// selected it returns true and adds its step even if no entry can take the material.
TEST_F(StageMaterialActionsTest, AssignWithOnlyALightAndACameraStillAddsOneStep) {
    stage->setStageMaterialSelected(blue->uuid());
    stage->stageEntriesSelected() = {lamp->uuid(), stage->panelCamera()->uuid()};
    EXPECT_TRUE(StageMaterialActions::assignSelectedMaterial(&workspace));
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_EQ(newestLabel(), "Assign Stage Material");
    EXPECT_EQ(chair->material, red->uuid()) << "an unselected model keeps its material";
}

TEST_F(StageMaterialActionsTest, AssignWithoutASelectedMaterialOrStageDoesNothing) {
    stage->stageEntriesSelected() = {chair->uuid()};
    // The selected model could take a material, so the refusal comes from the material alone:
    // first no uuid at all, then one that matches neither material added to the stage.
    for (const std::string& selected : {std::string(), std::string("{no-such-material}")}) {
        stage->setStageMaterialSelected(selected);
        EXPECT_FALSE(StageMaterialActions::assignSelectedMaterial(&workspace));
    }
    // Both actions accept a null workspace and return false.
    EXPECT_FALSE(StageMaterialActions::assignSelectedMaterial(nullptr));
    EXPECT_FALSE(StageMaterialActions::getSelectedEntryMaterial(nullptr));
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_EQ(chair->material, red->uuid());
}

} // namespace StageMaterialActionsTestCases
