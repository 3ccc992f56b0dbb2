#include "UI/Palettes/QPanelThumbnailsScrollArea.h"

#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteContext.h"
#include "UI/Palettes/PaletteGeometry.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "App/Drawing/DrawSkiaStyle.h"
#include "App/Drawing/DrawSkiaThumbnails.h"
#include "App/Drawing/DrawSkiaThumbnailsMap.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/Palettes/QPanelThumbnailsPaletteWidget.h"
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

#include <cmath>

namespace {

const QColor kSeparator = QColor::fromRgba(0x2dc8c8c8);
constexpr int kThumbnailsRefreshMs = 200;

} // namespace

QPanelThumbnailsScrollArea::QPanelThumbnailsScrollArea(QPanelThumbnailsPaletteWidget* palette)
    : QPanelScrollAreaBase(palette), m_organiser(palette), m_miniMap(std::make_shared<DrawSkiaThumbnailsMiniMap>())
{
    setAcceptDrops(true);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
}

QPanelThumbnailsScrollArea::~QPanelThumbnailsScrollArea() = default;

int QPanelThumbnailsScrollArea::grouping() const
{
    return m_organiser->grouping();
}

void QPanelThumbnailsScrollArea::refreshPalette()
{
    m_organiser->updateUI();
}

void QPanelThumbnailsScrollArea::regenerateView()
{
    Project* project = openProject();
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    if (!project || !manager || project->panelCount() == 0)
        return;
    int available = width();
    if (m_organiser->miniMapActive())
        available = width() - int(m_organiser->miniMapRatio() * float(width()));
    PanelGridGeometry::layoutGrid(*project, *manager->utils(), available, m_organiser->widgetWidth(),
                                  m_organiser->widgetHeight(), m_organiser->grouping(), m_layout);
}

void QPanelThumbnailsScrollArea::resetView()
{
    m_layout.clear();
    m_firstVisible = m_lastVisible = -1;
    m_editingField = 0;
    m_editingPanelUuid.clear();
    m_groupPressed = false;
    m_miniMapDragging = false;
    m_rubberBand = false;
    m_pressedOnPanel = false;
    m_pressedIndex = -1;
    m_viewOffsetX = m_viewOffsetY = 0;
    m_lastGrouping = -1;
    m_lastWidgetWidth = m_lastWidgetHeight = 0;
    m_lastCurrent = m_lastFirstSelected = m_lastLastSelected = -1;
    m_anchorIndex = m_anchorOffset = -1;
    const QSignalBlocker blocker(m_scrollBar);
    m_scrollBar->setRange(0, 0);
    m_scrollBar->setValue(0);
}

void QPanelThumbnailsScrollArea::resizeEvent(QResizeEvent* event)
{
    m_scrollBar->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
    QPanelScrollAreaBase::resizeEvent(event);
}

namespace {
// The wheel's row before the first thumbnails are laid out.
constexpr int kWheelRowFallback = 20;
} // namespace

void QPanelThumbnailsScrollArea::wheelEvent(QWheelEvent* event)
{
    event->accept();
    int delta = 0;
    const QPoint pixels = event->pixelDelta();
    if (!pixels.isNull()) {
        if (pixels.y() == 0)
            return;
        delta = pixels.y();
    } else {
        // A notch moves the desktop's rows of a thumbnail's height, not a pixel.
        const int row = m_lastThumbnailHeight > 0 ? m_lastThumbnailHeight : kWheelRowFallback;
        delta = PaletteGeometry::wheelScrollPixels(QPoint(), event->angleDelta(), row,
                                                   PaletteGeometry::wheelScrollLines());
        if (delta == 0)
            return;
    }
    const int old = m_scrollBar->value();
    m_scrollBar->setValue(old - delta);
    if (m_rubberBand && m_scrollBar->value() != old) {
        m_rubberAnchor.ry() += old - m_scrollBar->value();
        updateDragOverlay(m_rubberPoint);
    }
}

