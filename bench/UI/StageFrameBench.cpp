// One 1920 x 1080 stage frame of 100 models of 1,000 triangles each
// (100,000 triangles, made in the run), on the stage's OpenGL 2.1
// compatibility context, ended by glFinish: the fast pass, the
// high-quality road step by step (depth pre-pass, G-buffer, occlusion,
// shadow maps of one 2048 x 2048 shadow-casting spot light, deferred
// shading, film) and whole, and the floor: one glDrawElements per
// model from the same vertex buffers into the same target with a 10-line
// shader and one directional light.
//
// Run under xvfb-run -a -s "-screen 0 2000x1200x24".

#include "Base/ArticulatedModel.h"
#include "Base/Camera.h"
#include "Base/GL/StageAmbientOcclusion.h"
#include "Base/GL/StageFilm.h"
#include "Base/GL/StageGBuffer.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageSurface.h"
#include "Base/GL/StageTexture.h"
#include "Base/Light.h"
#include "Base/Scene.h"
#include "Base/VisibleEntity.h"
#include "Core/StageEntryCamera.h"
#include "UI/Stage/StageLumbrelApp.h"
#include "UI/Stage/StageRenderView.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>

#include <cmath>
#include <memory>

namespace StageFrameBenchCases {

namespace {

// These two numbers size the colour texture, the depth renderbuffer, the device's framebuffer and
// viewport, the renderer's G-buffer and the camera projection. Using them in all those places
// keeps the passes working on the same pixels.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A bumped square of 25 x 20 quads: 1,000 triangles.
std::shared_ptr<G3D::ArticulatedModel> bumpModel(int seed) {
    auto model = G3D::ArticulatedModel::createEmpty("bump" + std::to_string(seed));
    auto* part = model->addPart("root");
    auto geometry = model->addGeometry("bump");
    G3D::UniversalMaterial::Specification material;
    // The seed varies only red: 0.3 for seed 0 up to 0.993 for seed 99, so a hundred consecutive
    // seeds give different colours that stay below 1.
    material.lambertianConstant = G3D::Color4(0.3f + 0.007f * float(seed % 100), 0.5f, 0.7f, 1.0f);
    auto* mesh = model->addMesh("bump", part, geometry, G3D::UniversalMaterial::create("m", material));
    const int nx = 25, ny = 20;
    // Both loops include their upper bound because 25 x 20 quads need 26 x 21 = 546 corner
    // vertices; neighbouring quads share them through the indices.
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const float u = float(i) / nx - 0.5f, v = float(j) / ny - 0.5f;
            const float h = 0.3f * std::cos(u * 3.0f) * std::cos(v * 3.0f);
            G3D::ArticulatedModel::Vertex vertex{};
            vertex.position = G3D::Vector3(u, v, h);
            // This is the upward normal of the height field: the x and y parts are the negated
            // slopes of h, where 0.3 times the inner factor 3 gives 0.9. A change to the height
            // formula needs the same change here.
            vertex.normal = G3D::Vector3(0.9f * std::sin(u * 3.0f) * std::cos(v * 3.0f),
                                         0.9f * std::cos(u * 3.0f) * std::sin(v * 3.0f), 1.0f)
                                .direction();
            geometry->vertexArray.append(vertex);
        }
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // A row holds nx + 1 = 26 vertices, so d lies one row above a, and c is one to the
            // right of d. For i = 0, j = 1 the corners are a = 26, b = 27, c = 53 and d = 52.
            const int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 2, d = a + nx + 1;
            // Both triangles run counter-clockwise seen from +z, where the camera stands. The
            // depth pre-pass culls back faces, so the reverse order would turn the squares away
            // from it.
            for (int k : {a, b, c, a, c, d})
                mesh->indexArray.append(k);
        }
    for (const auto& vertex : geometry->vertexArray)
        geometry->boundingBox.merge(vertex.position);
    // The mesh takes a copy of the box, so this has to follow the loop that merges the vertex
    // positions into it.
    mesh->boundingBox = geometry->boundingBox;
    return model;
}

