/*
 * Draws small known scenes with the stage renderer and compares pixels, G-buffer fields, depths
 * and log lines with values worked out by hand. The base fixture owns the GL target, the renderer
 * and a scene with one cube; one fixture adds material images, another a project, panel and stage
 * for whole frames. GL state is shared by all steps, so helpers that bind another framebuffer bind
 * the target again before they return. Surfaces are gathered from the scene into arrays and must
 * be gathered again after a model is moved or added. Preferences and the palette belong to the
 * application, so tests that change them put them back.
 */
#include "UI/Stage/StageLumbrelApp.h"

#include "StageCubeScene.h"
#include "StageGL2Target.h"
#include "StagePickScene.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "tests/Support/TestPanelManager.h"
#include "Base/GL/StageFramebuffer.h"
#include "Base/GL/StageGBuffer.h"
#include "Base/GL/StageSurface.h"
#include "Base/GL/StageTexture.h"
#include "Base/Decal.h"
#include "Base/DecalCollectionNew.h"
#include "Base/Light.h"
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
#include "UI/Stage/TransformManipulator.h"
#include "Viewport/CanvasBaseSettings.h"

#include <gtest/gtest.h>

#include <QOpenGLFunctions_2_1>

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <tuple>
#include <vector>

namespace StageLumbrelAppTestCases {

namespace {

// The renderer's source of view state. It answers with constants except for the three members at
// the end, which a test sets to switch on the drop highlight, the canvas settings or the
// manipulator. The canvas is a plain pointer that is not owned: a test that points it at a local
// object sets it back to null before that object goes.
struct PlainView : StageRenderView {
    float stagePixelRatio() const override { return 1.0f; }
    bool pixelDoublingActive() const override { return false; }
    unsigned viewFramebuffer() const override { return 0; }
    std::shared_ptr<G3D::Texture> exposureTexture() const override { return nullptr; }
    CanvasBaseSettings* stageCanvasSettings() const override { return canvas; }
    int marqueeState() const override { return 0; }
    G3D::Vector2 mousePressPosition() const override { return {}; }
    G3D::Vector2 mouseCurrentPosition() const override { return {}; }
    bool dropHover() const override { return hover; }
    std::shared_ptr<TransformManipulator> transformManipulator() const override { return manipulator; }
    bool hover = false;
    CanvasBaseSettings* canvas = nullptr;
    std::shared_ptr<TransformManipulator> manipulator;
};

// Points the log at a string for one test.
struct LogCapture {
    // The order of the members matters: previous takes the old stream by its initializer before
    // the constructor body redirects the pointer. The destructor puts it back, so captures must
    // end in the reverse order of their start, which scopes give by themselves.
    std::ostringstream text;
    std::ostream* previous = out;
    LogCapture() { out = &text; }
    ~LogCapture() { out = previous; }
};

// Common ground of the GL tests: a 64 x 64 target, an initialised renderer, the known camera and
// one cube of colour (0.5, 0.25, 1). A test projects the camera, calls one pass and reads back the
// target or one of the renderer's own buffers.
class StageLumbrelAppGL : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a context this returns from SetUp and the test is reported as skipped. It must
        // come first, as the device, the target and the renderer all make GL calls.
        QUARVEL_REQUIRE_GL2();
        ASSERT_TRUE(device.initGL());
        target = std::make_unique<StageGL2::Target>(StageCube::kTargetSize, StageCube::kTargetSize);
        // The target has to be the bound framebuffer before anything is cleared or drawn, so that
        // the pixels land in it and not in the surface of the context.
        target->bind();
        device.setFramebufferSize(StageCube::kTargetSize, StageCube::kTargetSize);
        device.setViewport(G3D::Rect2D::xywh(0, 0, StageCube::kTargetSize, StageCube::kTargetSize));
        renderer = std::make_unique<StageLumbrelApp>(&view);
        renderer->initializeGL(&device);
        StageCube::placeCamera(*camera);
        entity = G3D::VisibleEntity::create("cube", StageCube::cubeModel(G3D::Color3(0.5f, 0.25f, 1.0f)));
        scene->insert(entity);
        // One mesh gives one surface. Tests use surfaces[0] without a further check and rely on
        // the assertion below.
        G3D::Surface::getSurfaces(*scene, surfaces);
        ASSERT_EQ(surfaces.size(), 1);
        clearTarget(G3D::Color4(0, 0, 0, 1));
    }
    void TearDown() override {
        // googletest calls TearDown after a skip as well. With no target the context may never
        // have been current, and GL must not be called.
        if (!target)
            return;
        // Catches an error that any call of the test left pending, even if the pixels came out
        // right.
        EXPECT_EQ(device.gl()->glGetError(), GLenum(GL_NO_ERROR));
        // Surfaces, renderer and target are released here, while the context is still current. The
        // target's destructor asks for the current context's functions and could not run without
        // one.
        surfaces.clear();
        renderer.reset();
        target.reset();
    }
    // Clears colour, depth and stencil of whichever framebuffer is bound, so the target must be
    // bound first.
    void clearTarget(const G3D::Color4& colour) {
        device.setColorClearValue(colour);
        device.clear(true, true, true);
    }
    // The canvas has the size of the target, so the camera keeps its horizontal field of view.
    // Tests of passes that draw straight into the target ask for no flip.
    void projectCamera(bool flipY) {
        renderer->setupCameraProjection(&device, camera, StageCube::kTargetSize, StageCube::kTargetSize, flipY);
    }
    // The covered square runs from 18 to 45 on both axes. As 18 + 45 = 63, it maps onto itself
    // when rows are counted from the other end, so the check holds for either row order.
    bool covered(int x, int y) const {
        return x >= StageCube::kFirstCovered && x <= StageCube::kLastCovered && y >= StageCube::kFirstCovered &&
               y <= StageCube::kLastCovered;
    }
    // One step of 255 is allowed for rounding in the shader and in the 8-bit buffer. The text
    // names the pixel, because loops call this many times.
    static void expectColour(const uint8_t* p, int r, int g, int b, const std::string& where) {
        EXPECT_NEAR(p[0], r, 1) << where;
        EXPECT_NEAR(p[1], g, 1) << where;
        EXPECT_NEAR(p[2], b, 1) << where;
    }
    // How squarely a face of normal n seen at the target's pixel (x, y)
    // faces the eye of the known camera, whose view is square to world z:
    // |N . L| with L from the face towards the eye along the pixel's ray.
    static double facing(int x, int y, const G3D::Vector3& n) {
        // The ray through a pixel's centre is (dx, dy, -1). For column 32 dx is 0.5 / 32 * 0.25 =
        // 0.0039, nearly straight ahead; for column 14 it is -0.137, which is what lets a side
        // face catch a little light.
        const double half = 0.25; // tan of the horizontal half-angle
        const double dx = (x + 0.5 - StageCube::kTargetSize / 2.0) / (StageCube::kTargetSize / 2.0) * half;
        const double dy = (y + 0.5 - StageCube::kTargetSize / 2.0) / (StageCube::kTargetSize / 2.0) * half;
        return std::abs(dx * n.x + dy * n.y - n.z) / std::sqrt(dx * dx + dy * dy + 1.0);
    }
    // The fast pass's colour c * (ambient + light * facing) of a channel.
    static int fastChannel(double c, double ambient, double light, double facing) {
        // Clamped before it is scaled, as the 8-bit target does. For 0.5 with ambient 0.1, light
        // 0.7 and facing 1 the result is 0.5 * 0.8 * 255 = 102.
        return int(std::lround(std::clamp(c * (ambient + light * facing), 0.0, 1.0) * 255.0));
    }
    static void expectFast(const uint8_t* p, const G3D::Color3& c, double ambient, const G3D::Color3& light,
                           double facing, const std::string& where) {
        // Ambient is one number for the three channels, while the light has its own value for
        // each.
        expectColour(p, fastChannel(c.r, ambient, light.r, facing), fastChannel(c.g, ambient, light.g, facing),
                     fastChannel(c.b, ambient, light.b, facing), where);
    }

    PlainView view;
    G3D::RenderDevice device;
    std::unique_ptr<StageGL2::Target> target;
    std::unique_ptr<StageLumbrelApp> renderer;
    // The camera and the scene are made with the fixture object, before SetUp has made a context
    // current, so creating them must not need GL.
    std::shared_ptr<StageEntryCamera> camera = std::make_shared<StageEntryCamera>("camera");
    std::shared_ptr<G3D::Scene> scene = G3D::Scene::create();
    std::shared_ptr<G3D::VisibleEntity> entity;
    G3D::Array<std::shared_ptr<G3D::Surface>> surfaces;
};

TEST_F(StageLumbrelAppGL, FastQualityShadesTheFrontFaceSquareByTheHeadlightFormula) {
    // Expected at the centre: 102, 51 and 204. Pixels outside the square must still hold the black
    // of the clear in SetUp, so a face that is too large fails as well as a wrong shade.
    projectCamera(false);
    renderer->renderFastQuality(&device, surfaces, camera, 1.0f, G3D::Color3::white(), 1.0f);
    target->read();
    // 0.5, 0.25, 1 times (0.1 ambient + 0.7 light * N.L), N.L 1 at the
    // centre and 0.988 at the face's corners.
    for (int y = 0; y < StageCube::kTargetSize; ++y)
        for (int x = 0; x < StageCube::kTargetSize; ++x) {
            const std::string where = std::to_string(x) + ", " + std::to_string(y);
            if (covered(x, y))
                expectFast(target->at(x, y), G3D::Color3(0.5f, 0.25f, 1.0f), 0.1, G3D::Color3(0.7f, 0.7f, 0.7f),
                           facing(x, y, G3D::Vector3(0, 0, 1)), where);
            else
                expectColour(target->at(x, y), 0, 0, 0, where);
        }
}