int QPanelThumbnailsScrollArea::followSelection(int v, int contentHeight)
{
    Project* project = openProject();
    const int pitchY = m_organiser->widgetHeight() + PanelGridGeometry::kGap;
    const int h = height();
    const int count = int(m_layout.y.size());
    const std::string& currentUuid = project->currentPanelUuid();
    int playbackIndex = -2;
    if (QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget()) {
        WorkspaceGL* gl = workspace->gl();
        QCanvasViewWidget* view = gl ? gl->canvasViewWidget() : nullptr;
        QCanvasGLWidget* canvas = view ? view->activeGLWidget() : nullptr;
        if (canvas && canvas->playback())
            playbackIndex = canvas->playbackCurrentPanelIdx();
    }
    const auto& selection = project->currentSelectedPanelsUuids();
    const int editing = m_editingField != 0 ? project->panelIdx(m_editingPanelUuid) : -1;
    int c = editing, f = editing, l = editing;
    m_firstVisible = -1;
    m_lastVisible = -1;
    int anchor = -1;
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<::Panel> panel = project->panel(size_t(i));
        if (!panel)
            continue;
        if (c == -1) {
            const auto it = selection.find(panel->uuid());
            if (it != selection.end() && it->second) {
                if (f == -1)
                    f = i;
                l = i;
            }
            const bool isCurrent = playbackIndex == -2 ? panel->uuid() == currentUuid : i == playbackIndex;
            if (isCurrent)
                c = i;
        }
        const int y = m_layout.y[size_t(i)];
        if (m_firstVisible == -1 && y > v - pitchY)
            m_firstVisible = i;
        if (y <= v + h)
            m_lastVisible = i;
        if (anchor == -1 && y >= v)
            anchor = i;
    }
    if (f != -1 && l != -1) {
        auto yOf = [this](int i) { return m_layout.y[size_t(i)]; };
        if (m_lastFirstSelected == -1 || m_lastLastSelected == -1 || m_lastFirstSelected >= count ||
            m_lastLastSelected >= count) {
            v = yOf(f) - PanelGridGeometry::kMargin;
        } else if (c != -1 && c != m_lastCurrent) {
            if (yOf(c) < v + h - pitchY) {
                if (yOf(c) < v)
                    v = yOf(c) - PanelGridGeometry::kMargin;
            } else {
                v = yOf(c) + pitchY - h;
            }
        } else if (f == m_lastFirstSelected && l == m_lastLastSelected) {
            // Nothing moved: the user's scroll stays.
        } else if (yOf(l) > yOf(m_lastLastSelected) && yOf(l) >= v + h - pitchY) {
            v = yOf(l) + pitchY - h;
        } else if (yOf(f) < v && yOf(f) < yOf(m_lastFirstSelected)) {
            v = yOf(f) - PanelGridGeometry::kMargin;
        }
        m_lastCurrent = c;
        m_lastFirstSelected = f;
        m_lastLastSelected = l;
    }
    (void)contentHeight;
    m_anchorIndex = anchor;
    if (anchor != -1)
        m_anchorOffset = m_layout.y[size_t(anchor)] - v;
    return v;
}

