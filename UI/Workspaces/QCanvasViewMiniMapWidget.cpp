/*
 * Draws a project's panels as a vertical map of thumbnails and scrolls the canvas when the user
 * presses, drags or turns the wheel on it. The drawer handles layout and hit tests, while the
 * active GL widget holds the current panel offset that painting and input both read. A press
 * stores its position and offset, and later moves are measured from that pair until the pointer
 * nears an end, where a timer takes over and steps the offset. Dragging to a new offset puts the
 * canvas in preview, and release ends that and sets the workspace's panel again.
 */
#include "UI/Workspaces/QCanvasViewMiniMapWidget.h"

#include "App/Drawing/DrawSkiaThumbnailsMap.h"
#include "Core/Log.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kMissingThumbnailsRepaintMs = 200;

} // namespace

// Centres the pressed panel among the shown ones, stopping at the start: panel 7 with 4 shown
// gives 5, panel 1 gives 0.
int QCanvasViewMiniMapWidget::pressOffset(int panelIndex, int shownPanels) {
    return std::max(0, panelIndex - shownPanels / 2);
}

// Speed grows with the depth of y inside the top or bottom zone, each half of the height not
// covered by the view window, and is negative at the top. With h = 600 and v = 200 the zones are
// 200 high and a step is 20, so y = 500 is 100 deep and gives 2 * (100 / 20) = 10. Depths under
// one step, such as y = 410, round down to 0.
int QCanvasViewMiniMapWidget::autoScrollSpeed(int y, int h, int v) {
    const int a = (h - v) / 2;
    if (h == 0 || y == 0)
        return 0;
    int d = 0;
    if (y > h - a)
        d = std::min(a, y - (h - a));
    else if (y < a)
        d = -std::min(a, a - y);
    const int step = (h - v) / 20;
    if (d == 0 || step == 0)
        return 0;
    return 2 * (d / step);
}

// Milliseconds between panel steps, shorter as speed rises in either direction: 10 or -10 gives
// 20, 2 gives 100. Zero speed is handled apart to avoid dividing by it.
int QCanvasViewMiniMapWidget::autoScrollInterval(int speed) { return speed ? std::abs(200 / speed) : 0; }

QCanvasViewMiniMapWidget::QCanvasViewMiniMapWidget(QCanvasViewWidget* view)
    : QFrameSkiaSurface(view), m_drawer(std::make_shared<DrawSkiaThumbnailsMap>()), m_view(view) {}

QCanvasViewMiniMapWidget::~QCanvasViewMiniMapWidget() = default;

// Looked up afresh on each call because the active widget can change; callers must handle null.
QCanvasGLWidget* QCanvasViewMiniMapWidget::glWindow() const { return m_view ? m_view->activeGLWidget() : nullptr; }

void QCanvasViewMiniMapWidget::delayedUpdateUI() { update(); }

void QCanvasViewMiniMapWidget::paintEvent(QPaintEvent*) {
    logStream() << "QCanvasViewMiniMapWidget::paintEvent\n";
    if (!isVisible())
        return;
    createSkiaSurface();
    QImage* image = surface();
    if (!image)
        return;
    const float r = QCustomApplication::devicePixelRatio(this);
    bool missing = false;
    {
        QPainter canvas(image);
        canvas.resetTransform();
        // Source mode replaces the old pixels outright instead of blending with them. The fill
        // comes before the scale because image->rect() is in device pixels, whereas the map is
        // drawn in widget units.
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        canvas.fillRect(image->rect(), QColor::fromRgba(0xff343434));
        canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
        canvas.scale(r, r);
        Project* project = openProject();
        QCanvasGLWidget* gl = glWindow();
        if (project && gl)
            missing = m_drawer->drawVerticalMap(&canvas, project, gl->splitOffsetIdx(), gl->layoutModePanelCount(),
                                                width(), height(), r);
    }
    image->setDevicePixelRatio(r);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect target = contentsRect();
    if (r > 1.0f)
        painter.drawImage(target, *image,
                          QRect(target.x(), target.y(), int(target.width() * r), int(target.height() * r)));
    else
        painter.drawImage(target, *image);
    // Repaints again after a short wait for as long as the drawer reports missing thumbnails.
    // Passing this as context drops the call if the widget is destroyed first.
    if (missing) {
        logStream() << "delayedUpdateUI required\n";
        QTimer::singleShot(kMissingThumbnailsRepaintMs, this, &QCanvasViewMiniMapWidget::delayedUpdateUI);
    }
}

