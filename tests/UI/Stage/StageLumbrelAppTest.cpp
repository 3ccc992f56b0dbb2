#include "UI/Stage/StageLumbrelApp.h"

#include "StageCubeScene.h"
#include "StageGL2Target.h"

#include "Base/GL/StageFramebuffer.h"
#include "Base/GL/StageGBuffer.h"
#include "Base/GL/StageSurface.h"
#include "Base/GL/StageTexture.h"
#include "Base/Scene.h"
#include "Base/VisibleEntity.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "UI/Stage/StageRenderView.h"

#include <gtest/gtest.h>

#include <QOpenGLFunctions_2_1>

#include <cmath>
#include <sstream>

namespace {

struct PlainView : StageRenderView {
    float stagePixelRatio() const override { return 1.0f; }
    bool pixelDoublingActive() const override { return false; }
    unsigned viewFramebuffer() const override { return 0; }
    std::shared_ptr<G3D::Texture> exposureTexture() const override { return nullptr; }
    CanvasBaseSettings* stageCanvasSettings() const override { return nullptr; }
    int marqueeState() const override { return 0; }
    G3D::Vector2 mousePressPosition() const override { return {}; }
    G3D::Vector2 mouseCurrentPosition() const override { return {}; }
};

// Points the log at a string for one test.
struct LogCapture {
    std::ostringstream text;
    std::ostream* previous = out;
    LogCapture() { out = &text; }
    ~LogCapture() { out = previous; }
};

class StageLumbrelAppGL : public ::testing::Test {
protected:
    void SetUp() override {
        QUARVEL_REQUIRE_GL2();
        ASSERT_TRUE(device.initGL());
        target = std::make_unique<StageGL2::Target>(StageCube::kTargetSize, StageCube::kTargetSize);
        target->bind();
        device.setFramebufferSize(StageCube::kTargetSize, StageCube::kTargetSize);
        device.setViewport(G3D::Rect2D::xywh(0, 0, StageCube::kTargetSize, StageCube::kTargetSize));
        renderer = std::make_unique<StageLumbrelApp>(&view);
        renderer->initializeGL(&device);
        StageCube::placeCamera(*camera);
        entity = G3D::VisibleEntity::create("cube", StageCube::cubeModel(G3D::Color3(0.5f, 0.25f, 1.0f)));
        scene->insert(entity);
        G3D::Surface::getSurfaces(*scene, surfaces);
        ASSERT_EQ(surfaces.size(), 1);
        clearTarget(G3D::Color4(0, 0, 0, 1));
    }
    void TearDown() override {
        if (!target)
            return;
        EXPECT_EQ(device.gl()->glGetError(), GLenum(GL_NO_ERROR));
        surfaces.clear();
        renderer.reset();
        target.reset();
    }
    void clearTarget(const G3D::Color4& colour) {
        device.setColorClearValue(colour);
        device.clear(true, true, true);
    }
    void project(bool flipY) {
        renderer->setupCameraProjection(&device, camera, StageCube::kTargetSize, StageCube::kTargetSize, flipY);
    }
    bool covered(int x, int y) const {
        return x >= StageCube::kFirstCovered && x <= StageCube::kLastCovered && y >= StageCube::kFirstCovered &&
               y <= StageCube::kLastCovered;
    }
    static void expectColour(const uint8_t* p, int r, int g, int b, const std::string& where) {
        EXPECT_NEAR(p[0], r, 1) << where;
        EXPECT_NEAR(p[1], g, 1) << where;
        EXPECT_NEAR(p[2], b, 1) << where;
    }