// A material image written to a file and loaded through the renderer's
// texture loader: the top half in one colour, the bottom half in another.
class StageMaterialImages : public StageLumbrelAppGL {
protected:
    // Each call writes a new numbered file, so several images in one test do not overwrite each
    // other. The picture is filled with the lower colour and its rows 0 and 1, the top ones in a
    // QImage, are then painted over. PNG keeps the bytes exactly, which the tight tolerances of
    // the callers need.
    std::shared_ptr<G3D::Texture> image(const QColor& top, const QColor& bottom) {
        EXPECT_TRUE(folder.isValid());
        const QString file = folder.path() + "/map" + QString::number(++count) + ".png";
        QImage picture(4, 4, QImage::Format_RGBA8888);
        picture.fill(bottom);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                picture.setPixelColor(x, y, top);
        EXPECT_TRUE(picture.save(file));
        G3D::UniversalMaterial::Specification load;
        load.lambertianFilename = file.toStdString();
        auto texture = load.loadLambertian();
        EXPECT_TRUE(texture) << file.toStdString();
        return texture;
    }
    // Returns a reference into the material that the surface draws with, so an assignment through
    // it shows in the next pass without gathering the surfaces again. The first surface has to be
    // a G3D::UniversalSurface, or the cast gives null.
    G3D::UniversalMaterial::Specification& material() {
        return std::dynamic_pointer_cast<G3D::UniversalSurface>(surfaces[0])->material()->materialSpecification();
    }
    // The float RGB of a G-buffer field at (x, y); the target is bound again
    // afterwards.
    G3D::Vector3 field(G3D::GBuffer::Field f, int x, int y) {
        // The fields are colour attachments of one framebuffer, so the attachment to read must be
        // selected after binding it. Rows count from the bottom here, unlike in the target's own
        // pixels. Values arrive as floats as they are stored: a normal comes back packed into 0 to
        // 1.
        auto gbuffer = renderer->gbuffer();
        EXPECT_TRUE(gbuffer->framebuffer()->bind());
        QOpenGLFunctions_2_1* gl = device.gl();
        gl->glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0 + gbuffer->attachmentIndex(f)));
        float rgb[3] = {};
        gl->glReadPixels(x, y, 1, 1, GL_RGB, GL_FLOAT, rgb);
        target->bind();
        return G3D::Vector3(rgb[0], rgb[1], rgb[2]);
    }
    // The order matters: the G-buffer exists only after the resize, and the projection with its
    // flip has to be in place before the pass draws. The last argument, gamma 1, leaves colours
    // linear.
    void fillGBuffer(bool flipY) {
        renderer->setScene(scene);
        renderer->resizeGBuffer(&device, StageCube::kTargetSize, StageCube::kTargetSize, false);
        ASSERT_TRUE(renderer->gbuffer());
        projectCamera(flipY);
        renderer->renderHighQuality(&device, surfaces, camera, 1.0f);
    }

    // The folder and the images in it are deleted when the fixture object goes, after TearDown.
    QTemporaryDir folder;
    int count = 0;
};

TEST_F(StageMaterialImages, TheLambertianImageMultipliesTheConstantRightSideUp) {
    // Red is halved and the other channels are kept, so the two halves show both the product and
    // the place: the top must give (0.5 * 1, 0, 0) and the bottom (0, 1 * 1, 0). An image upside
    // down swaps them.
    material().lambertianConstant = G3D::Color4(0.5f, 1.0f, 1.0f, 1.0f);
    material().lambertianTexture = image(QColor(255, 0, 0), QColor(0, 255, 0));
    fillGBuffer(true);
    // Rows 24 and 40 lie inside the face on either side of its middle; which
    // one shows the top of the image depends on the flip, so the position
    // field says which half of the face each one is.
    for (int y : {24, 40}) {
        // World y above zero is the upper half of the cube. Asking the buffer itself makes the
        // test independent of the row order under the flip.
        const bool upper = field(G3D::GBuffer::WS_POSITION, 32, y).y > 0.0f;
        const G3D::Vector3 lambertian = field(G3D::GBuffer::LAMBERTIAN, 32, y);
        const G3D::Vector3 expected = upper ? G3D::Vector3(0.5f, 0, 0) : G3D::Vector3(0, 1, 0);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(lambertian[c], expected[c], 1e-3) << "row " << y << " channel " << c;
    }
}

TEST_F(StageMaterialImages, TheGlossyImageScalesTheSpecularAmount) {
    // The image scales each channel on its own: 0.5 * 128 / 255 = 0.251 for green and 0 for blue.
    // It has one colour throughout, so its orientation plays no part here.
    material().specularAmount = 0.5f;
    material().glossyTexture = image(QColor(255, 128, 0), QColor(255, 128, 0));
    fillGBuffer(true);
    const G3D::Vector3 specular = field(G3D::GBuffer::SPECULAR, 32, 32);
    EXPECT_NEAR(specular.x, 0.5f, 1e-3);
    EXPECT_NEAR(specular.y, 0.5f * 128.0f / 255.0f, 1e-3);
    EXPECT_NEAR(specular.z, 0.0f, 1e-3);
}

TEST_F(StageMaterialImages, TheNormalMapBendsTheNormalAlongTheImageAxesInBothOrientations) {
    // (218, 128, 218) is a normal tilted 45 degrees towards +u; on the front
    // face +u is world +x.
    struct Case {
        float amount;
        bool flipY;
        G3D::Vector3 normal;
    };
    // The byte 218 unpacks to 218 / 255 * 2 - 1 = 0.710 against the exact 0.707, and 128 to 0.004
    // instead of 0. The tolerance of 0.02 below covers this.
    const float h = std::sqrt(0.5f);
    for (const Case& c : {Case{1.0f, true, {h, 0, h}}, Case{1.0f, false, {h, 0, h}}, Case{0.0f, true, {0, 0, 1}}}) {
        // All three rows write to the same material, and each pass fills the G-buffer anew. The
        // row with amount 0 must give the plain face normal although the map is still attached.
        material().normalAmount = c.amount;
        material().normalMapTexture = image(QColor(218, 128, 218), QColor(218, 128, 218));
        fillGBuffer(c.flipY);
        // Stored as n * 0.5 + 0.5, which the comparison undoes: a stored 0.854 becomes 0.707.
        const G3D::Vector3 stored = field(G3D::GBuffer::WS_NORMAL, 32, 32);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(stored[i] * 2.0f - 1.0f, c.normal[i], 0.02f)
                << "amount " << c.amount << " flip " << c.flipY << " channel " << i;
    }
}

TEST_F(StageMaterialImages, TheFastPassShowsTheConstantTimesTheImageMean) {
    // Mean (0.5, 0.5, 1) times (1, 0.5, 1): the fast test's (0.5, 0.25, 1).
    material().lambertianConstant = G3D::Color4(1.0f, 0.5f, 1.0f, 1.0f);
    // The halves are (1, 0, 1) and (0, 1, 1). A pass that looked up the image at each pixel would
    // show red or green at 0 somewhere, so the same mean colour at the centre and near a corner
    // proves that the mean is used.
    material().lambertianTexture = image(QColor(255, 0, 255), QColor(0, 255, 255));
    projectCamera(false);
    renderer->renderFastQuality(&device, surfaces, camera, 1.0f, G3D::Color3::white(), 1.0f);
    target->read();
    const G3D::Color3 mean(0.5f, 0.25f, 1.0f);
    for (const auto& [x, y, where] : {std::tuple{32, 32, "centre"}, std::tuple{20, 43, "upper corner"}})
        expectFast(target->at(x, y), mean, 0.1, G3D::Color3(0.7f, 0.7f, 0.7f), facing(x, y, G3D::Vector3(0, 0, 1)),
                   where);
}

TEST_F(StageLumbrelAppGL, EveryLightOfTheSceneLightsTheDeferredImage) {
    renderer->setScene(scene);
    // With the environment at zero the lights alone make up the colour, so the sum can be
    // predicted.
    renderer->setupEnvironment(0.0f);
    renderer->resizeGBuffer(&device, StageCube::kTargetSize, StageCube::kTargetSize, false);
    ASSERT_TRUE(renderer->gbuffer());
    QOpenGLFunctions_2_1* gl = device.gl();
    // N directional lights of colour 0.5 along the view on the front face
    // of albedo 0.5 (gamma 1): red = 0.5 / pi * N * 0.5, more than one
    // pass's worth of lights included.
    for (int n : {1, 4, 6, 9}) {
        std::vector<std::shared_ptr<G3D::Light>> lights;
        for (int i = 0; i < n; ++i) {
            // The light is made as a spot and then changed to directional. It shines along -z,
            // straight at the front face, so N . L is 1 at the centre.
            auto light = G3D::Light::spot("light" + std::to_string(i), G3D::Vector3(0, 0, 5), G3D::Vector3(0, 0, -1),
                                          0.5f, G3D::Color3(0.5f, 0.5f, 0.5f), 1, 0, 0, false, 256);
            light->setType(G3D::Light::DIRECTIONAL);
            scene->insert(light);
            lights.push_back(light);
        }
        projectCamera(true);
        renderer->renderHighQuality(&device, surfaces, camera, 1.0f);
        target->bind();
        ASSERT_TRUE(renderer->frameBuffer()->bind());
        // Reads the renderer's own colour buffer as floats, not the 8-bit target: 9 lights give
        // 0.716 and one gives 0.0796, and both can be compared within two per cent.
        gl->glReadBuffer(GL_COLOR_ATTACHMENT0);
        float rgb[3] = {};
        gl->glReadPixels(32, 32, 1, 1, GL_RGB, GL_FLOAT, rgb);
        target->bind();
        const float expected = 0.5f / 3.14159265f * float(n) * 0.5f;
        // The colour buffer keeps about six bits of mantissa.
        EXPECT_NEAR(rgb[0], expected, expected * 0.02f) << n << " lights";
        // The lights of this round have to go before the next one. Otherwise the round of 4 would
        // be lit by 5.
        for (const auto& light : lights)
            scene->removeLight(light);
    }
}

