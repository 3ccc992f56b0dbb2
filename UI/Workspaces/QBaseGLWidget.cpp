/*
 * Translates window events into updates of a shared input record followed by calls to the
 * argument-less handlers, and looks after the GL state and pictures a view needs before it has
 * content. Mouse and tablet events compete for the same record: while a pen is near and tablet
 * events are allowed, mouse presses and releases are dropped. Moves pass through a throttle that
 * may hold them back, and the release makes up for a held one. The GL set-up and tear-down methods
 * make the context current themselves, while the paint methods expect the caller to have done so.
 */
#include "UI/Workspaces/QBaseGLWidget.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "Base/Color4.h"
#include "Base/GL/RenderDevice.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/Texture.h"
#include "Base/Rect2D.h"
#include "Core/Log.h"
#include "UI/QGLContextPlus.h"
#include "Viewport/DrawGL2FastRect2D.h"
#include "Viewport/DrawGLFastRect2D.h"

#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QTabletEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Halves away from zero, as std::round does.
float roundedCoordinate(qreal v) {
    return float(std::round(v));
}

// Without an application or preferences the answer is the Cocoa value rather than none, so a
// missing preference does not switch the pen off.
int preferenceDriverSupport() {
    Application* app = Application::current();
    const ApplicationPreferences* prefs = app ? app->preferences() : nullptr;
    return prefs ? int(prefs->tabletDriverSupport()) : int(TabletDriverSupportCocoa);
}

} // namespace

// A parent widget has no windowHandle until it has a native window, so the GL window can be
// created without a parent window even when parent is given. The widget itself is kept in
// m_parentWidget for that reason too.
QBaseGLWidget::QBaseGLWidget(QGLContextPlus* context, QWidget* parent, QWorkspaceWidget* workspace,
                             std::shared_ptr<G3D::RenderDevice> stageDevice)
    : QGLWindow(context, parent ? parent->windowHandle() : nullptr), m_workspace(workspace), m_parentWidget(parent),
      m_stageDevice(std::move(stageDevice)), m_rect(std::make_shared<DrawGLFastRect2D>()),
      m_rect2(std::make_shared<DrawGL2FastRect2D>()) {}

// The loading textures are plain GL names that no destructor frees. deleteGLCore or
// deleteGLCompatibility has to run before this, while the context can still be made current.
QBaseGLWidget::~QBaseGLWidget() = default;

float QBaseGLWidget::pixelRatio() const {
    const QScreen* s = screen();
    return s ? float(s->devicePixelRatio()) : 1.0f;
}

bool QBaseGLWidget::pixelDoublingActive() const {
    Application* app = Application::current();
    const ApplicationPreferences* prefs = app ? app->preferences() : nullptr;
    return prefs && prefs->stage() && int(prefs->stage()->pixelDoubling()) == 2;
}

// The order of rounding and scaling matters: 10.5 at ratio 2 becomes 11 and then 22, where
// tabletDevicePosition gives 21. Scaling first would let a mouse position fall between logical
// pixels.
QPointF QBaseGLWidget::mouseDevicePosition(const QPointF& position, float ratio) {
    return QPointF(roundedCoordinate(position.x()) * ratio, roundedCoordinate(position.y()) * ratio);
}

QPointF QBaseGLWidget::tabletDevicePosition(const QPointF& position, float ratio) {
    return QPointF(float(position.x()) * ratio, float(position.y()) * ratio);
}

