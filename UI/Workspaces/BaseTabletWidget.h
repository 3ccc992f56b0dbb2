#pragma once
// The pen input of the canvas and stage GL views. Every such view carries
// this mixin: the throttling of moves during a press (at most one move per
// minimum interval, measured from the press), and the tablet event handler
// that the workspace starts for the view it shows while the tablet-driver
// preference is 2. The handler is an event filter on the view's window: it
// turns Qt's tablet and mouse events into the view's input record and its
// press, move and release handlers by the sample rules below, and the
// view's own Qt mouse and tablet handlers then leave the input alone.
//
// Sample rules: a down counts only inside the view (x below width x scale,
// y below height x scale, device pixels); an up counts only after a counted
// down; an eraser tip switches the view to the eraser; moves during a press
// are delivered at most once per interval, their pressure, tilt and
// rotation reaching the record even when the position is dropped.
//
// Main thread only.

#include "App/Viewport/ViewportBase.h"

#include <QObject>
#include <QPointF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class QWindow;

class BaseTabletWidget;

// The clock of the move throttling, in milliseconds of a monotonic clock;
// tests hand in their own.
using TabletClock = std::function<int64_t()>;
TabletClock defaultTabletClock();

// The press state and interval of one throttled stream of moves.
class TabletMoveThrottle {
public:
    explicit TabletMoveThrottle(TabletClock clock = defaultTabletClock()) : m_clock(std::move(clock)) {}
    void setClock(TabletClock clock) { m_clock = std::move(clock); }
    void setMinInterval(int ms) { m_minInterval = ms; }
    int minInterval() const { return m_minInterval; }
    // Starts timing at a press when an interval is set.
    void press();
    void release() { m_pressTime.reset(); }
    bool timing() const { return m_pressTime.has_value(); }
    // Whether a move now is delivered; a delivered move becomes the mark.
    bool deliverMove();

private:
    TabletClock m_clock;
    int m_minInterval = 0;
    int64_t m_lastMoveTime = 0;
    std::optional<int64_t> m_pressTime;
};

// One event source per started view: the filter on its window.
class TabletEventHandler : public QObject {
public:
    enum SampleKind { SampleDown, SampleUp, SampleMove };
    struct Sample {
        SampleKind kind = SampleMove;
        Qt::MouseButton button = Qt::LeftButton;
        // Device pixels, y from the top.
        QPointF position;
        float pressure = 0.0f;
        // Radians counter-clockwise, as the input record keeps it.
        float rotation = 0.0f;
        float tiltX = 0.0f;
        float tiltY = 0.0f;
    };

    TabletEventHandler(BaseTabletWidget* view, QWindow* window, TabletClock clock = defaultTabletClock());
    ~TabletEventHandler() override;

    void setMinInterval(int ms) { m_throttle.setMinInterval(ms); }
    int minInterval() const { return m_throttle.minInterval(); }
    void setClock(TabletClock clock) { m_throttle.setClock(std::move(clock)); }
    bool pressed() const { return m_pressed; }
    // Applies the sample rules to one sample of a view of boundsWidth x
    // boundsHeight device pixels.
    void handleSample(const Sample& sample, float boundsWidth, float boundsHeight);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BaseTabletWidget* m_view = nullptr;
    QWindow* m_window = nullptr;
    TabletMoveThrottle m_throttle;
    bool m_pressed = false;
    // A move of the press was dropped by the interval; the up hands its
    // position on first, so a stroke ends where the pen left.
    bool m_moveHeldBack = false;
};

// The owner of a view's handler.
class MacTabletEventHandler {
public:
    MacTabletEventHandler(BaseTabletWidget* view, QWindow* window, TabletClock clock);
    ~MacTabletEventHandler();
    void setMinInterval(int ms);
    int minInterval() const;
    TabletEventHandler* handler() const { return m_handler.get(); }

private:
    std::unique_ptr<TabletEventHandler> m_handler;
};

class BaseTabletWidget : public ViewportBase {
public:
    // Pen end reported by the tablet: 0 pen, 1 eraser.
    enum StylusType { StylusPen = 0, StylusEraser = 1 };

    BaseTabletWidget();
    ~BaseTabletWidget() override;

    virtual void enterEvent() = 0;
    virtual void leaveEvent() = 0;
    virtual void setStylusType(StylusType type) = 0;

    // Starts the handler on window (or the widget's window) when the
    // tablet-driver preference is 2, else stops any.
    void startTabletEventHandler(QWidget* widget, QWindow* window);
    void stopTabletEventHandler();
    bool tabletEventHandlerRunning() const { return m_handler != nullptr; }
    MacTabletEventHandler* tabletEventHandler() const { return m_handler.get(); }
    // Throttling of moves during a press (0: every move is handled), for
    // the view's own mouse events and the handler alike.
    void setMinInterval(int ms);
    int minInterval() const { return m_throttle.minInterval(); }
    void setEnableTablet(bool enable) { ViewportBase::setEnableTablet(enable); }
    // For tests: the clock of the throttling, also of a handler started later.
    void setTabletClock(TabletClock clock);

protected:
    TabletMoveThrottle& moveThrottle() { return m_throttle; }

private:
    std::unique_ptr<MacTabletEventHandler> m_handler;
    TabletMoveThrottle m_throttle;
    TabletClock m_clock;
};
