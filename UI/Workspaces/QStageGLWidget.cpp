/*
 * Draws one view of a stage in its own native window and turns the mouse, key and drop input that
 * reaches it into tool actions, shortcuts and undoable commands. Input handlers change state such
 * as m_contextMode and m_marqueeShown and then ask for a repaint; paintCompatibilityGL reads the
 * state and hands the scene to the renderer. Repaints asked for during a mouse move are gathered
 * by a one-shot timer, others go out at once. GL work runs between makeContextCurrent and
 * doneContextCurrent, after initializeGL has succeeded once. Sizes and mouse positions are halved
 * while pixel doubling is on.
 */
#include "UI/Workspaces/QStageGLWidget.h"

#include "App/App/Application.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageSurface.h"
#include "Base/GL/StageTexture.h"
#include "Base/MacUtils.h"
#include "Base/System.h"
#include "Commands-Qt/Stage/GeometryTransformCommands.h"
#include "Commands-Qt/Stage/ImportGeometryCommand.h"
#include "Commands-Qt/Stage/StageEntryCommands.h"
#include "Commands/Command.h"
#include "Core/AssetEntry.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/StageEntryModel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageToolsSettings.h"
#include "UI/Stage/StageLumbrelApp.h"
#include "UI/Stage/StageManipulators.h"
#include "UI/Stage/StageRendererWarmUp.h"
#include "UI/Workspaces/CanvasAssetsPayload.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceCurrentSettings.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Returned as int so that the press and release handlers can test a range of tools with >= and <=.
// Without settings the answer is 0.
int currentStageTool() {
    const StageToolsSettings* tools = appStageTools();
    return tools ? int(tools->currentTool()) : 0;
}

bool magicTransformActive() {
    const StageToolsSettings* tools = appStageTools();
    return tools && tools->magicTransformActive();
}

} // namespace

// The timer is a child of the window and so goes with it. It is single-shot: each requestFrame
// arms it for one frame, and nothing ticks while the view is idle.
QStageGLWidget::QStageGLWidget(QGLContextPlus* context, std::shared_ptr<StageLumbrelApp> renderer,
                               std::shared_ptr<StageManipulators> manipulators,
                               std::shared_ptr<G3D::RenderDevice> renderDevice, QWidget* parent,
                               QWorkspaceWidget* workspace)
    : QBaseGLWidget(context, parent, workspace, std::move(renderDevice)), m_workspace(workspace),
      m_renderer(std::move(renderer)), m_manipulators(std::move(manipulators)) {
    setObjectName(QStringLiteral("QStageGLWidget"));
    m_frameTimer = new QTimer(this);
    m_frameTimer->setSingleShot(true);
    connect(m_frameTimer, &QTimer::timeout, this, [this] { drawFrames(); });
}

QStageGLWidget::~QStageGLWidget() = default;

void QStageGLWidget::initialize() {
    if (m_initialized)
        return;
    // Set before create(), so that an event delivered while the native window is being made, such
    // as a resize that calls initialize() again, returns at once instead of creating a second
    // time.
    m_initialized = true;
    G3D::System::setAppDataDir(MacUtils::getResourcePath());
    // The native window comes with the first show; create it early so GL
    // work before that (offscreen stage layers) has a surface.
    if (!handle())
        create();
}

// Both steps cut towards zero. A logical 401 at ratio 1.5 is 601.5, so 601 device pixels, and 300
// with pixel doubling.
int QStageGLWidget::renderSize(int logical, float ratio, bool pixelDoubling) {
    const int device = int(float(logical) * ratio);
    return pixelDoubling ? device / 2 : device;
}

// Hides QWindow::width() and answers in render pixels, not logical ones. Code here that needs the
// logical size, as forceRebuild does, must name QWindow explicitly.
int QStageGLWidget::width() const {
    return renderSize(QWindow::width(), stagePixelRatio(), pixelDoublingActive());
}

int QStageGLWidget::height() const {
    return renderSize(QWindow::height(), stagePixelRatio(), pixelDoublingActive());
}

// The window's own screen decides; the primary screen stands in while the window has none, and 1
// when there is no screen at all, so the sizes derived from it never become zero through a missing
// screen.
float QStageGLWidget::stagePixelRatio() const {
    if (const QScreen* s = screen())
        return float(s->devicePixelRatio());
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return float(s->devicePixelRatio());
    return 1.0f;
}

// Halved under pixel doubling as width() and height() are, so a position can be compared with the
// render size. The press and previous positions follow the same rule, which keeps the differences
// between them consistent.
G3D::Vector2 QStageGLWidget::mouseCurrentPosition() const {
    const G3D::Vector2 p = input()->curentMousePos();
    return pixelDoublingActive() ? p * 0.5f : p;
}

G3D::Vector2 QStageGLWidget::mousePressPosition() const {
    const G3D::Vector2 p = input()->pressMousePos();
    return pixelDoublingActive() ? p * 0.5f : p;
}

G3D::Vector2 QStageGLWidget::mousePrevoiusPosition() const {
    const G3D::Vector2 p = input()->prevMousePos();
    return pixelDoublingActive() ? p * 0.5f : p;
}

