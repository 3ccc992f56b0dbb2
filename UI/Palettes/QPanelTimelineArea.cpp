#include "UI/Palettes/QPanelTimelineArea.h"

#include "App/Drawing/DrawSkiaStyle.h"
#include "App/Drawing/DrawSkiaTimeline.h"
#include "Core/Clip.h"
#include "Core/FrameTime.h"
#include "Core/Log.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"
#include "UI/Palettes/PaletteContext.h"
#include "UI/Palettes/PaletteGeometry.h"
#include "UI/Palettes/QPanelTimelineAreaDragAndDrop.h"
#include "UI/Palettes/QPanelTimelineAreaMouse.h"
#include "UI/Palettes/QPanelTimelinePaletteWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QDrag>
#include <QDropEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

QCanvasGLWidget* activeCanvas(QWorkspaceWidget* workspace)
{
    WorkspaceGL* gl = workspace ? workspace->gl() : nullptr;
    QCanvasViewWidget* view = gl ? gl->canvasViewWidget() : nullptr;
    return view ? view->activeGLWidget() : nullptr;
}

// The last frame of the panel track and of every track's last clip.
long long endFrame(const Project& project, const ProjectSettings& settings)
{
    const auto& ends = settings.timingPanelDurationsList();
    long long end = ends.empty() ? 0 : ends.back();
    const long long fps = settings.framesPerSecond();
    for (const auto& track : project.tracks()) {
        if (!track || track->clips().empty())
            continue;
        if (std::shared_ptr<const Clip> clip = project.clip(track->clips().back()))
            end = std::max<long long>(end, FrameTime::frameOfMicroseconds(clip->timelineOut(), fps));
    }
    return end;
}

// A drop box: the highlight colour at two thirds over the area, and a
// 2-pixel frame inside it.
void drawBox(QPainter& painter, const QRect& rect, QColor colour)
{
    colour.setAlphaF(0.6667f);
    painter.fillRect(rect, colour);
    colour.setAlphaF(1.0f);
    QPen pen(colour);
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(1, 1, -1, -1));
}

} // namespace

QPanelTimelineArea::QPanelTimelineArea(QPanelTimelinePaletteWidget* owner) : QFrameSkiaSurface(nullptr), palette(owner)
{
    setAcceptDrops(true);
    setMouseTracking(true);
    setStyleSheet("QFrame { background-color: #222222; } "
                  "QScrollBar::handle:horizontal { background: #444444; min-height: 4px; border-radius: 2px; "
                  "margin: 3px 1px 1px 1px; }");
    horizontalScrollBar = new QScrollBar(Qt::Horizontal, this);
    verticalScrollBar = new QScrollBar(Qt::Vertical, this);
    connect(horizontalScrollBar, &QScrollBar::valueChanged, this, &QPanelTimelineArea::setHorizontalScrollBar);
    connect(verticalScrollBar, &QScrollBar::valueChanged, this, &QPanelTimelineArea::setVerticalScrollBar);
    drawTimeline = std::make_shared<DrawSkiaTimeline>();
    dragAndDrop = std::make_shared<QPanelTimelineAreaDragAndDrop>(this);
    mouse = std::make_shared<QPanelTimelineAreaMouse>(this);
}

Qt::DropAction QPanelTimelineArea::runDrag(QDrag& drag)
{
    if (m_dragRunner)
        return m_dragRunner(drag);
    return drag.exec(Qt::MoveAction, Qt::MoveAction);
}

float QPanelTimelineArea::pixelsPerFrame() const
{
    return basePixelsPerFrame * palette->timelineZoom();
}

void QPanelTimelineArea::dragEnterEvent(QDragEnterEvent* event)
{
    dragAndDrop->dragEnterEvent(event);
}

void QPanelTimelineArea::dragMoveEvent(QDragMoveEvent* event)
{
    dragAndDrop->dragMoveEvent(event);
}