// State shared by the benchmarks in this file. The renderer is built on the address of view and
// initialised with the address of device, so the object lives on the heap and is not moved.
struct BenchStage {
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    GLuint framebuffer = 0, colour = 0, depth = 0;
    G3D::RenderDevice device;
    PlainStageRenderView view;
    std::unique_ptr<StageLumbrelApp> renderer;
    std::shared_ptr<StageEntryCamera> camera = std::make_shared<StageEntryCamera>("camera");
    std::shared_ptr<G3D::Scene> scene = G3D::Scene::create();
    G3D::Array<std::shared_ptr<G3D::Surface>> surfaces;
    GLuint floorProgram = 0;
    bool ok = false;
};

// Builds the stage on the first call and returns the same pointer afterwards. A failed set-up is
// kept too: the early returns hand back an object whose ok is still false, and later calls do not
// try again. The object is not deleted, so its GL objects last until the process ends.
BenchStage* stage() {
    static BenchStage* s = [] {
        auto* st = new BenchStage();
        // Qt allows one application object per process, so one made earlier is reused.
        // QGuiApplication keeps referring to argc and argv, which is why they are static.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char a0[] = "QuarvelQtBench";
            static char* argv[] = {a0, nullptr};
            new QGuiApplication(argc, argv);
        }
        QSurfaceFormat format;
        format.setVersion(2, 1);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
        st->context = std::make_unique<QOpenGLContext>();
        st->context->setFormat(format);
        if (!st->context->create())
            return st;
        st->surface = std::make_unique<QOffscreenSurface>();
        // The surface takes the format the context actually received, which may differ from the
        // one requested, so that the two are compatible in makeCurrent.
        st->surface->setFormat(st->context->format());
        st->surface->create();
        // The order matters: initGL is reached only once the context is current.
        if (!st->context->makeCurrent(st->surface.get()) || !st->device.initGL())
            return st;
        QOpenGLFunctions* f = st->context->functions();
        f->glGenTextures(1, &st->colour);
        f->glBindTexture(GL_TEXTURE_2D, st->colour);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        f->glGenRenderbuffers(1, &st->depth);
        f->glBindRenderbuffer(GL_RENDERBUFFER, st->depth);
        f->glRenderbufferStorage(GL_RENDERBUFFER, 0x88F0 /* GL_DEPTH24_STENCIL8 */, kWidth, kHeight);
        f->glGenFramebuffers(1, &st->framebuffer);
        f->glBindFramebuffer(GL_FRAMEBUFFER, st->framebuffer);
        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, st->colour, 0);
        f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, st->depth);
        // The target was made with direct GL calls, so the device is told its size separately.
        st->device.setFramebufferSize(kWidth, kHeight);
        st->device.setViewport(G3D::Rect2D::xywh(0, 0, kWidth, kHeight));
        st->renderer = std::make_unique<StageLumbrelApp>(&st->view);
        st->renderer->initializeGL(&st->device);
        st->renderer->resizeGBuffer(&st->device, kWidth, kHeight, false);
        st->renderer->setScene(st->scene);
        for (int i = 0; i < 100; ++i) {
            // A 10 x 10 grid centred on the origin: i = 37 gives column 7, row 3 and so (2.5,
            // -1.5, 0). The squares are one unit wide and one unit apart, so they meet edge to
            // edge.
            const G3D::Vector3 at(float(i % 10) - 4.5f, float(i / 10) - 4.5f, 0.0f);
            st->scene->insert(
                G3D::VisibleEntity::create("m" + std::to_string(i), bumpModel(i), G3D::CoordinateFrame(at)));
        }
        // The surfaces are collected once and reused for all frames. A model inserted or moved
        // after this line would not be picked up by the list.
        G3D::Surface::getSurfaces(*st->scene, st->surfaces);
        // The direction is the negated position, so the spot light points at the centre of the
        // grid.
        st->scene->insert(G3D::Light::spot("key", G3D::Vector3(-6, 6, 12), G3D::Vector3(6, -6, -12), 0.8f,
                                           G3D::Color3(40, 40, 40), 1, 0, 0, true, 2048));
        st->camera->cameraFocalLength = 35.0f;
        st->camera->cameraNearClip = 1.0f;
        st->camera->cameraFarClip = 100.0f;
        st->camera->camera()->setFrame(G3D::CoordinateFrame(G3D::Vector3(0, 0, 14)));
        st->camera->camera()->setLookAtPoint(G3D::Vector3());
        // The floor's shader: ten lines, one directional light.
        const char* vs = "#version 120\n"
                         "attribute vec3 vertex; attribute vec3 normal;\n"
                         "uniform mat4 objectToScreen; varying vec3 n;\n"
                         "void main() { n = normal; gl_Position = objectToScreen * vec4(vertex, 1.0); }\n";
        // The light shines along the z axis, so the diffuse term is just the normal's z.
        // Object-space normals suffice because the models are only translated, not rotated.
        const char* fs = "#version 120\n"
                         "uniform vec3 color; varying vec3 n;\n"
                         "void main() { gl_FragColor = vec4(color * max(0.0, normalize(n).z), 1.0); }\n";
        QOpenGLFunctions_2_1* gl = st->device.gl();
        const GLuint v = gl->glCreateShader(GL_VERTEX_SHADER);
        gl->glShaderSource(v, 1, &vs, nullptr);
        gl->glCompileShader(v);
        const GLuint p = gl->glCreateShader(GL_FRAGMENT_SHADER);
        gl->glShaderSource(p, 1, &fs, nullptr);
        gl->glCompileShader(p);
        st->floorProgram = gl->glCreateProgram();
        gl->glAttachShader(st->floorProgram, v);
        gl->glAttachShader(st->floorProgram, p);
        // Attribute locations take effect at the next link, so both are bound before
        // glLinkProgram. The floor benchmark uses the literal indices 0 and 1.
        gl->glBindAttribLocation(st->floorProgram, 0, "vertex");
        gl->glBindAttribLocation(st->floorProgram, 1, "normal");
        gl->glLinkProgram(st->floorProgram);
        // Set last, so it also means that no earlier step returned. The count has to match the 100
        // models inserted, one surface each, because the triangle counter relies on it.
        st->ok = st->surfaces.size() == 100;
        return st;
    }();
    return s;
}

