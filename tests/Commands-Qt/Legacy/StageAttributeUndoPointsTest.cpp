// The attribute fields' undo points: a run of one field is one step, each
// point acts on the entry it was recorded for whatever is selected later,
// and every edit leaves the panel changed so that the next save writes it.

#include "Commands-Qt/Legacy/StageAttributeUndoPoints.h"

#include "tests/Commands-Qt/Stage/StageCommandFixture.h"

#include "App/App/ProjectPanelManager.h"

#include <cmath>

namespace StageAttributeUndoPointsTestCases {

namespace {

class StageAttributeUndoPointsTest : public StageCommandFixture {
protected:
    void SetUp() override
    {
        StageCommandFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        workspace.setPanel(project()->panel(size_t(0)), true, false, false, false);
        ASSERT_EQ(workspace.selectedStageEntry(), A);
        workspace.undoQueue().clear();
        workspace.redoQueue().clear();
        panel()->setChangedSinceSave(false);
    }

    std::shared_ptr<Panel> panel() { return project()->panel(size_t(0)); }

    // What a position field does with one value.
    void typeX(float x, const char* editType = "positionX")
    {
        workspace.addSetStageEntryTransformUndoPoint(editType);
        std::shared_ptr<StageEntry> entry = workspace.selectedStageEntry();
        G3D::Vector3 t = entry->translation();
        t.x = x;
        entry->setTranslation(t);
    }

    std::string newestLabel()
    {
        std::string label;
        if (!workspace.undoQueue().empty())
            workspace.undoQueue().back()->label(label);
        return label;
    }

