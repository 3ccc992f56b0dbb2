// The tablet event handler's sample rules: downs only inside the view, ups
// only after a counted down, the eraser end, and the moves of a press
// throttled to one per interval from the press, on an injected clock.

#include "UI/Workspaces/BaseTabletWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWindow>

#include <string>
#include <vector>

namespace BaseTabletWidgetTestCases {

namespace {

// A view that records which handler ran and where the record stood.
class RecordingView : public BaseTabletWidget {
public:
    void mousePressEvent() override { calls.push_back("press " + position()); }
    void mouseMoveEvent() override { calls.push_back("move " + position()); }
    void mouseReleaseEvent() override { calls.push_back("release " + position()); }
    void mouseDoubleClickEvent() override { calls.push_back("double"); }
    void enterEvent() override {}
    void leaveEvent() override {}
    void setStylusType(StylusType type) override { stylus.push_back(int(type)); }

    std::string position() const {
        float x = 0, y = 0;
        curentMousePos(x, y);
        return std::to_string(int(x)) + "," + std::to_string(int(y));
    }
    std::vector<std::string> calls;
    std::vector<int> stylus;
};

using Sample = TabletEventHandler::Sample;

Sample sample(TabletEventHandler::SampleKind kind, float x, float y, float pressure = 1.0f,
              Qt::MouseButton button = Qt::LeftButton) {
    Sample s;
    s.kind = kind;
    s.position = QPointF(x, y);
    s.pressure = pressure;
    s.button = button;
    return s;
}

class TabletHandlerTest : public ::testing::Test {
protected:
    RecordingView view;
    QWindow window;
    int64_t now = 1000;
    TabletEventHandler handler{&view, &window, [this] { return now; }};
};

TEST_F(TabletHandlerTest, DownsCountOnlyInsideTheViewAndUpsOnlyAfterThem) {
    // A 100 x 50 view at scale 2: 200 x 100 device pixels.
    const struct {
        float x, y;
        bool pressed;
    } downs[] = {{199.5f, 99.5f, true}, {200, 10, false}, {10, 100, false}, {-1, 10, false}, {0, 0, true}};
    for (const auto& d : downs) {
        view.calls.clear();
        handler.handleSample(sample(TabletEventHandler::SampleDown, d.x, d.y), 200, 100);
        EXPECT_EQ(handler.pressed(), d.pressed) << d.x << "," << d.y;
        EXPECT_EQ(view.calls.size(), d.pressed ? 1u : 0u) << d.x << "," << d.y;
        handler.handleSample(sample(TabletEventHandler::SampleUp, d.x, d.y, 0.0f), 200, 100);
        EXPECT_EQ(view.calls.size(), d.pressed ? 2u : 0u) << d.x << "," << d.y;
        EXPECT_FALSE(handler.pressed());
    }

    // An up without a down calls nothing and leaves the buttons alone.
    view.calls.clear();
    view.setMouseRight(true);
    handler.handleSample(sample(TabletEventHandler::SampleUp, 5, 5, 0.0f), 200, 100);
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(view.input()->mouseRight());
    // A down sets exactly its own button; the pen's values reach the record.
    Sample right = sample(TabletEventHandler::SampleDown, 5, 6, 0.75f, Qt::RightButton);
    right.tiltX = 0.5f;
    handler.handleSample(right, 200, 100);
    EXPECT_TRUE(view.input()->mouseRight());
    EXPECT_FALSE(view.input()->mouseLeft());
    EXPECT_FLOAT_EQ(view.input()->tabletPressure(), 0.75f);
    EXPECT_FLOAT_EQ(view.input()->tabletTilt().x, 0.5f);
    EXPECT_EQ(view.calls, std::vector<std::string>{"press 5,6"});
}

TEST_F(TabletHandlerTest, MovesOfAPressComeAtMostOncePerIntervalFromThePress) {
    handler.setMinInterval(30);
    handler.handleSample(sample(TabletEventHandler::SampleDown, 1, 1), 200, 100);
    for (int t : {10, 29, 30, 45, 61}) {
        now = 1000 + t;
        Sample move = sample(TabletEventHandler::SampleMove, float(t), 2, 0.1f * float(t) / 61.0f);
        handler.handleSample(move, 200, 100);
        // Dropped moves still bring their pressure.
        EXPECT_FLOAT_EQ(view.input()->tabletPressure(), 0.1f * float(t) / 61.0f) << t;
    }
    EXPECT_EQ(view.calls, (std::vector<std::string>{"press 1,1", "move 30,2", "move 61,2"}));

    // A move dropped just before the up is handed on first, so the stroke
    // ends where the pen left.
    now = 1070;
    handler.handleSample(sample(TabletEventHandler::SampleMove, 70, 3), 200, 100);
    handler.handleSample(sample(TabletEventHandler::SampleUp, 71, 3, 0.0f), 200, 100);
    EXPECT_EQ(view.calls.back(), "release 71,3");
    EXPECT_EQ(view.calls[view.calls.size() - 2], "move 71,3");

    // Without a press, or with interval 0, every move is delivered.
    view.calls.clear();
    for (int t : {71, 72, 73}) {
        now = 1000 + t;
        handler.handleSample(sample(TabletEventHandler::SampleMove, float(t), 0, 0.0f), 200, 100);
    }
    EXPECT_EQ(view.calls.size(), 3u);
    handler.setMinInterval(0);
    handler.handleSample(sample(TabletEventHandler::SampleDown, 1, 1), 200, 100);
    handler.handleSample(sample(TabletEventHandler::SampleMove, 2, 1), 200, 100);
    handler.handleSample(sample(TabletEventHandler::SampleMove, 3, 1), 200, 100);
    EXPECT_EQ(view.calls.size(), 6u);
}

TEST_F(TabletHandlerTest, WindowEventsDriveTheViewAndTheEraserEndSwitchesIt) {
    window.resize(100, 50);
    const qreal ratio = window.devicePixelRatio();
    QPointingDevice eraser(QStringLiteral("eraser"), 9, QInputDevice::DeviceType::Stylus,
                           QPointingDevice::PointerType::Eraser,
                           QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    QTabletEvent press(QEvent::TabletPress, &eraser, QPointF(10, 20), QPointF(10, 20), 0.5, 0, 0, 0, 0, 0,
                       Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::sendEvent(&window, &press);
    EXPECT_EQ(view.stylus, std::vector<int>{1});
    EXPECT_TRUE(press.isAccepted());
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_EQ(view.calls[0], "press " + std::to_string(int(10 * ratio)) + "," + std::to_string(int(20 * ratio)));
    EXPECT_FLOAT_EQ(view.input()->tabletPressure(), 0.5f);

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(12, 20), QPointF(12, 20), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);
    EXPECT_EQ(view.calls.size(), 2u);
    EXPECT_FALSE(view.input()->mouseLeft());
    // A mouse down outside the window is no press.
    QMouseEvent outside(QEvent::MouseButtonPress, QPointF(100, 10), QPointF(100, 10), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &outside);
    EXPECT_EQ(view.calls.size(), 2u);
}

} // namespace

} // namespace BaseTabletWidgetTestCases