void QStageGLWidget::setActiveView() {
    if (auto* container = qobject_cast<QStageViewWidget*>(parentWidget()))
        container->setActiveView(this);
    // The view pressed takes the keyboard: arrow keys nudge in it, Delete
    // deletes. An embedded window is not activated by a click of its own.
    if (QGuiApplication::focusWindow() != this)
        requestActivate();
}

void QStageGLWidget::updateUI_stageSelectionChanged() {
    updateTransformMaipulator();
}

// A locked magic transform stays active when the tool completes; without the lock it is switched
// off here.
void QStageGLWidget::completeTool() {
    // The magic transform's own reset comes with its tool object.
    StageToolsSettings* tools = appStageTools();
    if (tools && !tools->magicTransformLock())
        tools->setMagicTransformActive(false);
}

void QStageGLWidget::forceRebuild() {
    // Takes the logical size, since resizeGL applies the pixel ratio and the halving itself.
    // Passing this class's own width() and height() would scale twice.
    resizeGL(QWindow::width(), QWindow::height());
    repaint();
}

void QStageGLWidget::setEnableTablet(bool on) {
    ViewportBase::setEnableTablet(on);
}

// Null when the view was given no manipulators, so callers have to test the result. The object is
// shared with whoever else holds the same StageManipulators.
std::shared_ptr<TransformManipulator> QStageGLWidget::transformManipulator() const {
    return m_manipulators ? m_manipulators->transformManipulator : nullptr;
}

std::shared_ptr<MagicTransformUtils> QStageGLWidget::magicTransformUtils() const {
    return m_manipulators ? m_manipulators->magicTransformUtils : nullptr;
}

void QStageGLWidget::setDrawOverlaysDirty(bool dirty) {
    if (m_renderer)
        m_renderer->setDrawOverlaysDirty(dirty);
}

// The one gate for repaints. Inside a mouse move the frame is left to the timer, because moves can
// arrive faster than the screen refreshes and each would otherwise cost a full draw; outside a
// move the viewport is updated directly.
void QStageGLWidget::updateGLViews() {
    if (m_handlingMove) {
        requestFrame();
        return;
    }
    // The container draws the frames the turn asked for once, after it.
    if (m_workspace)
        m_workspace->updateViewport(false);
    else
        updateGL();
}

void QStageGLWidget::drawFrames() {
    // Stopping the timer keeps a frame already asked for from being drawn a second time after this
    // one. The clock restarts before the drawing, so the interval runs from frame start to frame
    // start and the drawing time counts as part of it.
    m_frameTimer->stop();
    m_sinceFrame.start();
    if (m_workspace)
        m_workspace->updateViewport(false);
    else
        updateGL();
    // The move's frame has waited its interval already.
    if (auto* container = qobject_cast<QStageViewWidget*>(parentWidget()))
        container->drawPendingFrame();
}

// Joins any number of requests into one frame and keeps frames an interval apart. With an interval
// of 17 ms and the last frame 5 ms ago the timer waits 12 ms; after 30 ms it fires on the next
// turn of the event loop.
void QStageGLWidget::requestFrame() {
    if (m_frameTimer->isActive())
        return;
    // Before the first frame the clock is not valid; a whole interval is then taken as passed,
    // which gives a delay of 0.
    const qint64 since = m_sinceFrame.isValid() ? m_sinceFrame.elapsed() : qint64(frameIntervalMs());
    m_frameTimer->start(int(std::max<qint64>(0, frameIntervalMs() - since)));
}

// True while either this view's timer or the container still owes a frame.
bool QStageGLWidget::framePending() const {
    const auto* container = qobject_cast<const QStageViewWidget*>(parentWidget());
    return m_frameTimer->isActive() || (container && container->framePending());
}

int QStageGLWidget::frameIntervalMs() const {
    const QScreen* s = screen();
    const qreal rate = s ? s->refreshRate() : 0.0;
    // 60 Hz gives 17 ms (16.67 rounded) and 120 Hz gives 8. A missing screen or a rate below 1
    // falls back to 16, which also avoids dividing by zero, and the result is kept at 1 or more
    // for very high rates.
    return rate >= 1.0 ? std::max(1, int(std::lround(1000.0 / rate))) : 16;
}

void QStageGLWidget::repaint() {
    updateGLViews();
}

// The settings live in the workspace's GL hub, so the pointer must not be kept beyond it. Null
// without a workspace or a hub; the two texture getters below answer 0 in that case.
CanvasBaseSettings* QStageGLWidget::stageCanvasSettings() const {
    WorkspaceGL* hub = m_workspace ? m_workspace->gl() : nullptr;
    return hub ? &hub->glWidgetStageCanvasGLSettings() : nullptr;
}

unsigned QStageGLWidget::stageCanvasBelowTexture() const {
    WorkspaceGL* hub = m_workspace ? m_workspace->gl() : nullptr;
    return hub ? hub->glStageCanvasBelowTexture() : 0;
}

unsigned QStageGLWidget::stageCanvasAboveTexture() const {
    WorkspaceGL* hub = m_workspace ? m_workspace->gl() : nullptr;
    return hub ? hub->glStageCanvasAboveTexture() : 0;
}

// --- GL set-up ---