TEST_F(StageLumbrelAppGL, ALightThatCastsShadowsLeavesTheFloorBehindTheCubeDark) {
    // The cube stands on a floor at y = -0.5 seen from above; light comes
    // down along (1, -1, 0), so the cube's top edge at x = 0.5 throws its
    // shadow onto the floor up to x = 1.5 (for |z| < 0.5). A directional
    // light and a spot light on the same line both cast it, and a point
    // light there (its six faces) up to x = 1.7.
    scene->insert(G3D::VisibleEntity::create("floor", StageCube::floorModel(4.0f, -0.5f, G3D::Color3::white())));
    // The floor was added after SetUp gathered the surfaces, so they are gathered again; without
    // that the pass would draw the cube alone.
    surfaces.clear();
    G3D::Surface::getSurfaces(*scene, surfaces);
    ASSERT_EQ(surfaces.size(), 2);
    // The eye is moved off the vertical by 0.01, because a view exactly along the world's up axis
    // leaves the sideways direction undefined. The floor is 12.5 below the eye, where the
    // half-width of the view is 3.1, enough for the strip from -2 to 2 that is sampled.
    G3D::CoordinateFrame above(G3D::Vector3(0, 12, 0.01f));
    above.lookAt(G3D::Vector3(0, 0, 0));
    camera->camera()->setFrame(above);
    renderer->setScene(scene);
    renderer->setupEnvironment(0.0f);
    renderer->resizeGBuffer(&device, StageCube::kTargetSize, StageCube::kTargetSize, false);
    ASSERT_TRUE(renderer->gbuffer());
    QOpenGLFunctions_2_1* gl = device.gl();
    const int n = StageCube::kTargetSize;
    for (int type : {int(G3D::Light::DIRECTIONAL), int(G3D::Light::SPOT), int(G3D::Light::POINT)}) {
        // From a point here, the ray over the cube's top edge (0.5, 0.5) runs 6 across for 5 down,
        // so one unit further down it meets the floor at 0.5 + 1.2 = 1.7. Parallel light ends at
        // 1.5.
        const G3D::Vector3 from(-5.5f, 5.5f, 0.0f);
        // This light casts shadows, with a shadow map of 1024; the lights of the other tests turn
        // shadows off.
        auto light = G3D::Light::spot("sun", from, -from, 1.2f, G3D::Color3(1, 1, 1), 1, 0, 0, true, 1024);
        light->setType(type);
        scene->insert(light);
        projectCamera(true);
        renderer->renderHighQuality(&device, surfaces, camera, 1.0f);
        // World position and colour are read from buffers of the same size in the same row order.
        // One index therefore names the same pixel in both, and no pixel has to be projected by
        // hand.
        std::vector<float> position(size_t(n) * n * 3), colour(size_t(n) * n * 3);
        ASSERT_TRUE(renderer->gbuffer()->framebuffer()->bind());
        gl->glReadBuffer(
            GLenum(GL_COLOR_ATTACHMENT0 + renderer->gbuffer()->attachmentIndex(G3D::GBuffer::WS_POSITION)));
        gl->glReadPixels(0, 0, n, n, GL_RGB, GL_FLOAT, position.data());
        ASSERT_TRUE(renderer->frameBuffer()->bind());
        gl->glReadBuffer(GL_COLOR_ATTACHMENT0);
        gl->glReadPixels(0, 0, n, n, GL_RGB, GL_FLOAT, colour.data());
        target->bind();
        // White floor, lit by (N . L) / pi; the spot light's colour is
        // spread by 4 pi (attenuation 1) and L points at it.
        auto litAt = [&](const G3D::Vector3& p) {
            // The floor faces up, so N . L is the y part of the unit vector to the light. For
            // parallel light at 45 degrees this gives 0.7071 / 3.1416 = 0.225 everywhere.
            if (type == G3D::Light::DIRECTIONAL)
                return 0.70710678f / 3.14159265f;
            return (from - p).direction().y / 3.14159265f / (4.0f * 3.14159265f);
        };
        int shadowed = 0, open = 0;
        for (size_t i = 0; i < position.size(); i += 3) {
            const float x = position[i], y = position[i + 1], z = position[i + 2];
            // Keeps the pixels whose height is that of the floor, which drops the top of the cube.
            // The limit of 0.3 on z stays well inside the cube's half-depth of 0.5, away from the
            // side borders of the shadow.
            if (std::abs(y + 0.5f) > 1e-3f || std::abs(z) > 0.3f)
                continue; // not the floor's middle strip
            // The bands keep clear of the borders: 0.7 to 1.3 is in shadow for each type, and what
            // lies beyond 1.8 or left of -0.7 is lit for each. The floor between them, with the
            // soft or stepped edge of the shadow, is not judged.
            if (x > 0.7f && x < 1.3f) {
                EXPECT_NEAR(colour[i], 0.0f, 1e-3) << "behind the cube at x " << x << ", type " << type;
                ++shadowed;
            } else if ((x < -0.7f && x > -2.0f) || (x > 1.8f && x < 2.0f)) {
                const float lit = litAt(G3D::Vector3(x, y, z));
                EXPECT_NEAR(colour[i], lit, lit * 0.03f) << "in the open at x " << x << ", type " << type;
                ++open;
            }
        }
        // Guards against empty bands: if the view or the position field were off, no pixel would
        // have been compared and the loop would pass.
        EXPECT_GT(shadowed, 4) << type;
        EXPECT_GT(open, 4) << type;
        // Removed so that the next type is judged alone; a second light would brighten the shadow
        // of the first.
        scene->removeLight(light);
    }
}

// The high-quality image (colour buffer) and world positions of the
// G-buffer, both read bottom row first.
struct DeferredImage {
    // Three floats for each pixel in both vectors, so an index into one is valid in the other.
    std::vector<float> colour, position;
};

// Reads both buffers after a high-quality pass and leaves the target bound for the next one. The
// bind checks are the non-fatal kind, since googletest's fatal ones cannot be used in a function
// that returns a value.
DeferredImage readDeferred(StageLumbrelApp& renderer, QOpenGLFunctions_2_1* gl, StageGL2::Target& target) {
    const int n = StageCube::kTargetSize;
    DeferredImage image;
    image.colour.resize(size_t(n) * n * 3);
    image.position.resize(size_t(n) * n * 3);
    EXPECT_TRUE(renderer.gbuffer()->framebuffer()->bind());
    gl->glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0 + renderer.gbuffer()->attachmentIndex(G3D::GBuffer::WS_POSITION)));
    gl->glReadPixels(0, 0, n, n, GL_RGB, GL_FLOAT, image.position.data());
    EXPECT_TRUE(renderer.frameBuffer()->bind());
    gl->glReadBuffer(GL_COLOR_ATTACHMENT0);
    gl->glReadPixels(0, 0, n, n, GL_RGB, GL_FLOAT, image.colour.data());
    target.bind();
    return image;
}

TEST_F(StageLumbrelAppGL, ASpecularSphereShowsItsHighlightWhereTheHalfVectorMeetsItsNormal) {
    // A smooth sphere of radius 0.5 at the origin, lit by a directional
    // light from L = (0, 1, 1) / sqrt 2, seen from the eye at (0, 0, 5).
    scene->remove(entity);
    // The picking tests' sphere runs clockwise seen from outside: turned
    // round, so that its outside faces the eye.
    auto sphere = StagePick::sphere(48, 64);
    // Swapping the second and third index of each triangle, (0, 1, 2) into (0, 2, 1), reverses its
    // winding and leaves the vertices and their normals alone.
    for (const auto& mesh : sphere->meshArray())
        for (int t = 0; t + 2 < mesh->indexArray.size(); t += 3)
            std::swap(mesh->indexArray[size_t(t + 1)], mesh->indexArray[size_t(t + 2)]);
    auto ball = G3D::VisibleEntity::create("ball", sphere);
    scene->insert(ball);
    surfaces.clear();
    G3D::Surface::getSurfaces(*scene, surfaces);
    ASSERT_EQ(surfaces.size(), 1);
    // A reference, so that the render helper below can change the specular amount between two
    // passes without gathering the surfaces again.
    G3D::UniversalMaterial::Specification& m =
        std::dynamic_pointer_cast<G3D::UniversalSurface>(surfaces[0])->material()->materialSpecification();
    m.specularRoughness = 0.3f; // exponent 2 / 0.09 - 2 = 20.2
    const G3D::Vector3 L = G3D::Vector3(0, 1, 1).direction();
    // For a directional light only the direction counts; the position at ten units along L merely
    // gives the factory a place on that line.
    auto light = G3D::Light::spot("sun", L * 10.0f, -L, 0.5f, G3D::Color3(1, 1, 1), 1, 0, 0, false, 256);
    light->setType(G3D::Light::DIRECTIONAL);
    scene->insert(light);
    renderer->setScene(scene);
    renderer->setupEnvironment(0.0f);
    renderer->resizeGBuffer(&device, StageCube::kTargetSize, StageCube::kTargetSize, false);
    ASSERT_TRUE(renderer->gbuffer());
    // Draws the same scene with another specular amount. The matte and the shiny image differ in
    // nothing else, so subtracting them leaves the highlight alone.
    const auto render = [&](float amount) {
        m.specularAmount = amount;
        projectCamera(true);
        renderer->renderHighQuality(&device, surfaces, camera, 1.0f);
        return readDeferred(*renderer, device.gl(), *target);
    };
    const DeferredImage matte = render(0.0f);
    const DeferredImage shiny = render(1.0f);
    // By hand: the point whose normal is the half vector of L and the view
    // vector towards the eye, found by a few rounds of H = |L + V(P)|,
    // P = 0.5 H: near (0, 0.18, 0.47).
    const G3D::Vector3 eye(0, 0, 5);
    // The first guess takes the view vector as (0, 0, 1) and gives (0, 0.191, 0.462). The eye is
    // only 5 away, so the true view vector depends on the point; repeating the step with it
    // settles near (0, 0.182, 0.466).
    G3D::Vector3 P = (L + G3D::Vector3(0, 0, 1)).direction() * 0.5f;
    for (int i = 0; i < 8; ++i)
        P = (L + (eye - P).direction()).direction() * 0.5f;
    // An index into the float vectors, not a pixel number: it steps by 3, and the position of the
    // pixel is found at the same index.
    size_t brightest = 0;
    // Starts below any real difference, so the first pixel replaces it and brightest always names
    // a pixel that was looked at.
    float most = -1.0f;
    for (size_t i = 0; i < shiny.colour.size(); i += 3) {
        const float extra = (shiny.colour[i] + shiny.colour[i + 1] + shiny.colour[i + 2]) -
                            (matte.colour[i] + matte.colour[i + 1] + matte.colour[i + 2]);
        if (extra > most) {
            most = extra;
            brightest = i;
        }
    }
    const G3D::Vector3 found(shiny.position[brightest], shiny.position[brightest + 1], shiny.position[brightest + 2]);
    // A pixel spans about 0.035 there.
    EXPECT_LT((found - P).length(), 0.06f) << found.x << " " << found.y << " " << found.z;
    // Its height: K (n + 8) / (8 pi) E with E = N . L at the highlight.
    const float n = G3D::blinnPhongExponent(0.3f);
    // With n = 20.2 the factor is 28.2 / 25.1 = 1.123, and N . L at the highlight is 0.916, so
    // about 1.03 is expected.
    const float expected = (n + 8.0f) / (8.0f * 3.14159265f) * P.direction().dot(L);
    // The difference was summed over three channels, and white light makes them equal, hence the
    // division by 3.
    EXPECT_NEAR(most / 3.0f, expected, expected * 0.05f);
    // With specular amount 0 the same pixel shows the diffuse term alone:
    // 0.5 / pi N . L.
    const float diffuse = 0.5f / 3.14159265f * found.direction().dot(L);
    // The normal of a sphere about the origin is the direction of the point itself, so the
    // position found also gives N . L: 0.5 / 3.1416 * 0.916 is about 0.146.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(matte.colour[brightest + size_t(c)], diffuse, diffuse * 0.03f) << "channel " << c;
    scene->removeLight(light);
}

