/*
 * Hosts the canvas GL window together with its toolbar, scroll bars and mini map, and keeps them
 * laid out and in step. updateUI is the hub: it asks layoutFor for the rectangles, applies them,
 * then refreshes the toolbar and the scroll bars. Scrolling runs the other way: a bar's value
 * becomes a pan in the workspace's canvas settings, or a panel offset in the split grid, and a
 * redraw follows. The GL container is a sibling of this view, not a child, so placing, showing,
 * hiding and deleting it are done by hand here.
 */
#include "UI/Workspaces/QCanvasViewWidget.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "Base/MacUtils.h"
#include "Core/Canvas.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/GuiThread.h"
#include "UI/QCustomApplication.h"
#include "UI/QGLContextPlus.h"
#include "UI/Workspaces/CanvasViewScrollMapping.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewMiniMapWidget.h"
#include "UI/Workspaces/QCanvasViewToolbarWidget.h"
#include "UI/Workspaces/QWindowContainerWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceCurrentSettings.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "Viewport/DrawGLCanvas.h"
#include "UI/SettingsSession.h"

#include <QCoreApplication>
#include <QLabel>
#include <QOpenGLContext>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSettings>

namespace {

// Indexed by QCanvasViewWidgetMode, so the order must follow the enum. The strings are also what
// saveUISettings writes and loadUISettings compares, so a renamed entry no longer matches settings
// already stored.
const char* const kModeNames[] = {"Default", "Split", "Animate", "Playback", "Paint"};

// The result ends in a slash so that a key can be appended directly: workspace "Edit" gives
// "UI/Edit/CanvasView/", and its mode is stored under "UI/Edit/CanvasView/mode".
QString canvasViewSettingsGroup(const std::string& workspaceId) {
    return QStringLiteral("UI/") + QString::fromStdString(workspaceId) + QStringLiteral("/CanvasView/");
}

// What the scroll bars map: the current panel's canvas under the current view.
struct ScrollQuantities {
    std::shared_ptr<Panel> panel;
    CanvasGLSettings* settings = nullptr;
    float aw = 0, ah = 0;
    bool exterior = false;
};

} // namespace

int QCanvasViewWidget::miniMapWidth(QCanvasViewWidgetMiniMapSize size) {
    switch (size) {
    case QCanvasViewMiniMapSmall:
        return 50;
    case QCanvasViewMiniMapLarge:
        return 100;
    default:
        return 70;
    }
}

// A mode outside 0 to 4 yields "Default" instead of reading past the table.
const char* QCanvasViewWidget::modeName(QCanvasViewWidgetMode mode) {
    return (mode >= 0 && mode <= 4) ? kModeNames[mode] : kModeNames[0];
}

// Only the split and playback modes have a layout of their own; the others share the single panel
// layout.
int QCanvasViewWidget::layoutModeFor(QCanvasViewWidgetMode mode) {
    switch (mode) {
    case QCanvasViewWidgetModeSplit:
        return CanvasGLWidgetLayoutSplit3x3;
    case QCanvasViewWidgetModePlayback:
        return CanvasGLWidgetLayoutPlayback;
    default:
        return CanvasGLWidgetLayoutSingle;
    }
}

// The ids are compared exactly, case included. Each result must be one of kModeNames, or
// loadUISettings would match nothing and leave the mode as it was.
const char* QCanvasViewWidget::defaultModeName(const std::string& workspaceId) {
    if (workspaceId == "Thumbnailing")
        return "Split";
    if (workspaceId == "Edit")
        return "Playback";
    return "Default";
}