// The offset is in logical pixels, so it is added before the ratio is applied: position 10 with
// offset 1 at ratio 2 gives 22. A clockwise rotation of 90 degrees turns into 270
// counter-clockwise, about 4.71 radians, and a yTilt of -30 into 0.5.
QBaseGLWidget::TabletSample QBaseGLWidget::tabletSample(const QPointF& position, qreal pressure,
                                                        qreal rotationDegrees, qreal xTilt, qreal yTilt, float ratio,
                                                        float offsetX, float offsetY) {
    TabletSample sample;
    sample.position = tabletDevicePosition(position + QPointF(offsetX, offsetY), ratio);
    sample.pressure = float(pressure);
    // Qt reports clockwise degrees and tilt in degrees up to 60 with y
    // towards the user.
    const float counterClockwise = float(std::fmod(360.0 - rotationDegrees, 360.0));
    // fmod keeps the sign of its first argument, so a reported rotation above 360 comes out
    // negative: 450 gives -90, which is lifted to 270. A rotation of 0 gives 360, which fmod folds
    // back to 0, so the result stays below a full turn.
    sample.rotation = (counterClockwise < 0.0f ? counterClockwise + 360.0f : counterClockwise) * 3.1415927f / 180.0f;
    // Tilts beyond 60 degrees are held at full tilt, so the record never leaves the range -1 to 1.
    sample.tiltX = float(std::clamp(xTilt / 60.0, -1.0, 1.0));
    sample.tiltY = float(std::clamp(-yTilt / 60.0, -1.0, 1.0));
    return sample;
}

// There is no native tablet source on this platform: every value but 0
// ("none") lets Qt's tablet events drive the pen, so the default (2) works.
// While the tablet event handler runs (preference 2) it drives the view
// from the window's events, and these handlers leave the input alone.
bool QBaseGLWidget::mouseEventsAllowed() const {
    return !tabletEventHandlerRunning();
}

bool QBaseGLWidget::tabletEventsAllowed() const {
    return !tabletEventHandlerRunning() && preferenceDriverSupport() != int(TabletDriverSupportNone);
}

// Returns false without a context as well as when the switch fails, and the callers then give up
// before any GL call. Each successful call is to be paired with doneContextCurrent, as the set-up
// and tear-down methods do.
bool QBaseGLWidget::makeContextCurrent() {
    return context() && context()->makeCurrent(this);
}

void QBaseGLWidget::doneContextCurrent() {
    if (context())
        context()->doneCurrent(this);
}

void QBaseGLWidget::resizeGL(int width, int height) {
    logStream() << "QBaseGLWidget::resizeGL " << width << " " << height << " x " << width << " " << height << "\n";
    QGLWindow::resizeGL(width, height);
}

void QBaseGLWidget::writeDriverReport() {
    QOpenGLFunctions* f = context() ? context()->functions() : nullptr;
    // glGetString returns null on failure, and streaming a null character pointer is undefined, so
    // the report prints an empty text instead.
    auto text = [f](GLenum name) -> const char* {
        const GLubyte* s = f ? f->glGetString(name) : nullptr;
        return s ? reinterpret_cast<const char*>(s) : "";
    };
    std::ostream& log = logStream();
    log << "Initialize GL Widget:\n";
    log << "   Driver Version String: " << text(GL_VERSION) << "\n";
    log << "   Driver Shader Version String: " << text(GL_SHADING_LANGUAGE_VERSION) << "\n";
    log << "   Driver Vendor String: " << text(GL_VENDOR) << "\n";
    log << "   Driver Renderer String: " << text(GL_RENDERER) << "\n";
    log << "     OpenGL Double Buffered "
        << (context() && context()->format().swapBehavior() == QSurfaceFormat::DoubleBuffer ? 1 : 0) << "\n";
}

void QBaseGLWidget::initializeGLCore() {
    if (!makeContextCurrent())
        return;
    // The report needs a current context, so it comes after makeContextCurrent.
    writeDriverReport();
    renderDevice()->initGL();
    loadTextureCore(":/WorkspaceIcons/loadingGLWidgetBackgroud", m_loadingTexture);
    loadTextureCore(":/WorkspaceIcons/loadingGLWidgetBackgroud@2x", m_loadingTexture2x);
    QGLWindow::initializeGL();
    QOpenGLFunctions* f = context()->functions();
    f->glDisable(GL_DEPTH_TEST);
    f->glDisable(GL_CULL_FACE);
    f->glEnable(GL_BLEND);
    // Colour is mixed by the source alpha, but the alpha channel is simply replaced: a source
    // alpha of 0.5 over a stored alpha of 1 leaves 0.5 in the buffer.
    f->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    doneContextCurrent();
}

