/*
 * Lays the project's panels out in one scrolling row and paints those in view. Each paint reads
 * the scroll bar, moves the position to follow the edited, played or current panel, writes it
 * back, refills the layout arrays and draws through an off-screen image. Wheel, hand drag and
 * glide change the bar's value, which the next paint reads. The paint also stores the first cell
 * and its offset, from which a resize restores the position. After a hand drag, single-shot timers
 * carry the movement on until it runs out or something else moves the bar.
 */
#include "UI/Palettes/QPanelTimelineScrollArea.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/Drawing/DrawSkiaStyle.h"
#include "App/Drawing/DrawSkiaThumbnails.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/CustomCursors.h"
#include "UI/Palettes/PaletteContext.h"
#include "UI/Palettes/QPanelTimelinePaletteWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Delay before the palette refreshes after a paint that lacked a thumbnail.
constexpr int kTimelineRefreshMs = 200;
constexpr int kInertialStepMs = 10;

// The canvas view that plays the panels back, or null.
QCanvasGLWidget* activeCanvas()
{
    // Each link of this chain can be null, so callers must test the result before asking about
    // playback.
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    WorkspaceGL* gl = workspace ? workspace->gl() : nullptr;
    QCanvasViewWidget* view = gl ? gl->canvasViewWidget() : nullptr;
    return view ? view->activeGLWidget() : nullptr;
}

} // namespace

QPanelTimelineScrollArea::QPanelTimelineScrollArea(QPanelTimelinePaletteWidget* palette)
    : QPanelScrollAreaBase(palette), m_timelinePalette(palette)
{
    setAcceptDrops(true);
    drawPlusSymbol(true);
    // Owned by this widget through Qt's parent link. It sits in no layout, so resizeEvent has to
    // place it.
    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
}

QPanelTimelineScrollArea::~QPanelTimelineScrollArea() = default;

// Refreshes the whole palette, not just this row.
void QPanelTimelineScrollArea::refreshPalette()
{
    m_timelinePalette->updateUI();
}

// Cell k covers k * p to k * p + p. With p = 110 and m = 300, cell 4 covers 440 to 550: from g = 0
// the result is 250, its right edge at the view's edge; from g = 500 it is 440, its left edge at
// the start. The right-edge test comes second, so it decides when a cell is wider than the view.
int QPanelTimelineScrollArea::bringIntoView(int g, int k, int p, int m)
{
    g = std::min(g, k * p);
    if (g + m < k * p + p)
        g += (k * p + p) - (g + m);
    return g;
}

// Rounds the view's width up to whole cells and adds that to the first index, so a row starting
// inside a cell is still covered at the right. With g = 250, p = 110 and m = 300, first is 2 and
// last is 2 + 3 = 5. A count of 0 gives last = -1, and the caller's loop draws nothing.
void QPanelTimelineScrollArea::visibleRange(int g, int p, int m, int count, int& first, int& last)
{
    first = g < 1 || p <= 0 ? 0 : std::max(0, g / p);
    last = p <= 0 ? count - 1 : first + (m + p - 1) / p;
    last = std::min(last, count - 1);
}

