/*
 * Turns tablet and mouse events on a view's window into press, move and release calls on the view.
 * An event filter converts each event into one sample in device pixels, and the sample handler
 * records the pen values, checks the bounds and asks the throttle whether a move goes through. The
 * press flag, the held-back flag and the throttle's press time change together: a counted down
 * sets up all three, an up clears them. The mixin at the end owns the filter and passes the
 * interval and clock to it as well as to a throttle of its own.
 */
#include "UI/Workspaces/BaseTabletWidget.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "Core/Log.h"
#include "UI/Workspaces/QBaseGLWidget.h"

#include <QMouseEvent>
#include <QTabletEvent>
#include <QWidget>
#include <QWindow>

#include <chrono>

// The steady clock counts from an arbitrary start and never steps back, so only differences
// between two readings mean anything.
TabletClock defaultTabletClock() {
    return [] {
        return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    };
}

void TabletMoveThrottle::press() {
    // Clearing first means that a press made with an interval of 0 leaves no press time behind,
    // and deliverMove() then lets its moves through. An interval set later in that press takes
    // effect at the next one.
    m_pressTime.reset();
    if (m_minInterval != 0) {
        m_pressTime = m_clock ? m_clock() : 0;
        // The mark is kept relative to the press, so 0 is the press itself and the first move must
        // also wait a full interval.
        m_lastMoveTime = 0;
    }
}

bool TabletMoveThrottle::deliverMove() {
    if (!m_pressTime)
        return true;
    // With an interval of 16 and a press at 1000, a move at 1010 is refused (10 - 0 < 16), one at
    // 1016 passes and sets the mark to 16, one at 1030 is refused (30 - 16 = 14) and one at 1032
    // passes.
    const int64_t elapsed = (m_clock ? m_clock() : 0) - *m_pressTime;
    if (elapsed - m_lastMoveTime < m_minInterval)
        return false;
    m_lastMoveTime = elapsed;
    return true;
}

// ---------------------------------------------------------------- handler

TabletEventHandler::TabletEventHandler(BaseTabletWidget* view, QWindow* window, TabletClock clock)
    : m_view(view), m_window(window), m_throttle(std::move(clock)) {
    logStream() << "TabletEventHandler::TabletEventHandler\n";
    logStream() << "winIdWindow " << (window ? window->winId() : 0) << "\n";
    logStream() << "m_view " << view << "\n";
    logStream() << "m_window " << window << "\n";
    // The window is kept as a plain pointer and used again in the destructor, so it has to outlive
    // this handler. A null window leaves the handler without events, though handleSample() can
    // still be called directly.
    if (m_window)
        m_window->installEventFilter(this);
    logStream() << "TabletEventHandler::TabletEventHandler END\n";
}

TabletEventHandler::~TabletEventHandler() {
    if (m_window)
        m_window->removeEventFilter(this);
}

void TabletEventHandler::handleSample(const Sample& sample, float boundsWidth, float boundsHeight) {
    ViewportBase* view = m_view;
    const float x = float(sample.position.x()), y = float(sample.position.y());
    const int repeats = sample.kind == SampleDown ? 2 : 1;
    // The pen's values reach the record for every sample, dropped or not;
    // a down starts them afresh, so the previous values equal the current.
    for (int i = 0; i < repeats; ++i) {
        view->setTabletPressure(sample.pressure);
        view->setTabletRotation(sample.rotation);
        view->setTabletTilt(sample.tiltX, sample.tiltY);
    }
    switch (sample.kind) {
    case SampleDown:
        // The far edges are exclusive: in a view 1600 wide, x = 1599 counts and x = 1600 does not.
        // Returning here leaves the press state untouched, so the moves that follow are handled as
        // hovering.
        if (x < 0.0f || y < 0.0f || x >= boundsWidth || y >= boundsHeight)
            return;
        m_throttle.press();
        m_pressed = true;
        m_moveHeldBack = false;
        view->setMouseLeft(sample.button == Qt::LeftButton);
        view->setMouseRight(sample.button == Qt::RightButton);
        // Any button other than left or right counts as the middle one, so exactly one of the
        // three flags is set during a press.
        view->setMouseMiddle(sample.button != Qt::LeftButton && sample.button != Qt::RightButton);
        view->setCurentMousePos(x, y, true);
        view->setPressMousePos(x, y);
        view->setCurentMousePos(x, y, true);
        view->mousePressEvent();
        if (m_window)
            m_window->requestActivate();
        return;
    case SampleUp:
        // Without a counted down the view gets no release; only the pen values above were
        // recorded.
        if (m_pressed) {
            // This has to run before the flags are cleared, so that the view still sees the button
            // held while it takes the last move.
            if (m_moveHeldBack) {
                view->setCurentMousePos(x, y, true);
                view->mouseMoveEvent();
            }
            view->setMouseLeft(false);
            view->setMouseMiddle(false);
            view->setMouseRight(false);
            view->setCurentMousePos(x, y, true);
            view->mouseReleaseEvent();
        }
        m_pressed = false;
        m_moveHeldBack = false;
        m_throttle.release();
        return;
    case SampleMove:
        // Outside a press the throttle has no press time and accepts the move, so hovering reaches
        // the view at full rate.
        if (!m_throttle.deliverMove()) {
            m_moveHeldBack = m_pressed;
            return;
        }
        m_moveHeldBack = false;
        view->setCurentMousePos(x, y, true);
        view->mouseMoveEvent();
        return;
    }
}