// Called first by each benchmark, before any GL call. It makes the shared context current and
// binds the target again, since code that ran in between may have left others bound. On false the
// state is already marked as skipped, and the caller must return without using the stage.
bool ready(benchmark::State& state, BenchStage*& s) {
    s = stage();
    if (!s->ok) {
        state.SkipWithError("no OpenGL 2.1 compatibility context (run under xvfb-run)");
        return false;
    }
    s->context->makeCurrent(s->surface.get());
    s->context->functions()->glBindFramebuffer(GL_FRAMEBUFFER, s->framebuffer);
    s->device.setColorClearValue(G3D::Color4(0.6f, 0.6f, 0.6f, 1.0f));
    return true;
}

// A fixed 100 models x 1,000 triangles; change it together with bumpModel's grid or the number of
// models.
void setCounters(benchmark::State& state) { state.counters["triangles"] = 100000; }

void BM_StageFastPass(benchmark::State& state) {
    BenchStage* s;
    if (!ready(state, s))
        return;
    for (auto _ : state) {
        s->device.clear(true, true, true);
        s->renderer->setupCameraProjection(&s->device, s->camera, kWidth, kHeight, false);
        s->renderer->renderFastQuality(&s->device, s->surfaces, s->camera, 1.5f, G3D::Color3::white(), 0.0f);
        // GL commands may be queued, so without this wait an iteration could end before its frame
        // is drawn.
        s->device.gl()->glFinish();
    }
    setCounters(state);
}
// Without UseRealTime the iteration count is chosen from CPU time, which by default is that of the
// calling thread, so work done in driver threads shows only in the wall time column.
BENCHMARK(BM_StageFastPass)->Unit(benchmark::kMillisecond);

