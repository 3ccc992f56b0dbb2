/*
 * Lays out up to four stage views with their toolbars in one widget and decides when they are
 * painted. The views share one renderer and one set of manipulators, so frames are drawn one view
 * after another in drawFrame. A layout change enters through setLayoutMode, which records the old
 * and new mode and hands over to updateUI; that blanks the views, moves the children and asks for
 * a real frame. Repaint requests go through updateGL into a zero-delay timer, and holdFrames and
 * releaseFrames can suspend the drawing. Settings are kept per workspace id, and the load and
 * reset calls change the mode without laying anything out.
 */
#include "UI/Workspaces/QStageViewWidget.h"

#include "App/App/Application.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/QCustomApplication.h"
#include "UI/QGLContextPlus.h"
#include "UI/Stage/StageLumbrelApp.h"
#include "UI/Stage/StageManipulators.h"
#include "UI/Workspaces/QStageGLWidget.h"
#include "UI/Workspaces/QStageViewToolbarWidget.h"
#include "UI/Workspaces/QWindowContainerWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/SettingsSession.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QResizeEvent>
#include <QSettings>
#include <QTimer>

namespace {

// Indexed by view number, like kDefaultCameras. The strings are the keys under which cameras are
// stored, so changing or reordering them detaches settings already saved.
const char* const kCameraKeys[] = {"primaryActiveCameraType", "secondaryActiveCameraType", "tertiaryActiveCameraType",
                                   "quaternaryActiveCameraType"};
// Panel, editing, front, top.
const int kDefaultCameras[] = {StageCameraPanel, StageCameraEdit, StageCameraFront, StageCameraTop};

// An id of "Draw" gives "UI/Draw/StageView/", so the layout mode ends up under
// UI/Draw/StageView/layoutMode.
QString stageViewSettingsGroup(const std::string& id) {
    return QStringLiteral("UI/") + QString::fromStdString(id) + QStringLiteral("/StageView/");
}

// Both corners are inclusive, as QRect takes them: corners(0, 0, 9, 31) is 10 wide and 32 high. An
// end that lies before its start gives an invalid rectangle, which updateUI relies on to skip a
// part that has no room.
QRect corners(int x1, int y1, int x2, int y2) {
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// The current workspace's panel, its stage loaded when needed; null when
// any link of the chain is missing.
bool workspaceHasStage() {
    auto* app = qobject_cast<QCustomApplication*>(QCoreApplication::instance());
    QWorkspaceWidget* ws = app ? app->currentWorkSpaceWidget() : nullptr;
    if (!ws || !Application::current() || !Application::current()->project())
        return false;
    std::shared_ptr<Panel> panel = ws->panel();
    return panel && panel->stage(true);
}

} // namespace

// Computes positions only and touches no widget. Each view sits under a 32 pixel toolbar, and a
// two pixel separator straddles the middle. Rectangles a layout doesn't use stay unset, so
// updateUI leaves those widgets where they were.
QStageViewWidget::Geometry QStageViewWidget::layoutGeometry(int layout, int w, int h) {
    Geometry g;
    const int hw = w / 2, hh = h / 2;
    switch (layout) {
    case LayoutSingle:
        g.views[0] = corners(0, 32, w - 1, h - 1);
        g.toolbars[0] = corners(0, 0, w - 1, 31);
        break;
    case LayoutVertical:
        // With w = 800, hw is 400: the left half covers columns 0 to 398, the separator 399 and
        // 400, the right half 401 to 799. An odd width of 801 gives the same numbers and leaves
        // column 800 to neither half.
        g.views[0] = corners(0, 32, hw - 2, h - 1);
        g.views[1] = corners(hw + 1, 32, 2 * hw - 1, h - 1);
        g.toolbars[0] = corners(0, 0, hw - 2, 31);
        g.toolbars[1] = corners(hw + 1, 0, 2 * hw - 1, 31);
        g.verticalSeparator = corners(hw - 1, 0, hw, h - 1);
        break;
    case LayoutHorizontal:
        g.views[0] = corners(0, 32, w - 1, hh - 2);
        // With h = 600, hh is 300: the separator takes rows 299 and 300, the lower toolbar 301 to
        // 332 and the lower view 333 to 599.
        g.views[1] = corners(0, hh + 33, w - 1, 2 * hh - 1);
        g.toolbars[0] = corners(0, 0, w - 1, 31);
        g.toolbars[1] = corners(0, hh + 1, w - 1, hh + 32);
        g.horizontalSeparator = corners(0, hh - 1, w - 1, hh);
        break;
    case LayoutQuad:
        g.views[0] = corners(0, 32, hw - 2, hh - 2);
        g.views[1] = corners(hw + 1, 32, 2 * hw - 1, hh - 2);
        g.views[2] = corners(0, hh + 33, hw - 2, 2 * hh - 1);
        g.views[3] = corners(hw + 1, hh + 33, 2 * hw - 1, 2 * hh - 1);
        g.toolbars[0] = corners(0, 0, hw - 2, 31);
        g.toolbars[1] = corners(hw + 1, 0, 2 * hw - 1, 31);
        g.toolbars[2] = corners(0, hh + 1, hw - 2, hh + 32);
        g.toolbars[3] = corners(hw + 1, hh + 1, 2 * hw - 1, hh + 32);
        g.verticalSeparator = corners(hw - 1, 0, hw, h - 1);
        g.horizontalSeparator = corners(0, hh - 1, w - 1, hh);
        break;
    default:
        break;
    }
    return g;
}

// The marker covers the bottom two rows of the active view's toolbar, so its numbers must move
// together with those in layoutGeometry. The single layout, and an active index the layout doesn't
// show, give a null rectangle, which hides the marker.
QRect QStageViewWidget::indicatorGeometry(int layout, int active, int w, int h) {
    const int hw = w / 2, hh = h / 2;
    const QRect left = corners(0, 30, hw - 2, 31), right = corners(hw + 1, 30, 2 * hw - 1, 31);
    switch (layout) {
    case LayoutVertical:
        return active == 0 ? left : active == 1 ? right : QRect();
    case LayoutHorizontal:
        return active == 0 ? corners(0, 30, w - 1, 31) : active == 1 ? corners(0, hh + 31, w - 1, hh + 32) : QRect();
    case LayoutQuad:
        switch (active) {
        case 0: return left;
        case 1: return right;
        case 2: return corners(0, hh + 31, hw - 2, hh + 32);
        case 3: return corners(hw + 1, hh + 31, 2 * hw - 1, hh + 32);
        default: return QRect();
        }
    default:
        return QRect();
    }
}

// An index outside 0 to 3 gives an empty string, not null, so the result can go straight into a
// string constructor.
const char* QStageViewWidget::cameraKey(int index) {
    return index >= 0 && index < 4 ? kCameraKeys[index] : "";
}

QStageViewWidget::QStageViewWidget(QWorkspaceWidget* workspace, QGLContextPlus* stageContext,
                                   std::shared_ptr<G3D::RenderDevice>& renderDevice, QWidget* parent)
    : QWidget(parent), m_workspace(workspace) {
    logStream() << "QStageViewWidget::QStageViewWidget\n";
    // Made before the loop because every view is handed the same two objects.
    m_renderer = std::make_shared<StageLumbrelApp>(nullptr);
    m_manipulators = std::make_shared<StageManipulators>();
    m_glWidgets.assign(4, nullptr);
    m_glContainerWidgets.assign(4, nullptr);
    m_toolbarWidgets.assign(4, nullptr);
    for (int i = 0; i < 4; ++i) {
        auto* view = new QStageGLWidget(stageContext, m_renderer, m_manipulators, renderDevice, this, workspace);
        view->setObjectName(QStringLiteral("GLWidgets[%1]").arg(i));
        // The native window is created here, before the container below wraps it. The view stays
        // hidden until updateChildrenVisibility shows those the layout needs.
        view->create();
        view->setFlags(Qt::FramelessWindowHint);
        view->setVisible(false);
        m_glWidgets[size_t(i)] = view;
        auto* container = new QWindowContainerWidget(view, this);
        container->setObjectName(QStringLiteral("GLContainerWidgets[%1]").arg(i));
        container->setAccessibleName(tr("Stage view %1").arg(i + 1));
        container->setFocusPolicy(Qt::WheelFocus);
        m_glContainerWidgets[size_t(i)] = container;
        m_toolbarWidgets[size_t(i)] = new QStageViewToolbarWidget(this, view);
    }
    m_verticalSeparator = new QWidget(this);
    m_verticalSeparator->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0);"));
    m_horizontalSeparator = new QWidget(this);
    m_horizontalSeparator->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0);"));
    m_activeViewIndicator = new QWidget(this);
    m_activeViewIndicator->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 192);"));
    m_activeViewIndicator->hide();
    m_frameTimer = new QTimer(this);
    // Single shot with no delay: it fires once when control is back in the event loop, so ten
    // updateGL calls in one handler cost one frame.
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setInterval(0);
    connect(m_frameTimer, &QTimer::timeout, this, &QStageViewWidget::drawFrame);
}