// Pure arithmetic on the view's size, with no widget touched. The results are in the view's own
// coordinates, and a rectangle or flag that a branch does not set keeps Layout's default. The
// split branch comes first, so a split view gets its vertical bar whatever showScroll says, and
// only there is a mini map placed.
QCanvasViewWidget::Layout QCanvasViewWidget::layoutFor(int W, int H, bool split, bool showScroll,
                                                       QCanvasViewWidgetMiniMapMode miniMapMode,
                                                       QCanvasViewWidgetMiniMapSize miniMapSize) {
    Layout l;
    const int S = miniMapWidth(miniMapSize);
    if (split) {
        l.toolbar = QRect(0, -1, W, 33);
        // With W = 1000, H = 600 and a mini map 70 wide on the right, the container is 915 wide
        // from x = 0, the mini map starts at 915 and the bar at 985. On the left, the mini map
        // takes x = 0 to 69 and the container moves to 70 with the same width.
        if (miniMapMode == QCanvasViewMiniMapRight)
            l.container = QRect(0, 32, W - S - 15, H - 32);
        else if (miniMapMode == QCanvasViewMiniMapLeft)
            l.container = QRect(S, 32, W - S - 15, H - 32);
        else
            l.container = QRect(0, 32, W - 15, H - 32);
        l.vertical = QRect(W - 15, 32, 16, H - 32);
        l.verticalVisible = true;
        l.miniMapVisible = miniMapMode != QCanvasViewMiniMapHidden;
        if (miniMapMode == QCanvasViewMiniMapRight)
            l.miniMap = QRect(W - S - 15, 32, S, H - 32);
        else if (miniMapMode == QCanvasViewMiniMapLeft)
            l.miniMap = QRect(0, 32, S, H - 32);
    } else if (showScroll) {
        l.toolbar = QRect(0, -1, W, 33);
        // 47 is the 32 of the toolbar plus the 15 of the horizontal bar. For 1000 by 600 the
        // container is 985 by 553, the horizontal bar starts at y = 585 and the corner square sits
        // at (985, 585). The bars are 16 thick but reserve 15, so they reach one pixel past the
        // view's edge.
        l.container = QRect(0, 32, W - 15, H - 47);
        l.horizontal = QRect(0, H - 15, W - 15, 16);
        l.vertical = QRect(W - 15, 32, 16, H - 47);
        l.corner = QRect(W - 15, H - 15, 16, 16);
        l.horizontalVisible = l.verticalVisible = l.cornerVisible = true;
    } else {
        l.container = QRect(0, 32, W, H - 32);
        l.toolbar = QRect(0, 0, W, 32);
    }
    return l;
}

// The GL window's container gets this view's parent as its own parent, while the bars, toolbar and
// mini map become children of the view. The context is made current once only to log whether that
// works, and is released again straight away.
QCanvasViewWidget::QCanvasViewWidget(QWorkspaceWidget* workspace, QGLContextPlus* context, QWidget* parent)
    : QWidget(parent), m_workspace(workspace) {
    logStream() << "QCanvasViewWidget::QCanvasViewWidget\n";
    m_canvasGLWidget = new QCanvasGLWidget(context, nullptr, parent, workspace);
    m_canvasGLWidget->setObjectName(QStringLiteral("m_canvasGLWidget"));
    m_canvasGLWidget->setFlags(Qt::FramelessWindowHint);
    m_canvasGLContainerWidget = new QWindowContainerWidget(m_canvasGLWidget, parent);
    m_canvasGLContainerWidget->setObjectName(QStringLiteral("m_canvasGLContainerWidget"));
    m_canvasGLContainerWidget->setMinimumSize(1, 1);
    m_canvasGLContainerWidget->setAutoFillBackground(false);
    m_canvasGLContainerWidget->setFocusPolicy(Qt::WheelFocus);
    m_canvasGLWidget->hide();
    if (context) {
        const bool valid = context->makeCurrent(m_canvasGLWidget);
        logStream() << "canvasGLContextValid: " << (valid ? 1 : 0) << "\n";
        if (valid)
            context->doneCurrent(m_canvasGLWidget);
    }
    m_horizontalScrollBar = new QScrollBar(Qt::Horizontal, this);
    m_verticalScrollBar = new QScrollBar(Qt::Vertical, this);
    m_cornerSquare = new QLabel(QString(), this);
    m_cornerSquare->setStyleSheet(QStringLiteral("background-color: rgb(34, 34, 34)"));
    m_toolbar = new QCanvasViewToolbarWidget(this);
    m_miniMap = new QCanvasViewMiniMapWidget(this);
    m_miniMap->hide();
    // Queued: the zoom changes inside a frame, and the refresh lays out widgets.
    connect(m_canvasGLWidget, &QCanvasGLWidget::fitZoomChanged, this, &QCanvasViewWidget::updateUI,
            Qt::QueuedConnection);
    // These fire on every value change, including those made in code, which is why
    // updateScrollBars blocks the bars' signals while it sets them.
    connect(m_horizontalScrollBar, &QScrollBar::valueChanged, this, &QCanvasViewWidget::setHorizontalScrollBar);
    connect(m_verticalScrollBar, &QScrollBar::valueChanged, this, &QCanvasViewWidget::setVerticalScrollBar);
}

