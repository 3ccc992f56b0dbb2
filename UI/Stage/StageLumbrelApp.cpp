/*
 * Draws the 3D stage view: it owns the scene, G-buffer, colour buffer, film and overlay drawers,
 * and turns a camera and a list of surfaces into one frame. initializeGL has to run first and
 * resizeGBuffer next, because renderFrame returns at once while there is no colour buffer. Each
 * frame, renderFrame takes its lighting and clear colour from the project settings, sets the
 * camera projection, draws the scene in the camera's render mode and lays overlays on top. In the
 * high quality mode the scene goes into an offscreen buffer wrapped around the colour buffer, and
 * the film then exposes that into the view. The deferred and decal passes work on the same
 * G-buffer, so all of them depend on the textures resizeGBuffer last made.
 */
#include "UI/Stage/StageLumbrelApp.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "App/App/Preferences/ViewGridsPreferences.h"
#include "Base/Camera.h"
#include "Base/Dispatch.h"
#include "Base/FileSystem.h"
#include "Base/GL/StageAmbientOcclusion.h"
#include "Base/GL/StageArgs.h"
#include "Base/GL/StageFilm.h"
#include "Base/GL/StageFramebuffer.h"
#include "Base/GL/StageGBuffer.h"
#include "Base/GL/StageLighting.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageShader.h"
#include "Base/GL/StageSurface.h"
#include "Base/GL/StageTexture.h"
#include "Base/Light.h"
#include "Base/MacUtils.h"
#include "Base/Scene.h"
#include "Base/UniversalMaterial.h"
#include "Base/System.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "UI/Stage/StageRenderView.h"
#include "Viewport/CanvasBaseSettings.h"
#include "Viewport/CanvasGridsGLSettings.h"
#include "Viewport/DrawGL2FastLine.h"
#include "Viewport/DrawGL2FastLineBox.h"
#include "Viewport/DrawGL2FastRect2D.h"
#include "Viewport/DrawGL2StageGrids.h"
#include "Viewport/DrawGL2StageGuidesOverlays.h"
#include "Viewport/DrawGL2StageViewOverlays.h"
#include "Viewport/OpenGLOffscreenBuffer.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>

#include <algorithm>
#include <cmath>

namespace {

// Puts back the framebuffer bound when it was made.
class KeepFramebuffer {
public:
    // The device argument is not used; the binding is read from the current Qt context, which is
    // why some callers pass nullptr. With no current context nothing is read and the stored name
    // stays 0.
    explicit KeepFramebuffer(G3D::RenderDevice*) {
        if (QOpenGLContext* context = QOpenGLContext::currentContext())
            context->functions()->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_framebuffer);
    }
    // Runs at the end of the scope, so the guard has to be declared before the calls that change
    // the binding. The context is asked for again here, and without one nothing is bound.
    ~KeepFramebuffer() {
        if (QOpenGLContext* context = QOpenGLContext::currentContext())
            context->functions()->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_framebuffer));
    }
    // A copy would restore the same binding a second time, at the end of its own scope, possibly
    // over a newer one.
    KeepFramebuffer(const KeepFramebuffer&) = delete;
    KeepFramebuffer& operator=(const KeepFramebuffer&) = delete;

private:
    GLint m_framebuffer = 0;
};

// The high-dynamic-range formats, most compact first.
const std::vector<G3D::ImageFormat> kColourFormats = {G3D::ImageFormat::R11G11B10F, G3D::ImageFormat::RGB16F,
                                                      G3D::ImageFormat::RGBA8};

} // namespace

// Both makeGBuffer and resizeGBuffer build from this layout, so a buffer remade after a resize has
// the same fields and formats as the first one.
G3D::GBuffer::Layout StageLumbrelApp::gbufferLayout() {
    G3D::GBuffer::Layout s;
    s.encoding[G3D::GBuffer::WS_NORMAL].format = G3D::ImageFormat::RGB8;
    s.encoding[G3D::GBuffer::CS_NORMAL].format = G3D::ImageFormat::RGB8;
    // RGB8 holds values from 0 to 1 while a normal's components run from -1 to 1. Reading back as
    // value * 2 - 1 turns a stored 0 into -1, 0.5 into 0 and 1 into 1.
    s.encoding[G3D::GBuffer::CS_NORMAL].readScale = 2.0f;
    s.encoding[G3D::GBuffer::CS_NORMAL].readBias = -1.0f;
    // World positions are unbounded and may be negative, so they need a float format; an 8-bit
    // normalized one would clamp them to 0 to 1.
    s.encoding[G3D::GBuffer::WS_POSITION].format = G3D::ImageFormat::RGB32F;
    s.encoding[G3D::GBuffer::LAMBERTIAN].format = G3D::ImageFormat::RGB16F;
    s.encoding[G3D::GBuffer::DEPTH_AND_STENCIL].format = G3D::ImageFormat::DEPTH32;
    // Coverage in red, the material's reflect amount in green.
    s.encoding[G3D::GBuffer::MISC].format = G3D::ImageFormat::RGBA8;
    s.encoding[G3D::GBuffer::SPECULAR].format = G3D::ImageFormat::RGBA16F;
    s.depthEncoding = 0;
    return s;
}

// The offscreen buffer object is made here, still without textures, so the other methods can ask
// it whether it is empty without testing the pointer first.
StageLumbrelApp::StageLumbrelApp(StageRenderView* parent)
    : m_parentWidget(parent), m_offscreenBuffer(std::make_unique<OpenGLOffscreenTextureBuffer>()) {}

StageLumbrelApp::~StageLumbrelApp() = default;

float StageLumbrelApp::lineWidth() const {
    const float ratio = m_parentWidget ? m_parentWidget->stagePixelRatio() : 1.0f;
    return std::floor(ratio + 0.5f);
}