void QStageGLWidget::initializeGL() {
    // Called again from each resize and paint, so after the first success this test is the whole
    // cost.
    if (m_glInitialized)
        return;
    logStream() << "QStageGLWidget::initializeGL " << objectName().toStdString() << "\n";
    initialize();
    initializeGLCompatibility();
    if (!makeContextCurrent())
        return;
    // Set once the context could be made current. If that failed, the flag is still false and the
    // next paint or resize tries again.
    m_glInitialized = true;
    QOpenGLContext* ctx = context();
    logStream() << "  stage context valid: " << (ctx->isValid() ? 1 : 0) << " ES: " << (ctx->isOpenGLES() ? 1 : 0)
                << " version: " << ctx->format().majorVersion() << "." << ctx->format().minorVersion()
                << " surface: " << ctx->surface() << "\n";
    // A driver that cannot make a buffer object fails here, not mid-frame.
    QOpenGLFunctions* f = ctx->functions();
    GLuint probe = 0;
    f->glGenBuffers(1, &probe);
    f->glDeleteBuffers(1, &probe);
    // The renderer sets up its own GL objects on the shared device, which needs the context made
    // current above.
    if (m_renderer && stageDevice())
        m_renderer->initializeGL(stageDevice().get());
    doneContextCurrent();
}

void QStageGLWidget::deleteGL() {
    logStream() << "QStageGLWidget::deleteGL\n";
    // Clearing the flag lets a later paint set everything up again. The exposure target belongs to
    // this view and is freed while the context is current, before the compatibility layer is taken
    // down at the end.
    m_glInitialized = false;
    if (makeContextCurrent()) {
        deleteExposureTarget();
        doneContextCurrent();
    }
    if (m_renderer)
        m_renderer->deleteGL();
    deleteGLCompatibility();
}

// Takes logical sizes. A hidden view or one without a GL hub is skipped; its buffers are sized
// when it next paints, since paintCompatibilityGL sets the size as well.
void QStageGLWidget::resizeGL(int w, int h) {
    if (!isVisible() || !m_workspace || !m_workspace->gl())
        return;
    // Has to come before makeContextCurrent below: on its first run it releases the context at its
    // end, which would leave the calls after it without one.
    initializeGL();
    float fw = float(w), fh = float(h);
    // Halves before the ratio is applied, where renderSize halves after it, with the same outcome:
    // 801 at ratio 1.5 is 600.75 here, cut to 600, and 1201 / 2 = 600 there.
    if (pixelDoublingActive()) {
        fw *= 0.5f;
        fh *= 0.5f;
    }
    const float ratio = stagePixelRatio();
    const int pw = int(fw * ratio);
    const int ph = int(fh * ratio);
    if (makeContextCurrent()) {
        if (G3D::RenderDevice* rd = stageDevice().get()) {
            rd->setWindowSize(pw, ph);
            // pw x ph already is the render size: the renderer's buffers
            // are made at it, not halved once more.
            if (m_renderer)
                m_renderer->resizeGBuffer(rd, pw, ph, false);
        }
        doneContextCurrent();
    }
    QBaseGLWidget::resizeGL(w, h);
}

void QStageGLWidget::resizeEvent(QResizeEvent* event) {
    logStream() << "QStageGLWidget::resizeEvent " << objectName().toStdString() << " " << event->size().width()
                << " " << event->size().height() << "\n";
    // A resize can be the first event the window gets, so the setup is made sure of here as it is
    // in showEvent; whichever comes first does the work.
    initialize();
    event->accept();
    QGLWindow::resizeEvent(event);
}

void QStageGLWidget::showEvent(QShowEvent* event) {
    logStream() << "QStageGLWidget::showEvent " << objectName().toStdString() << "\n";
    initialize();
    QGLWindow::showEvent(event);
    updateGL();
    QBaseGLWidget::showEvent(event);
}

// Redraws the whole view; the exposed region carried by the event is not looked at.
void QStageGLWidget::exposeEvent(QExposeEvent*) {
    updateGL();
}

void QStageGLWidget::enterEvent(QEnterEvent* event) {
    // Read when painting: while the pointer is inside, a paint leaves the transform manipulator as
    // it is. The repaint on entering and leaving shows the change at once.
    m_mouseInside = true;
    repaint();
    QBaseGLWidget::enterEvent(event);
}

void QStageGLWidget::leaveEvent(QEvent* event) {
    m_mouseInside = false;
    repaint();
    QBaseGLWidget::leaveEvent(event);
}

// --- painting ---

void QStageGLWidget::paintGL() {
    if (!isVisible())
        return;
    // Comes before the context is made current, as in resizeGL, because its first run ends by
    // releasing the context.
    initializeGL();
    if (!makeContextCurrent())
        return;
    paintCompatibilityGL();
    doneContextCurrent();
    QGLWindow::paintGL();
}