void QPanelTimelineArea::dragLeaveEvent(QDragLeaveEvent* event)
{
    dragAndDrop->dragLeaveEvent(event);
}

void QPanelTimelineArea::dropEvent(QDropEvent* event)
{
    dragAndDrop->dropEvent(event);
}

QPanelTimelineArea::~QPanelTimelineArea() = default;

int QPanelTimelineArea::frameX(int sideBar, int scroll, long long frame, float pixelsPerFrame)
{
    return int(float(sideBar) + (float(scroll) + float(frame) * pixelsPerFrame));
}

int QPanelTimelineArea::horizontalRange(long long end, float pixelsPerFrame, int visibleWidth)
{
    return int(float(end) * pixelsPerFrame + 20.0f - float(visibleWidth));
}

int QPanelTimelineArea::clampScrollX(int scroll, int range)
{
    if (10 - scroll > range)
        return std::min(10 - range, 10);
    return std::min(scroll, 10);
}

float QPanelTimelineArea::wheelZoom(float z, float delta)
{
    const float zoom = z + delta * z * 0.001f;
    if (!(zoom > kMinZoom))
        return kMinZoom;
    return std::min(zoom, kMaxZoom);
}

int QPanelTimelineArea::viewWidth() const
{
    return width() - verticalScrollBar->width();
}

int QPanelTimelineArea::viewHeight() const
{
    return height() - horizontalScrollBar->height();
}

int QPanelTimelineArea::trackRowTop(size_t k) const {
    return headerHeight + panelTrackHeight + scrollY + 20 + int(k) * (audioTrackHeight + 10);
}

void QPanelTimelineArea::setHorizontalScrollBar(int value)
{
    scrollX = 10 - value;
    update();
}

void QPanelTimelineArea::setVerticalScrollBar(int value)
{
    scrollY = 10 - value;
    update();
}

void QPanelTimelineArea::inertialScroll()
{
    if (int(inertialPosition) != scrollX)
        return;
    inertialVelocity += inertialVelocity < 0.0f ? 0.5f : -0.5f;
    if (std::fabs(inertialVelocity) <= 0.01f)
        return;
    const int previous = scrollX;
    inertialPosition += inertialVelocity;
    if (int(inertialPosition) == previous)
        return;
    scrollX = int(inertialPosition);
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    if (project && project->settings()) {
        const auto& ends = project->settings()->timingPanelDurationsList();
        const long long last = ends.empty() ? 0 : ends.back();
        const float w = basePixelsPerFrame * palette->timelineZoom();
        const int limit = -int(float(last) * w + 20.0f - float(width() - 80));
        scrollX = scrollX <= limit ? limit : std::min(scrollX, 10);
    }
    update();
    QTimer::singleShot(kInertialStepMs, this, &QPanelTimelineArea::inertialScroll);
}

// ---------------------------------------------------------------- mouse

void QPanelTimelineArea::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = PaletteGeometry::rounded(event->position());
    mouseJustPressed = mouseHeld = true;
    mouseX = pressX = previousMouseX = p.x();
    mouseY = pressY = previousMouseY = p.y();
    mouse->mouseUpdate();
}

void QPanelTimelineArea::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = PaletteGeometry::rounded(event->position());
    mouseDoubleClicked = mouseJustPressed = false;
    previousMouseX = mouseX;
    previousMouseY = mouseY;
    mouseX = p.x();
    mouseY = p.y();
    mouse->mouseUpdate();
}

void QPanelTimelineArea::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = PaletteGeometry::rounded(event->position());
    mouseJustPressed = mouseHeld = false;
    mouseJustReleased = true;
    mouseX = p.x();
    mouseY = p.y();
    mouse->mouseUpdate();
    mouseJustReleased = false;
}

void QPanelTimelineArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    logStream() << "QPanelTimelineArea::mouseDoubleClickEvent\n";
    const QPoint p = PaletteGeometry::rounded(event->position());
    mouseDoubleClicked = true;
    previousMouseX = mouseX;
    previousMouseY = mouseY;
    mouseX = p.x();
    mouseY = p.y();
    mouse->mouseUpdate();
}

void QPanelTimelineArea::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const long degreesX = std::lround(angle.x() * 0.125);
    const long degreesY = std::lround(angle.y() * 0.125);
    const long step = std::lround(double(degreesY) / 15.0);
    if (g_customApplication && g_customApplication->controlModifier()) {
        const float z = palette->timelineZoom();
        if (!pixels.isNull()) {
            palette->setTimelineZoom(wheelZoom(z, float(pixels.y())));
        } else if (degreesX != 0 || degreesY != 0) {
            palette->setTimelineZoom(wheelZoom(z, float(step)));
        }
        palette->updateUI();
        return;
    }
    if (!pixels.isNull())
        horizontalScrollBar->setValue(horizontalScrollBar->value() - pixels.y());
    else if (degreesX != 0 || degreesY != 0)
        horizontalScrollBar->setValue(horizontalScrollBar->value() - int(step));
}

// ---------------------------------------------------------------- layout and paint

void QPanelTimelineArea::resizeEvent(QResizeEvent* event)
{
    QFrameSkiaSurface::resizeEvent(event);
    const QRect contents = contentsRect();
    if (contents.width() > 0 && contents.height() > 0)
        logStream() << "QPanelTimelineArea::resizeEvent " << contents.width() << " " << contents.height() << " "
                    << QCustomApplication::devicePixelRatio(this) << "\n";
    createSkiaSurface();
    const int w = width();
    const int h = height();
    horizontalScrollBar->setGeometry(QRect(QPoint(0, h - kScrollBarSize), QPoint(w - 1, h - 1)));
    verticalScrollBar->setGeometry(QRect(QPoint(w - kScrollBarSize, 0), QPoint(w - 1, h - kScrollBarSize - 1)));
}

