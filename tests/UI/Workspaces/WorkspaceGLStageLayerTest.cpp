// The workspace GL hub's stage layer: render size, alpha softening, and the
// panel camera's view of a stage drawn upright into the layer in every
// render mode.

#include "UI/Workspaces/WorkspaceGL.h"

#include "../Stage/StageCubeScene.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "tests/Support/TestPanelManager.h"
#include "UI/QCustomApplication.h"

#include <gtest/gtest.h>

#include "Core/SimpleImage.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWidget>

#include <sstream>

namespace WorkspaceGLStageLayerTestCases {

namespace {

// The size passes through unchanged when it is already a multiple of four; otherwise it goes up to
// the next one, so 1001 gives 1004 and 1 gives 4.
TEST(WorkspaceGLStageLayer, RenderSizeRoundsUpToMultiplesOfFour) {
    const std::pair<int, int> cases[] = {{1000, 1000}, {1001, 1004}, {563, 564}, {4, 4}, {1, 4}};
    for (auto [size, expected] : cases)
        EXPECT_EQ(WorkspaceGL::stageRenderSize(size), expected) << size;
}

TEST(WorkspaceGLStageLayer, AlphaSofteningAveragesTheFourNeighboursWithTheCentre) {
    // Centre 200 with up 0, left 100, right 100, down 200.
    const uint8_t grid[9] = {0, 0, 0, 100, 200, 100, 0, 200, 0};
    std::vector<uint8_t> alpha;
    WorkspaceGL::softenStageAlpha(grid, 3, 3, 3, alpha);
    // Index 4 is the middle of the 3 x 3 grid: ((0 + 100 + 100 + 200) / 4 + 200) / 2 = 150.
    EXPECT_EQ(alpha[4], 150);
    // In the first column the missing left neighbour is the centre itself:
    // ((0 + 200 + 100 + 200) / 4 + 200) / 2 = 162.
    const uint8_t edge[6] = {0, 0, 200, 100, 200, 0};
    WorkspaceGL::softenStageAlpha(edge, 2, 2, 3, alpha);
    // Index 2 is the first column of the second row in a grid two wide. The exact result is 162.5,
    // so this also pins the rounding down.
    EXPECT_EQ(alpha[2], 162);
    // Rows are read with their stride, columns beyond the width ignored.
    const uint8_t padded[8] = {255, 255, 9, 9, 255, 255, 9, 9};
    // The arguments after the pixels are stride, width and height. If a padding byte 9 were taken
    // as a right neighbour, the result would be ((255 + 255 + 255 + 9) / 4 + 255) / 2 = 224
    // instead of 255. The output is packed without padding and resized to 2 x 2, though the vector
    // held six values before.
    WorkspaceGL::softenStageAlpha(padded, 4, 2, 2, alpha);
    EXPECT_EQ(alpha, std::vector<uint8_t>(4, 255));
}

// Redirects the global log stream pointer into a string for as long as the object lives. The old
// pointer is saved by the member initialiser, which runs before the constructor body replaces it.
struct LogCapture {
    std::ostringstream text;
    std::ostream* previous = out;
    LogCapture() { out = &text; }
    ~LogCapture() { out = previous; }
};

// Renders a raised cube on a 64 x 64 panel through a hub of its own, with no workspace around it.
// Tests change the camera's render mode or the cube, call the hub, and read the pixels back from
// the layer.
class WorkspaceGLStageLayerGL : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() == "offscreen")
            GTEST_SKIP() << "the offscreen platform has no OpenGL";
        project = std::make_unique<Project>(64, 64);
        manager = std::make_unique<TestPanelManager>(project.get());
        // The application gets a plain pointer to a manager the fixture owns, so TearDown has to
        // withdraw it before the manager is destroyed.
        g_customApplication->setProjectPanelManager(manager.get(), false);
        host = std::make_unique<QWidget>();
        hub = std::make_unique<WorkspaceGL>(5, host.get(), nullptr);
        if (!hub->stageGLContext() || !hub->stageGLContext()->isValid())
            GTEST_SKIP() << "no stage context";
        panel = std::make_shared<Panel>("1", 64, 64, project->defaults());
        stage = panel->stage(false);
        ASSERT_TRUE(stage);
        auto model = std::make_shared<StageEntryModel>("cube");
        model->setArticulatedModel(StageCube::cubeModel(G3D::Color3(0.5f, 0.25f, 1.0f)));
        // Above the view axis: the cube shows in the upper part of the picture.
        model->setTranslation(G3D::Vector3(0, 1, 0));
        stage->addEntryToRoot(model);
        stage->addStagetoLumbrelScene();
        StageCube::placeCamera(*stage->panelCamera());
        // Without ambient occlusion nothing darkens the face whose exact colour a test checks.
        project->settings()->setStageAmbientOcclusionIntensity(0.0f);
        layer = std::make_shared<Layer>("Stage");
        StagePreferences& prefs = *g_customApplication->preferences()->stage();
        savedPersistent = prefs.persistentStageLayerBuffer();
    }
    void TearDown() override {
        if (g_customApplication->preferences())
            g_customApplication->preferences()->stage()->setPersistentStageLayerBuffer(savedPersistent);
        // Release follows dependency: the hub was built with the host widget, so it goes first,
        // and the manager was built with the project, so the project goes last.
        layer.reset();
        panel.reset();
        hub.reset();
        host.reset();
        g_customApplication->setProjectPanelManager(nullptr, false);
        manager.reset();
        project.reset();
    }
    // Counts covered pixels, not rows, in the half-open row range from..to. A null pixel counts as
    // uncovered, so an empty layer gives 0.
    int coveredRows(int from, int to) const {
        int n = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint8_t* p = layer->getPixel(x, y);
                n += p && p[3] > 0 ? 1 : 0;
            }
        return n;
    }

    std::unique_ptr<Project> project;
    std::unique_ptr<TestPanelManager> manager;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<WorkspaceGL> hub;
    std::shared_ptr<Panel> panel;
    // Obtained from the panel and not owned by the fixture.
    Stage* stage = nullptr;
    std::shared_ptr<Layer> layer;
    bool savedPersistent = false;
};