// Builds everything that lasts longer than a frame, once; later calls only log and return. The
// order matters: the framebuffer has to exist before makeGBuffer attaches a depth texture to it,
// and the scene before setupEnvironment fills its lighting.
void StageLumbrelApp::initializeGL(G3D::RenderDevice* rd) {
    logStream() << "StageLumbrelApp::initializeGL " << (m_initialized ? 1 : 0) << "\n";
    if (m_initialized)
        return;
    m_scene = G3D::Scene::create();
    m_cameraLight = G3D::Light::spot("cameraLight", G3D::Vector3(0, 3, 0), G3D::Vector3(0, -3, 0), 1.013417f,
                                     G3D::Color3::white(), 0.1f, 0.0f, 0.0f, false, 2048);
    m_cameraLight->setSpotSquare(true);
    m_scene->insert(m_cameraLight);
    m_scene->setEditing(true);
    // resizeGBuffer takes a missing film as the sign that this method has not run yet, and does
    // nothing until it exists.
    m_film = G3D::Film::create(G3D::GLCaps::firstSupportedTexture(kColourFormats), G3D::ImageFormat::RGBA8);
    m_frameBuffer = G3D::Framebuffer::create("GApp::m_frameBuffer");
    if (rd)
        rd->setColorClearValue(G3D::Color4(0.1f, 0.12f, 0.2f, 1.0f));
    m_ambientOcclusion = G3D::AmbientOcclusion::create();
    makeGBuffer(rd);
    m_viewOverlays = std::make_shared<DrawGL2StageViewOverlays>();
    m_guidesOverlays = std::make_shared<DrawGL2StageGuidesOverlays>();
    m_grids = std::make_shared<DrawGL2StageGrids>();
    m_lines1 = std::make_shared<DrawGL2FastLine>();
    m_lines2 = std::make_shared<DrawGL2FastLine>();
    m_lines3 = std::make_shared<DrawGL2FastLine>();
    // The rectangle drawers share one class and differ in the shader pattern given here: a plain
    // fill, the selection stipple and a depth copy.
    m_rectFill = std::make_shared<DrawGL2FastRect2D>("unlit2.*");
    m_rectStipple = std::make_shared<DrawGL2FastRect2D>("selectionStipple.*");
    m_depthCopy = std::make_shared<DrawGL2FastRect2D>("depthCopy.*");
    m_lineBox = std::make_shared<DrawGL2FastLineBox>();
    m_fastShader = G3D::Shader::getShaderFromPattern("fast2.*", false);
    m_unlitShader = G3D::Shader::getShaderFromPattern("unlit2.*", false);
    m_unlitOffsetShader = G3D::Shader::getShaderFromPattern("unlitOffset2.*", false);
    // A pass whose shader is missing draws nothing; say which one once.
    for (const auto& [shader, name] : {std::pair{m_fastShader, "fast2.*"}, std::pair{m_unlitShader, "unlit2.*"},
                                       std::pair{m_unlitOffsetShader, "unlitOffset2.*"}})
        if (!shader)
            logStream() << "StageLumbrelApp: shader " << name << " not found\n";
    // Material maps (decal images among them) load as stage textures: the
    // picture is decoded wherever the load runs (a map read off the
    // interface thread among them), the texture made where the upload runs,
    // which needs the stage context current; without one it gives nothing.
    G3D::UniversalMaterial::setTextureDecoder([](const std::string& path, G3D::UniversalMaterial::MapKind) {
        // This outer function does the decoding and touches no texture object, so it can run off
        // the interface thread. What it returns is the second half, to be called where the upload
        // happens.
        std::string errors;
        std::shared_ptr<const G3D::Texture::Decoded> decoded = G3D::Texture::decodeFile(
            path, G3D::Texture::Dimension::DIM_2D, G3D::Texture::Preprocess::defaults(), errors);
        // The picture and the messages are captured by value, so they outlive the decoding call
        // however late the upload runs. A failed decode still returns an upload: it logs the
        // decoder's messages and gives a null texture.
        return G3D::UniversalMaterial::TextureUpload([decoded, errors]() -> std::shared_ptr<G3D::Texture> {
            // The captured messages are const inside this lambda, so a local copy takes whatever
            // fromDecoded adds.
            std::string said = errors;
            std::shared_ptr<G3D::Texture> texture;
            if (decoded)
                texture = G3D::Texture::fromDecoded(*decoded, G3D::ImageFormat::RGBA8, G3D::Texture::Settings(), said);
            if (!said.empty())
                logStream() << said;
            return texture;
        });
    });
    // A starting intensity for the time before a project is set; the per-frame setupEnvironment
    // replaces it with the project's own value.
    setupEnvironment(0.1f);
    // Set last, after every object above has been made, so the flag stands for a finished setup.
    m_initialized = true;
}

// Passes the release on to each drawer but keeps the drawer objects themselves. Every pointer is
// tested because the drawers are made in initializeGL, which may never have run.
void StageLumbrelApp::deleteGL() {
    if (m_viewOverlays)
        m_viewOverlays->deleteGL();
    if (m_guidesOverlays)
        m_guidesOverlays->deleteGL();
    if (m_grids)
        m_grids->deleteGL();
    for (const auto& line : {m_lines1, m_lines2, m_lines3})
        if (line)
            line->deleteGL();
    for (const auto& rect : {m_rectFill, m_rectStipple, m_depthCopy})
        if (rect)
            rect->deleteGL();
    if (m_lineBox)
        m_lineBox->deleteGL();
}

// Makes the first G-buffer at the device's size, or 0 by 0 without a device; resizeGBuffer
// replaces it when it makes the colour buffer. It uses m_frameBuffer without a test, so that has
// to be made beforehand.
void StageLumbrelApp::makeGBuffer(G3D::RenderDevice* rd) {
    const int w = rd ? rd->width() : 0;
    const int h = rd ? rd->height() : 0;
    logStream() << "LumbrelApp::makeGBuffer " << w << " " << h << "\n";
    m_gbuffer = G3D::GBuffer::create(gbufferLayout(), "GBuffer");
    if (!m_gbuffer)
        return;
    m_gbuffer->resize(w, h);
    m_depthTexture = m_gbuffer->texture(G3D::GBuffer::DEPTH_AND_STENCIL);
    // The framebuffer shares the G-buffer's own depth texture, so what is drawn through it is
    // tested against the depth held there.
    m_frameBuffer->set(G3D::Framebuffer::DEPTH, m_depthTexture);
}

// Brings the G-buffer, colour buffer, framebuffer attachments and ambient occlusion to one common
// size. The view size is halved first when asked, then held to at least 8 in each direction: 1001
// by 10 at half size becomes 500 by 5, and then 500 by 8.
void StageLumbrelApp::resizeGBuffer(G3D::RenderDevice* rd, int width, int height, bool half) {
    if (half) {
        width /= 2;
        height /= 2;
    }
    if (!m_film)
        return;
    const int w = std::max(width, 8);
    const int h = std::max(height, 8);
    // The colour buffer's size stands for that of the whole set, so an unchanged size costs
    // nothing. The comparison uses the clamped values; with the raw ones a view smaller than 8
    // pixels would rebuild everything on each call.
    if (m_colorBuffer && m_colorBuffer->width() == w && m_colorBuffer->height() == h)
        return;
    logStream() << "GApp::resize " << w << " " << h << "\n";
    if (w % 2 != 0 || h % 2 != 0)
        logStream() << "  ODD\n";
    if (rd) {
        rd->setWindowSize(w, h);
        rd->setViewport(G3D::Rect2D::xywh(0, 0, float(w), float(h)));
    }
    // The G-buffer is replaced, not resized, so texture pointers taken from the old one no longer
    // belong to it. That is why the depth texture is fetched and attached again below.
    m_gbuffer = G3D::GBuffer::create(gbufferLayout(), "GBuffer");
    if (m_gbuffer) {
        m_gbuffer->resize(w, h);
        m_depthTexture = m_gbuffer->texture(G3D::GBuffer::DEPTH_AND_STENCIL);
        m_frameBuffer->set(G3D::Framebuffer::DEPTH, m_depthTexture);
    }
    // An existing colour buffer is resized in place and keeps its object; the first call creates
    // it. Until then renderFrame draws nothing.
    if (m_colorBuffer)
        m_colorBuffer->resize(w, h);
    else
        m_colorBuffer =
            G3D::Texture::createEmpty("GApp::m_colorBuffer0", w, h, G3D::GLCaps::firstSupportedTexture(kColourFormats),
                                      G3D::Texture::Dimension::DIM_2D, G3D::Texture::Settings::buffer(), 1);
    m_frameBuffer->set(G3D::Framebuffer::COLOR0, m_colorBuffer);
    logStream() << "Create AmbientOcclusion: ----- \n";
    m_ambientOcclusion = G3D::AmbientOcclusion::create();
    // The scene's lighting holds its own reference, which has to be moved to the new object or it
    // would go on using the one made for the old size.
    if (m_scene)
        m_scene->lightingEnvironment().ambientOcclusion = m_ambientOcclusion;
    logStream() << "------------------------------ \n";
}