void QPanelThumbnailsScrollArea::paintEvent(QPaintEvent*)
{
    m_firstVisible = m_lastVisible = -1;
    Project* project = openProject();
    if (!g_customApplication || !g_customApplication->currentWorkSpaceWidget() || !project ||
        project->panelCount() == 0)
        return;
    if (m_layout.y.size() != project->panelCount())
        regenerateView();
    if (m_layout.y.size() != project->panelCount())
        return;
    const int widgetW = m_organiser->widgetWidth();
    const int widgetH = m_organiser->widgetHeight();
    const int pitchY = widgetH + PanelGridGeometry::kGap;
    const int w = width();
    const int h = height();
    int v = m_scrollBar->value();
    const int contentHeight = m_layout.y.back() + pitchY;

    // Keep the first visible panel in place when the cells change.
    if (m_lastWidgetWidth != 0 && m_lastWidgetHeight != 0 &&
        (widgetW != m_lastWidgetWidth || widgetH != m_lastWidgetHeight || grouping() != m_lastGrouping) &&
        m_anchorIndex != -1) {
        logStream() << m_anchorIndex << " " << project->panelCount() << "\n";
        const int target = size_t(m_anchorIndex) < m_layout.y.size()
                               ? m_layout.y[size_t(m_anchorIndex)] - m_anchorOffset
                               : 9999999;
        const int m = contentHeight - h;
        v = m > 0 && target >= m ? m : target;
    }
    m_lastGrouping = grouping();
    m_lastWidgetWidth = widgetW;
    m_lastWidgetHeight = widgetH;

    v = followSelection(v, contentHeight);
    {
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setRange(0, std::max(0, int(contentHeight - (h - 4))));
        m_scrollBar->setPageStep(h - 4);
        m_scrollBar->setValue(v);
    }
    v = m_scrollBar->value();
    m_viewOffsetX = 0;
    m_viewOffsetY = v;
    if (m_editingField != 0)
        updateEditingTextFieldGeo(project->panelIdx(m_editingPanelUuid));

    createSkiaSurface();
    QImage* surface = this->surface();
    if (!surface)
        return;
    const float ratio = QCustomApplication::devicePixelRatio(this);
    const DrawSkiaStyle& style = PaletteContext::drawingStyle();
    const int thumbW = m_organiser->thumbnailWidth();
    const int thumbH = m_organiser->thumbnailHeight();
    bool missing = false;
    {
        QPainter painter(surface);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(surface->rect(), QColor::fromRgba(style.backgroundColor));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.scale(ratio, ratio);

        const int groups = int(m_layout.groupHeaderY.size());
        auto bandTop = [&](int i) { return i < groups ? m_layout.groupHeaderY[size_t(i)] - v - 25 : h; };
        for (int i = 1; i <= groups; ++i) {
            if (i % 2 == 0)
                painter.fillRect(QRect(QPoint(0, bandTop(i - 1)), QPoint(w - 10, bandTop(i))),
                                 QColor::fromRgba(style.backgroundLightColor));
            if (bandTop(i - 1) != 0) {
                painter.setPen(kSeparator);
                painter.drawLine(0, bandTop(i - 1), w - 10, bandTop(i - 1));
            }
        }
        QFont font = style.typefaceRegular;
        font.setPixelSize(12);
        font.setHintingPreference(QFont::PreferFullHinting);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(style.textColor));
        painter.setRenderHint(QPainter::TextAntialiasing);
        for (int i = 0; i < groups && size_t(i) < m_layout.groupTitles.size(); ++i)
            painter.drawText(5, m_layout.groupHeaderY[size_t(i)] - 9 - v,
                             QString::fromStdString(m_layout.groupTitles[size_t(i)]));

        DrawSkiaThumbnails::Settings settings;
        settings.showThumbnail = m_organiser->showFlag(QPanelPaletteWidgetBase::ShowThumbnails);
        settings.showName = m_organiser->showFlag(QPanelPaletteWidgetBase::ShowTitle);
        settings.showInfo = m_organiser->showFlag(QPanelPaletteWidgetBase::ShowInfo);
        settings.showAction = m_organiser->showFlag(QPanelPaletteWidgetBase::ShowAction);
        settings.showDialogue = m_organiser->showFlag(QPanelPaletteWidgetBase::ShowDialogue);
        settings.showCamera = m_organiser->showFlag(QPanelPaletteWidgetBase::ShowCamera);
        settings.showNotes = m_organiser->showFlag(QPanelPaletteWidgetBase::ShowNotes);
        const ApplicationPreferences* prefs = g_customApplication->preferences();
        settings.showDevelopmentFeatures = prefs && prefs->showDevelopmentFeatures();
        if (thumbW != m_lastThumbnailWidth || thumbH != m_lastThumbnailHeight)
            m_thumbnails->clearPanelThumbanailPreviews();
        const std::string currentUuid = project->currentPanelUuid();
        const auto& selection = project->currentSelectedPanelsUuids();
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = m_firstVisible; i >= 0 && i <= m_lastVisible && size_t(i) < project->panelCount(); ++i) {
            std::shared_ptr<::Panel> panel = project->panel(size_t(i));
            if (!panel)
                continue;
            const auto it = selection.find(panel->uuid());
            const bool selected = it != selection.end() && it->second;
            missing |= m_thumbnails->drawPanel(&painter, panel, project, settings, style, panel->uuid() == currentUuid,
                                               selected, ratio, m_layout.x[size_t(i)], m_layout.y[size_t(i)] - v,
                                               widgetW, widgetH, thumbW, thumbH);
        }
        if (m_organiser->miniMapActive()) {
            const int mw = miniMapWidth();
            m_miniMap->drawMiniMap(&painter, project, m_layout.x, m_layout.y, m_layout.groupStart, w - 10, h, v,
                                   w - 10 - mw, 0, mw, h, widgetW, widgetH);
        }
    }
    QPainter screen(this);
    screen.setRenderHint(QPainter::Antialiasing);
    QImage view(surface->constBits(), surface->width(), surface->height(), surface->bytesPerLine(),
                surface->format());
    view.setDevicePixelRatio(ratio);
    screen.drawImage(contentsRect().topLeft(), view);
    if (missing) {
        logStream() << "delayedUpdateUI required\n";
        QTimer::singleShot(kThumbnailsRefreshMs, m_organiser, &QPanelThumbnailsPaletteWidget::delayedUpdateUI);
    }
    m_lastThumbnailWidth = thumbW;
    m_lastThumbnailHeight = thumbH;
}