void QBaseGLWidget::initializeGLCompatibility() {
    if (!makeContextCurrent())
        return;
    writeDriverReport();
    // The stage device is optional; without one the base set-up and the textures are still done.
    if (m_stageDevice)
        m_stageDevice->initGL();
    QGLWindow::initializeGL();
    loadTextureCompatibility(":/WorkspaceIcons/loadingGLWidgetBackgroud", m_loadingTexture);
    loadTextureCompatibility(":/WorkspaceIcons/loadingGLWidgetBackgroud@2x", m_loadingTexture2x);
    doneContextCurrent();
}

// If the context cannot be made current nothing is released and the texture names are kept, so a
// later call can still free them.
void QBaseGLWidget::deleteGLCore() {
    if (!makeContextCurrent())
        return;
    m_rect->deleteGL();
    QOpenGLFunctions* f = context()->functions();
    // Zeroing each name keeps a second call from deleting a texture twice, and makes
    // paintEmptyGLCore skip the picture from then on.
    for (unsigned* t : {&m_loadingTexture, &m_loadingTexture2x}) {
        if (*t)
            f->glDeleteTextures(1, t);
        *t = 0;
    }
    renderDevice()->deleteGL();
    doneContextCurrent();
}

void QBaseGLWidget::deleteGLCompatibility() {
    if (!makeContextCurrent())
        return;
    m_rect2->deleteGL();
    QOpenGLFunctions* f = context()->functions();
    for (unsigned* t : {&m_loadingTexture, &m_loadingTexture2x}) {
        if (*t)
            f->glDeleteTextures(1, t);
        *t = 0;
    }
    // The stage device is left alone here, unlike the render device in deleteGLCore.
    doneContextCurrent();
}

bool QBaseGLWidget::loadTextureCore(const std::string& path, unsigned& texture) {
    // Set first, so that every failure leaves 0. A name already held in texture is overwritten and
    // not deleted, so the caller has to free it beforehand.
    texture = 0;
    QImage image(QString::fromStdString(path));
    if (image.isNull() || !context())
        return false;
    image = image.convertToFormat(QImage::Format_ARGB32);
    QOpenGLFunctions* f = context()->functions();
    f->glGenTextures(1, &texture);
    f->glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps, and only level 0 is uploaded. Without this
    // line the texture would be incomplete and could not be sampled.
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // ARGB32 has four bytes a pixel, so every row length is a multiple of four and the rows follow
    // each other without padding, as this alignment expects.
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // ARGB32 rows in memory are B, G, R, A bytes on little-endian machines.
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                    image.constBits());
    f->glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

bool QBaseGLWidget::loadTextureCompatibility(const std::string& path, unsigned& texture) {
    return loadTextureCore(path, texture);
}