QStageViewWidget::~QStageViewWidget() {
    logStream() << "QStageViewWidget::~QStageViewWidget\n";
    // The containers never own their windows: the views go first, then the
    // widgets (children, deleted with this).
    for (QStageGLWidget*& view : m_glWidgets) {
        delete view;
        // Cleared at once because the other methods test these slots for null; a call arriving
        // while the remaining views are destroyed then skips the deleted one.
        view = nullptr;
    }
}

QStageGLWidget* QStageViewWidget::glWidget(int index) const {
    return index >= 0 && size_t(index) < m_glWidgets.size() ? m_glWidgets[size_t(index)] : nullptr;
}

QWindowContainerWidget* QStageViewWidget::containerWidget(int index) const {
    return index >= 0 && size_t(index) < m_glContainerWidgets.size() ? m_glContainerWidgets[size_t(index)] : nullptr;
}

QStageViewToolbarWidget* QStageViewWidget::toolbarWidget(int index) const {
    return index >= 0 && size_t(index) < m_toolbarWidgets.size() ? m_toolbarWidgets[size_t(index)] : nullptr;
}

void QStageViewWidget::resetUISettings(const std::string& id) {
    logStream() << "QStageViewWidget::resetUISettings " << stageViewSettingsGroup(id).toStdString() << "\n";
    // The layout falls back to single even without a stage, but the cameras and the views' own
    // settings are reset only when there is one. Nothing moves on screen until updateUI runs,
    // which sees the new mode as a change if it differs from the applied one.
    m_currentLayoutMode = LayoutSingle;
    if (!workspaceHasStage())
        return;
    for (int i = 0; i < 4; ++i)
        if (QStageGLWidget* view = glWidget(i)) {
            view->setActiveCameraType(StageCamera(kDefaultCameras[i]));
            view->resetUISettings(id);
        }
}