TEST_F(StageLumbrelAppGL, AReflectivePlaneShowsTheEnvironmentAlongTheMirroredView) {
    // The cube's black front face, square to the view: the view mirrored in
    // it runs back along +z, onto the cube map's +z face.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string base = folder.path().toStdString() + "/sky_";
    // Each face has a colour of its own, so the colour at the centre tells which face was looked
    // up. Cyan on pz is the one expected.
    const std::pair<const char*, QColor> faces[] = {{"px", Qt::red},  {"nx", Qt::green},   {"py", Qt::blue},
                                                    {"ny", Qt::yellow}, {"pz", Qt::cyan}, {"nz", Qt::magenta}};
    for (const auto& [face, colour] : faces) {
        QImage image(8, 8, QImage::Format_RGBA8888);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(base + face + ".png")));
    }
    std::string errors;
    // The star in the name takes the place of the face names px to nz that were saved above.
    auto sky = G3D::Texture::fromFile(base + "*.png", G3D::ImageFormat::RGB8, G3D::Texture::Dimension::DIM_CUBE_MAP,
                                      G3D::Texture::Settings::cubeMap(), G3D::Texture::Preprocess::defaults(), false,
                                      false, errors);
    ASSERT_TRUE(sky) << errors;
    G3D::UniversalMaterial::Specification& m =
        std::dynamic_pointer_cast<G3D::UniversalSurface>(surfaces[0])->material()->materialSpecification();
    // A black surface has no diffuse part, so what the pixel shows is the reflection.
    m.lambertianConstant = G3D::Color4(0, 0, 0, 1);
    renderer->setScene(scene);
    renderer->setupEnvironment(1.0f);
    // This comes after setupEnvironment, which provides the array's one entry; only its map is
    // then exchanged for the coloured one.
    scene->lightingEnvironment().environmentMapArray[0] = sky;
    renderer->resizeGBuffer(&device, StageCube::kTargetSize, StageCube::kTargetSize, false);
    ASSERT_TRUE(renderer->gbuffer());
    for (float amount : {0.0f, 1.0f, 0.5f}) {
        m.reflectionAmount = amount;
        projectCamera(true);
        renderer->renderHighQuality(&device, surfaces, camera, 1.0f);
        const DeferredImage image = readDeferred(*renderer, device.gl(), *target);
        // Pixel (32, 32) at three floats each: (32 * 64 + 32) * 3 = 6240.
        const size_t centre = (size_t(32) * StageCube::kTargetSize + 32) * 3;
        EXPECT_NEAR(image.colour[centre], 0.0f, 0.01f) << amount;
        // Cyan is (0, 1, 1), so green and blue must equal the reflection amount and red must stay
        // 0. The amount of one half shows that it scales the reflection and is not just a switch.
        EXPECT_NEAR(image.colour[centre + 1], amount, 0.02f) << amount;
        EXPECT_NEAR(image.colour[centre + 2], amount, 0.02f) << amount;
    }
}

TEST_F(StageLumbrelAppGL, AMirroredPlacementKeepsItsOutsideFacesUnderBackFaceCulling) {
    // Mirrored in x the cube's triangles turn clockwise: culling the back
    // faces must still keep the front face (4.5 from the eye), not the back
    // one behind it (5.5).
    for (float sx : {1.0f, -1.0f}) {
        // The cube is symmetric in x, so mirroring changes nothing but the winding. Any difference
        // in depth then comes from the culling.
        entity->setObjectToWorldMatrix(G3D::Matrix4::scale(G3D::Vector3(sx, 1, 1)));
        // Gathered again after the matrix has changed, so that the surfaces carry the new
        // placement.
        surfaces.clear();
        G3D::Surface::getSurfaces(*scene, surfaces);
        clearTarget(G3D::Color4(0, 0, 0, 1));
        projectCamera(false);
        G3D::Surface::renderDepthOnly(&device, surfaces, G3D::RenderDevice::CULL_BACK);
        float depth = 0;
        // The two candidates are far apart: 4.5 from the eye gives a window depth of 0.7856 and
        // 5.5 gives 0.8264, against a tolerance of 1e-5.
        device.gl()->glReadPixels(32, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_NEAR(depth, StageCube::windowDepth(4.5), 1e-5) << "x scale " << sx;
    }
}

TEST_F(StageLumbrelAppGL, WireframeDrawsTheEdgesInTheStageColourAndLeavesTheFaceOpen) {
    projectCamera(false);
    renderer->renderWireframe(&device, surfaces, camera);
    target->read();
    expectColour(target->at(32, 32), 0, 0, 0, "face centre");
    // The front face's left edge lies at x = 17.78: one of the two columns
    // beside it carries the line.
    const uint8_t* left = target->at(17, 32)[1] > 0 ? target->at(17, 32) : target->at(18, 32);
    expectColour(left, 32, 82, 69, "left edge");
    // Four sides of 28 pixels make 112, and 8 are allowed to be missing or shared at the corners.
    // The upper limit of 392 is half the face, which a filled face of 784 pixels would exceed.
    int lit = 0;
    for (int y = 0; y < StageCube::kTargetSize; ++y)
        for (int x = 0; x < StageCube::kTargetSize; ++x)
            lit += target->at(x, y)[1] > 0 ? 1 : 0;
    EXPECT_GT(lit, 4 * 28 - 8);
    EXPECT_LT(lit, 28 * 28 / 2);
}

TEST_F(StageLumbrelAppGL, AMissingShaderLeavesItsPassUndrawn) {
    projectCamera(false);
    PlainView other;
    // A second renderer that is never initialised, on the same device and target. SetUp left the
    // target black, so a black centre means that nothing was drawn.
    StageLumbrelApp fresh(&other);
    // Before initializeGL no shader was looked up: the pass draws nothing.
    fresh.renderFastQuality(&device, surfaces, camera, 1.0f, G3D::Color3::white(), 1.0f);
    target->read();
    expectColour(target->at(32, 32), 0, 0, 0, "centre");
}

TEST_F(StageLumbrelAppGL, HighQualityFillsTheGBufferFieldsUnderTheCamera) {
    renderer->setScene(scene);
    // The resize makes the G-buffer that is read below; the scene is set first, and the camera is
    // projected last, just before the pass.
    renderer->resizeGBuffer(&device, StageCube::kTargetSize, StageCube::kTargetSize, false);
    ASSERT_TRUE(renderer->gbuffer());
    projectCamera(true);
    renderer->renderHighQuality(&device, surfaces, camera, 2.2f);
    auto gbuffer = renderer->gbuffer();
    auto fb = gbuffer->framebuffer();
    ASSERT_TRUE(fb->bind());
    QOpenGLFunctions_2_1* gl = device.gl();
    gl->glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0 + gbuffer->attachmentIndex(G3D::GBuffer::WS_POSITION)));
    // The centre of an even target lies between four pixels: their mean.
    float position[4 * 3] = {};
    // Reads the pixels 31 and 32 of both axes. Their x and y values lie evenly on both sides of 0
    // and cancel in the mean, while z is 0.5 in all four.
    gl->glReadPixels(31, 31, 2, 2, GL_RGB, GL_FLOAT, position);
    for (int c = 0; c < 3; ++c) {
        const float mean = (position[c] + position[3 + c] + position[6 + c] + position[9 + c]) / 4.0f;
        EXPECT_NEAR(mean, c == 2 ? 0.5f : 0.0f, 1e-5) << "channel " << c;
    }
    float depth = 0;
    // The depth comes from the same framebuffer as the fields. The face is 4.5 from the eye, and
    // pixel (2, 2) lies outside the cube, where the far value 1 of the clear must remain.
    gl->glReadPixels(32, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, StageCube::windowDepth(4.5), 1e-5);
    gl->glReadPixels(2, 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth, 1.0f);
    // Coverage: the front face's square, the same when flipped.
    gl->glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0 + gbuffer->attachmentIndex(G3D::GBuffer::MISC)));
    std::vector<uint8_t> misc(size_t(StageCube::kTargetSize) * StageCube::kTargetSize * 4);
    gl->glReadPixels(0, 0, StageCube::kTargetSize, StageCube::kTargetSize, GL_RGBA, GL_UNSIGNED_BYTE, misc.data());
    int count = 0;
    // Only the first of the four bytes marks coverage, and anything above half counts as covered.
    // The result must be exactly 784, so a shift that cuts off one column is noticed.
    for (size_t i = 0; i < misc.size(); i += 4)
        count += misc[i] > 127 ? 1 : 0;
    EXPECT_EQ(count, 28 * 28);
    target->bind();
}