// The cube sits above the view axis, so a picture flipped vertically would put most of its pixels
// in the lower half and fail.
TEST_F(WorkspaceGLStageLayerGL, TheLayerComesOutUprightInEveryRenderMode) {
    for (auto mode : {StageEntryCameraRenderModeWireframe, StageEntryCameraRenderModeFast,
                      StageEntryCameraRenderModeHigh, StageEntryCameraRenderModeBoundingBox}) {
        stage->panelCamera()->cameraRenderMode = mode;
        // A new layer for each mode, so pixels left by the previous mode cannot satisfy the
        // checks.
        layer = std::make_shared<Layer>("Stage");
        ASSERT_TRUE(hub->generateStageLayer(panel, layer)) << mode;
        const int top = coveredRows(0, 32);
        const int bottom = coveredRows(32, 64);
        // The bounds are loose because wireframe and bounding box draw lines rather than filled
        // faces. With 21 pixels on top, 21 / 4 = 5, so at most 4 may lie below.
        EXPECT_GT(top, 20) << "mode " << mode;
        EXPECT_LT(bottom, top / 4) << "mode " << mode;
    }
}

TEST_F(WorkspaceGLStageLayerGL, FastQualityLayerHoldsTheShadedFaceAndAClearBackground) {
    stage->panelCamera()->cameraRenderMode = StageEntryCameraRenderModeFast;
    ASSERT_TRUE(hub->generateStageLayer(panel, layer));
    // The front face of the raised cube covers rows 0 to 17 around the
    // middle columns. The stage binds its default white material to the
    // model, and the project's light (1.5 x 0.7 = 1.05 with no ambient)
    // drives white past 1: opaque white.
    const uint8_t* face = layer->getPixel(32, 8);
    ASSERT_TRUE(face);
    // The loop takes in channel 3, so opacity is checked along with the colour.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(face[c], 255) << "channel " << c;
    // The layer takes the background's colour but not its opacity.
    const uint8_t* below = layer->getPixel(32, 50);
    // A null pixel and a fully transparent one both count as clear.
    EXPECT_TRUE(!below || below[3] == 0);
}