void QPanelTimelineArea::paintEvent(QPaintEvent*)
{
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    if (!isVisible() || !workspace || !project || !project->settings())
        return;
    const std::shared_ptr<ProjectSettings> settings = project->settings();
    const int fps = settings->framesPerSecond();
    sideBarWidth = settings->panelTimelinePaletteSiderBarSize();
    headerHeight = settings->panelTimelinePaletteHeaderSize();
    panelTrackHeight = settings->panelTimelinePalettePanelSize();
    audioTrackHeight = settings->panelTimelinePaletteAudioSize();
    const long long end = endFrame(*project, *settings);

    const float zoom = palette->timelineZoom();
    if (zoom != lastZoom) {
        scrollX = int(float(scrollX) / lastZoom * zoom);
        lastZoom = zoom;
    }
    const float w = basePixelsPerFrame * zoom;
    const int V = viewWidth();
    const int H = viewHeight();
    const long long frame = settings->currentFrame();
    QCanvasGLWidget* canvas = activeCanvas(workspace);
    if (!horizontalScrollBar->isSliderDown() && canvas && canvas->playback()) {
        const int x = frameX(sideBarWidth, scrollX, frame, w);
        if (x < sideBarWidth || x > V - 50)
            scrollX = -int(float(frame) * w - 40.0f);
    }
    if (project->currentPanelUuid() != lastCurrentPanelUuid) {
        const int x = frameX(sideBarWidth, scrollX, frame, w);
        if (x < sideBarWidth || x > V)
            scrollX = -int(float(frame) * w - 40.0f);
        lastCurrentPanelUuid = project->currentPanelUuid();
    }

    const int range = horizontalRange(end, w, V - sideBarWidth);
    scrollX = clampScrollX(scrollX, range);
    {
        const QSignalBlocker blocker(horizontalScrollBar);
        horizontalScrollBar->setRange(0, range);
        horizontalScrollBar->setPageStep(V - sideBarWidth);
        horizontalScrollBar->setValue(10 - scrollX);
    }
    {
        const QSignalBlocker blocker(verticalScrollBar);
        const int tracks = int(project->tracks().size());
        verticalScrollBar->setRange(
            0, (audioTrackHeight + 10) * tracks + panelTrackHeight + 40 - (H - headerHeight));
        verticalScrollBar->setPageStep(H - headerHeight);
        verticalScrollBar->setValue(10 - scrollY);
    }

    createSkiaSurface();
    QImage* surface = this->surface();
    if (!surface)
        return;
    const float ratio = QCustomApplication::devicePixelRatio(this);
    const DrawSkiaStyle& style = PaletteContext::drawingStyle();
    const QColor highlight = g_customApplication->highlightColor().toRgb();
    const long long t = frame * 1000000 / std::max(1, fps);
    const int playheadX = frameX(sideBarWidth, scrollX, frame, w);
    {
        QPainter painter(surface);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(surface->rect(), QColor::fromRgba(style.backgroundColor));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.scale(ratio, ratio);

        drawTimeline->setXSiderBarSize(sideBarWidth);
        drawTimeline->setYHeaderSize(headerHeight);
        drawTimeline->setYPanelSize(panelTrackHeight);
        drawTimeline->setYAudioSize(audioTrackHeight);
        m_previewsPending = drawTimeline->draw(style, &painter, project, V, H, scrollX, scrollY, zoom, ratio, true);
        for (const QRect& box : dropIndicators)
            drawBox(painter, box, highlight);
        drawTimeline->drawHeader(style, &painter, project, V, scrollX, zoom, t);
        if (markerLineX > 0) {
            QColor colour = highlight;
            colour.setAlphaF(0.6667f);
            painter.setPen(QPen(colour, 1));
            painter.drawLine(QLineF(markerLineX, 0, markerLineX, height()));
        }
        drawTimeline->drawSideBar(style, &painter, project, V, scrollY, ratio, true);
        if (playheadX >= sideBarWidth && playheadX < V) {
            const double x = playheadX;
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(playheadColor(), 1));
            painter.drawLine(QLineF(x, 0, x, height()));
            QPainterPath head;
            head.moveTo(x - 6, 0);
            head.lineTo(x + 6, 0);
            head.lineTo(x + 6, 7);
            head.lineTo(x, 20);
            head.lineTo(x + 1, 20);
            head.lineTo(x - 6, 7);
            head.closeSubpath();
            QLinearGradient gradient(QPointF(x - 6, 0), QPointF(x + 6, 0));
            gradient.setColorAt(0, QColor(240, 40, 40));
            gradient.setColorAt(1, QColor(180, 10, 10));
            gradient.setSpread(QGradient::PadSpread);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.fillPath(head, gradient);
            painter.setRenderHint(QPainter::Antialiasing, false);
            QColor grip(50, 50, 50);
            grip.setAlphaF(0.2353f);
            painter.setPen(QPen(grip, 2));
            painter.drawLine(QLineF(x - 3, 2, x - 3, 7));
            painter.drawLine(QLineF(x, 2, x, 9));
            painter.drawLine(QLineF(x + 3, 2, x + 3, 7));
        }
        drawTimeline->drawCorner(style, &painter, t, fps);
        if (trackDropMarker.isValid())
            drawBox(painter, trackDropMarker, highlight);
    }
    QPainter screen(this);
    screen.setRenderHint(QPainter::Antialiasing);
    QImage view(surface->constBits(), surface->width(), surface->height(), surface->bytesPerLine(),
                surface->format());
    view.setDevicePixelRatio(ratio);
    screen.drawImage(contentsRect().topLeft(), view);
    if (m_previewsPending)
        QTimer::singleShot(kDelayedRefreshMs, palette, &QPanelTimelinePaletteWidget::delayedUpdateUI);
}