// Makes the offscreen image used for pixel doubling, and keeps the existing one while its size
// still matches, so steady painting allocates nothing. The context must be current, since the GL
// functions are taken from it without a null test.
void QStageGLWidget::ensureExposureTarget(int w4, int h4) {
    QOpenGLFunctions* f = context()->functions();
    if (m_exposureTexture && m_exposureTexture->width() == w4 && m_exposureTexture->height() == h4 &&
        m_exposureFramebuffer)
        return;
    m_exposureTexture = G3D::Texture::createEmpty("Exposed image", w4, h4, G3D::ImageFormat::RGBA8,
                                                  G3D::Texture::Dimension::DIM_2D, G3D::Texture::Settings::buffer());
    if (!m_exposureTexture)
        return;
    // The default framebuffer is bound before the old objects go, so none of them is in use when
    // it is deleted. Both names are then made anew at the new size.
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_exposureFramebuffer)
        f->glDeleteFramebuffers(1, &m_exposureFramebuffer);
    if (m_exposureDepthBuffer)
        f->glDeleteRenderbuffers(1, &m_exposureDepthBuffer);
    f->glGenFramebuffers(1, &m_exposureFramebuffer);
    f->glBindFramebuffer(GL_FRAMEBUFFER, m_exposureFramebuffer);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_exposureTexture->openGLID(), 0);
    f->glGenRenderbuffers(1, &m_exposureDepthBuffer);
    f->glBindRenderbuffer(GL_RENDERBUFFER, m_exposureDepthBuffer);
    // Depth storage takes the same size as the colour texture, so depth testing covers every pixel
    // that can be drawn into the target.
    f->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w4, h4);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_exposureDepthBuffer);
    f->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void QStageGLWidget::deleteExposureTarget() {
    // The caller makes the context current first. Without a context the names are just set to
    // zero, which makes ensureExposureTarget build a new target when one is next needed.
    QOpenGLFunctions* f = context() ? context()->functions() : nullptr;
    if (f) {
        f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (m_exposureFramebuffer)
            f->glDeleteFramebuffers(1, &m_exposureFramebuffer);
        if (m_exposureDepthBuffer)
            f->glDeleteRenderbuffers(1, &m_exposureDepthBuffer);
    }
    m_exposureFramebuffer = 0;
    m_exposureDepthBuffer = 0;
    m_exposureTexture.reset();
}