QCanvasViewWidget::~QCanvasViewWidget() {
    logStream() << "QCanvasViewWidget::~QCanvasViewWidget\n";
    // The container belongs to the view's parent, so Qt would not delete it along with the view.
    delete m_canvasGLContainerWidget;
}

// Writes the workspace's default mode into the stored settings only. The mode now shown stays
// until loadUISettings reads it back.
void QCanvasViewWidget::resetUISettings(const std::string& workspaceId) {
    logStream() << "QCanvasViewWidget::resetUISettings " << canvasViewSettingsGroup(workspaceId).toStdString() << "\n";
    SessionSettings session;
    QSettings& settings = session.get();
    settings.setValue(canvasViewSettingsGroup(workspaceId) + QStringLiteral("mode"),
                      QString::fromLatin1(defaultModeName(workspaceId)));
    m_canvasGLWidget->resetUISettings(workspaceId);
}

void QCanvasViewWidget::loadUISettings(const std::string& workspaceId) {
    logStream() << "QCanvasViewWidget::loadUISettings\n";
    SessionSettings session;
    QSettings& settings = session.get();
    const QString text = settings
                             .value(canvasViewSettingsGroup(workspaceId) + QStringLiteral("mode"),
                                    QString::fromLatin1(defaultModeName(workspaceId)))
                             .toString();
    // Text that matches no name leaves the current mode alone. Passing true makes the previous
    // mode equal to the loaded one, so the mode in use before loading cannot come back through
    // m_previousMode.
    for (int m = 0; m < 5; ++m)
        if (text == QLatin1String(kModeNames[m]))
            setMode(QCanvasViewWidgetMode(m), true);
    m_canvasGLWidget->loadUISettings(workspaceId);
}

void QCanvasViewWidget::saveUISettings(const std::string& workspaceId) {
    logStream() << "QCanvasViewWidget::saveUISettings " << canvasViewSettingsGroup(workspaceId).toStdString() << "\n";
    SessionSettings session;
    QSettings& settings = session.get();
    // Saved while playing (a layout switched during playback), the layout
    // keeps the view the user had, not the one playback lends it.
    QCanvasViewWidgetMode mode = m_mode;
    // Going from Split to Playback leaves m_previousMode at Split, so while playing "Split" is
    // saved. A Playback view that is not playing is saved as "Playback".
    if (mode == QCanvasViewWidgetModePlayback && m_canvasGLWidget->playback())
        mode = m_previousMode;
    settings.setValue(canvasViewSettingsGroup(workspaceId) + QStringLiteral("mode"),
                      QString::fromLatin1(modeName(mode)));
    m_canvasGLWidget->saveUISettings(workspaceId);
}

void QCanvasViewWidget::setMode(QCanvasViewWidgetMode mode, bool alsoPrevious) {
    logStream() << "QCanvasViewWidget::setMode " << int(mode) << "\n";
    MacUtils::printBacktrace();
    // The old mode has to be kept before m_mode is overwritten. saveUISettings relies on it during
    // playback. Setting the same mode twice makes both members equal, so the mode before that is
    // forgotten.
    m_previousMode = m_mode;
    m_mode = mode;
    if (alsoPrevious)
        m_previousMode = mode;
    m_canvasGLWidget->setLayoutMode(CanvasGLWidgetLayoutMode(layoutModeFor(mode)));
}

void QCanvasViewWidget::updateChildrenVisibility() {
    if (m_canvasGLWidget) {
        m_canvasGLWidget->setVisible(true);
        if (onGuiThread())
            m_canvasGLWidget->show();
    }
    m_canvasGLContainerWidget->setVisible(true);
}