// ---- Mini map ----------------------------------------------------------------------

int QPanelThumbnailsScrollArea::miniMapWidth() const
{
    return int(m_organiser->miniMapRatio() * float(width() - 10));
}

void QPanelThumbnailsScrollArea::mapOffset(const QPoint& from, const QPoint& to)
{
    if (from == to)
        return;
    const int w = width(), h = height(), v = m_scrollBar->value(), mw = miniMapWidth();
    const int cellH = m_organiser->widgetHeight();
    const int a = m_miniMap->mapToViewY(m_layout.y, w - 10, h, v, 0, mw, h, cellH, from.y(), true);
    const int b = m_miniMap->mapToViewY(m_layout.y, w - 10, h, v, 0, mw, h, cellH, to.y(), true);
    m_scrollBar->setValue(v + b - a);
    update();
}

void QPanelThumbnailsScrollArea::mousePressEvent(QMouseEvent* event)
{
    m_miniMapDragging = false;
    const QPoint pos = event->position().toPoint();
    const int w = width(), h = height();
    const bool onMap = m_organiser->miniMapActive() && !m_layout.y.empty() &&
                       pos.x() >= w - int(m_organiser->miniMapRatio() * float(w)) && pos.x() <= w - 1 &&
                       pos.y() >= 0 && pos.y() < h;
    if (!onMap) {
        QPanelScrollAreaBase::mousePressEvent(event);
        return;
    }
    const int v = m_scrollBar->value(), mw = miniMapWidth();
    const int cellH = m_organiser->widgetHeight();
    // Outside the window of the shown part: jump so that the point clicked is centred.
    if (!m_miniMap->insideViewWindowY(m_layout.y, w - 10, h, v, 0, mw, h, cellH, pos.y())) {
        m_scrollBar->setValue(v + m_miniMap->mapToViewY(m_layout.y, w - 10, h, v, 0, mw, h, cellH, pos.y(), true) -
                              h / 2);
        update();
    }
    m_miniMapDragging = true;
    m_lastMiniMapPoint = pos;
    event->accept();
}

void QPanelThumbnailsScrollArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_miniMapDragging) {
        QPanelScrollAreaBase::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    mapOffset(m_lastMiniMapPoint, pos);
    m_lastMiniMapPoint = pos;
    event->accept();
}

void QPanelThumbnailsScrollArea::mouseReleaseEvent(QMouseEvent* event)
{
    logStream() << "QPanelThumbnailsScrollArea::mouseReleaseEvent \n";
    if (m_miniMapDragging) {
        const QPoint pos = event->position().toPoint();
        mapOffset(m_lastMiniMapPoint, pos);
        m_lastMiniMapPoint = pos;
        m_rubberBand = false;
    }
    m_miniMapDragging = false;
    QPanelScrollAreaBase::mouseReleaseEvent(event);
}