// Shows the half-size image at full size: the lower left w x h part of the exposure texture is
// stretched over 2w x 2h pixels of the window, one texel to a block of 2 x 2 pixels. Does nothing
// without a device, a context or a texture.
void QStageGLWidget::blitExposure() {
    G3D::RenderDevice* rd = stageDevice().get();
    QOpenGLFunctions_2_1* gl = rd ? rd->gl() : nullptr;
    QOpenGLFunctions* f = context() ? context()->functions() : nullptr;
    if (!gl || !f || !m_exposureTexture)
        return;
    const int w = width(), h = height();
    const int W = 2 * w, H = 2 * h;
    // The texture may be larger than the view, so the coordinates stop at the part in use. With w
    // at 600 and a texture 640 wide, u is 0.9375, and the unused strip on the right stays out of
    // the window.
    const float u = float(w) / float(m_exposureTexture->width());
    const float v = float(h) / float(m_exposureTexture->height());
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->glViewport(0, 0, W, H);
    gl->glClearColor(0, 0, 0, 1);
    gl->glClearDepth(1.0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glMatrixMode(GL_PROJECTION);
    gl->glPushMatrix();
    gl->glLoadIdentity();
    // One unit is one window pixel with the origin at the lower left, so the quad's corners can be
    // given as plain pixel numbers. The previous matrices are pushed first and popped at the end.
    gl->glOrtho(0, W, 0, H, -1, 1);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glPushMatrix();
    gl->glLoadIdentity();
    // Program 0 selects the fixed-function pipeline, which the matrix, texture environment and
    // client array calls around it depend on.
    gl->glUseProgram(0);
    // The quad has to replace whatever is in the window, so neither depth nor blending may take
    // part. Both stay off after this method.
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_BLEND);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glEnable(GL_TEXTURE_2D);
    gl->glBindTexture(GL_TEXTURE_2D, m_exposureTexture->openGLID());
    gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // GL_MODULATE multiplies the texture by the current colour; white leaves the image unchanged,
    // where a colour left over from earlier drawing would tint it.
    gl->glColor4f(1, 1, 1, 1);
    // Corners run counter-clockwise from the lower left, and each pair in coords belongs to the
    // corner at the same place in vertices.
    const GLint vertices[] = {0, 0, W, 0, W, H, 0, H};
    const GLfloat coords[] = {0, 0, u, 0, u, v, 0, v};
    gl->glEnableClientState(GL_VERTEX_ARRAY);
    gl->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // With a buffer bound, the two pointers below would be read as offsets into it. Binding 0
    // makes them addresses of the local arrays.
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glVertexPointer(2, GL_INT, 0, vertices);
    gl->glTexCoordPointer(2, GL_FLOAT, 0, coords);
    gl->glDrawArrays(GL_QUADS, 0, 4);
    gl->glDisableClientState(GL_VERTEX_ARRAY);
    gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glDisable(GL_TEXTURE_2D);
    // Popping acts on the stack of the current mode, so the mode is chosen before each pop. The
    // last call leaves modelview selected for code that expects it.
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glPopMatrix();
    gl->glMatrixMode(GL_PROJECTION);
    gl->glPopMatrix();
    gl->glMatrixMode(GL_MODELVIEW);
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void QStageGLWidget::paintCompatibilityGL() {
    if (!isVisible())
        return;
    // A loading job is writing the entries' models meanwhile. While the
    // renderer's shader code is being made on the side, a frame drawn here
    // would make it all again on this thread: the warm-up draws the views
    // when it ends.
    if (paintEmpty() || (m_workspace && m_workspace->stageModelReferencesLoading()) ||
        StageRendererWarmUp::running()) {
        paintEmptyGLCompatibility();
        return;
    }
    // A paint that comes in while a frame is being drawn, for instance from the manipulator update
    // below, returns here instead of drawing into a half-finished frame.
    if (m_painting)
        return;
    m_painting = true;
    if (m_workspace) {
        std::shared_ptr<Panel> panel = m_workspace->panel();
        if (m_workspace->viewportMode() == ViewportModeStage) {
            // The handle groups per tool come with the manipulator itself.
            auto* container = qobject_cast<QStageViewWidget*>(parentWidget());
            // A view without a container counts as the active one.
            const bool active = !container || container->isActiveView(this);
            // The manipulator follows the scene only while the pointer is elsewhere and the left
            // button is up, so a handle being hovered or dragged is not rebuilt under the mouse.
            if (panel && panel->stageLoaded() && active && !m_mouseInside && !input()->mouseLeft())
                updateTransformMaipulator();
        }
        // A raw pointer, good for this frame because the shared panel is held alongside it.
        Stage* stage = panel && panel->stageLoaded() ? panel->stage() : nullptr;
        std::shared_ptr<StageEntryCamera> camera = activeCamera();
        G3D::RenderDevice* rd = stageDevice().get();
        if (stage && stage->scene() && camera && rd && m_renderer) {
            const bool doubling = pixelDoublingActive();
            // Already the render size, halved when doubling is on, hence the false passed to
            // resizeGBuffer below: halving again there would give quarter-size buffers.
            const int w = width(), h = height();
            // Every view of a container has the same size, so the renderer's
            // buffers follow only layout changes and resizes.
            rd->setWindowSize(w, h);
            m_renderer->resizeGBuffer(rd, w, h, false);
            // The scene goes into the exposure image instead of the window, and blitExposure
            // enlarges it afterwards. In the high render mode the exposure framebuffer is not
            // bound here.
            if (doubling) {
                ensureExposureTarget(exposureSize(w), exposureSize(h));
                if (camera->cameraRenderMode != StageEntryCameraRenderModeHigh && m_exposureFramebuffer)
                    context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, m_exposureFramebuffer);
            }
            // The renderer is shared, so what it was last given may belong to another view or to a
            // selection pass. Project, panel, scene and camera are therefore set again before each
            // frame.
            Application* app = Application::current();
            m_renderer->setProject(app ? app->project() : nullptr);
            m_renderer->setPanel(panel);
            m_renderer->setScene(stage->scene());
            m_renderer->setCamera(camera);
            // Surfaces nearer along the look direction are drawn first, so the depth test can
            // reject hidden pixels of those behind. Without an engine camera they stay in the
            // order the scene gave them.
            G3D::Array<std::shared_ptr<G3D::Surface>> surfaces;
            G3D::Surface::getSurfaces(*stage->scene(), surfaces);
            if (std::shared_ptr<G3D::Camera> engineCamera = camera->camera())
                G3D::Surface::sortFrontToBack(surfaces, engineCamera->frame().lookVector());
            m_renderer->paintGL(rd, surfaces);
            if (doubling)
                blitExposure();
            // Counts frames in which the scene was really drawn; empty paints and those lacking a
            // stage, camera or device do not add to it.
            ++m_paintedFrames;
        }
        // The marquee lasts for one paint. Each further move of the drag has to set it again, so
        // it vanishes by itself once the drag stops asking.
        m_marqueeShown = 0;
    }
    m_painting = false;
}

// --- input ---

void QStageGLWidget::mousePressEvent() {
    // A press is offered in a fixed order: overlay, then transform handles, then magic transform,
    // and last the marquee. The first that takes it ends the handling, so an overlay button lying
    // over a handle wins.
    if (!isVisible() || !m_renderer)
        return;
    const G3D::Vector2 p = mouseCurrentPosition();
    logStream() << "QStageGLWidget::mousePressEvent " << objectName().toStdString() << " " << input()->mouseLeft()
                << " " << input()->mouseMiddle() << " " << input()->mouseRight() << " " << p.x << " " << p.y << "\n";
    if (m_workspace)
        m_workspace->pauseAutoSaveTimer();
    // Comes before any tool sees the press, since the move and release handlers ignore a view that
    // is not the active one; without it a drag begun in another view would go nowhere.
    setActiveView();
    if (!m_workspace)
        return;
    std::shared_ptr<Panel> panel = m_workspace->panel();
    Stage* stage = panel ? panel->stage(true) : nullptr;
    std::shared_ptr<StageEntryCamera> camera = activeCamera();
    if (!stage || !camera)
        return;
    // Remembering the panel camera for the navigation undo comes with the
    // navigation handlers, which own that state.
    if (mousePressOverlay())
        return;
    m_marqueeShown = 0;
    const int tool = currentStageTool();
    // A range test on the enum: the tools from Move to MoveLookAt must stay next to each other,
    // here and in the release handler.
    if (tool >= StageToolModeMove && tool <= StageToolModeMoveLookAt && objectManipPress())
        return;
    if (tool == StageToolModeMagicTransform && magicTransformActive() && objectMagicPress())
        return;
    if (tool == StageToolModeSelect || tool == StageToolModeMove || tool == StageToolModeRotate ||
        tool == StageToolModeScale || tool == StageToolModeMagicTransform) {
        // Mode 1 is a selection drag. Moves then show the marquee, and the release runs the
        // selection; a click without movement takes the same path.
        m_contextMode = 1;
        repaint();
    }
}