void QCanvasViewMiniMapWidget::resizeEvent(QResizeEvent* event) {
    update();
    QFrameSkiaSurface::resizeEvent(event);
}

// Needs a non-null GL widget, which callers check beforehand. Preview stays on until
// reapplyCurrentPanel() clears it. Without full, the GL view and this map are not explicitly
// refreshed here.
void QCanvasViewMiniMapWidget::applyOffset(int offset, bool full) {
    QCanvasGLWidget* gl = glWindow();
    gl->setSplitPanelOffsetIdx(offset);
    gl->setPreview(true);
    m_view->updateUI();
    if (!full)
        return;
    m_view->updateGL();
    update();
}

void QCanvasViewMiniMapWidget::mousePressEvent(QMouseEvent* event) {
    Project* project = openProject();
    QCanvasGLWidget* gl = glWindow();
    if (!isVisible() || !project || !gl)
        return;
    const float r = QCustomApplication::devicePixelRatio(this);
    const int n = gl->layoutModePanelCount();
    m_pressY = int(event->position().y());
    m_pressOffset = gl->splitOffsetIdx();
    // Pressing on the view window starts a drag without moving it; pressing a panel elsewhere
    // jumps there first.
    if (m_drawer->insideViewWindow(project, m_pressOffset, n, width(), height(), r, m_pressY)) {
        m_dragging = true;
        return;
    }
    const int panel = m_drawer->insidePanel(project, m_pressOffset, n, width(), height(), r, m_pressY);
    if (panel == -1)
        return;
    m_dragging = true;
    // The drag must start from the new offset, or the next move would be measured from the
    // window's old place.
    m_pressOffset = pressOffset(panel, n);
    applyOffset(m_pressOffset, false);
}

void QCanvasViewMiniMapWidget::mouseMoveEvent(QMouseEvent* event) {
    Project* project = openProject();
    QCanvasGLWidget* gl = glWindow();
    if (!isVisible() || !project || !m_dragging || !gl)
        return;
    const float r = QCustomApplication::devicePixelRatio(this);
    const int n = gl->layoutModePanelCount();
    const int h = height();
    const int y = int(std::lround(event->position().y()));
    // The test uses the offset from the press, not the current one, so the reference window stays
    // fixed throughout the drag.
    if (!m_drawer->insideViewWindow(project, m_pressOffset, n, width(), h, r, y)) {
        m_scrollSpeed = 0;
        const int v = m_drawer->viewWindowSize(project, m_pressOffset, n, width());
        logStream() << "viewWindowSize " << v << "\n"
                    << "areaHeight " << h << "\n"
                    << "area " << (h - v) / 2 << "\n";
        const int speed = autoScrollSpeed(y, h, v);
        if (speed != 0) {
            m_scrollSpeed = speed;
            // Zero marks that auto-scroll has taken over: the check below then keeps this drag
            // from positioning by pointer, even after the speed falls to 0, until a new press
            // stores a position.
            m_pressY = 0;
            logStream() << "offset s " << speed << "\n";
            // A running timer is left alone, since panelScroll() picks up the new speed and
            // interval at its next tick.
            if (!m_scrollTimer)
                startScrollTimer(autoScrollInterval(speed));
        }
    }
    if (m_scrollSpeed != 0 || m_pressY == 0)
        return;
    stopScrollTimer();
    int offset = m_drawer->moveViewNewStartPanelIdx(project, m_pressOffset, n, width(), h, r, m_pressY,
                                                    int(event->position().y()));
    offset = std::min(std::max(offset, 0), int(project->panelCount()) - 1);
    if (offset != gl->splitOffsetIdx())
        applyOffset(offset, true);
}