// Loads the cube map if there is none yet and makes it the scene's single environment map with the
// given intensity. A map once loaded is kept in m_environmentMap and used again for other scenes.
void StageLumbrelApp::setupEnvironment(float intensity) {
    if (!m_scene)
        return;
    if (!m_environmentMap) {
        const std::string resources = MacUtils::getResourcePath() + "/cubemap";
        std::string directory = "cubemap";
        // The search order is a cubemap folder in the working directory, then the one in the
        // application's resources, then the data file search. The first that exists wins.
        if (!G3D::FileSystem::exists(directory)) {
            directory = resources;
            if (!G3D::FileSystem::exists(directory))
                directory = G3D::System::findDataFile("cubemap", true, true);
        }
        // The star stands for the face names, so one pattern names all the images of the cube.
        const std::string file = G3D::FilePath::concat(directory, "miramar/miramar_*.png");
        logStream() << "+ Set Env Maps: " << file << "\n";
        std::string errors;
        // Our own cube map is decoded here, on the interface thread, never
        // by a reader the window would wait for; one found elsewhere is not
        // ours and goes to the reader.
        if (directory == resources)
            m_environmentMap = G3D::Texture::fromResourceFile(
                file, G3D::ImageFormat::RGB8, G3D::Texture::Dimension::DIM_CUBE_MAP, G3D::Texture::Settings::cubeMap(),
                G3D::Texture::Preprocess::defaults(), errors);
        else
            m_environmentMap = G3D::Texture::fromFile(
                file, G3D::ImageFormat::RGB8, G3D::Texture::Dimension::DIM_CUBE_MAP, G3D::Texture::Settings::cubeMap(),
                G3D::Texture::Preprocess::defaults(), false, false, errors);
        if (!errors.empty())
            logStream() << errors;
    }
    G3D::LocalLightingEnvironment& e = m_scene->lightingEnvironment();
    // Both arrays are emptied before one entry goes into each, so they stay the same length and
    // repeated calls do not pile up maps.
    e.environmentMapArray.clear();
    e.environmentMapWeightArray.clear();
    e.environmentMapArray.append(m_environmentMap);
    // A map that failed to load gets weight 0 and so adds no light, while the arrays still match
    // in length.
    e.environmentMapWeightArray.append(m_environmentMap ? 1.0f : 0.0f);
    e.environmentIntensities.fill(intensity);
}

// Carries the project settings over into the scene, camera light, ambient occlusion, film and
// clear colour. renderFrame calls it every frame before clearing, so a changed setting shows in
// the next frame. Without project settings it leaves everything as it was.
void StageLumbrelApp::setupEnvironment(G3D::RenderDevice* rd, std::shared_ptr<Panel> panel,
                                       std::shared_ptr<StageEntryCamera> camera) {
    if (!m_project || !m_project->settings())
        return;
    const ProjectSettings& S = *m_project->settings();
    Stage* stage = panel ? panel->stage(true) : nullptr;
    // The stage's own scene takes the place of the one held so far. The camera light may be
    // unknown to that scene, which is why it is checked for and inserted below.
    if (stage && stage->scene())
        m_scene = stage->scene();
    if (!m_scene)
        m_scene = G3D::Scene::create();
    if (m_cameraLight && !m_scene->contains(m_cameraLight))
        m_scene->insert(m_cameraLight);
    if (m_cameraLight && camera) {
        // The light follows the camera: it takes the entity's frame where there is one, and
        // otherwise a frame derived from the camera's world matrix.
        m_cameraLight->setFrame(camera->entity() ? camera->entity()->frame()
                                                 : camera->worldMatrix().approxCoordinateFrame());
        m_cameraLight->setSpotSquare(true);
        m_cameraLight->setColor(S.stageCameraLightColor() * S.stageCameraLightIntensity() * 2.0f);
        m_cameraLight->setEnabled(camera->cameraLight);
    }
    G3D::LocalLightingEnvironment& e = m_scene->lightingEnvironment();
    G3D::AmbientOcclusionSettings& ao = e.ambientOcclusionSettings;
    // Intensities up to 0.01 count as off, which switches the effect off altogether instead of
    // running it for an invisible result.
    if (S.stageAmbientOcclusionIntensity() <= 0.01f) {
        ao.enabled = false;
        ao.intensity = 0.0f;
    } else {
        const float R = S.stageAmbientOcclusionRadius();
        ao.enabled = true;
        ao.radius = R;
        // Bias and intensity are both scaled by the radius, so the settings are relative to it: a
        // radius of 2 with a bias setting of 0.1 gives a bias of 0.2.
        ao.bias = S.stageAmbientOcclusionBias() * R;
        ao.intensity = R * S.stageAmbientOcclusionIntensity();
        // The camera keeps its clip distance as a positive number, while the view looks down
        // negative z, hence the sign. Without a camera the earlier plane stays.
        ao.farPlaneZ = camera ? -camera->cameraFarClip : ao.farPlaneZ;
    }
    ao.useNormalBuffer = true;
    ao.blur = true;
    std::shared_ptr<G3D::Camera> engineCamera = camera ? camera->camera() : nullptr;
    if (engineCamera) {
        G3D::FilmSettings& film = engineCamera->filmSettings();
        film.setBloomStrength(S.stageBloom());
        film.setSensitivity(S.stageCameraSensitivity());
        film.setBloomRadiusFraction(0.0f);
        // The curve is needed only when layer preview is on and brightness or contrast differs
        // from zero. The other branch has to reset it, or the curve of an earlier frame would stay
        // on the film.
        if (S.stageLayerPreview() && (S.stageLayerBrightness() != 0.0f || S.stageLayerContrast() != 0.0f))
            setBrightnessContrastToneCurve(camera);
        else
            film.setIdentityToneCurve();
    }
    // A scene that already has environment maps keeps them and only has its intensity changed. One
    // with none, such as a scene just created, gets the cube map through the other overload.
    if (!e.environmentMapArray.empty())
        e.environmentIntensities.fill(S.stageEnvironmentLightIntensity());
    else
        setupEnvironment(S.stageEnvironmentLightIntensity());
    const G3D::Color3& background = S.StageBackgroundColor();
    G3D::Color4 clear(background, 1.0f);
    if (camera && camera->cameraRenderMode == StageEntryCameraRenderModeHigh) {
        const float gamma = S.stageCameraGamma();
        if (engineCamera)
            engineCamera->filmSettings().setGamma(gamma);
        // In high quality mode the background passes through the film along with the scene, and
        // the film has been given the same gamma. Raising the colour to that power beforehand
        // offsets the film's encoding: 0.5 at gamma 2.2 is cleared as about 0.218.
        clear = G3D::Color4(std::pow(background.r, gamma), std::pow(background.g, gamma), std::pow(background.b, gamma),
                            1.0f);
    }
    if (rd)
        rd->setColorClearValue(clear);
}