void QStageGLWidget::mouseMoveEvent() {
    // A move handled inside another one must not clear the flag early, or the rest of the outer
    // move would repaint directly. The call that found it unset is the one that resets it.
    const bool outer = !m_handlingMove;
    m_handlingMove = true;
    handleMouseMove();
    if (outer)
        m_handlingMove = false;
}

void QStageGLWidget::handleMouseMove() {
    // Goes through the possible meanings of a move in order: camera navigation, overlay buttons,
    // transform handles, then the marquee or the magic transform. The overlay sees the move before
    // these, whatever they do with it.
    if (!m_initialized || !m_renderer || !isVisible())
        return;
    auto* container = qobject_cast<QStageViewWidget*>(parentWidget());
    if (container && !container->isActiveView(this))
        return;
    if (!m_workspace)
        return;
    std::shared_ptr<Panel> panel = m_workspace->panel();
    if (!panel || !panel->stage(true))
        return;
    mouseMoveOverlay();
    if (m_navigationModifierMode != 0) {
        cameraMouseMove();
        return;
    }
    // Navigation begun on the overlay waits until the pointer is more than 4 pixels from the
    // press, so a slightly shaky click stays a click. A move of (3, 3) is 4.24 long and starts it;
    // (4, 0) does not. Under pixel doubling the positions are halved, so it takes twice the
    // distance.
    if (m_navigationOverlayMode != 0 && (mouseCurrentPosition() - mousePressPosition()).length() > 4.0f) {
        cameraMouseMove();
        return;
    }
    // True if any of the six translate or six rotate buttons of the overlay is held. If its
    // handler declines the move, the tools below still get it.
    bool overlayButton = false;
    for (int i = 0; i < 6; ++i)
        overlayButton = overlayButton || m_translateOverlayButtons[size_t(i)] || m_rotateOverlayButtons[size_t(i)];
    if (overlayButton && objectMouseOverlayMove())
        return;
    m_marqueeShown = 0;
    // A selection drag (mode 1) and modes above 6 keep the transform handles out; for mode 0 and 2
    // to 6 they get the first chance.
    if (!(m_contextMode == 1 || m_contextMode > 6) && objectManipMove())
        return;
    if (input()->mouseLeft() && m_contextMode == 1) {
        m_marqueeShown = 1;
        repaint();
    } else if (currentStageTool() == StageToolModeMagicTransform && magicTransformActive()) {
        objectMagicMove();
    }
}

void QStageGLWidget::mouseReleaseEvent() {
    if (!isVisible() || !m_renderer)
        return;
    auto* container = qobject_cast<QStageViewWidget*>(parentWidget());
    const bool active = !container || container->isActiveView(this);
    logStream() << "QStageGLWidget::mouseReleaseEvent " << objectName().toStdString() << " active " << active
                << "\n";
    // Leaves the release to the view that took the press, which setActiveView made the active one.
    if (!active)
        return;
    if (m_workspace)
        m_workspace->continueAutoSaveTimer();
    if (mouseReleaseOverlay())
        return;
    m_marqueeShown = 0;
    const int tool = currentStageTool();
    if (tool >= StageToolModeMove && tool <= StageToolModeMoveLookAt && objectManipRelease())
        return;
    Application* app = Application::current();
    // Ends a selection drag. The renderer is pointed at the project's current panel and this
    // view's camera first, because the selection pass runs outside a frame and cannot count on
    // what the last paint left there.
    if (m_contextMode == 1) {
        Project* project = app ? app->project() : nullptr;
        std::shared_ptr<Panel> panel = project ? project->currentPanel() : nullptr;
        if (!project || !panel)
            return;
        m_renderer->setProject(project);
        m_renderer->setPanel(panel);
        Stage* stage = panel->stage(true);
        if (!stage)
            return;
        std::shared_ptr<StageEntryCamera> camera = activeCamera();
        m_renderer->setScene(stage->scene());
        m_renderer->setCamera(camera);
        WorkspaceGL* hub = m_workspace ? m_workspace->gl() : nullptr;
        G3D::RenderDevice* rd = stageDevice().get();
        if (hub && rd && makeContextCurrent()) {
            logStream() << "QStageGLWidget::mouseReleaseEvent context current " << context() << "\n";
            // The projection for the selection pass is set up at the panel's canvas size rather
            // than the view's. The saved state brings back the device's previous projection and
            // settings, so the next frame is not affected.
            rd->pushState();
            m_renderer->setupCameraProjection(rd, camera, panel->canvasWidth(), panel->canvasHeight(), false);
            hub->performStageSelection(this, camera);
            rd->popState();
            doneContextCurrent();
            logStream() << "QStageGLWidget::mouseReleaseEvent context released\n";
        }
        // Reached even when the selection could not run for want of a hub, device or context, so
        // the drag still ends. app is not null here, since the project tested above came from it.
        m_contextMode = 0;
        app->updateUI_panelChanged();
    } else if (m_contextMode >= 2 && m_contextMode <= 6) {
        m_contextMode = 0;
        if (app)
            app->updateUI_panelChanged();
    }
}

