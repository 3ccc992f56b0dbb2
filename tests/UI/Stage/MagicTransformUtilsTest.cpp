/*
 * Checks how a world point and a normal read under the mouse become a target position and rotation
 * for the selected entries. The plain fixture draws nothing: a test hands in the two pixels with
 * setReadPixels, calls generateWorldData and reads the hit flag, point and rotation. The GL
 * fixture draws into an offscreen target and lets performMagicTransformLookup obtain the pixels
 * itself. generateWorldData is given the fixture's own settings, while the lookup takes no
 * settings argument, so its tests change the application's set, which SetUp copies and TearDown
 * puts back.
 */
#include "UI/Stage/MagicTransformUtils.h"

#include "StageGL2Target.h"
#include "StagePickScene.h"
#include "tests/UI/PanelProjectFixture.h"

#include "Base/GL/StageRenderDevice.h"
#include "Commands-Qt/Stage/StageTransformCommands.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageToolsSettings.h"
#include "UI/Stage/StageLumbrelApp.h"
#include "UI/Stage/StageRenderView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace MagicTransformUtilsTestCases {

namespace {

// Lets the fixture hold settings by value; load and save do nothing, so a test's values reach no
// storage through them.
struct Tools : StageToolsSettings {
    void load(const std::string&) override {}
    void save(const std::string&) override {}
};

class MagicTransformTest : public PanelProjectFixture {
protected:
    void SetUp() override {
        PanelProjectFixture::SetUp();
        makeProject(1);
        // A fatal assertion inside a called function returns from that function alone, so its
        // failure has to be asked for before the project is used.
        ASSERT_FALSE(HasFatalFailure());
        stage = project()->panel(size_t(0))->stage(true);
        ASSERT_NE(stage, nullptr);
        scene.build(*stage);
        appTools = g_customApplication->stageToolsSettings().get();
        // The cast is needed because Tools has no assignment from its base class; what is copied
        // is the base part, which holds the settings.
        static_cast<StageToolsSettings&>(saved) = *appTools;
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp stopped at a failed assertion; appTools may
        // then still be null, with nothing to put back.
        if (appTools)
            *appTools = static_cast<const StageToolsSettings&>(saved);
        PanelProjectFixture::TearDown();
    }
    // Near zero when the columns are unit length and at right angles. A mirroring passes as well,
    // so a caller that needs a true rotation also checks that the determinant is +1.
    static float orthonormalError(const G3D::Matrix3& m) {
        return (m * m.transpose()).maxDifference(G3D::Matrix3::identity());
    }