    PlainView view;
    G3D::RenderDevice device;
    std::unique_ptr<StageGL2::Target> target;
    std::unique_ptr<StageLumbrelApp> renderer;
    std::shared_ptr<StageEntryCamera> camera = std::make_shared<StageEntryCamera>("camera");
    std::shared_ptr<G3D::Scene> scene = G3D::Scene::create();
    std::shared_ptr<G3D::VisibleEntity> entity;
    G3D::Array<std::shared_ptr<G3D::Surface>> surfaces;
};

TEST_F(StageLumbrelAppGL, FastQualityShadesTheFrontFaceSquareByTheHeadlightFormula) {
    project(false);
    renderer->renderFastQuality(&device, surfaces, camera, 1.0f, G3D::Color3::white(), 1.0f);
    target->read();
    // 0.5, 0.25, 1 times (0.1 ambient + 0.7 light * N.L of 1).
    for (int y = 0; y < StageCube::kTargetSize; ++y)
        for (int x = 0; x < StageCube::kTargetSize; ++x) {
            const std::string where = std::to_string(x) + ", " + std::to_string(y);
            if (covered(x, y))
                expectColour(target->at(x, y), 102, 51, 204, where);
            else
                expectColour(target->at(x, y), 0, 0, 0, where);
        }
}

TEST_F(StageLumbrelAppGL, WireframeDrawsTheEdgesInTheStageColourAndLeavesTheFaceOpen) {
    project(false);
    renderer->renderWireframe(&device, surfaces, camera);
    target->read();
    expectColour(target->at(32, 32), 0, 0, 0, "face centre");
    // The front face's left edge lies at x = 17.78: one of the two columns
    // beside it carries the line.
    const uint8_t* left = target->at(17, 32)[1] > 0 ? target->at(17, 32) : target->at(18, 32);
    expectColour(left, 32, 82, 69, "left edge");
    int lit = 0;
    for (int y = 0; y < StageCube::kTargetSize; ++y)
        for (int x = 0; x < StageCube::kTargetSize; ++x)
            lit += target->at(x, y)[1] > 0 ? 1 : 0;
    EXPECT_GT(lit, 4 * 28 - 8);
    EXPECT_LT(lit, 28 * 28 / 2);
}

TEST_F(StageLumbrelAppGL, AMissingShaderLeavesItsPassUndrawn) {
    project(false);
    PlainView other;
    StageLumbrelApp fresh(&other);
    // Before initializeGL no shader was looked up: the pass draws nothing.
    fresh.renderFastQuality(&device, surfaces, camera, 1.0f, G3D::Color3::white(), 1.0f);
    target->read();
    expectColour(target->at(32, 32), 0, 0, 0, "centre");
}

TEST_F(StageLumbrelAppGL, HighQualityFillsTheGBufferFieldsUnderTheCamera) {
    renderer->setScene(scene);
    renderer->resizeGBuffer(&device, StageCube::kTargetSize, StageCube::kTargetSize, false);
    ASSERT_TRUE(renderer->gbuffer());
    project(true);
    renderer->renderHighQuality(&device, surfaces, camera, 2.2f);
    auto gbuffer = renderer->gbuffer();
    auto fb = gbuffer->framebuffer();
    ASSERT_TRUE(fb->bind());
    QOpenGLFunctions_2_1* gl = device.gl();
    gl->glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0 + gbuffer->attachmentIndex(G3D::GBuffer::WS_POSITION)));
    // The centre of an even target lies between four pixels: their mean.
    float position[4 * 3] = {};
    gl->glReadPixels(31, 31, 2, 2, GL_RGB, GL_FLOAT, position);
    for (int c = 0; c < 3; ++c) {
        const float mean = (position[c] + position[3 + c] + position[6 + c] + position[9 + c]) / 4.0f;
        EXPECT_NEAR(mean, c == 2 ? 0.5f : 0.0f, 1e-5) << "channel " << c;
    }
    float depth = 0;
    gl->glReadPixels(32, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, StageCube::windowDepth(4.5), 1e-5);
    gl->glReadPixels(2, 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth, 1.0f);
    // Coverage: the front face's square, the same when flipped.
    gl->glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0 + gbuffer->attachmentIndex(G3D::GBuffer::MISC)));
    std::vector<uint8_t> misc(size_t(StageCube::kTargetSize) * StageCube::kTargetSize * 4);
    gl->glReadPixels(0, 0, StageCube::kTargetSize, StageCube::kTargetSize, GL_RGBA, GL_UNSIGNED_BYTE, misc.data());
    int count = 0;
    for (size_t i = 0; i < misc.size(); i += 4)
        count += misc[i] > 127 ? 1 : 0;
    EXPECT_EQ(count, 28 * 28);
    target->bind();
}

