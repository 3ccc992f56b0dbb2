// The material value undo point: a run of one kind of edit on one material
// is one step, undo and redo swap all the material's values, and a step
// stays with the material it was recorded for.

#include "Commands-Qt/Legacy/SetStageMaterialValueCommand.h"

#include "tests/Commands-Qt/Stage/StageCommandFixture.h"

namespace {

class SetStageMaterialValueCommandTest : public StageCommandFixture {
protected:
    void SetUp() override
    {
        StageCommandFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        workspace.setPanel(project()->panel(size_t(0)), true, false, false, false);
        ASSERT_EQ(workspace.stage(), stage);
        blue = std::make_shared<StageMaterial>("Blue");
        stage->addStageMaterial(blue);
        stage->setStageMaterialSelected(red->uuid());
        workspace.undoQueue().clear();
    }

    // What the palette's amount slot does.
    void setDiffuseAmount(float value)
    {
        workspace.addSetStageMaterialValueUndoPoint("setDiffuseAmount");
        workspace.selectedStageMaterial()->setDiffuseAmount(value);
    }

    std::shared_ptr<Panel> panel() const { return project()->panel(size_t(0)); }
    size_t steps() { return workspace.undoQueue().size(); }

    // All fourteen values.
    static std::string values(const StageMaterial& m)
    {
        const G3D::Color3& c = m.diffuseColor();
        return m.label() + " d " + number(m.diffuseAmount()) + " " + number(c.r) + "," + number(c.g) + "," +
               number(c.b) + " " + m.diffuseLibrary() + ":" + m.diffuseFilename() + " s " +
               number(m.specularAmount()) + " " + number(m.specularRoughness()) + " " +
               number(m.specularSharpness()) + " " + m.specularLibrary() + ":" + m.specularFilename() + " n " +
               number(m.normalAmount()) + " " + m.normalLibrary() + ":" + m.normalFilename() + " r " +
               number(m.reflectAmount());
    }

    std::shared_ptr<StageMaterial> blue;
};

} // namespace

TEST_F(SetStageMaterialValueCommandTest, ARunOfOneKindIsOneStep)
{
    red->setDiffuseAmount(1.0f);
    // Typing 0.75: three changes.
    for (float v : {0.0f, 0.7f, 0.75f})
        setDiffuseAmount(v);
    ASSERT_EQ(steps(), 1u);
    std::string label;
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "Set Stage Material Value");
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(red->diffuseAmount(), 1.0f);
    workspace.redoCommand();
    EXPECT_FLOAT_EQ(red->diffuseAmount(), 0.75f);
}

TEST_F(SetStageMaterialValueCommandTest, AnotherKindInBetweenStartsANewStep)
{
    setDiffuseAmount(0.5f);
    workspace.addSetStageMaterialValueUndoPoint("setSpecularAmount");
    red->setSpecularAmount(0.25f);
    setDiffuseAmount(0.4f);
    EXPECT_EQ(steps(), 3u);
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(red->diffuseAmount(), 0.5f);
    EXPECT_FLOAT_EQ(red->specularAmount(), 0.25f);
}

TEST_F(SetStageMaterialValueCommandTest, UndoAndRedoSwapAllFourteenValues)
{
    red->setLabel("Red");
    red->setDiffuseAmount(1.0f);
    red->setDiffuseColor(G3D::Color3(1, 0, 0));
    red->setDiffuseLibrary("local");
    red->setDiffuseFilename("d.png");
    red->setSpecularAmount(0.1f);
    red->setSpecularRoughness(0.2f);
    red->setSpecularSharpness(0.3f);
    red->setSpecularLibrary("primitive");
    red->setSpecularFilename("s.png");
    red->setNormalAmount(0.4f);
    red->setNormalLibrary("");
    red->setNormalFilename("/tmp/n.png");
    red->setReflectAmount(0.5f);
    const std::string before = values(*red);

    workspace.addSetStageMaterialValueUndoPoint("setLabel");
    red->setLabel("Crimson");
    red->setDiffuseAmount(2.0f);
    red->setDiffuseColor(G3D::Color3(0, 1, 0.5f));
    red->setDiffuseLibrary("");
    red->setDiffuseFilename("/tmp/d2.png");
    red->setSpecularAmount(0.6f);
    red->setSpecularRoughness(0.7f);
    red->setSpecularSharpness(0.8f);
    red->setSpecularLibrary("local");
    red->setSpecularFilename("s2.png");
    red->setNormalAmount(0.9f);
    red->setNormalLibrary("{lib}");
    red->setNormalFilename("n2.png");
    red->setReflectAmount(1.0f);
    const std::string after = values(*red);
    ASSERT_NE(before, after);

    workspace.undoCommand();
    EXPECT_EQ(values(*red), before);
    workspace.redoCommand();
    EXPECT_EQ(values(*red), after);
}