    Stage* stage = nullptr;
    StagePick::Scene scene;
    Tools tools;
    Tools saved;
    StageToolsSettings* appTools = nullptr;
    MagicTransformUtils magic;
};

// The normal becomes the y column. The unrotated cube's z column (0, 0, 1) is already at right
// angles to (0, 1, 0), so y cross z gives (1, 0, 0) for x and the three columns are the identity.
TEST_F(MagicTransformTest, AnUpNormalWithAZColumnAlongZGivesTheIdentityRotation) {
    tools.setMagicTransformRotate(true);
    stage->stageEntriesSelected() = {scene.cube->uuid()};
    // The w of the position tells whether something was drawn there: 1 is a hit, 0 is none.
    magic.setReadPixels(G3D::Vector4(1, 2, 3, 1), G3D::Vector4(0, 1, 0, 1));
    magic.generateWorldData(*stage, tools);
    ASSERT_TRUE(magic.hit());
    EXPECT_LT(magic.targetRotation().maxDifference(G3D::Matrix3::identity()), 1e-6f);
    EXPECT_EQ(magic.targetPoint(), G3D::Vector3(1, 2, 3));
}

// The normal now equals the cube's z column, so their cross product is zero and cannot supply an x
// axis. Which axis stands in is left open; the test asks for a proper rotation whose y column is
// the normal.
TEST_F(MagicTransformTest, ANormalAlongTheEntrysZAxisStillGivesARotation) {
    tools.setMagicTransformRotate(true);
    stage->stageEntriesSelected() = {scene.cube->uuid()};
    magic.setReadPixels(G3D::Vector4(1, 2, 3, 1), G3D::Vector4(0, 0, 1, 1));
    magic.generateWorldData(*stage, tools);
    ASSERT_TRUE(magic.hit());
    const G3D::Matrix3 r = magic.targetRotation();
    EXPECT_LT(orthonormalError(r), 1e-5f);
    EXPECT_NEAR(r.determinant(), 1.0f, 1e-5f);
    EXPECT_LT((r.column(1) - G3D::Vector3(0, 0, 1)).length(), 1e-6f);
}

TEST_F(MagicTransformTest, WithoutRotateOrWithAHalfAlphaNormalTheAxesAreTheEntrysColumns) {
    scene.cube->setRotation(G3D::Matrix3::fromAxisAngle(G3D::Vector3(0, 1, 0), 0.5f));
    scene.cube->setScale(G3D::Vector3(2, 3, 4));
    stage->stageEntriesSelected() = {scene.cube->uuid()};
    G3D::Matrix3 expected;
    // rotation() leaves out the scale of 2, 3, 4, so the target axes must come back at unit length
    // too.
    scene.cube->rotation(expected);
    // With rotate off the normal plays no part. With it on, the normal's w of 0.5 falls short of
    // 1, and the entry keeps its own axes.
    for (bool rotate : {false, true}) {
        tools.setMagicTransformRotate(rotate);
        magic.setReadPixels(G3D::Vector4(1, 0, 0, 1), G3D::Vector4(0, 1, 0, 0.5f));
        magic.generateWorldData(*stage, tools);
        ASSERT_TRUE(magic.hit());
        EXPECT_LT(magic.targetRotation().maxDifference(expected), 1e-5f) << rotate;
    }
}

TEST_F(MagicTransformTest, NothingDrawnOrACameraLastSelectedIsNoHit) {
    stage->stageEntriesSelected() = {scene.cube->uuid()};
    magic.setReadPixels(G3D::Vector4(0, 0, 0, 0), G3D::Vector4(0, 1, 0, 1));
    magic.generateWorldData(*stage, tools);
    EXPECT_FALSE(magic.hit());
    // The order of the selection matters: with the camera last there is no hit although the
    // position's w is 1. The next test puts the camera first and gets one.
    stage->stageEntriesSelected() = {scene.cube->uuid(), stage->panelCamera()->uuid()};
    magic.setReadPixels(G3D::Vector4(0, 0, 0, 1), G3D::Vector4(0, 1, 0, 1));
    magic.generateWorldData(*stage, tools);
    EXPECT_FALSE(magic.hit());
}

TEST_F(MagicTransformTest, ASelectedCameraKeepsItsFrameSoThePlacementIsNotRefused) {
    tools.setMagicTransformRotate(false);
    stage->stageEntriesSelected() = {stage->panelCamera()->uuid(), scene.cube->uuid()};
    magic.setReadPixels(G3D::Vector4(5, 1, 0, 1), G3D::Vector4());
    magic.generateWorldData(*stage, tools);
    ASSERT_TRUE(magic.hit());
    const G3D::Vector3 cameraBefore = stage->panelCamera()->translation();
    const G3D::Vector3 cameraAngles = stage->panelCamera()->rotation();
    std::deque<G3D::CoordinateFrame> frames;
    // The camera has to get a frame as well, its present one, because the command below takes the
    // uuids and the frames as two lists of matching length.
    magic.placementFrames(*stage, stage->stageEntriesSelected(), true, frames);
    ASSERT_EQ(frames.size(), 2u);
    workspace.execAndAddUndoPoint(std::make_shared<MagicTransformObjectCommand>(
                                      uuid(0), stage->stageEntriesSelected(), frames, false),
                                  "");
    // The cube's pivot (its origin) went to the point; the camera stayed.
    EXPECT_LT((scene.cube->translation() - G3D::Vector3(5, 1, 0)).length(), 1e-5f);
    EXPECT_LT((stage->panelCamera()->translation() - cameraBefore).length(), 1e-5f);
    EXPECT_LT((stage->panelCamera()->rotation() - cameraAngles).length(), 1e-4f);
}

class MagicTransformGL : public MagicTransformTest {
protected:
    void SetUp() override {
        QUARVEL_REQUIRE_GL2();
        MagicTransformTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(device.initGL());
        target = std::make_unique<StageGL2::Target>(StagePick::kViewSize, StagePick::kViewSize);
        target->bind();
        device.setFramebufferSize(StagePick::kViewSize, StagePick::kViewSize);
        device.setViewport(G3D::Rect2D::xywh(0, 0, StagePick::kViewSize, StagePick::kViewSize));
        renderer = std::make_unique<StageLumbrelApp>(&view);
        renderer->setupCameraProjection(&device, scene.viewCamera, StagePick::kViewSize, StagePick::kViewSize, false);
    }
    void TearDown() override {
        // Null when SetUp ended before the target was made; there is then no drawing whose errors
        // could be checked.
        if (target) {
            EXPECT_EQ(device.gl()->glGetError(), GLenum(GL_NO_ERROR));
            target.reset();
        }
        MagicTransformTest::TearDown();
    }
    // Declared before the renderer, which is built with its address: members are destroyed in
    // reverse order, so the view outlives it.
    PlainStageRenderView view;
    G3D::RenderDevice device;
    std::unique_ptr<StageGL2::Target> target;
    std::unique_ptr<StageLumbrelApp> renderer;
};

// The selected locator is the entry being moved, so the cube stays in the lookup. The mouse is at
// x = 64 - 25.6 = 38.4. One pixel spans 4.5 / 64 = 0.07 units on that face, so being half a pixel
// off costs about 0.035, within the tolerance of 0.05.
TEST_F(MagicTransformGL, TheLookupFindsTheFrontFacePointAndNormalUnderTheMouse) {
    appTools->setMagicTransformRotate(true);
    appTools->setMagicTransformShowObject(true);
    stage->stageEntriesSelected() = {scene.locator->uuid()};
    // 0.2 right of the cube's centre on its front face (z = 0.5).
    const G3D::Vector2 mouse(64.0f + (-1.8f / 4.5f) * 64.0f, 64.0f);
    magic.performMagicTransformLookup(&device, mouse, stage, scene.viewCamera);
    ASSERT_TRUE(magic.hit());
    EXPECT_LT((magic.targetPoint() - G3D::Vector3(-1.8f, 0, 0.5f)).length(), 0.05f);
    EXPECT_LT((magic.worldNormal().xyz() - G3D::Vector3(0, 0, 1)).length(), 1e-3f);
    EXPECT_FLOAT_EQ(magic.worldNormal().w, 1.0f);
}

// Without the exclusion an entry would be placed on its own surface. The same pixel is looked up
// twice, so the setting alone turns the miss into a hit.
TEST_F(MagicTransformGL, ShowObjectLeavesTheMovedEntriesOutOfTheLookup) {
    appTools->setMagicTransformShowObject(true);
    stage->stageEntriesSelected() = {scene.cube->uuid()};
    const G3D::Vector2 onCube = StagePick::pixel(-2, 0);
    magic.performMagicTransformLookup(&device, onCube, stage, scene.viewCamera);
    EXPECT_FALSE(magic.hit());
    appTools->setMagicTransformShowObject(false);
    magic.performMagicTransformLookup(&device, onCube, stage, scene.viewCamera);
    EXPECT_TRUE(magic.hit());
    // Nothing under the mouse: no hit.
    magic.performMagicTransformLookup(&device, StagePick::pixel(-4, 3), stage, scene.viewCamera);
    EXPECT_FALSE(magic.hit());
}

} // namespace

} // namespace MagicTransformUtilsTestCases