TEST_F(WorkspaceGLStageLayerGL, ACubeScaledTwiceInXCoversTwiceTheWidthInEveryShadedMode) {
    std::shared_ptr<StageEntry> cube;
    // SetUp keeps no pointer to the model, so it is looked up by its label.
    for (const auto& [uuid, entry] : stage->stageEntries())
        if (entry && entry->label() == "cube")
            cube = entry;
    ASSERT_TRUE(cube);
    // On the view axis: the front face spans 28 pixels of the middle row
    // (StageCubeScene.h), and nothing of the sides shows beyond it.
    cube->setTranslation(G3D::Vector3(0, 0, 0));
    // The row's pixels at least half covered, softened edges included.
    const auto coveredWidth = [&]() {
        int n = 0;
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = layer->getPixel(x, 32);
            // The threshold makes softened edges countable. By the averaging tested above, an edge
            // pixel with one empty neighbour keeps (191 + 255) / 2 = 223 and counts, while the
            // empty pixel beside it gets 63 / 2 = 31 and does not.
            n += p && p[3] >= 128 ? 1 : 0;
        }
        return n;
    };
    for (auto mode : {StageEntryCameraRenderModeFast, StageEntryCameraRenderModeHigh}) {
        stage->panelCamera()->cameraRenderMode = mode;
        // Resets the double width that the previous round left behind.
        cube->setScale(G3D::Vector3(1, 1, 1));
        layer = std::make_shared<Layer>("Stage");
        ASSERT_TRUE(hub->generateStageLayer(panel, layer)) << mode;
        EXPECT_EQ(coveredWidth(), 28) << "mode " << mode;
        cube->setScale(G3D::Vector3(2, 1, 1));
        layer = std::make_shared<Layer>("Stage");
        ASSERT_TRUE(hub->generateStageLayer(panel, layer)) << mode;
        // Twice 28 is 56, which still fits the 64 pixel row, so the picture's border cuts nothing
        // off.
        EXPECT_EQ(coveredWidth(), 56) << "mode " << mode;
    }
}

TEST_F(WorkspaceGLStageLayerGL, PersistentBuffersAreNotCreatedAgain) {
    g_customApplication->preferences()->stage()->setPersistentStageLayerBuffer(true);
    stage->panelCamera()->cameraRenderMode = StageEntryCameraRenderModeHigh;
    {
        // The inner block ends this capture before the second render, which then starts with an
        // empty text.
        LogCapture log;
        ASSERT_TRUE(hub->generateStageLayer(panel, layer));
        EXPECT_NE(log.text.str().find("Create gbuffer: ----- "), std::string::npos);
        // Finding these lines first shows that the log is really captured, which gives the missing
        // lines below their meaning.
        EXPECT_NE(log.text.str().find("computeShadows: ----- \n"), std::string::npos);
    }
    LogCapture log;
    ASSERT_TRUE(hub->generateStageLayer(panel, layer));
    EXPECT_EQ(log.text.str().find("Create gbuffer: ----- "), std::string::npos);
    // Wider than the check before it: no buffer of any kind may be reported as created. The log is
    // printed on failure to show which one was.
    EXPECT_EQ(log.text.str().find("Create "), std::string::npos) << log.text.str();
}

// A placeholder panel has no loaded stage, so the hub reports false and draws nothing; the image
// request returns null.
TEST_F(WorkspaceGLStageLayerGL, AnUnloadedStageLeavesTheLayerAlone) {
    auto unloaded = Panel::placeholder("2", 64, 64, project->defaults());
    ASSERT_FALSE(unloaded->stageLoaded());
    EXPECT_FALSE(hub->generateStageLayer(unloaded, layer));
    EXPECT_EQ(coveredRows(0, 64), 0);
    EXPECT_EQ(hub->generateStageImage(unloaded, 64, 64), nullptr);
}

TEST_F(WorkspaceGLStageLayerGL, TheStageImageHasTheRenderSize) {
    stage->panelCamera()->cameraRenderMode = StageEntryCameraRenderModeFast;
    auto image = hub->generateStageImage(panel, 61, 50);
    ASSERT_TRUE(image);
    // Both sides are rounded up separately to multiples of four: 61 to 64 and 50 to 52.
    EXPECT_EQ(image->width, 64);
    EXPECT_EQ(image->height, 52);
}

} // namespace

} // namespace WorkspaceGLStageLayerTestCases