// Turns an arrow key into a unit step in the chosen plane. Mode 2 has axes {2, 1}, so Left gives
// (0, -1, 0) and Up gives (0, 0, 1). A mode outside 0 to 2 returns false and leaves offset alone;
// any other key returns false with offset set to zero.
bool QStageGLWidget::nudgeOffset(int nudgeMode, int key, G3D::Vector3& offset) {
    // Per nudge plane: the axis and sign of Up, Down, Left and Right.
    struct Axes {
        int vertical;
        int horizontal;
    };
    static const Axes kPlanes[] = {{1, 0}, {2, 0}, {2, 1}};
    if (nudgeMode < 0 || nudgeMode > 2)
        return false;
    const Axes axes = kPlanes[nudgeMode];
    offset = G3D::Vector3(0, 0, 0);
    switch (key) {
    case Qt::Key_Up: offset[axes.vertical] = 1.0f; return true;
    case Qt::Key_Down: offset[axes.vertical] = -1.0f; return true;
    case Qt::Key_Left: offset[axes.horizontal] = -1.0f; return true;
    case Qt::Key_Right: offset[axes.horizontal] = 1.0f; return true;
    default: return false;
    }
}

// True means that there was a menu bar to offer the key to, not that the shortcut matched; the
// menu bar checks that itself.
bool QStageGLWidget::offerSpecialShortcut(const QKeySequence& sequence, int shortcut) {
    QWorkspaceMenuBar* bar = m_workspace ? m_workspace->workspaceMenuBar() : nullptr;
    if (!bar)
        return false;
    bar->specialCheckAndExec(sequence, QWorkspaceSpecialShortcut(shortcut));
    return true;
}

void QStageGLWidget::handleKeyPress(int key, Qt::KeyboardModifiers modifiers) {
    const QKeySequence sequence(QKeyCombination(modifiers, Qt::Key(key)));
    // Shortcuts are offered in three groups by what they need: these with no condition on the
    // panel, the next with a loaded stage, the last with an active camera too.
    for (int s = 28; s <= 34; ++s)
        offerSpecialShortcut(sequence, s);
    if (!m_workspace)
        return;
    std::shared_ptr<Panel> panel = m_workspace->panel();
    Stage* stage = panel ? panel->stage(true) : nullptr;
    if (stage) {
        // Deletes the stage's selected entries through the undo queue. Modifiers are not looked
        // at, so Shift+Delete does the same.
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace)
            m_workspace->execAndAddUndoPoint(
                std::make_shared<DeleteGeometryCommand>(panel->uuid(), stage->stageEntriesSelected()), "");
        for (int s : {35, 36, 38, 37, 39})
            offerSpecialShortcut(sequence, s);
        if (activeCamera())
            for (int s : {44, 45, 40, 41, 42, 43})
                offerSpecialShortcut(sequence, s);
    }
    const StageToolsSettings* tools = appStageTools();
    if (tools && tools->currentTool() == StageToolModeMove && panel) {
        G3D::Vector3 offset;
        if (nudgeOffset(int(tools->translateNudgeMode()), key, offset)) {
            // The unit step is scaled by the nudge value: Down in mode 1 with a value of 0.5 gives
            // (0, 0, -0.5). The axis mode decides whether that is taken in world space. The
            // manipulator is updated after the command so that it follows the moved objects.
            offset *= tools->translateNudgeValue();
            const bool worldSpace = tools->translateAxisMode() == StageToolAxisModeWorld;
            m_workspace->execAndAddUndoPoint(
                std::make_shared<TranslateGeometryCommand>(panel->uuid(), offset, worldSpace, true), "");
            updateTransformMaipulator();
            repaint();
        }
    }
}

void QStageGLWidget::keyPressEvent(QKeyEvent* event) {
    logStream() << "QStageGLWidget::keyPressEvent " << objectName().toStdString() << " " << event->key() << "\n";
    handleKeyPress(event->key(), event->modifiers());
    QWindow::keyPressEvent(event);
}