void QCanvasViewWidget::updateUI() {
    logStream() << "QCanvasViewWidget::updateUI\n";
    if (isVisible())
        updateChildrenVisibility();
    if (!m_canvasGLContainerWidget) {
        m_horizontalScrollBar->hide();
        m_verticalScrollBar->hide();
        m_cornerSquare->hide();
        return;
    }
    // Without preferences, scroll bars are both shown and enabled.
    const CanvasPreferences* prefs = appCanvasPreferences();
    const bool split = CanvasSplitGrid::isSplit(m_canvasGLWidget->layoutMode());
    const bool showScroll = prefs ? prefs->showScroll() : true;
    const bool enableScroll = prefs ? prefs->enableScroll() : true;
    const Layout l = layoutFor(width(), height(), split, showScroll, m_miniMapMode, m_miniMapSize);
    // The container is a sibling placed in this view's coordinates; the view sits at its parent's origin.
    m_canvasGLContainerWidget->setGeometry(l.container.translated(pos()));
    m_horizontalScrollBar->setGeometry(l.horizontal);
    m_verticalScrollBar->setGeometry(l.vertical);
    m_cornerSquare->setGeometry(l.corner);
    m_horizontalScrollBar->setVisible(l.horizontalVisible);
    m_horizontalScrollBar->setEnabled(l.horizontalVisible && enableScroll);
    m_verticalScrollBar->setVisible(l.verticalVisible);
    m_verticalScrollBar->setEnabled(enableScroll);
    m_cornerSquare->setVisible(l.cornerVisible);
    m_toolbar->setGeometry(l.toolbar);
    m_miniMap->setGeometry(l.miniMap);
    m_miniMap->setVisible(l.miniMapVisible);
    m_toolbar->updateUI();
    if (l.miniMapVisible)
        m_miniMap->update();
    // With no bars on screen there is nothing to bring up to date.
    if (split || showScroll)
        updateScrollBars();
}

// Copies the current view into the bars: the panel offset in the split grid, otherwise the zoom
// and pan of the active panel. When there is nothing to map, both bars collapse to the range 0 to
// 0.
void QCanvasViewWidget::updateScrollBars() {
    Application* app = Application::current();
    Project* project = app ? app->project() : nullptr;
    WorkspaceGL* hub = m_canvasGLWidget->hub();
    std::shared_ptr<Panel> panel = m_canvasGLWidget->activePanel();
    // Without the blockers, setting a bar would call its slot as if the user had scrolled. In a
    // single view that would write the bar's whole-number position back as the pan and switch off
    // fit view.
    const QSignalBlocker hb(m_horizontalScrollBar), vb(m_verticalScrollBar);
    auto reset = [&] {
        m_horizontalScrollBar->setRange(0, 0);
        m_horizontalScrollBar->setValue(0);
        m_verticalScrollBar->setRange(0, 0);
        m_verticalScrollBar->setValue(0);
    };
    if (!project || !hub || !m_canvasGLWidget || !m_canvasGLContainerWidget->isVisible() || !panel) {
        reset();
        return;
    }
    if (CanvasSplitGrid::isSplit(m_canvasGLWidget->layoutMode())) {
        // An offset of -1 means the grid has no first panel to point at.
        if (m_canvasGLWidget->splitOffsetIdx() == -1) {
            reset();
            return;
        }
        const CanvasViewScrollMapping::Axis a =
            CanvasViewScrollMapping::splitAxis(int(project->panels().size()), m_canvasGLWidget->layoutModePanelCount(),
                                               m_canvasGLWidget->splitOffsetIdx());
        // The range must be set before the value, because a slider clamps its value to the range
        // it has at that moment: on a bar still at 0 to 0, a value of 12 would become 0 and stay
        // there after the range grew.
        m_verticalScrollBar->setRange(a.minimum, a.maximum);
        m_verticalScrollBar->setPageStep(a.pageStep);
        m_verticalScrollBar->setValue(a.value);
        return;
    }
    const CanvasGLSettings& s = hub->glWidgetCanvasGLSettings(currentWorkspaceUI());
    const bool loaded = panel->canvasLoaded();
    // A panel whose canvas is not loaded still reports a size, so the bars can be scaled before
    // loading.
    const float cw = float(loaded ? panel->canvas()->width() : panel->canvasWidth());
    const float ch = float(loaded ? panel->canvas()->height() : panel->canvasHeight());
    float aw = 0, ah = 0;
    s.canvasAxisAlignedSize(cw, ch, aw, ah);
    const CanvasPreferences* prefs = appCanvasPreferences();
    const bool exterior = prefs ? prefs->exteriorScroll() : true;
    const CanvasViewScrollMapping::Axis h =
        CanvasViewScrollMapping::scrollAxis(aw, float(m_canvasGLWidget->viewWidth()), s.zoom(), s.pan().x, exterior);
    const CanvasViewScrollMapping::Axis v =
        CanvasViewScrollMapping::scrollAxis(ah, float(m_canvasGLWidget->viewHeight()), s.zoom(), s.pan().y, exterior);
    m_horizontalScrollBar->setRange(h.minimum, h.maximum);
    m_horizontalScrollBar->setPageStep(h.pageStep);
    m_horizontalScrollBar->setValue(h.value);
    m_verticalScrollBar->setRange(v.minimum, v.maximum);
    m_verticalScrollBar->setPageStep(v.pageStep);
    m_verticalScrollBar->setValue(v.value);
}