void QStageViewWidget::loadUISettings(const std::string& id) {
    logStream() << "QStageViewWidget::loadUISettings " << stageViewSettingsGroup(id).toStdString() << "\n";
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(stageViewSettingsGroup(id));
    m_currentLayoutMode = settings.value(QStringLiteral("layoutMode"), int(LayoutSingle)).toInt();
    for (int i = 0; i < 4; ++i)
        if (QStageGLWidget* view = glWidget(i)) {
            // The default applies per key: a view with no stored camera gets its entry from
            // kDefaultCameras, whatever the other views have stored.
            view->setActiveCameraType(
                StageCamera(settings.value(QLatin1String(kCameraKeys[i]), kDefaultCameras[i]).toInt()));
            view->loadUISettings(id);
        }
    settings.endGroup();
}

void QStageViewWidget::saveUISettings(const std::string& id) {
    logStream() << "QStageViewWidget::saveUISettings " << stageViewSettingsGroup(id).toStdString() << "\n";
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(stageViewSettingsGroup(id));
    settings.setValue(QStringLiteral("layoutMode"), m_currentLayoutMode);
    for (int i = 0; i < 4; ++i)
        if (QStageGLWidget* view = glWidget(i)) {
            settings.setValue(QLatin1String(kCameraKeys[i]), int(view->activeCameraType()));
            view->saveUISettings(id);
        }
    settings.endGroup();
    // Writes the values out now instead of leaving it to QSettings' own later write.
    settings.sync();
}