// The steps depend on each other: following may change g, the visible range comes from g, and the
// bar's range must be in place before its value.
void QPanelTimelineScrollArea::paintEvent(QPaintEvent*)
{
    logStream() << "QPanelTimelineScrollArea::paintEvent\n";
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    // Drawn without the canvas views too: the strip shows the project, and
    // only the playback needs them.
    if (!g_customApplication || !g_customApplication->currentWorkSpaceWidget() || !project ||
        project->panelCount() == 0)
        return;
    const int count = int(project->panelCount());
    int g = m_scrollBar->value();
    int c = project->panelIdx(project->currentPanelUuid());
    std::shared_ptr<::Panel> current = project->currentPanel();
    QCanvasGLWidget* canvas = activeCanvas();
    if (canvas && canvas->playback()) {
        c = canvas->playbackCurrentPanelIdx();
        logStream() << "A playbackCurrentPanelIdx " << c << "\n";
        // An index outside the project leaves no current panel, so the row neither follows nor
        // highlights one.
        current = c >= 0 && c < count ? project->panel(size_t(c)) : nullptr;
    }
    const int tw = m_timelinePalette->thumbnailWidth();
    const int th = m_timelinePalette->thumbnailHeight();
    const int ww = m_timelinePalette->widgetWidth();
    const int wh = m_timelinePalette->widgetHeight();
    const int p = ww + kGap;
    const int m = width();

    // While a text field is open, its panel is brought into view on every paint. Otherwise a panel
    // is followed once, when its index changes, so the user can scroll away from it afterwards.
    const int editing = m_editingField != 0 ? project->panelIdx(m_editingPanelUuid) : -1;
    if (editing >= 0) {
        g = bringIntoView(g, editing, p, m);
        m_lastFollowed = editing;
    } else if (current && c != m_lastFollowed) {
        g = bringIntoView(g, c, p, m);
        m_lastFollowed = c;
    }
    m_scrollX = g;

    int first = 0;
    int last = 0;
    visibleRange(g, p, m, count, first, last);
    m_anchorIndex = first;
    m_firstVisible = first;
    m_lastVisible = last;

    m_viewOffsetX = g;
    m_viewOffsetY = 0;
    int n = count;
    // Snapping rounds the drawing offset up to a whole cell but leaves the scroll value alone: g =
    // 250 with p = 110 draws from 330, so cell 3 is the first one shown. The range grows by one
    // pitch to go with it.
    if (m_timelinePalette->thumbnailSnap()) {
        m_viewOffsetX = p > 0 ? p * int(std::ceil(double(g) / double(p))) : g;
        n = count + 1;
    }
    {
        // Painting must not set off the bar's own change signals. The range goes first because
        // setValue clamps to the range in force.
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setRange(0, std::max(0, p * n + kMargin - m));
        m_scrollBar->setPageStep(m);
        m_scrollBar->setValue(g);
    }
    if (editing >= 0)
        updateEditingTextFieldGeo(editing);

    // Cells outside the visible range keep -1. The others get row coordinates, before the view
    // offset is taken off.
    m_layout.x.assign(size_t(count), -1);
    m_layout.y.assign(size_t(count), -1);
    m_layout.groupStart.assign(size_t(count), -1);

    createSkiaSurface();
    QImage* surface = this->surface();
    if (!surface)
        return;
    const float ratio = QCustomApplication::devicePixelRatio(this);
    const DrawSkiaStyle& style = PaletteContext::drawingStyle();
    bool missing = false;
    {
        QPainter painter(surface);
        // Source mode replaces the old pixels, so a translucent background does not let the
        // previous frame show through.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(surface->rect(), QColor::fromRgba(style.backgroundColor));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.scale(ratio, ratio);
        painter.setRenderHint(QPainter::Antialiasing);

        DrawSkiaThumbnails::Settings settings;
        settings.showThumbnail = m_timelinePalette->showFlag(QPanelPaletteWidgetBase::ShowThumbnails);
        settings.showName = m_timelinePalette->showFlag(QPanelPaletteWidgetBase::ShowTitle);
        settings.showInfo = m_timelinePalette->showFlag(QPanelPaletteWidgetBase::ShowInfo);
        settings.showAction = m_timelinePalette->showFlag(QPanelPaletteWidgetBase::ShowAction);
        settings.showDialogue = m_timelinePalette->showFlag(QPanelPaletteWidgetBase::ShowDialogue);
        settings.showCamera = m_timelinePalette->showFlag(QPanelPaletteWidgetBase::ShowCamera);
        settings.showNotes = m_timelinePalette->showFlag(QPanelPaletteWidgetBase::ShowNotes);
        const ApplicationPreferences* prefs = g_customApplication->preferences();
        settings.showDevelopmentFeatures = prefs && prefs->showDevelopmentFeatures();
        // Previews made for another cell size are dropped. The initial -1 makes the first paint do
        // this too.
        if (tw != m_lastThumbnailWidth || th != m_lastThumbnailHeight)
            m_thumbnails->clearPanelThumbanailPreviews();

        const auto& selection = project->currentSelectedPanelsUuids();
        for (int i = first; i <= last; ++i) {
            const int x = i * p + kMargin;
            std::shared_ptr<::Panel> panel = project->panel(size_t(i));
            if (!panel)
                continue;
            const auto it = selection.find(panel->uuid());
            const bool selected = it != selection.end() && it->second;
            // The |= still calls drawPanel once missing is true; a short-circuiting || would leave
            // the remaining cells undrawn.
            missing |= m_thumbnails->drawPanel(&painter, panel, project, settings, style, panel == current, selected,
                                               ratio, x - m_viewOffsetX, kMargin, ww, wh, tw, th);
            // The first cell's left edge as a share of its width, negative when it is cut off.
            // Being relative, it still holds after the cells change size.
            if (i == first && ww > 0)
                m_anchorFraction = float(x - m_viewOffsetX) / float(ww);
            m_layout.x[size_t(i)] = x;
            m_layout.y[size_t(i)] = kMargin;
        }
        // Follows the last drawn cell, not the last panel. When more panels remain, this lies past
        // the right edge: with last = 5, p = 110 and g = 250 it is drawn at 664 - 250 = 414 in a
        // view 300 wide.
        m_plusX = p * (last + 1) + kMargin;
        m_plusY = kMargin;
        m_thumbnails->drawPlusSymbol(&painter, style, m_plusX - m_viewOffsetX, kMargin, ww, wh);
    }
    QPainter screen(this);
    screen.setRenderHint(QPainter::Antialiasing);
    // Wraps the surface's pixels without copying them, so the pixel ratio is set on this view and
    // the surface stays as it was.
    QImage view(surface->constBits(), surface->width(), surface->height(), surface->bytesPerLine(),
                surface->format());
    view.setDevicePixelRatio(ratio);
    screen.drawImage(contentsRect().topLeft(), view);
    m_thumbnailsPending = missing;
    if (missing) {
        logStream() << "delayedUpdateUI required\n";
        // The palette is the timer's context object, so the call is dropped if the palette is
        // destroyed first.
        QTimer::singleShot(kTimelineRefreshMs, m_timelinePalette, &QPanelTimelinePaletteWidget::delayedUpdateUI);
    }
    m_lastThumbnailWidth = tw;
    m_lastThumbnailHeight = th;
}