// Call only when no timer is held: the pointer is overwritten, and an earlier timer would go on
// firing as a child of this widget.
void QCanvasViewMiniMapWidget::startScrollTimer(int interval) {
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setInterval(interval);
    connect(m_scrollTimer, &QTimer::timeout, this, &QCanvasViewMiniMapWidget::panelScroll);
    m_scrollTimer->start();
}

void QCanvasViewMiniMapWidget::stopScrollTimer() {
    if (!m_scrollTimer)
        return;
    m_scrollTimer->stop();
    m_scrollTimer->disconnect();
    delete m_scrollTimer;
    m_scrollTimer = nullptr;
}

// Moves one panel per tick; speed decides only the direction and the wait before the next tick.
// The timer is stopped first and restarted only after a real move, so scrolling ends by itself at
// the first or last panel or when the speed has become 0.
void QCanvasViewMiniMapWidget::panelScroll() {
    logStream() << "QCanvasViewMiniMapWidget::panelScroll " << m_scrollSpeed << "\n";
    stopScrollTimer();
    Project* project = openProject();
    QCanvasGLWidget* gl = glWindow();
    if (m_scrollSpeed == 0 || !project || !gl)
        return;
    const int old = gl->splitOffsetIdx();
    const int offset = std::min(std::max(old + (m_scrollSpeed > 0 ? 1 : -1), 0), int(project->panelCount()) - 1);
    if (offset == old)
        return;
    logStream() << "offset " << m_scrollSpeed << " " << offset << " " << old << "\n";
    applyOffset(offset, true);
    startScrollTimer(autoScrollInterval(m_scrollSpeed));
}

// Leaves preview before setting the same panel again. The workspace must exist, as both callers
// check.
void QCanvasViewMiniMapWidget::reapplyCurrentPanel() {
    QWorkspaceWidget* w = currentWorkspace();
    if (QCanvasGLWidget* gl = glWindow())
        gl->setPreview(false);
    w->setPanel(w->panel(), false, true, true, false);
}

// Timer and drag state are cleared even if the widget is hidden or has lost its GL widget, so
// nothing carries over into the next press.
void QCanvasViewMiniMapWidget::mouseReleaseEvent(QMouseEvent*) {
    stopScrollTimer();
    m_scrollSpeed = 0;
    if (isVisible() && m_dragging && currentWorkspace() && glWindow())
        reapplyCurrentPanel();
    m_dragging = false;
}

void QCanvasViewMiniMapWidget::wheelEvent(QWheelEvent* event) {
    const Qt::ScrollPhase phase = event->phase();
    // Ordinary wheels report no phase and pass through, as does the end of a phased gesture, so a
    // gesture does not step a panel for every update.
    if (phase == Qt::ScrollBegin || phase == Qt::ScrollUpdate || phase == Qt::ScrollMomentum)
        return;
    int amount = 0;
    const QPoint pixels = event->pixelDelta();
    if (!pixels.isNull()) {
        if (pixels.y() == 0)
            return;
        amount = pixels.y();
    } else {
        // Angle deltas are in eighths of a degree, so a usual notch of 120 becomes -15. Deltas
        // below 4 round to 0 and are ignored.
        amount = int(std::lround(-event->angleDelta().y() / 8.0));
    }
    if (amount == 0)
        return;
    QCanvasGLWidget* gl = glWindow();
    Project* project = openProject();
    if (!gl || !currentWorkspace() || !project)
        return;
    logStream() << "scrollY " << amount << "\n";
    // Only the sign of the amount counts, so one event moves one panel however large the delta.
    int offset = gl->splitOffsetIdx() + (amount <= 0 ? 1 : -1);
    offset = std::max(std::min(offset, int(project->panelCount()) - 1), 0);
    gl->setSplitPanelOffsetIdx(offset);
    reapplyCurrentPanel();
}