// Moves the active view back to the primary one when the new layout would hide it: going from quad
// with view 3 active to vertical makes view 0 active, while view 1 stays active.
void QStageViewWidget::setLayoutMode(LayoutMode mode) {
    // The outgoing mode is kept so that updateUI can tell a change from a plain refresh. Setting
    // the mode already in use makes the two equal, and no blank frame is drawn.
    m_appliedLayoutMode = m_currentLayoutMode;
    m_currentLayoutMode = mode;
    if (mode == LayoutSingle)
        m_currentActiveView = ActivePrimary;
    else if ((mode == LayoutVertical || mode == LayoutHorizontal) && m_currentActiveView >= 2)
        m_currentActiveView = ActivePrimary;
    updateUI();
}

void QStageViewWidget::setActiveView(ActiveView view) {
    m_currentActiveView = view;
    updateActiveViewIndicator();
}

void QStageViewWidget::setActiveView(QStageGLWidget* view) {
    if (!view)
        return;
    // The search starts at 1 with 0 as the fallback, so a view that isn't one of the four selects
    // the primary view.
    int index = 0;
    for (int i = 1; i < 4; ++i)
        if (glWidget(i) == view)
            index = i;
    m_currentActiveView = index;
    updateActiveViewIndicator();
}

bool QStageViewWidget::isActiveView(const QStageGLWidget* view) const {
    return view && activeGLWidget() == view;
}

QStageGLWidget* QStageViewWidget::activeGLWidget() const {
    return m_currentActiveView >= 0 && m_currentActiveView <= 3 ? glWidget(m_currentActiveView) : nullptr;
}

void QStageViewWidget::updateChildrenVisibility() {
    const int L = m_currentLayoutMode;
    for (int i = 0; i < 4; ++i) {
        // View 0 is always shown, view 1 in the split and quad layouts, views 2 and 3 in quad
        // only. The range test counts on LayoutVertical and LayoutQuad being the lowest and
        // highest of the layouts with several views.
        const bool shown = i == 0 || (i == 1 && L >= LayoutVertical && L <= LayoutQuad) || L == LayoutQuad;
        if (QStageGLWidget* view = glWidget(i))
            view->setVisible(shown);
        if (QWindowContainerWidget* c = containerWidget(i))
            c->setVisible(shown);
        if (QStageViewToolbarWidget* t = toolbarWidget(i))
            t->setVisible(shown);
    }
    m_verticalSeparator->setVisible(L == LayoutVertical || L == LayoutQuad);
    m_horizontalSeparator->setVisible(L == LayoutHorizontal || L == LayoutQuad);
}

void QStageViewWidget::updateActiveViewIndicator() {
    if (!m_activeViewIndicator)
        return;
    const QRect r = indicatorGeometry(m_currentLayoutMode, m_currentActiveView, width(), height());
    if (m_currentLayoutMode == LayoutSingle || !r.isValid()) {
        m_activeViewIndicator->hide();
        return;
    }
    m_activeViewIndicator->setGeometry(r);
    m_activeViewIndicator->show();
    // The marker overlaps the toolbar, a sibling widget, and would be covered by it if it were
    // lower in the stacking order.
    m_activeViewIndicator->raise();
}