TEST_F(SetStageMaterialValueCommandTest, EachStepStaysWithTheMaterialItWasRecordedFor)
{
    red->setDiffuseAmount(1.0f);
    blue->setDiffuseAmount(2.0f);
    setDiffuseAmount(0.5f);
    // Picking another material records nothing.
    stage->setStageMaterialSelected(blue->uuid());
    setDiffuseAmount(0.25f);
    ASSERT_EQ(steps(), 2u);

    // Undo acts on its own material whatever is selected now.
    stage->setStageMaterialSelected(Stage::defaultMaterialUuid);
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(blue->diffuseAmount(), 2.0f);
    EXPECT_FLOAT_EQ(red->diffuseAmount(), 0.5f);
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(red->diffuseAmount(), 1.0f);
    EXPECT_FLOAT_EQ(blue->diffuseAmount(), 2.0f);
    EXPECT_FLOAT_EQ(stage->stageMaterial(Stage::defaultMaterialUuid)->diffuseAmount(), 1.0f);
    workspace.redoCommand();
    workspace.redoCommand();
    EXPECT_FLOAT_EQ(red->diffuseAmount(), 0.5f);
    EXPECT_FLOAT_EQ(blue->diffuseAmount(), 0.25f);
}

TEST_F(SetStageMaterialValueCommandTest, AStepWhoseMaterialIsGoneChangesNothing)
{
    setDiffuseAmount(0.5f);
    const std::string others = values(*blue) + values(*stage->stageMaterial(Stage::defaultMaterialUuid));
    ASSERT_TRUE(stage->removeStageMaterial(red->uuid()));
    stage->setStageMaterialSelected(blue->uuid());
    workspace.undoCommand();
    workspace.redoCommand();
    EXPECT_EQ(values(*blue) + values(*stage->stageMaterial(Stage::defaultMaterialUuid)), others);

    // Recorded with no material selected: undo finds nothing to restore.
    workspace.undoQueue().clear();
    stage->setStageMaterialSelected("");
    workspace.addSetStageMaterialValueUndoPoint("setDiffuseAmount");
    ASSERT_EQ(steps(), 1u);
    workspace.undoCommand();
    EXPECT_EQ(values(*blue) + values(*stage->stageMaterial(Stage::defaultMaterialUuid)), others);
}

TEST_F(SetStageMaterialValueCommandTest, EveryEditMarksThePanelAndASavedSecondValueIsKept)
{
    const std::string path = project()->currentFilePath();
    const std::string redUuid = red->uuid();
    setDiffuseAmount(0.5f);
    ASSERT_TRUE(workspace.saveAll(false, false));
    ASSERT_FALSE(panel()->changedSinceSave());
    // Joins the newest step, and still marks the panel.
    setDiffuseAmount(0.25f);
    EXPECT_EQ(steps(), 1u);
    EXPECT_TRUE(panel()->changedSinceSave());
    ASSERT_TRUE(workspace.saveAll(false, false));

    red.reset();
    blue.reset();
    stage = nullptr;
    ASSERT_TRUE(workspace.closeProject(false, false));
    workspace.setDialogRunner({});
    ASSERT_TRUE(workspace.openProject(path, true));
    ASSERT_NE(project(), nullptr);
    Stage* reopened = project()->panel(size_t(0))->stage(true);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->stageMaterial(redUuid), nullptr);
    EXPECT_FLOAT_EQ(reopened->stageMaterial(redUuid)->diffuseAmount(), 0.25f);
}