    static std::string transform(const StageEntry& e)
    {
        return "t " + vec(e.translation()) + " r " + vec(e.rotation()) + " s " + vec(e.scale()) + " sp " +
               vec(e.scalePivotPoint()) + " spt " + vec(e.scalePivotTranslation()) + " rp " +
               vec(e.rotationPivotPoint()) + " rpt " + vec(e.rotationPivotTranslation()) + " order " +
               std::to_string(int(e.rotationOrder()));
    }
};

} // namespace

TEST_F(StageAttributeUndoPointsTest, TypingInOneFieldIsOneStepAndEachFieldStartsItsOwn)
{
    const float before = A->translation().x;
    typeX(2);
    typeX(25);
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_EQ(newestLabel(), "Set Stage Entry Transform");
    EXPECT_EQ(workspace.undoQueue().back()->editType(), "positionX");
    EXPECT_FALSE(workspace.undoQueue().back()->executed());

    workspace.undoCommand();
    EXPECT_FLOAT_EQ(A->translation().x, before);
    workspace.redoCommand();
    EXPECT_FLOAT_EQ(A->translation().x, 25.0f);

    // X, Y, X again: three steps; an empty edit type never joins.
    workspace.undoQueue().clear();
    typeX(3);
    typeX(4, "positionY");
    typeX(5);
    EXPECT_EQ(workspace.undoQueue().size(), 3u);
    typeX(6, "");
    typeX(7, "");
    EXPECT_EQ(workspace.undoQueue().size(), 5u);
}

TEST_F(StageAttributeUndoPointsTest, UndoAndRedoBringBackEveryTransformValue)
{
    const std::string before = transform(*A);
    workspace.addSetStageEntryTransformUndoPoint("many");
    A->setScalePivotPoint(G3D::Vector3(1, 1, 1));
    A->setScale(G3D::Vector3(2, 3, 4));
    A->setScalePivotTranslation(G3D::Vector3(0.5f, 0.25f, 0.125f));
    A->setRotationPivotPoint(G3D::Vector3(-1, 0, 2));
    A->setRotationOrder(TransformRotationOrderZYX, true);
    A->setRotation(G3D::Vector3(0.3f, -0.2f, 0.1f));
    A->setRotationPivotTranslation(G3D::Vector3(0, 7, 0));
    A->setTranslation(G3D::Vector3(9, 8, 7));
    const std::string after = transform(*A);
    ASSERT_NE(after, before);

    for (int round = 0; round < 2; ++round) {
        panel()->setChangedSinceSave(false);
        workspace.undoCommand();
        EXPECT_EQ(transform(*A), before) << round;
        EXPECT_TRUE(panel()->changedSinceSave());
        panel()->setChangedSinceSave(false);
        workspace.redoCommand();
        EXPECT_EQ(transform(*A), after) << round;
        EXPECT_TRUE(panel()->changedSinceSave());
    }
}

TEST_F(StageAttributeUndoPointsTest, UndoActsOnTheRecordedEntryAfterASelectionChangeWithoutAStep)
{
    const float aBefore = A->translation().x;
    const std::string bBefore = transform(*B);
    typeX(42);
    // A selection change that is not an undo step of its own.
    stage->stageEntriesSelected() = {B->uuid()};
    workspace.undoCommand();
    EXPECT_FLOAT_EQ(A->translation().x, aBefore);
    EXPECT_EQ(transform(*B), bBefore);
    workspace.redoCommand();
    EXPECT_FLOAT_EQ(A->translation().x, 42.0f);
    EXPECT_EQ(transform(*B), bBefore);

    // The same field on another entry starts a step of its own.
    typeX(-3);
    ASSERT_EQ(workspace.undoQueue().size(), 2u);
    workspace.undoCommand();
    EXPECT_EQ(transform(*B), bBefore);
    EXPECT_FLOAT_EQ(A->translation().x, 42.0f);
}

TEST_F(StageAttributeUndoPointsTest, AGoneEntryChangesNothingAndTheStepStillMoves)
{
    stage->stageEntriesSelected() = {C->uuid()};
    workspace.addSetStageLightValueUndoPoint("setLightIntensity");
    C->lightIntensity = 3.0f;
    stage->removeEntry(C, true, true);
    stage->stageEntriesSelected() = {D->uuid()};
    const std::string before = describe();
    workspace.undoCommand();
    EXPECT_EQ(describe(), before);
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_EQ(workspace.redoQueue().size(), 1u);
    workspace.redoCommand();
    EXPECT_EQ(describe(), before);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
}

TEST_F(StageAttributeUndoPointsTest, JoinedEditAfterASaveIsSavedToo)
{
    typeX(2);
    std::string errors;
    ASSERT_TRUE(manager()->savePanel(uuid(0), false, errors)) << errors;
    ASSERT_FALSE(panel()->changedSinceSave());
    typeX(25);
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_TRUE(panel()->changedSinceSave());
    ASSERT_TRUE(manager()->savePanel(uuid(0), false, errors)) << errors;

    const std::string path = project()->currentFilePath();
    const std::string panelUuid0 = uuid(0);
    const std::string entryUuid = A->uuid();
    A.reset();
    workspace.undoQueue().clear();
    ASSERT_TRUE(workspace.closeProject(false, false));
    ASSERT_TRUE(workspace.openProject(path, true));
    std::shared_ptr<Panel> reopened = manager()->loadPanel(panelUuid0, false, true, errors);
    ASSERT_TRUE(reopened && reopened->stageLoaded()) << errors;
    std::shared_ptr<StageEntry> entry = reopened->stage(false)->stageEntry(entryUuid, false);
    ASSERT_TRUE(entry);
    EXPECT_FLOAT_EQ(entry->translation().x, 25.0f);
}

TEST_F(StageAttributeUndoPointsTest, CameraPointRestoresLensAndViewValuesOfCamerasOnly)
{
    std::shared_ptr<StageEntryCamera> camera = stage->panelCamera();
    auto lens = [&] {
        return number(camera->cameraDisplayScale) + " " + number(camera->cameraOrthographicWidth) + " " +
               vec(camera->cameraLookAtPos()) + " " + number(camera->cameraFocalLength) + " " +
               number(camera->cameraAperture.x) + "," + number(camera->cameraAperture.y) + " " +
               (camera->cameraLight ? "light" : "dark") + " " + number(camera->cameraNearClip) + " " +
               number(camera->cameraFarClip);
    };
    stage->stageEntriesSelected() = {camera->uuid()};
    const std::string before = lens();
    workspace.addSetStageCameraValueUndoPoint("setFocalLength");
    camera->cameraDisplayScale = 3.0f;
    camera->cameraOrthographicWidth = 7.0f;
    camera->setCameraLookAtPos(G3D::Vector3(1, 2, 3), true, true, G3D::Vector3::unitY());
    camera->cameraFocalLength = 85.0f;
    camera->cameraAperture = G3D::Vector2(24, 18);
    camera->cameraLight = !camera->cameraLight;
    camera->cameraNearClip = 0.5f;
    camera->cameraFarClip = 500.0f;
    const std::string after = lens();
    EXPECT_EQ(newestLabel(), "Set Stage Camera Value");
    workspace.undoCommand();
    EXPECT_EQ(lens(), before);
    workspace.redoCommand();
    EXPECT_EQ(lens(), after);

    // Recorded with a light selected: nothing of the light is captured or
    // written back, but the panel is marked.
    stage->stageEntriesSelected() = {C->uuid()};
    workspace.addSetStageCameraValueUndoPoint("setFocalLength");
    ASSERT_EQ(workspace.undoQueue().size(), 2u);
    C->lightIntensity = 4.0f;
    const std::string state = describe();
    panel()->setChangedSinceSave(false);
    workspace.undoCommand();
    EXPECT_EQ(describe(), state);
    EXPECT_FLOAT_EQ(C->lightIntensity, 4.0f);
    EXPECT_TRUE(panel()->changedSinceSave());
}

TEST_F(StageAttributeUndoPointsTest, LightPointRestoresEveryLightValue)
{
    auto values = [&] {
        return number(C->lightDisplaySize) + (C->lightActive ? " on " : " off ") + std::to_string(C->lightType) +
               (C->lightSquare ? " square " : " round ") + number(C->lightIntensity) + " " +
               vec(G3D::Vector3(C->lightColor.r, C->lightColor.g, C->lightColor.b)) + " " + number(C->lightAngle) +
               " " + number(C->lightPenumbra) + " " + vec(C->lightAttenuation) + (C->lightShadow ? " shadow " : " - ") +
               std::to_string(C->lightShadowResolution) + " " + number(C->lightShadowNearClip) + " " +
               number(C->lightShadowFarClip);
    };
    stage->stageEntriesSelected() = {C->uuid()};
    const std::string before = values();
    workspace.addSetStageLightValueUndoPoint("setLightIntensity");
    C->lightDisplaySize = 9;
    C->lightActive = !C->lightActive;
    C->lightType = 2;
    C->lightSquare = !C->lightSquare;
    C->lightIntensity = 2.5f;
    C->lightColor = G3D::Color3(0.25f, 0.5f, 0.75f);
    C->lightAngle = 1.0f;
    C->lightPenumbra = 0.1f;
    C->lightAttenuation = G3D::Vector3(1, 2, 3);
    C->lightShadow = !C->lightShadow;
    C->lightShadowResolution = 256;
    C->lightShadowNearClip = 2;
    C->lightShadowFarClip = 20;
    const std::string after = values();
    EXPECT_EQ(newestLabel(), "Set Stage Light Value");
    workspace.undoCommand();
    EXPECT_EQ(values(), before);
    workspace.redoCommand();
    EXPECT_EQ(values(), after);
    workspace.undoCommand();
    EXPECT_EQ(values(), before);
}

} // namespace StageAttributeUndoPointsTestCases