G3D::Spline StageLumbrelApp::brightnessContrastToneCurve(float B, float C) {
    // Holds brightness to -150 to 150 and maps that range linearly onto -70 to 70. A brightness of
    // 0 gives 150 * 0.46666667 - 70 = 0, and 75 gives 225 * 0.46666667 - 70 = 35.
    const float b = (B > -150.0f ? std::min(B, 150.0f) + 150.0f : 0.0f) * 0.46666667f - 70.0f;
    // Contrast runs the other way: 50 and above gives -20, 0 gives 50 * 0.4 - 20 = 0, and -100 and
    // below gives 150 * 0.4 - 20 = 40.
    float c = (C < 50.0f ? std::min(-C, 100.0f) + 50.0f : 0.0f) * 0.4f - 20.0f;
    // At c = 0 both inner control points would sit at 128 / 256, and a spline needs distinct
    // positions. The small value keeps them apart without a visible change.
    if (c == 0.0f)
        c = 0.01f;
    G3D::Spline curve;
    curve.extrapolationMode = 1;
    curve.interpolationMode = 1;
    curve.append(0.0f, 0.0f);
    curve.append((128.0f - c) / 256.0f, (128.0f + c + b) / 256.0f);
    curve.append((128.0f + c) / 256.0f, (128.0f - c + b) / 256.0f);
    curve.append(1.0f, 1.0f);
    return curve;
}

// Puts the curve for the project's layer brightness and contrast on the camera's film. Does
// nothing without project settings or an engine camera.
void StageLumbrelApp::setBrightnessContrastToneCurve(std::shared_ptr<StageEntryCamera> camera) {
    if (!m_project || !m_project->settings() || !camera || !camera->camera())
        return;
    const ProjectSettings& S = *m_project->settings();
    camera->camera()->filmSettings().setToneCurve(
        brightnessContrastToneCurve(S.stageLayerBrightness(), S.stageLayerContrast()));
}

// Fits the canvas into the device's viewport and loads the resulting projection and camera
// matrices. It also records in m_projectionFlipped whether the picture was drawn upside down,
// which renderFrame later hands to the film. Without a device only the clip planes are updated.
void StageLumbrelApp::setupCameraProjection(G3D::RenderDevice* rd, std::shared_ptr<StageEntryCamera> camera,
                                            int canvasWidth, int canvasHeight, bool flipY) {
    if (!camera || !camera->camera())
        return;
    std::shared_ptr<G3D::Camera> engine = camera->camera();
    G3D::Projection& P = engine->projection();
    // The stage camera stores clip distances as positive numbers; the projection wants z
    // coordinates, which are negative in front of the camera.
    P.setNearPlaneZ(-camera->cameraNearClip);
    P.setFarPlaneZ(-camera->cameraFarClip);
    if (!rd)
        return;
    // An empty viewport falls back to the device's size, so a projection can be worked out before
    // a viewport has been set.
    const float deviceWidth = rd->viewport().width() > 0.0f ? rd->viewport().width() : float(rd->width());
    const float deviceHeight = rd->viewport().height() > 0.0f ? rd->viewport().height() : float(rd->height());
    if (camera->cameraType == StageEntryCameraTypePerspective) {
        const float A = canvasHeight > 0 ? float(canvasWidth) / float(canvasHeight) : 1.0f;
        const float V = deviceHeight > 0.0f ? deviceWidth / deviceHeight : 1.0f;
        // A view wider than the canvas is limited by its height, so the vertical angle is fixed
        // and the sides show more than the canvas. Dividing the aperture's width by the aspect
        // gives its height: 36 at aspect 1.5 is 24, and with a focal length of 50 the angle is 2 *
        // atan(0.24), about 27 degrees. Otherwise the width is the limit and the horizontal angle
        // is used.
        if (V > A)
            P.setFieldOfView(2.0f * std::atan((camera->cameraAperture.x / A) * 0.5f / camera->cameraFocalLength),
                             G3D::Projection::VERTICAL);
        else
            P.setFieldOfView(camera->cameraAngleOfView(), G3D::Projection::HORIZONTAL);
        rd->setProjectionMatrix(P, false);
        G3D::CoordinateFrame frame = engine->frame();
        if (flipY) {
            // Turning the up axis round mirrors the picture vertically. The change is made on a
            // local copy of the frame, so the engine camera itself keeps its orientation.
            const G3D::Vector3 y = frame.rotation.column(1);
            frame.rotation.setColumn(1, -y);
        }
        rd->setCameraToWorldMatrix(frame);
        m_projectionFlipped = flipY;
    } else if (camera->cameraType == StageEntryCameraTypeOrthographic) {
        rd->setProjectionMatrix(orthographicProjection(*camera, deviceWidth, deviceHeight));
        rd->setCameraToWorldMatrix(engine->frame());
        // The orthographic branch never flips, whatever flipY says, so the flag is cleared; a
        // value left from a perspective frame would make the film turn this one over.
        m_projectionFlipped = false;
    }
}

// The camera's orthographic width spans the view's full width and the height follows from the
// view's shape. A width of 10 in a 1600 by 800 view gives r = 0.5, so x runs from -5 to 5 and y
// from -2.5 to 2.5.
G3D::Matrix4 StageLumbrelApp::orthographicProjection(const StageEntryCamera& camera, float deviceWidth,
                                                     float deviceHeight) {
    const float s = camera.cameraOrthographicWidth;
    const float r = deviceWidth > 0.0f ? deviceHeight / deviceWidth : 1.0f;
    // Our device keeps GL's bottom-up rows, as the perspective matrix does:
    // an up direction of -1 drew the orthographic views upside down.
    return G3D::Matrix4::orthogonalProjection(-s / 2, s / 2, -r * s / 2, r * s / 2, camera.cameraNearClip,
                                              camera.cameraFarClip, 1.0f);
}

void StageLumbrelApp::setDrawOverlaysDirty(bool dirty) {
    if (m_guidesOverlays)
        m_guidesOverlays->setDrawOverlaysDirty(dirty);
}

// Directs drawing into the offscreen buffer; pair it with unbindHighQuality. With no colour buffer
// to wrap the buffer stays empty and nothing is bound, so drawing goes on into the current target.
void StageLumbrelApp::bindHighQuality() {
    // A pass run outside renderFrame finds the buffer not made yet.
    if (m_offscreenBuffer->empty() && m_colorBuffer) {
        // Attaching the textures changes the framebuffer binding. The guard puts the old one back
        // before the bind below, so the buffer is bound from the caller's target.
        const KeepFramebuffer keep(nullptr);
        m_offscreenBuffer->createExistingTextures(m_colorBuffer->width(), m_colorBuffer->height(),
                                                  m_colorBuffer->openGLID(),
                                                  m_depthTexture ? m_depthTexture->openGLID() : 0);
    }
    if (!m_offscreenBuffer->empty())
        m_offscreenBuffer->bind(OpenGLOffscreenBuffer::ReadDraw);
}