// Clears the view to grey and, when the texture and the device are there, draws the loading
// picture in the middle. It works on whatever context is current and does not switch to its own.
void QBaseGLWidget::paintEmptyGLCore() {
    logStream() << "QBaseGLWidget::paintEmptyGLCore \n";
    if (!context())
        return;
    const float r = pixelRatio();
    // Fractions of a device pixel are cut off: a width of 801 at ratio 1.5 gives 1201.
    const int W = int(float(geometry().width()) * r);
    const int H = int(float(geometry().height()) * r);
    logStream() << "QBaseGLWidget::paintEmptyGLCore " << W << " " << H << "\n";
    QOpenGLFunctions* f = context()->functions();
    G3D::Core::RenderDevice* device = renderDevice();
    f->glViewport(0, 0, W, H);
    // Cleared even without the picture, so nothing of an earlier frame stays.
    f->glClearColor(0.196f, 0.196f, 0.196f, 0.0f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    if (!m_loadingTexture || !device)
        return;
    // From here on there is no early return, so the pop2D at the end matches this push.
    device->push2D(G3D::Rect2D::xywh(0, 0, float(W), float(H)), H);
    f->glEnable(GL_BLEND);
    f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The larger picture is taken only above ratio 1 and only if it was loaded; otherwise the
    // normal one is stretched to the same size.
    const unsigned name = (r > 1.0f && m_loadingTexture2x) ? m_loadingTexture2x : m_loadingTexture;
    // At ratio 2 the picture is 516 by 105 pixels. In a view of 1600 by 1200 its corner is then at
    // x = 800 - 258 = 542 and y = 600 - 52 = 548.
    const int w = int(344.0f * r * 0.75f), h = int(70.0f * r * 0.75f);
    const int x = W / 2 - w / 2, y = H / 2 - h / 2;
    auto texture = G3D::Core::Texture::fromGLTexture("loading", name, G3D::Core::Texture::Dimension::DIM_2D,
                                                     G3D::Core::Texture::Format::RGBA8);
    m_rect->drawFill(device, G3D::Rect2D::xywh(float(x), float(y), float(w), float(h)), 0.0f, G3D::Color4(1, 1, 1, 1),
                     texture);
    device->pop2D();
}

void QBaseGLWidget::paintEmptyGLCompatibility() {
    logStream() << "QBaseGLWidget::paintEmptyGLCompatibility \n";
    if (!context())
        return;
    const float r = pixelRatio();
    const int W = int(float(geometry().width()) * r), H = int(float(geometry().height()) * r);
    QOpenGLFunctions* f = context()->functions();
    f->glViewport(0, 0, W, H);
    f->glClearColor(0.196f, 0.196f, 0.196f, 0.0f);
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void QBaseGLWidget::enterEvent(QEnterEvent*) {
    logStream() << "QBaseGLWidget::enterEvent " << (input()->mouseLeft() ? 1 : 0) << "\n";
}

void QBaseGLWidget::leaveEvent(QEvent*) {
    logStream() << "QBaseGLWidget::leaveEvent " << (input()->mouseLeft() ? 1 : 0) << "\n";
}

// QWindow has no enter and leave handlers of its own, so both are dispatched from here and end
// here. The proximity cases set the flag that makes the mouse handlers give way to the pen, and
// are still passed on to the base.
bool QBaseGLWidget::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Enter:
        enterEvent(static_cast<QEnterEvent*>(e));
        return true;
    case QEvent::Leave:
        leaveEvent(e);
        return true;
    case QEvent::TabletEnterProximity:
        setEnableTablet(true);
        break;
    case QEvent::TabletLeaveProximity:
        setEnableTablet(false);
        break;
    default:
        break;
    }
    return QGLWindow::event(e);
}

void QBaseGLWidget::showEvent(QShowEvent*) {
    logStream() << "QBaseGLWidget::showEvent " << (input()->mouseLeft() ? 1 : 0) << " " << m_handlerAllowed << "\n";
}

void QBaseGLWidget::hideEvent(QHideEvent*) {
    logStream() << "QBaseGLWidget::hideEvent " << objectName().toStdString() << " " << (input()->mouseLeft() ? 1 : 0)
                << " " << m_handlerAllowed << "\n";
}

// Moves pass false for left, so a move leaves the left button as the last press, release or pen
// sample set it.
void QBaseGLWidget::setButtons(Qt::MouseButtons buttons, bool left) {
    if (left)
        setMouseLeft(buttons & Qt::LeftButton);
    setMouseMiddle(buttons & Qt::MiddleButton);
    setMouseRight(buttons & Qt::RightButton);
}

void QBaseGLWidget::mousePressEvent(QMouseEvent* event) {
    // A pen in proximity drives the view through its tablet events.
    if (!mouseEventsAllowed() || (enableTablet() && tabletEventsAllowed()))
        return;
    // A move held back in an earlier stroke must not be made up for at the end of this one.
    m_moveHeldBack = false;
    moveThrottle().press();
    setButtons(event->buttons(), true);
    const QPointF p = mouseDevicePosition(event->position(), pixelRatio());
    setCurentMousePos(float(p.x()), float(p.y()), true);
    setPressMousePos(float(p.x()), float(p.y()));
    setCurentMousePos(float(p.x()), float(p.y()), true);
    // A mouse reports no pressure, so a press counts as full pressure without rotation or tilt,
    // until the release sets the pressure to 0.
    for (int i = 0; i < 2; ++i) {
        setTabletPressure(1.0f);
        setTabletRotation(0.0f);
        setTabletTilt(0.0f, 0.0f);
    }
    mousePressEvent();
    event->accept();
}

void QBaseGLWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!mouseEventsAllowed())
        return;
    // A hovering pen still moves the cursor; a pen on the surface owns the record.
    if (enableTablet() && tabletEventsAllowed() && input()->tabletPressure() != 0.0f)
        return;
    setButtons(event->buttons(), false);
    const QPointF p = mouseDevicePosition(event->position(), pixelRatio());
    setCurentMousePos(float(p.x()), float(p.y()), true);
    // Read before deliverMove is asked, so it tells how the throttle stood when this move arrived.
    const bool timing = moveThrottle().timing();
    // The flag survives only if the throttle was timing. Otherwise a refused move is dropped for
    // good, and the release does not make up for it. The position is already in the input record
    // in either case.
    m_moveHeldBack = !moveThrottle().deliverMove();
    if (!m_moveHeldBack)
        mouseMoveEvent();
    else if (!timing)
        m_moveHeldBack = false;
    event->accept();
}

void QBaseGLWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!mouseEventsAllowed() || (enableTablet() && tabletEventsAllowed()))
        return;
    const QPointF p = mouseDevicePosition(event->position(), pixelRatio());
    // If a press at (10, 10) is followed only by held back moves, the view has seen nothing but
    // the press. It now gets a move to the release position, say (50, 50), and only then the
    // release.
    if (moveThrottle().timing() && m_moveHeldBack) {
        // With the buttons still down, as the move that was held back had them.
        setCurentMousePos(float(p.x()), float(p.y()), true);
        mouseMoveEvent();
    }
    m_moveHeldBack = false;
    setButtons(event->buttons(), true);
    setCurentMousePos(float(p.x()), float(p.y()), true);
    // The pressure is 0 before the handler runs, so a view that reads it on release finds the pen
    // or button already lifted.
    setTabletPressure(0.0f);
    setTabletPressure(0.0f);
    mouseReleaseEvent();
    moveThrottle().release();
    event->accept();
}

void QBaseGLWidget::mouseDoubleClickEvent(QMouseEvent* event) {

    mouseDoubleClickEvent();
    event->accept();
}

// Writes one pen sample into the input record and then calls at most one of the press and move
// handlers, followed by the release handler if the pen was lifted. The whole sample is stored
// first, so the handlers see its pressure, rotation, tilt and position together.
void QBaseGLWidget::tabletEvent(QTabletEvent* event) {
    if (!tabletEventsAllowed())
        return;
    // The pen end decides between drawing and erasing.
    setStylusType(event->pointerType() == QPointingDevice::PointerType::Eraser ? StylusEraser : StylusPen);
    Application* app = Application::current();
    const ApplicationPreferences* prefs = app ? app->preferences() : nullptr;
    const G3D::Vector2 offset = prefs ? prefs->tabletDriverOffset() : G3D::Vector2();
    const TabletSample sample = tabletSample(event->position(), event->pressure(), event->rotation(), event->xTilt(),
                                             event->yTilt(), pixelRatio(), offset.x, offset.y);
    // Read before the new pressure is stored. With q at 0 a pressure of 0.3 is pen down, and with
    // q at 0.3 a pressure of 0 is pen up; the two cannot both hold for one sample.
    const float q = input()->prevTabletPressure();
    const float pressure = sample.pressure;
    const bool penDown = q == 0.0f && pressure > 0.0f;
    const bool penUp = q > 0.0f && pressure == 0.0f;
    setTabletPressure(pressure);
    setTabletRotation(sample.rotation);
    setTabletTilt(sample.tiltX, sample.tiltY);
    setMouseLeft(pressure > 0.01f);
    const QPointF p = sample.position;
    setCurentMousePos(float(p.x()), float(p.y()), true);
    // A press takes the place of a move. A sample that changes only the pressure updates the
    // record without calling a handler, and one that both moves and lifts the pen gives a move
    // before the release.
    if (penDown) {
        setPressMousePos(float(p.x()), float(p.y()));
        setCurentMousePos(float(p.x()), float(p.y()), true);
        mousePressEvent();
    } else if (input()->curentMousePos() != input()->prevMousePos()) {
        mouseMoveEvent();
    }
    if (penUp)
        mouseReleaseEvent();
    event->accept();
}

bool QBaseGLWidget::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    return QGLWindow::nativeEvent(eventType, message, result);
}