// Common end of both scroll slots once the pan is stored. Fit view is switched off in the settings
// and on the toolbar button together, so the two agree. The hub and the active panel are used
// without a test here, so callers must have checked both.
void QCanvasViewWidget::afterScroll() {
    WorkspaceGL* hub = m_canvasGLWidget->hub();
    CanvasGLSettings& s = hub->glWidgetCanvasGLSettings(currentWorkspaceUI());
    s.setFitView(false);
    m_toolbar->setFitViewToolButtonChecked(false);
    m_canvasGLWidget->setCanvasMaskNeedsRebuild(m_canvasGLWidget->activePanel()->uuid());
    if (hub->canvasGLRenderer())
        hub->canvasGLRenderer()->setNeedsRefresh();
    m_canvasGLWidget->updateGL();
}

// Turns the bar position into a horizontal pan and leaves the vertical one as it is. The size,
// zoom and exterior flag must be the same inputs that updateScrollBars uses, or the bar would jump
// at the next refresh. Unlike the refresh, it needs a loaded canvas and otherwise does nothing.
void QCanvasViewWidget::setHorizontalScrollBar(int value) {
    WorkspaceGL* hub = m_canvasGLWidget->hub();
    std::shared_ptr<Panel> panel = m_canvasGLWidget->activePanel();
    if (!hub || !panel || !panel->canvasLoaded())
        return;
    CanvasGLSettings& s = hub->glWidgetCanvasGLSettings(currentWorkspaceUI());
    float aw = 0, ah = 0;
    s.canvasAxisAlignedSize(float(panel->canvas()->width()), float(panel->canvas()->height()), aw, ah);
    const CanvasPreferences* prefs = appCanvasPreferences();
    const float px = CanvasViewScrollMapping::panForValue(aw, float(m_canvasGLWidget->viewWidth()), s.zoom(), value,
                                                          prefs ? prefs->exteriorScroll() : true);
    s.setPan(G3D::Vector2(px, s.pan().y));
    afterScroll();
}

// The value has two meanings. In a split layout it is a panel index, so 12 brings up the project's
// panel 12; otherwise it is a position that becomes the vertical pan. A value with no panel behind
// it is ignored.
void QCanvasViewWidget::setVerticalScrollBar(int value) {
    logStream() << "QCanvasViewWidget::setVerticalScrollBar " << value << "\n";
    WorkspaceGL* hub = m_canvasGLWidget->hub();
    if (!hub)
        return;
    Application* app = Application::current();
    Project* project = app ? app->project() : nullptr;
    if (CanvasSplitGrid::isSplit(m_canvasGLWidget->layoutMode())) {
        std::shared_ptr<Panel> panel = project ? project->panel(size_t(value)) : nullptr;
        if (!panel)
            return;
        logStream() << "Set Panel " << value << " " << panel->name() << "\n";
        const int index = project->panelIdx(panel->uuid());
        if (index != -1) {
            m_canvasGLWidget->setSplitPanelOffsetIdx(index);
            // The offset is stored before either refresh. With a workspace the refresh goes
            // through setPanel using the panel it already has, so scrolling the grid does not
            // select another one. Without a workspace the GL window is updated directly.
            if (m_workspace) {
                m_workspace->setPanel(m_workspace->panel(), false, true, true, false);
            } else {
                m_canvasGLWidget->updateLayoutVisiblePanels(index);
                m_canvasGLWidget->updateGL();
            }
        }
        return;
    }
    std::shared_ptr<Panel> panel = m_canvasGLWidget->activePanel();
    if (!panel || !panel->canvasLoaded())
        return;
    CanvasGLSettings& s = hub->glWidgetCanvasGLSettings(currentWorkspaceUI());
    float aw = 0, ah = 0;
    s.canvasAxisAlignedSize(float(panel->canvas()->width()), float(panel->canvas()->height()), aw, ah);
    const CanvasPreferences* prefs = appCanvasPreferences();
    const float py = CanvasViewScrollMapping::panForValue(ah, float(m_canvasGLWidget->viewHeight()), s.zoom(), value,
                                                          prefs ? prefs->exteriorScroll() : true);
    s.setPan(G3D::Vector2(s.pan().x, py));
    afterScroll();
}