// Clears and sets the projection inside the loop just as the fast pass does, so the two differ in
// how the models are drawn.
void BM_StageFloorOneDrawPerModel(benchmark::State& state) {
    BenchStage* s;
    if (!ready(state, s))
        return;
    QOpenGLFunctions_2_1* gl = s->device.gl();
    const GLint toScreen = gl->glGetUniformLocation(s->floorProgram, "objectToScreen");
    const GLint colour = gl->glGetUniformLocation(s->floorProgram, "color");
    for (auto _ : state) {
        s->device.clear(true, true, true);
        s->renderer->setupCameraProjection(&s->device, s->camera, kWidth, kHeight, false);
        gl->glEnable(GL_DEPTH_TEST);
        gl->glDepthFunc(GL_LEQUAL);
        gl->glUseProgram(s->floorProgram);
        gl->glEnableVertexAttribArray(0);
        gl->glEnableVertexAttribArray(1);
        for (const auto& surface : s->surfaces) {
            // The cast is unchecked. It holds because the scene's models are articulated ones with
            // a UniversalMaterial; another kind of surface in the list would need its own
            // handling.
            auto* u = static_cast<G3D::UniversalSurface*>(surface.get());
            s->device.setObjectToWorldMatrix(u->objectToWorldMatrix());
            // The object matrix has to be set first, as the combined matrix depends on it. G3D
            // stores matrices by rows while GL_FALSE announces columns, hence the transpose.
            const G3D::Matrix4 m = s->device.objectToScreenMatrix().transpose();
            gl->glUniformMatrix4fv(toScreen, 1, GL_FALSE, &m.elt[0][0]);
            const G3D::Color3 c = u->materialColor();
            gl->glUniform3f(colour, c.r, c.g, c.b);
            gl->glBindBuffer(GL_ARRAY_BUFFER, u->positions().buffer()->openGLName());
            // The pointer call records the buffer bound at that moment, so each bind precedes its
            // own call. With a buffer bound, nullptr means offset 0, and stride 0 means tightly
            // packed.
            gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
            gl->glBindBuffer(GL_ARRAY_BUFFER, u->normals().buffer()->openGLName());
            gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
            gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, u->indices().buffer()->openGLName());
            gl->glDrawElements(GL_TRIANGLES, u->indices().size(), GL_UNSIGNED_INT, nullptr);
        }
        // These direct GL changes bypass the device, so they are undone here for the device calls
        // of the next frame and for later benchmarks on the same context.
        gl->glDisableVertexAttribArray(0);
        gl->glDisableVertexAttribArray(1);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gl->glUseProgram(0);
        gl->glFinish();
    }
    setCounters(state);
}
BENCHMARK(BM_StageFloorOneDrawPerModel)->Unit(benchmark::kMillisecond);

// The steps of the high-quality road, each timed alone after the steps
// before it have run once.
enum Step { DepthPrePass, GBufferFill, Occlusion, ShadowMaps, Deferred, FilmExposure, Whole };