bool TabletEventHandler::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || !m_window)
        return false;
    // Qt gives the window size in logical pixels while samples are in device pixels; a window 800
    // wide at a ratio of 2 has a bound of 1600.
    const float ratio = float(m_window->devicePixelRatio());
    const float boundsWidth = float(m_window->width()) * ratio;
    const float boundsHeight = float(m_window->height()) * ratio;
    Sample sample;
    switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
        auto* tablet = static_cast<QTabletEvent*>(event);
        // The pen end is set before the sample is handled, so the press already reaches the view
        // with the right tip.
        m_view->setStylusType(tablet->pointerType() == QPointingDevice::PointerType::Eraser
                                  ? BaseTabletWidget::StylusEraser
                                  : BaseTabletWidget::StylusPen);
        Application* app = Application::current();
        // Without an application or its preferences the pen is read with a default offset.
        const ApplicationPreferences* prefs = app ? app->preferences() : nullptr;
        const G3D::Vector2 offset = prefs ? prefs->tabletDriverOffset() : G3D::Vector2();
        const QBaseGLWidget::TabletSample pen =
            QBaseGLWidget::tabletSample(tablet->position(), tablet->pressure(), tablet->rotation(), tablet->xTilt(),
                                        tablet->yTilt(), ratio, offset.x, offset.y);
        sample.kind = event->type() == QEvent::TabletPress     ? SampleDown
                      : event->type() == QEvent::TabletRelease ? SampleUp
                                                               : SampleMove;
        // The pen is always reported as the left button, whichever barrel button is held.
        sample.button = Qt::LeftButton;
        sample.position = pen.position;
        sample.pressure = sample.kind == SampleUp ? 0.0f : pen.pressure;
        sample.rotation = pen.rotation;
        sample.tiltX = pen.tiltX;
        sample.tiltY = pen.tiltY;
        handleSample(sample, boundsWidth, boundsHeight);
        // Handled here: the view's own tablet handler and the mouse event Qt
        // would make from an unaccepted one would take it a second time.
        tablet->accept();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        sample.kind = event->type() == QEvent::MouseButtonPress     ? SampleDown
                      : event->type() == QEvent::MouseButtonRelease ? SampleUp
                                                                    : SampleMove;
        // For a move Qt reports no button here, which does no harm because only a down reads this
        // field.
        sample.button = mouse->button();
        sample.position = QBaseGLWidget::mouseDevicePosition(mouse->position(), ratio);
        // A plain mouse has full pressure while a button is down.
        sample.pressure = sample.kind == SampleUp || mouse->buttons() == Qt::NoButton ? 0.0f : 1.0f;
        if (sample.kind == SampleDown)
            sample.pressure = 1.0f;
        handleSample(sample, boundsWidth, boundsHeight);
        // Unlike tablet events, mouse events are passed on, so Qt goes on delivering them to the
        // window.
        return false;
    }
    default:
        return false;
    }
}

MacTabletEventHandler::MacTabletEventHandler(BaseTabletWidget* view, QWindow* window, TabletClock clock)
    : m_handler(std::make_unique<TabletEventHandler>(view, window, std::move(clock))) {}

MacTabletEventHandler::~MacTabletEventHandler() = default;

void MacTabletEventHandler::setMinInterval(int ms) {
    m_handler->setMinInterval(ms);
}

int MacTabletEventHandler::minInterval() const {
    return m_handler->minInterval();
}

// ---------------------------------------------------------------- mixin

BaseTabletWidget::BaseTabletWidget() : m_clock(defaultTabletClock()) {}

BaseTabletWidget::~BaseTabletWidget() = default;

void BaseTabletWidget::startTabletEventHandler(QWidget* widget, QWindow* window) {
    Application* app = Application::current();
    const ApplicationPreferences* prefs = app ? app->preferences() : nullptr;
    // Without preferences the Cocoa value is assumed, so the handler starts by default.
    const int support = prefs ? int(prefs->tabletDriverSupport()) : int(TabletDriverSupportCocoa);
    logStream() << "BaseTabletWidget::startTabletEventHandler() " << support << "\n";
    if (support != int(TabletDriverSupportCocoa)) {
        stopTabletEventHandler();
        return;
    }
    // A running handler is kept even if another window is passed in; to move to a new window, call
    // stopTabletEventHandler() first.
    if (m_handler)
        return;
    QWindow* target = window ? window : (widget ? widget->windowHandle() : nullptr);
    if (!target)
        return;
    m_handler = std::make_unique<MacTabletEventHandler>(this, target, m_clock);
}

void BaseTabletWidget::stopTabletEventHandler() {
    logStream() << "BaseTabletWidget::stopTabletEventHandler() \n";
    // Destroying the handler takes its filter off the window; with none running this does nothing.
    m_handler.reset();
}

void BaseTabletWidget::setMinInterval(int ms) {
    m_throttle.setMinInterval(ms);
    if (m_handler)
        m_handler->setMinInterval(ms);
}

// The clock is copied rather than moved because up to three places need it, m_clock being the one
// a later handler is built with. Swap clocks between presses, since a press time taken from one
// clock can't be compared with another's reading.
void BaseTabletWidget::setTabletClock(TabletClock clock) {
    m_clock = clock;
    m_throttle.setClock(clock);
    if (m_handler)
        m_handler->handler()->setClock(clock);
}