void QPanelTimelineScrollArea::wheelEvent(QWheelEvent* event)
{
    event->accept();
    int s = 0;
    const QPoint pixels = event->pixelDelta();
    // A purely sideways pixel scroll is accepted but moves nothing.
    if (pixels.x() != 0 && pixels.y() == 0)
        return;
    if (pixels.y() != 0) {
        s = pixels.y();
    } else {
        const QPoint angle = event->angleDelta();
        const long degreesX = std::lround(angle.x() / 8.0);
        const long degreesY = std::lround(angle.y() / 8.0);
        if (degreesX == 0 && degreesY == 0)
            return;
        // A wheel notch of 120 units is 15 degrees and gives s = 1. A turn of 40 units is 5
        // degrees, rounds to 0 and is dropped.
        s = int(std::lround(double(degreesY) / 15.0));
        if (s == 0)
            return;
    }
    const int old = m_scrollBar->value();
    m_scrollBar->setValue(old - s);
    // The rubber band's anchor moves with the cells under it. If the bar was already at its end,
    // nothing moved and the anchor stays.
    if (m_rubberBand && m_scrollBar->value() != old) {
        m_rubberAnchor.rx() += s;
        updateDragOverlay(m_rubberPoint);
    }
}

void QPanelTimelineScrollArea::resizeEvent(QResizeEvent* event)
{
    if (m_timelinePalette && m_scrollBar) {
        m_scrollBar->setGeometry(0, height() - kScrollBarHeight, width(), kScrollBarHeight);
    }
    // Before the first paint there is no first visible cell to keep.
    if (m_timelinePalette && m_scrollBar && m_lastThumbnailWidth != -1) {
        // Solves the stored fraction for the scroll value. With cell 2 at fraction -0.26 and w
        // growing from 100 to 200, the value is 420 + 52 + 4 = 476, which again cuts off 26
        // percent of the cell.
        const int w = m_timelinePalette->widgetWidth();
        // Rounded: truncating would creep the row by a pixel on every resize.
        m_scrollBar->setValue((w + kGap) * m_anchorIndex - int(std::lround(float(w) * m_anchorFraction)) + kMargin);
    }
    createSkiaSurface();
    QPanelScrollAreaBase::resizeEvent(event);
}