// Drops the offscreen buffer while leaving the caller's framebuffer bound. The next renderFrame or
// bindHighQuality finds it empty and builds it again from the current textures.
void StageLumbrelApp::releaseOffscreenBuffer() {
    if (m_offscreenBuffer->empty())
        return;
    const KeepFramebuffer keep(nullptr);
    m_offscreenBuffer->remove(false);
}

void StageLumbrelApp::unbindHighQuality() {
    if (!m_offscreenBuffer->empty())
        m_offscreenBuffer->unbind();
}

// Draws a full frame with overlays for the current panel and camera, inside a pushed device state
// so the caller's state comes back afterwards. Without a panel the canvas size is passed as 0 by
// 0, which the projection treats as aspect 1.
void StageLumbrelApp::paintGL(G3D::RenderDevice* rd, G3D::Array<std::shared_ptr<G3D::Surface>>& surfaces) {
    if (!rd)
        return;
    rd->pushState();
    setupCameraProjection(rd, m_camera, m_panel ? m_panel->canvasWidth() : 0, m_panel ? m_panel->canvasHeight() : 0,
                          false);
    renderFrame(rd, surfaces, true);
    rd->popState();
}

// Draws one frame in a fixed order: clear, canvas below, scene, grid and extras, film exposure,
// editing overlays, then the 2D overlays. What is drawn before the exposure in high quality mode
// goes through the film, so its colours are adjusted for gamma; what comes after is drawn straight
// into the view.
void StageLumbrelApp::renderFrame(G3D::RenderDevice* rd, G3D::Array<std::shared_ptr<G3D::Surface>>& surfaces,
                                  bool overlays) {
    if (!rd || !m_parentWidget || !m_colorBuffer)
        return;
    const int dw = rd->width();
    const int dh = rd->height();
    // The buffer is rebuilt when the device's size has changed or when it has been released. It
    // wraps the textures by their GL names, so it has to be made again to pick up others.
    if (m_offscreenBuffer->width() != dw || m_offscreenBuffer->height() != dh || m_offscreenBuffer->empty()) {
        // Rebuilding binds framebuffer 0: the target drawn into comes back.
        const KeepFramebuffer keep(rd);
        m_offscreenBuffer->remove(false);
        m_offscreenBuffer->createExistingTextures(dw, dh, m_colorBuffer->openGLID(),
                                                  m_depthTexture ? m_depthTexture->openGLID() : 0);
    }
    // Overlay sizes follow the pixel ratio. With pixel doubling the frame has half the resolution,
    // so the scale is halved as well: a ratio of 2 becomes 1.
    const float p = m_parentWidget->pixelDoublingActive() ? m_parentWidget->stagePixelRatio() * 0.5f
                                                          : m_parentWidget->stagePixelRatio();
    if (!m_project || !m_panel) {
        // With no project or panel the old scene is let go and replaced by an empty one, so that
        // its contents are not held on to. Nothing is drawn or cleared here.
        m_scene = G3D::Scene::create();
        logStream() << "rd->clear 1\n";
        return;
    }
    Stage* stage = m_panel->stage(true);
    if (!stage) {
        m_scene = G3D::Scene::create();
        logStream() << "rd->clear 2\n";
        return;
    }
    m_showSelection = overlays;
    const ProjectSettings& S = *m_project->settings();
    const int cw = m_panel->canvasWidth();
    const int ch = m_panel->canvasHeight();
    // Without a camera the mode is -1, which matches none of the cases below: the scene pass is
    // skipped while the rest of the frame goes on.
    const int M = m_camera ? int(m_camera->cameraRenderMode) : -1;
    const float gamma = S.stageCameraGamma();
    auto powColour = [gamma](const G3D::Color3& c) {
        return G3D::Color3(std::pow(c.r, gamma), std::pow(c.g, gamma), std::pow(c.b, gamma));
    };
    // With pixel doubling the frame goes into the widget's own framebuffer, so passes that may
    // have changed the target call this to return to it and to the full frame size. Without
    // doubling it does nothing.
    auto rebindView = [&]() {
        if (!m_parentWidget->pixelDoublingActive())
            return;
        if (QOpenGLContext* context = QOpenGLContext::currentContext())
            context->functions()->glBindFramebuffer(GL_FRAMEBUFFER, m_parentWidget->viewFramebuffer());
        rd->setWindowSize(dw, dh);
        rd->setViewport(G3D::Rect2D::xywh(0, 0, float(dw), float(dh)));
    };

    rd->setWindowSize(dw, dh);
    rd->setViewport(G3D::Rect2D::xywh(0, 0, float(dw), float(dh)));
    // Has to come before the clears below, since it sets the colour they use.
    setupEnvironment(rd, m_panel, m_camera);
    if (CanvasBaseSettings* canvas = m_parentWidget->stageCanvasSettings()) {
        canvas->setWidth(dw);
        canvas->setHeight(dh);
        // The canvas fitted and centred, as the camera projection fits it.
        canvas->setLetterboxFit(true);
        canvas->setShowPanelName(S.showStagePanelName());
        canvas->setShowPanelTimeCode(S.showStagePanelTimeCode());
        canvas->setShowPanelFocalLength(S.showStagePanelFocalLength());
        canvas->setShowPanelDialogue(S.showStagePanelDialogue());
        canvas->setShowPanelAction(S.showStagePanelAction());
        canvas->setShowPanelCamera(S.showStagePanelCamera());
        canvas->setShowPanelTagColor(false);
        // The grids the stage preferences choose (the quick options edit
        // them), drawn over the panel camera's canvas.
        const Application* current = Application::current();
        const ApplicationPreferences* preferences = current ? current->preferences() : nullptr;
        if (const StagePreferences* stagePreferences = preferences ? preferences->stage().get() : nullptr)
            stagePreferences->grids().applyTo(canvas->gridsSettings());
    }
    rd->clear(true, true, true);
    if (rd->gl())
        rd->gl()->glDisable(GL_LINE_SMOOTH);
    if (M == StageEntryCameraRenderModeHigh) {
        bindHighQuality();
        // The high quality scene is drawn into the offscreen buffer, which the clear of the view
        // above does not reach, so it needs its own.
        rd->clear(true, true, true);
        unbindHighQuality();
    }
    rebindView();

    // Canvas overlays and guides belong to the panel's camera; a view through another camera is
    // drawn without them.
    const bool panelCamera = m_camera && m_camera == stage->panelCamera();
    CanvasBaseSettings* canvasSettings = m_parentWidget->stageCanvasSettings();
    const G3D::Vector2 canvasSize{static_cast<float>(cw), static_cast<float>(ch)};
    // The canvas below the stage layer, behind the scene.
    if (overlays && panelCamera && canvasSettings && S.showStageCanvasBackgroundOverlay()) {
        // A texture name of 0 means there is no canvas below. In high quality mode it is drawn
        // into the offscreen buffer with the project's gamma, since it will pass through the film
        // with the scene; the other modes draw it unchanged with gamma 1.
        if (const unsigned below = m_parentWidget->stageCanvasBelowTexture()) {
            if (M == StageEntryCameraRenderModeHigh) {
                bindHighQuality();
                m_viewOverlays->renderTextureOverlay(rd, *canvasSettings, below, canvasSize, gamma, true);
                unbindHighQuality();
            } else {
                m_viewOverlays->renderTextureOverlay(rd, *canvasSettings, below, canvasSize, 1.0f, false);
            }
        }
    }

    switch (M) {
    case StageEntryCameraRenderModeWireframe:
        setupCameraProjection(rd, m_camera, cw, ch, false);
        renderWireframe(rd, surfaces, m_camera);
        break;
    case StageEntryCameraRenderModeFast:
        setupCameraProjection(rd, m_camera, cw, ch, false);
        renderFastQuality(rd, surfaces, m_camera, S.stageCameraLightIntensity(), S.stageCameraLightColor(),
                          S.stageEnvironmentLightIntensity());
        break;
    case StageEntryCameraRenderModeHigh:
        // This is the one mode drawn with y flipped. The film is told of it through
        // m_projectionFlipped when it exposes the picture.
        setupCameraProjection(rd, m_camera, cw, ch, true);
        renderHighQuality(rd, surfaces, m_camera, gamma);
        break;
    case StageEntryCameraRenderModeBoundingBox:
        setupCameraProjection(rd, m_camera, cw, ch, false);
        renderBoundingBox(rd, m_camera, stage);
        break;
    default: break;
    }

    if (overlays) {
        if (S.showStageGrid()) {
            G3D::Color4 line(0.7f, 0.7f, 0.7f, 0.8f);
            if (M == StageEntryCameraRenderModeHigh) {
                // The line goes through the film too, so its colour is raised to the gamma first:
                // 0.7 at 2.2 becomes about 0.456. Alpha is a blend weight, not a colour, and stays
                // as it is.
                line = G3D::Color4(powColour(G3D::Color3(line.r, line.g, line.b)), line.a);
                bindHighQuality();
            }
            renderGrid(rd, line, G3D::Color4(0, 0, 0, 1));
            if (M == StageEntryCameraRenderModeHigh)
                unbindHighQuality();
        }
        G3D::Color3 normal(0.125f, 0.321f, 0.27f);
        G3D::Color3 selected(0.95f, 0.7f, 0.0f);
        if (M == StageEntryCameraRenderModeHigh) {
            normal = powColour(normal);
            selected = powColour(selected);
            // Bound only for the high quality mode; the unbind after renderExtras tests the same
            // condition, so the two stay paired.
            bindHighQuality();
        }
        renderExtras(rd, m_project, stage, normal, selected);
        if (M == StageEntryCameraRenderModeHigh)
            unbindHighQuality();
    }

    // Pass 0 is the finished picture exposed by the film. Any other value skips the exposure and
    // shows one of the intermediate buffers further down.
    const int pass = int(S.showStageHighQualityPass());
    if (M == StageEntryCameraRenderModeHigh && pass == 0 && m_film && m_camera && m_camera->camera()) {
        rd->pushState();
        const std::shared_ptr<G3D::Texture> exposure = m_parentWidget->exposureTexture();
        // The overload with an exposure texture is used only while pixel doubling is on and the
        // widget has one; otherwise the film exposes straight from the colour buffer.
        if (m_parentWidget->pixelDoublingActive() && exposure)
            m_film->exposeAndRender(rd, m_camera->camera()->filmSettings(), m_colorBuffer, exposure, 1, true,
                                    m_projectionFlipped);
        else
            m_film->exposeAndRender(rd, m_camera->camera()->filmSettings(), m_colorBuffer, 1, false,
                                    m_projectionFlipped);
        rd->popState();
    }

    // The editing overlays: the transform manipulator over a selection that
    // does not hold the camera itself, and the magic transform's target.
    if (overlays && m_camera) {
        const bool high = M == StageEntryCameraRenderModeHigh;
        // The film pass may have left another target bound, and these overlays belong in the view.
        if (high)
            rebindView();
        renderEditingOverlays(rd, stage, cw, ch, high ? gamma : 1.0f, p, high);
    }

    // Encloses everything down to the end of the method, so the blend function, viewport and clear
    // colour changed from here on do not reach the caller.
    rd->pushState();
    rd->setBlendFunc(G3D::RenderDevice::BLEND_SRC_ALPHA, G3D::RenderDevice::BLEND_ONE_MINUS_SRC_ALPHA);
    rebindView();
    if (M == StageEntryCameraRenderModeHigh && pass != 0) {
        CanvasBaseSettings* canvas = m_parentWidget->stageCanvasSettings();
        // The canvas settings were given the device's size earlier in this frame, so both branches
        // describe the same area.
        const float sw = canvas ? float(canvas->width()) : float(dw);
        const float sh = canvas ? float(canvas->height()) : float(dh);
        rd->push2D(G3D::Rect2D::xywh(0, 0, sw, sh), false);
        rd->setColorClearValue(G3D::Color4(0, 0, 0, 1));
        rd->clear(true, true, true);
        std::shared_ptr<G3D::Texture> texture;
        // Picks the buffer to show: 1 to 6 are G-buffer fields, 7 the colour buffer and 8 the
        // ambient occlusion. Each source is tested first, so a missing one leaves the texture
        // null, as does an unknown number.
        switch (pass) {
        case 1: texture = m_gbuffer ? m_gbuffer->texture(G3D::GBuffer::WS_POSITION) : nullptr; break;
        case 2: texture = m_gbuffer ? m_gbuffer->texture(G3D::GBuffer::WS_NORMAL) : nullptr; break;
        case 3: texture = m_gbuffer ? m_gbuffer->texture(G3D::GBuffer::DEPTH_AND_STENCIL) : nullptr; break;
        case 4: texture = m_gbuffer ? m_gbuffer->texture(G3D::GBuffer::LAMBERTIAN) : nullptr; break;
        case 5: texture = m_gbuffer ? m_gbuffer->texture(G3D::GBuffer::SPECULAR) : nullptr; break;
        case 6: texture = m_gbuffer ? m_gbuffer->texture(G3D::GBuffer::MISC) : nullptr; break;
        case 7: texture = m_colorBuffer; break;
        case 8: texture = m_ambientOcclusion ? m_ambientOcclusion->texture() : nullptr; break;
        default: break;
        }
        // The rectangle has to cover the view whatever depth is stored there.
        if (rd->gl())
            rd->gl()->glDisable(GL_DEPTH_TEST);
        m_rectFill->drawFill(rd, G3D::Rect2D::xywh(0, 0, float(dw), float(dh)), 0.0f, G3D::Color4(1, 1, 1, 1), texture,
                             false);
        rd->pop2D();
    }
    const Application* app = Application::current();
    const ApplicationPreferences* prefs = app ? app->preferences() : nullptr;
    const StagePreferences* stagePrefs = prefs ? prefs->stage().get() : nullptr;
    if (overlays && panelCamera && canvasSettings) {
        // The canvas above the stage layer, and the dimmed outside of the
        // canvas rectangle.
        if (S.showStageCanvasForgroundOverlay())
            if (const unsigned above = m_parentWidget->stageCanvasAboveTexture())
                m_viewOverlays->renderTextureOverlay(rd, *canvasSettings, above, canvasSize, 1.0f, false);
        // The overlay's alpha is the reverse of the preference: an exterior opacity of 0.25 covers
        // the outside with 0.75 of the exterior colour. At 1 the cover would be fully transparent,
        // so it is skipped.
        if (stagePrefs && stagePrefs->exteriorOpacity() < 1.0f)
            m_viewOverlays->renderOverscanOverlay(
                rd, *canvasSettings, G3D::Color4(stagePrefs->exteriorColor(), 1.0f - stagePrefs->exteriorOpacity()),
                canvasSize);
    }
    if (overlays) {
        if (S.showStageAxisOverlay() && m_camera)
            m_viewOverlays->renderAxisOverlay(rd, m_camera, p);
        // renderCanvasGuides divides by the canvas size, so an empty canvas has to be kept out
        // here.
        if (panelCamera && cw > 0 && ch > 0)
            renderCanvasGuides(rd, cw, ch, canvasSettings);
        if (m_parentWidget->marqueeState() == 1)
            renderSelectionMarquee(rd, m_parentWidget->mousePressPosition(), m_parentWidget->mouseCurrentPosition());
        if (stagePrefs && (stagePrefs->showNavigationOverlay() || stagePrefs->showTransformOverlay())) {
            // One 2D block serves both overlays, so it is opened when either is wanted and each is
            // tested again inside.
            rd->push2D(G3D::Rect2D::xywh(0, 0, float(dw), float(dh)), true);
            if (stagePrefs->showNavigationOverlay())
                m_viewOverlays->renderNavigationOverlay(rd, p);
            if (stagePrefs->showTransformOverlay()) {
                m_viewOverlays->renderTranslateOverlay(rd, p);
                m_viewOverlays->renderRotateOverlay(rd, p);
            }
            rd->pop2D();
        }
        if (S.showStageInfoOverlay())
            renderInformationOverlay(rd, p);
        if (m_parentWidget->dropHover())
            renderDropHighlight(rd);
    }
    rd->popState();
}