// The result says whether the data was in one of the two library formats, not whether anything was
// imported. A drop of unknown or unsupported assets therefore still counts as handled.
bool QStageGLWidget::importDroppedAssets(const QMimeData* mime) {
    if (!mime)
        return false;
    const QString single = QLatin1String(kGeometryAssetMimeType);
    const QString list = QLatin1String(kAssetsMimeType);
    if (!mime->hasFormat(single) && !mime->hasFormat(list))
        return false;
    // Finishes the tool in progress before the import goes onto the undo queue, so that the two do
    // not mix.
    if (m_workspace)
        m_workspace->completeTool(true);
    std::vector<std::string> keys;
    if (mime->hasFormat(single)) {
        const QByteArray bytes = mime->data(single);
        // The path ends at the first zero byte, and whatever follows is ignored; without one the
        // whole data is the path. Empty and overlong paths are dropped.
        const int end = bytes.indexOf('\0');
        const std::string key = (end < 0 ? bytes : bytes.left(end)).toStdString();
        if (!key.empty() && key.size() <= CanvasAssetsPayload::kMaxPathLength)
            keys.push_back(key);
    }
    if (mime->hasFormat(list)) {
        std::vector<CanvasAssetsPayload::Entry> entries;
        // A malformed list (a count beyond its bytes, an unterminated
        // string) imports nothing of it.
        if (!CanvasAssetsPayload::read(mime->data(list), entries))
            logStream() << "QStageGLWidget: malformed " << kAssetsMimeType << " payload refused\n";
        int ignored = 0;
        for (const CanvasAssetsPayload::Entry& e : entries) {
            // Types other than geometry are counted and not imported, and a single message reports
            // them all. The supported ones in the same drop still go in.
            if (AssetEntry::stringToType(e.typeName) == AssetEntryTypeGeometry)
                keys.push_back(e.path);
            else
                ++ignored;
        }
        if (ignored > 0 && m_workspace)
            m_workspace->showMsgBox(WorkspaceMsgBoxWarning, "Warning",
                                    std::to_string(ignored) + " Assets ignored.\n\nUnsupported type for destination.");
    }
    Application* app = Application::current();
    std::shared_ptr<Panel> panel = m_workspace ? m_workspace->panel() : nullptr;
    if (!app || !panel || !m_workspace)
        return true;
    std::deque<std::shared_ptr<Command>> commands;
    for (const std::string& key : keys) {
        // Paths that the library does not know, or that have no entry behind them, are passed over
        // without a message.
        auto it = app->assets().find(key);
        if (it == app->assets().end() || !it->second)
            continue;
        std::string libraryId, relativePath;
        {
            // The entry's fields are copied under its mutex, and the lock is gone before the
            // command is made, so it is held just for two string copies.
            std::lock_guard<std::mutex> lock(it->second->mutex);
            libraryId = it->second->libraryId;
            relativePath = it->second->relativePath;
        }
        // Placed at the origin, unrotated and at unit scale.
        auto import = std::make_shared<ImportGeometryCommand>(panel->uuid(), libraryId, relativePath,
                                                              G3D::Vector3(0, 0, 0), G3D::Matrix3::identity(),
                                                              G3D::Vector3(1, 1, 1), true);
        commands.push_back(import);
    }
    // A drop with nothing importable leaves no empty step on the undo queue.
    if (commands.empty())
        return true;
    // Several assets are wrapped in one compound command, so a single undo takes back the whole
    // drop; one asset needs no wrapper.
    if (commands.size() == 1)
        m_workspace->execModelImports(commands.front(), "");
    else
        m_workspace->execModelImports(std::make_shared<CompoundCommand>(commands, "Import Geometry Assets", true), "");
    return true;
}

// Returns whether the drag can be dropped here, and turns on the hover mark if so. A refused drag
// leaves the mark as it was.
bool QStageGLWidget::assetDragMove(const QMimeData* mime, const QObject* source) {
    // The library formats are taken only from drags this application started.
    if (!source || !mime ||
        !(mime->hasFormat(QLatin1String(kGeometryAssetMimeType)) || mime->hasFormat(QLatin1String(kAssetsMimeType))))
        return false;
    m_dropHover = true;
    repaint();
    return true;
}

void QStageGLWidget::assetDragLeave() {
    m_dropHover = false;
    repaint();
}

// Drag and drop events are picked out here by type and then passed on to the base class like all
// others, whose answer is the result.
bool QStageGLWidget::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(e);
        logStream() << "QStageGLWidget::dragEnterEvent\n";
        const QMimeData* mime = drag->mimeData();
        // The library formats are taken only from drags this application started.
        if (drag->source() && mime &&
            (mime->hasFormat(QLatin1String(kGeometryAssetMimeType)) || mime->hasFormat(QLatin1String(kAssetsMimeType))))
            drag->acceptProposedAction();
        break;
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(e);
        logStream() << "QStageGLWidget::dragMoveEvent\n";
        if (assetDragMove(drag->mimeData(), drag->source())) {
            // The action is set before accept(), so the drag source is told of a move whatever
            // action it proposed.
            drag->setDropAction(Qt::MoveAction);
            drag->accept();
        }
        break;
    }
    case QEvent::DragLeave:
        logStream() << "QStageGLWidget::dragLeaveEvent\n";
        assetDragLeave();
        break;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(e);
        logStream() << "QStageGLWidget::dropEvent\n";
        // The hover mark goes away whether or not the drop is accepted, since no leave event
        // follows a drop.
        m_dropHover = false;
        repaint();
        if (drop->source() && importDroppedAssets(drop->mimeData())) {
            // acceptProposedAction also sets the drop action to the proposed one, so MoveAction
            // has to be set after it to stand.
            drop->acceptProposedAction();
            drop->setDropAction(Qt::MoveAction);
        }
        break;
    }
    default:
        break;
    }
    return QBaseGLWidget::event(e);
}