void QStageViewWidget::updateUI() {
    logStream() << "QStageViewWidget::updateUI " << m_currentLayoutMode << " " << m_appliedLayoutMode << "\n";
    const bool changing = m_appliedLayoutMode != m_currentLayoutMode;
    if (changing) {
        // The empty frame costs a clear: drawn at once, before the views
        // take their new sizes.
        setPaintEmpty(true);
        // Called directly, since the timer could not fire before the geometry below has changed.
        // Visibility isn't updated yet, so this reaches the views that were on screen under the
        // old layout; if frames are held, it is only noted.
        drawFrame();
    }
    // A hidden widget skips this; showAll sets the children's visibility itself before showing.
    if (isVisible())
        updateChildrenVisibility();
    // The toolbars are refreshed only with a stage to read from, and the test itself may load that
    // stage.
    if (workspaceHasStage())
        for (QStageViewToolbarWidget* t : m_toolbarWidgets)
            if (t)
                t->updateUI();
    const Geometry g = layoutGeometry(m_currentLayoutMode, width(), height());
    for (int i = 0; i < 4; ++i) {
        if (g.views[i].isValid())
            if (QWindowContainerWidget* c = containerWidget(i))
                c->setGeometry(g.views[i]);
        if (g.toolbars[i].isValid())
            if (QStageViewToolbarWidget* t = toolbarWidget(i))
                t->setGeometry(g.toolbars[i]);
    }
    if (g.verticalSeparator.isValid())
        m_verticalSeparator->setGeometry(g.verticalSeparator);
    if (g.horizontalSeparator.isValid())
        m_horizontalSeparator->setGeometry(g.horizontalSeparator);
    updateActiveViewIndicator();
    if (changing) {
        // Lets the pending resize and show events reach the views before the real frame is
        // requested. User input stays queued, so no click or key acts on a half-finished layout.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        setPaintEmpty(false);
        updateGL();
        // Set last: from here on updateUI calls are plain refreshes until the mode changes again.
        m_appliedLayoutMode = m_currentLayoutMode;
    }
}

// Touches only the views the current mode shows, so the mode must be the same when the flag is
// cleared as when it was set.
void QStageViewWidget::setPaintEmpty(bool on) {
    const int L = m_currentLayoutMode;
    for (int i = 0; i < 4; ++i) {
        const bool shown = i == 0 || (i == 1 && L != LayoutSingle) || L == LayoutQuad;
        if (QStageGLWidget* view = glWidget(i); view && shown)
            view->setPaintEmpty(on);
    }
}

// Only asks for a frame; a request made while one is queued is absorbed by it.
void QStageViewWidget::updateGL() {
    if (!m_frameTimer->isActive())
        m_frameTimer->start();
}

bool QStageViewWidget::framePending() const {
    return m_frameTimer->isActive() || m_heldFrame;
}

// Holds nest: each call needs its own releaseFrames.
void QStageViewWidget::holdFrames() {
    ++m_framesHeld;
}

void QStageViewWidget::releaseFrames() {
    // The zero test comes first so that a surplus release can't take the count below zero. After
    // two holds and a frame asked for in between, the first release goes from 2 to 1 and returns;
    // the second reaches 0 and queues that frame.
    if (m_framesHeld == 0 || --m_framesHeld > 0 || !m_heldFrame)
        return;
    m_heldFrame = false;
    updateGL();
}

// For callers that need the frame now instead of at the next timer shot. Under a hold it stays
// pending.
void QStageViewWidget::drawPendingFrame() {
    if (framePending())
        drawFrame();
}

void QStageViewWidget::drawFrame() {
    // A direct call also uses up the queued request; without the stop the same frame would be
    // drawn again when the timer fired.
    m_frameTimer->stop();
    if (m_framesHeld > 0) {
        m_heldFrame = true;
        return;
    }
    // Counts passes, not views: a quad frame adds one, and a held frame adds nothing.
    ++m_framesDrawn;
    for (QStageGLWidget* view : m_glWidgets) {
        if (!view || !view->isVisible())
            continue;
        // The renderer reads the view it paints for from its parent.
        if (m_renderer)
            m_renderer->setParentWidget(view);
        view->updateGL();
    }
}