// Draws the guides, overlays and grids in canvas pixels, using a matrix that places the canvas in
// the view the same way the perspective projection does. If the two differed, the guides would
// drift from the scene when the view is resized.
void StageLumbrelApp::renderCanvasGuides(G3D::RenderDevice* rd, int canvasWidth, int canvasHeight,
                                         CanvasBaseSettings* canvasSettings) {
    if (!m_project || !m_panel || !m_guidesOverlays || !m_grids)
        return;
    const float dw = float(rd->width());
    const float dh = float(rd->height());
    const float cw = float(canvasWidth);
    const float ch = float(canvasHeight);
    // Canvas pixels onto the view: the canvas fitted and centred.
    G3D::Matrix4 canvasToView;
    // The matrices apply from right to left: centre the canvas on 0, scale it, move it to the
    // middle of the view. A 1000 by 1000 canvas in a 1600 by 800 view has s = 0.8, so x = 0 lands
    // on (0 - 500) * 0.8 + 800 = 400 and x = 1000 on 1200, with y filling the height.
    if (dw / dh > cw / ch) {
        const float s = dh / ch;
        canvasToView = G3D::Matrix4::scale(G3D::Vector3(1, s, 1)) * G3D::Matrix4::translation(dw * 0.5f, 0, 0) *
                       G3D::Matrix4::scale(G3D::Vector3(s, 1, 1)) * G3D::Matrix4::translation(-cw * 0.5f, 0, 0);
    } else {
        // The view is narrower than the canvas or of the same shape, so the width decides. A 2000
        // by 1000 canvas in a 1000 by 1000 view has s = 0.5, and y runs from 250 to 750.
        const float s = dw / cw;
        canvasToView = G3D::Matrix4::scale(G3D::Vector3(s, 1, 1)) * G3D::Matrix4::translation(0, dh * 0.5f, 0) *
                       G3D::Matrix4::scale(G3D::Vector3(1, s, 1)) * G3D::Matrix4::translation(0, -ch * 0.5f, 0);
    }
    rd->push2D(G3D::Rect2D::xywh(0, 0, dw, dh), false);
    rd->setObjectToWorldMatrix(canvasToView);
    if (QOpenGLFunctions_2_1* gl = rd->gl()) {
        gl->glDisable(GL_DEPTH_TEST);
        gl->glDisable(GL_CULL_FACE);
        gl->glEnable(GL_TEXTURE_2D);
    }
    rd->setBlendFunc(G3D::RenderDevice::BLEND_SRC_ALPHA, G3D::RenderDevice::BLEND_ONE_MINUS_SRC_ALPHA);
    m_guidesOverlays->drawGuides(rd, m_project->settings(), m_panel);
    m_guidesOverlays->drawOverlays(rd, m_project->settings(), m_panel);
    if (canvasSettings)
        m_grids->drawGrids(rd, *canvasSettings, m_panel);
    rd->pop2D();
}