// ---------------------------------------------------------------- hand tool

void QPanelTimelineScrollArea::mousePressEvent(QMouseEvent* event)
{
    const bool projectOpen = g_customApplication && g_customApplication->project();
    if (isVisible() && projectOpen && m_timelinePalette->thumbnailTool() == PanelTimelineToolHand) {
        logStream() << "handToolPress\n";
        m_handDragging = true;
        m_handLastPosition = event->position().toPoint();
        event->accept();
        return;
    }
    QPanelScrollAreaBase::mousePressEvent(event);
}

void QPanelTimelineScrollArea::mouseMoveEvent(QMouseEvent* event)
{
    if (m_editingField != 0)
        return;
    const bool hand = m_timelinePalette->thumbnailTool() == PanelTimelineToolHand;
    int state = 0;
    if (hand) {
        const QPoint pointer = event->position().toPoint();
        state = rect().contains(pointer) ? 1 : 0;
        if (m_handDragging) {
            logStream() << "handToolMove\n";
            // Moving the pointer left gives a positive step, which scrolls right, so the row
            // sticks to the pointer. The last step becomes the glide's starting speed.
            const int step = m_handLastPosition.x() - pointer.x();
            m_scrollBar->setValue(m_scrollBar->value() + step);
            m_inertialVelocity = float(step);
            m_handLastPosition = pointer;
            event->accept();
            state = 2;
        }
    }
    // The application's cursor is touched on a change of state only, not on every move.
    if (state != m_cursorState && g_customApplication) {
        m_cursorState = state;
        CustomCursors& cursors = g_customApplication->cursors();
        if (state == 2)
            cursors.setHandCloseCursor();
        else if (state == 1)
            cursors.setHandOpenCursor();
        else
            cursors.setDefaultCursor();
    }
    // The hand tool bypasses the base strip's own move handling.
    if (hand)
        QFrame::mouseMoveEvent(event);
    else
        QPanelScrollAreaBase::mouseMoveEvent(event);
}

void QPanelTimelineScrollArea::mouseReleaseEvent(QMouseEvent* event)
{
    // Tests the running drag, not the tool, so a drag still ends here if the tool was switched
    // meanwhile.
    if (!m_handDragging) {
        QPanelScrollAreaBase::mouseReleaseEvent(event);
        return;
    }
    m_panelScrollStep = 0;
    if (m_editingField != 0)
        return;
    logStream() << "handToolRelease\n";
    m_handDragging = false;
    // Must equal the bar's value, or the first glide step takes it for someone else's move and
    // stops.
    m_inertialPosition = float(m_scrollBar->value());
    QTimer::singleShot(kInertialStepMs, this, &QPanelTimelineScrollArea::inertialScroll);
    event->accept();
}

void QPanelTimelineScrollArea::leaveEvent(QEvent* event)
{
    // The hand cursors are set for the whole application: they must not
    // stay once the pointer has left the row.
    if (!m_handDragging && m_cursorState != 0 && g_customApplication) {
        // Clearing the state lets the next move inside the row set the hand again. A running drag
        // keeps its closed hand.
        m_cursorState = 0;
        g_customApplication->cursors().setDefaultCursor();
    }
    QPanelScrollAreaBase::leaveEvent(event);
}

void QPanelTimelineScrollArea::inertialScroll()
{
    // Someone else moved the row meanwhile: the glide gives way.
    if (m_scrollBar->value() != int(m_inertialPosition))
        return;
    // Each step takes half a pixel off the speed. A last drag step of 3 from position 100 glides
    // through 102, 104, 106 and 107, then stops once the whole-pixel position no longer changes.
    m_inertialVelocity += m_inertialVelocity < 0.0f ? 0.5f : -0.5f;
    if (std::fabs(m_inertialVelocity) <= 0.01f)
        return;
    m_inertialPosition += m_inertialVelocity;
    if (int(m_inertialPosition) == m_scrollBar->value())
        return;
    // At either end the bar clamps this value, so the next step finds a mismatch and the glide
    // ends there.
    m_scrollBar->setValue(int(m_inertialPosition));
    QTimer::singleShot(kInertialStepMs, this, &QPanelTimelineScrollArea::inertialScroll);
}