// A project and a panel whose stage holds the cube, for whole frames.
class StageLumbrelAppFrame : public StageLumbrelAppGL {
protected:
    // Builds on the base fixture. The order matters: the model joins the stage before the stage is
    // put into the scene, the renderer gets project, panel, scene and camera, and the surfaces are
    // gathered last, when the cube is there.
    void SetUp() override {
        StageLumbrelAppGL::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be asked for here; going on would use a renderer that does not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        project = std::make_unique<Project>(64, 64);
        project->settings()->setShowStageGrid(false);
        // The 2-D overlays are tested on their own; here they stay off.
        project->settings()->setShowStageAxisOverlay(false);
        // These preferences belong to the running application and outlive the test, so the old
        // values are kept for TearDown. Without an application the pointer stays null and nothing
        // is changed or restored.
        if (Application* app = Application::current())
            stagePrefs = app->preferences()->stage();
        if (stagePrefs) {
            savedNavigation = stagePrefs->showNavigationOverlay();
            savedTransform = stagePrefs->showTransformOverlay();
            stagePrefs->setShowNavigationOverlay(false);
            stagePrefs->setShowTransformOverlay(false);
        }
        // Occlusion would darken the corners and edges, and the expected colours leave it out.
        project->settings()->setStageAmbientOcclusionIntensity(0.0f);
        panel = std::make_shared<Panel>("1", 64, 64, project->defaults());
        stage = panel->stage(false);
        ASSERT_TRUE(stage);
        model = std::make_shared<StageEntryModel>("cube");
        model->setArticulatedModel(StageCube::cubeModel(G3D::Color3(0.5f, 0.25f, 1.0f)));
        stage->addEntryToRoot(model);
        stage->addStagetoLumbrelScene();
        frameCamera = stage->panelCamera();
        StageCube::placeCamera(*frameCamera);
        renderer->setProject(project.get());
        renderer->setPanel(panel);
        renderer->setScene(stage->scene());
        renderer->setCamera(frameCamera);
        renderer->resizeGBuffer(&device, 64, 64, false);
        frameSurfaces.clear();
        G3D::Surface::getSurfaces(*stage->scene(), frameSurfaces);
    }
    // Also runs after a skip, when stagePrefs is still null. The surfaces go first and the base
    // class comes last, because it lets go of the renderer and the target they were drawn with.
    void TearDown() override {
        if (stagePrefs) {
            stagePrefs->setShowNavigationOverlay(savedNavigation);
            stagePrefs->setShowTransformOverlay(savedTransform);
        }
        frameSurfaces.clear();
        StageLumbrelAppGL::TearDown();
    }
    // Draws a whole frame as the view would and reads it back, top row first. It uses frameCamera
    // and frameSurfaces as they are: a test that moves the model must refill the surfaces, and one
    // that changes the camera must also hand it to the renderer.
    void frame(int mode) {
        frameCamera->cameraRenderMode = StageEntryCameraRenderMode(mode);
        target->bind();
        renderer->paintGL(&device, frameSurfaces);
        target->read();
    }

    // The renderer is given the plain pointer. TearDown destroys the renderer before this member
    // goes, so the pointer does not outlive the project in between.
    std::unique_ptr<Project> project;
    std::shared_ptr<Panel> panel;
    // A plain pointer obtained from the panel, which the fixture keeps alive beside it.
    Stage* stage = nullptr;
    std::shared_ptr<StageEntryModel> model;
    std::shared_ptr<StageEntryCamera> frameCamera;
    G3D::Array<std::shared_ptr<G3D::Surface>> frameSurfaces;
    std::shared_ptr<StagePreferences> stagePrefs;
    bool savedNavigation = false;
    bool savedTransform = false;
};

TEST_F(StageLumbrelAppFrame, HighQualityPrimaryShowsTheBackgroundAfterGammaAndFilm) {
    frame(StageEntryCameraRenderModeHigh);
    // 0.6 raised to the gamma for the clear, exposed with 1 / gamma: 0.6.
    expectColour(target->at(2, 2), 153, 153, 153, "background");
    expectColour(target->at(61, 61), 153, 153, 153, "background");
    // The lit face differs from the background and is upright: the same
    // square as the fast pass.
    const uint8_t* face = target->at(32, 32);
    // Red and blue together must differ from the background by more than 20 steps. This tells the
    // face from the background and does not fix its shade.
    EXPECT_GT(std::abs(int(face[2]) - 153) + std::abs(int(face[0]) - 153), 20);
}

TEST_F(StageLumbrelAppFrame, HighQualityDebugPassNineFillsTheViewWithWhite) {
    project->settings()->setShowStageHighQualityPass(StageHighQualityPass(9));
    frame(StageEntryCameraRenderModeHigh);
    // Steps of 7 from 0 to 63 sample 100 pixels, the corners and borders among them.
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 64; x += 7)
            expectColour(target->at(x, y), 255, 255, 255, std::to_string(x) + ", " + std::to_string(y));
}

TEST_F(StageLumbrelAppFrame, DropHoverFillsTheViewInsetByTenPixelsWithTheHighlightAtSevenTenths) {
    // The palette is shared by the whole application. It is put back right after the frame, before
    // any check, so later tests see their own colours.
    const QPalette previous = QGuiApplication::palette();
    QPalette blue = previous;
    blue.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 0, 255));
    QGuiApplication::setPalette(blue);
    // Debug pass nine clears to white, so the blend is known: 0.7 blue over white.
    project->settings()->setShowStageHighQualityPass(StageHighQualityPass(9));
    view.hover = true;
    frame(StageEntryCameraRenderModeHigh);
    QGuiApplication::setPalette(previous);
    struct Case {
        int x, y;
        bool inside;
    };
    // In a view of 64 an inset of 10 leaves 10 to 53. The points 10 and 53 must be filled and
    // their neighbours 9 and 54 must not, which fixes each side to the pixel.
    const Case cases[] = {{10, 10, true}, {53, 53, true},  {10, 53, true},  {32, 32, true}, {9, 32, false},
                          {32, 9, false}, {54, 32, false}, {32, 54, false}, {0, 0, false},  {63, 63, false}};
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.x) + ", " + std::to_string(c.y);
        // Inside, 0.7 of blue over white leaves 0.3 * 255 = 76.5 in red and green, rounded to 77,
        // and 255 in blue.
        if (c.inside)
            expectColour(target->at(c.x, c.y), 77, 77, 255, where);
        else
            expectColour(target->at(c.x, c.y), 255, 255, 255, where);
    }
    // Without the hover the next frame must be plain white again: the highlight is drawn for each
    // frame and leaves nothing behind.
    view.hover = false;
    frame(StageEntryCameraRenderModeHigh);
    expectColour(target->at(32, 32), 255, 255, 255, "no hover");
}

TEST_F(StageLumbrelAppFrame, ThePanelCameraDimsTheViewOutsideAWideCanvas) {
    ASSERT_TRUE(stagePrefs);
    // A local object that the view only points to, hence the reset to null at the end of the test.
    CanvasBaseSettings canvas;
    view.canvas = &canvas;
    const float savedOpacity = stagePrefs->exteriorOpacity();
    const G3D::Color3 savedColour = stagePrefs->exteriorColor();
    // An opacity of 0.25 lets a quarter of the scene through, so the exterior colour counts for
    // 0.75. Pure red makes the share visible: green and blue fall to a quarter.
    stagePrefs->setExteriorOpacity(0.25f);
    stagePrefs->setExteriorColor(G3D::Color3(1, 0, 0));
    // A 64 x 32 canvas fills the 64 x 64 view's rows 16 to 47.
    auto wide = std::make_shared<Panel>("2", 64, 32, project->defaults());
    Stage* wideStage = wide->stage(false);
    ASSERT_TRUE(wideStage);
    wideStage->addStagetoLumbrelScene();
    auto wideCamera = wideStage->panelCamera();
    StageCube::placeCamera(*wideCamera);
    wideCamera->cameraRenderMode = StageEntryCameraRenderModeFast;
    renderer->setPanel(wide);
    renderer->setScene(wideStage->scene());
    renderer->setCamera(wideCamera);
    // With no surfaces the view shows only the background, so the colour in row 32 can serve as
    // the base for the rows outside the canvas.
    G3D::Array<std::shared_ptr<G3D::Surface>> none;
    target->bind();
    renderer->paintGL(&device, none);
    target->read();
    // Outside: the exterior colour at 0.75 over the background inside.
    const int inside[3] = {target->at(2, 32)[0], target->at(2, 32)[1], target->at(2, 32)[2]};
    // Rows 4 and 58 lie above and below the canvas, which fills rows 16 to 47, so both strips are
    // checked.
    for (int y : {4, 58}) {
        const std::string where = "row " + std::to_string(y);
        expectColour(target->at(2, y), int(std::lround(0.75 * 255 + 0.25 * inside[0])),
                     int(std::lround(0.25 * inside[1])), int(std::lround(0.25 * inside[2])), where);
    }
    EXPECT_LT(inside[0], 200) << "the canvas itself is not dimmed";
    // Another camera of the same stage sees no canvas rectangle.
    renderer->setCamera(wideStage->editCamera());
    // The edit camera gets the same placement and quality, so the one difference left is that it
    // is not the panel's camera. Row 4 must then have the undimmed colour.
    wideStage->editCamera()->cameraRenderMode = StageEntryCameraRenderModeFast;
    StageCube::placeCamera(*wideStage->editCamera());
    renderer->paintGL(&device, none);
    target->read();
    expectColour(target->at(2, 4), inside[0], inside[1], inside[2], "edit camera");
    stagePrefs->setExteriorOpacity(savedOpacity);
    stagePrefs->setExteriorColor(savedColour);
    view.canvas = nullptr;
}

TEST_F(StageLumbrelAppFrame, BoundingBoxDrawsTheSelectedBoxLastInTheSelectedColour) {
    struct Case {
        bool selected;
        int r, g, b;
    };
    for (const Case& c : {Case{false, 32, 82, 69}, Case{true, 242, 178, 0}}) {
        // Selection is stored on the stage as ids, so it is emptied before each case; the target
        // is also cleared, or the lines of the first case would remain under the second.
        stage->stageEntriesSelected().clear();
        if (c.selected)
            stage->stageEntriesSelected().push_back(model->uuid());
        clearTarget(G3D::Color4(0, 0, 0, 1));
        projectCamera(false);
        // Uses the base fixture's camera, which was placed like the panel camera, so the box falls
        // on the same pixels as the cube in the other tests.
        renderer->renderBoundingBox(&device, camera, stage);
        target->read();
        // The edge lies between columns 17 and 18, and either may carry the line, so the one that
        // is lit is taken. The centre of the box must stay black, as only edges are drawn.
        const uint8_t* left = target->at(17, 32)[1] > 0 ? target->at(17, 32) : target->at(18, 32);
        expectColour(left, c.r, c.g, c.b, c.selected ? "selected" : "unselected");
        expectColour(target->at(32, 32), 0, 0, 0, "inside");
    }
}