// Lights the G-buffer's contents into the current target with rectangles that cover the viewport.
// The G-buffer has to be filled beforehand, because the shader reads the surfaces from it and no
// geometry is drawn here.
void StageLumbrelApp::deferredShade(G3D::RenderDevice* rd, const G3D::LocalLightingEnvironment& environment,
                                    const G3D::Vector3& eye) {
    if (!rd || !m_gbuffer)
        return;
    const G3D::Rect2D viewport = rd->viewport();
    rd->push2D(viewport, false);
    // The flag records the attempt, not the success, so a missing shader is searched for and
    // logged once and not again on every frame.
    if (!m_deferredLookedUp) {
        m_deferredShader = G3D::Shader::getShaderFromPattern("deferred.pix", false);
        m_deferredLookedUp = true;
        if (!m_deferredShader)
            logStream() << "StageLumbrelApp: shader deferred.pix not found\n";
    }
    // The lights go in batches of what one pass takes; the batches after
    // the first add their light to it. The first pass runs without lights
    // too, for the environment term.
    int lights = 0;
    // The count is known only after setLightingArgs has run, so the first = 0 test lets the first
    // pass through. If a pass took 8 lights and 20 were reported, first would be 0, 8 and 16,
    // which makes three passes; with no lights it makes one.
    for (int first = 0; m_deferredShader && (first == 0 || first < lights); first += G3D::maxDeferredLights) {
        G3D::Args args;
        args.setUniform("wsEye", eye);
        lights = G3D::setLightingArgs(environment, args, first);
        m_gbuffer->bindReadUniforms(args);
        args.setRect(G3D::Rect2D::xywh(0, 0, viewport.width(), viewport.height()), -1.0f);
        rd->pushState();
        // The rectangle stands for the whole screen, so it must neither be rejected by stored
        // depth nor write its own depth over the scene's.
        rd->setDepthTest(G3D::RenderDevice::DEPTH_ALWAYS_PASS);
        rd->setDepthWrite(false);
        rd->setCullFace(G3D::RenderDevice::CULL_NONE);
        // The first pass replaces what is in the target; the later ones add to it. Adding in the
        // first pass too would mix in whatever the target held before.
        if (first == 0)
            rd->setBlendFunc(G3D::RenderDevice::BLEND_ONE, G3D::RenderDevice::BLEND_ZERO);
        else
            rd->setBlendFunc(G3D::RenderDevice::BLEND_ONE, G3D::RenderDevice::BLEND_ONE);
        rd->setRenderMode(G3D::RenderDevice::RENDER_SOLID);
        rd->apply(m_deferredShader, args);
        rd->popState();
    }
    rd->pop2D();
}