// Fills the G-buffer, the occlusion and the shadow maps once, untimed, so that a later step finds
// its inputs; the loop then repeats only the chosen step.
void highQualityStep(benchmark::State& state, Step step) {
    BenchStage* s;
    if (!ready(state, s))
        return;
    StageLumbrelApp& r = *s->renderer;
    s->camera->cameraRenderMode = StageEntryCameraRenderModeHigh;
    auto gbuffer = r.gbuffer();
    auto engine = s->camera->camera();
    // A reference, not a copy: the settings and the occlusion result written through it land in
    // the scene's own lighting environment, which is also what deferredShade receives.
    G3D::LocalLightingEnvironment& E = s->scene->lightingEnvironment();
    E.ambientOcclusionSettings.enabled = true;
    E.ambientOcclusionSettings.intensity = 2.25f;
    r.setupCameraProjection(&s->device, s->camera, kWidth, kHeight, true);
    gbuffer->prepare(&s->device, engine, 0, 0, G3D::Rect2D(), G3D::Rect2D());
    G3D::Surface::renderIntoGBuffer(&s->device, s->surfaces, gbuffer, engine->frame(), true, 2.2f);
    auto ao = r.ambientOcclusion();
    // Shared by the set-up and the timed Occlusion step. It reads the renderer's depth texture and
    // the G-buffer's normals, so it must run after the G-buffer has been filled.
    auto updateOcclusion = [&] {
        ao->update(&s->device, E.ambientOcclusionSettings, engine, r.depthTexture(), nullptr,
                   gbuffer->texture(G3D::GBuffer::CS_NORMAL), 2.0f, -1.0f, G3D::Rect2D());
        E.ambientOcclusion = ao;
    };
    updateOcclusion();
    G3D::Surface::renderShadowMaps(&s->device, E.lightArray, s->surfaces);
    for (auto _ : state) {
        switch (step) {
        case DepthPrePass:
            s->device.pushState(gbuffer->framebuffer());
            // Clears depth alone. Without it, each iteration after the first would test against
            // the depths left by the one before.
            s->device.clear(false, true, false);
            G3D::Surface::renderDepthOnly(&s->device, s->surfaces, G3D::RenderDevice::CULL_BACK);
            s->device.popState();
            break;
        case GBufferFill:
            gbuffer->prepare(&s->device, engine, 0, 0, G3D::Rect2D(), G3D::Rect2D());
            G3D::Surface::renderIntoGBuffer(&s->device, s->surfaces, gbuffer, engine->frame(), true, 2.2f);
            break;
        case Occlusion: updateOcclusion(); break;
        case ShadowMaps: G3D::Surface::renderShadowMaps(&s->device, E.lightArray, s->surfaces); break;
        case Deferred:
            // Shading goes into the renderer's own framebuffer; popState then restores the
            // previous target for the next iteration.
            s->device.pushState(r.frameBuffer());
            r.deferredShade(&s->device, E, engine->frame().translation);
            s->device.popState();
            break;
        case FilmExposure:
            r.film()->exposeAndRender(&s->device, engine->filmSettings(), r.colorBuffer(), 1, false, true);
            break;
        // The whole frame includes the clear and the film step. The projection was set before the
        // loop and is not set again here, unlike in the fast pass.
        case Whole:
            s->device.clear(true, true, true);
            r.renderHighQuality(&s->device, s->surfaces, s->camera, 2.2f);
            r.film()->exposeAndRender(&s->device, engine->filmSettings(), r.colorBuffer(), 1, false, true);
            break;
        }
        // Placed after the switch so that every step is waited for in the same way.
        s->device.gl()->glFinish();
    }
    setCounters(state);
}

// The library registers functions that take only the state, so each of these wrappers fixes one
// step. A new step needs an enum value, a case, a wrapper and a registration.
void BM_StageHighQualityDepthPrePass(benchmark::State& state) { highQualityStep(state, DepthPrePass); }
void BM_StageHighQualityGBuffer(benchmark::State& state) { highQualityStep(state, GBufferFill); }
void BM_StageHighQualityOcclusion(benchmark::State& state) { highQualityStep(state, Occlusion); }
void BM_StageHighQualityShadowMaps(benchmark::State& state) { highQualityStep(state, ShadowMaps); }
void BM_StageHighQualityDeferred(benchmark::State& state) { highQualityStep(state, Deferred); }
void BM_StageHighQualityFilm(benchmark::State& state) { highQualityStep(state, FilmExposure); }
void BM_StageHighQualityWhole(benchmark::State& state) { highQualityStep(state, Whole); }
BENCHMARK(BM_StageHighQualityDepthPrePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageHighQualityGBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageHighQualityOcclusion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageHighQualityShadowMaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageHighQualityDeferred)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageHighQualityFilm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageHighQualityWhole)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace StageFrameBenchCases