// Hidden views are passed over here, unlike in the forwarding methods below, which reach all the
// views whether shown or not.
void QStageViewWidget::updateUI_stageSelectionChanged() {
    for (QStageGLWidget* view : m_glWidgets)
        if (view && view->isVisible())
            view->updateUI_stageSelectionChanged();
    updateGL();
}

void QStageViewWidget::updateTransformMaipulator(bool repaint) {
    for (QStageGLWidget* view : m_glWidgets)
        if (view)
            view->updateTransformMaipulator();
    // Passing false lets a caller update the manipulators without asking for a frame.
    if (repaint)
        updateGL();
}

void QStageViewWidget::completeTool() {
    for (QStageGLWidget* view : m_glWidgets)
        if (view)
            view->completeTool();
}

void QStageViewWidget::forceRebuild() {
    for (QStageGLWidget* view : m_glWidgets)
        if (view)
            view->forceRebuild();
}

void QStageViewWidget::initializeGL() {
    for (QStageGLWidget* view : m_glWidgets)
        if (view)
            view->initializeGL();
}

void QStageViewWidget::deleteGL() {
    for (QStageGLWidget* view : m_glWidgets)
        if (view)
            view->deleteGL();
}

void QStageViewWidget::setEnableTablet(bool on) {
    for (QStageGLWidget* view : m_glWidgets)
        if (view)
            view->setEnableTablet(on);
}

void QStageViewWidget::setSwapInterval(QGLWindowSwapInterval interval) {
    for (QStageGLWidget* view : m_glWidgets)
        if (view)
            view->setSwapInterval(interval);
}

void QStageViewWidget::startTabletEventHandler() {
    for (QStageGLWidget* view : m_glWidgets)
        if (view)
            view->startTabletEventHandler(nullptr, view);
}

void QStageViewWidget::stopTabletEventHandler() {
    for (QStageGLWidget* view : m_glWidgets)
        if (view)
            view->stopTabletEventHandler();
}

// A refusal doesn't stop the round: the remaining views and then the widget itself are still asked
// to close, and the result is true only if all of them agreed.
bool QStageViewWidget::closeAll() {
    bool all = true;
    for (QStageGLWidget* view : m_glWidgets)
        if (view && !view->close())
            all = false;
    if (!close())
        all = false;
    return all;
}

void QStageViewWidget::showAll() {
    // Done before show because updateUI leaves the children's visibility alone while the widget is
    // hidden.
    updateChildrenVisibility();
    show();
}

// The views are hidden one by one because drawFrame tests each view's own visibility; once hidden
// they are left out of any frame still queued.
void QStageViewWidget::hideAll() {
    for (int i = 0; i < 4; ++i) {
        if (QStageGLWidget* view = glWidget(i))
            view->hide();
        if (QWindowContainerWidget* c = containerWidget(i))
            c->hide();
    }
    m_verticalSeparator->hide();
    m_horizontalSeparator->hide();
    hide();
}

bool QStageViewWidget::event(QEvent* e) {
    // Drops and keys that reach the container belong to the views; its own
    // geometry, paint and show events do not (a view's size is its own).
    bool views = true;
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // The event goes to the active view and then to QWidget as well, and counts as handled
        // only if both return true. Without an active view, QWidget's answer decides alone.
        if (QStageGLWidget* view = activeGLWidget())
            views = static_cast<QObject*>(view)->event(e);
        break;
    default:
        break;
    }
    const bool widget = QWidget::event(e);
    return views && widget;
}

void QStageViewWidget::resizeEvent(QResizeEvent* e) {
    logStream() << "QStageViewWidget::resizeEvent " << width() << " " << height() << "\n";
    // While hidden, the new size is not applied to the children; the next updateUI call reads the
    // current width and height.
    if (isVisible())
        updateUI();
    QWidget::resizeEvent(e);
}