// Blends the scene's decals into the G-buffer's Lambertian field, one screen tile at a time. It
// has to run after the G-buffer is filled and before deferredShade reads it, or the decals would
// not be lit. Each collection is culled for all tiles first and then drawn tile by tile.
void StageLumbrelApp::decalShade(G3D::RenderDevice* rd, G3D::LocalLightingEnvironment&, int tilesX, int tilesY) {
    if (!rd || !m_scene || tilesX < 1 || tilesY < 1)
        return;
    const G3D::Rect2D viewport = rd->viewport();
    const float tw = viewport.width() / float(tilesX);
    const float th = viewport.height() / float(tilesY);
    const int tiles = tilesX * tilesY;
    std::shared_ptr<G3D::Camera> camera = m_gbuffer ? m_gbuffer->camera() : nullptr;
    const G3D::Rect2D full = G3D::Rect2D::xywh(0, 0, viewport.width(), viewport.height());
    for (const auto& decalCollection : m_scene->decalCollections()) {
        const auto& collection = decalCollection.second; // a plain reference: lambdas below capture it
        if (!collection)
            continue;
        // Brought up to date before the culls start, since they only read the collection.
        collection->updateIndicesCache();
        if (!collection->materialReady())
            continue;
        // One list per tile is allocated up front, so the work items never resize the outer vector
        // while others write to it.
        std::vector<std::vector<int>> lists(static_cast<size_t>(tiles));
        // Read-only culls, one work item per tile, each writing its own list.
        Dispatch::apply(size_t(tiles), [&](size_t index) {
            // Tiles are numbered row by row: with 4 tiles across, index 5 is column 1 of row 1.
            // The drawing loop below uses the same formula, so a list meets the tile it was made
            // for.
            const int x = int(index) % tilesX;
            const int y = int(index) / tilesX;
            const G3D::Rect2D tile =
                G3D::Rect2D::xyxy(float(x) * tw, float(y) * th, float(x + 1) * tw, float(y + 1) * th);
            // The test answers whether the decal may touch the tile. It errs towards yes: an extra
            // decal costs some work, while a wrongly dropped one would leave a hole with the
            // tile's straight edge.
            collection->cullCalcAll(lists[index], [&](const G3D::Decal& decal) {
                if (!camera)
                    return true;
                G3D::Rect2D bounds = G3D::Rect2D::empty();
                for (int c = 0; c < 8; ++c) {
                    // The three low bits of c choose the sign on each axis, which gives all eight
                    // corners of a unit box: c = 5 is (0.5, -0.5, 0.5). The decal's scale and
                    // frame then place the corner in the world.
                    const G3D::Vector3 corner((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f);
                    const G3D::Vector3 p =
                        camera->project(decal.frame().pointToWorldSpace(corner * decal.scale()), full);
                    // A corner behind the eye: the box may cover any tile.
                    if (!std::isfinite(p.x) || !std::isfinite(p.y))
                        return true;
                    bounds.add(G3D::Vector2(p.x, p.y));
                }
                // The rectangle round the projected corners is at least as large as the box on
                // screen, so a decal crossing a tile border ends up in the list of each tile it
                // touches.
                return bounds.intersects(tile);
            });
        });
        // Drawing runs one tile after another on the calling thread, where the GL context is
        // current. It relies on all lists being complete when Dispatch::apply returns.
        for (int index = 0; index < tiles; ++index) {
            // Makes this tile's list the collection's current selection. The size test, the upload
            // and the shader arguments below all refer to it, so they have to stay in this order
            // within each turn.
            collection->cull(lists[size_t(index)]);
            logStream() << "DecalCollectionNew::cull " << collection->culledSize() << " / " << collection->size()
                        << "\n";
            if (collection->culledSize() == 0)
                continue;
            collection->upload();
            if (!m_decalLookedUp) {
                m_decalShader = G3D::Shader::getShaderFromPattern("Decal/Decal_gbufferNew.pix", false);
                m_decalLookedUp = true;
                if (!m_decalShader)
                    logStream() << "StageLumbrelApp: shader Decal/Decal_gbufferNew.pix not found\n";
            }
            if (!m_decalShader || !m_gbuffer || !m_gbuffer->texture(G3D::GBuffer::LAMBERTIAN))
                continue;
            // The decals blend into the Lambertian field alone; the fields
            // they read are not attached to what they draw into.
            if (!m_decalTarget)
                m_decalTarget = G3D::Framebuffer::create("StageLumbrelApp::m_decalTarget");
            // Attached anew each time because resizeGBuffer replaces the G-buffer, and with it
            // this texture.
            m_decalTarget->set(G3D::Framebuffer::COLOR0, m_gbuffer->texture(G3D::GBuffer::LAMBERTIAN));
            const int x = index % tilesX;
            const int y = index / tilesX;
            G3D::Args args;
            args.preambleText() = m_gbuffer->writeDeclarations();
            m_gbuffer->bindWriteUniforms(args);
            G3D::setDecalShaderArgs(*collection, args);
            const G3D::Rect2D colour = m_gbuffer->colorRect();
            args.setUniform("lowerCoord", G3D::Vector2(colour.x0(), colour.y0()));
            args.setUniform("upperCoord", G3D::Vector2(colour.x1(), colour.y1()));
            // The eye comes from the G-buffer's own camera frame, so it matches the positions
            // stored there even if the view's camera has since moved.
            args.setUniform("wsEye", m_gbuffer->cameraFrame().translation);
            // Without project settings the gamma falls back to 2.2.
            args.setUniform("gamma",
                            m_project && m_project->settings() ? m_project->settings()->stageCameraGamma() : 2.2f);
            m_gbuffer->bindReadUniforms(args);
            // The rectangle covers just this tile. The tiles do not overlap, so a decal found in
            // several lists is still blended only once at each pixel.
            args.setRect(G3D::Rect2D::xyxy(float(x) * tw, float(y) * th, float(x + 1) * tw, float(y + 1) * th), -1.0f);
            rd->pushState(m_decalTarget);
            rd->setDepthTest(G3D::RenderDevice::DEPTH_ALWAYS_PASS);
            rd->setDepthWrite(false);
            rd->setCullFace(G3D::RenderDevice::CULL_NONE);
            rd->setRenderMode(G3D::RenderDevice::RENDER_SOLID);
            rd->setBlendFunc(G3D::RenderDevice::BLEND_SRC_ALPHA, G3D::RenderDevice::BLEND_ONE_MINUS_SRC_ALPHA);
            // The 2D block is opened inside the state that binds the decal target, and the two are
            // closed in the reverse order below.
            rd->push2D(full, false);
            rd->apply(m_decalShader, args);
            rd->pop2D();
            rd->popState();
        }
    }
}
