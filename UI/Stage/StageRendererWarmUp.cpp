/*
 * Draws a small default stage on a worker thread, once through the listed render modes and once
 * into an offscreen image, and throws the pictures away. The constructor makes the window on the
 * calling thread and starts run(), which calls render(), lowers the shared counter and then posts
 * the callback back to the constructing thread. The destructor raises m_stop, which render() looks
 * at between passes, and joins the worker before it frees anything the worker uses.
 */
#include "UI/Stage/StageRendererWarmUp.h"

#include "Base/GL/StageFramebuffer.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageSurface.h"
#include "Base/Scene.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "UI/Stage/StageLumbrelApp.h"
#include "UI/Stage/StageRenderView.h"

#include <QObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWindow>

namespace {

// A count rather than a flag, because warm-ups may overlap: with two running, the first to finish
// leaves 1 and running() stays true.
std::atomic<int> runningWarmUps{0};

} // namespace

StageRendererWarmUp::StageRendererWarmUp(const QSurfaceFormat& format, std::function<void()> whenDone)
    : m_format(format), m_surface(std::make_unique<QWindow>()), m_receiver(std::make_unique<QObject>()),
      m_whenDone(std::move(whenDone)) {
    // A window never shown, so that what is drawn into the window's
    // framebuffer has the stage views' pixel format (code is made per
    // format); made here, as windows are made on the interface thread.
    m_surface->setSurfaceType(QSurface::OpenGLSurface);
    m_surface->setFormat(format);
    m_surface->create();
    // Raised before the thread exists, so running() is true as soon as the constructor returns and
    // the worker's decrement cannot come first.
    ++runningWarmUps;
    // Started last, since run() reads the window, the format and the callback from the other
    // thread.
    m_worker = std::thread([this] { run(); });
}

StageRendererWarmUp::~StageRendererWarmUp() {
    m_stop = true;
    // The join must come before the resets: the worker draws to m_surface and posts to m_receiver
    // until run() returns.
    if (m_worker.joinable())
        m_worker.join();
    m_receiver.reset();
    m_surface.reset();
}

bool StageRendererWarmUp::running() { return runningWarmUps.load() > 0; }

void StageRendererWarmUp::run() {
    {
        // Its renderer's lines are not the program's story.
        const LogSilence silence;
        render();
    }
    // Lowered before the callback is posted, so that a view redrawn by it no longer counts this
    // warm-up as running. This is also reached when render() gave up early, so a failed warm-up
    // still leads to a redraw.
    --runningWarmUps;
    if (m_whenDone && !m_stop)
        QMetaObject::invokeMethod(m_receiver.get(), m_whenDone, Qt::QueuedConnection);
}

void StageRendererWarmUp::render() {
    // No platform window means nothing to make a context current on.
    if (!m_surface->handle())
        return;
    QOpenGLContext context;
    context.setFormat(m_format);
    if (!context.create() || !context.makeCurrent(m_surface.get()))
        return;
    {
        // The inner scope destroys the device, the renderer and the stage while the context is
        // still current, before doneCurrent().
        G3D::RenderDevice device;
        if (device.initGL()) {
            const int w = kWidth;
            const int h = kHeight;
            PlainStageRenderView view;
            Project project(w, h);
            auto panel = std::make_shared<Panel>("Stage warm-up", w, h, nullptr);
            Stage* stage = panel->stage(false);
            if (stage)
                stage->addStagetoLumbrelScene();
            std::shared_ptr<StageEntryCamera> camera = stage ? stage->panelCamera() : nullptr;
            if (stage && stage->scene() && camera) {
                StageLumbrelApp renderer(&view);
                device.setWindowSize(w, h);
                device.setViewport(G3D::Rect2D::xywh(0, 0, float(w), float(h)));
                renderer.initializeGL(&device);
                renderer.resizeGBuffer(&device, w, h, false);
                renderer.setProject(&project);
                renderer.setPanel(panel);
                renderer.setScene(stage->scene());
                renderer.setCamera(camera);
                G3D::Array<std::shared_ptr<G3D::Surface>> surfaces;
                G3D::Surface::getSurfaces(*stage->scene(), surfaces);
                // The frame without the overlays, which read the workspace;
                // the glyphs' lines stand for the grid's and the extras',
                // into the window and into the high-quality image.
                for (StageEntryCameraRenderMode mode :
                     {StageEntryCameraRenderModeHigh, StageEntryCameraRenderModeFast,
                      StageEntryCameraRenderModeWireframe, StageEntryCameraRenderModeBoundingBox}) {
                    if (m_stop)
                        break;
                    camera->cameraRenderMode = mode;
                    device.pushState();
                    renderer.setupCameraProjection(&device, camera, w, h, false);
                    renderer.renderFrame(&device, surfaces, false);
                    renderer.setupCameraProjection(&device, camera, w, h, false);
                    renderer.renderExtras(&device, &project, stage, G3D::Color3(0.125f, 0.321f, 0.27f),
                                          G3D::Color3(0.95f, 0.7f, 0.0f));
                    device.popState();
                }
                // Wraps the renderer's own colour and depth textures, so the lines are drawn once
                // more with those target formats instead of the window's.
                if (!m_stop) {
                    auto image = G3D::Framebuffer::create("Stage warm-up image");
                    image->set(G3D::Framebuffer::COLOR0, renderer.colorBuffer());
                    image->set(G3D::Framebuffer::DEPTH, renderer.depthTexture());
                    device.pushState(image);
                    renderer.setupCameraProjection(&device, camera, w, h, false);
                    renderer.renderExtras(&device, &project, stage, G3D::Color3(0.125f, 0.321f, 0.27f),
                                          G3D::Color3(0.95f, 0.7f, 0.0f));
                    device.popState();
                }
                // The code is made at the draws; finishing lets the driver's
                // cache writer have it before the views look.
                context.functions()->glFinish();
                // Surface references and GL objects go here, as deleting GL objects needs a
                // current context.
                surfaces.clear();
                renderer.deleteGL();
            }
        }
    }
    context.doneCurrent();
}