TEST_F(StageLumbrelAppFrame, OcclusionIsOffUpToOneHundredth) {
    // The limit itself still counts as off: 0.01 disables and 0.011 enables. The stored intensity
    // is 1.5 times the setting, so 0.011 becomes 0.0165 and 1.5 becomes 2.25.
    for (auto [intensity, enabled] : {std::pair{0.01f, false}, std::pair{0.011f, true}, std::pair{1.5f, true}}) {
        project->settings()->setStageAmbientOcclusionIntensity(intensity);
        renderer->setupEnvironment(&device, panel, frameCamera);
        const auto& ao = stage->scene()->lightingEnvironment().ambientOcclusionSettings;
        EXPECT_EQ(ao.enabled, enabled) << intensity;
        if (!enabled) {
            EXPECT_EQ(ao.intensity, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(ao.intensity, 1.5f * intensity);
            EXPECT_FLOAT_EQ(ao.bias, 0.1f * 1.5f);
            // The camera's far distance of 100 as a z value; the camera looks along -z, so it is
            // negative.
            EXPECT_FLOAT_EQ(ao.farPlaneZ, -100.0f);
        }
    }
}

TEST_F(StageLumbrelAppFrame, TheEnvironmentMapLoadsOnceWithWeightOne) {
    ASSERT_TRUE(renderer->environmentMap()) << "the cube map in the resource folder";
    EXPECT_EQ(renderer->environmentMap()->dimension(), G3D::Texture::Dimension::DIM_CUBE_MAP);
    // A reference to the scene's own settings, so it shows what the call below writes.
    const auto& e = stage->scene()->lightingEnvironment();
    renderer->setupEnvironment(0.5f);
    // The call must not add a second entry for the same map. Its argument goes into the
    // intensities and leaves the weight at 1.
    ASSERT_EQ(e.environmentMapArray.size(), 1);
    EXPECT_EQ(e.environmentMapWeightArray[0], 1.0f);
    for (float v : e.environmentIntensities)
        EXPECT_EQ(v, 0.5f);
}

TEST_F(StageLumbrelAppFrame, ProjectionUsesTheHorizontalFieldUnlessTheViewIsWider) {
    struct Case {
        int canvasWidth, canvasHeight;
        G3D::Projection::FOVDirection direction;
        float angle;
    };
    // Half of the 36 mm aperture over the focal length of 72 mm is 0.25, which gives about 0.490
    // radians. For the narrow canvas the aperture is divided by its aspect, 36 / 0.5 = 72, so the
    // tangent is 0.5 and the angle 0.927.
    const float horizontal = 2.0f * std::atan(0.25f);
    const Case cases[] = {
        {64, 64, G3D::Projection::HORIZONTAL, horizontal},
        {128, 64, G3D::Projection::HORIZONTAL, horizontal},
        // Canvas aspect 0.5 under a square view: the vertical field fits it.
        {32, 64, G3D::Projection::VERTICAL, 2.0f * std::atan((36.0f / 0.5f) * 0.5f / 72.0f)},
    };
    for (const Case& c : cases) {
        renderer->setupCameraProjection(&device, frameCamera, c.canvasWidth, c.canvasHeight, false);
        const G3D::Projection& p = frameCamera->camera()->projection();
        EXPECT_EQ(p.fieldOfViewDirection(), c.direction) << c.canvasWidth << " x " << c.canvasHeight;
        EXPECT_NEAR(p.fieldOfViewAngle(), c.angle, 1e-6) << c.canvasWidth << " x " << c.canvasHeight;
        // Clip distances are positive on the camera and negative in the projection, since the view
        // runs along -z.
        EXPECT_FLOAT_EQ(p.nearPlaneZ(), -1.0f);
        EXPECT_FLOAT_EQ(p.farPlaneZ(), -100.0f);
    }
}

TEST_F(StageLumbrelAppFrame, AnOrthographicCameraIgnoresFlipY) {
    frameCamera->cameraType = StageEntryCameraTypeOrthographic;
    renderer->setupCameraProjection(&device, frameCamera, 64, 64, true);
    EXPECT_FALSE(renderer->projectionFlipped());
    // Column 1 of the rotation is the camera's up axis. A flip negates it in the device's matrix
    // and leaves the camera's own frame alone, so comparing the two shows whether the flip took
    // place.
    EXPECT_EQ(device.cameraToWorldMatrix().rotation.column(1), frameCamera->camera()->frame().rotation.column(1));
    frameCamera->cameraType = StageEntryCameraTypePerspective;
    renderer->setupCameraProjection(&device, frameCamera, 64, 64, true);
    EXPECT_TRUE(renderer->projectionFlipped());
    EXPECT_EQ(device.cameraToWorldMatrix().rotation.column(1), -frameCamera->camera()->frame().rotation.column(1));
}

TEST_F(StageLumbrelAppFrame, AnEmptyDecalCullLogsEveryTile) {
    G3D::UniversalMaterial::Specification settings;
    // A wrapper round GL texture name 0 is enough here: the decal is culled, so its image is not
    // needed.
    settings.lambertianTexture = G3D::Texture::createGLWrapper("decal", 0, 1, 1);
    auto material = G3D::UniversalMaterial::create("decal", settings);
    auto collection = G3D::DecalCollectionNew::create(material, 4);
    auto decal = G3D::Decal::create("away");
    // Far to the side of the view: no tile sees it.
    decal->setFrame(G3D::CoordinateFrame(G3D::Vector3(100, 0, 0)));
    collection->updateDecal(decal);
    stage->scene()->decalCollections()[material] = collection;
    // The decal step is called alone, outside a frame, so the G-buffer has to be given its camera
    // by hand first.
    renderer->gbuffer()->prepare(&device, frameCamera->camera(), 0, 0, G3D::Rect2D(), G3D::Rect2D());
    // Starts after the setup, so that the text holds only what the decal step writes.
    LogCapture log;
    renderer->decalShade(&device, stage->scene()->lightingEnvironment(), 3, 3);
    std::string expected;
    // A grid of 3 x 3 tiles culls nine times, and each time 0 of the 1 decal is left. The exact
    // comparison also fails if a tile is passed over or another line is written.
    for (int i = 0; i < 9; ++i)
        expected += "DecalCollectionNew::cull 0 / 1\n";
    EXPECT_EQ(log.text.str(), expected);
    // The collection is taken out again, so that it does not outlive the test in the scene.
    stage->scene()->decalCollections().clear();
}

TEST_F(StageLumbrelAppFrame, ADecalOverTheCubeGivesItsImageToTheLambertianField) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.path() + "/red.png";
    QImage red(2, 2, QImage::Format_RGBA8888);
    red.fill(QColor(255, 0, 0, 255));
    ASSERT_TRUE(red.save(file));
    G3D::UniversalMaterial::Specification settings;
    settings.lambertianFilename = file.toStdString();
    // The file name alone is not enough: the texture is loaded from it and stored in the same
    // settings before the material is made.
    settings.lambertianTexture = settings.loadLambertian();
    ASSERT_TRUE(settings.lambertianTexture) << "the renderer's texture loader";
    auto material = G3D::UniversalMaterial::create("decal", settings);
    auto collection = G3D::DecalCollectionNew::create(material, 4);
    auto decal = G3D::Decal::create("over");
    // At scale 2 and without a frame of its own the decal takes in the whole cube of side 1.
    decal->setScale(G3D::Vector3(2, 2, 2));
    collection->updateDecal(decal);
    stage->scene()->decalCollections()[material] = collection;
    frame(StageEntryCameraRenderModeHigh);
    auto gbuffer = renderer->gbuffer();
    ASSERT_TRUE(gbuffer->framebuffer()->bind());
    QOpenGLFunctions_2_1* gl = device.gl();
    // The Lambertian field is read before any light is applied. The cube's own colour is not pure
    // red, so (1, 0, 0) shows that the opaque image has replaced it.
    gl->glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0 + gbuffer->attachmentIndex(G3D::GBuffer::LAMBERTIAN)));
    float lambertian[3] = {};
    gl->glReadPixels(32, 32, 1, 1, GL_RGB, GL_FLOAT, lambertian);
    EXPECT_NEAR(lambertian[0], 1.0f, 1e-3);
    EXPECT_NEAR(lambertian[1], 0.0f, 1e-3);
    EXPECT_NEAR(lambertian[2], 0.0f, 1e-3);
    // Outside the cube nothing is covered, and nothing is written.
    gl->glReadPixels(2, 2, 1, 1, GL_RGB, GL_FLOAT, lambertian);
    // Pixel (2, 2) is outside the cube. Red would appear here if the decal were written without
    // regard to what is covered.
    EXPECT_EQ(lambertian[0], 0.0f);
    target->bind();
    stage->scene()->decalCollections().clear();
}

TEST(StageSurfaces, ModelsWithoutWholeTrianglesGiveNoSurfaces) {
    // There is no fixture here, so the test asks for the context itself.
    QUARVEL_REQUIRE_GL2();
    auto scene = G3D::Scene::create();
    // No model, an empty model, and a mesh whose only triangle points past
    // its vertices.
    scene->insert(G3D::VisibleEntity::create("none", nullptr));
    scene->insert(G3D::VisibleEntity::create("empty", G3D::ArticulatedModel::createEmpty("empty")));
    auto broken = G3D::ArticulatedModel::createEmpty("broken");
    auto geometry = broken->addGeometry("g");
    geometry->vertexArray.resize(3);
    auto* mesh = broken->addMesh("m", broken->addPart("p"), geometry);
    // With three vertices the valid indices are 0 to 2. The 7 makes the whole triangle unusable,
    // so the mesh gives no surface at all.
    for (int i : {0, 1, 7})
        mesh->indexArray.append(i);
    scene->insert(G3D::VisibleEntity::create("broken", broken));
    G3D::Array<std::shared_ptr<G3D::Surface>> surfaces;
    G3D::Surface::getSurfaces(*scene, surfaces);
    EXPECT_TRUE(surfaces.empty());
    // One good triangle beside the bad one is drawn alone.
    for (int i : {0, 1, 2})
        mesh->indexArray.append(i);
    // The index list is now 0, 1, 7, 0, 1, 2. Only the first three are dropped, and the surface
    // keeps the three of the good triangle.
    G3D::Surface::getSurfaces(*scene, surfaces);
    ASSERT_EQ(surfaces.size(), 1);
    auto u = std::dynamic_pointer_cast<G3D::UniversalSurface>(surfaces[0]);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->indices().size(), 3);
    EXPECT_EQ(u->name(), "broken");
    EXPECT_EQ(u->materialColor(), G3D::Color3::white()) << "no material draws white";
}