void QCanvasViewWidget::updateGL() {
    if (m_canvasGLWidget)
        m_canvasGLWidget->updateGL();
}

void QCanvasViewWidget::requestFrame() {
    if (m_canvasGLWidget)
        m_canvasGLWidget->requestFrame();
}

void QCanvasViewWidget::deleteGL() {
    if (m_canvasGLWidget)
        m_canvasGLWidget->deleteGL();
}

void QCanvasViewWidget::setPaintEmpty(bool on) {
    if (m_canvasGLWidget)
        m_canvasGLWidget->setPaintEmpty(on);
}

void QCanvasViewWidget::setEnableTablet(bool on) {
    if (m_canvasGLWidget)
        m_canvasGLWidget->setEnableTablet(on);
}

void QCanvasViewWidget::setSwapInterval(QGLWindowSwapInterval interval) {
    if (m_canvasGLWidget)
        m_canvasGLWidget->setSwapInterval(interval);
}

// The new mode shows only in a split layout, the one case where layoutFor places the mini map.
void QCanvasViewWidget::setMiniMapMode(QCanvasViewWidgetMiniMapMode mode) {
    m_miniMapMode = mode;
    updateUI();
}

void QCanvasViewWidget::setMiniMapSize(QCanvasViewWidgetMiniMapSize size) {
    m_miniMapSize = size;
    updateUI();
}

void QCanvasViewWidget::startTabletEventHandler() {
    if (m_canvasGLWidget)
        m_canvasGLWidget->startTabletEventHandler(nullptr, m_canvasGLWidget);
}

void QCanvasViewWidget::stopTabletEventHandler() {
    if (m_canvasGLWidget)
        m_canvasGLWidget->stopTabletEventHandler();
}

bool QCanvasViewWidget::closeAll() {
    // Both results are taken before they are combined. Joining the calls with && would leave the
    // view open whenever the window refused to close.
    const bool window = m_canvasGLWidget ? m_canvasGLWidget->close() : true;
    const bool view = close();
    return window && view;
}

void QCanvasViewWidget::showAll() {
    updateChildrenVisibility();
    show();
}

// Hiding the view does not reach the GL window or its container, since neither is its child, so
// they are hidden first.
void QCanvasViewWidget::hideAll() {
    if (m_canvasGLWidget) {
        m_canvasGLWidget->hide();
        m_canvasGLContainerWidget->hide();
    }
    hide();
}

bool QCanvasViewWidget::event(QEvent* e) {
    // Drops and keys that reach the view belong to the GL window; the view's
    // own geometry and paint events do not concern it.
    bool window = true;
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // QObject::event is public and virtual, so the cast allows the call whatever access the
        // window's class gives it, and still runs that class's own handler.
        if (m_canvasGLWidget)
            window = static_cast<QObject*>(m_canvasGLWidget)->event(e);
        break;
    default:
        break;
    }
    const bool widget = QWidget::event(e);
    // Both handlers see a forwarded event, and it counts as handled only if both say so. For other
    // events the flag stays true and the widget's answer decides.
    return window && widget;
}

void QCanvasViewWidget::resizeEvent(QResizeEvent* e) {
    logStream() << "QCanvasViewWidget::resizeEvent " << width() << " " << height() << "\n";
    // A hidden view skips the layout, because updateUI would also show the GL window. width() and
    // height() already give the new size here.
    if (isVisible())
        updateUI();
    QWidget::resizeEvent(e);
}