TEST(StageLumbrelAppTable, ResizeRaisesSmallSizesLogsOddOnesAndRebuildsOnlyOnChange) {
    QUARVEL_REQUIRE_GL2();
    G3D::RenderDevice device;
    ASSERT_TRUE(device.initGL());
    PlainView view;
    StageLumbrelApp renderer(&view);
    renderer.initializeGL(&device);
    struct Case {
        int width, height;
        bool half;
        int expectedWidth, expectedHeight;
        bool logsResize, logsOdd;
    };
    const Case cases[] = {
        {5, 3, false, 8, 8, true, false},     {801, 600, false, 801, 600, true, true},
        {801, 600, false, 801, 600, false, false}, {1601, 1200, true, 800, 600, true, false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        renderer.resizeGBuffer(&device, c.width, c.height, c.half);
        const std::string text = log.text.str();
        const std::string where = std::to_string(c.width) + " x " + std::to_string(c.height);
        ASSERT_TRUE(renderer.colorBuffer()) << where;
        EXPECT_EQ(renderer.colorBuffer()->width(), c.expectedWidth) << where;
        EXPECT_EQ(renderer.colorBuffer()->height(), c.expectedHeight) << where;
        EXPECT_EQ(renderer.gbuffer()->width(), c.expectedWidth) << where;
        EXPECT_EQ(renderer.depthTexture()->height(), c.expectedHeight) << where;
        const std::string resize =
            "GApp::resize " + std::to_string(c.expectedWidth) + " " + std::to_string(c.expectedHeight) + "\n";
        EXPECT_EQ(text.find(resize) != std::string::npos, c.logsResize) << where << ": " << text;
        EXPECT_EQ(text.find("  ODD\n") != std::string::npos, c.logsOdd) << where;
        if (!c.logsResize) {
            EXPECT_TRUE(text.empty()) << text;
        }
    }
}

TEST(StageLumbrelAppTable, BrightnessContrastToneCurve) {
    struct Case {
        float brightness, contrast;
        float b, c;
    };
    const Case cases[] = {
        {0, 0, 0, 0.01f},   {200, 0, 70, 0.01f},   {150, 0, 70, 0.01f}, {-150, 0, -70, 0.01f},
        {-400, 0, -70, 0.01f}, {0, 50, 0, -20},    {0, 80, 0, -20},     {0, -100, 0, 40},
        {0, -300, 0, 40},
    };
    for (const Case& k : cases) {
        const G3D::Spline s = StageLumbrelApp::brightnessContrastToneCurve(k.brightness, k.contrast);
        const std::string where = std::to_string(k.brightness) + ", " + std::to_string(k.contrast);
        ASSERT_EQ(s.size(), 4) << where;
        EXPECT_EQ(s.extrapolationMode, 1);
        EXPECT_EQ(s.interpolationMode, 1);
        const float times[4] = {0, (128 - k.c) / 256, (128 + k.c) / 256, 1};
        const float values[4] = {0, (128 + k.c + k.b) / 256, (128 - k.c + k.b) / 256, 1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(s.time[size_t(i)], times[i], 1e-4) << where << " point " << i;
            EXPECT_NEAR(s.control[size_t(i)], values[i], 1e-4) << where << " point " << i;
        }
    }
    // The neutral curve's middle controls sit just either side of one half.
    const G3D::Spline neutral = StageLumbrelApp::brightnessContrastToneCurve(0, 0);
    EXPECT_NEAR(neutral.time[1], 0.49996f, 1e-5);
    EXPECT_NEAR(neutral.time[2], 0.50004f, 1e-5);
    EXPECT_NEAR(neutral.control[1], 128.01f / 256.0f, 1e-5);
    EXPECT_NEAR(neutral.control[2], 127.99f / 256.0f, 1e-5);
}

TEST(StageLumbrelAppTable, GridHasTwoNPlusOneLinesEachWayOneStepApart) {
    const G3D::Array<G3D::Vector3> points = StageLumbrelApp::gridPoints(10.0f, 10);
    ASSERT_EQ(points.size(), 21 * 4);
    for (int i = 0; i <= 20; ++i) {
        EXPECT_FLOAT_EQ(points[size_t(i * 4)].x, -10.0f + float(i)) << i;
        EXPECT_FLOAT_EQ(points[size_t(i * 4 + 2)].z, -10.0f + float(i)) << i;
    }
    EXPECT_TRUE(StageLumbrelApp::gridPoints(10.0f, 0).empty());
}

TEST(StageLumbrelAppTable, SpotLightBaseCircleHasTheConeRadiusAtItsSize) {
    StageEntryLight light("spot");
    light.lightType = 0;
    light.lightAngle = float(M_PI) / 2.0f;
    light.lightDisplaySize = 5.0f;
    ASSERT_TRUE(light.light());
    G3D::Array<G3D::Vector3> base, half;
    StageLumbrelApp::lightGlyphPoints(light, &base, &half);
    ASSERT_EQ(base.size(), 41);
    ASSERT_EQ(half.size(), 41);
    const G3D::CoordinateFrame f = light.light()->frame();
    const G3D::Vector3 centre = f.translation - f.rotation.column(2) * 5.0f;
    for (const auto& p : base)
        EXPECT_NEAR((p - centre).length(), 5.0f, 1e-4);
}

} // namespace