TEST(StageTexture, ACubeMapNeedsAllSixSquareFacesOfOneSize) {
    QUARVEL_REQUIRE_GL2();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string base = folder.path().toStdString() + "/sky_";
    // Five faces are written and nz is left out, so the load must fail and name the file it could
    // not find.
    for (const char* face : {"px", "nx", "py", "ny", "pz"}) {
        QImage image(4, 4, QImage::Format_RGBA8888);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(QString::fromStdString(base + face + ".png")));
    }
    std::string errors;
    auto missing = G3D::Texture::fromFile(base + "*.png", G3D::ImageFormat::RGB8, G3D::Texture::Dimension::DIM_CUBE_MAP,
                                          G3D::Texture::Settings::cubeMap(), G3D::Texture::Preprocess::defaults(),
                                          false, false, errors);
    EXPECT_FALSE(missing);
    EXPECT_NE(errors.find("sky_nz.png"), std::string::npos) << errors;
    QImage last(4, 4, QImage::Format_RGBA8888);
    last.fill(Qt::red);
    ASSERT_TRUE(last.save(QString::fromStdString(base + "nz.png")));
    // Emptied so that a message printed by the next assertion comes from the second load and not
    // from the first.
    errors.clear();
    auto cube = G3D::Texture::fromFile(base + "*.png", G3D::ImageFormat::RGB8, G3D::Texture::Dimension::DIM_CUBE_MAP,
                                       G3D::Texture::Settings::cubeMap(), G3D::Texture::Preprocess::defaults(), false,
                                       false, errors);
    ASSERT_TRUE(cube) << errors;
    EXPECT_EQ(cube->width(), 4);
    // The texture must be bound to the cube map target; its width is that of one face.
    EXPECT_EQ(cube->openGLTextureTarget(), unsigned(GL_TEXTURE_CUBE_MAP));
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
    // The rows run on one renderer, so their order counts: the third repeats the second and must
    // rebuild and log nothing. Sizes below 8 are raised to 8. Halving 1601 gives 800 in whole
    // numbers, and as the odd test looks at the result, that row logs no odd size.
    const Case cases[] = {
        {5, 3, false, 8, 8, true, false},
        {801, 600, false, 801, 600, true, true},
        {801, 600, false, 801, 600, false, false},
        {1601, 1200, true, 800, 600, true, false},
    };
    for (const Case& c : cases) {
        // One capture for each row, so that a line from an earlier resize is not taken for one of
        // this row.
        LogCapture log;
        renderer.resizeGBuffer(&device, c.width, c.height, c.half);
        const std::string text = log.text.str();
        const std::string where = std::to_string(c.width) + " x " + std::to_string(c.height);
        ASSERT_TRUE(renderer.colorBuffer()) << where;
        // The colour buffer, the G-buffer and the depth texture must all follow the new size,
        // because the passes use them together.
        EXPECT_EQ(renderer.colorBuffer()->width(), c.expectedWidth) << where;
        EXPECT_EQ(renderer.colorBuffer()->height(), c.expectedHeight) << where;
        EXPECT_EQ(renderer.gbuffer()->width(), c.expectedWidth) << where;
        EXPECT_EQ(renderer.depthTexture()->height(), c.expectedHeight) << where;
        const std::string resize =
            "GApp::resize " + std::to_string(c.expectedWidth) + " " + std::to_string(c.expectedHeight) + "\n";
        EXPECT_EQ(text.find(resize) != std::string::npos, c.logsResize) << where << ": " << text;
        EXPECT_EQ(text.find("  ODD\n") != std::string::npos, c.logsOdd) << where;
        if (!c.logsResize) {
            // Nothing at all may be logged when the size is unchanged, not just no resize line.
            EXPECT_TRUE(text.empty()) << text;
        }
    }
}

TEST(StageLumbrelAppTable, BrightnessContrastToneCurve) {
    struct Case {
        float brightness, contrast;
        float b, c;
    };
    // Columns b and c are the offsets expected after limiting. Brightness stops at 70 either way,
    // already reached at 150, so 200 and 150 give the same curve. Contrast stops at -20 and at 40.
    // Zero contrast gives 0.01 and not 0, which keeps the two middle times apart.
    const Case cases[] = {
        {0, 0, 0, 0.01f}, {200, 0, 70, 0.01f}, {150, 0, 70, 0.01f}, {-150, 0, -70, 0.01f}, {-400, 0, -70, 0.01f},
        {0, 50, 0, -20},  {0, 80, 0, -20},     {0, -100, 0, 40},    {0, -300, 0, 40},
    };
    for (const Case& k : cases) {
        const G3D::Spline s = StageLumbrelApp::brightnessContrastToneCurve(k.brightness, k.contrast);
        const std::string where = std::to_string(k.brightness) + ", " + std::to_string(k.contrast);
        ASSERT_EQ(s.size(), 4) << where;
        EXPECT_EQ(s.extrapolationMode, 1);
        EXPECT_EQ(s.interpolationMode, 1);
        // The ends stay at 0 and 1, and only the middle points move. With brightness 200 both
        // middle values rise by 70 / 256 = 0.27, to about 0.773, while their times stay next to
        // one half.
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
    // Each of the 21 steps from -10 to 10 adds four points: the two ends of a line at one x, then
    // the two ends of a line at one z. Step 5 therefore has x = -5 at point 20 and z = -5 at point
    // 22.
    ASSERT_EQ(points.size(), 21 * 4);
    for (int i = 0; i <= 20; ++i) {
        EXPECT_FLOAT_EQ(points[size_t(i * 4)].x, -10.0f + float(i)) << i;
        EXPECT_FLOAT_EQ(points[size_t(i * 4 + 2)].z, -10.0f + float(i)) << i;
    }
    // Zero subdivisions would make the step a division by zero; the answer is an empty list.
    EXPECT_TRUE(StageLumbrelApp::gridPoints(10.0f, 0).empty());
}

TEST(StageLumbrelAppTable, SpotLightBaseCircleHasTheConeRadiusAtItsSize) {
    StageEntryLight light("spot");
    light.lightType = 0;
    // The angle is that of the whole cone, so the half-angle is 45 degrees with tangent 1, and the
    // radius at distance 5 is 5.
    light.lightAngle = float(M_PI) / 2.0f;
    light.lightDisplaySize = 5.0f;
    ASSERT_TRUE(light.light());
    G3D::Array<G3D::Vector3> base, half;
    StageLumbrelApp::lightGlyphPoints(light, &base, &half);
    ASSERT_EQ(base.size(), 41);
    ASSERT_EQ(half.size(), 41);
    const G3D::CoordinateFrame f = light.light()->frame();
    // The light shines along its own -z axis, so the base of the cone is centred 5 units down that
    // axis from the light.
    const G3D::Vector3 centre = f.translation - f.rotation.column(2) * 5.0f;
    for (const auto& p : base)
        EXPECT_NEAR((p - centre).length(), 5.0f, 1e-4);
}

} // namespace

namespace {

// A cube above the view's centre is drawn in the upper half of the image,
// through a perspective and an orthographic camera alike (the orthographic
// views were drawn upside down).
TEST_F(StageLumbrelAppFrame, AnEntryAboveTheCentreIsDrawnAboveItInBothProjections) {
    // The cube now reaches from y = 0.2 to 1.2, wholly above the centre of the view. This is why
    // the lower half may be required to hold not a single differing pixel.
    model->setTranslation(G3D::Vector3(0, 0.7f, 0));
    frameSurfaces.clear();
    G3D::Surface::getSurfaces(*stage->scene(), frameSurfaces);
    for (auto type : {StageEntryCameraTypePerspective, StageEntryCameraTypeOrthographic}) {
        frameCamera->cameraType = type;
        // Read by the orthographic camera alone. At 4 units across 64 pixels the cube covers 16 x
        // 16 = 256 pixels, well above the 100 asked for.
        frameCamera->cameraOrthographicWidth = 4.0f;
        frame(StageEntryCameraRenderModeFast);
        // The corner pixel serves as the background, so the test does not depend on its colour. A
        // summed difference of more than 30 counts as the cube.
        const uint8_t* background = target->at(0, 0);
        int top = 0, bottom = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint8_t* p = target->at(x, y);
                if (std::abs(p[0] - background[0]) + std::abs(p[1] - background[1]) + std::abs(p[2] - background[2]) >
                    30)
                    ++(y < 32 ? top : bottom);
            }
        EXPECT_GT(top, 100) << "camera type " << int(type);
        EXPECT_EQ(bottom, 0) << "camera type " << int(type);
    }
}

// The Editing Camera view draws at its own quality, fast: the cube shows
// its colour by the headlight at the eye with the project's lights, on the
// face square to the view and on a side face the view sees aslant, away
// from its centre, which a light along the view axis left black.
TEST_F(StageLumbrelAppFrame, TheEditingCameraAtFastQualityShowsTheCubeInItsColour) {
    // The helper that draws a frame takes its camera from this member, and the renderer holds its
    // own, so both are changed.
    frameCamera = stage->editCamera();
    ASSERT_EQ(frameCamera->cameraRenderMode, StageEntryCameraRenderModeFast);
    StageCube::placeCamera(*frameCamera);
    renderer->setCamera(frameCamera);
    // The stage's own material dresses the cube; the lights are the
    // project's, at half their strength so that no channel saturates.
    ProjectSettings& S = *project->settings();
    S.setStageCameraLightIntensity(0.5f);
    S.setStageEnvironmentLightIntensity(0.5f);
    frame(StageEntryCameraRenderModeFast);
    auto surface = std::dynamic_pointer_cast<G3D::UniversalSurface>(frameSurfaces[0]);
    ASSERT_TRUE(surface);
    const G3D::Color3 colour = surface->materialColor();
    // The fast pass weights the project's light by 0.7 and the environment by 0.1, as in the
    // headlight formula of the first test. The colours are read from the settings and the surface,
    // so the test follows their defaults.
    const G3D::Color3 light = S.stageCameraLightColor() * S.stageCameraLightIntensity() * 0.7f;
    const double ambient = S.stageEnvironmentLightIntensity() * 0.1;
    // The channels must add up to more than 60 of 765 at full facing; with nearly black light the
    // comparisons below would prove nothing.
    ASSERT_GT(fastChannel(colour.r, ambient, light.r, 1.0) + fastChannel(colour.g, ambient, light.g, 1.0) +
                  fastChannel(colour.b, ambient, light.b, 1.0),
              60)
        << "the project's lights leave the face dark";
    // Away from the look-at cross of the panel camera's glyph at the centre.
    for (const auto& [x, y] : {std::pair{22, 22}, std::pair{42, 24}, std::pair{24, 41}})
        expectFast(target->at(x, y), colour, ambient, light, facing(x, y, G3D::Vector3(0, 0, 1)),
                   std::to_string(x) + ", " + std::to_string(y));
    // Moved left by 1.2: its right face (x = -0.7) shows in columns 12 to
    // 15 of the middle rows, turned almost side-on to the eye.
    model->setTranslation(G3D::Vector3(-1.2f, 0, 0));
    frameSurfaces.clear();
    G3D::Surface::getSurfaces(*stage->scene(), frameSurfaces);
    frame(StageEntryCameraRenderModeFast);
    // The near edge of the right face falls at column 12.1 and the far edge at 15.7, so column 14
    // lies within it. The facing there is 0.137 / 1.01, about 0.135: little light, but not none.
    const double side = facing(14, 32, G3D::Vector3(1, 0, 0));
    EXPECT_GT(side, 0.1);
    expectFast(target->at(14, 32), colour, ambient, light, side, "side face");
}

// The floor grid and its axes lie in the scene: where the cube's faces
// stand in front of them they are hidden, in the fast and in the high
// quality, while the part of a larger grid outside the cube still shows.
TEST_F(StageLumbrelAppFrame, TheGridIsHiddenBehindTheCubesFaces) {
    frameCamera = stage->editCamera();
    StageCube::placeCamera(*frameCamera);
    // From above the floor, so that the grid is a plane on the screen.
    G3D::CoordinateFrame raised(G3D::Vector3(0, 1.5f, 5));
    // Aimed after the eye has been placed, as the direction depends on the position. The grid
    // plane would be a single line if seen from its own height.
    raised.lookAt(G3D::Vector3(0, 0, 0));
    frameCamera->camera()->setFrame(raised);
    renderer->setCamera(frameCamera);
    // The grid takes its size from the application's open project.
    Application* app = Application::current();
    ASSERT_TRUE(app);
    TestPanelManager manager(project.get());
    // Puts the previous manager back when the test ends, also when a fatal check leaves it early.
    // It is declared after the local manager and so destroyed before it, which means the
    // application does not keep a pointer to a manager that is gone. The old pointer is stored
    // before the new manager is installed.
    struct Installed {
        Application* app;
        ProjectPanelManager* previous;
        ~Installed() { app->setProjectPanelManager(previous, false); }
    } installed{app, app->projectPanelManager()};
    app->setProjectPanelManager(&manager, false);
    ProjectSettings& S = *project->settings();
    S.setStageGridSubdivisions(4);
    // Copies all 64 * 64 * 3 = 12288 channels, because the next frame overwrites the target's own
    // pixels.
    const auto pixels = [&] {
        std::vector<int> all;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                for (int c = 0; c < 3; ++c)
                    all.push_back(target->at(x, y)[c]);
        return all;
    };
    for (auto mode : {StageEntryCameraRenderModeFast, StageEntryCameraRenderModeHigh}) {
        SCOPED_TRACE(int(mode));
        S.setShowStageGrid(false);
        frame(mode);
        // The reference image of this quality, without the grid. Each quality needs its own, as
        // the two shade the scene differently.
        const std::vector<int> without = pixels();
        S.setShowStageGrid(true);
        // Inside the cube (half its side 0.5): every line behind a face.
        S.setStageGridSize(0.4f);
        frame(mode);
        const std::vector<int> inside = pixels();
        int shown = 0;
        // Differences up to 2 count as rounding. Anything above that would be a grid line showing
        // through a face.
        for (size_t i = 0; i < without.size(); ++i)
            shown += std::abs(inside[i] - without[i]) > 2;
        EXPECT_EQ(shown, 0) << "grid channels drawn over the faces";
        // Past the cube on every side: its outer lines are drawn.
        S.setStageGridSize(3.0f);
        frame(mode);
        const std::vector<int> outside = pixels();
        int drawn = 0;
        // Shows that the zero above comes from hiding: the same grid, made larger, must change
        // more than 50 channels.
        for (size_t i = 0; i < without.size(); ++i)
            drawn += std::abs(outside[i] - without[i]) > 2;
        EXPECT_GT(drawn, 50) << "the grid outside the cube";
    }
}

TEST_F(StageLumbrelAppFrame, TheManipulatorOfTheDeferredRoadMeetsTheSceneDepthTheRightWayUp) {
    // The cube above the centre: the depth of the wrong way up would lie
    // in the lower half.
    model->setTranslation(G3D::Vector3(0, 0.7f, 0));
    frameSurfaces.clear();
    G3D::Surface::getSurfaces(*stage->scene(), frameSurfaces);
    view.manipulator = std::make_shared<TransformManipulator>();
    view.manipulator->setEnabled(true);
    // The manipulator is enabled and an entry is selected, so that the handles have something to
    // stand on.
    stage->stageEntriesSelected() = {model->uuid()};
    // The handles, drawn over the same depth with the same projection,
    // leave the same depth buffer behind in both qualities.
    std::vector<float> depth[2];
    // The fast quality serves as the reference: it draws straight into the target, while the high
    // quality has to bring the depth over from its own buffers.
    const StageEntryCameraRenderMode modes[2] = {StageEntryCameraRenderModeFast, StageEntryCameraRenderModeHigh};
    for (int i = 0; i < 2; ++i) {
        frame(modes[i]);
        target->bind();
        depth[i].assign(64 * 64, 0.0f);
        // Depth is read from the target itself, where the handles are drawn, and not from the
        // G-buffer.
        device.gl()->glReadPixels(0, 0, 64, 64, GL_DEPTH_COMPONENT, GL_FLOAT, depth[i].data());
    }
    // Switched off before the checks, so that the handles and the selection do not reach into the
    // teardown.
    view.manipulator.reset();
    stage->stageEntriesSelected().clear();
    int top = 0, bottom = 0, differ = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const size_t i = size_t(y) * 64 + size_t(x); // bottom row first
            // Empty pixels hold the far value 1, and the cube, at most 5.5 from the eye, stays
            // near 0.83. As rows count from the bottom, y from 32 on is the upper half of the
            // picture.
            if (depth[1][i] < 0.999f)
                ++(y >= 32 ? top : bottom);
            if (std::abs(depth[1][i] - depth[0][i]) > 1e-3f)
                ++differ;
        }
    EXPECT_GT(top, 100);
    // Up to 20 of the 4096 pixels may differ, which leaves room for edges that fall differently.
    // An image turned upside down would differ over the whole cube.
    EXPECT_LE(differ, 20) << "top " << top << " bottom " << bottom;
    EXPECT_EQ(device.gl()->glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(StageLumbrelAppFrame, AFrameWithoutOverlaysLeavesTheSelectionOut) {
    stage->stageEntriesSelected() = {model->uuid()};
    // The highlight of the selection: amber (0.95, 0.7, 0).
    const auto amberPixels = [&] {
        int n = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint8_t* p = target->at(x, y);
                // The amber arrives as about (242, 178, 0). The limits leave room for blending and
                // still require red above green and hardly any blue.
                n += p[0] > 150 && p[1] > 100 && p[2] < 60 && p[0] > p[1] ? 1 : 0;
            }
        return n;
    };
    for (auto mode : {StageEntryCameraRenderModeWireframe, StageEntryCameraRenderModeFast,
                      StageEntryCameraRenderModeHigh, StageEntryCameraRenderModeBoundingBox}) {
        frameCamera->cameraRenderMode = mode;
        // The run with overlays comes first as a control: it proves that the highlight is visible
        // in this mode, so the zero in the second run means something. The selection stays the
        // same for both.
        for (bool overlays : {true, false}) {
            target->bind();
            // The frame is drawn directly and not through paintGL, so the projection and other
            // device state are saved and restored here, and one mode does not affect the next.
            device.pushState();
            renderer->setupCameraProjection(&device, frameCamera, 64, 64, false);
            renderer->renderFrame(&device, frameSurfaces, overlays);
            device.popState();
            target->read();
            if (overlays)
                EXPECT_GT(amberPixels(), 20) << "mode " << int(mode);
            else
                EXPECT_EQ(amberPixels(), 0) << "mode " << int(mode);
        }
    }
    stage->stageEntriesSelected().clear();
}

TEST_F(StageLumbrelAppFrame, TheViewsCanvasSettingsTakeTheStagePreferencesGrids) {
    ASSERT_TRUE(stagePrefs);
    CanvasBaseSettings canvas;
    view.canvas = &canvas;
    // A full copy, while the next line takes a reference into the application's preferences: the
    // assignments change the real settings, and the copy undoes them at the end.
    const ViewGridsPreferences saved = stagePrefs->grids();
    ViewGridsPreferences& grids = stagePrefs->grids();
    // Related fields get different values, 5 and 7, 40 and 60, fill modes 2 and 1, so that fields
    // mixed up while copying would be noticed.
    grids.enableSubdivisions = false;
    grids.enableMeasured = true;
    grids.xSubdivisions = 5;
    grids.ySubdivisions = 7;
    grids.colorSubdivision = G3D::Color4(0.25f, 0.5f, 0.75f, 1.0f);
    grids.fillModeSubdivisions = 2;
    grids.xSizeMeasured = 40;
    grids.ySizeMeasured = 60;
    grids.colorMeasured = G3D::Color4(1.0f, 0.5f, 0.0f, 0.5f);
    grids.fillModeMeasured = 1;
    // Nothing is copied when the preferences change; drawing the frame is what carries them into
    // the view's canvas settings.
    frame(StageEntryCameraRenderModeFast);
    const CanvasGridsGLSettings& copied = canvas.gridsSettings();
    EXPECT_FALSE(copied.enableSubdivisions);
    EXPECT_TRUE(copied.enableMeasured);
    EXPECT_EQ(copied.xSubdivisions, 5);
    EXPECT_EQ(copied.ySubdivisions, 7);
    EXPECT_EQ(copied.colorSubdivision, grids.colorSubdivision);
    EXPECT_EQ(copied.fillModeSubdivisions, 2);
    EXPECT_EQ(copied.xSizeMeasured, 40);
    EXPECT_EQ(copied.ySizeMeasured, 60);
    EXPECT_EQ(copied.colorMeasured, grids.colorMeasured);
    EXPECT_EQ(copied.fillModeMeasured, 1);
    // Assigned through the reference, so this restores the application's own grids.
    grids = saved;
    view.canvas = nullptr;
}

} // namespace

} // namespace StageLumbrelAppTestCases
